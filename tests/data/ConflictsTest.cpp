// What the program says when the database itself refuses: another
// workstation holds a lock past the bounded wait, or a unique index refuses
// a row; and what opening leaves untouched in a file that is no library
// database. Linked with the core only.

#include "support/DataModuleFixture.h"

#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/Guard.h"
#include "data/Messages.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class ConflictsTest : public DataModuleFixture
{
};

// A save behind another workstation's open write waits a bounded time,
// fails with the program's words, keeps the typed row, and goes through
// once the other has finished.
TEST_P(ConflictsTest, ASaveBehindAnotherWritersLockWaitsThenSaysBusyAndKeepsTheRow)
{
    exec(u"INSERT INTO Publishers_tab(PublisherName) VALUES('甲')"_s);
    dm->DurEzeConn.SetLockTimeout(300);
    TDataSet *pubs = dm->PublishersQuery;
    OpenQuery(pubs, u"SELECT * FROM Publishers_tab"_s);
    auto other = db->openAnother();
    other->BeginTransaction();
    other->Execute(u"UPDATE Publishers_tab SET PublisherPlace = '北京' WHERE PublisherName = '甲'"_s);

    pubs->Edit();
    pubs->FieldByName(u"PublisherPlace"_s)->SetValue(u"上海"_s);
    try {
        pubs->Post();
        ADD_FAILURE() << "the save did not wait for the lock";
    } catch (const TDbError &e) {
        EXPECT_EQ(e.kind(), TDbErrorKind::Busy);
        EXPECT_EQ(e.message(), u"数据库正忙，请稍后重试。"_s);
    }
    EXPECT_EQ(pubs->State(), TDataSetState::Edit);
    EXPECT_EQ(pubs->FieldByName(u"PublisherPlace"_s)->AsString(), u"上海"_s);
    EXPECT_FALSE(dm->DurEzeConn.InTransaction());

    other->Rollback();
    pubs->Post();
    EXPECT_EQ(single(u"SELECT PublisherPlace FROM Publishers_tab"_s).toString(), u"上海"_s);
}

// Every unique index of the schema, refused by the database itself (as when
// two workstations add the same value at once), says the check's message
// with the column's label, and the error box shows no driver text.
TEST_P(ConflictsTest, ARowRefusedByAUniqueIndexSaysTheChecksMessage)
{
    struct Case {
        QString insert;
        QString label;
    };
    const QList<Case> cases{
        {u"INSERT INTO Publishers_tab(PublisherName) VALUES('人民出版社')"_s, u"出版单位名称"_s},
        {u"INSERT INTO BookCate_tab(BookCateCode, BookCateName) VALUES('A1', '甲')"_s, u"书刊类别编码"_s},
        {u"INSERT INTO ReaderCate_tab(ReaderCateName) VALUES('教师')"_s, u"读者类别名称"_s},
        {u"INSERT INTO Bylaw_tab(BylawTitle, BylawContent) VALUES('规则', '内容')"_s, u"规章制度标题"_s},
        {u"INSERT INTO Readers_tab(ReaderName, ReaderCode) VALUES('张三', 'R001')"_s, u"读者编码"_s},
        {u"INSERT INTO Readers_tab(ReaderName, CardID) VALUES('李四', 'C001')"_s, u"证卡编码"_s},
        {u"INSERT INTO Copies_tab(BookID, BookBarCode) VALUES(1, 'B001')"_s, u"书刊条码 (自编号)"_s},
        {u"INSERT INTO Users_tab(UserCode, UserName, IsLock) VALUES('lib01', '李明', 0)"_s, u"登录代号"_s},
    };
    auto other = db->openAnother();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.insert.toStdString());
        other->Execute(c.insert);
        QStringList shown;
        const TMessagePresenter previous =
            SetMessagePresenter([&](TMessageKind, const QString &, const QString &text) {
                shown.append(text);
                return true;
            });
        EXPECT_FALSE(RunGuarded([&] { dm->DurEzeConn.Execute(c.insert); }));
        SetMessagePresenter(previous);
        EXPECT_EQ(shown, QStringList{u"您输入的%1已存在。"_s.arg(c.label)});
    }
}

// A file that is no library database is refused, and left byte for byte as
// it was: no WAL switch, no schema, no journal files beside it.
TEST(ForeignFile, IsRefusedWithoutAnyWrite)
{
    QTemporaryDir dir;
    const auto sqliteWith = [&](const QString &name, const QString &sql) {
        const QString path = dir.filePath(name);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery(db).exec(sql);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return path;
    };
    const auto fileWith = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QStringList files{
        fileWith(u"empty.db"_s, {}),
        fileWith(u"text.db"_s, "这不是数据库"_ba),
        sqliteWith(u"other.db"_s, u"CREATE TABLE Notes(Text TEXT)"_s),
        sqliteWith(u"half.db"_s, u"CREATE TABLE Users_tab(UserCode TEXT)"_s),
    };
    const auto contents = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = contents(path);
        TConnectionSettings s;
        s.SQLiteFile = path;
        TDM1 dm;
        EXPECT_FALSE(dm.ConnectDatabase(s));
        EXPECT_TRUE(dm.ConnectError().contains(u"该文件不是本系统的数据库"_s)) << dm.ConnectError().toStdString();
        EXPECT_FALSE(dm.DurEzeConn.IsOpen());
        EXPECT_EQ(contents(path), before);
        for (const QString &suffix : {u"-wal"_s, u"-shm"_s, u"-journal"_s})
            EXPECT_FALSE(QFileInfo::exists(path + suffix)) << suffix.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ConflictsTest, BothKinds, KindName);

} // namespace
