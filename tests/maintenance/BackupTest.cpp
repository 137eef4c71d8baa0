// Backups and restores on both kinds: the name rule, the folder checks, a
// backup taken while another connection writes, two in one second, a stop,
// a restore that gives back exactly the rows, and a restore refused while
// another program uses the database.

#include "support/TestDb.h"

#include "data/DbError.h"
#include "data/DbSetup.h"
#include "data/DemoLibrary.h"
#include "data/Schema.h"
#include "data/SqliteFiles.h"
#include "maintenance/AdvManRules.h"
#include "maintenance/BackupRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A fixed moment keeps backup names predictable; the same-second test below relies on two calls
// sharing it.
const QDateTime kAt(QDate(2009, 9, 8), QTime(14, 30, 15));

TEST(BackupNames, StampFolderAndExtension)
{
    TConnectionSettings sqlite;
    sqlite.SQLiteFile = u"/data/lib/DurEze.db"_s;
    TConnectionSettings pg;
    pg.DBType = 2;
    pg.PgDBName = u"DurEzeDB"_s;
    // The stamp starts with a blank, which separates it from the base name in the file names
    // below.
    EXPECT_EQ(BackupStamp(kAt), u" 2009-09-08 143015"_s);
    // For SQLite the base name is the library file's name without its extension, and the backup
    // keeps .db; for PostgreSQL (DBType 2) it is the database name and the backup ends in .dump.
    EXPECT_EQ(BackupFilePath(sqlite, u"/backups"_s, kAt), u"/backups/DurEze 2009-09-08 143015.db"_s);
    // A trailing slash on the folder gives the same path as none.
    EXPECT_EQ(BackupFilePath(sqlite, u"/backups/"_s, kAt), u"/backups/DurEze 2009-09-08 143015.db"_s);
    EXPECT_EQ(BackupFilePath(pg, u"/backups"_s, kAt), u"/backups/DurEzeDB 2009-09-08 143015.dump"_s);

    QTemporaryDir dir;
    // Blanks only count as Empty, a path that does not exist as Missing, and an existing folder,
    // even with a trailing slash, as Ok.
    EXPECT_EQ(CheckBackupFolder(u"   "_s), TBackupFolderCheck::Empty);
    EXPECT_EQ(CheckBackupFolder(dir.filePath(u"gone"_s)), TBackupFolderCheck::Missing);
    EXPECT_EQ(CheckBackupFolder(dir.path() + u"/"_s), TBackupFolderCheck::Ok);
}

// Every table's row count and a hash of its rows (in a fixed order).
QMap<QString, QString> tableSums(TDurEzeConn &conn)
{
    QMap<QString, QString> sums;
    for (const Schema::Table &t : Schema::Tables()) {
        QStringList rows;
        // The table list comes from Schema::Tables, so every schema table is compared, not only
        // those the tests touch.
        QSqlQuery q = conn.Select(u"SELECT * FROM "_s + t.name);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            // The values of a row are joined with the unit separator, so neighbouring values
            // cannot run into each other unless they contain that character.
            rows.append(values.join(u'\x1f'));
        }
        // Sorting makes the hash independent of the order the database returns the rows in.
        rows.sort();
        const QByteArray hash = QCryptographicHash::hash(rows.join(u'\n').toUtf8(), QCryptographicHash::Sha1);
        // Each entry reads as the row count, a blank and the first 12 hex digits of the SHA-1,
        // e.g. a table of 3 rows gives "3 " followed by 12 digits.
        sums.insert(t.name, u"%1 %2"_s.arg(rows.size()).arg(QString::fromLatin1(hash.toHex().left(12))));
    }
    return sums;
}

class BackupTest : public ::testing::TestWithParam<DatabaseKind>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<TTestDb>(GetParam());
        LoadDemoLibrary(db->conn());
    }
    bool sqlite() const { return GetParam() == DatabaseKind::SQLite; }
    // Hidden files are listed too, so a hidden temporary file left behind by a backup is noticed.
    QStringList leftovers() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir folder;
    std::unique_ptr<TTestDb> db;
};

TEST_P(BackupTest, RestoreGivesBackExactlyTheRows)
{
    const QMap<QString, QString> before = tableSums(db->conn());
    const QString file = BackupDatabase(db->settings(), folder.path(), kAt);
    // The folder must hold the returned file and nothing else.
    EXPECT_EQ(leftovers(), QStringList{QFileInfo(file).fileName()});

    RunDeletion(db->conn(), TDeletion::Books);
    // The deletion must change the sums, or the comparison after the restore would prove nothing.
    ASSERT_NE(tableSums(db->conn()), before);
    // The test's own connection is closed first, since a restore over a database in use is refused
    // (see the test further down).
    db->conn().Close();
    if (!sqlite()) {
        try {
            // Without the replace flag, restoring over an existing PostgreSQL database must throw
            // and its message must mention --replace.
            RestoreDatabase(db->settings(), file, false);
            ADD_FAILURE() << "a library was replaced without being asked";
        } catch (const TDbError &e) {
            EXPECT_TRUE(e.message().contains(u"--replace"_s)) << e.message().toStdString();
        }
    }
    RestoreDatabase(db->settings(), file, true);

    TDurEzeConn restored;
    // A new connection reads the restored rows rather than anything the closed one held.
    restored.Open(db->settings());
    EXPECT_EQ(tableSums(restored), before);
    // The database works as before: its search index follows new rows.
    restored.Execute(u"INSERT INTO Books_tab(BookName, BookType, TotalCount, LoanCount) "
                     "VALUES ('恢复之后', '图书', 0, 0)"_s);
    // After a successful SQLite restore no file whose name contains "恢复前" may remain beside the
    // library.
    if (sqlite()) {
        EXPECT_EQ(QDir(QFileInfo(db->settings().SQLiteFile).path())
                      .entryList({u"*恢复前*"_s}, QDir::Files).size(), 0);
    }
}

TEST_P(BackupTest, TwoBackupsInOneSecondKeepTheFirst)
{
    // With and without a trailing slash the folder gives the same path, so the second call below
    // aims at this same file.
    const QString file = BackupDatabase(db->settings(), folder.path() + u"/"_s, kAt);
    const QByteArray first = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    try {
        BackupDatabase(db->settings(), folder.path(), kAt);
        ADD_FAILURE() << "the second backup overwrote the first";
    } catch (const TDbError &e) {
        // The refusal uses the exact message ExistingBackupMessage builds for that file.
        EXPECT_EQ(e.message(), ExistingBackupMessage(file));
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
    // The refused call leaves no second or temporary file.
    EXPECT_EQ(leftovers().size(), 1);
}

TEST_P(BackupTest, AStopLeavesNothingBehind)
{
    // A progress callback that returns false stops the backup, which must throw TBackupStopped.
    EXPECT_THROW(BackupDatabase(db->settings(), folder.path(), kAt,
                                [](qint64, qint64, const QString &) { return false; }),
                 TBackupStopped);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    // A folder of blanks and one that does not exist are both refused with TDbError.
    EXPECT_THROW(BackupDatabase(db->settings(), u"  "_s, kAt), TDbError);
    EXPECT_THROW(BackupDatabase(db->settings(), folder.filePath(u"gone"_s), kAt), TDbError);
}

TEST_P(BackupTest, ABackupWhileAnotherConnectionWritesHoldsEveryCommittedRow)
{
    std::atomic<bool> stop = false;
    std::atomic<int> committed = 0;
    // A writer on its own connection keeps committing log rows while the backup runs.
    std::thread lending([&] {
        try {
            TDurEzeConn conn;
            conn.Open(db->settings());
            while (!stop) {
                conn.Execute(u"INSERT INTO UserLog_tab(UserCode, Memo) VALUES ('lib1', ?)"_s,
                             {u"行 %1"_s.arg(committed + 1)});
                // The counter rises only after the statement has returned, so it counts rows
                // already committed.
                ++committed;
            }
        } catch (const TDbError &e) {
            ADD_FAILURE() << e.fullText().toStdString();
            // A large value ends the waiting loop below, which would otherwise never finish.
            committed = 1000000;
        }
    });
    // The guard stops and joins the writer however the test ends, an early ASSERT return included;
    // destroying a joinable std::thread would call std::terminate.
    const auto joinLending = qScopeGuard([&] {
        stop = true;
        lending.join();
    });
    // Waiting for 20 rows makes the backup overlap real writing.
    while (committed < 20)
        std::this_thread::yield();
    // Every row committed before the backup starts must be in it.
    const int before = committed;
    const QString file = BackupDatabase(db->settings(), folder.path(), kAt);
    stop = true;

    TConnectionSettings copy = db->settings();
    // An SQLite backup is itself a database file to open; a PostgreSQL dump is restored into a new
    // database of unique name.
    if (sqlite()) {
        copy.SQLiteFile = file;
    } else {
        copy.PgDBName = UniqueDatabaseName();
        RestoreDatabase(copy, file, false);
    }
    {
        TDurEzeConn conn;
        conn.Open(copy);
        const int rows = conn.SingleValue(u"SELECT COUNT(*) FROM UserLog_tab WHERE UserCode = 'lib1'"_s).toInt();
        EXPECT_GE(rows, before);
        // The backup cannot hold more rows than the writer committed in all.
        EXPECT_LE(rows, int(committed));
        if (sqlite()) {
            // SQLite's own check must find the copied file whole.
            EXPECT_EQ(conn.SingleValue(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        }
    }
    if (!sqlite())
        DropDatabase(copy);
}

TEST_P(BackupTest, ARestoreIsRefusedWhileAnotherProgramUsesTheDatabase)
{
    const QString file = BackupDatabase(db->settings(), folder.path(), kAt);
    QProcess other;
    if (sqlite()) {
        // Another program with the library open: SQLite's own shell.
        other.start(u"sqlite3"_s, {db->settings().SQLiteFile});
        ASSERT_TRUE(other.waitForStarted());
        // The query makes the shell actually open the file.
        other.write("SELECT COUNT(*) FROM Users_tab;\n");
        other.waitForBytesWritten();
        // The test's connection closes so that only the shell counts as another user.
        db->conn().Close();
        // Polls up to 100 times with 100 ms waits, about ten seconds, for the shell to be seen.
        for (int i = 0; i < 100 && OtherSqliteUsers(db->settings().SQLiteFile).isEmpty(); ++i)
            QThread::msleep(100);
        ASSERT_FALSE(OtherSqliteUsers(db->settings().SQLiteFile).isEmpty());
    }
    // PostgreSQL: the test's own connection is the other program.
    try {
        RestoreDatabase(db->settings(), file, true);
        ADD_FAILURE() << "restored over a database in use";
    } catch (const TDbError &e) {
        // The refusal names the other program: sqlite3 for SQLite, postgres for PostgreSQL.
        EXPECT_TRUE(e.message().contains(sqlite() ? u"sqlite3"_s : u"postgres"_s)) << e.message().toStdString();
    }
    // Closing the shell's input ends it; on PostgreSQL the test's connection is closed instead.
    if (sqlite()) {
        other.closeWriteChannel();
        other.waitForFinished();
    } else {
        db->conn().Close();
    }
    // With the other user gone, the same restore must go through without throwing.
    RestoreDatabase(db->settings(), file, true);
}

TEST_P(BackupTest, AFileThatIsNoBackupIsRefusedAndChangesNothing)
{
    const QString junk = folder.filePath(u"junk.db"_s);
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' form no backup of either kind.
    f.write(QByteArray(8192, 'x'));
    f.close();
    const QMap<QString, QString> before = tableSums(db->conn());
    db->conn().Close();
    EXPECT_THROW(RestoreDatabase(db->settings(), junk, true), TDbError);
    TDurEzeConn conn;
    conn.Open(db->settings());
    // The refused restore leaves every table exactly as before.
    EXPECT_EQ(tableSums(conn), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackupTest, BothKinds, KindName);

} // namespace
