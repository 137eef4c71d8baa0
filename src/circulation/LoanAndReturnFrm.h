#pragma once

// TLoanAndReturnForm: the circulation desk, where staff lend, take back and
// renew copies, mostly with a barcode scanner. One copy and one reader are
// on screen at a time; the business type (F5 loan, F6 return, F7 renewal)
// decides what the big confirm button does. A scan ends with Enter, which
// runs the lookup; a lookup that finds its row presses the confirm button
// by itself. The rules and their SQL live in LoanAndReturnRules; scanner
// keystrokes that arrive while a question or a list is up are held by the
// scan guard (forms/ScanGuard.h) and typed afterwards.

#include "LoanAndReturnRules.h"

#include "forms/FatherFrm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataGrid;
class TDBImage;
class TScanGuard;

class TLoanAndReturnForm : public TFatherForm
{
    Q_OBJECT
public:
    explicit TLoanAndReturnForm(QWidget *parent = nullptr);

    QAction *LoanClearScreen = nullptr;
    QAction *SetBusinessTypeLoan = nullptr;
    QAction *SetBusinessTypeReturn = nullptr;
    QAction *SetBusinessTypeReloan = nullptr;
    QAction *LoanCustomColumn = nullptr;

    // The header band.
    QLabel *ImgBusinessType = nullptr;
    QLabel *ImgBusinessName = nullptr;
    QToolButton *BtnLoan = nullptr;
    QToolButton *BtnReturn = nullptr;
    QToolButton *BtnReloan = nullptr;
    QLabel *LblYearMonth = nullptr;
    QLabel *LblDay = nullptr;
    QLabel *LblWeekday = nullptr;

    // The lookup box.
    QComboBox *CboBookFindCate = nullptr;
    QLineEdit *EditBookInput = nullptr;
    QLineEdit *EditBookName = nullptr;
    QLineEdit *EditBookBarCode = nullptr;
    QLineEdit *EditISBNISSN = nullptr;
    QComboBox *CboReaderFindCate = nullptr;
    QLineEdit *EditReaderInput = nullptr;
    QLineEdit *EditReaderName = nullptr;
    QLineEdit *EditCardID = nullptr;
    QLineEdit *EditReaderCate = nullptr;
    QPushButton *BtnSave = nullptr;
    TDBImage *ImgReader = nullptr;
    QLabel *LblNoPhoto = nullptr;  // "(读者照片)"

    TDataGrid *LoanListGrid = nullptr;

    TBusinessType BusinessType = TBusinessType::Loan;
    int CurCopyID = 0;
    int CurBookID = 0;
    int CurReaderID = 0;

    TScanGuard *ScanGuard() const { return m_scan; }

    void SetBusinessType(TBusinessType type);
    // The lookups of the two input boxes (Enter or their buttons).
    void FindBook();
    void FindReader();
    void ShowCopy(int copyID);
    void ShowReader(int readerID);
    void RefreshReader();
    void RefreshReaderLoans();
    void ClearCopy();
    void ClearReader();
    void ClearAll();
    void FocusBookInput();
    void BtnSaveClick();
    void LoanClearScreenExecute();

protected:
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createHeader();
    QWidget *createLookupBox();
    void fillCalendar();
    QList<QAction *> m_switchActions;
    TScanGuard *m_scan = nullptr;
};
