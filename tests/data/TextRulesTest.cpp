// Checked text and login names: one rule for what is checked and what is
// stored, letter case folded the same way by the check, the unique index
// and the login on both kinds; and the schema's version with its upgrade,
// barcodes becoming one whatever the case of A-Z.
// Linked with the core only.

#include "support/DataModuleFixture.h"

#include "data/CurrentUser.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/DbSetup.h"
#include "data/Messages.h"
#include "data/SilentAbort.h"
#include "shell/LoginRules.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace {

class TextRulesTest : public DataModuleFixture
{
protected:
    // Appends a row with the values and posts it; the message a check
    // showed, empty when the row was saved.
    QString post(TDataSet *ds, const QList<QPair<QString, QVariant>> &values)
    {
        QString shown;
        const TMessagePresenter previous =
            SetMessagePresenter([&](TMessageKind, const QString &, const QString &text) {
                shown = text;
                return true;
            });
        ds->Append();
        for (const auto &[field, value] : values)
            ds->FieldByName(field)->SetValue(value);
        try {
            ds->Post();
        } catch (const TSilentAbort &) {
            ds->Cancel();
        } catch (const TDbError &e) {
            ds->Cancel();
            shown = u"raw: "_s + e.fullText();
        }
        SetMessagePresenter(previous);
        return shown;
    }
};

TEST_P(TextRulesTest, CheckedTextIsStoredTrimmedAndComparedAsStored)
{
    TDataSet *cates = dm->ReaderCateQuery;
    OpenQuery(cates, u"SELECT * FROM ReaderCate_tab"_s);
    EXPECT_EQ(post(cates, {{u"ReaderCateName"_s, u" 教师 "_s}}), QString());
    EXPECT_EQ(single(u"SELECT ReaderCateName FROM ReaderCate_tab"_s).toString(), u"教师"_s);
    EXPECT_EQ(post(cates, {{u"ReaderCateName"_s, u" 教师 "_s}}), u"您输入的读者类别名称已存在。"_s);
    EXPECT_EQ(post(cates, {{u"ReaderCateName"_s, u"教师\t"_s}}), u"您输入的读者类别名称已存在。"_s);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM ReaderCate_tab"_s).toInt(), 1);
}

// The check, the unique index and the login agree on every pair: equal when
// they differ only in the case of ASCII letters, distinct otherwise.
TEST_P(TextRulesTest, LoginNamesFoldAsciiLettersOnlyEverywhere)
{
    struct Case {
        QString first;
        QString second;
        bool same;
    };
    const QList<Case> cases{
        {u"lib01"_s, u"LIB01"_s, true},
        {u"Äb"_s, u"ÄB"_s, true},   // the ASCII "b" folds, "Ä" is the same letter
        {u"Äa"_s, u"äa"_s, false},
        {u"i"_s, u"İ"_s, false},
        {u"Жук"_s, u"жук"_s, false},
        {u" lib02 "_s, u"lib02"_s, true},
    };
    TDataSet *users = dm->UserQuery;
    auto other = db->openAnother();
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.first + u" / "_s + c.second).toStdString());
        OpenQuery(users, u"SELECT * FROM Users_tab"_s);
        ASSERT_EQ(post(users, {{u"UserCode"_s, c.first}, {u"UserName"_s, u"甲"_s}}), QString());
        EXPECT_EQ(post(users, {{u"UserCode"_s, c.second}, {u"UserName"_s, u"乙"_s}}),
                  c.same ? u"您输入的登录代号已存在。"_s : QString());
        // The index, behind the check's back, agrees.
        const QString third = c.same ? c.second.trimmed() : c.first.trimmed();
        try {
            other->Execute(u"INSERT INTO Users_tab(UserCode, UserName, IsLock) VALUES(?, '丙', 0)"_s, {third});
            ADD_FAILURE() << "the index let a duplicate in";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.kind(), TDbErrorKind::Duplicate);
        }
        // The login finds the first by the other's spelling only when they
        // are the same name.
        CurrentUser() = TCurrentUser();
        ASSERT_EQ(TryLogin(c.second.trimmed(), {}), TLoginOutcome::LoggedIn);
        EXPECT_EQ(CurrentUser().UserCode == c.first.trimmed(), c.same);
        exec(u"DELETE FROM Users_tab"_s);
    }
    exec(u"INSERT INTO Users_tab(UserCode, UserName, IsLock) VALUES('Admin', '管理员', 0)"_s);
    EXPECT_EQ(TryLogin(u"admin"_s, {}), TLoginOutcome::LoggedIn);
    EXPECT_EQ(CurrentUser().UserCode, u"Admin"_s);
    EXPECT_EQ(TryLogin(u"ADMİN"_s, {}), TLoginOutcome::UnknownUser);
}

// A login name is bound to the statement, not quoted into it; a NUL typed
// or pasted into it is refused in the program's words on both kinds (the
// server would answer with a syntax error, SQLite would look for the name
// with the NUL in it).
TEST_P(TextRulesTest, ALoginNameThatCannotBeStoredIsRefusedInTheProgramsWords)
{
    for (const QString &name : {QString(u"Adm"_s + QChar(0) + u"in"_s), QString(u"Admin"_s + QChar(0xD800))}) {
        try {
            TryLogin(name, {});
            ADD_FAILURE() << "the login went on";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), u"输入的内容含有无效字符。"_s) << e.fullText().toStdString();
        }
    }
}

// A database of the schema as it was before versions were kept: no version
// table, the login names' index folding by each kind's own LOWER().
TEST_P(TextRulesTest, ADatabaseWithoutAVersionIsUpgradedOnceInOneGo)
{
    TDurEzeConn &conn = db->conn();
    conn.Execute(u"DROP TABLE DbVersion_tab"_s);
    conn.Execute(u"DROP INDEX Users_UserCode_ux"_s);
    conn.Execute(u"CREATE UNIQUE INDEX Users_UserCode_ux ON Users_tab (LOWER(UserCode))"_s);
    conn.Execute(u"INSERT INTO Users_tab(UserCode, UserName, IsLock) VALUES('i', '甲', 0)"_s);
    EXPECT_EQ(SchemaVersion(conn), 0);

    TDM1 started;  // start-up upgrades
    ASSERT_TRUE(started.ConnectDatabase(db->settings())) << started.ConnectError().toStdString();
    EXPECT_EQ(SchemaVersion(conn), CurrentSchemaVersion);
    EXPECT_EQ(UpgradeSchema(conn), 0);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM DbVersion_tab"_s).toInt(), 1);
    // The new index: "İ" is another name than "i" on both kinds.
    exec(u"INSERT INTO Users_tab(UserCode, UserName, IsLock) VALUES('İ', '乙', 0)"_s);
    EXPECT_THROW(exec(u"INSERT INTO Users_tab(UserCode, UserName, IsLock) VALUES('I', '丙', 0)"_s), TDbError);
}

// A database of an older version gains the indexes of the steps after it,
// as the schema defines them now.
TEST_P(TextRulesTest, AnOlderDatabaseGainsTheIndexesOfTheLaterSteps)
{
    const bool sqlite = GetParam() == DatabaseKind::SQLite;
    // The number of index columns, 0 when the index is missing.
    const auto columns = [&](const QString &index) {
        return (sqlite ? single(u"SELECT COUNT(*) FROM pragma_index_info('"_s + index + u"')"_s)
                       : single(u"SELECT COALESCE(MAX(i.indnatts), 0) FROM pg_index i"
                                " JOIN pg_class c ON c.oid = i.indexrelid WHERE c.relname = LOWER('"_s
                                + index + u"')"_s))
            .toInt();
    };
    struct Step {
        int version;  // the version the step brings
        QString index;
        int columns;
        QString before;  // how an older database had it
    };
    const Step steps[] = {
        {3, u"Books_Author_ix"_s, 2, {}},
        {4, u"LoanList_LoanDate_ix"_s, 3, u"CREATE INDEX LoanList_LoanDate_ix ON LoanList_tab (LoanDate)"_s},
        {4, u"LoanList_Return_ix"_s, 1, {}},
        {4, u"LoanList_ReLoan_ix"_s, 1, {}},
        {4, u"Books_Counts_ix"_s, 2, {}},
    };
    for (const Step &step : steps) {
        db->conn().Execute(u"DROP INDEX "_s + step.index);
        if (!step.before.isEmpty())
            db->conn().Execute(step.before);
    }
    db->conn().Execute(u"UPDATE DbVersion_tab SET Version = 2"_s);
    EXPECT_EQ(UpgradeSchema(db->conn()), CurrentSchemaVersion - 2);
    EXPECT_EQ(SchemaVersion(db->conn()), CurrentSchemaVersion);
    for (const Step &step : steps)
        EXPECT_EQ(columns(step.index), step.columns) << step.index.toStdString();
}

TEST_P(TextRulesTest, ADatabaseNewerThanTheProgramIsRefused)
{
    exec(u"UPDATE DbVersion_tab SET Version = ?"_s, {CurrentSchemaVersion + 1});
    TDM1 started;
    EXPECT_FALSE(started.ConnectDatabase(db->settings()));
    EXPECT_TRUE(started.ConnectError().contains(u"比本程序"_s)) << started.ConnectError().toStdString();
    EXPECT_THROW(UpgradeSchema(db->conn()), TDbError);
    EXPECT_EQ(SchemaVersion(db->conn()), CurrentSchemaVersion + 1);
}

// The barcodes' unique index as version 7 had it: "T9000002" and
// "t9000002" could be two copies.
void makeVersion7(TDurEzeConn &conn)
{
    conn.Execute(u"DROP INDEX Copies_BarCode_ux"_s);
    conn.Execute(u"CREATE UNIQUE INDEX Copies_BarCode_ux ON Copies_tab (BookBarCode)"_s);
    conn.Execute(u"UPDATE DbVersion_tab SET Version = 7"_s);
}

QString indexDefinition(TDurEzeConn &conn, const QString &name)
{
    if (conn.Dialect().Kind() == DatabaseKind::SQLite)
        return conn.SingleValue(u"SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"_s, {name}).toString();
    return conn.SingleValue(u"SELECT indexdef FROM pg_indexes WHERE indexname = ?"_s, {name.toLower()}).toString();
}

TEST_P(TextRulesTest, BarcodesBecomeOneWhateverTheCaseOfAToZ)
{
    const QString created = indexDefinition(db->conn(), u"Copies_BarCode_ux"_s);
    makeVersion7(db->conn());
    exec(u"INSERT INTO Books_tab(BookName) VALUES('红楼梦')"_s);
    const QVariant book = single(u"SELECT MAX(BookID) FROM Books_tab"_s);
    const QString insert = u"INSERT INTO Copies_tab(BookID, BookBarCode) VALUES(?, ?)"_s;
    // Other letters than A-Z keep their case apart, before and after.
    for (const QString &code : {u"T9000001"_s, u"Ä-1"_s, u"ä-1"_s})
        exec(insert, {book, code});

    TDM1 started;  // start-up upgrades
    ASSERT_TRUE(started.ConnectDatabase(db->settings())) << started.ConnectError().toStdString();
    EXPECT_EQ(SchemaVersion(db->conn()), CurrentSchemaVersion);
    EXPECT_EQ(indexDefinition(db->conn(), u"Copies_BarCode_ux"_s), created);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab"_s).toInt(), 3);
    try {
        exec(insert, {book, u"t9000001"_s});
        ADD_FAILURE() << "a barcode differing only in case was taken";
    } catch (const TDbError &e) {
        EXPECT_EQ(e.kind(), TDbErrorKind::Duplicate);
    }
    exec(insert, {book, u"Ö-1"_s});
    exec(insert, {book, u"ö-1"_s});
}

TEST_P(TextRulesTest, BarcodesDifferingOnlyInCaseStopTheUpgradeAndAreNamed)
{
    makeVersion7(db->conn());
    const QString old = indexDefinition(db->conn(), u"Copies_BarCode_ux"_s);
    QMap<QString, int> id;
    for (const auto &[title, codes] : {std::pair{u"红楼梦"_s, QStringList{u"T9000002"_s, u"A-1"_s}},
                                       std::pair{u"西游记"_s, QStringList{u"t9000002"_s, u"a-1"_s, u"X-1"_s}}}) {
        exec(u"INSERT INTO Books_tab(BookName) VALUES(?)"_s, {title});
        const QVariant book = single(u"SELECT MAX(BookID) FROM Books_tab"_s);
        for (const QString &code : codes) {
            exec(u"INSERT INTO Copies_tab(BookID, BookBarCode) VALUES(?, ?)"_s, {book, code});
            id[code] = single(u"SELECT MAX(CopyID) FROM Copies_tab"_s).toInt();
        }
    }

    TDM1 started;
    EXPECT_FALSE(started.ConnectDatabase(db->settings()));
    const QString error = started.ConnectError();
    const QStringList named{
        u"有 2 组复本的书刊条码只是英文字母大小写不同"_s,
        u"A-1（复本 %1，《红楼梦》）、a-1（复本 %2，《西游记》）"_s.arg(id[u"A-1"_s]).arg(id[u"a-1"_s]),
        u"T9000002（复本 %1，《红楼梦》）、t9000002（复本 %2，《西游记》）"_s.arg(id[u"T9000002"_s]).arg(id[u"t9000002"_s]),
        u"数据库没有被修改"_s,
    };
    for (const QString &part : named)
        EXPECT_TRUE(error.contains(part)) << error.toStdString();
    EXPECT_FALSE(error.contains(u"X-1"_s));
    // Nothing changed: the version, the old index, the copies.
    EXPECT_EQ(SchemaVersion(db->conn()), 7);
    EXPECT_EQ(indexDefinition(db->conn(), u"Copies_BarCode_ux"_s), old);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab"_s).toInt(), 5);

    // Once a person has told them apart, the upgrade goes through.
    exec(u"UPDATE Copies_tab SET BookBarCode = 't9000003' WHERE BookBarCode = 't9000002'"_s);
    exec(u"UPDATE Copies_tab SET BookBarCode = 'a-2' WHERE BookBarCode = 'a-1'"_s);
    EXPECT_EQ(UpgradeSchema(db->conn()), 1);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, TextRulesTest, BothKinds, KindName);

} // namespace
