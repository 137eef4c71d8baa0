// The public catalogue's connection only reads: every write through it
// fails with the program's own message and changes nothing, the datasets
// refuse to edit before the data module's rules run, an older database is
// named rather than upgraded, and the database tool's read-only role cannot
// write even with the session's setting turned back.

#include "support/TestDb.h"

#include "data/AppPaths.h"
#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/DbSetup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString ReadOnlyMessage = u"数据库以只读方式打开，不能修改其中的数据。"_s;

class ReadOnlyConnectionTest : public ::testing::TestWithParam<DatabaseKind>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<TTestDb>(GetParam());
        db->conn().Execute(u"INSERT INTO Books_tab(BookName, TotalCount, LoanCount) VALUES('红楼梦', 1, 0)"_s);
        db->conn().Execute(u"INSERT INTO Copies_tab(BookID, BookBarCode, BookState) "
                           "SELECT BookID, 'T0001', '可借' FROM Books_tab"_s);
    }

    // A data module connected as the terminal connects.
    std::unique_ptr<TDM1> connectReadOnly()
    {
        TConnectionSettings s = db->settings();
        s.ReadOnly = true;
        auto dm = std::make_unique<TDM1>();
        EXPECT_TRUE(dm->ConnectDatabase(s)) << dm->ConnectError().toStdString();
        return dm;
    }

    // What the database holds, read through the test's own connection.
    QString contents()
    {
        QStringList rows;
        QSqlQuery q = db->conn().Select(
            u"SELECT b.BookName, b.LoanCount, c.BookBarCode, c.BookState "
            "FROM Books_tab b LEFT JOIN Copies_tab c ON c.BookID = b.BookID ORDER BY b.BookID"_s);
        while (q.next())
            rows.append(u"%1|%2|%3|%4"_s.arg(q.value(0).toString(), q.value(1).toString(),
                                              q.value(2).toString(), q.value(3).toString()));
        return rows.join(u'\n');
    }

    std::unique_ptr<TTestDb> db;
};

TEST_P(ReadOnlyConnectionTest, EveryWriteFailsAndChangesNothing)
{
    auto dm = connectReadOnly();
    TDurEzeConn &conn = dm->DurEzeConn;
    ASSERT_TRUE(conn.ReadOnly());
    const QString before = contents();
    ASSERT_EQ(conn.SingleValue(u"SELECT COUNT(*) FROM Books_view"_s).toInt(), 1);

    const QList<std::pair<const char *, std::function<void()>>> writes{
        {"insert", [&] { conn.Execute(u"INSERT INTO Books_tab(BookName) VALUES('金瓶梅')"_s); }},
        {"update", [&] { conn.Execute(u"UPDATE Copies_tab SET BookState = '借出'"_s); }},
        {"delete", [&] { conn.Execute(u"DELETE FROM Copies_tab"_s); }},
        {"bound update", [&] { conn.Execute(u"UPDATE Books_tab SET LoanCount = ?"_s, {1}); }},
        {"new table", [&] { conn.Execute(u"CREATE TABLE Graffiti_tab(x INTEGER)"_s); }},
        {"in a transaction", [&] {
             TTransaction tx(conn);
             conn.Execute(u"UPDATE Books_tab SET BookName = '石头记'"_s);
             tx.Commit();
         }},
    };
    for (const auto &[name, write] : writes) {
        SCOPED_TRACE(name);
        try {
            write();
            ADD_FAILURE() << "the write went through";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), ReadOnlyMessage) << e.fullText().toStdString();
        }
        EXPECT_FALSE(conn.InTransaction());
    }
    EXPECT_EQ(contents(), before);
    EXPECT_FALSE(db->conn().TableNames().contains(u"Graffiti_tab"_s, Qt::CaseInsensitive));
}

TEST_P(ReadOnlyConnectionTest, DataSetsRefuseBeforeTheModulesRules)
{
    auto dm = connectReadOnly();
    bool ruleRan = false;
    for (TDataSet *dataSet : dm->DataSets()) {
        dataSet->AfterInsert.Add([&ruleRan](TDataSet &) { ruleRan = true; });
        dataSet->BeforePost.Add([&ruleRan](TDataSet &) { ruleRan = true; });
    }
    for (TDataSet *dataSet : {dm->BooksQuery, dm->CopiesQuery, dm->ReadersQuery, dm->LoanListQuery}) {
        SCOPED_TRACE(dataSet->objectName().toStdString());
        dataSet->Open();
        EXPECT_THROW(dataSet->Append(), TDbError);
        EXPECT_THROW(dataSet->Edit(), TDbError);
        EXPECT_THROW(dataSet->Delete(), TDbError);
        EXPECT_EQ(dataSet->State(), TDataSetState::Browse);
    }
    EXPECT_FALSE(ruleRan);
    EXPECT_EQ(dm->BooksQuery->RecordCount(), 1);
}

TEST_P(ReadOnlyConnectionTest, AnOlderDatabaseIsNamedNotUpgraded)
{
    const int older = CurrentSchemaVersion - 1;
    db->conn().Execute(u"UPDATE DbVersion_tab SET Version = ?"_s, {older});
    TConnectionSettings s = db->settings();
    s.ReadOnly = true;
    TDM1 dm;
    EXPECT_FALSE(dm.ConnectDatabase(s));
    EXPECT_TRUE(dm.ConnectError().contains(u"比本程序（%1）旧"_s.arg(CurrentSchemaVersion)))
        << dm.ConnectError().toStdString();
    EXPECT_TRUE(dm.ConnectError().contains(u"vellumark-db upgrade"_s));
    EXPECT_FALSE(dm.DurEzeConn.IsOpen());
    EXPECT_EQ(SchemaVersion(db->conn()), older);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ReadOnlyConnectionTest, BothKinds, KindName);

struct ToolRun {
    int exitCode;
    QString text;
};

ToolRun runTool(const QStringList &args)
{
    QProcess process;
    process.start(GetProgramPath() + u"vellumark-db"_s, args);
    if (!process.waitForFinished(60000))
        return {-1, u"the tool did not finish"_s};
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

TEST(ReadOnlyRole, TheToolsRoleReadsAndNeverWrites)
{
    SKIP_WITHOUT_SERVER(DatabaseKind::PostgreSQL);
    ASSERT_TRUE(QFile::exists(GetProgramPath() + u"vellumark-db"_s));
    auto db = std::make_unique<TTestDb>(DatabaseKind::PostgreSQL);
    db->conn().Execute(u"INSERT INTO Books_tab(BookName) VALUES('红楼梦')"_s);
    const TConnectionSettings admin = db->settings();
    const QString role = u"vm_terminal_%1"_s.arg(QCoreApplication::applicationPid());
    const QStringList target{u"--pg"_s, u"%1:%2/%3"_s.arg(admin.PgServer).arg(admin.PgPort).arg(admin.PgDBName),
                             u"--user"_s, admin.PgUser};

    const ToolRun made = runTool(target + QStringList{u"readonly-role"_s, role, u"--role-password"_s, u"书架"_s});
    ASSERT_EQ(made.exitCode, 0) << made.text.toStdString();
    EXPECT_TRUE(made.text.contains(u"已创建只读角色 "_s + role)) << made.text.toStdString();
    EXPECT_TRUE(db->conn().SingleValue(u"SELECT rolpassword IS NOT NULL AND NOT rolsuper FROM pg_authid "
                                       "WHERE rolname = ?"_s, {role}).toBool());

    // The terminal's login, opened as if the program forgot to ask for a
    // read-only session, and with the session's setting turned back.
    TConnectionSettings terminal = admin;
    terminal.PgUser = role;
    terminal.PgPassword = u"书架"_s;
    {
        TDurEzeConn conn;
        conn.Open(terminal);
        EXPECT_EQ(conn.SingleValue(u"SELECT BookName FROM Books_view"_s).toString(), u"红楼梦"_s);
        EXPECT_EQ(conn.SingleValue(u"SELECT COUNT(*) FROM Copies_tab"_s).toInt(), 0);
        const QStringList writes{u"INSERT INTO Books_tab(BookName) VALUES('x')"_s,
                                 u"UPDATE Books_tab SET LoanCount = 1"_s, u"DELETE FROM Books_tab"_s,
                                 u"CREATE TABLE Graffiti_tab(x INTEGER)"_s};
        for (const bool sessionTurnedBack : {false, true}) {
            if (sessionTurnedBack)
                conn.Execute(u"SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"_s);
            for (const QString &sql : writes) {
                SCOPED_TRACE(sql.toStdString());
                EXPECT_THROW(conn.Execute(sql), TDbError);
            }
        }
    }
    EXPECT_EQ(db->conn().SingleValue(u"SELECT COUNT(*) FROM Books_tab"_s).toInt(), 1);

    // The terminal connects through the data module with that login.
    {
        terminal.ReadOnly = true;
        TDM1 dm;
        EXPECT_TRUE(dm.ConnectDatabase(terminal)) << dm.ConnectError().toStdString();
    }

    const TTestDb lite(DatabaseKind::SQLite);
    const struct {
        const char *name;
        QStringList args;
        QString said;
    } refused[] = {
        {"the same role again", target + QStringList{u"readonly-role"_s, role}, u"已经存在"_s},
        {"a name that is no plain identifier",
         target + QStringList{u"readonly-role"_s, u"x; DROP ROLE postgres"_s}, u"不可用"_s},
        {"no name", target + QStringList{u"readonly-role"_s}, u"需要一个角色名"_s},
        {"an SQLite file", {u"--sqlite"_s, lite.settings().SQLiteFile, u"readonly-role"_s, role},
         u"只用于 PostgreSQL"_s},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.text.contains(c.said)) << run.text.toStdString();
    }

    db.reset();
    TConnectionSettings server = admin;
    server.PgDBName = u"postgres"_s;
    TDurEzeConn conn;
    conn.Open(server);
    conn.Execute(u"DROP ROLE %1"_s.arg(role));
}

} // namespace
