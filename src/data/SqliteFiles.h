#pragma once

// The SQLite file as the operating system sees it. SQLite's locks are POSIX
// record locks: they belong to the process and the file, so when anything in
// the process opens and closes the database file (or its -shm), every lock
// SQLite holds on it is gone, and other programs take the file as unused.
// Everything here looks at the files without opening them: through stat(),
// /proc/locks and /proc/<pid>/fd.

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The files of one SQLite database: the file itself, and the -wal, -shm and
// -journal files SQLite keeps beside it.
QStringList SqliteFileSet(const QString &dbFile);

// True while this process holds SQLite's locks on the database: the shared
// lock on the file and, in WAL mode, the lock on -shm that tells other
// programs its index is in use. Without them another program may checkpoint
// and remove the WAL this process still writes into.
bool HoldsSqliteLocks(const QString &dbFile, bool wal);

// Another process that has the database open or holds locks on it.
struct TFileUser {
    qint64 pid = 0;
    QString name;  // /proc/<pid>/comm; empty when it cannot be read
};
// Other processes (not this one) that have any file of the database open or
// hold a lock on one; processes of other users are seen by their locks only.
QList<TFileUser> OtherSqliteUsers(const QString &dbFile);
// "进程 1234（Vellumark）、进程 99（Peruselle）"
QString DescribeFileUsers(const QList<TFileUser> &users);

// The databases this process has open through TDurEzeConn, so that a file
// dialog or a file written by the program never opens one of their files.
void RegisterOpenDatabase(const QString &dbFile);
void UnregisterOpenDatabase(const QString &dbFile);
// True when `path` is a file of a database this process has open (compared
// by device and inode, so another name for the same file counts too).
bool IsOpenDatabaseFile(const QString &path);
// True when the folder holds a database this process has open.
bool HoldsOpenDatabase(const QString &folder);

// The refusal when this process lost its locks on the database.
QString LostLocksMessage();

// The waiting and the lock check of an SQLite connection, installed on the
// driver's own handle. A writer that finds the database busy tries again
// every few milliseconds until `timeoutMs` have passed, so writers that keep
// taking the lock cannot leave it behind (SQLite's own wait sleeps up to
// 100 ms between tries). Every commit of a write first checks that the
// process still holds the file's locks, and is rolled back when it does not.
class TSqliteGuard
{
public:
    TSqliteGuard(QSqlDatabase &db, const QString &dbFile, int timeoutMs);
    ~TSqliteGuard();
    TSqliteGuard(const TSqliteGuard &) = delete;
    TSqliteGuard &operator=(const TSqliteGuard &) = delete;

    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // WAL mode: -shm is locked too. Off for a connection that holds the
    // file exclusively (its index lives in its own memory).
    void SetWal(bool wal) { m_wal = wal; }
    bool Wal() const { return m_wal; }
    bool LocksHeld() const { return HoldsSqliteLocks(m_file, m_wal); }

private:
    static int busy(void *self, int count);
    static int commit(void *self);

    void *m_handle = nullptr;
    QString m_file;
    int m_timeoutMs;
    bool m_wal = true;
    qint64 m_waitStart = 0;
};
