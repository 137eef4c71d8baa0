#include "LoanListFrm.h"

#include "data/DMPas.h"
#include "data/DbHelpers.h"
#include "data/Guard.h"
#include "forms/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TLoanListForm::TLoanListForm(QWidget *parent)
    : TLoanListForm(u"LoanListForm"_s, u"借阅记录查询"_s, u"LoanFind.html"_s, parent)
{
}

TLoanListForm::TLoanListForm(const QString &name, const QString &caption,
                             const QString &helpKeyword, QWidget *parent)
    : TFatherForm(name, caption, helpKeyword, parent)
{
    LoanListGrid = AddMainGrid(DM1->LoanListQuery, u"LoanListGrid"_s);
    LoanListFind = AddFindAction(u"LoanListFind"_s, LoanListFindFields(), DM1->LoanListBaseSQL);
    LoanListCustomColumn = AddCustomColumnAction(u"LoanListCustomColumn"_s);
    // Today's activity is the list's "find": the query builder replaces it.
    LoanListGrid->SetCondition(u"find"_s, TodayActivityCondition(GetServerNow().date()));
    LoanListGrid->OpenSql(DM1->LoanListBaseSQL);
}

TExceedForm::TExceedForm(QWidget *parent)
    : TLoanListForm(u"ExceedForm"_s, u"逾期记录查询"_s, u"ExceedFind.html"_s, parent)
{
    auto *band = new QWidget(this);
    band->setObjectName(u"ExceedBand"_s);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(6, 2, 6, 2);
    const auto labelled = [&](const QString &text, QWidget *control) {
        auto *label = new QLabel(text, band);
        label->setBuddy(control);
        row->addWidget(label);
        row->addWidget(control);
    };
    CboFromTo = new QComboBox(band);
    CboFromTo->setObjectName(u"CboFromTo"_s);
    CboFromTo->addItems({u"今天"_s, u"三日内"_s, u"本周"_s, u"自定义"_s});
    labelled(u"范围(&R):"_s, CboFromTo);
    const auto picker = [&](const QString &name) {
        auto *edit = new QDateEdit(band);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"yyyy-MM-dd"_s);
        return edit;
    };
    DtpFrom = picker(u"DtpFrom"_s);
    DtpTo = picker(u"DtpTo"_s);
    labelled(u"应还日期从"_s, DtpFrom);
    labelled(u"到"_s, DtpTo);
    CboCate = new QComboBox(band);
    CboCate->setObjectName(u"CboCate"_s);
    CboCate->addItems({u"全部"_s, u"到期"_s, u"超期"_s});
    labelled(u"类别(&K):"_s, CboCate);
    BtnFind = new QPushButton(u"查询 "_s, band);
    BtnFind->setObjectName(u"BtnFind"_s);
    row->addWidget(BtnFind);
    row->addStretch();
    BodyLayout()->insertWidget(0, band);

    connect(CboFromTo, &QComboBox::currentIndexChanged, this, [this] { presetChanged(); });
    for (QDateEdit *edit : {DtpFrom, DtpTo})
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            if (!m_settingRange)
                CboFromTo->setCurrentIndex(int(TDuePreset::Custom));
        });
    connect(BtnFind, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnFindClick(); }); });

    presetChanged();
    BtnFindClick();
}

void TExceedForm::presetChanged()
{
    const TDateRange range = DueRange(TDuePreset(CboFromTo->currentIndex()), GetServerNow().date(),
                                      {DtpFrom->date(), DtpTo->date()});
    m_settingRange = true;
    DtpFrom->setDate(range.first);
    DtpTo->setDate(range.second);
    m_settingRange = false;
}

void TExceedForm::BtnFindClick()
{
    LoanListGrid->SetCondition(
        u"find"_s, u"IsReturn = 0 AND "_s
                       + DueCondition(TDueCategory(CboCate->currentIndex()), DtpFrom->date(), DtpTo->date()));
}
