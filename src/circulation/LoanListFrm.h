#pragma once

// The loan record window (function 32), opening on today's loans, returns
// and renewals, and the overdue window (function 41) built on it, which
// lists open loans by their due date against a range.

#include "LoanRecordRules.h"

#include "forms/FatherFrm.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class TLoanRangeBand;

class TLoanListForm : public TFatherForm
{
    Q_OBJECT
public:
    explicit TLoanListForm(QWidget *parent = nullptr);

    TDataGrid *LoanListGrid = nullptr;
    QAction *LoanListFind = nullptr;
    QAction *LoanListCustomColumn = nullptr;

protected:
    // The window without its list opened: the derived window opens it.
    TLoanListForm(const QString &name, const QString &caption, const QString &helpKeyword,
                  QWidget *parent);
};

class TExceedForm : public TLoanListForm
{
    Q_OBJECT
public:
    explicit TExceedForm(QWidget *parent = nullptr);

    TLoanRangeBand *Band = nullptr;
    QComboBox *CboFromTo = nullptr;
    QDateEdit *DtpFrom = nullptr;
    QDateEdit *DtpTo = nullptr;
    QComboBox *CboCate = nullptr;
    QPushButton *BtnFind = nullptr;

    void BtnFindClick();
};
