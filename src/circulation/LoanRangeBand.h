#pragma once

// The row above the overdue and statistics grids: "范围:" presets, the two
// date pickers, "类别:" and the "查询 " button. A preset fills the pickers;
// a date picked by hand turns the preset to its last item ("自定义").

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class QComboBox;
class QDateEdit;
class QPushButton;

class TLoanRangeBand : public QWidget
{
    Q_OBJECT
public:
    // `range` gives the dates of a preset (its index) from the dates shown.
    using TRangeOf = std::function<std::pair<QDate, QDate>(int preset, const std::pair<QDate, QDate> &shown)>;

    TLoanRangeBand(const QString &name, const QStringList &presets, const QString &fromLabel,
                   const QString &toLabel, const QStringList &categories, TRangeOf range,
                   QWidget *parent);

    QComboBox *CboFromTo = nullptr;
    QDateEdit *DtpFrom = nullptr;
    QDateEdit *DtpTo = nullptr;
    QComboBox *CboCate = nullptr;
    QPushButton *BtnFind = nullptr;

private:
    void presetChanged();

    TRangeOf m_range;
    bool m_settingRange = false;
};
