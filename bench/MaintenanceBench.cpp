// The maintenance tools at full size: a backup taken while another
// connection keeps writing (against a plain copy of the file on SQLite),
// its restore, and "删除所有书刊信息" on the restored copy. Prints each
// figure beside its goal.
//
//   bench_maintenance [TITLES]      (1,000,000 by default; the kind and
//                                    place as for every benchmark, see
//                                    BenchCatalogue.h)

#include "BenchCatalogue.h"

#include "data/DbError.h"
#include "data/DbSetup.h"
#include "data/DurEzeConn.h"
#include "maintenance/AdvManRules.h"
#include "maintenance/BackupRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Each line is flushed at once, so every figure shows as soon as it is measured, even if a later
// step throws or runs for minutes.
void print(const QString &line)
{
    std::fputs(qPrintable(line + u"\n"_s), stdout);
    std::fflush(stdout);
}

// Nanoseconds to seconds: 1,500,000,000 ns gives 1.5.
double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// The steps run in a fixed order: the catalogue, the plain copy (SQLite only), the backup while a
// second thread writes, the restore into a scratch database, the deletion on that scratch copy,
// and finally the scratch's drop. A TDbError from any step is left for main to print.
int run(int titles)
{
    const TConnectionSettings library = BenchCatalogue(titles);
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(u"vellumark-maint-XXXXXX"_s));
    print(u"%1, %2 titles; backups in %3"_s.arg(BenchKindText()).arg(titles).arg(folder.path()));

    // This stays 0 on PostgreSQL, where it is never divided by; the ratio is printed only in the
    // SQLite branch.
    double copySeconds = 0;
    if (library.isSQLite()) {
        QElapsedTimer t;
        t.start();
        QFile::copy(library.SQLiteFile, folder.filePath(u"plain-copy.db"_s));
        copySeconds = seconds(t);
        // The copy is removed as soon as it is timed, so it takes no disk space beside the backup.
        QFile::remove(folder.filePath(u"plain-copy.db"_s));
        print(u"plain copy of the file: %1 s (%2 MB)"_s.arg(copySeconds, 0, 'f', 2)
                  .arg(QFileInfo(library.SQLiteFile).size() / 1e6, 0, 'f', 0));
    }

    // Another workstation keeps writing while the backup runs.
    std::atomic<bool> stop = false;
    // Both flags are atomic because the writer thread reads stop and counts rows while the main
    // thread sets stop.
    std::atomic<int> written = 0;
    std::thread writer([&] {
        TDurEzeConn conn;
        conn.Open(library);
        while (!stop) {
            conn.Execute(u"INSERT INTO UserLog_tab(UserCode, Memo) VALUES ('bench', 'backup')"_s);
            ++written;
        }
        // Once writing stops, every row marked 'bench' is deleted, so the kept catalogue does not
        // grow from run to run.
        conn.Execute(u"DELETE FROM UserLog_tab WHERE UserCode = 'bench'"_s);
    });
    QElapsedTimer t;
    t.start();
    const QString file = BackupDatabase(library, folder.path(), QDateTime::currentDateTime());
    const double backupSeconds = seconds(t);
    // Stop is set only after the backup returns, so the writer runs for the whole backup; join
    // also waits for its deletion.
    stop = true;
    writer.join();
    if (library.isSQLite())
        print(u"backup while another connection wrote %1 rows: %2 s = %3 x the plain copy (goal: at most 2 x)"_s
                  .arg(written.load())
                  .arg(backupSeconds, 0, 'f', 2)
                  .arg(backupSeconds / copySeconds, 0, 'f', 2));
    else
        print(u"pg_dump backup while another connection wrote %1 rows: %2 s (%3 MB)"_s.arg(written.load())
                  .arg(backupSeconds, 0, 'f', 2)
                  .arg(QFileInfo(file).size() / 1e6, 0, 'f', 0));

    // The restore goes to another file, or to the database name with "_restored" added ("lib"
    // becomes "lib_restored"), so the benchmark catalogue itself is never replaced.
    TConnectionSettings scratch = library;
    if (library.isSQLite())
        scratch.SQLiteFile = folder.filePath(u"restored.db"_s);
    else
        scratch.PgDBName = library.PgDBName + u"_restored"_s;
    // This drops a scratch database that an earlier run may have left if it stopped before its
    // last drop.
    DropDatabase(scratch);
    t.restart();
    RestoreDatabase(scratch, file, true);
    print(u"restore: %1 s"_s.arg(seconds(t), 0, 'f', 2));

    TDurEzeConn conn;
    conn.Open(scratch);
    t.restart();
    RunDeletion(conn, TDeletion::Books);
    print(u"删除所有书刊信息: %1 s (goal: under 10 s)"_s.arg(seconds(t), 0, 'f', 2));
    // The connection is closed before the scratch database is dropped.
    conn.Close();
    DropDatabase(scratch);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A TITLES argument that is not a number converts to 0.
    const int titles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    try {
        return run(titles);
    } catch (const TDbError &e) {
        // A database error is printed with its full text, and the run exits with 1.
        print(e.fullText());
        return 1;
    }
}
