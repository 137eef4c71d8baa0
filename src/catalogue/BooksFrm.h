#pragma once

// The book list (function 11): the catalogue's titles with their copy
// counts, the quick find beside the toolbar, the fixed searches, the book
// editor, deleting and merging titles, and the import and batch tools'
// places in the management menu.

#include "forms/FatherFrm.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

class TBooksForm : public TFatherForm
{
    Q_OBJECT
public:
    explicit TBooksForm(QWidget *parent = nullptr);

    TDataGrid *BooksGrid = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *CboFindFields = nullptr;
    QLineEdit *EditFindText = nullptr;
    QToolButton *BtnFind = nullptr;

    QAction *BooksAdd = nullptr;
    QAction *BooksMod = nullptr;
    QAction *BooksDel = nullptr;
    QAction *BooksRefresh = nullptr;
    QAction *BooksFindMenu = nullptr;  // the "查询(&F)" button of the find menu
    QAction *BooksFind = nullptr;
    QAction *BooksCustomColumn = nullptr;
    QAction *BooksShowAll = nullptr;
    QAction *BooksFindText = nullptr;
    QAction *BooksFindLoan = nullptr;
    QAction *BooksFindDuplicate = nullptr;
    QAction *BooksManage = nullptr;
    QAction *BooksImportExcel = nullptr;
    QAction *BooksImportAccess = nullptr;
    QAction *BooksImportMARC = nullptr;
    QAction *BooksImportOther = nullptr;
    QAction *BooksMerge = nullptr;
    QAction *BooksGenInputCode = nullptr;
    QAction *BooksGenCateName = nullptr;
    QAction *BooksGenPublishPlace = nullptr;
    QMenu *FindMenu = nullptr;
    QMenu *ManageMenu = nullptr;

    // Reopens the list on `sql` (all titles when empty) under the hourglass.
    void ShowBooks(const QString &sql = {});
    // Opens the book editor on a new title or on the current one; whatever
    // it did not save is dropped afterwards.
    void EditBook(bool isNew);
    void BtnFindClick();
    void BooksDelExecute();
    void BooksMergeExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *addPendingTool(const QString &name, const QString &caption, int image, int rightTag);
    void buildSearchPanel();
    void buildMenus();
};
