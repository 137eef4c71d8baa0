// The cost of SQLite's lock check: reading /proc/locks and two stat() calls
// before every write transaction and at every commit, against a small
// write transaction (one row) on a new library file.
//
// Measured on a 2-core machine shared with six builds (load about 25):
//   the check alone                 16.5 us CPU (68 us wall)
//   a one-row write transaction     328 us CPU (7.7 ms wall, the disk's sync)
// The transaction makes the check twice (at BEGIN and at COMMIT): about a
// tenth of its CPU time and under 1% of its time. A bulk import begins few
// transactions, so its rows cost nothing more.

#include "data/AppConfig.h"
#include "data/DbSetup.h"
#include "data/DurEzeConn.h"
#include "data/SqliteFiles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct TScene {
    TScene()
    {
        s.DBType = 0;
        s.SQLiteFile = dir.filePath(u"DurEze.db"_s);
        CreateDatabase(s);
        conn.Open(s);
    }
    QTemporaryDir dir;
    TConnectionSettings s;
    TDurEzeConn conn;
};

TScene &scene()
{
    static TScene s;
    return s;
}

void BM_LockCheck(benchmark::State &state)
{
    const QString file = scene().s.SQLiteFile;
    for (auto _ : state)
        benchmark::DoNotOptimize(HoldsSqliteLocks(file, true));
}
BENCHMARK(BM_LockCheck)->Unit(benchmark::kMicrosecond);

void BM_OneRowTransaction(benchmark::State &state)
{
    TDurEzeConn &conn = scene().conn;
    for (auto _ : state) {
        TTransaction tx(conn);
        conn.Execute(u"INSERT INTO UserLog_tab (UserCode) VALUES ('bench')"_s);
        tx.Commit();
    }
}
BENCHMARK(BM_OneRowTransaction)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
