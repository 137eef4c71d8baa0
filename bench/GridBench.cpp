// The data grid on a million titles: what a librarian waits for when a
// list window opens (grid, status bar count, actions), when a title is
// clicked to sort, when the filter row narrows the list, when the footer
// adds up, when the scroll bar is dragged to the middle, when the find-text
// dialog searches every row for a text that is not there, and when selected
// rows or a filtered list are exported — each with the rows the dataset holds in memory
// afterwards and the process's peak memory.
//
// Figures at 1,000,000 titles (one run each, on a machine shared with two
// other builds; wall time, so the PostgreSQL times carry the load):
//
//                                       SQLite            PostgreSQL
//   every row selected, exported
//     RTF (.doc)                        22.7 s, 128 MB     43.8 s, 134 MB
//     XLSX                              44.4 s, 128 MB    196 s (27 s CPU), 134 MB
//     HTML                              22.6 s, 128 MB     76.8 s, 134 MB
//   find a text no row shows            1.2-1.7 s, 54 MB   2.6-3.5 s, 55 MB
//     (before it asked the database)    8.5 s              11.4 s, 131 MB
//   the same, list sorted by title      1.2 s, 54 MB       3.3 s, 55 MB
//   next title with 运河 after the      1.4 s, 55 MB       7.2 s, 56 MB
//     middle of the sorted list
//
// An export of every row holds about 38,000 rows at a time (the dataset's
// pages are dropped behind it); a find reads no row beyond the first screen
// and the screen it lands on.
//
// The catalogue is the SQLite file of a million synthetic titles that
// `vellumark-db --sqlite FILE generate 1000000` makes (GenerateLibrary),
// the same file the books-query benchmark uses: made on first use in
// /tmp/vellumark-bench (or $VELLUMARK_BENCH_DIR) and kept, so later runs
// start at once.

// Measured at 1,000,000 titles on both kinds ($VELLUMARK_BENCH_KIND, see
// BenchCatalogue.h), on a 2-core machine under a load of 8 to 12 (wall time,
// the process's CPU time in brackets; PostgreSQL's server time is only in
// the wall time):
//                             SQLite              PostgreSQL
//   list window opens         390 ms (201), 63 MB 427 ms (20), 71 MB
//     (first screen, count and the TotalCount footer: one statement over
//      every title for both)
//   grid opens, first screen  40 ms (19)          111 ms (4)
//   sort by a title click     42 ms (21)          118 ms (4)
//   filter row narrows        216 ms (91)         253 ms (3)
//   footer sums               429 ms (215)        685 ms (0.5)
//   scroll to the middle      90 ms (44)          0.4 ms (0.1)

#include "BenchCatalogue.h"

#include "data/AppConfig.h"
#include "data/DataSet.h"
#include "data/DurEzeConn.h"
#include "data/Messages.h"
#include "data/Schema.h"
#include "forms/DataGrid.h"
#include "forms/FatherFrm.h"
#include "forms/GridExport.h"
#include "forms/GridFindFrm.h"
#include "forms/GridOutputFrm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Titles = 1000000;
constexpr int ScreenRows = 30;

// The book list as a window shows it: the data module's SQL and fields, in
// a grid of a usual size.
struct TBookGrid {
    TBookGrid() : ds(conn, u"BooksQuery"_s)
    {
        conn.Open(BenchCatalogue(Titles));
        sql = u"SELECT * FROM Books_view"_s + conn.Dialect().BaseWhereClause();
        ds.SetPersistentFields(Schema::ColumnsOf(u"Books_view"_s));
        grid.SetDataSet(&ds);
        grid.resize(1000, 700);
    }
    // What the grid reads to paint one screen from `top`.
    void readScreen(int top) { ReadScreen(grid.model(), top, ScreenRows); }
    void counters(benchmark::State &state)
    {
        state.counters["rows"] = ds.RecordCount();
        state.counters["rows_in_memory"] = ds.CachedRowCount();
        state.counters["peak_MB"] = PeakMegabytes();
    }

    TDurEzeConn conn;
    TDataSet ds;
    TDataGrid grid;
    QString sql;
};

void BM_GridOpensOnFirstScreen(benchmark::State &state)
{
    TBookGrid g;
    for (auto _ : state) {
        g.grid.OpenSql(g.sql);
        g.readScreen(0);
    }
    g.counters(state);
}

void BM_GridSortsByTitleClick(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    const int column = g.grid.ColumnOf(u"BookName"_s);
    for (auto _ : state) {
        g.grid.ClickTitle(column, Qt::NoModifier);  // ascending, then descending, ...
        g.readScreen(0);
    }
    g.counters(state);
}

void BM_GridFilterRowNarrows(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    int n = 0;
    for (auto _ : state) {
        // Words the generated titles are made of: each narrows to a few
        // thousand titles somewhere in the million.
        static const QStringList words{u"江南"_s, u"敦煌"_s, u"史话"_s, u"运河"_s, u"书院"_s};
        g.grid.SetFilterText(u"BookName"_s, words[++n % words.size()]);
        g.grid.ApplyFilterRow();
        g.readScreen(0);
    }
    g.counters(state);
}

void BM_GridFooterSums(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    g.grid.SetFooterSum(u"TotalCount"_s);
    g.grid.SetFooterSum(u"BookPrice"_s);
    for (auto _ : state) {
        g.grid.RefreshFooter();
        benchmark::DoNotOptimize(g.grid.FooterText(g.grid.ColumnOf(u"BookPrice"_s)));
    }
    g.counters(state);
}

void BM_GridScrollsToTheMiddle(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    int n = 0;
    for (auto _ : state) {
        // Somewhere new each time, so no page is read from memory.
        const int top = Titles / 2 + (++n % 50) * 997;
        g.grid.scrollTo(g.grid.model()->index(top, 0), QAbstractItemView::PositionAtTop);
        g.readScreen(top);
    }
    g.counters(state);
}

// Rows picked as a librarian picks them: a block of 5,000 titles in the
// middle of the list (a click and a Shift+click), written to a workbook.
void BM_GridExportsSelectedRows(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    QList<int> rows;
    for (int r = Titles / 2; r < Titles / 2 + 5000; ++r)
        rows.append(r);
    g.grid.SelectRows(rows);
    QTemporaryDir dir;
    for (auto _ : state)
        ExportGrid(&g.grid, TXlsxGridExporter(), dir.filePath(u"selected.xlsx"_s), false);
    state.counters["exported"] = rows.size();
    g.counters(state);
}

// Every row of the million selected (Ctrl+A) and written out in one of
// the export formats: the selection is read in pages as it is written.
void BM_GridExportsEveryRowSelected(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    const TGridOutputForm form;  // its export formats, as the dialog offers them
    const TGridExporter &exporter = *form.ExportFormats.at(size_t(state.range(0)));
    QTemporaryDir dir;
    for (auto _ : state) {
        g.grid.selectAll();
        ExportGrid(&g.grid, exporter, dir.filePath(u"all"_s + exporter.Pattern().mid(1)), false);
    }
    state.SetLabel(exporter.Pattern().toStdString());
    state.counters["exported"] = g.grid.SelectedRowCount();
    g.counters(state);
}

// The first 10,000 titles with every column written as RTF, and the time
// LibreOffice Writer (where installed) takes to read the file: its time
// for the file less its time for a one-line document, which is its own
// start. Writer reads tables cell by cell, so the columns count as much as
// the rows.
//
// Measured at 10,000 rows of 26 columns (SQLite, a quiet 2-core machine,
// LibreOffice 7.4, headless, to text):
//   bytes per row                     2,909 (3,500 before)
//   Writer, the file less its start   31-39 s (before: not done in minutes;
//                                      2,000 rows took 89 s)
// What Writer's time goes on, tried on the same rows: its own ODT of the
// same table reads in 10 s; an RTF table with no borders, no row
// definitions past the first and nothing but the text still takes 20 s;
// Unicode escapes in place of code-page text cost a third more; one table
// of thousands of rows slows down far more than in proportion (500 rows
// 3.5 s, 2,000 rows 88 s), tables of a hundred rows do not. Lines of text
// with tab stops, no table at all, read in 7 s.
void BM_RtfOpensInWriter(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    QList<int> rows;
    for (int r = 0; r < 10000; ++r)
        rows.append(r);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"list.rtf"_s);
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    // Writer's time for a file, in seconds; a profile of its own keeps it
    // apart from an office the user has open.
    const auto convert = [&](const QString &name) {
        QProcess p;
        QElapsedTimer timer;
        timer.start();
        p.start(soffice, {u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s),
                          u"--headless"_s, u"--convert-to"_s, u"txt:Text (encoded):UTF8"_s,
                          u"--outdir"_s, dir.filePath(u"out"_s), name});
        p.waitForFinished(-1);
        return timer.nsecsElapsed() / 1e9;
    };
    double load = 0, total = 0;
    for (auto _ : state) {
        g.grid.SelectRows(rows);
        ExportGrid(&g.grid, TRtfGridExporter(), file, false);
        if (soffice.isEmpty())
            continue;
        QFile one(dir.filePath(u"one.rtf"_s));
        if (!one.open(QIODevice::WriteOnly) || one.write("{\\rtf1 x\\par}") < 0)
            state.SkipWithError("cannot write the one-line document");
        one.close();
        convert(one.fileName());  // the profile made once
        const double start = convert(one.fileName());
        total = convert(file);
        load = total - start;
    }
    state.counters["columns"] = g.grid.GridModel()->columnCount();
    state.counters["bytes_per_row"] = double(QFileInfo(file).size()) / rows.size();
    if (!soffice.isEmpty()) {
        state.counters["writer_s"] = total;
        state.counters["writer_load_s"] = load;
    }
}

// A list narrowed by the filter row (a few thousand titles), every row
// written to a workbook.
void BM_GridExportsFilteredList(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    g.grid.SetFilterText(u"BookName"_s, u"江南"_s);
    g.grid.ApplyFilterRow();
    QTemporaryDir dir;
    for (auto _ : state)
        ExportGrid(&g.grid, TXlsxGridExporter(), dir.filePath(u"filtered.xlsx"_s), false);
    state.counters["exported"] = g.ds.RecordCount();
    g.counters(state);
}

// A list window as the function windows are built: the frame, its grid,
// its actions and its SQL, up to the first screen of rows and the status
// bar's "共有记录" count.
void BM_ListWindowOpens(benchmark::State &state)
{
    TBookGrid g;
    QString status;
    int inMemory = 0;
    for (auto _ : state) {
        TFatherForm form(u"BooksForm"_s, u"书刊信息维护"_s, u"BookInfo.html"_s);
        TDataGrid *grid = form.AddMainGrid(&g.ds);
        form.AddFindAction(u"BooksFind"_s, u"BookName;Author"_s, g.sql);
        form.AddCustomColumnAction(u"BooksCustomColumn"_s);
        grid->SetFooterSum(u"TotalCount"_s);
        grid->OpenSql(g.sql);
        const QAbstractItemModel *m = grid->model();
        for (int r = 0; r < ScreenRows; ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                benchmark::DoNotOptimize(m->data(m->index(r, c)));
        status = form.StatusText();
        inMemory = g.ds.CachedRowCount();
    }
    std::fprintf(stderr, "status bar: %s\n", qPrintable(status));
    state.counters["rows_in_memory"] = inMemory;
    state.counters["peak_MB"] = PeakMegabytes();
}

// The worst case of the find-text dialog: a text no row shows, searched
// from the first row to the last through every shown column.
void BM_GridFindTextThroughEveryRow(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    TGridFindForm find(&g.grid);
    find.EditFindText->setText(u"不存在的书名"_s);
    const TMessagePresenter quiet = SetMessagePresenter(
        [](TMessageKind, const QString &, const QString &) { return true; });
    for (auto _ : state) {
        g.ds.First();
        benchmark::DoNotOptimize(find.FindNext());
    }
    SetMessagePresenter(quiet);
    g.counters(state);
}

// The same find on the list sorted by a click on the title column: the
// database numbers the rows in that order to say which one is next.
void BM_GridFindTextInASortedList(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    g.grid.ClickTitle(g.grid.ColumnOf(u"BookName"_s), Qt::NoModifier);
    TGridFindForm find(&g.grid);
    find.EditFindText->setText(u"不存在的书名"_s);
    const TMessagePresenter quiet = SetMessagePresenter(
        [](TMessageKind, const QString &, const QString &) { return true; });
    for (auto _ : state) {
        g.ds.First();
        benchmark::DoNotOptimize(find.FindNext());
    }
    SetMessagePresenter(quiet);
    g.counters(state);
}

// A find that does find a title, from the middle of the sorted list: the
// next match in the list's order.
void BM_GridFindsTheNextMatchInASortedList(benchmark::State &state)
{
    TBookGrid g;
    g.grid.OpenSql(g.sql);
    g.grid.ClickTitle(g.grid.ColumnOf(u"BookName"_s), Qt::NoModifier);
    TGridFindForm find(&g.grid);
    find.EditFindText->setText(u"运河"_s);
    find.CboFindField->setCurrentIndex(find.CboFindField->findData(g.grid.ColumnOf(u"BookName"_s)));
    for (auto _ : state) {
        g.ds.MoveTo(Titles / 2);
        benchmark::DoNotOptimize(find.FindNext());
    }
    state.counters["found_at"] = g.ds.RecNo();
    g.counters(state);
}

BENCHMARK(BM_ListWindowOpens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridOpensOnFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSortsByTitleClick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFilterRowNarrows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFooterSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollsToTheMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFindTextThroughEveryRow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFindTextInASortedList)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFindsTheNextMatchInASortedList)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridExportsSelectedRows)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridExportsEveryRowSelected)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridExportsFilteredList)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfOpensInWriter)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
