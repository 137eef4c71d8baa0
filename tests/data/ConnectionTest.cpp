// The shared connection: transactions that leave nothing behind on failure,
// and two workstations writing to one SQLite file at once. On SQLite: a
// process that lost the file's locks writes nothing, the database tool
// keeps out of a file another program has open, a reader leaves no files
// behind, and a file this user may not use is refused as a permission
// problem.

#include "support/TestDb.h"

#include "data/AppPaths.h"
#include "data/DbError.h"
#include "data/DbSetup.h"
#include "data/SqliteFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int count(TDurEzeConn &conn, const QString &table)
{
    QSqlQuery q = conn.Select(u"SELECT COUNT(*) FROM "_s + table);
    return q.next() ? q.value(0).toInt() : -1;
}

class ConnectionTest : public ::testing::TestWithParam<DatabaseKind>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<TTestDb>(GetParam());
    }
    std::unique_ptr<TTestDb> db;
};

TEST_P(ConnectionTest, FailedMultiTableChangeLeavesNothing)
{
    TDurEzeConn &conn = db->conn();
    conn.Execute(u"INSERT INTO Copies_tab (BookID, BookBarCode) VALUES (1, 'B1')"_s);
    try {
        TTransaction tx(conn);
        conn.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('新书')"_s);
        conn.Execute(u"INSERT INTO Copies_tab (BookID, BookBarCode) VALUES (2, 'B1')"_s);  // refused
        tx.Commit();
        FAIL() << "the duplicate barcode was accepted";
    } catch (const TDbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_TRUE(e.detail().contains(u"Copies_tab"_s));
    }
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(count(conn, u"Books_tab"_s), 0);
    EXPECT_EQ(count(conn, u"Copies_tab"_s), 1);

    // The connection is usable at once, and a committed change stays.
    {
        TTransaction tx(conn);
        conn.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('新书')"_s);
        tx.Commit();
    }
    EXPECT_EQ(count(conn, u"Books_tab"_s), 1);
    EXPECT_EQ(conn.Execute(u"UPDATE Books_tab SET Author = '某人'"_s), 1);
}

// A statement that failed inside a transaction, even when its error was
// caught, makes the commit fail: it is never reported as saved.
TEST_P(ConnectionTest, CommitAfterACaughtFailureIsNotASuccess)
{
    TDurEzeConn &conn = db->conn();
    conn.Execute(u"INSERT INTO Copies_tab (BookID, BookBarCode) VALUES (1, 'B1')"_s);
    {
        TTransaction tx(conn);
        conn.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('新书')"_s);
        EXPECT_THROW(conn.Execute(u"INSERT INTO Copies_tab (BookID, BookBarCode) VALUES (2, 'B1')"_s),
                     TDbError);
        if (GetParam() == DatabaseKind::PostgreSQL) {
            EXPECT_THROW(tx.Commit(), TDbError);
        } else {
            // SQLite keeps the transaction going after a failed statement.
            tx.Commit();
        }
    }
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(count(conn, u"Books_tab"_s), GetParam() == DatabaseKind::PostgreSQL ? 0 : 1);
}

TEST_P(ConnectionTest, SecondWriterWaitsForTheFirst)
{
    TDurEzeConn &first = db->conn();
    first.BeginTransaction();
    first.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('一')"_s);

    std::atomic<bool> started = false;
    std::atomic<bool> done = false;
    QString error;
    const TConnectionSettings settings = db->settings();
    QThread *writer = QThread::create([&] {
        try {
            TDurEzeConn second;  // another workstation
            second.Open(settings);
            started = true;
            TTransaction tx(second);
            second.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('二')"_s);
            tx.Commit();
        } catch (const TDbError &e) {
            error = e.fullText();
        }
        done = true;
    });
    writer->start();
    while (!started)
        QThread::msleep(5);
    QThread::msleep(300);
    first.Commit();
    writer->wait();
    delete writer;
    EXPECT_TRUE(done);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(count(first, u"Books_tab"_s), 2);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ConnectionTest, BothKinds, KindName);

// Opening and closing the file anywhere in the process drops SQLite's
// locks; from then on every write is refused, in a transaction or not, and
// nothing reaches the file.
TEST(SqliteLocksTest, LostLocksRefuseEveryWrite)
{
    TTestDb db(DatabaseKind::SQLite);
    TDurEzeConn &conn = db.conn();
    const QString file = db.settings().SQLiteFile;
    conn.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('一')"_s);
    ASSERT_TRUE(HoldsSqliteLocks(file, true));
    {
        QFile other(file);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    }
    ASSERT_FALSE(HoldsSqliteLocks(file, true));

    const QList<std::pair<const char *, std::function<void()>>> writes{
        {"transaction", [&] {
             TTransaction tx(conn);
             conn.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('二')"_s);
             tx.Commit();
         }},
        {"single statement", [&] { conn.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('三')"_s); }},
        {"bound statement", [&] { conn.Execute(u"UPDATE Books_tab SET BookName = ?"_s, {u"四"_s}); }},
    };
    for (const auto &[name, write] : writes) {
        try {
            write();
            ADD_FAILURE() << name << ": written without the locks";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), LostLocksMessage()) << name;
        }
        EXPECT_FALSE(conn.InTransaction()) << name;
    }
    EXPECT_EQ(conn.SingleValue(u"SELECT COUNT(*) FROM Books_tab"_s).toInt(), 1);
    EXPECT_EQ(conn.SingleValue(u"SELECT BookName FROM Books_tab"_s).toString(), u"一"_s);
}

QString runTool(const QStringList &args, int *exitCode)
{
    QProcess tool;
    tool.start(GetProgramPath() + u"vellumark-db"_s, args);
    if (!tool.waitForFinished(120000))
        return u"(the tool did not finish)"_s;
    *exitCode = tool.exitCode();
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

// reindex and upgrade rewrite much of the file: while another program has
// it open they refuse and name it, also when that program's locks are
// already gone; with the file free they run.
TEST(SqliteLocksTest, ToolKeepsOutOfAFileInUse)
{
    TTestDb db(DatabaseKind::SQLite);
    const QString file = db.settings().SQLiteFile;
    const QString self = u"进程 %1"_s.arg(QCoreApplication::applicationPid());
    const QList<std::pair<QString, QString>> commands{{u"reindex"_s, u"不能重建检索索引"_s},
                                                      {u"upgrade"_s, u"不能升级数据库"_s}};
    const auto expectRefused = [&](const QString &who) {
        for (const auto &[command, refusal] : commands) {
            int exitCode = -1;
            const QString text = runTool({u"--sqlite"_s, file, command}, &exitCode);
            EXPECT_EQ(exitCode, 1) << text.toStdString();
            EXPECT_TRUE(text.contains(who) && text.contains(refusal)) << text.toStdString();
        }
    };
    expectRefused(self);
    {
        QFile other(file);  // the locks go, the open file stays
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    }
    expectRefused(self);
    db.conn().Close();

    QProcess peer;
    peer.start(GetProgramPath() + u"sqlite_peer"_s, {u"hold"_s, file});
    ASSERT_TRUE(peer.waitForReadyRead(60000));
    ASSERT_EQ(peer.readLine().trimmed(), "ready");
    expectRefused(u"进程 %1（sqlite_peer）"_s.arg(peer.processId()));
    peer.closeWriteChannel();
    ASSERT_TRUE(peer.waitForFinished(60000));

    for (const auto &[command, refusal] : commands) {
        int exitCode = -1;
        const QString text = runTool({u"--sqlite"_s, file, command}, &exitCode);
        EXPECT_EQ(exitCode, 0) << text.toStdString();
    }
}

// A read-only session opens the file for writing where it may, so that as
// the last one out it takes -wal and -shm away; it still writes nothing.
TEST(SqliteLocksTest, ReaderLeavesNoFilesBehind)
{
    TTestDb db(DatabaseKind::SQLite);
    TConnectionSettings s = db.settings();
    db.conn().Close();
    s.ReadOnly = true;
    {
        TDurEzeConn reader;
        reader.Open(s);
        EXPECT_EQ(reader.SingleValue(u"SELECT COUNT(*) FROM Books_tab"_s).toInt(), 0);
        EXPECT_THROW(reader.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('一')"_s), TDbError);
    }
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s})
        EXPECT_FALSE(QFileInfo::exists(s.SQLiteFile + suffix)) << suffix.toStdString();
}

// A file or folder this user may not use is named as a permission problem,
// not as a file of another kind. Run as an ordinary user (the tests may run
// as root, whom no permission stops).
TEST(SqliteLocksTest, PermissionProblemsAreSaidSo)
{
    const bool root = ::geteuid() == 0;
    const auto readExe = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                         | QFile::ExeOther;
    // The ordinary user may not reach the build folder (a checkout in a
    // private folder): the peer runs from a folder everybody may read.
    QTemporaryDir peerDir;
    const QString peerProgram = peerDir.filePath(u"sqlite_peer"_s);
    ASSERT_TRUE(QFile::copy(GetProgramPath() + u"sqlite_peer"_s, peerProgram));
    ASSERT_TRUE(QFile::setPermissions(peerProgram, readExe));
    ASSERT_TRUE(QFile::setPermissions(peerDir.path(), readExe | QFile::WriteOwner));
    const auto run = [&](const QStringList &args) {
        QProcess peer;
        if (root)
            peer.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(99);
            });
        peer.start(peerProgram, args);
        peer.waitForFinished(60000);
        return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
    };
    struct Case {
        const char *name;
        QFile::Permissions folder;
        QFile::Permissions file;
        QString readWrite;  // what a writer is told
        QString readOnly;   // what a reader is told
        bool inUse = false; // while another user's program has it open
    };
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                     | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const auto readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                           | QFile::ReadOther | QFile::WriteOther;
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QString folderDenied = u"error: 无法打开数据库：没有在数据库文件所在的文件夹中建立文件的权限"_s;
    const QList<Case> cases{
        {"all allowed", all, readWrite, u"ok"_s, u"ok"_s},
        {"file not writable", all, readOnly, u"error: 无法打开数据库：没有写入数据库文件的权限"_s, u"ok"_s},
        {"folder not writable", readExe, readWrite, folderDenied, folderDenied},
        {"neither writable", readExe, readOnly, u"error: 无法打开数据库：没有写入数据库文件的权限"_s, folderDenied},
        {"file not readable", all, QFile::Permissions(),
         u"error: 无法打开数据库：没有读取数据库文件的权限"_s, u"error: 无法打开数据库：没有读取数据库文件的权限"_s},
        {"neither writable, in use", readExe, readOnly, u"error: 无法打开数据库：没有写入数据库文件的权限"_s,
         u"ok"_s, true},
    };
    for (const Case &c : cases) {
        if (c.inUse && !root)
            continue;  // the other user's program is this test's user
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TConnectionSettings s;
        s.DBType = 0;
        s.SQLiteFile = dir.filePath(u"DurEze.db"_s);
        CreateDatabase(s);
        ASSERT_FALSE(QFileInfo::exists(s.SQLiteFile + u"-wal"_s));
        ASSERT_TRUE(QFile::setPermissions(s.SQLiteFile, c.file));
        ASSERT_TRUE(QFile::setPermissions(dir.path(), c.folder));
        QProcess holder;
        if (c.inUse) {
            holder.start(peerProgram, {u"hold"_s, s.SQLiteFile});
            ASSERT_TRUE(holder.waitForReadyRead(60000));
        }
        const QString writer = run({u"open"_s, s.SQLiteFile});
        const QString reader = run({u"open"_s, s.SQLiteFile, u"readonly"_s});
        if (c.inUse) {
            holder.closeWriteChannel();
            holder.waitForFinished(60000);
        }
        QFile::setPermissions(dir.path(), all);
        EXPECT_TRUE(writer.startsWith(c.readWrite)) << c.name << ": " << writer.toStdString();
        EXPECT_TRUE(reader.startsWith(c.readOnly)) << c.name << ": " << reader.toStdString();
        EXPECT_FALSE(reader.contains(u"不是本系统的数据库"_s)) << c.name;
    }
}

} // namespace
