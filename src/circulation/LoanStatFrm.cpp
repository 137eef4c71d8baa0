/*
 * Builds the statistics window: a range band on top, and a vertical splitter holding the ranking
 * grid above a bar chart and its note. BtnFindClick closes both statistics queries and opens the
 * chosen list's query on SQL from LoanStatSql. It points the grid at that query when the grid
 * shows the other one, then redraws the chart from the same dataset. drawChart reads at most
 * MaxBars rows, rebuilds both axes on every draw and returns the dataset to its first record.
 * BarTexts reads the drawn bars back as text.
 */
#include "LoanStatFrm.h"

#include "LoanRangeBand.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "data/Guard.h"
#include "forms/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

using namespace Qt::StringLiterals;

TLoanStatForm::TLoanStatForm(QWidget *parent)
    : TFatherForm(u"LoanStatForm"_s, u"借阅记录统计"_s, u"LoanStat.html"_s, parent)
{
    Band = new TLoanRangeBand(
        u"LoanStatBand"_s, {u"今天"_s, u"本周"_s, u"本月"_s, u"本年"_s, u"自定义"_s}, u"从"_s, u"到"_s,
        {u"书刊借阅排行"_s, u"读者借阅排行"_s},
        [](int preset, const TDateRange &shown) {
            // The band's list index is cast to TStatPreset, so its five items must keep the enum's
            // order.
            return StatRange(TStatPreset(preset), GetServerNow().date(), shown);
        },
        this);
    CboFromTo = Band->CboFromTo;
    DtpFrom = Band->DtpFrom;
    DtpTo = Band->DtpTo;
    CboCate = Band->CboCate;
    BtnFind = Band->BtnFind;
    BodyLayout()->addWidget(Band);

    auto *split = new QSplitter(Qt::Vertical, this);
    BodyLayout()->addWidget(split, 1);
    // The grid is bound to the book query first. The reader query, which BtnFindClick may switch
    // the grid to, is passed to FollowRecordCount and CloseOnExit separately.
    LoanStatGrid = AddMainGrid(DM1->BookLoanStatQuery, u"LoanStatGrid"_s,
                               {.container = split, .filterRow = false, .titleSort = false,
                                .fitColumns = true});
    FollowRecordCount(DM1->ReaderLoanStatQuery);
    CloseOnExit(DM1->ReaderLoanStatQuery);

    auto *chartBox = new QWidget(split);
    auto *chartLayout = new QVBoxLayout(chartBox);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto *chart = new QChart;
    chart->legend()->hide();
    // The chart's own margins are stored, so each draw adds room for upright names to them rather
    // than to the margins set by the previous draw.
    m_chartMargins = chart->margins();
    LoanStatSer = new QBarSeries(chart);
    LoanStatSer->setObjectName(u"LoanStatSer"_s);
    LoanStatSer->setLabelsVisible(true);
    LoanStatSer->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    chart->addSeries(LoanStatSer);
    LoanStatChart = new QChartView(chart, chartBox);
    LoanStatChart->setObjectName(u"LoanStatChart"_s);
    LoanStatChart->setRenderHint(QPainter::Antialiasing);
    LoanStatChart->setMinimumHeight(300);  // room for the names under 30 bars
    ChartNote = new QLabel(chartBox);
    ChartNote->setObjectName(u"ChartNote"_s);
    chartLayout->addWidget(LoanStatChart, 1);
    chartLayout->addWidget(ChartNote);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 360});
    // A period without loans would give a window just the height of an
    // empty grid: the design size leaves room for a ranking and its chart.
    resize(1000, 760);

    LoanStatCustomColumn = AddCustomColumnAction(u"LoanStatCustomColumn"_s);

    connect(BtnFind, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnFindClick(); }); });
    BtnFindClick();
}

void TLoanStatForm::BtnFindClick()
{
    const TStatList list = TStatList(CboCate->currentIndex());
    // Both queries are closed first, so only the chosen list's query is open afterwards.
    DM1->BookLoanStatQuery->Close();
    DM1->ReaderLoanStatQuery->Close();
    TDataSet *stat = list == TStatList::Books ? DM1->BookLoanStatQuery : DM1->ReaderLoanStatQuery;
    stat->SetSQL(LoanStatSql(list, DtpFrom->date(), DtpTo->date()));
    stat->Open();
    // The dataset is switched only when the list changes, not on each search of the same list.
    if (LoanStatGrid->DataSet() != stat)
        LoanStatGrid->SetDataSet(stat);
    drawChart(stat, list);
}

void TLoanStatForm::drawChart(TDataSet *stat, TStatList list)
{
    // Each draw starts over: clear removes the old bar set, and the old axes come off the chart
    // before the new ones are added.
    LoanStatSer->clear();
    QChart *chart = LoanStatChart->chart();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);

    auto *bars = new QBarSet(QString());
    QStringList labels;
    const QString labelField = LoanStatLabelField(list);
    int rows = 0;
    double highest = 0;
    // The loop stops at the end of the data or after MaxBars rows, whichever comes first, and
    // `rows` counts the bars drawn.
    for (stat->First(); !stat->Eof() && rows < MaxBars; stat->Next(), ++rows) {
        const double value = stat->FieldByName(u"LoanCount"_s)->Value().toDouble();
        *bars << value;
        highest = std::max(highest, value);
        // Two titles of one name are two bars: the axis needs distinct labels.
        QString label = stat->FieldByName(labelField)->AsString();
        // A name longer than 12 characters is cut to 11 plus an ellipsis, so it stays 12
        // characters long.
        if (label.size() > 12)
            label = label.left(11) + u'…';
        // Each repeat gets one more trailing space than the copy before it, so a third "X" becomes
        // "X  ". BarTexts trims these spaces off again.
        while (labels.contains(label))
            label += u' ';
        labels.append(label);
    }
    stat->First();
    // Shaded from the top of each bar down.
    QLinearGradient shade(0, 0, 0, 1);
    // ObjectBoundingMode makes the 0 to 1 coordinates relative to each bar, so every bar runs the
    // full dark-to-light range whatever its height.
    shade.setCoordinateMode(QGradient::ObjectBoundingMode);
    shade.setColorAt(0, QColor(0x2f, 0x6f, 0xb5));
    shade.setColorAt(1, QColor(0xa9, 0xc8, 0xec));
    bars->setBrush(shade);
    bars->setLabelColor(Qt::black);
    LoanStatSer->append(bars);
    LoanStatSer->setLabelsFormat(u"@value"_s);

    auto *names = new QBarCategoryAxis(chart);
    names->append(labels);
    // Many names stand upright under their bars, so each stays readable.
    const bool upright = labels.size() > 8;
    names->setLabelsAngle(upright ? -90 : 0);
    QFont small = names->labelsFont();
    small.setPointSize(8);
    names->setLabelsFont(small);
    // The chart lays upright names out a little shorter than they are
    // drawn, so the first character of a long one (at the bottom) fell
    // off the chart's edge: a line's room below them.
    chart->setMargins(m_chartMargins + QMargins(0, 0, 0, upright ? QFontMetrics(small).height() : 0));
    // Labels are drawn in full, so the 12-character cut above is all that limits their length.
    names->setTruncateLabels(false);
    chart->addAxis(names, Qt::AlignBottom);
    LoanStatSer->attachAxis(names);
    auto *counts = new QValueAxis(chart);
    // Whole numbers of loans at steps of 1, 2 or 5 times a power of ten.
    const int top = std::max(5, int(std::ceil(highest * 1.15)));
    // The step climbs through 1, 2, 5, 10, 20, 50 and so on while five steps fall short of the
    // top. For a top of 46 it goes 1, 2, 5, 10 and stops, because 5 × 10 = 50 is not below 46. For
    // a top of 5 it stays at 1.
    int step = 1;
    for (int power = 1; step * 5 < top; power *= 10)
        for (int m : {1, 2, 5})
            if (step * 5 < top)
                step = m * power;
    // The axis ends at the top rounded up to a whole step, so 46 with a step of 10 gives 50.
    counts->setRange(0, (top + step - 1) / step * step);
    counts->setTickType(QValueAxis::TicksDynamic);
    // With dynamic ticks anchored at 0, the grid lines fall on the multiples of the step.
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    counts->setLabelFormat(u"%d"_s);
    chart->addAxis(counts, Qt::AlignLeft);
    LoanStatSer->attachAxis(counts);

    // The note appears only when RecordCount exceeds MaxBars; otherwise it is emptied.
    const int total = stat->RecordCount();
    ChartNote->setText(total > MaxBars ? u"图表只显示前 %1 名（共 %2 条）。"_s.arg(MaxBars).arg(total)
                                       : QString());
}

QStringList TLoanStatForm::BarTexts() const
{
    QStringList out;
    const QList<QBarSet *> sets = LoanStatSer->barSets();
    if (sets.isEmpty())
        return out;
    QBarCategoryAxis *names = nullptr;
    for (QAbstractAxis *axis : LoanStatSer->attachedAxes())
        if (auto *category = qobject_cast<QBarCategoryAxis *>(axis))
            names = category;
    // Only the first bar set is read, and drawChart adds just one. The labels are trimmed of the
    // spaces that tell repeats apart. When no category axis is attached, each text starts with an
    // empty label.
    for (int i = 0; i < sets.first()->count(); ++i)
        out.append((names ? names->at(i).trimmed() : QString()) + u':'
                   + QString::number(sets.first()->at(i)));
    return out;
}
