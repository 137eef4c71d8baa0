#pragma once

// The editor of one title with its copies and picture, bound to the book
// list's current row (the data module's BooksQuery) in insert or edit
// state. The copies are changed in the list under the title's fields and
// reach the database only when the title is saved: title, picture and
// copies in one transaction. Cancelling writes nothing.

#include "forms/EditorForm.h"

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TDataSet;
class TDBComboBox;
class TDBEdit;
class TDBImage;
class TDBMemo;
class TPicManager;
class QToolButton;

class TBooksEditForm : public TEditorForm
{
    Q_OBJECT
public:
    explicit TBooksEditForm(QWidget *parent = nullptr);
    ~TBooksEditForm() override;

    QTabWidget *PageControl = nullptr;
    QWidget *TabBaseInfo = nullptr;
    QWidget *TabAddInfo = nullptr;
    QWidget *TabPicture = nullptr;

    TDBEdit *EditISBNISSN = nullptr;
    QPushButton *BtnFind = nullptr;
    TDBEdit *EditBookName = nullptr;
    TDBEdit *EditBookInputCode = nullptr;
    TDBEdit *EditAuthor = nullptr;
    TDBComboBox *CboBookType = nullptr;
    TDBEdit *EditCateCode = nullptr;
    TDBEdit *EditCateName = nullptr;
    TDBEdit *EditPublisher = nullptr;
    TDBComboBox *CboPublishPlace = nullptr;
    TDBEdit *EditPublishDate = nullptr;
    TDBEdit *EditBookPrice = nullptr;
    TDBEdit *EditKeywords = nullptr;
    TDBEdit *EditSeriesName = nullptr;
    TDBComboBox *CboEditionTime = nullptr;
    TDBComboBox *CboBookLanguage = nullptr;
    TDBComboBox *CboBookFaceInfo = nullptr;
    TDBComboBox *CboBookAddons = nullptr;
    TDBEdit *EditCN = nullptr;
    TDBComboBox *CboPublishPeriods = nullptr;
    TDBEdit *EditUpDept = nullptr;

    QAction *ActAddCopy = nullptr;
    QAction *ActEditCopy = nullptr;
    QAction *ActDelCopy = nullptr;
    TDataGrid *DataGrid = nullptr;

    TDBMemo *MemoContentIntro = nullptr;
    TDBMemo *MemoMemo = nullptr;
    TDBEdit *EditRegDate = nullptr;
    TDBEdit *EditOperator = nullptr;

    TDBImage *ImgPicContent = nullptr;
    QToolButton *BtnLoadFromFile = nullptr;
    QToolButton *BtnPasteFromClipboard = nullptr;
    QToolButton *BtnClearPicture = nullptr;
    QToolButton *BtnPreview = nullptr;
    // The title's picture (category "Book"), saved with the title.
    TPicManager *PicManager = nullptr;

    QLabel *LblTotalCount = nullptr;
    QLabel *LblLoanCount = nullptr;
    QLabel *LblRemainCount = nullptr;

    // The first page, the focus in the ISBN box, the title's copies and
    // picture loaded afresh.
    void ResetEditor();
    // "从文件载入图片": asks for a picture file.
    void LoadPictureFromFile();
    // Lookups and checks of the boxes with a button (also Enter in them).
    void CheckExistingTitle(TDBEdit *box);
    void LookupCategory(TDBEdit *box);
    void LookupPublisher();
    // The existing titles found by the last check; opening one of them
    // turns this editor into that title's editor.
    // Returns true when the editor switched to another title.
    bool ShowBookFind();
    // Shows the title chosen elsewhere instead of the row being edited
    // (unsaved changes and copies are dropped); false when it is gone.
    bool SwitchToTitle(qint64 bookID);

    void AddCopy();
    void EditCurrentCopy();
    void DeleteCurrentCopy();

protected:
    void PostRow() override;
    void AfterAddNew() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBaseInfo();
    void buildAddInfo();
    void buildPicture();
    void updateCounters();
    bool rowEditable() const;

    TDataSet *m_cateLookup = nullptr;
    TDataSet *m_publisherLookup = nullptr;
};
