// The book list on large catalogues: the time to open "SELECT * FROM
// Books_view" and show its first row, the time of its record count, reaching
// the last row directly (a grid's Ctrl+End), rows far apart, the footer's
// sums, a walk over every row, and the process's peak memory (ru_maxrss)
// after each.
//
// The catalogues have 100,000 and 1,000,000 synthetic titles (with copies,
// readers and loans), made by GenerateLibrary on first use and kept, so later
// runs start at once; $VELLUMARK_BENCH_KIND chooses SQLite (the default) or
// PostgreSQL (see BenchCatalogue.h). Peak memory is only meaningful in a run that did not generate:
// run once to make the files, then again for the figures, one benchmark at a
// time (--benchmark_filter) since the peak is the process's highest so far.

// Measured at 1,000,000 titles on a 2-core machine shared with two other
// builds (load 8 to 12, so wall times are inflated two to three times; the
// process's CPU time in brackets, which leaves out PostgreSQL's server):
//                             SQLite              PostgreSQL
//   open, first row           2.5 ms (1.2)        2.7 ms (0.8)
//   record count              32 ms (17)          114 ms
//   jump to the last row      41 ms (18)          91 ms (the count)
//   1,000 rows far apart      3.7 s (1.8 s)       6.0 s (1.5 s)
//   footer sums               572 ms (232)        621 ms
//   walk every row            11.4 s (4.7 s)      16.7 s (3.8 s)
//   sorted by author, after the first screen:
//     first jump to the middle 738 ms (368)       471 ms (4)    reads anchors down to it
//     the last row            1.2 ms (1.2)        4.5 ms (0.7)
//     any row after that      5.9 ms (3.3)        18.4 ms (0.8) anchors read further as needed
//   title-contains filter (8,395 rows): first screen, count and sums
//     list, count only        165 ms (98)         256 ms
//     the scan alone          144 ms (83)         217 ms
//     list, two footer sums   322 ms (200)        656 ms
//     the scan alone          272 ms (190)        737 ms
//   locate a row near the end 385 ms (146)        265 ms (0.6)
// Before sorted lists were read by key (same machine, less load): the
// author-sorted list took 146 / 400 ms a page and 6.9 / 1.8 s to reach the
// middle, 8.7 / 2.1 s the end; the last row of the plain list 669 ms /
// 4.8 s; a filter 0.65 to 1.1 s, four statements over its condition; locate
// 1.1 / 2.2 s.
//
// The anchors (every 256th row's order values) cost one pass over the
// order's index from the top down to where a jump lands, and are read only
// when a jump lands more than 1,024 rows from any row read; a jump further
// down reads them again, at least twice as far. The end is read backwards
// without them.

#include "BenchCatalogue.h"

#include "data/AppConfig.h"
#include "data/DataSet.h"
#include "data/Dialect.h"
#include "data/DurEzeConn.h"
#include "data/Schema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// An open connection to a catalogue and the book list as the data module
// declares it.
struct TBookList {
    explicit TBookList(int titles)
    {
        conn.Open(BenchCatalogue(titles));
        sql = u"SELECT * FROM Books_view"_s + conn.Dialect().BaseWhereClause();
    }
    std::unique_ptr<TDataSet> open()
    {
        auto ds = std::make_unique<TDataSet>(conn, u"BooksQuery"_s);
        ds->SetSQL(sql);
        ds->SetPersistentFields(Schema::ColumnsOf(u"Books_view"_s));
        ds->Open();
        return ds;
    }
    TDurEzeConn conn;
    QString sql;
};

void BM_OpenBooksAndReadFirstRow(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    int cached = 0;
    for (auto _ : state) {
        auto ds = list.open();
        benchmark::DoNotOptimize(ds->FieldByName(u"BookName"_s)->AsString());
        cached = ds->CachedRowCount();
    }
    state.counters["rows_in_memory"] = cached;
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_BooksRecordCount(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = list.open();
        state.ResumeTiming();
        count = ds->RecordCount();
    }
    state.counters["rows"] = count;
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_BooksJumpToLastRow(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = list.open();
        state.ResumeTiming();
        ds->Last();
        benchmark::DoNotOptimize(ds->FieldByName(u"BookName"_s)->AsString());
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

// A thousand rows spread evenly over the list, read top to bottom: the
// selected rows of a long list on their way to an export.
void BM_BooksRowsFarApart(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    const int step = int(state.range(0)) / 1000;
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = list.open();
        const int name = ds->FieldByName(u"BookName"_s)->Index();
        state.ResumeTiming();
        for (int row = 0; row < state.range(0); row += step)
            benchmark::DoNotOptimize(ds->RowValue(row, name));
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

// The book list's footer: three sums over every title.
void BM_BooksFooterSums(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = list.open();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ds->SumsOf({u"TotalCount"_s, u"LoanCount"_s, u"RemainCount"_s}));
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_BooksWalkEveryRow(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    int rows = 0;
    int cached = 0;
    for (auto _ : state) {
        auto ds = list.open();
        rows = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            rows += ds->FieldByName(u"BookName"_s)->AsString().isEmpty() ? 0 : 1;
        cached = ds->CachedRowCount();
    }
    state.counters["rows"] = rows;
    state.counters["rows_in_memory"] = cached;
    state.counters["peak_MB"] = PeakMegabytes();
}

// The list sorted by author, each figure after the first screen: the
// first jump far down (which reads the anchors), the last row (Ctrl+End),
// then rows anywhere, each iteration one row at a new place.
void BM_BooksSortedByAuthorFirstFarJump(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    list.sql += u" ORDER BY Author"_s;
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = list.open();
        const int name = ds->FieldByName(u"BookName"_s)->Index();
        benchmark::DoNotOptimize(ds->RowValue(0, name));
        benchmark::DoNotOptimize(ds->RecordCount());
        state.ResumeTiming();
        benchmark::DoNotOptimize(ds->RowValue(int(state.range(0)) / 2, name));
    }
    state.SetLabel(BenchKindText().toStdString());
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_BooksSortedByAuthorLastRow(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    list.sql += u" ORDER BY Author"_s;
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = list.open();
        const int name = ds->FieldByName(u"BookName"_s)->Index();
        benchmark::DoNotOptimize(ds->RowValue(0, name));
        benchmark::DoNotOptimize(ds->RecordCount());
        state.ResumeTiming();
        ds->Last();
        benchmark::DoNotOptimize(ds->FieldByName(u"BookName"_s)->AsString());
    }
    state.SetLabel(BenchKindText().toStdString());
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_BooksSortedByAuthorAnyRow(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    list.sql += u" ORDER BY Author"_s;
    auto ds = list.open();
    const int name = ds->FieldByName(u"BookName"_s)->Index();
    const int rows = ds->RecordCount();
    benchmark::DoNotOptimize(ds->RowValue(rows / 2, name));
    qint64 n = 0;
    for (auto _ : state) {
        // Far from every row read before: no page comes from memory.
        const int row = int((++n * 7919 * 127) % rows);
        benchmark::DoNotOptimize(ds->RowValue(row, name));
    }
    state.SetLabel(BenchKindText().toStdString());
    state.counters["rows_in_memory"] = ds->CachedRowCount();
    state.counters["peak_MB"] = PeakMegabytes();
}

// A title-contains filter as a list applies it: the first screen and the
// count, with the footer's two sums (second argument 1) or without; beside
// it the scan alone, one statement over the same condition reading the same
// columns (the count, or the two sums).
QString titleContains(TDurEzeConn &conn)
{
    return conn.Dialect().LikeCondition(u"BookName"_s, u"江南"_s, TLikeMatch::Contains, false);
}

void BM_BooksFilterApplied(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    list.sql += u" AND "_s + titleContains(list.conn);
    const QStringList sums = state.range(1) ? QStringList{u"TotalCount"_s, u"BookPrice"_s} : QStringList();
    int rows = 0;
    for (auto _ : state) {
        auto ds = std::make_unique<TDataSet>(list.conn, u"BooksQuery"_s);
        ds->SetSQL(list.sql);
        ds->SetPersistentFields(Schema::ColumnsOf(u"Books_view"_s));
        ds->SetFooterSums(sums);
        ds->Open();
        for (int r = 0; r < 30; ++r)
            benchmark::DoNotOptimize(ds->RowValue(r, 2));
        rows = ds->RecordCount();
        if (!sums.isEmpty())
            benchmark::DoNotOptimize(ds->SumsOf(sums));
    }
    state.SetLabel(BenchKindText().toStdString());
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_BooksFilterScanAlone(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    const QString read = state.range(1) ? u"SUM(TotalCount), SUM(BookPrice)"_s : u"COUNT(*)"_s;
    const QString sql = u"SELECT "_s + read + u" FROM Books_view WHERE "_s + titleContains(list.conn);
    for (auto _ : state) {
        QSqlQuery q = list.conn.Select(sql);
        benchmark::DoNotOptimize(q.next() ? q.value(0).toInt() : 0);
    }
    state.SetLabel(BenchKindText().toStdString());
}

// Locate by a value held by a row near the end of the list.
void BM_BooksLocateByValue(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    QSqlQuery q = list.conn.Select(u"SELECT MAX(BookID) - 10 FROM Books_tab"_s);
    const int wanted = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = list.open();
        state.ResumeTiming();
        if (!ds->Locate(u"BookID"_s, wanted))
            state.SkipWithError("not found");
    }
    state.SetLabel(BenchKindText().toStdString());
    state.counters["peak_MB"] = PeakMegabytes();
}

// For comparison: one plain statement over the whole view, every row read
// and dropped, which is what showing the list would cost if it were read at
// open.
void BM_PlainQueryReadsEveryRow(benchmark::State &state)
{
    TBookList list(int(state.range(0)));
    for (auto _ : state) {
        QSqlQuery q = list.conn.Select(list.sql);
        int rows = 0;
        while (q.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

BENCHMARK(BM_OpenBooksAndReadFirstRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksRecordCount)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksJumpToLastRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksRowsFarApart)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksFooterSums)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksWalkEveryRow)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksSortedByAuthorFirstFarJump)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksSortedByAuthorLastRow)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksSortedByAuthorAnyRow)->Arg(100000)->Arg(1000000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksFilterApplied)->ArgsProduct({{100000, 1000000}, {0, 1}})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksFilterScanAlone)->ArgsProduct({{100000, 1000000}, {0, 1}})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooksLocateByValue)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQueryReadsEveryRow)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
