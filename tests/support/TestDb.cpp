#include "TestDb.h"

#include "data/DbSetup.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct TTestServer {
    QString host;
    int port = 0;
};

// The server of this ctest run: named by VELLUMARK_PG_HOST/PORT when a
// person runs a test program by hand against a server of their own, else
// read from the file that pg_server.sh wrote for the ctest process that
// started this program (our parent).
TTestServer FindTestServer()
{
    TTestServer server;
    if (!qEnvironmentVariableIsEmpty("VELLUMARK_PG_HOST")) {
        server.host = qEnvironmentVariable("VELLUMARK_PG_HOST");
        server.port = qEnvironmentVariableIntValue("VELLUMARK_PG_PORT");
        return server;
    }
    const QString stateDir = qEnvironmentVariable("VELLUMARK_PG_STATE");
    if (stateDir.isEmpty())
        return server;
    // Under ctest a missing server is a broken run, not a reason to skip
    // half of every database test quietly.
    QFile file(u"%1/run-%2"_s.arg(stateDir).arg(qint64(getppid())));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("no PostgreSQL server recorded for this ctest run in %s", qPrintable(file.fileName()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.size() >= 2) {
        server.host = lines[0].trimmed();
        server.port = lines[1].trimmed().toInt();
    }
    if (server.host.isEmpty() || server.port <= 0)
        qFatal("unreadable PostgreSQL server record %s", qPrintable(file.fileName()));
    return server;
}

const TTestServer &TestServer()
{
    static const TTestServer server = FindTestServer();
    return server;
}

} // namespace

TConnectionSettings PostgresSettings(const QString &dbName)
{
    TConnectionSettings s;
    s.DBType = 2;
    s.PgServer = TestServer().host;
    s.PgPort = TestServer().port;
    s.PgDBName = dbName;
    s.PgUser = u"postgres"_s;
    return s;
}

bool PostgresAvailable()
{
    return !TestServer().host.isEmpty();
}

QString UniqueDatabaseName()
{
    static QAtomicInt counter;
    return u"vmtest_%1_%2"_s.arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

std::string KindName(const ::testing::TestParamInfo<DatabaseKind> &info)
{
    return info.param == DatabaseKind::SQLite ? "SQLite" : "PostgreSQL";
}

TTestDb::TTestDb(DatabaseKind kind) : m_kind(kind)
{
    if (kind == DatabaseKind::SQLite) {
        m_settings.DBType = 0;
        m_settings.SQLiteFile = m_dir.filePath(u"test.db"_s);
    } else {
        m_settings = PostgresSettings(UniqueDatabaseName());
    }
    CreateDatabase(m_settings);
    m_conn = openAnother();
}

TTestDb::~TTestDb()
{
    m_conn.reset();
    try {
        DropDatabase(m_settings);
    } catch (...) {
        // A leftover database in a throwaway server does no harm.
    }
}

std::unique_ptr<TDurEzeConn> TTestDb::openAnother() const
{
    auto conn = std::make_unique<TDurEzeConn>();
    conn->Open(m_settings);
    return conn;
}
