/*
 * Carries out the backups and restores that its header declares, choosing SQLite or PostgreSQL
 * from the connection settings. A backup is written through a TPartFile under a hidden temporary
 * name, using either SQLite's online backup or pg_dump run through TPgToolRun. It is checked and
 * only then renamed to its stamped name, never over an existing file. A restore builds the new
 * database beside the live one and upgrades its schema before swapping names, and it puts the old
 * one back when a later step throws. The progress callback is asked between steps; a false answer
 * throws TBackupStopped, and the RAII holders remove whatever was half written.
 */
#include "BackupRules.h"

#include "PgTools.h"

#include "data/DbError.h"
#include "data/DbSetup.h"
#include "data/DurEzeConn.h"
#include "data/ReadOnlyRole.h"
#include "data/SqliteFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryFile>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

using namespace Qt::StringLiterals;

namespace {

// One SQLite handle, closed when it goes.
struct TSqliteHandle {
    // Null until a database is opened; sqlite3_open_v2 can hand back a handle even when opening
    // fails, so the destructor closes whatever is here.
    sqlite3 *db = nullptr;
    TSqliteHandle() = default;
    TSqliteHandle(const TSqliteHandle &) = delete;
    TSqliteHandle &operator=(const TSqliteHandle &) = delete;
    ~TSqliteHandle()
    {
        if (db)
            sqlite3_close_v2(db);
    }
    // Empty for a handle that never opened, so messages built from it stay blank rather than
    // reading through a null pointer.
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }
    // Runs statements; false with the error in `error()` when one fails.
    bool exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// Throws `failure` with SQLite's own message when the file cannot be opened. The 15000 ms busy
// timeout lets later statements wait up to 15 seconds for another program's lock instead of
// failing at once with SQLITE_BUSY.
void openSqlite(TSqliteHandle &h, const QString &fileName, int flags, const QString &failure)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &h.db, flags, nullptr);
    if (rc != SQLITE_OK)
        throw TDbError(failure, h.error());
    sqlite3_busy_timeout(h.db, 15000);
}

// The rows of a one-column statement, as text.
QStringList column(TSqliteHandle &h, const char *sql)
{
    QStringList rows;
    sqlite3_stmt *stmt = nullptr;
    // When the statement cannot be prepared, the list holds only SQLite's error text. A caller
    // comparing the rows with an expected answer, such as {"ok"}, therefore sees a mismatch and
    // shows the text.
    if (sqlite3_prepare_v2(h.db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return {h.error()};
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    return rows;
}

// A file written under a temporary name, removed (with any journal SQLite
// left beside it) unless it was given its final name.
class TPartFile
{
public:
    // The part file sits in the same folder, so publishing is a rename within one file system. For
    // example, "/b/lib.db" in process 4321 is written as "/b/.lib.db.4321.part".
    explicit TPartFile(const QString &finalPath)
        : m_final(finalPath),
          m_part(QFileInfo(finalPath).dir().filePath(
              u".%1.%2.part"_s.arg(QFileInfo(finalPath).fileName()).arg(QCoreApplication::applicationPid())))
    {
    }
    // The part file is removed unless publish() succeeded. Journal, WAL and SHM files named after
    // the part name are removed in every case, since after the rename nothing refers to them.
    ~TPartFile()
    {
        if (!m_done)
            QFile::remove(m_part);
        // What SQLite may have kept beside it never belongs to the final file.
        for (const QString &suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(m_part + suffix);
    }
    TPartFile(const TPartFile &) = delete;
    TPartFile &operator=(const TPartFile &) = delete;

    const QString &path() const { return m_part; }

    // Gives the file its final name, never over an existing file.
    void publish()
    {
        const QByteArray from = QFile::encodeName(m_part);
        const QByteArray to = QFile::encodeName(m_final);
        // With RENAME_NOREPLACE, an existing target makes the rename itself fail with EEXIST, so
        // the existence check and the rename are one step.
        int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        // Some file systems (a FAT memory stick) cannot rename without
        // replacing: look first, then rename.
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // Setting errno to EEXIST here sends a taken name to the same "already exists" message
            // as the path above.
            if (QFileInfo::exists(m_final))
                errno = EEXIST;
            else
                rc = std::rename(from.constData(), to.constData());
        }
        if (rc != 0) {
            if (errno == EEXIST)
                throw TDbError(ExistingBackupMessage(m_final));
            throw TDbError(u"无法保存备份文件：%1"_s.arg(QDir::toNativeSeparators(m_final)),
                           QString::fromLocal8Bit(std::strerror(errno)));
        }
        // From here on, the destructor leaves the published file alone.
        m_done = true;
    }

private:
    QString m_final;
    QString m_part;
    bool m_done = false;
};

// Runs a PostgreSQL program to its end, telling the progress how many of
// `total` tables it has done (a line of its verbose messages holding
// `marker` for each), and stops it when asked. Throws TDbError with
// `failure` when it did not end well.
void runPgTool(QProcess &process, const QByteArray &marker, int total, const QString &step,
               const TBackupProgress &progress, const QString &failure)
{
    // The loop waits in 100 ms slices, so stderr is drained and the progress is asked about ten
    // times a second. It also leaves once the process is not running, for example when it could
    // not start.
    process.start();
    QByteArray log;
    int done = 0;
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        const QByteArray more = process.readAllStandardError();
        log += more;
        done += int(more.count(marker));
        // The marker count is capped at the table total. With 12 tables and 14 marker lines seen,
        // 12 of 12 is reported; with a total of 0, the raw count is passed on with total 0, which
        // means unknown.
        if (progress && !progress(total > 0 ? qMin(done, total) : done, total, step)) {
            // The child is killed and waited for before the throw, so the caller's part file is
            // removed only after nothing writes to it any more.
            process.kill();
            process.waitForFinished();
            throw TBackupStopped{};
        }
    }
    // This picks up messages written after the last poll, so the error text covers the whole run.
    log += process.readAllStandardError();
    TPgToolRun::requireSuccess(process, log, failure);
}

// Copies one SQLite database into a new file through SQLite's backup,
// reporting progress.
void copySqlite(TSqliteHandle &from, TSqliteHandle &to, const QString &target,
                const TBackupProgress &progress, const QString &step)
{
    sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        throw TDbError(u"无法开始复制数据库。"_s, to.error());
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        // Each step copies up to 2048 pages. The page count and remaining count are known after a
        // step, so done = total - remaining. For example, with 5000 pages and 2952 left after the
        // first step, the report is 2048 of 5000.
        rc = sqlite3_backup_step(backup, 2048);
        const qint64 total = sqlite3_backup_pagecount(backup);
        if (progress && !progress(total - sqlite3_backup_remaining(backup), total, step)) {
            sqlite3_backup_finish(backup);
            throw TBackupStopped{};
        }
        // While the source is busy or locked, the loop waits 50 ms and steps again. Any result
        // other than OK, BUSY or LOCKED ends the loop.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(50);
    }
    // The backup is finished in every case, and the copy counts as whole only when the last step
    // gave SQLITE_DONE and finishing gave SQLITE_OK.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        throw TDbError(u"复制没有完成：%1"_s.arg(QDir::toNativeSeparators(target)), to.error());
}

// The schema version an SQLite library file holds; throws unless it passes
// SQLite's integrity check and this program can read its version.
int checkSqliteLibrary(TSqliteHandle &h, const QString &failure)
{
    const QStringList problems = column(h, "PRAGMA integrity_check");
    // A sound database answers with exactly one row, "ok". Otherwise the first 20 rows of problems
    // go into the error.
    if (problems != QStringList{u"ok"_s})
        throw TDbError(failure, problems.mid(0, 20).join(u'\n'));
    const QStringList version = column(h, "SELECT MAX(Version) FROM DbVersion_tab");
    // A file without DbVersion_tab fails to prepare, so the one row is the error text, which reads
    // as 0. An empty table gives "", which also reads as 0, and both are refused.
    if (version.size() != 1 || version.first().toInt() <= 0)
        throw TDbError(failure, version.join(u'\n'));
    // Only a version newer than this program's is refused. An older one passes, and restoreSqlite
    // brings it up to date with UpgradeSchema after publishing.
    if (version.first().toInt() > CurrentSchemaVersion)
        throw TDbError(u"该备份来自更新版本的程序（数据库版本 %1），本程序（版本 %2）不能使用它。"_s
                           .arg(version.first())
                           .arg(CurrentSchemaVersion));
    return version.first().toInt();
}

void requireUnused(const QString &fileName)
{
    // Any other process that has the file open blocks the restore, and the message names those
    // processes.
    const QList<TFileUser> users = OtherSqliteUsers(fileName);
    if (!users.isEmpty())
        throw TDbError(u"数据库正被其他程序使用，不能恢复：%1\n请先关闭这些程序：%2"_s.arg(
            QDir::toNativeSeparators(fileName), DescribeFileUsers(users)));
}

void restoreSqlite(const TConnectionSettings &s, const QString &backupFile, const TBackupProgress &progress)
{
    const QString target = QFileInfo(s.SQLiteFile).absoluteFilePath();
    const QString failure = u"该文件不是完好的本系统数据库备份，没有恢复它：%1"_s.arg(QDir::toNativeSeparators(backupFile));
    TSqliteHandle backup;
    // The backup is opened read-only and checked before anything beside the target is created, so
    // a bad backup leaves the folder untouched.
    openSqlite(backup, backupFile, SQLITE_OPEN_READONLY, failure);
    if (progress && !progress(0, 0, u"正在检查备份……"_s))
        throw TBackupStopped{};
    checkSqliteLibrary(backup, failure);
    // The target is checked here before the long copy, and again before the swap at the end.
    requireUnused(target);

    // The restored database is written beside the old one under a
    // temporary name; the old one steps aside only when it is complete.
    TPartFile part(target);
    {
        // The write handle lives only in this block, so the part file is closed and complete
        // before it is renamed.
        TSqliteHandle copy;
        openSqlite(copy, part.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                   u"无法在数据库所在的目录中写入文件：%1"_s.arg(QDir::toNativeSeparators(target)));
        copySqlite(backup, copy, target, progress, u"正在恢复数据库……"_s);
    }
    // The backup file is released before the swap, so it is not held open during the renames.
    sqlite3_close_v2(backup.db);
    backup.db = nullptr;

    QString kept;
    if (QFileInfo::exists(target)) {
        requireUnused(target);
        // What the old database's WAL still holds goes into its file, so
        // the copy kept aside is whole and no stale WAL lies beside the
        // restored one.
        {
            TSqliteHandle old;
            openSqlite(old, target, SQLITE_OPEN_READWRITE,
                       u"无法打开要替换的数据库：%1"_s.arg(QDir::toNativeSeparators(target)));
            // Leaving WAL mode makes SQLite write the WAL's pages into the main file. This has to
            // happen before the rename, or a WAL named after the target would be left beside the
            // restored file.
            if (!old.exec("PRAGMA journal_mode = DELETE"))
                throw TDbError(u"无法打开要替换的数据库：%1"_s.arg(QDir::toNativeSeparators(target)), old.error());
        }
        const QFileInfo info(target);
        // The old database is kept in the same folder under its base name, a fixed marker, the
        // stamp and its own suffix. For example, "lib.db" becomes "lib" + marker + stamp + ".db".
        kept = info.dir().filePath(info.completeBaseName() + u" 恢复前"_s
                                   + BackupStamp(QDateTime::currentDateTime()) + u'.' + info.suffix());
        if (!QFile::rename(target, kept))
            throw TDbError(u"无法把原来的数据库改名保存：%1"_s.arg(QDir::toNativeSeparators(kept)));
    }
    // Publishing, opening and upgrading all count as one step. If any of them throws, the old
    // database is brought back under its name.
    try {
        part.publish();
        TConnectionSettings restored = s;
        restored.ReadOnly = false;
        TDurEzeConn conn;
        conn.Open(restored);
        UpgradeSchema(conn);
        conn.Close();
    } catch (...) {
        if (!kept.isEmpty()) {
            // Whatever now sits under the target's name, along with its WAL and SHM, is removed
            // before the kept file is renamed back. The original error is then rethrown.
            for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s})
                QFile::remove(target + suffix);
            QFile::rename(kept, target);
        }
        throw;
    }
    // The old copy is deleted only after the restored database has opened and been upgraded.
    if (!kept.isEmpty())
        QFile::remove(kept);
}

void restorePostgres(const TConnectionSettings &s, const QString &backupFile, bool replace,
                     const TBackupProgress &progress)
{
    // The renames below go through settings that name the postgres database, not either of the
    // databases being renamed.
    TConnectionSettings server = s;
    server.PgDBName = u"postgres"_s;
    // TPgToolRun connects to the postgres database, so it works when the target database does not
    // exist yet.
    TPgToolRun run(s, u"postgres"_s);
    if (progress && !progress(0, 0, u"正在检查备份……"_s))
        throw TBackupStopped{};
    RequirePgArchive(backupFile, run);

    const bool exists = DatabaseExists(s);
    if (exists) {
        TDurEzeConn conn;
        conn.Open(s);
        const int version = SchemaVersion(conn);
        const int tables = conn.SingleValue(u"SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"_s).toInt();
        conn.Close();
        // Taking the cases in turn: an existing database with public tables but no version is
        // foreign and is refused. A library without --replace is refused. An existing database
        // with no tables and no version is replaced like a library.
        if (version < 0 && tables > 0)
            throw TDbError(u"数据库 %1 中有别的数据，不是本系统的数据库，没有改动它。"_s.arg(s.PgDBName));
        if (version >= 0 && !replace)
            throw TDbError(u"数据库 %1 中已有图书馆的数据，没有改动它。要用备份替换它，请加上 --replace。"_s.arg(s.PgDBName));
    }
    // This check runs twice, before anything is created and again just before the renames, because
    // connections may open while pg_restore runs.
    const auto requireNoSessions = [&] {
        if (!exists)
            return;
        const QStringList sessions = PgDatabaseSessions(s);
        if (!sessions.isEmpty())
            throw TDbError(u"数据库 %1 正被其他程序使用，不能恢复。请先关闭这些连接：%2"_s.arg(
                s.PgDBName, sessions.join(u"、"_s)));
    };
    requireNoSessions();

    // Restored into a database of its own, which takes the name at the end.
    TConnectionSettings fresh = s;
    // The fresh database's name is at most 40 characters of the target's name plus a suffix
    // holding this process's id. For example, "lib" in process 4321 becomes "lib_restore_4321".
    fresh.PgDBName = s.PgDBName.left(40) + u"_restore_%1"_s.arg(QCoreApplication::applicationPid());
    CreateEmptyPgDatabase(fresh);
    QString kept;
    try {
        QProcess restore;
        // Extension comments are left out of the list, so --exit-on-error does not stop on an
        // entry that only the extension's owner may set.
        const std::unique_ptr<QTemporaryFile> list = PgArchiveListWithout(backupFile, run, {"COMMENT - EXTENSION"});
        run.prepare(restore, u"pg_restore"_s,
                    {u"--no-owner"_s, u"--no-privileges"_s, u"--exit-on-error"_s, u"--verbose"_s,
                     u"--use-list=%1"_s.arg(list->fileName()), backupFile},
                    fresh.PgDBName);
        // The file position is at the end after writing, so it is rewound first. Each " TABLE DATA
        // " line counts as one table in the progress total.
        list->seek(0);
        const int tables = int(list->readAll().count(" TABLE DATA "));
        runPgTool(restore, "processing data for table", tables, u"正在恢复数据库……"_s, progress,
                  u"恢复没有完成：%1"_s.arg(QDir::toNativeSeparators(backupFile)));
        {
            TDurEzeConn conn;
            conn.Open(fresh);
            // The upgrade runs on the fresh database, so a failure here leaves the live database
            // untouched.
            UpgradeSchema(conn);
        }
        requireNoSessions();
        if (exists) {
            // For example, "lib" in process 4321 is kept as "lib_before_restore_4321" until the
            // swap is done.
            kept = s.PgDBName.left(40) + u"_before_restore_%1"_s.arg(QCoreApplication::applicationPid());
            RenamePgDatabase(server, s.PgDBName, kept);
        }
        RenamePgDatabase(server, fresh.PgDBName, s.PgDBName);
    } catch (...) {
        // The kept database is renamed back only if nothing holds the original name yet, and the
        // fresh one is always dropped. Errors from this cleanup are swallowed so the caller gets
        // the original one.
        try {
            if (!kept.isEmpty() && !DatabaseExists(s))
                RenamePgDatabase(server, kept, s.PgDBName);
            DropDatabase(fresh);
        } catch (...) {
            // The first error is the one to report.
        }
        throw;
    }
    // The old database is dropped only after the fresh one holds its name.
    if (!kept.isEmpty()) {
        TConnectionSettings old = s;
        old.PgDBName = kept;
        DropDatabase(old);
    }
    // The archive carries no rights; the terminals' group takes its own
    // again, under the database's final name.
    TDurEzeConn conn;
    // The grants are made under the final name and inside one transaction, so they take effect
    // together on Commit.
    conn.Open(s);
    TTransaction tx(conn);
    GrantCatalogueReading(conn);
    tx.Commit();
}

void backupSqlite(const TConnectionSettings &s, const QString &target, const TBackupProgress &progress)
{
    // The part file is declared before both handles, so it is destroyed after they close, and the
    // files it removes are no longer open.
    TPartFile part(target);
    TSqliteHandle source;
    openSqlite(source, s.SQLiteFile, SQLITE_OPEN_READWRITE,
               u"无法打开要备份的数据库：%1"_s.arg(QDir::toNativeSeparators(s.SQLiteFile)));
    // One read transaction over the whole copy: the copy is the database
    // of that moment, and other programs' writes meanwhile neither restart
    // nor tear it.
    if (!source.exec("BEGIN; SELECT COUNT(*) FROM sqlite_schema;"))
        throw TDbError(u"无法读取要备份的数据库。"_s, source.error());

    TSqliteHandle copy;
    openSqlite(copy, part.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
               u"无法在备份目录中写入文件：%1"_s.arg(QDir::toNativeSeparators(target)));
    copySqlite(source, copy, target, progress, u"正在复制数据库……"_s);
    // COMMIT only ends the read, and it must come after the copy.
    source.exec("COMMIT");

    // The copy is one self-contained file, whatever the journal mode of the
    // database it was taken from.
    if (!copy.exec("PRAGMA journal_mode = DELETE"))
        throw TDbError(u"备份没有完成：%1"_s.arg(QDir::toNativeSeparators(target)), copy.error());
    if (progress && !progress(0, 0, u"正在检查备份……"_s))
        throw TBackupStopped{};
    // The part file is checked before it is published, so a copy that fails the check never takes
    // the final name.
    checkSqliteLibrary(copy, u"备份文件没有通过检查，没有保存它。"_s);
    // The copy is closed before the rename, so no handle still refers to the part name.
    sqlite3_close_v2(copy.db);
    copy.db = nullptr;
    part.publish();
}

void backupPostgres(const TConnectionSettings &s, const QString &target, const TBackupProgress &progress)
{
    TPgToolRun run(s);
    TPartFile part(target);
    // The table count comes from the connection TPgToolRun made and is used as the progress total,
    // one per "dumping contents of table" line.
    const int tables = run.tableCount();
    QProcess dump;
    run.prepare(dump, u"pg_dump"_s,
                {u"--format=custom"_s, u"--verbose"_s, u"--file=%1"_s.arg(part.path())});
    runPgTool(dump, "dumping contents of table", tables, u"正在导出数据库……"_s, progress,
              u"备份没有完成：%1"_s.arg(QDir::toNativeSeparators(target)));

    if (progress && !progress(0, 0, u"正在检查备份……"_s))
        throw TBackupStopped{};
    // The archive must be readable by pg_restore and hold the version table's data before it gets
    // its name.
    RequirePgArchive(part.path(), run);
    part.publish();
}

} // namespace

void RestoreDatabase(const TConnectionSettings &s, const QString &backupFile, bool replace,
                     const TBackupProgress &progress)
{
    // A missing path or a folder is rejected before either restore connects or creates anything.
    if (!QFileInfo(backupFile).isFile())
        throw TDbError(u"备份文件不存在：%1"_s.arg(QDir::toNativeSeparators(backupFile)));
    if (s.isSQLite())
        restoreSqlite(s, backupFile, progress);
    else if (s.isPostgreSQL())
        restorePostgres(s, backupFile, replace, progress);
    else
        throw TDbError(u"本程序不能恢复这种数据库。"_s);
}

QString ExistingBackupMessage(const QString &path)
{
    return u"备份文件已存在：%1\n没有覆盖它。同一秒内只能备份一次，请稍后再试。"_s.arg(
        QDir::toNativeSeparators(path));
}

QString BackupStamp(const QDateTime &at)
{
    // This gives the leading space, the date with dashes and the time without separators. Because
    // it stops at seconds, two backups in one second collide.
    return at.toString(u" yyyy-MM-dd HHmmss"_s);
}

QString BackupFilePath(const TConnectionSettings &s, const QString &folder, const QDateTime &at)
{
    QString name;
    if (s.isSQLite()) {
        const QFileInfo file(s.SQLiteFile);
        // An SQLite file without an extension gets ".db". For example, "library" becomes "library"
        // + stamp + ".db", and PostgreSQL database "lib" becomes "lib" + stamp + ".dump".
        const QString suffix = file.suffix().isEmpty() ? u"db"_s : file.suffix();
        name = file.completeBaseName() + BackupStamp(at) + u'.' + suffix;
    } else {
        name = s.PgDBName + BackupStamp(at) + u".dump"_s;
    }
    // The folder is trimmed, as in CheckBackupFolder. QDir::filePath joins the two, so a trailing
    // separator makes no difference.
    return QDir(folder.trimmed()).filePath(name);
}

TBackupFolderCheck CheckBackupFolder(const QString &folder)
{
    // Blanks alone count as empty, so "  " gives Empty, not Missing.
    if (folder.trimmed().isEmpty())
        return TBackupFolderCheck::Empty;
    if (!QFileInfo(folder.trimmed()).isDir())
        return TBackupFolderCheck::Missing;
    return TBackupFolderCheck::Ok;
}

QString BackupFolderMessage(TBackupFolderCheck check)
{
    switch (check) {
    case TBackupFolderCheck::Empty: return u"请选择数据库备份目录。"_s;
    case TBackupFolderCheck::Missing: return u"您选择的数据库备份目录不存在。"_s;
    // Ok has no message, so the empty string is returned.
    case TBackupFolderCheck::Ok: break;
    }
    return {};
}

QString BackupDatabase(const TConnectionSettings &s, const QString &folder, const QDateTime &at,
                       const TBackupProgress &progress)
{
    if (const TBackupFolderCheck check = CheckBackupFolder(folder); check != TBackupFolderCheck::Ok)
        throw TDbError(BackupFolderMessage(check));
    const QString target = BackupFilePath(s, folder, at);
    // This early check gives the message before any work is done. The no-replace rename in
    // publish() still refuses a file that appears in the meantime.
    if (QFileInfo::exists(target))
        throw TDbError(ExistingBackupMessage(target));
    if (s.isSQLite())
        backupSqlite(s, target, progress);
    else if (s.isPostgreSQL())
        backupPostgres(s, target, progress);
    else
        throw TDbError(u"本程序不能备份这种数据库。"_s);
    return target;
}

QString ReadBackupPath(const QString &iniPath)
{
    return QSettings(iniPath, QSettings::IniFormat).value(u"Backup/BackupPath"_s).toString();
}

void SaveBackupPath(const QString &iniPath, const QString &folder)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(u"Backup/BackupPath"_s, folder);
    // sync() writes the INI file now, rather than when the QSettings object goes.
    ini.sync();
}
