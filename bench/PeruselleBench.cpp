// The public catalogue on the catalogue of a million titles, opened
// read-only as the terminal opens it: the time from creating the search
// window (which lists every title) to its first screen of rows and its
// count, and the first screen of the searches a reader types.
//
// $VELLUMARK_BENCH_KIND and $VELLUMARK_BENCH_DIR choose the catalogue (see
// BenchCatalogue.h); the catalogue is only read, never written.
//
// Measured on a copy of the generated SQLite catalogue (1,000,000 titles,
// about 2,000,000 copies) on a 2-core machine at a load of about 11 (wall
// time, the process's CPU time in brackets):
//   search window, first screen and count      116 ms (44 ms), 56 MB peak
//   书刊名称 徽州 (8,282 titles)                314 ms (112 ms)
//   输入码 lsx (no title)                       414 ms (165 ms)
//   书刊条码 0070000 (6 titles)                 607 ms (241 ms)
// The searches scan without a search index.

#include "BenchCatalogue.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "forms/DataGrid.h"
#include "peruselle/PeruselleFrm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

constexpr int Titles = 1000000;

struct TTerminal {
    TTerminal()
    {
        TConnectionSettings s = BenchCatalogue(Titles);
        s.ReadOnly = true;
        if (!dm.ConnectDatabase(s))
            throw TDbError(dm.ConnectError());
    }
    TDM1 dm;
};

// From nothing to the search window with every title's first screen and
// "找到书刊信息：1000001 条".
void BM_PeruselleFirstScreen(benchmark::State &state)
{
    TTerminal t;
    QString status;
    for (auto _ : state) {
        TPeruselleForm form;
        ReadScreen(form.DataGrid->model());
        status = form.StaText->text();
    }
    state.counters["peak_MB"] = PeakMegabytes();
    state.SetLabel(QString(BenchKindText() + u", "_s + status).toStdString());
}

// A reader's searches, each to its first screen and count: a title
// fragment, input-code initials, a barcode fragment.
void BM_PeruselleSearch(benchmark::State &state)
{
    TTerminal t;
    TPeruselleForm form;
    struct Case {
        QString field;
        QString typed;
    };
    const QList<Case> cases{{u"BookName"_s, u"徽州"_s}, {u"BookInputCode"_s, u"lsx"_s},
                            {u"BookBarCode"_s, u"0070000"_s}};
    const Case &k = cases.at(int(state.range(0)));
    form.CboFindFields->setCurrentIndex(form.CboFindFields->findData(k.field));
    form.EditFindText->setText(k.typed);
    QString status;
    for (auto _ : state) {
        form.BtnFindClick();
        ReadScreen(form.DataGrid->model());
        status = form.StaText->text();
    }
    state.SetLabel(QString(BenchKindText() + u", "_s + k.field + u" "_s + k.typed + u": "_s + status)
                       .toStdString());
}

BENCHMARK(BM_PeruselleFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PeruselleSearch)->Unit(benchmark::kMillisecond)->Iterations(3)->DenseRange(0, 2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
