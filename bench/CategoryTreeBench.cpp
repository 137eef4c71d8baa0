// The classification window on a tree of 50,000 categories: the time of
// every expansion a librarian can make (each loads the level below the
// children it shows), reported as the slowest one, and the window's
// opening. The tree has 22 classes at the top, ten children under each
// node down to the fourth level, and one class with 5,000 children (a
// flat local scheme), about 50,000 in all.
//
// The categories are added once to the 1,000-title catalogue of
// $VELLUMARK_BENCH_KIND (see BenchCatalogue.h) and kept.
//
// Measured on a 2-core machine shared with builds (load about 10):
//                              SQLite     PostgreSQL
//   open the window            -          -
//   slowest expansion          -          -

#include "BenchCatalogue.h"

#include "catalogue/BookCateFrm.h"
#include "data/DMPas.h"
#include "data/DbError.h"
#include "data/DurEzeConn.h"
#include "data/Messages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int Categories = 50000;

TConnectionSettings categoryTree()
{
    const TConnectionSettings s = BenchCatalogue(1000);
    TDurEzeConn conn;
    conn.Open(s);
    if (conn.SingleValue(u"SELECT COUNT(*) FROM BookCate_tab WHERE BookCateCode LIKE 'BENCH%'"_s).toInt() > 0)
        return s;
    TTransaction tx(conn);
    int made = 0;
    const auto add = [&](qint64 parent, const QString &code) {
        ++made;
        conn.Execute(u"INSERT INTO BookCate_tab(BookCateParentID,BookCateCode,BookCateName) VALUES (?,?,?)"_s,
                     {parent, code, QString(u"测试类目"_s + code)});
        return conn.SingleValue(u"SELECT BookCateID FROM BookCate_tab WHERE BookCateCode = ?"_s, {code})
            .toLongLong();
    };
    QList<std::pair<qint64, QString>> level;
    for (int i = 0; i < 22; ++i) {
        const QString code = u"BENCH"_s + QChar(u'A' + i);
        level.append({add(0, code), code});
    }
    const qint64 flat = add(0, u"BENCHZ"_s);
    for (int i = 0; i < 5000; ++i)
        add(flat, u"BENCHZ.%1"_s.arg(i));
    while (made < Categories) {
        QList<std::pair<qint64, QString>> next;
        for (const auto &[id, code] : level)
            for (int i = 0; i < 10 && made < Categories; ++i) {
                const QString child = code + QString::number(i);
                next.append({add(id, child), child});
            }
        level = next;
    }
    tx.Commit();
    return s;
}

void ExpandEveryNode(benchmark::State &state)
{
    TDM1 dm;
    if (!dm.ConnectDatabase(categoryTree()))
        throw TDbError(dm.ConnectError());
    double slowest = 0, opening = 0;
    QString slowestNode;
    int expansions = 0;
    for (auto _ : state) {
        QElapsedTimer open;
        open.start();
        TBookCateForm form;
        opening = open.nsecsElapsed() / 1e6;
        QList<QTreeWidgetItem *> pending{form.RootNode};
        while (!pending.isEmpty()) {
            QTreeWidgetItem *node = pending.takeFirst();
            QElapsedTimer timer;
            timer.start();
            node->setExpanded(true);
            const double took = timer.nsecsElapsed() / 1e6;
            if (took > slowest)
                slowestNode = node->text(0);
            slowest = std::max(slowest, took);
            ++expansions;
            for (int i = 0; i < node->childCount(); ++i)
                if (node->child(i)->childCount() > 0)
                    pending.append(node->child(i));
        }
    }
    state.counters["open_ms"] = opening;
    state.counters["slowest_expansion_ms"] = slowest;
    state.counters["expansions"] = expansions;
    state.SetLabel(QString(BenchKindText() + u", slowest: "_s + slowestNode).toStdString());
}
BENCHMARK(ExpandEveryNode)->Unit(benchmark::kMillisecond)->Iterations(1);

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
