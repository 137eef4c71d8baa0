#pragma once

// The one database connection of the process. Every statement goes through
// it; failures surface as TDbError.

#include "AppConfig.h"
#include "DbError.h"
#include "Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QSqlError;
class TSqliteGuard;

// The one place where a driver's error becomes the program's message: a
// wait for another workstation's lock that ran out ("数据库正忙，请稍后重试。"),
// a row refused by a unique index ("您输入的%s已存在。" with the guarded
// column's label), or any other failure ("数据库操作失败：" with the text).
// The driver's text and `detail` go with it as its detail.
TDbError DbErrorFor(const QSqlError &error, const QString &detail);

class TDurEzeConn
{
public:
    TDurEzeConn();
    ~TDurEzeConn();
    TDurEzeConn(const TDurEzeConn &) = delete;
    TDurEzeConn &operator=(const TDurEzeConn &) = delete;

    // Opens the database the settings name. An SQLite file that does not
    // exist is an error: opening never creates one. Nor does it change a
    // file that is no library database (an empty file, another program's
    // database): that is looked at read-only first, and refused. Throws
    // TDbError with the driver's text as message. With settings.ReadOnly the
    // connection only reads: every write through it fails. A file (or its
    // folder) this user may not read or write is refused as a permission
    // problem, saying which.
    void Open(const TConnectionSettings &settings);
    // Opens (creating) an SQLite file; only the database tool and tests use it.
    void CreateSQLite(const QString &fileName);
    void Close();
    bool IsOpen() const;
    bool ReadOnly() const { return m_readOnly; }

    const TDialect &Dialect() const { return *m_dialect; }
    QSqlDatabase &Database() { return m_db; }
    QString ConnectionName() const { return m_name; }

    // Runs a statement; returns the number of rows it changed.
    int Execute(const QString &sql);
    // Runs a SELECT, forward only.
    QSqlQuery Select(const QString &sql);
    // Runs a statement with bound positional values.
    QSqlQuery ExecuteBound(const QString &sql, const QVariantList &values);

    // The statement helpers of the rules: values reach SQL only as bound
    // parameters, and no dataset is opened to read one value.
    // Runs a statement with bound values; returns the number of rows it changed.
    int Execute(const QString &sql, const QVariantList &values);
    // The first column of the first row; a null QVariant when there is no row.
    QVariant SingleValue(const QString &sql, const QVariantList &values = {});
    // True when the statement yields a row.
    bool HasRow(const QString &sql, const QVariantList &values = {});

    // On SQLite a write transaction, and every commit of a write, is
    // refused (LostLocksMessage) once the process has lost the file's locks.
    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }
    // Runs `follow` once the current transaction commits, or at once outside
    // one; a rollback drops it. Memory that mirrors the database (a
    // dataset's saved rows) follows only what was really saved.
    void AfterCommit(std::function<void()> follow);
    // Runs `restore` if the current transaction rolls back, the last one
    // registered first; a commit drops it, and outside a transaction there
    // is nothing to restore. Memory that changed with a write goes back.
    void AfterRollback(std::function<void()> restore);

    QStringList TableNames() const;

    // SQLite: keeps every other program out of the file until Close(), for
    // work that must not share it (the database tool's reindex and
    // upgrade). Refused, naming the programs, while another program has the
    // file open. Does nothing on PostgreSQL.
    void TakeSoleUse(const QString &work);

    // How long a statement waits for another workstation's lock before it
    // fails with "数据库正忙，请稍后重试。"; applies to this connection now
    // and after each open.
    static constexpr int DefaultLockTimeoutMs = 15000;
    void SetLockTimeout(int milliseconds);
    int LockTimeout() const { return m_lockTimeoutMs; }

private:
    void openWith(const QString &driver, DatabaseKind kind);
    QSqlQuery run(const QString &sql, const QVariantList *values);

    QString m_name;
    QSqlDatabase m_db;
    std::unique_ptr<TDialect> m_dialect;
    QString m_sqliteFile;  // the open SQLite file, empty otherwise
    std::unique_ptr<TSqliteGuard> m_guard;
    bool m_inTransaction = false;
    bool m_readOnly = false;
    int m_lockTimeoutMs = DefaultLockTimeoutMs;
    std::vector<std::function<void()>> m_afterCommit;
    std::vector<std::function<void()>> m_afterRollback;
};

// Begins a transaction and rolls it back when left without Commit(), so a
// failure anywhere in a multi-table change leaves the database as it was.
class TTransaction
{
public:
    explicit TTransaction(TDurEzeConn &conn) : m_conn(conn) { m_conn.BeginTransaction(); }
    ~TTransaction()
    {
        if (!m_done) {
            try {
                m_conn.Rollback();
            } catch (...) {
                // Already failing; the first error is the one to report.
            }
        }
    }
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    void Commit()
    {
        m_conn.Commit();
        m_done = true;
    }

private:
    TDurEzeConn &m_conn;
    bool m_done = false;
};
