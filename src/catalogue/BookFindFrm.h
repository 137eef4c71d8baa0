#pragma once

// TBookFindForm ("查重检索"): the book editor's search for titles that are
// already catalogued. It lists the data module's BookFindQuery, searches it
// with the book list's quick find, and closes with OK on the title the
// librarian chose to edit instead; that title is then BookFindQuery's
// current row.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolButton;
class TDataGrid;

class TBookFindForm : public QDialog
{
    Q_OBJECT
public:
    // `owner` is the editor: the window stands 180 pixels right of and 145
    // below its top-left corner.
    explicit TBookFindForm(QWidget *owner);

    // Builds the window over `owner` and shows it modally; QDialog::Accepted
    // when a title was chosen.
    static int Execute(QWidget *owner);

    QLabel *LblFindCate = nullptr;
    QComboBox *CboFindFields = nullptr;
    QLineEdit *EditFindText = nullptr;
    QToolButton *BtnFind = nullptr;
    QToolButton *BtnOpen = nullptr;
    TDataGrid *DataGrid = nullptr;
    QStatusBar *StaBar = nullptr;
    QLabel *StaText = nullptr;
    QAction *OpenAction = nullptr;  // BtnOpen, double-click and Enter in the grid

    void BtnFindClick();
    void BtnOpenClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCount();

    bool m_wasOpen = false;
};
