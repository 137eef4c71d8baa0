/*
 * Gives every benchmark a catalogue of a given number of titles, on SQLite or PostgreSQL as the
 * environment chooses, together with the run's entry point and two measuring helpers.
 * BenchCatalogue derives the settings for the size, calls generate only when finished finds no
 * marker, and then always runs UpgradeSchema on the result. generate writes the marker as its last
 * step, so a stopped generation is started again from nothing on the next run. RunBenchmarks turns
 * a TDbError thrown by any benchmark into a printed message and exit code 1.
 */
#include "BenchCatalogue.h"

#include <QAbstractItemModel>

#include "data/DbError.h"
#include "data/DbSetup.h"
#include "data/DemoLibrary.h"
#include "data/DurEzeConn.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool onPostgres()
{
    // Any other value, including an unset variable, selects SQLite.
    return qEnvironmentVariable("VELLUMARK_BENCH_KIND").compare(u"postgresql"_s, Qt::CaseInsensitive) == 0;
}

QString benchDir()
{
    const QString dir = qEnvironmentVariableIsEmpty("VELLUMARK_BENCH_DIR")
                            ? u"/tmp/vellumark-bench"_s
                            : qEnvironmentVariable("VELLUMARK_BENCH_DIR");
    QDir().mkpath(dir);
    return dir;
}

TConnectionSettings settingsOf(int titles)
{
    TConnectionSettings s;
    if (!onPostgres()) {
        s.DBType = 0;
        // One file per size: 1000 titles gives books_1000.db in the bench folder.
        s.SQLiteFile = benchDir() + u"/books_%1.db"_s.arg(titles);
        return s;
    }
    s.DBType = 2;
    s.PgServer = qEnvironmentVariableIsEmpty("VELLUMARK_BENCH_PG_HOST")
                     ? u"/tmp/vellumark-bench-pg"_s
                     : qEnvironmentVariable("VELLUMARK_BENCH_PG_HOST");
    s.PgPort = qEnvironmentVariableIsEmpty("VELLUMARK_BENCH_PG_PORT")
                   ? 55490
                   : qEnvironmentVariableIntValue("VELLUMARK_BENCH_PG_PORT");
    s.PgUser = u"postgres"_s;
    // One database per size, e.g. vmbench_1000000.
    s.PgDBName = u"vmbench_%1"_s.arg(titles);
    return s;
}

// A finished catalogue has its marker: a file beside the SQLite file, a
// table in the PostgreSQL database (a stopped run leaves neither).
bool finished(const TConnectionSettings &s)
{
    if (s.isSQLite())
        return QFile::exists(s.SQLiteFile + u".done"_s);
    try {
        TDurEzeConn conn;
        // A database that cannot be opened, such as one never created, throws and counts as
        // unfinished.
        conn.Open(s);
        return conn.TableNames().contains(u"bench_done"_s, Qt::CaseInsensitive);
    } catch (const TDbError &) {
        return false;
    }
}

void generate(const TConnectionSettings &s, int titles)
{
    if (s.isSQLite()) {
        // Removing the WAL and shared-memory files too keeps a stopped run's leftovers out of the
        // new file.
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(s.SQLiteFile + suffix);
    } else {
        try {
            DropDatabase(s);
        } catch (const TDbError &) {
            // There was none.
        }
    }
    CreateDatabase(s);
    TDurEzeConn conn;
    conn.Open(s);
    std::fprintf(stderr, "generating %d titles on %s ...\n", titles, qPrintable(conn.Dialect().KindText()));
    GenerateLibrary(conn, titles, [titles](int done) {
        // Progress at every 100,000th title and at the last.
        if (done % 100000 == 0 || done == titles)
            std::fprintf(stderr, "  %d\n", done);
    });
    if (s.isSQLite()) {
        // Folds the WAL into the main file before the marker is written, which happens last.
        conn.Execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        conn.Execute(u"ANALYZE"_s);
        QFile marker(s.SQLiteFile + u".done"_s);
        if (!marker.open(QIODevice::WriteOnly))
            throw TDbError(u"无法写入 "_s + marker.fileName());
    } else {
        conn.Execute(u"VACUUM ANALYZE"_s);
        // Created only after VACUUM ANALYZE succeeds, so it marks a complete catalogue.
        conn.Execute(u"CREATE TABLE bench_done (x INTEGER)"_s);
    }
}

} // namespace

TConnectionSettings BenchCatalogue(int titles)
{
    const TConnectionSettings s = settingsOf(titles);
    if (!finished(s))
        generate(s, titles);
    // A catalogue made by an earlier program gains today's indexes, as the
    // program's start-up would give them.
    TDurEzeConn conn;
    conn.Open(s);
    // Prints only when at least one step ran; zero steps prints nothing.
    if (const int steps = UpgradeSchema(conn))
        std::fprintf(stderr, "catalogue upgraded by %d step(s)\n", steps);
    return s;
}

QString BenchKindText()
{
    return onPostgres() ? u"PostgreSQL"_s : u"SQLite"_s;
}

int RunBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const TDbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.fullText()));
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is read as kilobytes here, so 1024 of them make one MB.
    return double(usage.ru_maxrss) / 1024.0;
}

void ReadScreen(const QAbstractItemModel *model, int top, int rows)
{
    // Stops at the model's last row, so a top near the end reads fewer rows and one past the end
    // reads none.
    for (int r = top; r < top + rows && r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            benchmark::DoNotOptimize(model->data(model->index(r, c)));
}
