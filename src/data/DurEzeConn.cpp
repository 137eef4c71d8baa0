#include "DurEzeConn.h"

#include "FindIndex.h"
#include "ReadOnlyRole.h"

#include "DbError.h"
#include "Schema.h"
#include "SqliteFiles.h"
#include "ValidText.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include <unistd.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString driverText(const QSqlError &e)
{
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    return text;
}

// The message a trigger raised, without the server's decoration
// ("ERROR:  ...", the lines of context after it).
QString refusal(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.startsWith(u"ERROR:"_s))
        text = text.mid(6);
    return text.section(u'\n', 0, 0).trimmed();
}

// The unique index whose name the error text carries: PostgreSQL names the
// index ("... unique constraint \"readercate_name_ux\"", folded to lower
// case), SQLite names it for an expression index ("index 'Users_UserCode_ux'")
// and names table and columns otherwise ("ReaderCate_tab.ReaderCateName").
const Schema::Index *violatedIndex(const QString &text)
{
    for (const Schema::Index &ix : Schema::Indexes()) {
        if (!ix.unique)
            continue;
        if (text.contains(u'"' + ix.name + u'"', Qt::CaseInsensitive)
            || text.contains(u'\'' + ix.name + u'\'', Qt::CaseInsensitive))
            return &ix;
        QStringList columns;
        for (const QString &e : ix.expressions)
            columns.append(ix.table + u'.' + e);
        if (text.contains(u"UNIQUE constraint failed: "_s + columns.join(u", "_s), Qt::CaseInsensitive))
            return &ix;
    }
    return nullptr;
}

// The label of the column a unique index guards: "LOWER(UserCode)" guards
// UserCode.
QString indexLabel(const Schema::Index &ix)
{
    QString column = ix.expressions.value(0);
    const qsizetype open = column.indexOf(u'(');
    if (open >= 0)
        column = column.mid(open + 1).section(u')', 0, 0).trimmed();
    const Schema::Table *table = Schema::FindTable(ix.table);
    const Schema::Column *c = table ? table->column(column) : nullptr;
    return c && !c->label.isEmpty() ? c->label : column;
}

bool mayAccess(const QString &path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

// What keeps this user from using an SQLite file as a writer: SQLite writes
// the file and makes -wal and -shm beside it (and keeps writing them), so
// the folder must take new files. Empty when nothing does.
QString permissionProblem(const QString &fileName, bool write)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    const QString ask = u"请让系统管理员给本用户相应的权限。"_s;
    if (!mayAccess(fileName, R_OK))
        return u"没有读取数据库文件的权限：%1。"_s.arg(fileName) + ask;
    if (!write)
        return {};
    if (!mayAccess(fileName, W_OK))
        return u"没有写入数据库文件的权限：%1。"_s.arg(fileName) + ask;
    if (!mayAccess(folder, W_OK | X_OK))
        return u"没有在数据库文件所在的文件夹中建立文件的权限：%1。"
               "SQLite 要在数据库文件旁建立 -wal、-shm 文件。"_s.arg(folder) + ask;
    for (const QString &companion : QStringList{fileName + u"-wal"_s, fileName + u"-shm"_s})
        if (QFileInfo::exists(companion) && !mayAccess(companion, R_OK | W_OK))
            return u"没有读写数据库的附属文件的权限：%1（它可能是另一个用户使用数据库时建立的）。"_s
                       .arg(companion) + ask;
    return {};
}

// Looks at an SQLite file through a connection of its own that writes
// nothing, so that a file which is no library database is refused before
// anything (the WAL switch, a schema) is written to it. `readOnly` opens it
// read-only; a read-write opening leaves no -wal or -shm behind.
void checkLibraryFile(const QString &fileName, bool readOnly)
{
    const QString refused = u"该文件不是本系统的数据库，没有打开它：%1"_s.arg(fileName);
    if (QFileInfo(fileName).size() == 0)
        throw TDbError(refused);
    static QAtomicInt counter;
    const QString name = u"DurEzeProbe%1"_s.arg(counter.fetchAndAddRelaxed(1));
    QString problem;
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        probe.setDatabaseName(fileName);
        if (readOnly)
            probe.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (!probe.open()) {
            problem = driverText(probe.lastError());
        } else {
            QSqlQuery q(probe);
            if (!q.exec(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                        "AND name IN ('Users_tab', 'UserFun_tab')"_s))
                problem = driverText(q.lastError());
            else if (!q.next() || q.value(0).toInt() != 2)
                problem = u"没有本系统的数据表"_s;
        }
        probe.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (problem.isEmpty())
        return;
    // A read-only opening of a file in a folder this user cannot write
    // fails when SQLite cannot make the -shm it needs (no other program has
    // the file open): a permission problem, not another kind of file.
    const QString folder = QFileInfo(fileName).absolutePath();
    const QString shm = fileName + u"-shm"_s;
    if (readOnly && !QFileInfo::exists(shm) && !mayAccess(folder, W_OK | X_OK))
        throw TDbError(u"无法打开数据库：没有在数据库文件所在的文件夹中建立文件的权限：%1。"
                       "没有别的程序在使用这个数据库时，只读打开也要在数据库文件旁建立 -shm 文件。"
                       "请让系统管理员给本用户相应的权限，或先启动管理程序。"_s.arg(folder),
                       problem);
    if (readOnly && QFileInfo::exists(shm) && !mayAccess(shm, R_OK))
        throw TDbError(u"无法打开数据库：没有读取数据库的附属文件的权限：%1。"
                       "请让系统管理员给本用户相应的权限。"_s.arg(shm),
                       problem);
    if (const QString denied = permissionProblem(fileName, true); !denied.isEmpty())
        throw TDbError(u"无法打开数据库：%1"_s.arg(denied), problem);
    throw TDbError(refused, problem);
}

} // namespace

TDbError DbErrorFor(const QSqlError &e, const QString &detail)
{
    const QString text = driverText(e);
    const QString code = e.nativeErrorCode();
    const QString full = detail.isEmpty() ? text : text + u'\n' + detail;
    // SQLite: 5 SQLITE_BUSY, 6 SQLITE_LOCKED (and their extended codes);
    // PostgreSQL: 55P03 lock_not_available (lock_timeout), 40P01 deadlock.
    // SQLite's codes are short numbers; PostgreSQL's are five-character
    // SQLSTATEs, some of them digits only.
    const int sqliteCode = code.size() < 5 ? code.toInt() & 0xff : -1;
    // SQLITE_CONSTRAINT_COMMITHOOK: the lock check refused the commit.
    if (code == u"531"_s)
        return TDbError(LostLocksMessage(), full, TDbErrorKind::Refused);
    // SQLite 8 SQLITE_READONLY (a file opened read-only, query_only);
    // PostgreSQL 25006 read_only_sql_transaction.
    if (sqliteCode == 8 || code == u"25006"_s)
        return TDbError(u"数据库以只读方式打开，不能修改其中的数据。"_s, full);
    // PostgreSQL 42501 insufficient_privilege: a login without the right,
    // most often a terminal's whose rights were lost with its tables.
    if (code == u"42501"_s)
        return TDbError(MissingRightMessage(), full);
    if (code == u"55P03"_s || code == u"40P01"_s || sqliteCode == 5 || sqliteCode == 6
        || text.contains(u"database is locked"_s))
        return TDbError(u"数据库正忙，请稍后重试。"_s, full, TDbErrorKind::Busy);
    if (code == u"23505"_s || code == u"2067"_s || code == u"1555"_s
        || text.contains(u"UNIQUE constraint failed"_s)) {
        if (const Schema::Index *ix = violatedIndex(text))
            return TDbError(u"您输入的%1已存在。"_s.arg(indexLabel(*ix)), full, TDbErrorKind::Duplicate);
        return TDbError(u"您输入的内容已存在。"_s, full, TDbErrorKind::Duplicate);
    }
    // One of the schema's own triggers refused (SQLite's RAISE(ABORT) is
    // SQLITE_CONSTRAINT_TRIGGER; PostgreSQL's RAISE EXCEPTION is P0001): its
    // message is already in the program's words.
    if (code == u"P0001"_s || code == u"1811"_s) {
        const QString message = refusal(e);
        for (const Schema::TreeGuard &g : Schema::TreeGuards())
            if (message == g.hasChildrenMessage || message == g.noParentMessage)
                return TDbError(message, full, TDbErrorKind::Refused);
        if (message == FindIndexTooLongMessage())
            return TDbError(message, full, TDbErrorKind::Refused);
    }
    return TDbError(u"数据库操作失败：%1"_s.arg(text), detail);
}

TDurEzeConn::TDurEzeConn()
{
    static QAtomicInt counter;
    m_name = u"DurEzeConn%1"_s.arg(counter.fetchAndAddRelaxed(1));
    m_dialect = MakeDialect(DatabaseKind::SQLite);
}

TDurEzeConn::~TDurEzeConn()
{
    Close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void TDurEzeConn::Open(const TConnectionSettings &s)
{
    Close();
    m_readOnly = s.ReadOnly;
    if (s.isSQLite()) {
        if (!QFileInfo(s.SQLiteFile).isFile())
            throw TDbError(u"数据库文件不存在：%1"_s.arg(s.SQLiteFile));
        // A reader opens the file for writing too where it may (query_only
        // keeps it from writing), so that the last program to close the
        // file takes its -wal and -shm away; read-only only where the file,
        // its folder or its companions cannot be written.
        const QString denied = permissionProblem(s.SQLiteFile, true);
        if (!denied.isEmpty() && !m_readOnly)
            throw TDbError(u"无法打开数据库：%1"_s.arg(denied));
        const bool openReadOnly = !denied.isEmpty();
        checkLibraryFile(s.SQLiteFile, openReadOnly);
        m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        m_db.setDatabaseName(s.SQLiteFile);
        QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(m_lockTimeoutMs);
        if (openReadOnly)
            options += u";QSQLITE_OPEN_READONLY"_s;
        m_db.setConnectOptions(options);
        m_sqliteFile = s.SQLiteFile;
        openWith(u"QSQLITE"_s, DatabaseKind::SQLite);
    } else if (s.isPostgreSQL()) {
        m_db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_name);
        m_db.setHostName(s.PgServer);
        m_db.setPort(s.PgPort);
        m_db.setDatabaseName(s.PgDBName);
        m_db.setUserName(s.PgUser);
        m_db.setPassword(s.PgPassword);
        m_db.setConnectOptions(u"connect_timeout=10"_s);
        openWith(u"QPSQL"_s, DatabaseKind::PostgreSQL);
    } else {
        throw TDbError(u"本程序不支持 DBType=%1 所指的 Microsoft SQL Server 数据库。"
                       "请在 Config.INI 中把 DBType 设为 0（SQLite）或 2（PostgreSQL）。"_s
                           .arg(s.DBType));
    }
}

void TDurEzeConn::CreateSQLite(const QString &fileName)
{
    Close();
    m_readOnly = false;
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    m_db.setDatabaseName(fileName);
    m_db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(m_lockTimeoutMs));
    m_sqliteFile = fileName;
    openWith(u"QSQLITE"_s, DatabaseKind::SQLite);
}

void TDurEzeConn::openWith(const QString &driver, DatabaseKind kind)
{
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw TDbError(u"缺少数据库驱动 %1。"_s.arg(driver));
    m_dialect = MakeDialect(kind);
    if (!m_db.open()) {
        const QString text = driverText(m_db.lastError());
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        m_sqliteFile.clear();
        throw TDbError(text.isEmpty() ? u"无法打开数据库。"_s : text);
    }
    if (!m_sqliteFile.isEmpty())
        RegisterOpenDatabase(m_sqliteFile);
    try {
        for (const QString &sql : m_dialect->SessionSetup(m_readOnly))
            Execute(sql);
        if (!m_sqliteFile.isEmpty()) {
            m_guard = std::make_unique<TSqliteGuard>(m_db, m_sqliteFile, m_lockTimeoutMs);
            const QString journal = SingleValue(u"PRAGMA journal_mode"_s).toString();
            m_guard->SetWal(journal.compare(u"wal"_s, Qt::CaseInsensitive) == 0);
        } else {
            Execute(m_dialect->LockTimeoutSql(m_lockTimeoutMs));
        }
    } catch (...) {
        Close();
        throw;
    }
}

void TDurEzeConn::Close()
{
    if (m_db.isOpen()) {
        if (m_inTransaction) {
            QSqlQuery(m_db).exec(u"ROLLBACK"_s);
            m_inTransaction = false;
            m_afterCommit.clear();
            m_afterRollback.clear();
        }
        m_guard.reset();
        m_db.close();
    }
    if (!m_sqliteFile.isEmpty()) {
        UnregisterOpenDatabase(m_sqliteFile);
        m_sqliteFile.clear();
    }
}

bool TDurEzeConn::IsOpen() const
{
    return m_db.isOpen();
}

QSqlQuery TDurEzeConn::run(const QString &sql, const QVariantList *values)
{
    if (!m_db.isOpen())
        throw TDbError(u"数据库没有连接。"_s, sql);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok;
    if (values) {
        // Bound text passes the check that quoted text does: the driver
        // quotes it into the statement, which PostgreSQL cuts at a NUL.
        RequireValidValues(*values);
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &v : *values)
                q.addBindValue(v);
            ok = q.exec();
        }
    } else {
        ok = q.exec(sql);
    }
    if (!ok)
        throw DbErrorFor(q.lastError(), u"SQL: "_s + sql);
    return q;
}

int TDurEzeConn::Execute(const QString &sql)
{
    return run(sql, nullptr).numRowsAffected();
}

QSqlQuery TDurEzeConn::Select(const QString &sql)
{
    return run(sql, nullptr);
}

QSqlQuery TDurEzeConn::ExecuteBound(const QString &sql, const QVariantList &values)
{
    return run(sql, &values);
}

int TDurEzeConn::Execute(const QString &sql, const QVariantList &values)
{
    return run(sql, &values).numRowsAffected();
}

QVariant TDurEzeConn::SingleValue(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(sql, &values);
    return q.next() ? q.value(0) : QVariant();
}

bool TDurEzeConn::HasRow(const QString &sql, const QVariantList &values)
{
    return run(sql, &values).next();
}

void TDurEzeConn::BeginTransaction()
{
    if (m_inTransaction)
        throw TDbError(u"上一个数据库事务还没有结束。"_s);
    Execute(m_dialect->BeginTransactionSql());
    // Checked once the write lock is taken, so that in either journal mode
    // the process holds a lock on the file now.
    if (m_guard && !m_guard->LocksHeld()) {
        QSqlQuery(m_db).exec(u"ROLLBACK"_s);
        throw TDbError(LostLocksMessage(), m_sqliteFile, TDbErrorKind::Refused);
    }
    m_inTransaction = true;
}

void TDurEzeConn::Commit()
{
    if (!m_db.isOpen())
        throw TDbError(u"数据库没有连接。"_s, u"COMMIT"_s);
    // Not a plain statement: PostgreSQL answers COMMIT with ROLLBACK, and no
    // error, when a statement of the transaction failed; the driver's commit
    // notices. The transaction stays marked open for the caller's rollback.
    if (!m_db.commit()) {
        const TDbError e = DbErrorFor(m_db.lastError(), u"SQL: COMMIT"_s);
        if (e.kind() != TDbErrorKind::Other)
            throw e;
        throw TDbError(u"数据库操作失败，所做的修改没有保存：%1"_s.arg(driverText(m_db.lastError())),
                       u"SQL: COMMIT"_s);
    }
    m_inTransaction = false;
    m_afterRollback.clear();
    for (const auto &follow : std::exchange(m_afterCommit, {}))
        follow();
}

void TDurEzeConn::AfterCommit(std::function<void()> follow)
{
    if (m_inTransaction)
        m_afterCommit.push_back(std::move(follow));
    else
        follow();
}

void TDurEzeConn::AfterRollback(std::function<void()> restore)
{
    if (m_inTransaction)
        m_afterRollback.push_back(std::move(restore));
}

void TDurEzeConn::Rollback()
{
    m_inTransaction = false;
    m_afterCommit.clear();
    const auto restore = std::exchange(m_afterRollback, {});
    const auto restoreAll = [&restore] {
        for (auto it = restore.rbegin(); it != restore.rend(); ++it)
            (*it)();
    };
    try {
        Execute(u"ROLLBACK"_s);
    } catch (...) {
        restoreAll();  // the transaction is gone either way
        throw;
    }
    restoreAll();
}

void TDurEzeConn::SetLockTimeout(int milliseconds)
{
    m_lockTimeoutMs = milliseconds;
    if (m_guard)
        m_guard->SetTimeout(milliseconds);
    else if (m_db.isOpen())
        Execute(m_dialect->LockTimeoutSql(milliseconds));
}

void TDurEzeConn::TakeSoleUse(const QString &work)
{
    if (!m_guard)
        return;
    const auto refuse = [&](const QString &detail) {
        const QList<TFileUser> users = OtherSqliteUsers(m_sqliteFile);
        const QString who = users.isEmpty() ? u"另一个程序"_s : DescribeFileUsers(users);
        return TDbError(u"%1正在使用数据库 %2，不能%3。请先关闭使用这个数据库的程序"
                        "（管理程序 Vellumark、公共查询 Peruselle），再重试。"_s
                            .arg(who, m_sqliteFile, work),
                        detail, TDbErrorKind::Busy);
    };
    // A program whose locks were lost still has the file open; SQLite's
    // own exclusive lock then closes the gap against one that opens it
    // just now, and keeps every other program out until Close().
    if (!OtherSqliteUsers(m_sqliteFile).isEmpty())
        throw refuse({});
    // Held exclusively, the file's own lock is what keeps others out, and
    // all there is to check.
    const int timeout = m_lockTimeoutMs;
    const bool wal = m_guard->Wal();
    m_guard->SetTimeout(0);
    m_guard->SetWal(false);
    try {
        Execute(u"PRAGMA locking_mode = EXCLUSIVE"_s);
        Execute(u"BEGIN EXCLUSIVE"_s);
        Execute(u"COMMIT"_s);
    } catch (const TDbError &e) {
        m_guard->SetTimeout(timeout);
        m_guard->SetWal(wal);
        QSqlQuery(m_db).exec(u"ROLLBACK"_s);
        QSqlQuery(m_db).exec(u"PRAGMA locking_mode = NORMAL"_s);
        if (e.kind() == TDbErrorKind::Busy)
            throw refuse(e.detail());
        throw;
    }
    m_guard->SetTimeout(timeout);
}

QStringList TDurEzeConn::TableNames() const
{
    return m_db.tables(QSql::Tables);
}
