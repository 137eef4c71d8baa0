// The circulation desk at full size: a loan, a renewal and a return, each
// from the Enter of the scanned barcode to the refreshed loan grid, through
// the desk's window (offscreen), with the question answered at once.
//
// The 1,000,000-title catalogue of $VELLUMARK_BENCH_KIND (BenchCatalogue.h)
// holding 100,000 readers and 2,000,000 loan records (as the loan records'
// benchmark tops it up); a category with room for the benchmark's loans
// is given to one reader, who is on screen for the loans. Each round lends
// one copy (the reader stays), renews it and returns it (the borrower comes
// by itself in those modes), so the library ends as it began.
//
// Measured on a 2-core machine shared with two other builds (load 5 to 7),
// average of 100 rounds, the worst single action in brackets:
//                  SQLite            PostgreSQL (warm)
//   loan           7.8 ms            10.6 ms
//   renewal        6.4 ms            11.4 ms
//   return         6.6 ms            11.8 ms
//   worst          23.8 ms           24 to 36 ms
// The server's part of a loan on PostgreSQL is about 5 ms (its statement
// log); the rest is the round trips and the window. The worst actions are
// the machine's other work: at rest they stay under 20 ms.

#include "BenchCatalogue.h"

#include "circulation/LoanAndReturnFrm.h"
#include "data/DMPas.h"
#include "data/DbError.h"
#include "data/DurEzeConn.h"
#include "data/Messages.h"
#include "forms/DataGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

struct TDeskScene {
    TDeskScene()
    {
        const TConnectionSettings s = BenchCatalogue(1000000);
        {
            TDurEzeConn conn;
            conn.Open(s);
            if (conn.SingleValue(u"SELECT COUNT(*) FROM ReaderCate_tab WHERE ReaderCateName = '流通台'"_s).toInt() == 0)
                conn.Execute(u"INSERT INTO ReaderCate_tab(ReaderCateName,LimitBooksCount,LimitDays,ReLoanTimes,"
                             "ReLoanDays)VALUES('流通台',30000,30,30000,15)"_s);
            const QVariant cate = conn.SingleValue(u"SELECT ReaderCateID FROM ReaderCate_tab WHERE ReaderCateName = '流通台'"_s);
            readerID = conn.SingleValue(u"SELECT MIN(ReaderID) FROM Readers_tab"_s).toInt();
            conn.Execute(u"UPDATE Readers_tab SET ReaderCateID = ? WHERE ReaderID = ?"_s, {cate, readerID});
            card = conn.SingleValue(u"SELECT CardID FROM Readers_tab WHERE ReaderID = ?"_s, {readerID}).toString();
            // Copies on the shelf, spread over the catalogue.
            QSqlQuery q = conn.Select(u"SELECT BookBarCode FROM Copies_tab WHERE BookState = '可借'"
                                      " AND CopyID % 9973 = 7 ORDER BY CopyID"_s);
            while (q.next() && barcodes.size() < 200)
                barcodes << q.value(0).toString();
        }
        if (!dm.ConnectDatabase(s))
            throw TDbError(dm.ConnectError());
        previous = SetMessagePresenter([](TMessageKind kind, const QString &, const QString &text) {
            if (kind != TMessageKind::Confirm)
                throw TDbError(u"流通台提示：%1"_s.arg(text));
            return true;
        });
    }
    ~TDeskScene() { SetMessagePresenter(previous); }

    TDM1 dm;
    int readerID = 0;
    QString card;
    QStringList barcodes;
    TMessagePresenter previous;
};

void typeInto(QLineEdit *box, const QString &text)
{
    box->setText(text);
}

void pressEnter(QLineEdit *box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QApplication::sendEvent(box, &release);
}

void DeskLoanRenewReturn(benchmark::State &state)
{
    TDeskScene scene;
    TLoanAndReturnForm form;
    form.show();
    typeInto(form.EditReaderInput, scene.card);
    pressEnter(form.EditReaderInput);
    if (form.CurReaderID != scene.readerID)
        throw TDbError(u"读者没有出现在流通台上。"_s);

    double loanMs = 0, renewMs = 0, returnMs = 0, worstMs = 0;
    int rounds = 0;
    const auto timed = [&worstMs](double &total, const std::function<void()> &step) {
        QElapsedTimer t;
        t.start();
        step();
        const double ms = t.nsecsElapsed() / 1e6;
        total += ms;
        worstMs = std::max(worstMs, ms);
    };
    for (auto _ : state) {
        const QString barcode = scene.barcodes[rounds % scene.barcodes.size()];
        form.SetBusinessType(TBusinessType::Loan);
        if (form.CurReaderID != scene.readerID) {
            typeInto(form.EditReaderInput, scene.card);
            pressEnter(form.EditReaderInput);
        }
        typeInto(form.EditBookInput, barcode);
        timed(loanMs, [&] { pressEnter(form.EditBookInput); });
        form.SetBusinessType(TBusinessType::Reloan);
        typeInto(form.EditBookInput, barcode);
        timed(renewMs, [&] { pressEnter(form.EditBookInput); });
        form.SetBusinessType(TBusinessType::Return);
        typeInto(form.EditBookInput, barcode);
        timed(returnMs, [&] { pressEnter(form.EditBookInput); });
        ++rounds;
    }
    if (rounds > 0 && form.CurCopyID != 0)
        throw TDbError(u"还书后书刊仍在屏幕上。"_s);
    state.counters["loan_ms"] = loanMs / rounds;
    state.counters["renew_ms"] = renewMs / rounds;
    state.counters["return_ms"] = returnMs / rounds;
    state.counters["worst_ms"] = worstMs;
    state.counters["peak_MB"] = PeakMegabytes();
    state.SetLabel(BenchKindText().toStdString());
}
BENCHMARK(DeskLoanRenewReturn)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
