/*
 * Builds one row of labelled controls and keeps the preset list and the two date pickers in step.
 * A change of preset asks the range function for the dates and writes them into the pickers.
 * m_settingRange is raised during those writes, so they are not taken for a hand edit. Any other
 * date change selects the list's last item. The constructor runs presetChanged once, so the
 * pickers start on the first preset's dates.
 */
#include "LoanRangeBand.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TLoanRangeBand::TLoanRangeBand(const QString &name, const QStringList &presets,
                               const QString &fromLabel, const QString &toLabel,
                               const QStringList &categories, TRangeOf range, QWidget *parent)
    : QWidget(parent), m_range(std::move(range))
{
    setObjectName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    // setBuddy lets a label's & mnemonic, such as Alt+R for "范围(&R):", move the focus to its
    // control.
    const auto labelled = [&](const QString &text, QWidget *control) {
        auto *label = new QLabel(text, this);
        label->setBuddy(control);
        row->addWidget(label);
        row->addWidget(control);
    };
    const auto combo = [&](const QString &objectName, const QStringList &items) {
        auto *box = new QComboBox(this);
        box->setObjectName(objectName);
        box->addItems(items);
        return box;
    };
    const auto picker = [&](const QString &objectName) {
        auto *edit = new QDateEdit(this);
        edit->setObjectName(objectName);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"yyyy-MM-dd"_s);
        return edit;
    };
    CboFromTo = combo(u"CboFromTo"_s, presets);
    labelled(u"范围(&R):"_s, CboFromTo);
    DtpFrom = picker(u"DtpFrom"_s);
    DtpTo = picker(u"DtpTo"_s);
    labelled(fromLabel, DtpFrom);
    labelled(toLabel, DtpTo);
    CboCate = combo(u"CboCate"_s, categories);
    labelled(u"类别(&K):"_s, CboCate);
    BtnFind = new QPushButton(u"查询 "_s, this);
    BtnFind->setObjectName(u"BtnFind"_s);
    row->addWidget(BtnFind);
    row->addStretch();

    connect(CboFromTo, &QComboBox::currentIndexChanged, this, [this] { presetChanged(); });
    for (QDateEdit *edit : {DtpFrom, DtpTo})
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            // Without this check, presetChanged's own setDate calls would turn the list to its
            // last item whatever preset was picked.
            if (!m_settingRange)
                CboFromTo->setCurrentIndex(CboFromTo->count() - 1);
        });
    presetChanged();
}

void TLoanRangeBand::presetChanged()
{
    // The dates shown are passed in, so a custom preset can hand them back unchanged.
    const auto [from, to] = m_range(CboFromTo->currentIndex(), {DtpFrom->date(), DtpTo->date()});
    m_settingRange = true;
    DtpFrom->setDate(from);
    DtpTo->setDate(to);
    m_settingRange = false;
}
