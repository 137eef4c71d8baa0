#pragma once

// Loan statistics (function 42): the titles lent most or the readers who
// borrowed most over a period, as a grid and as a bar chart under it.

#include "LoanRecordRules.h"

#include "forms/FatherFrm.h"

#include <QMargins>

class QBarSeries;
class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class TDataSet;
class TLoanRangeBand;

class TLoanStatForm : public TFatherForm
{
    Q_OBJECT
public:
    explicit TLoanStatForm(QWidget *parent = nullptr);

    // The chart draws at most this many bars, the highest; the grid holds all.
    static constexpr int MaxBars = 30;

    TLoanRangeBand *Band = nullptr;
    QComboBox *CboFromTo = nullptr;
    QDateEdit *DtpFrom = nullptr;
    QDateEdit *DtpTo = nullptr;
    QComboBox *CboCate = nullptr;
    QPushButton *BtnFind = nullptr;
    TDataGrid *LoanStatGrid = nullptr;
    QChartView *LoanStatChart = nullptr;
    QBarSeries *LoanStatSer = nullptr;
    QLabel *ChartNote = nullptr;  // says when only the highest bars are drawn
    QAction *LoanStatCustomColumn = nullptr;

    void BtnFindClick();
    // The chart's bars as "label:value", left to right.
    QStringList BarTexts() const;

private:
    void drawChart(TDataSet *stat, TStatList list);

    QMargins m_chartMargins;  // the chart's own, before room for upright names
};
