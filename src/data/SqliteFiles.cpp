/*
 * Reads Linux's /proc to learn which processes lock or hold open the files of an SQLite database,
 * and whether this process still holds its own SQLite locks. readLocks parses /proc/locks, locksOn
 * narrows the entries to one file, and holdsByte tests a single byte. A mutex-guarded registry
 * counts the connections this process has open per path, so that paths and folders can be checked
 * against open databases. TSqliteGuard hooks a Qt SQLite connection: its busy handler waits in
 * short naps up to the timeout, and its commit hook turns a commit into a rollback whenever
 * LocksHeld() is false.
 */
#include "SqliteFiles.h"

#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Where unix SQLite puts its locks: the shared lock of the database file
// starts two bytes past the pending byte (1 GiB), and the lock that says
// "the -shm index is in use" is byte 128 of -shm.
constexpr qint64 SharedLockByte = 0x40000002;
constexpr qint64 ShmInUseByte = 128;

// Two paths to one file, such as a /proc/<pid>/fd link and the database path, compare equal
// through device numbers and inode; `valid` stays false when stat fails.
struct TFileId {
    unsigned major = 0;
    unsigned minor = 0;
    quint64 inode = 0;
    bool valid = false;
};

TFileId fileId(const QString &path, bool follow = true)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    TFileId id;
    if ((follow ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return id;
    id.major = ::major(st.st_dev);
    id.minor = ::minor(st.st_dev);
    id.inode = st.st_ino;
    id.valid = true;
    return id;
}

bool sameFile(const TFileId &a, const TFileId &b)
{
    return a.valid && b.valid && a.inode == b.inode && a.major == b.major && a.minor == b.minor;
}

struct TLockEntry {
    qint64 pid = 0;
    unsigned major = 0;
    unsigned minor = 0;
    quint64 inode = 0;
    qint64 start = 0;
    qint64 end = -1;  // -1: to the end of the file
};

// The locks held now, system-wide; waiters ("->") hold nothing yet.
QList<TLockEntry> readLocks()
{
    QList<TLockEntry> out;
    std::FILE *f = std::fopen("/proc/locks", "re");
    if (!f)
        return out;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        char type[16], advisory[16], mode[16], end[32];
        long long pid = 0, start = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // "1: POSIX  ADVISORY  READ 16013 fe:00:10953952 128 128"
        const char *p = std::strchr(line, ':');
        if (!p || std::strstr(line, "->"))
            continue;
        // Trace of the sample: POSIX, ADVISORY, READ, pid 16013, device fe:00 read as hex (major
        // 0xfe, minor 0), inode 10953952, and bytes 128 to 128. Lines without all nine fields are
        // skipped.
        if (std::sscanf(p + 1, "%15s %15s %15s %lld %x:%x:%llu %lld %31s", type, advisory, mode, &pid,
                        &major, &minor, &inode, &start, end)
            != 9)
            continue;
        TLockEntry e;
        e.pid = pid;
        e.major = major;
        e.minor = minor;
        e.inode = inode;
        e.start = start;
        e.end = std::strcmp(end, "EOF") == 0 ? -1 : std::atoll(end);
        out.append(e);
    }
    std::fclose(f);
    return out;
}

// The entries on the file. /proc/locks names the device of the file
// system's superblock, which stat() gives too on most file systems; where
// none of the file's entries carries that device (btrfs subvolumes show
// another one), the inode alone decides.
QList<TLockEntry> locksOn(const QList<TLockEntry> &all, const TFileId &id)
{
    QList<TLockEntry> byInode, exact;
    if (!id.valid)
        return exact;
    for (const TLockEntry &e : all) {
        if (e.inode != id.inode)
            continue;
        byInode.append(e);
        if (e.major == id.major && e.minor == id.minor)
            exact.append(e);
    }
    return exact.isEmpty() ? byInode : exact;
}

bool holdsByte(const QList<TLockEntry> &entries, qint64 pid, qint64 byte)
{
    return std::any_of(entries.cbegin(), entries.cend(), [&](const TLockEntry &e) {
        // Ranges are inclusive: an entry "128 128" holds byte 128 only, and an entry from
        // SharedLockByte to EOF holds every byte from there on.
        return e.pid == pid && e.start <= byte && (e.end < 0 || e.end >= byte);
    });
}

QString processName(qint64 pid)
{
    QFile comm(u"/proc/%1/comm"_s.arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// Connections this process has open, counted per absolute path and shared by all threads under the
// mutex; it is created on first use.
struct TRegistry {
    QMutex mutex;
    std::map<QString, int> files;  // absolute path, connections open on it
};

TRegistry &registry()
{
    static TRegistry r;
    return r;
}

QStringList registeredFiles()
{
    TRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList out;
    for (const auto &[file, count] : r.files)
        out.append(file);
    return out;
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

QStringList SqliteFileSet(const QString &dbFile)
{
    return {dbFile, dbFile + u"-wal"_s, dbFile + u"-shm"_s, dbFile + u"-journal"_s};
}

bool HoldsSqliteLocks(const QString &dbFile, bool wal)
{
    // True only when this process's own lock on SharedLockByte of the database file shows in
    // /proc/locks, and, with `wal`, its lock on ShmInUseByte of -shm as well. POSIX record locks
    // belong to the whole process, so closing any descriptor of the file in this process drops
    // them. A missing database file, or a missing -shm in WAL mode, gives false.
    const TFileId db = fileId(dbFile);
    if (!db.valid)
        return false;
    const QList<TLockEntry> all = readLocks();
    const qint64 self = ::getpid();
    if (!holdsByte(locksOn(all, db), self, SharedLockByte))
        return false;
    return !wal || holdsByte(locksOn(all, fileId(dbFile + u"-shm"_s)), self, ShmInUseByte);
}

QList<TFileUser> OtherSqliteUsers(const QString &dbFile)
{
    // Only files that exist are compared. Users come from two sources: lock holders and, for
    // processes holding no lock, open descriptors.
    QList<TFileId> ids;
    for (const QString &f : SqliteFileSet(dbFile))
        if (const TFileId id = fileId(f); id.valid)
            ids.append(id);
    const qint64 self = ::getpid();
    QList<qint64> pids;
    const QList<TLockEntry> all = readLocks();
    for (const TFileId &id : ids)
        for (const TLockEntry &e : locksOn(all, id))
            if (e.pid > 0 && e.pid != self)
                pids.append(e.pid);
    // A program whose locks are already gone still has the file open.
    const QStringList processes = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : processes) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric || pid == self || pids.contains(pid))
            continue;
        const QString fdDir = u"/proc/"_s + name + u"/fd"_s;
        // An fd directory this process may not read lists nothing, so such processes are found
        // only through their locks.
        const QStringList fds = QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            // stat() follows the link to the open file without opening it.
            const TFileId id = fileId(fdDir + u'/' + fd);
            if (std::any_of(ids.cbegin(), ids.cend(), [&](const TFileId &f) { return sameFile(f, id); })) {
                pids.append(pid);
                break;
            }
        }
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    QList<TFileUser> users;
    for (const qint64 pid : pids)
        users.append({pid, processName(pid)});
    return users;
}

QString DescribeFileUsers(const QList<TFileUser> &users)
{
    QStringList parts;
    for (const TFileUser &user : users)
        parts.append(user.name.isEmpty() ? u"进程 %1"_s.arg(user.pid)
                                         : u"进程 %1（%2）"_s.arg(user.pid).arg(user.name));
    // Example: users (123, "sqlite3") and (456, "") read "进程 123（sqlite3）、进程 456".
    return parts.join(u"、"_s);
}

void RegisterOpenDatabase(const QString &dbFile)
{
    TRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    // The absolute path lets relative and absolute spellings of one file share a count; each call
    // must be matched by one UnregisterOpenDatabase.
    ++r.files[QFileInfo(dbFile).absoluteFilePath()];
}

void UnregisterOpenDatabase(const QString &dbFile)
{
    TRegistry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.files.find(QFileInfo(dbFile).absoluteFilePath());
    // Unknown paths are ignored. An entry goes when its count reaches zero, so only paths with
    // open connections stay listed.
    if (it != r.files.end() && --it->second <= 0)
        r.files.erase(it);
}

bool IsOpenDatabaseFile(const QString &path)
{
    const TFileId id = fileId(path);
    if (!id.valid)
        return false;
    // Compared by device and inode against every file of each registered database, so its -wal,
    // -shm or -journal file, or a hard link to any of them, counts too.
    for (const QString &db : registeredFiles())
        for (const QString &f : SqliteFileSet(db))
            if (sameFile(fileId(f), id))
                return true;
    return false;
}

bool HoldsOpenDatabase(const QString &folder)
{
    const TFileId id = fileId(folder);
    if (!id.valid)
        return false;
    for (const QString &db : registeredFiles())
        if (sameFile(fileId(QFileInfo(db).absolutePath()), id))
            return true;
    return false;
}

QString LostLocksMessage()
{
    return u"本程序已失去对数据库文件的锁定（程序中别的部分打开又关闭了这个文件），"
           "此时写入会损坏数据库，所以这次修改没有保存。"
           "请关闭本程序后重新启动，再做这次修改。"_s;
}

TSqliteGuard::TSqliteGuard(QSqlDatabase &db, const QString &dbFile, int timeoutMs)
    : m_file(dbFile), m_timeoutMs(timeoutMs)
{
    // Qt's SQLite driver hands out the connection as a QVariant of type "sqlite3*"; with another
    // driver, or no handle, the constructor throws.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_handle)
        throw TDbError(u"无法取得 SQLite 连接的句柄。"_s);
    auto *h = static_cast<sqlite3 *>(m_handle);
    // Installing a busy handler clears any busy timeout set before. `this` goes to both hooks, so
    // the guard must stay alive and in place while they are installed.
    sqlite3_busy_handler(h, &TSqliteGuard::busy, this);
    sqlite3_commit_hook(h, &TSqliteGuard::commit, this);
}

TSqliteGuard::~TSqliteGuard()
{
    auto *h = static_cast<sqlite3 *>(m_handle);
    // Setting a busy timeout in turn replaces this guard's busy handler, so after destruction no
    // hook refers to the guard.
    sqlite3_commit_hook(h, nullptr, nullptr);
    sqlite3_busy_timeout(h, m_timeoutMs);
}

int TSqliteGuard::busy(void *self, int count)
{
    auto *g = static_cast<TSqliteGuard *>(self);
    const qint64 now = nowMs();
    // SQLite passes 0 on the first call of each wait, which restarts the clock, and a return of 0
    // gives up with SQLITE_BUSY. Example: with a 3000 ms timeout and 2999 ms gone, 1 ms is left
    // and the nap is capped at 1000 µs; the next call finds no time left.
    if (count == 0)
        g->m_waitStart = now;
    const qint64 left = g->m_timeoutMs - (now - g->m_waitStart);
    if (left <= 0)
        return 0;
    // A nap of 1 to 2 ms, varied so that waiters do not wake in step.
    const qint64 napUs = std::min<qint64>(1000 + QRandomGenerator::global()->bounded(1000), left * 1000);
    ::usleep(useconds_t(napUs));
    return 1;
}

// SQLite calls this at every commit on the connection, including each statement run outside an
// explicit transaction, so nothing is kept while LocksHeld() returns false.
int TSqliteGuard::commit(void *self)
{
    // Non-zero turns the commit into a rollback.
    return static_cast<TSqliteGuard *>(self)->LocksHeld() ? 0 : 1;
}
