/*
 * Builds the loan record window and the overdue window derived from it. The protected constructor
 * adds the grid, the find action and the custom column action without opening the list. Each
 * public constructor sets the grid's "find" condition and then opens the base SQL. The overdue
 * window puts a range band at the top of its body and copies the band's controls into its own
 * fields. Its "find" condition comes from the band's category and dates, and each click of the
 * band's button goes through RunGuarded.
 */
#include "LoanListFrm.h"

#include "LoanRangeBand.h"

#include "data/DMPas.h"
#include "data/DbHelpers.h"
#include "data/Guard.h"
#include "forms/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TLoanListForm::TLoanListForm(QWidget *parent)
    : TLoanListForm(u"LoanListForm"_s, u"借阅记录查询"_s, u"LoanFind.html"_s, parent)
{
    // Today's activity is the list's "find": the query builder replaces it.
    LoanListGrid->SetCondition(u"find"_s, TodayActivityCondition(GetServerNow().date()));
    LoanListGrid->OpenSql(DM1->LoanListBaseSQL);
}

TLoanListForm::TLoanListForm(const QString &name, const QString &caption,
                             const QString &helpKeyword, QWidget *parent)
    : TFatherForm(name, caption, helpKeyword, parent)
{
    LoanListGrid = AddMainGrid(DM1->LoanListQuery, u"LoanListGrid"_s);
    LoanListFind = AddFindAction(u"LoanListFind"_s, LoanListFindFields(), DM1->LoanListBaseSQL);
    LoanListCustomColumn = AddCustomColumnAction(u"LoanListCustomColumn"_s);
}

TExceedForm::TExceedForm(QWidget *parent)
    : TLoanListForm(u"ExceedForm"_s, u"逾期记录查询"_s, u"ExceedFind.html"_s, parent)
{
    // The band's preset index is cast to TDuePreset, so its four items must keep the enum's order.
    // The last item, which the band selects when a date is picked by hand, must be the custom one.
    Band = new TLoanRangeBand(
        u"ExceedBand"_s, {u"今天"_s, u"三日内"_s, u"本周"_s, u"自定义"_s}, u"应还日期从"_s, u"到"_s,
        {u"全部"_s, u"到期"_s, u"超期"_s},
        [](int preset, const TDateRange &shown) {
            return DueRange(TDuePreset(preset), GetServerNow().date(), shown);
        },
        this);
    CboFromTo = Band->CboFromTo;
    DtpFrom = Band->DtpFrom;
    DtpTo = Band->DtpTo;
    CboCate = Band->CboCate;
    BtnFind = Band->BtnFind;
    BodyLayout()->insertWidget(0, Band);
    connect(BtnFind, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnFindClick(); }); });
    // Opened on its own range at once, not on today's activity first, the
    // longest overdue first (read page by page along the due date's index).
    BtnFindClick();
    // Sorting by due date puts the oldest due dates at the top, and the condition set by
    // BtnFindClick is already in place when OpenSql runs.
    LoanListGrid->SetSortColumns({{u"ShouldReturnDate"_s}});
    LoanListGrid->OpenSql(DM1->LoanListBaseSQL);
}

void TExceedForm::BtnFindClick()
{
    // Only loans not yet returned are listed. The category list's index is cast to TDueCategory,
    // so "全部", "到期" and "超期" must keep the enum's order.
    LoanListGrid->SetCondition(
        u"find"_s, u"IsReturn = 0 AND "_s
                       + DueCondition(TDueCategory(CboCate->currentIndex()), DtpFrom->date(), DtpTo->date()));
}
