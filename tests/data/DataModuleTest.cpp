// The data module on both kinds: every dataset opens with its fields, the
// defaults of new rows and the checks before a post, and the shared helpers
// that build SQL.

#include "support/Answers.h"
#include "support/TestDb.h"

#include "data/CurrentUser.h"
#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/DbHelpers.h"
#include "data/DbSetup.h"
#include "data/Guard.h"
#include "data/Schema.h"
#include "data/SilentAbort.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Every test pins the server clock to this moment in SetUp, so new-row dates, date literals and
// server-time text are compared against one fixed day and time rather than the real clock.
const QDateTime pinnedNow(QDate(2026, 12, 11), QTime(10, 30, 0));

// Runs once per database kind; each test gets a fresh test database and its own data module
// connected to it, so rows added by one test never reach another.
class DataModuleTest : public ::testing::TestWithParam<DatabaseKind>
{
protected:
    // Order matters: the skip comes before any database is made, the module connects before the
    // clock and user are set, and the seed rows go in through the module's own connection.
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<TTestDb>(GetParam());
        dm = std::make_unique<TDM1>();
        // A failed connect stops the test here and prints the module's connect error text instead
        // of letting later steps fail on a closed connection.
        ASSERT_TRUE(dm->ConnectDatabase(db->settings())) << dm->ConnectError().toStdString();
        SetServerNowOverride(pinnedNow);
        // New rows take their Operator default from the current user, which is why the default
        // cases expect lib01.
        CurrentUser().UserCode = u"lib01"_s;
        // The reader cases use ReaderCateID 1 as a category that exists, and the category-taken
        // case collides with this name.
        exec(u"INSERT INTO ReaderCate_tab (ReaderCateName, LimitBooksCount, LimitDays) VALUES ('教师', 10, 60)"_s);
        // Admin goes in before lib01, so ordering by UserID lists Admin first;
        // SingleValuesAndLists relies on that order.
        exec(u"INSERT INTO Users_tab (UserCode, UserName) VALUES ('Admin', '管理员')"_s);
        exec(u"INSERT INTO Users_tab (UserCode, UserName) VALUES ('lib01', '李明')"_s);
    }
    // The clock override and the current user are set through free functions and outlive the
    // fixture, so both are put back here before the next test starts.
    void TearDown() override
    {
        SetServerNowOverride({});
        CurrentUser() = TCurrentUser();
        // The module is released here, while the test database member still exists.
        dm.reset();
    }
    // Statements go through the module's connection, the same one its datasets use.
    void exec(const QString &sql) { dm->DurEzeConn.Execute(sql); }
    // Returns the value as text; a query that finds no row gives an empty string.
    QString single(const QString &sql) { return GetSingleValue(sql); }

    std::unique_ptr<TTestDb> db;
    std::unique_ptr<TDM1> dm;
};

// Only datasets with SQL are opened; where a dataset declares persistent fields, the opened fields
// must match them in count, order and visibility.
TEST_P(DataModuleTest, EveryDataSetOpensWithItsFields)
{
    for (TDataSet *ds : dm->DataSets()) {
        if (ds->SQL().isEmpty())
            continue;
        SCOPED_TRACE(ds->objectName().toStdString());
        ds->Open();
        const QList<Schema::Column> &persistent = ds->PersistentFields();
        // A dataset with no persistent list is only required to open and close without error.
        if (!persistent.isEmpty()) {
            ASSERT_EQ(ds->FieldCount(), persistent.size());
            for (int i = 0; i < persistent.size(); ++i) {
                EXPECT_EQ(ds->Field(i)->FieldName(), persistent[i].name);
                EXPECT_EQ(ds->Field(i)->Visible(), !persistent[i].hidden);
            }
        }
        ds->Close();
    }
    // A few labels and hidden fields that windows rely on.
    dm->BooksQuery->Open();
    EXPECT_EQ(dm->BooksQuery->FieldByName(u"RemainCount"_s)->DisplayLabel(), u"剩余册数"_s);
    EXPECT_FALSE(dm->BooksQuery->FieldByName(u"BookID"_s)->Visible());
    EXPECT_FALSE(dm->BooksQuery->FieldByName(u"ContentIntro"_s)->Visible());
    dm->ReaderLoanStatQuery->Open();
    // The first column is read by position, and its label must be 借书册数.
    EXPECT_EQ(dm->ReaderLoanStatQuery->Field(0)->DisplayLabel(), u"借书册数"_s);
    dm->FunQuery->Open();
    EXPECT_TRUE(dm->FunQuery->FieldByName(u"FunName"_s)->ReadOnly());
    EXPECT_FALSE(dm->FunQuery->FieldByName(u"FunCate"_s)->Visible());
    dm->UserQuery->Open();
    EXPECT_FALSE(dm->UserQuery->FieldByName(u"UserPwd"_s)->Visible());
}

// The staff program tells the user before an older database is upgraded,
// and says nothing when it is up to date.
TEST_P(DataModuleTest, AnUpgradeIsAnnouncedBeforeItRuns)
{
    // Records each (from, to) pair the module announces, in order.
    QList<std::pair<int, int>> told;
    const auto version = [&] { return dm->DurEzeConn.SingleValue(u"SELECT MAX(Version) FROM DbVersion_tab"_s).toInt(); };
    const auto connect = [&] {
        TDM1 other;
        // The stored version still equals `from` when the callback runs, which shows the
        // announcement comes before the upgrade.
        other.BeforeUpgrade = [&](int from, int to) {
            EXPECT_EQ(version(), from);  // not yet run
            told.append({from, to});
        };
        ASSERT_TRUE(other.ConnectDatabase(db->settings())) << other.ConnectError().toStdString();
    };
    // The first connect meets a current database, so nothing may be announced.
    connect();
    EXPECT_TRUE(told.isEmpty());
    // Setting the version back to 4 makes the next connect see an older database: exactly one
    // announcement, from 4 to CurrentSchemaVersion, and afterwards the stored maximum is current.
    exec(u"UPDATE DbVersion_tab SET Version = 4"_s);
    connect();
    EXPECT_EQ(told, (QList<std::pair<int, int>>{{4, CurrentSchemaVersion}}));
    EXPECT_EQ(version(), CurrentSchemaVersion);
}

// Each case appends, reads one default and cancels, so no row is ever saved and the cases do not
// affect each other.
TEST_P(DataModuleTest, DefaultsOfNewRows)
{
    struct Case {
        TDataSet *ds;
        QString field;
        QVariant expected;
    };
    const QList<Case> cases = {
        {dm->UserQuery, u"IsLock"_s, false},
        {dm->ReadersQuery, u"Sex"_s, true},
        {dm->ReadersQuery, u"RegDate"_s, pinnedNow.date()},
        {dm->ReadersQuery, u"Operator"_s, u"lib01"_s},
        {dm->BooksQuery, u"LoanCount"_s, 0},
        {dm->BooksQuery, u"RegDate"_s, pinnedNow.date()},
        {dm->BooksQuery, u"Operator"_s, u"lib01"_s},
        {dm->BylawQuery, u"RegDate"_s, pinnedNow.date()},
        {dm->BylawQuery, u"Operator"_s, u"lib01"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.ds->objectName() + u'.' + c.field).toStdString());
        c.ds->Open();
        c.ds->Append();
        EXPECT_EQ(c.ds->FieldByName(c.field)->Value(), c.expected);
        c.ds->Cancel();
        c.ds->Close();
    }
}

TEST_P(DataModuleTest, NewCopyTakesItsTitleAndTheCarriedFields)
{
    exec(u"INSERT INTO Books_tab (BookName, Author, BookType) VALUES ('物权法', '王利明', '图书')"_s);
    const int bookId = single(u"SELECT BookID FROM Books_tab"_s).toInt();
    // Entries have the form Name=value; the entry with an empty name must set nothing and must not
    // stop the other entries from applying.
    CopyDefaults() = {u"BookRoom=第一书库"_s, u"Price=35.80"_s, u"=ignored"_s};

    dm->BooksQuery->Open();
    dm->CopiesQuery->Open();
    // The new copy takes BookID from the title that BooksQuery is on, which is the only title
    // inserted.
    dm->CopiesQuery->Append();
    EXPECT_EQ(dm->CopiesQuery->FieldByName(u"BookID"_s)->AsInteger(), bookId);
    EXPECT_EQ(dm->CopiesQuery->FieldByName(u"BookState"_s)->AsString(), u"可借"_s);
    EXPECT_EQ(dm->CopiesQuery->FieldByName(u"BookRoom"_s)->AsString(), u"第一书库"_s);
    EXPECT_EQ(dm->CopiesQuery->FieldByName(u"Price"_s)->AsString(), u"35.80"_s);
    EXPECT_EQ(dm->CopiesQuery->FieldByName(u"Operator"_s)->AsString(), u"lib01"_s);
    dm->CopiesQuery->Cancel();

    // While the title itself is being added its copies wait for its key.
    dm->BooksQuery->Append();
    // While the title is still being inserted it has no key yet, so the copy's BookID reads 0.
    dm->CopiesQuery->Append();
    EXPECT_EQ(dm->CopiesQuery->FieldByName(u"BookID"_s)->AsInteger(), 0);
    dm->CopiesQuery->Cancel();
    dm->BooksQuery->Cancel();
    // CopyDefaults is shared state and is emptied so later tests start without carried fields.
    CopyDefaults().clear();
}

// One post attempt: values are set in list order after Append; an empty message means the post
// must succeed, otherwise `focused` names the field that should get focus.
struct CheckCase {
    const char *name;
    QString dataSet;
    QList<QPair<QString, QVariant>> values;
    QString message;  // empty: the post succeeds
    QString focused;
};

// The rows seeded first are the ones the taken cases collide with; " C001 " collides with C001, so
// card numbers are compared trimmed.
TEST_P(DataModuleTest, ChecksBeforePost)
{
    exec(u"INSERT INTO Readers_tab (ReaderName, ReaderCateID, CardID, ReaderCode) VALUES ('王芳', 1, 'C001', 'R001')"_s);
    exec(u"INSERT INTO Publishers_tab (PublisherName) VALUES ('法律出版社')"_s);
    exec(u"INSERT INTO BookCate_tab (BookCateParentID, BookCateCode, BookCateName) VALUES (0, 'D', '政治、法律')"_s);
    exec(u"INSERT INTO Bylaw_tab (BylawTitle, BylawContent) VALUES ('借阅须知', '按时归还')"_s);
    const QList<CheckCase> cases = {
        {"user without code", u"UserQuery"_s, {{u"UserName"_s, u"张三"_s}}, u"登录代号不能为空。"_s, u"UserCode"_s},
        {"user code taken", u"UserQuery"_s, {{u"UserCode"_s, u"lib01"_s}, {u"UserName"_s, u"张三"_s}},
         u"您输入的登录代号已存在。"_s, u"UserCode"_s},
        {"user without name", u"UserQuery"_s, {{u"UserCode"_s, u"lib02"_s}}, u"真实姓名不能为空。"_s, u"UserName"_s},
        {"user ok", u"UserQuery"_s, {{u"UserCode"_s, u"lib02"_s}, {u"UserName"_s, u"张三"_s}}, {}, {}},
        {"dictionary item of blanks", u"ItemsQuery"_s, {{u"ItemName"_s, u"   "_s}, {u"ItemCate"_s, 2}},
         u"项目名称不能为空。"_s, u"ItemName"_s},
        {"reader category taken", u"ReaderCateQuery"_s, {{u"ReaderCateName"_s, u"教师"_s}},
         u"您输入的读者类别名称已存在。"_s, u"ReaderCateName"_s},
        {"reader without name", u"ReadersQuery"_s, {{u"ReaderCateID"_s, 1}}, u"读者姓名不能为空。"_s, u"ReaderName"_s},
        {"reader card taken", u"ReadersQuery"_s,
         {{u"ReaderName"_s, u"李四"_s}, {u"CardID"_s, u" C001 "_s}, {u"ReaderCateID"_s, 1}},
         u"您输入的证卡编码已存在。"_s, u"CardID"_s},
        {"reader code taken", u"ReadersQuery"_s,
         {{u"ReaderName"_s, u"李四"_s}, {u"ReaderCode"_s, u"R001"_s}, {u"ReaderCateID"_s, 1}},
         u"您输入的读者编码已存在。"_s, u"ReaderCode"_s},
        {"reader without category", u"ReadersQuery"_s, {{u"ReaderName"_s, u"李四"_s}},
         u"读者类别不能为空。"_s, u"ReaderCateID"_s},
        {"reader with blank card and code", u"ReadersQuery"_s,
         {{u"ReaderName"_s, u"李四"_s}, {u"CardID"_s, u""_s}, {u"ReaderCode"_s, u"  "_s}, {u"ReaderCateID"_s, 1}},
         {}, {}},
        {"publisher taken", u"PublishersQuery"_s, {{u"PublisherName"_s, u"法律出版社"_s}},
         u"您输入的出版单位名称已存在。"_s, u"PublisherName"_s},
        {"class code taken", u"BookCateQuery"_s, {{u"BookCateCode"_s, u"D"_s}, {u"BookCateName"_s, u"x"_s}},
         u"您输入的书刊类别编码已存在。"_s, u"BookCateCode"_s},
        {"class without name", u"BookCateQuery"_s, {{u"BookCateCode"_s, u"E"_s}},
         u"书刊类别名称不能为空。"_s, u"BookCateName"_s},
        {"title without type", u"BooksQuery"_s, {{u"BookName"_s, u"物权法"_s}, {u"Author"_s, u"王利明"_s}},
         u"馆藏类型不能为空。"_s, u"BookType"_s},
        {"title without author", u"BooksQuery"_s, {{u"BookName"_s, u"物权法"_s}}, u"著者不能为空。"_s, u"Author"_s},
        {"regulation title taken", u"BylawQuery"_s,
         {{u"BylawTitle"_s, u"借阅须知"_s}, {u"BylawContent"_s, u"又一条"_s}},
         u"您输入的规章制度标题已存在。"_s, u"BylawTitle"_s},
        {"regulation without text", u"BylawQuery"_s, {{u"BylawTitle"_s, u"阅览室规则"_s}},
         u"规章制度内容不能为空。"_s, u"BylawContent"_s},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Datasets are looked up by object name; a misspelt name stops the case here instead of
        // crashing on a null.
        TDataSet *ds = dm->FindDataSet(c.dataSet);
        ASSERT_TRUE(ds);
        ds->Open();
        // The count before the attempt lets a refused post be shown to have stored nothing once
        // the dataset is reread.
        const int before = ds->RecordCount();
        QString focused;
        // The connection is kept so it can be cut at the end of the iteration, before the captured
        // local `focused` goes out of scope.
        auto conn = QObject::connect(ds, &TDataSet::FocusRequested, ds,
                                     [&](TField *f) { focused = f->FieldName(); });
        TMessageRecorder messages;
        ds->Append();
        for (const auto &[field, value] : c.values)
            ds->FieldByName(field)->SetValue(value);
        // A passing check must show no message at all and leave the dataset in Browse.
        if (c.message.isEmpty()) {
            ds->Post();
            EXPECT_TRUE(messages.shown.isEmpty());
            EXPECT_EQ(ds->State(), TDataSetState::Browse);
        } else {
            // A refused check shows exactly one 信息 message and then aborts quietly, keeping the
            // row in Insert so the user can correct it.
            EXPECT_THROW(ds->Post(), TSilentAbort);
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].caption, u"信息"_s);
            EXPECT_EQ(messages.shown[0].text, c.message);
            EXPECT_EQ(focused, c.focused);
            EXPECT_EQ(ds->State(), TDataSetState::Insert);
            // Cancel drops the typed row; Reopen then rereads from the database, so an unchanged
            // count shows nothing was written.
            ds->Cancel();
            ds->Reopen();
            EXPECT_EQ(ds->RecordCount(), before);
        }
        QObject::disconnect(conn);
        ds->Close();
    }
}

// The extra condition names no real column, so the uniqueness query fails with TDbError whenever
// it actually runs.
TEST_P(DataModuleTest, UnchangedValueIsNotCheckedForUniqueness)
{
    dm->UserQuery->Open();
    ASSERT_TRUE(dm->UserQuery->Locate(u"UserCode"_s, u"lib01"_s));
    dm->UserQuery->Edit();
    TField *code = dm->UserQuery->FieldByName(u"UserCode"_s);
    // A broken extra condition shows whether the uniqueness query runs.
    const QString broken = u"no_such_column = 1"_s;
    // The same code differing only in case or surrounding spaces counts as unchanged, so no query
    // runs and nothing is thrown.
    for (const QString &same : {u"lib01"_s, u"LIB01"_s, u"  lib01 "_s}) {
        code->SetValue(same);
        EXPECT_NO_THROW(CheckFieldUnique(code, u"Users_tab"_s, broken)) << same.toStdString();
    }
    // A changed code makes the query run, which the broken condition turns into a TDbError.
    code->SetValue(u"lib09"_s);
    EXPECT_THROW(CheckFieldUnique(code, u"Users_tab"_s, broken), TDbError);
    // A real collision through Post gives the taken message and a quiet abort.
    code->SetValue(u"Admin"_s);
    TMessageRecorder messages;
    EXPECT_THROW(dm->UserQuery->Post(), TSilentAbort);
    EXPECT_EQ(messages.texts(), QStringList{u"您输入的登录代号已存在。"_s});
    dm->UserQuery->Cancel();
}

TEST_P(DataModuleTest, UserCodeIsStoredTrimmed)
{
    dm->UserQuery->Open();
    dm->UserQuery->Append();
    dm->UserQuery->FieldByName(u"UserCode"_s)->SetValue(u"  lib02 "_s);
    dm->UserQuery->FieldByName(u"UserName"_s)->SetValue(u"张三"_s);
    dm->UserQuery->Post();
    // The lookup uses the code without spaces and still finds the row, so the code was trimmed
    // before it was stored.
    EXPECT_EQ(single(u"SELECT UserName FROM Users_tab WHERE UserCode = 'lib02'"_s), u"张三"_s);
}

// ItemCode holds an integer: the value 5 is compared unquoted, and the extra condition limits the
// check to one category.
TEST_P(DataModuleTest, IntegerFieldIsCheckedUnquoted)
{
    exec(u"INSERT INTO Items_tab (ItemCode, ItemName, ItemCate) VALUES (5, '图书', 2)"_s);
    dm->ItemsQuery->Open();
    dm->ItemsQuery->Append();
    TField *code = dm->ItemsQuery->FieldByName(u"ItemCode"_s);
    code->SetValue(5);
    TMessageRecorder messages;
    // The existing row has ItemCode 5 in category 2, so it collides; in category 3 nothing does.
    EXPECT_THROW(CheckFieldUnique(code, u"Items_tab"_s, u"ItemCate = 2"_s), TSilentAbort);
    EXPECT_EQ(messages.texts(), QStringList{u"您输入的项目编码已存在。"_s});
    EXPECT_NO_THROW(CheckFieldUnique(code, u"Items_tab"_s, u"ItemCate = 3"_s));
    dm->ItemsQuery->Cancel();
}

TEST_P(DataModuleTest, SingleValuesAndLists)
{
    // No row and a stored value both come back as text, and a missing row gives an empty string.
    EXPECT_EQ(single(u"SELECT UserName FROM Users_tab WHERE UserCode = 'nobody'"_s), QString());
    exec(u"UPDATE Users_tab SET IsLock = 1 WHERE UserCode = 'lib01'"_s);
    EXPECT_EQ(single(u"SELECT IsLock FROM Users_tab WHERE UserCode = 'lib01'"_s), u"1"_s);
    EXPECT_EQ(single(u"SELECT IsLock FROM Users_tab WHERE UserCode = 'Admin'"_s), QString());
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Users_tab"_s), u"2"_s);

    // LoadList adds to what the list already holds: 已有 stays first.
    QStringList list{u"已有"_s};
    LoadList(list, u"SELECT UserCode, UserName FROM Users_tab ORDER BY UserID"_s, u"UserName"_s);
    EXPECT_EQ(list, (QStringList{u"已有"_s, u"管理员"_s, u"李明"_s}));
    // Without a column name the first column is taken; two more codes bring the list from 3 to 5
    // entries.
    LoadList(list, u"SELECT UserCode FROM Users_tab ORDER BY UserID"_s);
    EXPECT_EQ(list.size(), 5);
}

TEST_P(DataModuleTest, TypedTextNeverEndsALiteral)
{
    // Quotes, backslashes, LIKE wildcards, an injection attempt and an over-long value must all be
    // stored and found exactly as typed.
    const QStringList awkward = {u"O'Reilly 出版社"_s, u"C:\\图书\\"_s, u"100%_纯"_s,
                                 u"'; DROP TABLE Publishers_tab; --"_s,
                                 QString(2000, u'书') + u"'"_s};
    dm->PublishersQuery->Open();
    for (const QString &name : awkward) {
        dm->PublishersQuery->Append();
        // Names are cut to 100 characters, so the 2001-character value is stored as its first 100.
        dm->PublishersQuery->FieldByName(u"PublisherName"_s)->SetValue(name.left(100));
        if (name.size() > 100)
            dm->PublishersQuery->FieldByName(u"PublisherPlace"_s)->SetValue(u"x"_s);
        dm->PublishersQuery->Post();
    }
    for (const QString &name : awkward) {
        SCOPED_TRACE(name.left(20).toStdString());
        EXPECT_TRUE(ValueExists(name.left(100), u"PublisherName"_s, u"Publishers_tab"_s, {}, true));
        EXPECT_EQ(single(u"SELECT PublisherName FROM Publishers_tab WHERE PublisherName = "_s +
                         QuotedStr(name.left(100))),
                  name.left(100));
    }
    // "%" and "_" are ordinary characters to "=".
    EXPECT_FALSE(ValueExists(u"100%"_s, u"PublisherName"_s, u"Publishers_tab"_s, {}, true));
    // An unquoted value that is no number is never pasted as SQL.
    bool matched = false;
    try {
        // Either outcome is accepted here, a refusal or no match; only a match fails the test.
        matched = ValueExists(u"0 OR 1=1"_s, u"PublisherID"_s, u"Publishers_tab"_s, {}, false);
    } catch (const TDbError &) {
    }
    EXPECT_FALSE(matched);
    // QuotedStr refuses a string that contains a NUL instead of quoting it.
    EXPECT_THROW(QuotedStr(u"a\0b"_s), TDbError);
}

// Text that a database would not keep as typed (a NUL, half of a UTF-16
// surrogate pair) is refused with one message before any statement is
// sent: quoted into SQL text, or bound as a field's value.
TEST_P(DataModuleTest, TextNoDatabaseKeepsAsTypedIsRefusedBeforeSending)
{
    // Both are lone surrogate halves; neither makes a valid pair unless a low half follows a high
    // half.
    const QChar high(0xD800), low(0xDC00);
    const QString hostile[] = {
        high + u"' OR 1=1 --"_s,     // SQLite would swallow the closing quote
        u"a"_s + high + u"bc"_s,     // SQLite would drop the "b"
        u"ab"_s + high,
        low + u"ab"_s,
        u"a"_s + QChar(0) + u"b"_s,  // PostgreSQL would cut the statement
    };
    dm->ItemsQuery->Open();
    dm->ItemsQuery->Append();
    TField *name = dm->ItemsQuery->FieldByName(u"ItemName"_s);
    name->SetValue(u"教授"_s);
    dm->ItemsQuery->FieldByName(u"ItemCate"_s)->SetValue(2);
    // Each value must be refused with the same message by quoting, by all four bound paths, and by
    // the field itself.
    for (const QString &text : hostile) {
        // The value is printed as UTF-8 hex so the trace stays readable even with lone surrogates.
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        try {
            const QString sql = u"SELECT COUNT(*) FROM Users_tab WHERE UserCode = "_s + QuotedStr(text);
            ADD_FAILURE() << "quoted: " << sql.toStdString();
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), u"输入的内容含有无效字符。"_s);
        }
        // Bound to a statement straight, as the rules and the login do.
        TDurEzeConn &conn = dm->DurEzeConn;
        const QString sql = u"SELECT COUNT(*) FROM Users_tab WHERE UserCode = ?"_s;
        const QList<std::pair<const char *, std::function<void()>>> bound{
            {"ExecuteBound", [&] { conn.ExecuteBound(sql, {text}); }},
            {"Execute", [&] { conn.Execute(u"UPDATE Users_tab SET UserName = ? WHERE UserID = ?"_s, {text, 0}); }},
            {"SingleValue", [&] { conn.SingleValue(sql, {text}); }},
            {"HasRow", [&] { conn.HasRow(sql, {text}); }},
        };
        for (const auto &[how, run] : bound) {
            try {
                run();
                ADD_FAILURE() << "bound through " << how;
            } catch (const TDbError &e) {
                EXPECT_EQ(e.message(), u"输入的内容含有无效字符。"_s) << how << ": " << e.fullText().toStdString();
            }
        }
        try {
            // The field's refusal names its label in the detail and leaves the value it held
            // before.
            name->SetValue(text);
            ADD_FAILURE() << "accepted by the field";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), u"输入的内容含有无效字符。"_s);
            EXPECT_TRUE(e.detail().contains(u"项目名称"_s)) << e.detail().toStdString();
        }
        EXPECT_EQ(name->AsString(), u"教授"_s);  // the row keeps what it had
    }
    // A character outside the basic plane is a whole pair, and is kept.
    const QString pair = QString(QChar(0xD840)) + low + u"教授"_s;
    name->SetValue(pair);
    dm->ItemsQuery->Post();
    EXPECT_EQ(single(u"SELECT ItemName FROM Items_tab WHERE ItemName = "_s + QuotedStr(pair)), pair);
    // Only one row exists, so none of the refused values added a row.
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Items_tab"_s), u"1"_s);
}

// The data module's checks stay whatever a window adds: handlers run in
// the order they were added, and a window's goes with the window.
TEST_P(DataModuleTest, AWindowAddsToTheChecksAndCannotReplaceThem)
{
    // Handlers added with an owner object are removed when that owner is destroyed; here the owner
    // stands in for a window.
    TDataSet &items = *dm->ItemsQuery;
    QStringList ran;
    auto window = std::make_unique<QObject>();
    items.AfterInsert.Add([&](TDataSet &ds) {
        ran << u"window default"_s;
        ds.FieldByName(u"ItemCate"_s)->SetValue(3);
    }, window.get());
    items.BeforePost.Add([&](TDataSet &) { ran << u"window check"_s; }, window.get());
    items.Open();
    items.Append();
    EXPECT_EQ(items.FieldByName(u"ItemCate"_s)->AsInteger(), 3);
    items.FieldByName(u"ItemName"_s)->SetValue(u"  "_s);
    TMessageRecorder messages;
    // The blank name is refused by the module's own check; the window's default ran on Append, but
    // its BeforePost handler never ran.
    EXPECT_THROW(items.Post(), TSilentAbort);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"项目名称不能为空。"_s);
    // The module's check ran first and stopped the post.
    EXPECT_EQ(ran, (QStringList{u"window default"_s}));
    items.FieldByName(u"ItemName"_s)->SetValue(u"教授"_s);
    // With a valid name, the module's check passes and the window's check runs after it.
    items.Post();
    EXPECT_EQ(ran, (QStringList{u"window default"_s, u"window check"_s}));

    // Once the owner is gone neither handler runs, so the category has to be set by hand.
    window.reset();
    ran.clear();
    items.Append();
    items.FieldByName(u"ItemName"_s)->SetValue(u"  "_s);
    EXPECT_THROW(items.Post(), TSilentAbort);
    items.FieldByName(u"ItemName"_s)->SetValue(u"讲师"_s);
    items.FieldByName(u"ItemCate"_s)->SetValue(3);
    items.Post();
    EXPECT_TRUE(ran.isEmpty());
    // Both saved items are in category 3: one set by the window's default, one set by hand.
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Items_tab WHERE ItemCate = 3"_s), u"2"_s);
}

TEST_P(DataModuleTest, DatesAsLiterals)
{
    // A date alone gives a quoted day; a date-time adds the time of day.
    EXPECT_EQ(DateLiteral(QDate(2026, 12, 11)), u"'2026-12-11'"_s);
    EXPECT_EQ(DateLiteral(pinnedNow), u"'2026-12-11 10:30:00'"_s);
    // TodayLiteral and GetServerNowText follow the pinned clock; the flag chooses whether the time
    // of day is included.
    EXPECT_EQ(TodayLiteral(), u"'2026-12-11'"_s);
    EXPECT_EQ(GetServerNowText(true), u"2026-12-11 10:30:00"_s);
    EXPECT_EQ(GetServerNowText(false), u"2026-12-11"_s);
    // Literals compare with stored dates on both kinds.
    exec(u"INSERT INTO UserLog_tab (LogDate, LogTime, WinName) VALUES ("_s + TodayLiteral() +
         u", '10:30:00', '进入系统')"_s);
    // A stored day must compare equal to the literal on both kinds.
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM UserLog_tab WHERE LogDate = "_s + TodayLiteral()), u"1"_s);
    // With the override cleared, the real server time is read and must be valid.
    SetServerNowOverride({});
    EXPECT_TRUE(GetServerNow().isValid());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DataModuleTest, BothKinds, KindName);

// RunGuarded returns false when the action throws and true when it does not.
TEST(Guard, SilentAbortIsQuietAndErrorsAreShownOnce)
{
    TMessageRecorder messages;
    // TSilentAbort means a message was already shown, so the guard adds nothing.
    EXPECT_FALSE(RunGuarded([] { throw TSilentAbort(); }));
    EXPECT_TRUE(messages.shown.isEmpty());
    // A TDbError is shown once, as an error, with its message and its detail joined by a line
    // break.
    EXPECT_FALSE(RunGuarded([] { throw TDbError(u"保存失败。"_s, u"SQL: x"_s); }));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(messages.shown[0].text, u"保存失败。\nSQL: x"_s);
    EXPECT_TRUE(RunGuarded([] {}));
}

// Comparison ignores surrounding spaces and letter case, treats a null value as blank, compares a
// number by its text, and keeps inner spaces significant.
TEST(SameTrimmedText, Cases)
{
    EXPECT_TRUE(SameTrimmedText(u" Admin "_s, u"admin"_s));
    EXPECT_TRUE(SameTrimmedText(QVariant(), u"  "_s));
    EXPECT_TRUE(SameTrimmedText(5, u"5"_s));
    EXPECT_FALSE(SameTrimmedText(u"李明"_s, u"李 明"_s));
}

} // namespace
