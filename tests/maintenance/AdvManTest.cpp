// The advanced management tool's deletions on both kinds, on the sample
// library: what each empties, that lent copies, title counters, the search
// index and the loan tallies agree with the tables afterwards, and that a
// failure on the way changes nothing.

#include "support/TestDb.h"

#include "data/DemoLibrary.h"
#include "data/DbError.h"
#include "data/FindIndex.h"
#include "maintenance/AdvManRules.h"

using namespace Qt::StringLiterals;

namespace {

class AdvManTest : public ::testing::TestWithParam<DatabaseKind>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<TTestDb>(GetParam());
        LoadDemoLibrary(conn());
        // A photo and a cover, which the deletions of readers and books take along.
        conn().Execute(u"INSERT INTO Pictures_tab(PictureCate, JoinID) VALUES ('Book', 1), ('Reader', 1)"_s);
        // The sample must hold loans and at least one copy marked lent ('借出'); without them the
        // checks after a deletion would pass without testing anything.
        ASSERT_GT(count(u"LoanList_tab"_s), 0);
        ASSERT_GT(count(u"Copies_tab WHERE BookState = '借出'"_s), 0);
    }

    TDurEzeConn &conn() { return db->conn(); }
    // The argument is pasted after FROM as it stands, so callers pass a table name optionally
    // followed by an alias and a WHERE clause, e.g. "Copies_tab WHERE BookState = '借出'".
    int count(const QString &from)
    {
        return conn().SingleValue(u"SELECT COUNT(*) FROM "_s + from).toInt();
    }
    // Rows of `table` the search index finds for `text` in `column`.
    int found(const QString &table, const QString &column, const QString &text)
    {
        // The condition comes from ContainsCondition for this connection, so the count goes
        // through the search index each kind builds, not through LIKE; comparing it with a LIKE
        // count checks that index.
        return count(table + u" WHERE "_s + ContainsCondition(conn(), table, column, text));
    }
    // Everything the database keeps in step by itself agrees with the rows.
    void expectConsistent()
    {
        // A copy marked lent needs an unreturned loan (IsReturn = 0) on it; the number of lent
        // copies without one must be zero, so a deletion that removes loans has to give their
        // copies back.
        EXPECT_EQ(count(u"Copies_tab c WHERE BookState = '借出' AND NOT EXISTS "
                        "(SELECT 1 FROM LoanList_tab l WHERE l.CopyID = c.CopyID AND l.IsReturn = 0)"_s),
                  0);
        // Each book's LoanCount counter must equal its number of unreturned loans, whether the
        // deletion removed the loans, the books, or neither.
        EXPECT_EQ(count(u"Books_tab b WHERE LoanCount <> (SELECT COUNT(*) FROM LoanList_tab l "
                        "WHERE l.BookID = b.BookID AND l.IsReturn = 0)"_s),
                  0);
        // BookID is checked against LoanYearBook_tab and ReaderID against LoanYearReader_tab;
        // COALESCE turns the sum of an emptied tally into 0, so it matches a count of 0 once the
        // loans are gone.
        for (const QString &key : {u"BookID"_s, u"ReaderID"_s}) {
            const QString tally = key == u"BookID" ? u"LoanYearBook_tab"_s : u"LoanYearReader_tab"_s;
            EXPECT_EQ(conn().SingleValue(u"SELECT COALESCE(SUM(LoanCount), 0) FROM "_s + tally).toInt(),
                      count(u"LoanList_tab WHERE LoanDate IS NOT NULL AND %1 IS NOT NULL"_s.arg(key)))
                << tally.toStdString();
        }
        // The index still follows new rows: its triggers are back.
        conn().Execute(u"INSERT INTO Books_tab(BookName, BookType, TotalCount, LoanCount) "
                       "VALUES ('删除之后的新书', '图书', 0, 0)"_s);
        // A fragment from inside the new name must find exactly that row, which holds only if the
        // index took it in when it was inserted.
        EXPECT_EQ(found(u"Books_tab"_s, u"BookName"_s, u"之后的新"_s), 1);
        // A single character must find the same rows as LIKE, so the index neither keeps entries
        // for deleted rows nor misses rows that remain.
        EXPECT_EQ(found(u"Books_tab"_s, u"BookName"_s, u"新"_s),
                  count(u"Books_tab WHERE BookName LIKE '%新%'"_s));
    }

    std::unique_ptr<TTestDb> db;
};

TEST_P(AdvManTest, EachDeletionEmptiesItsTablesAndRepairsWhatDependsOnThem)
{
    // One deletion with the FROM clauses that must hold rows before and none after it (emptied)
    // and those that must still hold rows after it (kept).
    struct Case {
        TDeletion deletion;
        QStringList emptied;
        QStringList kept;
    };
    const QList<Case> cases{
        {TDeletion::Books, {u"Books_tab"_s, u"Copies_tab"_s, u"LoanList_tab"_s,
                            u"Pictures_tab WHERE PictureCate = 'Book'"_s},
         {u"Readers_tab"_s, u"Pictures_tab WHERE PictureCate = 'Reader'"_s, u"Publishers_tab"_s}},
        {TDeletion::Readers, {u"Readers_tab"_s, u"LoanList_tab"_s,
                              u"Pictures_tab WHERE PictureCate = 'Reader'"_s},
         {u"Books_tab"_s, u"Copies_tab"_s, u"ReaderCate_tab"_s, u"Pictures_tab WHERE PictureCate = 'Book'"_s}},
        {TDeletion::LoanList, {u"LoanList_tab"_s, u"LoanYearBook_tab"_s, u"LoanYearReader_tab"_s},
         {u"Books_tab"_s, u"Copies_tab"_s, u"Readers_tab"_s}},
        // Their readers' loans go too: nobody would be left to return the copies.
        {TDeletion::ReaderCates, {u"ReaderCate_tab"_s, u"Readers_tab"_s, u"LoanList_tab"_s},
         {u"Books_tab"_s, u"Copies_tab"_s}},
        {TDeletion::Bylaws, {u"Bylaw_tab"_s}, {u"LoanList_tab"_s}},
        {TDeletion::DataDicts, {u"Items_tab"_s}, {u"Books_tab"_s}},
        {TDeletion::UserLog, {u"UserLog_tab"_s}, {u"Books_tab"_s}},
        {TDeletion::Publishers, {u"Publishers_tab"_s}, {u"Books_tab"_s}},
        // The tree's guard refuses to delete a category with children one
        // by one; the whole tree goes at once.
        {TDeletion::BookCates, {u"BookCate_tab"_s}, {u"Books_tab"_s}},
    };
    for (const Case &c : cases) {
        // The first emptied table names the case in any failure message.
        SCOPED_TRACE(c.emptied.first().toStdString());
        // Each case needs a new library, because the previous case's deletion has already emptied
        // its tables.
        db = std::make_unique<TTestDb>(GetParam());
        LoadDemoLibrary(conn());
        // The fixture's pictures went with the replaced database, so they are added again; the log
        // and bylaw rows give the UserLog and Bylaws cases something to empty.
        conn().Execute(u"INSERT INTO Pictures_tab(PictureCate, JoinID) VALUES ('Book', 1), ('Reader', 1)"_s);
        conn().Execute(u"INSERT INTO UserLog_tab(UserCode) VALUES ('Admin')"_s);
        conn().Execute(u"INSERT INTO Bylaw_tab(SortCode, BylawTitle) VALUES (1, '借阅规则')"_s);
        // Every listed table must hold rows first, or an emptied table would pass without the
        // deletion doing anything.
        for (const QString &from : c.emptied + c.kept)
            ASSERT_GT(count(from), 0) << from.toStdString();

        RunDeletion(conn(), c.deletion);

        for (const QString &from : c.emptied)
            EXPECT_EQ(count(from), 0) << from.toStdString();
        for (const QString &from : c.kept)
            EXPECT_GT(count(from), 0) << from.toStdString();
        // The repairs are checked after every kind of deletion, including those that touch no
        // loans.
        expectConsistent();
    }
}

TEST_P(AdvManTest, TheTreeGuardIsBackAfterTheCategoriesGo)
{
    // The tree is emptied first, so the parent and child below are the only categories.
    RunDeletion(conn(), TDeletion::BookCates);
    conn().Execute(u"INSERT INTO BookCate_tab(BookCateName, BookCateParentID) VALUES ('甲', 0)"_s);
    const int parent = conn().SingleValue(u"SELECT MAX(BookCateID) FROM BookCate_tab"_s).toInt();
    conn().Execute(u"INSERT INTO BookCate_tab(BookCateName, BookCateParentID) VALUES ('乙', ?)"_s, {parent});
    // Deleting a category that still has a child must raise TDbError, which shows the guard works
    // again after the whole tree was deleted.
    EXPECT_THROW(conn().Execute(u"DELETE FROM BookCate_tab WHERE BookCateID = ?"_s, {parent}), TDbError);
}

TEST_P(AdvManTest, DeletingTheUsersLeavesAdminWithoutRights)
{
    // A second user makes the deletion have something to remove besides Admin.
    conn().Execute(u"INSERT INTO Users_tab(UserCode, UserName, IsLock) VALUES ('lib1', '甲', 0)"_s);
    RunDeletion(conn(), TDeletion::Users);
    // Exactly one user is left, and it is Admin.
    EXPECT_EQ(count(u"Users_tab"_s), 1);
    EXPECT_EQ(conn().SingleValue(u"SELECT UserCode FROM Users_tab"_s).toString(), u"Admin"_s);
    // No rights rows remain at all, Admin's included.
    EXPECT_EQ(count(u"UserAccredit_tab"_s), 0);
}

TEST_P(AdvManTest, AFailureHalfwayChangesNothing)
{
    // The books are emptied, then removing their pictures fails.
    if (GetParam() == DatabaseKind::SQLite) {
        // RAISE(ABORT) makes every delete on Pictures_tab fail and undoes that statement.
        conn().Execute(u"CREATE TRIGGER Pictures_refuse BEFORE DELETE ON Pictures_tab "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    } else {
        // PostgreSQL triggers run a function, so one that always raises is made first and called
        // for each row below.
        conn().Execute(u"CREATE FUNCTION pictures_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"_s);
        conn().Execute(u"CREATE TRIGGER Pictures_refuse BEFORE DELETE ON Pictures_tab "
                       "FOR EACH ROW EXECUTE FUNCTION pictures_refuse()"_s);
    }
    // These figures are taken before the deletion so the failed run can be compared with them.
    const int books = count(u"Books_tab"_s);
    const int copies = count(u"Copies_tab"_s);
    const int loans = count(u"LoanList_tab"_s);
    const int tallied = conn().SingleValue(u"SELECT SUM(LoanCount) FROM LoanYearBook_tab"_s).toInt();
    // The deletion must pass the trigger's error on as TDbError.
    EXPECT_THROW(RunDeletion(conn(), TDeletion::Books), TDbError);
    // No transaction may stay open after the failure, so the books removed before the pictures
    // failed are rolled back rather than left pending.
    EXPECT_FALSE(conn().InTransaction());
    EXPECT_EQ(count(u"Books_tab"_s), books);
    EXPECT_EQ(count(u"Copies_tab"_s), copies);
    EXPECT_EQ(count(u"LoanList_tab"_s), loans);
    EXPECT_EQ(conn().SingleValue(u"SELECT SUM(LoanCount) FROM LoanYearBook_tab"_s).toInt(), tallied);
    // The first two characters of a remaining title must find through the index the same rows as
    // LIKE, so the rollback restored the index too.
    const QString piece = conn().SingleValue(u"SELECT SUBSTR(BookName, 1, 2) FROM Books_tab"_s).toString();
    EXPECT_EQ(found(u"Books_tab"_s, u"BookName"_s, piece),
              count(u"Books_tab WHERE BookName LIKE '%%1%'"_s.arg(piece)));
    // PostgreSQL's DROP TRIGGER needs the table named with ON; SQLite's takes the trigger name
    // alone.
    conn().Execute(u"DROP TRIGGER Pictures_refuse"_s + (GetParam() == DatabaseKind::SQLite ? QString() : u" ON Pictures_tab"_s));
    expectConsistent();
}

// Each test runs once for each kind in BothKinds, named by KindName.
INSTANTIATE_TEST_SUITE_P(Kinds, AdvManTest, BothKinds, KindName);

} // namespace
