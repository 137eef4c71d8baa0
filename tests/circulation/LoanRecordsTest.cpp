// The loan record, overdue and statistics windows over loan rows the test
// writes, with "today" pinned to Friday 11 December 2026, on both kinds.

#include "shell/ShellFixture.h"

#include "circulation/LoanListFrm.h"
#include "circulation/LoanRecordRules.h"
#include "circulation/LoanStatFrm.h"
#include "data/DbSetup.h"
#include "data/Dialect.h"
#include "data/Schema.h"
#include "forms/DataGrid.h"
#include "shell/FunctionRegistry.h"
#include "shell/FunctionWindows.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QBarSeries>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QValueAxis>

namespace {

// Tests the loan list, overdue and statistics windows, and the range and SQL helpers behind them,
// against rows written straight into the loan tables. The fixture's helpers add titles, copies,
// readers and loans, with each date given as a day offset from the fixed date. recount checks the
// per-year tally tables against a fresh count of LoanList_tab. Each test either registers the
// function windows and builds one by code, or constructs TLoanStatForm directly. It then reads
// results through the grid's data set, BarTexts, StatusText and the chart scene.
const QDate Today(2026, 12, 11);

TEST(LoanRecordRulesTest, PresetsAndConditions)
{
    // A range whose start falls after its end; the Custom presets must hand it back exactly as
    // given, still backwards.
    const TDateRange kept{QDate(2026, 1, 5), QDate(2026, 1, 2)};
    // ThreeDays runs from yesterday to tomorrow. ThisWeek runs Monday to Sunday: the Friday (11th)
    // and the Sunday (13th) both give 7 to 13.
    const QList<std::tuple<TDuePreset, QDate, TDateRange>> due{
        {TDuePreset::Today, Today, {Today, Today}},
        {TDuePreset::ThreeDays, Today, {QDate(2026, 12, 10), QDate(2026, 12, 12)}},
        {TDuePreset::ThisWeek, Today, {QDate(2026, 12, 7), QDate(2026, 12, 13)}},
        {TDuePreset::ThisWeek, QDate(2026, 12, 13), {QDate(2026, 12, 7), QDate(2026, 12, 13)}},  // a Sunday
        {TDuePreset::Custom, Today, kept},
    };
    for (const auto &[preset, today, range] : due)
        EXPECT_EQ(DueRange(preset, today, kept), range) << int(preset);
    const QList<std::tuple<TStatPreset, TDateRange>> stat{
        {TStatPreset::Today, {Today, Today}},
        {TStatPreset::ThisWeek, {QDate(2026, 12, 7), QDate(2026, 12, 13)}},
        {TStatPreset::ThisMonth, {QDate(2026, 12, 1), QDate(2026, 12, 31)}},
        {TStatPreset::ThisYear, {QDate(2026, 1, 1), QDate(2026, 12, 31)}},
        {TStatPreset::Custom, kept},
    };
    for (const auto &[preset, range] : stat)
        EXPECT_EQ(StatRange(preset, Today, kept), range) << int(preset);
    // 2028 is a leap year, so ThisMonth for February must end on the 29th.
    EXPECT_EQ(StatRange(TStatPreset::ThisMonth, QDate(2028, 2, 10), kept).second, QDate(2028, 2, 29));
}

class LoanRecordsTest : public ShellTest
{
protected:
    // A title with one copy per call; the copy's ID.
    qint64 copyOf(const QString &bookName)
    {
        // Shared tail for the MIN and COUNT queries, so both look at the same titles by name.
        const QString named = u" FROM Books_tab WHERE BookName="_s + QuotedStr(bookName);
        // An existing title with this name is reused (its lowest BookID), so repeated calls add
        // more copies to that one title. A new title is inserted only when none exists.
        QString bookID = single(u"SELECT MIN(BookID)"_s + named);
        if (single(u"SELECT COUNT(*)"_s + named) == u"0"_s) {
            exec(u"INSERT INTO Books_tab(BookName,BookType)VALUES(%1,'图书')"_s.arg(QuotedStr(bookName)));
            bookID = single(u"SELECT MAX(BookID) FROM Books_tab"_s);
        }
        // The barcode takes its number from a per-fixture counter, so every copy made in one test
        // gets a distinct code.
        exec(u"INSERT INTO Copies_tab(BookID,BookBarCode)VALUES(%1,'T%2')"_s.arg(bookID).arg(++m_copies));
        // Reads back the new copy's ID as the highest CopyID in the table.
        return single(u"SELECT MAX(CopyID) FROM Copies_tab"_s).toLongLong();
    }
    qint64 reader(const QString &name)
    {
        // ReaderCode and CardID share one counter, so two readers with the same name still differ
        // in both.
        exec(u"INSERT INTO Readers_tab(ReaderName,ReaderCode,CardID)VALUES(%1,'R%2','C%2')"_s
                 .arg(QuotedStr(name))
                 .arg(++m_readers));
        return single(u"SELECT MAX(ReaderID) FROM Readers_tab"_s).toLongLong();
    }
    // A loan made `loaned` days from today, due `due` days from today;
    // returned or renewed on the day given (none when invalid).
    void loan(qint64 copy, qint64 readerID, int loaned, int due, std::optional<int> returned = {},
              std::optional<int> renewed = {})
    {
        // Turns a day offset into a quoted ISO date, e.g. -1 gives '2026-12-10'.
        const auto day = [](int offset) { return QuotedStr(Today.addDays(offset).toString(Qt::ISODate)); };
        // INSERT ... SELECT copies CopyID and BookID from the copy row, so the loan records the
        // copy's title as it stands now. readerID fills %1, the six strings fill %2 to %7 in
        // order, and copy fills %8. ReLoanTimes is 1 when a renewal day is given.
        exec(u"INSERT INTO LoanList_tab(CopyID,BookID,ReaderID,LoanDate,ShouldReturnDate,IsReturn,"
             "FactReturnDate,ReLoanDate,ReLoanTimes) SELECT CopyID,BookID,%1,%2,%3,%4,%5,%6,%7 "
             "FROM Copies_tab WHERE CopyID=%8"_s
                 .arg(readerID)
                 .arg(day(loaned), day(due), returned ? u"1"_s : u"0"_s,
                      returned ? day(*returned) : u"NULL"_s, renewed ? day(*renewed) : u"NULL"_s,
                      renewed ? u"1"_s : u"0"_s)
                 .arg(copy));
    }
    // The loans per year held by the tallies equal the loans counted afresh.
    void recount()
    {
        // One pass per tally table, each keyed by its own column (t.key).
        for (const Schema::LoanTally &t : Schema::LoanTallies()) {
            // The year expression comes from the connection's dialect, so the same check runs on
            // each database kind.
            const QString year = db->conn().Dialect().YearOf(u"LoanDate"_s);
            const QString counted = u"SELECT %1, %2, COUNT(*) FROM LoanList_tab GROUP BY %1, %2"_s.arg(year, t.key);
            const QString tallied = u"SELECT LoanYear, %1, LoanCount FROM %2"_s.arg(t.key, t.table);
            // EXCEPT is run both ways. Either result being non-empty means a group is missing,
            // extra or counted differently on one side.
            for (const auto &[a, b] : {std::pair{counted, tallied}, std::pair{tallied, counted}})
                EXPECT_EQ(single(u"SELECT COUNT(*) FROM (%1 EXCEPT %2) d"_s.arg(a, b)), u"0"_s)
                    << t.table.toStdString();
        }
    }
    // The values of a grid's column, sorted, or top to bottom as shown.
    static QStringList column(TDataGrid *grid, const QString &field, bool sorted = true)
    {
        // The loop leaves the data set's cursor at Eof.
        QStringList out;
        TDataSet *ds = grid->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            out.append(ds->FieldByName(field)->AsString());
        // Sorting makes the comparison ignore row order. Callers pass false to check the order the
        // grid shows.
        if (sorted)
            out.sort();
        return out;
    }
    // The top of the chart's count axis and the step between its ticks.
    static std::pair<double, double> countTicks(TLoanStatForm &form)
    {
        // Takes the first vertical QValueAxis. A pair of zeros comes back when the chart has none.
        for (QAbstractAxis *axis : form.LoanStatChart->chart()->axes(Qt::Vertical))
            if (auto *counts = qobject_cast<QValueAxis *>(axis))
                return {counts->max(), counts->tickInterval()};
        return {};
    }
    // gtest makes a fresh fixture for each test, so barcodes and reader codes restart at 1.
    int m_copies = 0, m_readers = 0;
};

TEST_P(LoanRecordsTest, LoanListOpensOnTodaysLoansReturnsAndRenewals)
{
    const qint64 r = reader(u"张三"_s);
    loan(copyOf(u"今天借出"_s), r, 0, 30);
    loan(copyOf(u"今天归还"_s), r, -10, 20, 0);
    loan(copyOf(u"今天续借"_s), r, -20, 40, {}, 0);
    loan(copyOf(u"昨天借出"_s), r, -1, 29);
    loan(copyOf(u"昨天归还"_s), r, -9, 21, -1);
    RegisterFunctionWindows();
    // The windows must be registered before the factory is asked for code 32.
    std::unique_ptr<QWidget> made(FunctionWindowFactory(32)());
    auto *form = qobject_cast<TLoanListForm *>(made.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), u"借阅记录查询"_s);
    // Only the three loans whose loan, return or renewal day is offset 0 appear. The two whose
    // events all fall on offset -1 are left out.
    EXPECT_EQ(column(form->LoanListGrid, u"BookName"_s),
              (QStringList{u"今天借出"_s, u"今天归还"_s, u"今天续借"_s}));
    EXPECT_EQ(form->StatusText(), u"共有记录：3 条"_s);
}

TEST_P(LoanRecordsTest, OverdueListsOpenLoansByTheirDueDate)
{
    const qint64 r = reader(u"李四"_s);
    // Due offsets are -1, 0, 1, 10 and -30, plus one returned loan due at -2.
    loan(copyOf(u"昨天到期"_s), r, -31, -1);
    loan(copyOf(u"今天到期"_s), r, -30, 0);
    loan(copyOf(u"明天到期"_s), r, -29, 1);
    loan(copyOf(u"下周到期"_s), r, -20, 10);
    loan(copyOf(u"上月到期"_s), r, -60, -30);
    loan(copyOf(u"已还超期"_s), r, -40, -2, 0);  // returned: never listed
    RegisterFunctionWindows();
    std::unique_ptr<QWidget> made(FunctionWindowFactory(41)());
    auto *form = qobject_cast<TExceedForm *>(made.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), u"逾期记录查询"_s);
    // By default the list holds open loans due today or earlier: offsets -30, -1 and 0.
    EXPECT_EQ(form->CboFromTo->currentText(), u"今天"_s);
    EXPECT_EQ(form->CboCate->currentText(), u"全部"_s);
    // The longest overdue first.
    EXPECT_EQ(column(form->LoanListGrid, u"BookName"_s, false),
              (QStringList{u"上月到期"_s, u"昨天到期"_s, u"今天到期"_s}));

    // Sets both combos, runs the search and returns the sorted titles.
    const auto run = [&](const QString &preset, const QString &cate) {
        form->CboFromTo->setCurrentText(preset);
        form->CboCate->setCurrentText(cate);
        form->BtnFind->click();
        return column(form->LoanListGrid, u"BookName"_s);
    };
    // "超期" keeps only loans due before today: -30 and -1.
    EXPECT_EQ(run(u"今天"_s, u"超期"_s), (QStringList{u"上月到期"_s, u"昨天到期"_s}));
    // "三日内" covers the 10th to the 12th, so "到期" gives the loans due at -1, 0 and 1.
    EXPECT_EQ(run(u"三日内"_s, u"到期"_s), (QStringList{u"今天到期"_s, u"明天到期"_s, u"昨天到期"_s}));
    // The pickers the other way round: the same range; a hand-picked date is "自定义".
    form->DtpFrom->setDate(Today.addDays(1));
    // From is now the 12th and To the 10th; the search below still finds the 10th to 12th.
    form->DtpTo->setDate(Today.addDays(-1));
    EXPECT_EQ(form->CboFromTo->currentText(), u"自定义"_s);
    form->BtnFind->click();
    EXPECT_EQ(column(form->LoanListGrid, u"BookName"_s),
              (QStringList{u"今天到期"_s, u"明天到期"_s, u"昨天到期"_s}));
    // This week is the 7th to the 13th. The loan due at +10 falls on the 21st and the one due at
    // -30 in November, so both are out.
    EXPECT_EQ(run(u"本周"_s, u"到期"_s), (QStringList{u"今天到期"_s, u"明天到期"_s, u"昨天到期"_s}));
    // "全部" over the same week gives four: the three due this week plus the open loan overdue since
    // before it.
    EXPECT_EQ(run(u"本周"_s, u"全部"_s).size(), 4);
}

// Both lists show their columns as the desk does: the loan, then what was
// lent and to whom, then the rest of the record.
TEST_P(LoanRecordsTest, BothListsShowTheLoanTheTitleAndTheReaderFirst)
{
    const QStringList deskOrder{
        u"借出日期"_s, u"借出时间"_s, u"书刊名称"_s, u"书刊输入码"_s, u"馆藏类型"_s, u"书刊条码"_s,
        u"索书号"_s, u"读者姓名"_s, u"读者输入码"_s, u"读者编码"_s, u"读者证卡"_s, u"读者类别"_s,
        u"性别"_s, u"读者部门"_s, u"应还日期"_s, u"已续借次数"_s, u"续借日期"_s, u"是否归还"_s,
        u"归还日期"_s, u"归还时间"_s, u"借出操作员"_s, u"归还操作员"_s};
    RegisterFunctionWindows();
    // Code 41 must also cast to TLoanListForm, so both windows expose the same LoanListGrid.
    for (const int code : {32, 41}) {
        SCOPED_TRACE(code);
        std::unique_ptr<QWidget> made(FunctionWindowFactory(code)());
        auto *form = qobject_cast<TLoanListForm *>(made.get());
        ASSERT_NE(form, nullptr);
        TDataGrid *grid = form->LoanListGrid;
        QStringList shown;
        // Visual order with hidden columns dropped, so the captions are checked as the user sees
        // them.
        for (int c : grid->VisualColumns())
            if (grid->ColumnVisible(c))
                shown << grid->ColumnCaption(c);
        EXPECT_EQ(shown, deskOrder);
    }
}

TEST_P(LoanRecordsTest, StatisticsCountLoansByTitleAndReaderOverThePeriod)
{
    // "other" shares zhang's name but is a separate reader.
    const qint64 zhang = reader(u"张三"_s), li = reader(u"李四"_s), other = reader(u"张三"_s);
    const qint64 a1 = copyOf(u"红楼梦"_s), a2 = copyOf(u"红楼梦"_s);
    // A second title with the same name but a different BookType.
    exec(u"INSERT INTO Books_tab(BookName,BookType)VALUES('红楼梦','期刊')"_s);  // another title, same name
    const qint64 other1 = copyOf(u"西游记"_s);
    // Moves copy other1 onto that second title before any loan is made, so its loan's BookID is
    // the second title.
    exec(u"UPDATE Copies_tab SET BookID=(SELECT MAX(BookID) FROM Books_tab WHERE BookName='红楼梦') WHERE CopyID=%1"_s
             .arg(other1));
    // Loaned at -1, returned at 0: counted for this week, not for today.
    loan(a1, zhang, -1, 29, 0);   // yesterday, returned today: this week, not today
    loan(a2, li, 0, 30);          // today
    loan(other1, other, 0, 30, {}, 0);  // today, renewed today: counts once
    TLoanStatForm form;
    EXPECT_EQ(form.CboFromTo->currentText(), u"今天"_s);
    EXPECT_EQ(form.CboCate->currentText(), u"书刊借阅排行"_s);
    EXPECT_EQ(form.LoanStatGrid->DataSet(), dm->BookLoanStatQuery);
    // Today's loans are a2 on the first title and other1 on the second. They stay two bars of 1,
    // not one bar of 2.
    EXPECT_EQ(form.BarTexts(), (QStringList{u"红楼梦:1"_s, u"红楼梦:1"_s}));  // two titles apart

    form.CboFromTo->setCurrentText(u"本周"_s);
    form.BtnFind->click();
    // This week adds a1, so the first title reaches 2.
    EXPECT_EQ(form.BarTexts(), (QStringList{u"红楼梦:2"_s, u"红楼梦:1"_s}));
    EXPECT_EQ(form.StatusText(), u"共有记录：2 条"_s);

    form.CboCate->setCurrentText(u"读者借阅排行"_s);
    form.BtnFind->click();
    EXPECT_EQ(form.LoanStatGrid->DataSet(), dm->ReaderLoanStatQuery);
    // The reader ranking shows CardID and has no BookType column.
    EXPECT_NE(form.LoanStatGrid->ColumnOf(u"CardID"_s), -1);
    EXPECT_EQ(form.LoanStatGrid->ColumnOf(u"BookType"_s), -1);
    // Three readers with one loan each; the two named "张三" stay separate bars.
    EXPECT_EQ(form.BarTexts(), (QStringList{u"张三:1"_s, u"李四:1"_s, u"张三:1"_s}));
    EXPECT_EQ(form.StatusText(), u"共有记录：3 条"_s);

    // An empty period, and one given backwards.
    form.DtpFrom->setDate(QDate(2025, 1, 1));
    form.DtpTo->setDate(QDate(2025, 1, 31));
    form.BtnFind->click();
    EXPECT_TRUE(form.BarTexts().isEmpty());
    EXPECT_EQ(form.StatusText(), u"共有记录：0 条"_s);
    EXPECT_EQ(countTicks(form), (std::pair{5.0, 1.0}));  // 0 to 5, never "0 0 0 1"
    // From tomorrow back to a week ago. Loans fall inside the swapped range, yet the count is 0,
    // so the statistics window searches the range as given.
    form.DtpFrom->setDate(Today.addDays(1));
    form.DtpTo->setDate(Today.addDays(-7));
    form.BtnFind->click();
    EXPECT_EQ(form.StatusText(), u"共有记录：0 条"_s);
}

TEST_P(LoanRecordsTest, TheChartDrawsTheHighestBarsAndSaysSo)
{
    // One transaction around the many inserts below.
    TTransaction tx(db->conn());
    for (int i = 0; i < 35; ++i) {
        const qint64 r = reader(u"读者%1"_s.arg(i));
        // Reader i borrows (i % 7) + 1 copies of title i, so each count from 1 to 7 occurs five
        // times across the 35 titles.
        for (int n = 0; n <= i % 7; ++n)
            loan(copyOf(u"书%1"_s.arg(i)), r, 0, 30, 0);
    }
    tx.Commit();
    TLoanStatForm form;
    EXPECT_EQ(dm->BookLoanStatQuery->RecordCount(), 35);
    const QStringList bars = form.BarTexts();
    // Only MaxBars bars are drawn, although all 35 rows are in the query.
    ASSERT_EQ(bars.size(), TLoanStatForm::MaxBars);
    EXPECT_TRUE(bars.first().endsWith(u":7"_s)) << bars.first().toStdString();
    EXPECT_TRUE(bars.last().endsWith(u":2"_s) || bars.last().endsWith(u":1"_s));
    EXPECT_EQ(form.ChartNote->text(), u"图表只显示前 30 名（共 35 条）。"_s);
    // The highest count, 7, gives an axis topped at 10 with steps of 2.
    EXPECT_EQ(countTicks(form), (std::pair{10.0, 2.0}));
}

// Upright names under many bars show every character, on one line, inside
// the chart.
TEST_P(LoanRecordsTest, UprightBarNamesShowWhole)
{
    TTransaction tx(db->conn());
    const QStringList names{u"万历十五年"_s, u"Hamlet Notes"_s, u"百年孤独（典藏版）上卷"_s,
                            u"红楼梦"_s, u"围城"_s, u"Qt 6 编程入门与实践"_s, u"三体"_s, u"活着"_s,
                            u"平凡的世界"_s, u"万物简史"_s};
    for (int i = 0; i < names.size(); ++i) {
        const qint64 r = reader(u"读者%1"_s.arg(i));
        // Title i gets 11 - i loans (11 down to 2), so no two bars tie.
        for (int n = 0; n <= names.size() - i; ++n)
            loan(copyOf(names[i]), r, 0, 30, 0);
    }
    tx.Commit();
    TLoanStatForm form;
    form.resize(1000, 700);
    // The window must be shown, and events processed, before the chart lays out its labels.
    form.show();
    QCoreApplication::processEvents();
    ASSERT_GT(names.size(), 8);  // upright names
    const QRectF shown = form.LoanStatChart->chart()->rect();
    int found = 0;
    // Every visible text item in the scene whose trimmed text is one of the titles is checked.
    // Each must sit on a single line and lie wholly inside the chart's rectangle.
    for (QGraphicsItem *item : form.LoanStatChart->scene()->items()) {
        auto *label = dynamic_cast<QGraphicsTextItem *>(item);
        if (!label || !label->isVisible() || !names.contains(label->toPlainText().trimmed()))
            continue;
        ++found;
        const QString text = label->toPlainText();
        SCOPED_TRACE(text.toStdString());
        const QTextBlock block = label->document()->firstBlock();
        ASSERT_TRUE(block.layout());
        EXPECT_EQ(block.layout()->lineCount(), 1);
        const QRectF inScene = label->sceneBoundingRect();
        EXPECT_TRUE(shown.contains(inScene)) << inScene.top() << ' ' << inScene.bottom() << " of " << shown.bottom();
    }
    EXPECT_EQ(found, names.size());
}

// A calendar year's ranking is read from the loans counted per year by the
// database; the counts follow every change to the loans, whoever makes it.
TEST_P(LoanRecordsTest, AYearsRankingFollowsEveryChangeToTheLoans)
{
    const qint64 zhang = reader(u"张三"_s), li = reader(u"李四"_s);
    const qint64 a = copyOf(u"红楼梦"_s), b = copyOf(u"西游记"_s), c = copyOf(u"水浒传"_s);
    // Today is 2026-12-11: offsets to the year's edges and beyond.
    const int lastOf2025 = -345, firstOf2026 = -344, lastOf2026 = 20, firstOf2027 = 21;
    // Copy a gets one loan on each edge day and one today, each returned the next day.
    for (int day : {lastOf2025, firstOf2026, 0, lastOf2026, firstOf2027})
        loan(a, zhang, day, day + 30, day + 1);
    loan(b, li, 0, 30);
    loan(b, zhang, -10, 20, -3);
    loan(c, li, firstOf2026, firstOf2026 + 30, firstOf2026 + 2);

    // Runs LoanStatSql directly for a whole calendar year. Column 0 is the count; the name is read
    // from column 1 for titles or column 3 for readers.
    const auto ranking = [&](TStatList list, int year) {
        QStringList out;
        QSqlQuery q = db->conn().Select(LoanStatSql(list, QDate(year, 1, 1), QDate(year, 12, 31)));
        while (q.next())
            out.append(q.value(list == TStatList::Books ? 1 : 3).toString() + u':' + q.value(0).toString());
        return out;
    };
    // 2026 counts: a has 3 (first day, today, last day), b has 2 and c has 1. zhang has a's 3 plus
    // b's returned loan; li has b's open loan and c.
    EXPECT_EQ(ranking(TStatList::Books, 2026), (QStringList{u"红楼梦:3"_s, u"西游记:2"_s, u"水浒传:1"_s}));
    EXPECT_EQ(ranking(TStatList::Readers, 2026), (QStringList{u"张三:4"_s, u"李四:2"_s}));
    EXPECT_EQ(ranking(TStatList::Books, 2025), (QStringList{u"红楼梦:1"_s}));
    recount();

    // A loan moved into the next year, another title merged into the first
    // (its loans move with it), a loan deleted, a reader's loan given to another.
    exec(u"UPDATE LoanList_tab SET LoanDate = %1 WHERE CopyID = %2 AND LoanDate = %3"_s.arg(
        QuotedStr(u"2027-01-05"_s), QString::number(c), QuotedStr(u"2026-01-01"_s)));
    // b's loans take a's title, so 红楼梦 gets 3 + 2 = 5 in 2026.
    exec(u"UPDATE LoanList_tab SET BookID = (SELECT BookID FROM Copies_tab WHERE CopyID = %1)"
         " WHERE CopyID = %2"_s.arg(a).arg(b));
    exec(u"DELETE FROM LoanList_tab WHERE CopyID = %1 AND LoanDate = %2"_s.arg(
        QString::number(a), QuotedStr(u"2025-12-31"_s)));
    // Only li's open loan (b, today) moves to zhang, giving him 5. li's returned loan of c is now
    // dated 2027.
    exec(u"UPDATE LoanList_tab SET ReaderID = %1 WHERE ReaderID = %2 AND IsReturn = 0"_s.arg(zhang).arg(li));
    EXPECT_EQ(ranking(TStatList::Books, 2026), (QStringList{u"红楼梦:5"_s}));
    EXPECT_EQ(ranking(TStatList::Readers, 2026), (QStringList{u"张三:5"_s}));
    EXPECT_TRUE(ranking(TStatList::Books, 2025).isEmpty());
    recount();

    // The window's "本年" shows the same, and an emptied loan table empties them.
    TLoanStatForm form;
    form.CboFromTo->setCurrentText(u"本年"_s);
    form.BtnFind->click();
    EXPECT_EQ(form.BarTexts(), (QStringList{u"红楼梦:5"_s}));
    // The statement to empty the table comes from the dialect, so it fits each database kind.
    exec(db->conn().Dialect().EmptyTableSql(u"LoanList_tab"_s));
    recount();
    form.BtnFind->click();
    EXPECT_EQ(form.StatusText(), u"共有记录：0 条"_s);
}

// A database from before the tallies gets them counted from its loans.
TEST_P(LoanRecordsTest, AnOlderDatabaseHasItsLoansTalliedOnUpgrade)
{
    const qint64 r = reader(u"张三"_s);
    // One loan in 2025 (-400) and three in 2026, each returned the next day.
    for (int day : {-400, -30, -2, 0})
        loan(copyOf(u"红楼梦"_s), r, day, day + 30, day + 1);
    for (const Schema::LoanTally &t : Schema::LoanTallies())
        exec(u"DELETE FROM "_s + t.table);
    // Tallies wiped and the version set back to 5, so the upgrade must rebuild the tallies from
    // the loans.
    exec(u"UPDATE DbVersion_tab SET Version = 5"_s);
    // From version 5 the upgrade must report CurrentSchemaVersion - 5.
    EXPECT_EQ(UpgradeSchema(db->conn()), CurrentSchemaVersion - 5);
    recount();
    loan(copyOf(u"西游记"_s), r, 0, 30);
    recount();
    // The reader's 2026 tally is the three older loans plus the one just added.
    EXPECT_EQ(single(u"SELECT LoanCount FROM LoanYearReader_tab WHERE LoanYear = 2026"_s), u"4"_s);
}

// Each test runs once per BothKinds parameter, and KindName supplies the parameter's name.
INSTANTIATE_TEST_SUITE_P(BothKinds, LoanRecordsTest, BothKinds, KindName);

} // namespace
