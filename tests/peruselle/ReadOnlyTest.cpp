// The public catalogue's connection only reads: every write through it
// fails with the program's own message and changes nothing, the datasets
// refuse to edit before the data module's rules run, an older database is
// named rather than upgraded, and the database tool's role for the
// terminals reads the catalogue only and writes nowhere, even with the
// session's setting turned back, whoever upgrades or makes the database.

#include "support/TestDb.h"

#include "data/AppPaths.h"
#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/DbHelpers.h"
#include "data/DbSetup.h"
#include "data/DemoLibrary.h"
#include "data/ReadOnlyRole.h"
#include "data/Schema.h"
#include "catalogue/BookRules.h"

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

// A database of the sample library made by a library's own PostgreSQL
// login (not a superuser), and the roles a test makes, removed after it.
class TerminalRoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(DatabaseKind::PostgreSQL);
        ASSERT_TRUE(QFile::exists(GetProgramPath() + u"vellumark-db"_s));
        suffix = u"%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
        admin = PostgresSettings(UniqueDatabaseName());
        owner = makeRole(u"vm_owner_"_s, u"LOGIN CREATEDB CREATEROLE"_s);
        terminal = u"vm_terminal_"_s + suffix;
        roles.append(terminal);
        roles.append(CatalogueReadersRole(admin.PgDBName));
        CreateDatabase(as(owner));
        TDurEzeConn conn;
        conn.Open(as(owner));
        LoadDemoLibrary(conn);
    }

    void TearDown() override
    {
        if (admin.PgDBName.isEmpty())
            return;
        DropDatabase(admin);
        TDurEzeConn conn;
        conn.Open(server());
        for (auto it = roles.crbegin(); it != roles.crend(); ++it)
            conn.Execute(u"DROP ROLE IF EXISTS "_s + *it);
    }

    TConnectionSettings server() const
    {
        TConnectionSettings s = admin;
        s.PgDBName = u"postgres"_s;
        return s;
    }

    TConnectionSettings as(const QString &user, bool readOnly = false) const
    {
        TConnectionSettings s = admin;
        s.PgUser = user;
        s.ReadOnly = readOnly;
        return s;
    }

    // A role of this test, made by the server's superuser.
    QString makeRole(const QString &stem, const QString &options)
    {
        const QString name = stem + suffix;
        TDurEzeConn conn;
        conn.Open(server());
        conn.Execute(u"CREATE ROLE %1 %2"_s.arg(name, options));
        roles.append(name);
        return name;
    }

    ToolRun tool(const QString &user, const QStringList &args) const
    {
        return runTool(QStringList{u"--pg"_s, u"%1:%2/%3"_s.arg(admin.PgServer).arg(admin.PgPort).arg(admin.PgDBName),
                                   u"--user"_s, user}
                       + args);
    }

    // The number of rows a statement gives, read by the superuser (who
    // owns the tables changes within a test).
    int count(const QString &sql) const
    {
        TDurEzeConn conn;
        conn.Open(admin);
        return conn.SingleValue(u"SELECT COUNT(*) FROM ("_s + sql + u") vm_x"_s).toInt();
    }

    // Every search the public catalogue offers, and the copies of a title
    // found, through the terminal's login; each finds what the staff find.
    void expectEverySearchWorks()
    {
        TDM1 dm;
        ASSERT_TRUE(dm.ConnectDatabase(as(terminal, true))) << dm.ConnectError().toStdString();
        int found = 0;
        for (const TBookFindField &field : BookFindFields()) {
            for (const QString &text : {u"红"_s, u"红楼"_s, u"红楼梦"_s, u"HLM"_s, u"000001"_s, u"I2"_s}) {
                SCOPED_TRACE(QString(field.fieldName + u" "_s + text).toStdString());
                try {
                    const QString sql = BuildBookFindSQL(field.fieldName, text);
                    ShowBooks(sql);
                    EXPECT_EQ(dm.BooksQuery->RecordCount(), count(sql));
                    found += dm.BooksQuery->RecordCount();
                } catch (const TDbError &e) {
                    ADD_FAILURE() << e.fullText().toStdString();
                }
            }
        }
        EXPECT_GT(found, 0);
        ShowBooks(BuildBookFindSQL(u"BookName"_s, u"红楼梦"_s));
        ASSERT_FALSE(dm.BooksQuery->IsEmpty());
        OpenQuery(dm.CopiesQuery, u"SELECT * FROM Copies_tab WHERE BookID = "_s
                                      + QString::number(dm.BooksQuery->FieldByName(u"BookID"_s)->AsInteger()));
        EXPECT_GT(dm.CopiesQuery->RecordCount(), 0);
    }

    static inline int counter = 0;
    QString suffix;
    TConnectionSettings admin;
    QString owner;
    QString terminal;
    QStringList roles;
};

// The terminal's login, with its session's read-only setting turned back,
// reads the catalogue and nothing else, and writes nowhere: no table, no
// temporary table, no large object.
TEST_F(TerminalRoleTest, TheTerminalReadsTheCatalogueOnlyAndWritesNowhere)
{
    // The database's owner may give the rights, but only a superuser can
    // stop the making of large objects, and the tool says so.
    const ToolRun byOwner =
        tool(owner, {u"readonly-role"_s, terminal, u"--role-password"_s, u"书架"_s});
    ASSERT_EQ(byOwner.exitCode, 0) << byOwner.text.toStdString();
    EXPECT_TRUE(byOwner.text.contains(u"只读角色 "_s + terminal)) << byOwner.text.toStdString();
    EXPECT_TRUE(byOwner.text.contains(u"lo_create"_s)) << byOwner.text.toStdString();
    // Run again by the superuser, for the same login: nothing left to say.
    const ToolRun bySuperuser = tool(admin.PgUser, {u"readonly-role"_s, terminal});
    ASSERT_EQ(bySuperuser.exitCode, 0) << bySuperuser.text.toStdString();
    EXPECT_FALSE(bySuperuser.text.contains(u"注意"_s) || bySuperuser.text.contains(u"NOTICE"_s))
        << bySuperuser.text.toStdString();
    {
        TDurEzeConn conn;
        conn.Open(server());
        EXPECT_TRUE(conn.SingleValue(u"SELECT rolpassword IS NOT NULL AND NOT rolsuper FROM pg_authid "
                                     "WHERE rolname = ?"_s, {terminal}).toBool());
    }

    TDurEzeConn conn;
    conn.Open(as(terminal));
    conn.Execute(u"SET default_transaction_read_only = off"_s);
    conn.Execute(u"SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"_s);
    // Staff passwords, readers' personal data, loans, the log: all but the
    // catalogue is out of reach.
    QStringList others;
    for (const Schema::Table &t : Schema::Tables())
        others.append(t.name);
    for (const Schema::View &v : Schema::Views())
        others.append(v.name);
    for (const QString &name : others) {
        SCOPED_TRACE(name.toStdString());
        if (CatalogueTables().contains(name)) {
            EXPECT_NO_THROW(conn.HasRow(u"SELECT * FROM "_s + name));
            continue;
        }
        try {
            conn.HasRow(u"SELECT * FROM "_s + name);
            ADD_FAILURE() << "the terminal read it";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), MissingRightMessage());
            EXPECT_TRUE(e.detail().contains(u"permission denied"_s)) << e.detail().toStdString();
        }
    }
    const QStringList writes{u"INSERT INTO Books_tab(BookName) VALUES('x')"_s,
                             u"UPDATE Books_tab SET LoanCount = 1"_s,
                             u"DELETE FROM Copies_tab"_s,
                             u"CREATE TABLE Graffiti_tab(x INTEGER)"_s,
                             u"CREATE TEMP TABLE Graffiti_tmp(x INTEGER)"_s,
                             u"CREATE SCHEMA graffiti"_s,
                             u"SELECT lo_create(0)"_s,
                             u"SELECT lo_creat(-1)"_s,
                             u"SELECT lo_from_bytea(0, '\\x00')"_s,
                             u"SELECT nextval(pg_get_serial_sequence('books_tab', 'bookid'))"_s};
    for (const QString &sql : writes) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_THROW(conn.Execute(sql), TDbError);
    }
    conn.Close();
    EXPECT_EQ(count(u"SELECT 1 FROM pg_largeobject_metadata"_s), 0);
    EXPECT_EQ(count(u"SELECT 1 FROM Books_tab WHERE BookName = 'x'"_s), 0);
    EXPECT_GT(count(u"SELECT 1 FROM Copies_tab"_s), 0);

    expectEverySearchWorks();
}

// Another login allowed to upgrade the database (a member of its owner)
// upgrades it, making a table the terminal reads, and later makes the
// database afresh: the terminal reads on, and the new database takes no
// temporary tables from it either.
TEST_F(TerminalRoleTest, TheRightsSurviveAnUpgradeAndANewDatabaseByAnotherLogin)
{
    const QString deputy = makeRole(u"vm_deputy_"_s, u"LOGIN CREATEDB IN ROLE "_s + owner);
    ASSERT_EQ(tool(owner, {u"readonly-role"_s, terminal}).exitCode, 0);
    {
        TDurEzeConn conn;
        conn.Open(as(owner));
        conn.Execute(u"DROP TABLE DbVersion_tab"_s);  // a database made before versions were kept
    }
    {
        TDurEzeConn conn;
        conn.Open(as(deputy));
        ASSERT_EQ(UpgradeSchema(conn), CurrentSchemaVersion);
        EXPECT_EQ(conn.SingleValue(u"SELECT tableowner FROM pg_tables WHERE tablename = 'dbversion_tab'"_s)
                      .toString(),
                  deputy);
    }
    expectEverySearchWorks();

    DropDatabase(admin);
    CreateDatabase(as(deputy));
    {
        TDurEzeConn conn;
        conn.Open(as(deputy));
        LoadDemoLibrary(conn);
    }
    expectEverySearchWorks();
    TDurEzeConn conn;
    conn.Open(as(terminal));
    conn.Execute(u"SET default_transaction_read_only = off"_s);
    EXPECT_THROW(conn.Execute(u"CREATE TEMP TABLE Graffiti_tmp(x INTEGER)"_s), TDbError);
    EXPECT_THROW(conn.HasRow(u"SELECT UserPwd FROM Users_tab"_s), TDbError);
}

// A right taken away by hand is named in the program's words with the
// server's text, when connecting and when searching; the tool gives it
// back. The tool names the right its user lacks.
TEST_F(TerminalRoleTest, AMissingRightIsNamedAndTheToolGivesItBack)
{
    ASSERT_EQ(tool(owner, {u"readonly-role"_s, terminal}).exitCode, 0);
    const QString group = CatalogueReadersRole(admin.PgDBName);
    const auto revoke = [&](const QString &table) {
        TDurEzeConn conn;
        conn.Open(as(owner));
        conn.Execute(u"REVOKE SELECT ON %1 FROM %2"_s.arg(table, group));
    };
    revoke(u"Books_view"_s);
    {
        TDM1 dm;
        ASSERT_TRUE(dm.ConnectDatabase(as(terminal, true))) << dm.ConnectError().toStdString();
        try {
            ShowBooks(BuildBookFindSQL(u"BookName"_s, u"红楼梦"_s));
            ADD_FAILURE() << "the search went on";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), MissingRightMessage());
            EXPECT_TRUE(e.detail().contains(u"permission denied for view books_view"_s)) << e.detail().toStdString();
        }
    }
    revoke(u"DbVersion_tab"_s);
    {
        TDM1 dm;
        EXPECT_FALSE(dm.ConnectDatabase(as(terminal, true)));
        EXPECT_TRUE(dm.ConnectError().contains(MissingRightMessage())) << dm.ConnectError().toStdString();
        EXPECT_TRUE(dm.ConnectError().contains(u"permission denied for table dbversion_tab"_s))
            << dm.ConnectError().toStdString();
    }
    const ToolRun again = tool(owner, {u"readonly-role"_s, terminal});
    ASSERT_EQ(again.exitCode, 0) << again.text.toStdString();
    expectEverySearchWorks();

    const QString plain = makeRole(u"vm_plain_"_s, u"LOGIN"_s);
    const QString roleMaker = makeRole(u"vm_rolemaker_"_s, u"LOGIN CREATEROLE"_s);
    const TTestDb lite(DatabaseKind::SQLite);
    const struct {
        const char *name;
        QString user;
        QStringList args;
        QString said;
    } refused[] = {
        {"a new database without CREATEDB", plain,
         {u"--pg"_s, u"%1:%2/%3"_s.arg(admin.PgServer).arg(admin.PgPort).arg(admin.PgDBName + u"_new"_s),
          u"--user"_s, plain, u"init"_s},
         u"CREATEDB"_s},
        {"a role without CREATEROLE", plain, {u"readonly-role"_s, u"vm_never_"_s + suffix}, u"CREATEROLE"_s},
        {"rights on a database one does not own", roleMaker, {u"readonly-role"_s, u"vm_never_"_s + suffix},
         u"不是数据库"_s},
        {"a login that can write", owner, {u"readonly-role"_s, roleMaker}, u"不会改动"_s},
        {"a name that is no plain identifier", owner, {u"readonly-role"_s, u"x; DROP ROLE postgres"_s},
         u"不可用"_s},
        {"no name", owner, {u"readonly-role"_s}, u"需要一个角色名"_s},
        {"an SQLite file", owner, {u"--sqlite"_s, lite.settings().SQLiteFile, u"readonly-role"_s, terminal},
         u"只用于 PostgreSQL"_s},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const ToolRun run = c.args.first().startsWith(u"--"_s) ? runTool(c.args) : tool(c.user, c.args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.text.contains(c.said)) << run.text.toStdString();
    }
    TDurEzeConn conn;
    conn.Open(server());
    EXPECT_FALSE(conn.HasRow(u"SELECT 1 FROM pg_roles WHERE rolname = ?"_s, {QString(u"vm_never_"_s + suffix)}));
    EXPECT_FALSE(conn.HasRow(u"SELECT 1 FROM pg_database WHERE datname = ?"_s, {QString(admin.PgDBName + u"_new"_s)}));
}

} // namespace
