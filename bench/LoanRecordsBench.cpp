// The overdue and statistics windows over 2,000,000 loan records: the time
// to the first screen of the overdue window (it opens on "今天" + "全部")
// and of this year's statistics of titles and of
// readers, each with the process's peak memory.
//
// The 1,000,000-title catalogue of $VELLUMARK_BENCH_KIND (BenchCatalogue.h)
// is topped up once to 100,000 readers and 2,000,000 loans spread over the
// two years before today (returned after two weeks; the generated open
// loans stay as they are), and kept.
//
// Measured on a 2-core machine at a load of about 2, after the loans'
// covering index (LoanDate, BookID, ReaderID) and the indexes on the return
// and renewal dates; PostgreSQL after VACUUM ANALYZE of the new loans
// (without it the titles took 13 s). Under three parallel builds (load 6
// to 10) the wall times were about twice these.
//                                      SQLite            PostgreSQL
//   overdue window, first screen       0.35 s (0.34)     0.42 s (0.05)
// CPU time of this process in brackets (the server's is not counted). The
// overdue list is read along the due date's index; its count joins the
// view's tables for every open loan, which SQLite cannot leave out.
//
// A year holds 980,000 loans of 713,725 titles. Counting them took 1.17 s
// (SQLite) and 1.75 s (PostgreSQL) for the titles, twice over: once for the
// ranking's first page, once for its number of rows. A calendar year is now
// read from the loans tallied per year by the database's triggers, down the
// ranking's index; measured at a load of about 6 (three parallel builds):
//                                      SQLite            PostgreSQL
//   statistics of this year, titles    0.10 s (0.07)     0.37 s (0.03)
//   statistics of this year, readers   0.04 s (0.02)     0.04 s (0.01)
// PostgreSQL's time is mostly the count of the year's 713,725 tally rows
// (a parallel scan); the first page takes 35 ms. Opening a catalogue made
// before the tallies tallies its 2,000,000 loans once (about 4 s on
// PostgreSQL).

#include "BenchCatalogue.h"

#include "circulation/LoanListFrm.h"
#include "circulation/LoanStatFrm.h"
#include "data/DMPas.h"
#include "data/DbError.h"
#include "data/DbHelpers.h"
#include "data/DurEzeConn.h"
#include "data/Messages.h"
#include "data/DataSet.h"
#include "forms/DataGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int Loans = 2000000;
constexpr int Readers = 100000;

TConnectionSettings loanCatalogue()
{
    const TConnectionSettings s = BenchCatalogue(1000000);
    TDurEzeConn conn;
    conn.Open(s);
    const int readers = conn.SingleValue(u"SELECT COUNT(*) FROM Readers_tab"_s).toInt();
    if (readers < Readers) {
        TTransaction tx(conn);
        conn.Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO Readers_tab(ReaderName, ReaderCode, CardID) "
                     "SELECT 'B' || CAST(i AS VARCHAR(10)), 'BR' || CAST(i AS VARCHAR(10)), "
                     "'BC' || CAST(i AS VARCHAR(10)) FROM n"_s.arg(Readers - readers));
        tx.Commit();
    }
    const int loans = conn.SingleValue(u"SELECT COUNT(*) FROM LoanList_tab"_s).toInt();
    if (loans >= Loans)
        return s;
    const int copies = conn.SingleValue(u"SELECT MAX(CopyID) FROM Copies_tab"_s).toInt();
    const int readerMax = conn.SingleValue(u"SELECT MAX(ReaderID) FROM Readers_tab"_s).toInt();
    const int days = 730;
    const int perDay = (Loans - loans + days - 1) / days;
    const QDate today = GetServerNow().date();
    std::fprintf(stderr, "adding %d loans ...\n", perDay * days);
    TTransaction tx(conn);
    for (int d = 1; d <= days; ++d) {
        const QDate day = today.addDays(-d);
        conn.Execute(
            u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO LoanList_tab(CopyID, BookID, ReaderID, LoanDate, ShouldReturnDate, IsReturn, "
            "FactReturnDate, ReLoanTimes) "
            "SELECT c.CopyID, c.BookID, 1 + (n.i * 104729 + %2) % %3, %4, %5, 1, %6, 0 "
            "FROM n JOIN Copies_tab c ON c.CopyID = 1 + (n.i * 7919 + %2 * 31) % %7"_s.arg(perDay)
                .arg(d)
                .arg(readerMax)
                .arg(DateLiteral(day), DateLiteral(day.addDays(30)), DateLiteral(day.addDays(14)))
                .arg(copies));
    }
    tx.Commit();
    return s;
}

struct TConnected {
    TConnected()
    {
        if (!dm.ConnectDatabase(loanCatalogue()))
            throw TDbError(dm.ConnectError());
    }
    TDM1 dm;
};

void OverdueWindowFirstScreen(benchmark::State &state)
{
    TConnected c;
    int rows = 0;
    for (auto _ : state) {
        TExceedForm form;
        rows = form.LoanListGrid->model()->rowCount();
    }
    state.counters["rows_shown"] = rows;
    state.counters["peak_MB"] = PeakMegabytes();
    state.SetLabel(BenchKindText().toStdString());
}
BENCHMARK(OverdueWindowFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

void StatisticsOfThisYear(benchmark::State &state)
{
    TConnected c;
    TLoanStatForm form;
    form.CboCate->setCurrentIndex(int(state.range(0)));
    form.CboFromTo->setCurrentIndex(int(TStatPreset::ThisYear));
    for (auto _ : state)
        form.BtnFindClick();
    state.counters["rows"] = form.LoanStatGrid->DataSet()->RecordCount();
    state.counters["peak_MB"] = PeakMegabytes();
    state.SetLabel(QString(BenchKindText() + (state.range(0) == 0 ? u", titles"_s : u", readers"_s)).toStdString());
}
BENCHMARK(StatisticsOfThisYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetMessagePresenter([](TMessageKind, const QString &, const QString &text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return false;
    });
    return RunBenchmarks(argc, argv);
}
