// The book list window on the catalogue of a million titles: the time from
// creating the window to its first screen of rows, its record count and
// the three footer sums, with the process's peak memory; and the quick
// find's answers checked against counts made apart from it (correctness
// only: its speed on a million titles waits for a search index).
//
// Run once to generate the catalogue, then again for the figures, one
// benchmark at a time (--benchmark_filter), since the peak is the
// process's highest so far. $VELLUMARK_BENCH_KIND chooses the database
// kind (see BenchCatalogue.h).
//
// Measured on the generated catalogue (1,000,001 titles, 1,999,751 copies,
// 66,755 on loan) on a 2-core machine (wall time, the process's CPU time in
// brackets, which leaves out PostgreSQL's server):
//                                     SQLite              PostgreSQL
//   window open, first screen,        118 ms (117),       125 ms (36),
//     count and three footer sums     61 MB               61 MB
//   quick find, five searches         5.3 s (2.6 s)       6.5 s
//     (barcode and call-number fragments, two titles, an apostrophe;
//      9,527 titles, every count as the database makes it apart)
// The window's figures are at a load of 2, with the covering index
// Books_Counts_ix (TotalCount, LoanCount) that the count and the footer's
// sums read instead of every title row (PostgreSQL after VACUUM ANALYZE);
// without it, 265-814 ms on SQLite as the load went from 5 to 10, and
// 465 ms on PostgreSQL. The quick find's figures are from a loaded machine.

#include "BenchCatalogue.h"

#include "catalogue/BookRules.h"
#include "catalogue/BooksFrm.h"
#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "forms/DataGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr int Titles = 1000000;

struct TConnected {
    TConnected()
    {
        if (!dm.ConnectDatabase(BenchCatalogue(Titles)))
            throw TDbError(dm.ConnectError());
    }
    TDM1 dm;
};

// From nothing to the window with its first screen, "共有记录" and the
// footer's three sums.
void BM_BookListWindowOpens(benchmark::State &state)
{
    TConnected c;
    QStringList footer;
    QString status;
    for (auto _ : state) {
        TBooksForm form;
        ReadScreen(form.BooksGrid->model());
        footer.clear();
        for (const QString &field : {u"TotalCount"_s, u"LoanCount"_s, u"RemainCount"_s})
            footer.append(form.BooksGrid->FooterText(form.BooksGrid->ColumnOf(field)));
        status = form.StatusText();
    }
    if (footer.contains(QString()))
        state.SkipWithError("the footer's sums were not there");
    state.counters["total_copies"] = footer.value(0).toDouble();
    state.counters["on_loan"] = footer.value(1).toDouble();
    state.counters["peak_MB"] = PeakMegabytes();
    state.SetLabel(QString(BenchKindText() + u", "_s + status).toStdString());
}

// The quick find as the librarian types it, each answer compared with a
// count the database makes by itself.
void BM_BookListQuickFindIsRight(benchmark::State &state)
{
    TConnected c;
    TDurEzeConn &conn = c.dm.DurEzeConn;
    TBooksForm form;
    struct Case {
        int field;  // in the box
        QString typed;
        QString expectedSql;
    };
    // LOWER folds the ASCII letters as the quick find does (the other
    // letters here have no case).
    const QString titles = u"SELECT COUNT(*) FROM Books_tab WHERE LOWER(BookName) LIKE "_s;
    const QString throughCopies =
        u"SELECT COUNT(DISTINCT BookID) FROM Copies_tab WHERE LOWER(%1) LIKE "_s;
    const QList<Case> cases{
        {5, u"0070000"_s, throughCopies.arg(u"BookBarCode"_s) + u"'%0070000%'"_s},
        {3, u"F49/3499"_s, throughCopies.arg(u"BookCode"_s) + u"'%f49/3499%'"_s},
        {0, u"徽州"_s, titles + u"'%徽州%'"_s},
        {0, u"历史%第4版"_s, titles + u"'%历史%第4版%'"_s},
        {0, u"O'"_s, titles + u"'%o''%'"_s},
    };
    int wrong = 0;
    int found = 0;
    for (auto _ : state) {
        for (const Case &k : cases) {
            form.CboFindFields->setCurrentIndex(k.field);
            form.EditFindText->setText(k.typed);
            form.BtnFindClick();
            const int shown = form.BooksGrid->DataSet()->RecordCount();
            const int expected = conn.SingleValue(k.expectedSql).toInt();
            found += shown;
            if (shown != expected) {
                ++wrong;
                std::fprintf(stderr, "%s: %d titles shown, %d expected\n",
                             qPrintable(k.typed), shown, expected);
            }
        }
    }
    if (wrong > 0)
        state.SkipWithError("the quick find gave wrong answers");
    state.counters["titles_found"] = found;
    state.counters["peak_MB"] = PeakMegabytes();
    state.SetLabel(BenchKindText().toStdString());
}

BENCHMARK(BM_BookListWindowOpens)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BookListQuickFindIsRight)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
