// Rules that run their own transactions and return outcomes: deletions
// refused while rows refer to the row (checked again after the question,
// against another workstation), the rights of a user, and the statement
// helpers they use. Linked with the core only: no display, no widget.

#include "support/DataModuleFixture.h"

#include "data/DataDict.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "readers/ReaderCateRules.h"
#include "shell/UserRules.h"

using namespace Qt::StringLiterals;

namespace {

class RulesTest : public DataModuleFixture
{
protected:
    // Looks the new ID up by name, so each name must be unique within a test; the schema refuses a
    // duplicate category name anyway.
    int addCate(const QString &name)
    {
        exec(u"INSERT INTO ReaderCate_tab(ReaderCateName) VALUES(?)"_s, {name});
        return single(u"SELECT ReaderCateID FROM ReaderCate_tab WHERE ReaderCateName = ?"_s, {name}).toInt();
    }
    // Static and given a connection, so cases can write through another workstation's connection
    // instead of the fixture's.
    static void addReader(TDurEzeConn &conn, const QString &name, int cateID)
    {
        conn.Execute(u"INSERT INTO Readers_tab(ReaderName, ReaderCateID) VALUES(?, ?)"_s, {name, cateID});
    }
    int addUser(const QString &code)
    {
        exec(u"INSERT INTO Users_tab(UserCode, UserName, IsLock) VALUES(?, ?, 0)"_s, {code, code});
        return single(u"SELECT UserID FROM Users_tab WHERE UserCode = ?"_s, {code}).toInt();
    }
    // `where` is pasted into the SQL text, so it takes only fixed conditions and integer IDs.
    int count(const QString &table, const QString &where = u"1=1"_s)
    {
        return single(u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(table, where)).toInt();
    }
    // DeleteReaderCate takes no row argument, so the row located here is the one the deletion acts
    // on.
    void openCate(const QString &name)
    {
        OpenQuery(dm->ReaderCateQuery, u"SELECT * FROM ReaderCate_tab ORDER BY ReaderCateID"_s);
        ASSERT_TRUE(dm->ReaderCateQuery->Locate(u"ReaderCateName"_s, name));
    }
};

// What another workstation does while the question is open, and what the
// deletion then finds.
TEST_P(RulesTest, ReaderCategoryDeletionChecksAgainAfterTheQuestion)
{
    // A second connection standing for another workstation. Its writes land while the rule is
    // waiting on the question.
    auto other = db->openAnother();
    struct Case {
        const char *name;
        bool readerBefore;      // a reader belongs to it before the question
        bool answer;
        bool readerMeanwhile;   // another workstation adds one during the question
        TDeleteOutcome outcome;
        bool asked;
    };
    // In "in use", the existing reader stops the deletion before any question. In "reader added
    // meanwhile", the answer is yes, but the other connection inserts a reader from inside the
    // callback, so the deletion must check again and report InUse.
    const Case cases[] = {
        {"in use", true, true, false, TDeleteOutcome::InUse, false},
        {"declined", false, false, false, TDeleteOutcome::Cancelled, true},
        {"deleted", false, true, false, TDeleteOutcome::Deleted, true},
        {"reader added meanwhile", false, true, true, TDeleteOutcome::InUse, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // Each case makes its own category, named after the case, so rows from earlier cases do
        // not get in the way.
        const int cate = addCate(name);
        if (c.readerBefore)
            addReader(*other, u"张三"_s, cate);
        openCate(name);
        bool asked = false;
        const TDeleteOutcome outcome = DeleteReaderCate([&] {
            asked = true;
            if (c.readerMeanwhile)
                addReader(*other, u"李四"_s, cate);
            return c.answer;
        });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(asked, c.asked);
        // Unless deleted, the row must stay both in the table and in the open dataset, and no
        // outcome may leave a transaction open.
        const bool gone = c.outcome == TDeleteOutcome::Deleted;
        EXPECT_EQ(count(u"ReaderCate_tab"_s, u"ReaderCateID = %1"_s.arg(cate)), gone ? 0 : 1);
        EXPECT_EQ(dm->ReaderCateQuery->Locate(u"ReaderCateID"_s, cate), !gone);
        EXPECT_FALSE(dm->DurEzeConn.InTransaction());
    }
    // An empty list has nothing to delete, and asks nothing.
    OpenQuery(dm->ReaderCateQuery, u"SELECT * FROM ReaderCate_tab WHERE 1=0"_s);
    EXPECT_EQ(DeleteReaderCate([] { ADD_FAILURE() << "asked"; return true; }), TDeleteOutcome::NoRow);
}

TEST_P(RulesTest, UserDeletionTakesItsRightsAndNeverTheAdministrator)
{
    // Mixed case: the administrator must be recognised whatever the letter case of its code.
    const int admin = addUser(u"aDmIn"_s);
    const int keep = addUser(u"lib01"_s);
    const int gone = addUser(u"lib02"_s);
    for (int user : {keep, gone})
        ASSERT_EQ(CreateUserRights(user), TAccreditOutcome::Ready);
    // UserAccredit_tab should hold one row per function, so at the end the kept user must have as
    // many rights rows as UserFun_tab holds functions.
    const int perUser = count(u"UserFun_tab"_s);
    OpenQuery(dm->UserQuery, UsersBaseSQL());

    ASSERT_TRUE(dm->UserQuery->Locate(u"UserID"_s, admin));
    // Protected comes without a question; the callback fails the test if it is called.
    EXPECT_EQ(DeleteUser([] { ADD_FAILURE() << "asked"; return true; }), TDeleteOutcome::Protected);
    ASSERT_TRUE(dm->UserQuery->Locate(u"UserID"_s, gone));
    EXPECT_EQ(DeleteUser([] { return true; }), TDeleteOutcome::Deleted);

    EXPECT_EQ(count(u"Users_tab"_s), 2);
    EXPECT_EQ(count(u"UserAccredit_tab"_s, u"UserID = %1"_s.arg(gone)), 0);
    EXPECT_EQ(count(u"UserAccredit_tab"_s, u"UserID = %1"_s.arg(keep)), perUser);
}

TEST_P(RulesTest, RightsAreForExistingUsersOtherThanTheAdministrator)
{
    const int admin = addUser(u"ADMIN"_s);
    const int user = addUser(u"lib01"_s);
    EXPECT_EQ(CheckCanAccredit(admin, u"ADMIN"_s), TAccreditOutcome::Administrator);
    EXPECT_EQ(CheckCanAccredit(user, u"lib01"_s), TAccreditOutcome::Ready);

    // The user vanishes through another connection between two calls, so both rules below must
    // find this out when they run.
    db->openAnother()->Execute(u"DELETE FROM Users_tab WHERE UserID = ?"_s, {user});
    EXPECT_EQ(CheckCanAccredit(user, u"lib01"_s), TAccreditOutcome::UserGone);
    EXPECT_EQ(OpenUserRights(user), TAccreditOutcome::UserGone);
    // No rights were ever created for this user, and the failed open must leave none behind.
    EXPECT_EQ(count(u"UserAccredit_tab"_s), 0);
    EXPECT_FALSE(dm->DurEzeConn.InTransaction());
}

// Values reach SQL only bound: hostile text is stored and found as typed.
TEST_P(RulesTest, StatementHelpersBindValues)
{
    TDurEzeConn &conn = dm->DurEzeConn;
    // A quote, a statement-ending string, LIKE wildcards with a backslash, and non-ASCII text.
    const QStringList awkward{u"O'Brien"_s, u"a\\'); DELETE FROM Items_tab; --"_s, u"50%_\\"_s, u"中文"_s};
    for (const QString &text : awkward)
        EXPECT_EQ(conn.Execute(u"INSERT INTO Items_tab(ItemCate, ItemName) VALUES(?, ?)"_s, {2, text}), 1);
    for (const QString &text : awkward) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(conn.SingleValue(u"SELECT ItemName FROM Items_tab WHERE ItemName = ?"_s, {text}).toString(),
                  text);
        EXPECT_TRUE(conn.HasRow(u"SELECT 1 FROM Items_tab WHERE ItemName = ?"_s, {text}));
    }
    // Bound equality treats % as an ordinary character, so 50% does not match the stored 50%_\.
    EXPECT_FALSE(conn.HasRow(u"SELECT 1 FROM Items_tab WHERE ItemName = ?"_s, {u"50%"_s}));
    // No row gives a null QVariant, not an error.
    EXPECT_TRUE(conn.SingleValue(u"SELECT ItemName FROM Items_tab WHERE 1 = 0"_s).isNull());
    // Execute returns the affected row count, here one for each of the four inserted names.
    EXPECT_EQ(conn.Execute(u"UPDATE Items_tab SET ItemCode = ? WHERE ItemCate = ?"_s, {7, 2}),
              awkward.size());
    QStringList loaded;
    // LoadDictItems finds the four rows inserted under category 2, the category sampleChecks uses
    // for holding types.
    LoadDictItems(u"BookType"_s, loaded);
    EXPECT_EQ(loaded.size(), awkward.size());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, RulesTest, BothKinds, KindName);

} // namespace
