// The desk's rules on both kinds: lookups, limits, dates, the bookkeeping
// of a loan and a return, rows deleted meanwhile, and the races of two desks
// decided by the database (a second real connection in another thread).

#include "support/DataModuleFixture.h"

#include "DeskLibrary.h"

#include "circulation/LoanAndReturnRules.h"
#include "data/DataSet.h"
#include "data/TextFold.h"

#include <QThread>

#include <functional>
#include <thread>

namespace {

// The library rows are written through db->conn(), the test's own connection. The rules under test
// run through dm->DurEzeConn, so each check reads what the other connection committed.
class DeskRulesTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // When this database kind is skipped, lib stays null and the test body does not run.
        if (IsSkipped())
            return;
        lib = std::make_unique<TDeskLibrary>(db->conn());
    }

    TDurEzeConn &desk() { return dm->DurEzeConn; }
    // Loans and returns use different operator codes, so a test can tell LoanOperator from
    // ReturnOperator.
    TDeskOutcome lend(int copy, int reader) { return LendCopy(desk(), copy, reader, u"lib1"_s); }
    TDeskOutcome giveBack(int copy, int reader) { return ReturnCopy(desk(), copy, reader, u"lib2"_s); }
    TDeskOutcome renew(int copy, int reader) { return RenewLoan(desk(), copy, reader); }
    // Opens the generated SQL on the given dataset and returns its row count, which is how each
    // lookup case is checked.
    int rowsOf(TDataSet *q, const QString &sql)
    {
        OpenQuery(q, sql);
        return q->RecordCount();
    }

    std::unique_ptr<TDeskLibrary> lib;
};

TEST_P(DeskRulesTest, LookupsMatchWholeCodesAndAnyPartOfNames)
{
    const int cate = lib->category(5);
    const int redBook = lib->title(u"红楼梦"_s, u"978-7-02"_s, u"HLM"_s);
    const int other = lib->title(u"西游记"_s, u"978-7-020"_s, u"XYJ"_s);
    lib->copy(redBook, u"0012345"_s);
    lib->copy(redBook, u"00123456"_s);
    lib->copy(other, u"O'Brien"_s);
    lib->reader(u"张三"_s, u"C001"_s, cate, u"R001"_s, u"ZS"_s);
    lib->reader(u"张三丰"_s, u"C0011"_s, cate, u"R0011"_s, u"ZSF"_s);

    // The barcode search text is lowered and its quote doubled, and the column is wrapped by the
    // kind's AsciiLowerSql. The match is therefore case-blind over A–Z and treats a quote as text.
    EXPECT_EQ(FindCopySql(0, u"O'Brien"_s),
              u"SELECT * FROM Copies_view WHERE %1 = 'o''brien'"_s.arg(AsciiLowerSql(GetParam(), u"BookBarCode"_s)));
    // A blank card number is not trimmed away; it is compared as it stands.
    EXPECT_EQ(FindReaderSql(0, u" "_s), u"SELECT * FROM Readers_view WHERE CardID = ' '"_s);
    // Empty search text produces no WHERE clause, so the view returns every row.
    EXPECT_EQ(FindCopySql(0, {}), u"SELECT * FROM Copies_view"_s);
    // Each case gives the table, the field index, the text and the expected row count. For
    // example, "0012345" finds 1 row and not "00123456", because barcodes match whole; field 9 is
    // out of range and falls back to field 0.
    const QList<std::tuple<bool, int, QString, int>> cases{
        // book?, field, text, rows
        {true, 0, u"0012345"_s, 1},      // the barcode whole, not its longer neighbour
        {true, 0, u"001234"_s, 0},
        {true, 0, u"O'Brien"_s, 1},      // a quote is text
        {true, 0, u"o'BRIEN"_s, 1},      // barcodes in either case of A-Z
        {true, 1, u"红楼"_s, 2},         // a title word anywhere
        {true, 1, u"楼梦"_s, 2},
        {true, 2, u"lm"_s, 2},           // input codes in either case
        {true, 3, u"978-7-02"_s, 2},     // ISBN whole
        {true, 3, u"978-7"_s, 0},
        {true, 0, {}, 3},                // an empty box lists every copy
        {true, 9, u"0012345"_s, 1},      // no field chosen: the first
        {false, 0, u"C001"_s, 1},        // card whole
        {false, 3, u"R0011"_s, 1},       // reader code whole
        {false, 3, u"R001"_s, 1},
        {false, 1, u"张三"_s, 2},        // names anywhere
        {false, 1, u"三丰"_s, 1},
        {false, 2, u"zs"_s, 2},
        {false, 0, {}, 2},
    };
    for (const auto &[book, field, text, rows] : cases) {
        const QString sql = book ? FindCopySql(field, text) : FindReaderSql(field, text);
        EXPECT_EQ(rowsOf(book ? dm->CopyListQuery : dm->ReadersQuery, sql), rows) << sql.toStdString();
    }
}

// On SQLite, column 3 of EXPLAIN QUERY PLAN is the detail text. Both the card field (0) and the
// reader-code field (3) must name an index on Readers_.
TEST_P(DeskRulesTest, ACardLookupReadsTheCardIndexOnSQLite)
{
    if (GetParam() != DatabaseKind::SQLite)
        GTEST_SKIP() << "the plan is SQLite's";
    // Every reader read for each scan of a card would be slow at 100,000.
    for (int field : {0, 3}) {
        QString plan;
        for (QSqlQuery q = db->conn().Select(u"EXPLAIN QUERY PLAN "_s + FindReaderSql(field, u"C001"_s)); q.next();)
            plan += q.value(3).toString() + u"\n"_s;
        EXPECT_TRUE(plan.contains(u"USING INDEX Readers_"_s)) << plan.toStdString();
    }
}

TEST_P(DeskRulesTest, ABarcodeLookupReadsTheBarcodeIndex)
{
    // Every copy read for each scan would be slow at a million. (The
    // PostgreSQL planner is told to avoid reading the table, so the plan
    // shows whether the index can answer at all, whatever the table's size.)
    const int book = lib->title(u"红楼梦"_s, u"978-7-02"_s, u"HLM"_s);
    lib->copy(book, u"T9000002"_s);
    const QString sql = FindCopySql(0, u"t9000002"_s);
    const bool sqlite = GetParam() == DatabaseKind::SQLite;
    // With sequential scans turned off on PostgreSQL, the plan falls back to the table only when
    // no index can answer. The plan then names the index whatever the table's size.
    if (!sqlite)
        db->conn().Execute(u"SET enable_seqscan = off"_s);
    QString plan;
    for (QSqlQuery q = db->conn().Select((sqlite ? u"EXPLAIN QUERY PLAN "_s : u"EXPLAIN "_s) + sql); q.next();)
        plan += q.value(sqlite ? 3 : 0).toString() + u"\n"_s;
    EXPECT_TRUE(plan.contains(sqlite ? u"USING INDEX Copies_BarCode_ux"_s : u"copies_barcode_ux"_s)) << plan.toStdString();
    // The lower-case search text still finds the upper-case barcode, so the indexed lookup is
    // case-blind too.
    EXPECT_EQ(rowsOf(dm->CopyListQuery, sql), 1);
}

TEST_P(DeskRulesTest, LimitsAtAndBelowAndEmpty)
{
    struct Case {
        std::optional<int> limitBooks;
        int held;
        TDeskOutcome outcome;
    };
    // A NULL limit refuses like a limit of 0; a limit of 2 refuses at 2 held and allows at 1.
    const QList<Case> cases{
        {2, 2, TDeskOutcome::LimitReached},  // exactly at the limit
        {2, 1, TDeskOutcome::Done},          // one below
        {std::nullopt, 0, TDeskOutcome::LimitReached},
        {0, 0, TDeskOutcome::LimitReached},
    };
    int serial = 0;
    for (const Case &c : cases) {
        // Each case gets a new reader, category and title, so loanCount counts only this case's
        // loans.
        const int reader = lib->reader(u"读者"_s, u"L%1"_s.arg(++serial), lib->category(c.limitBooks));
        const int book = lib->title(u"书"_s);
        for (int i = 0; i < c.held; ++i)
            ASSERT_EQ(lend(lib->copy(book, u"H%1-%2"_s.arg(serial).arg(i)), reader), TDeskOutcome::Done);
        const int copy = lib->copy(book, u"N%1"_s.arg(serial));
        EXPECT_EQ(lend(copy, reader), c.outcome) << serial;
        EXPECT_EQ(lib->openLoans(copy), c.outcome == TDeskOutcome::Done ? 1 : 0) << serial;
        // For example, the case {2, 1} lends one copy before and one in the check, so LoanCount is
        // 1 + 1 = 2.
        EXPECT_EQ(lib->loanCount(book), c.held + (c.outcome == TDeskOutcome::Done ? 1 : 0)) << serial;
    }

    // Renewals: an empty limit refuses every one; a limit of one allows one.
    const QList<std::tuple<std::optional<int>, QList<TDeskOutcome>>> renewals{
        {std::nullopt, {TDeskOutcome::ReLoanLimitReached}},
        {1, {TDeskOutcome::Done, TDeskOutcome::ReLoanLimitReached}},
    };
    for (const auto &[limit, outcomes] : renewals) {
        const int reader = lib->reader(u"续借"_s, u"RL%1"_s.arg(++serial), lib->category(5, 30, limit, 15));
        const int copy = lib->copy(lib->title(u"书"_s), u"RN%1"_s.arg(serial));
        ASSERT_EQ(lend(copy, reader), TDeskOutcome::Done);
        for (TDeskOutcome expected : outcomes)
            EXPECT_EQ(renew(copy, reader), expected) << serial;
    }
}

// A loan made just after midnight and one made just before midnight on the same day get the same
// due date, the loan date plus LimitDays (30). LoanTime keeps the time to the second.
TEST_P(DeskRulesTest, DueDatesFromTheServerDateAndTheOldDueDate)
{
    const int reader = lib->reader(u"读者"_s, u"D1"_s, lib->category(5, 30, 3, 15));
    const int book = lib->title(u"书"_s);
    const QString due = u"SELECT ShouldReturnDate FROM LoanList_tab WHERE CopyID = ?"_s;
    for (const QTime &time : {QTime(0, 0, 1), QTime(23, 59, 59)}) {
        SetServerNowOverride(QDateTime(QDate(2009, 9, 8), time));
        // The hour makes the barcode differ between passes, giving "D0" and "D23".
        const int copy = lib->copy(book, u"D%1"_s.arg(time.hour()));
        ASSERT_EQ(lend(copy, reader), TDeskOutcome::Done);
        EXPECT_EQ(lib->value(due, {copy}).toDate(), QDate(2009, 10, 8));
        EXPECT_EQ(lib->value(u"SELECT LoanTime FROM LoanList_tab WHERE CopyID = ?"_s, {copy}).toString(),
                  time.toString(u"HH:mm:ss"_s));
        // A late renewal still counts from the old due date.
        SetServerNowOverride(QDateTime(QDate(2009, 11, 1), QTime(10, 0)));
        ASSERT_EQ(renew(copy, reader), TDeskOutcome::Done);
        EXPECT_EQ(lib->value(due, {copy}).toDate(), QDate(2009, 10, 23));
        EXPECT_EQ(lib->value(u"SELECT ReLoanDate FROM LoanList_tab WHERE CopyID = ?"_s, {copy}).toDate(),
                  QDate(2009, 11, 1));
        // The category allows 3 renewals, so this first one is accepted and counted as 1.
        EXPECT_EQ(lib->count(u"SELECT ReLoanTimes FROM LoanList_tab WHERE CopyID = ?"_s, {copy}), 1);
    }
}

TEST_P(DeskRulesTest, LoanAndReturnKeepCountersAndStates)
{
    const int reader = lib->reader(u"读者"_s, u"K1"_s, lib->category(5));
    const int other = lib->reader(u"别人"_s, u"K2"_s, lib->category(5));
    const int book = lib->title(u"书"_s);
    const int copy = lib->copy(book, u"K-1"_s);
    // The second copy gives the title two copies, so after one loan RemainCount is 2 − 1 = 1.
    lib->copy(book, u"K-2"_s);

    // Before any loan, a return or a renewal of the copy is refused as not borrowed.
    EXPECT_EQ(giveBack(copy, reader), TDeskOutcome::NotBorrowed);
    EXPECT_EQ(renew(copy, reader), TDeskOutcome::NotBorrowed);
    ASSERT_EQ(lend(copy, reader), TDeskOutcome::Done);
    EXPECT_EQ(GetBorrowerID(desk(), copy), reader);
    EXPECT_EQ(lib->state(copy), u"借出"_s);
    EXPECT_EQ(lib->loanCount(book), 1);
    EXPECT_EQ(lib->count(u"SELECT RemainCount FROM Copies_view WHERE CopyID = ?"_s, {copy}), 1);
    EXPECT_EQ(lib->value(u"SELECT LoanOperator FROM LoanList_tab WHERE CopyID = ?"_s, {copy}).toString(), u"lib1"_s);
    EXPECT_EQ(lib->count(u"SELECT IsReturn FROM LoanList_tab WHERE CopyID = ?"_s, {copy}), 0);

    // Out already: refused for anyone, and nothing written.
    EXPECT_EQ(lend(copy, other), TDeskOutcome::NotLendable);
    EXPECT_EQ(lend(copy, reader), TDeskOutcome::NotLendable);
    // Only the borrower returns it.
    EXPECT_EQ(giveBack(copy, other), TDeskOutcome::NotBorrowed);
    // Every refusal above left the single loan row and the counter as they were.
    EXPECT_EQ(lib->loanRows(), 1);
    EXPECT_EQ(lib->loanCount(book), 1);

    ASSERT_EQ(giveBack(copy, reader), TDeskOutcome::Done);
    EXPECT_EQ(GetBorrowerID(desk(), copy), 0);
    EXPECT_EQ(lib->state(copy), u"可借"_s);
    EXPECT_EQ(lib->loanCount(book), 0);
    EXPECT_EQ(lib->value(u"SELECT ReturnOperator FROM LoanList_tab WHERE CopyID = ?"_s, {copy}).toString(), u"lib2"_s);
    EXPECT_EQ(lib->value(u"SELECT FactReturnDate FROM LoanList_tab WHERE CopyID = ?"_s, {copy}).toDate(),
              QDate(2026, 12, 11));
    EXPECT_EQ(lib->value(u"SELECT FactReturnTime FROM LoanList_tab WHERE CopyID = ?"_s, {copy}).toString(),
              u"09:30:05"_s);
    // A second return of the same copy moves nothing.
    EXPECT_EQ(giveBack(copy, reader), TDeskOutcome::NotBorrowed);
    EXPECT_EQ(lib->loanCount(book), 0);

    // A state the desk does not know keeps the copy in.
    const int lost = lib->copy(book, u"K-3"_s, u"遗失"_s);
    EXPECT_EQ(lend(lost, reader), TDeskOutcome::NotLendable);
    EXPECT_EQ(lib->loanRows(), 1);
}

// For each case, a row is deleted between setup and the operation, and the outcome must name what
// is gone. No loan row is added, and an open loan, present only in the return case, stays open.
TEST_P(DeskRulesTest, RowsDeletedMeanwhileGiveAClearMessage)
{
    const int cate = lib->category(5);
    struct Case {
        QString name;
        std::function<void(int book, int copy, int reader)> remove;
        TBusinessType type;
        TDeskOutcome outcome;
    };
    // The loan cases delete the copy, the title or the reader. The last case deletes the title of
    // a copy already lent and then attempts the return.
    const QList<Case> cases{
        {u"copy"_s, [&](int, int copy, int) { db->conn().Execute(u"DELETE FROM Copies_tab WHERE CopyID = ?"_s, {copy}); },
         TBusinessType::Loan, TDeskOutcome::CopyGone},
        {u"title"_s, [&](int book, int, int) { db->conn().Execute(u"DELETE FROM Books_tab WHERE BookID = ?"_s, {book}); },
         TBusinessType::Loan, TDeskOutcome::TitleGone},
        {u"reader"_s, [&](int, int, int reader) { db->conn().Execute(u"DELETE FROM Readers_tab WHERE ReaderID = ?"_s, {reader}); },
         TBusinessType::Loan, TDeskOutcome::ReaderGone},
        {u"title of a lent copy"_s, [&](int book, int, int) { db->conn().Execute(u"DELETE FROM Books_tab WHERE BookID = ?"_s, {book}); },
         TBusinessType::Return, TDeskOutcome::TitleGone},
    };
    int serial = 0;
    for (const Case &c : cases) {
        const int book = lib->title(u"书"_s);
        const int copy = lib->copy(book, u"G%1"_s.arg(++serial));
        const int reader = lib->reader(u"读者"_s, u"G%1"_s.arg(serial), cate);
        // Only a return needs an existing loan, so only that case lends first.
        if (c.type == TBusinessType::Return) {
            ASSERT_EQ(lend(copy, reader), TDeskOutcome::Done);
        }
        const int rows = lib->loanRows();
        c.remove(book, copy, reader);
        // RunBusiness picks the loan, return or renewal rule by type.
        const TDeskOutcome outcome = RunBusiness(c.type, desk(), copy, reader, u"lib1"_s);
        EXPECT_EQ(outcome, c.outcome) << c.name.toStdString();
        // Every outcome here must have a text to show the user.
        EXPECT_FALSE(DeskOutcomeMessage(outcome).isEmpty());
        EXPECT_EQ(lib->loanRows(), rows) << c.name.toStdString();
        EXPECT_EQ(lib->openLoans(copy), c.type == TBusinessType::Return ? 1 : 0) << c.name.toStdString();
    }
}

// Another desk has begun the same kind of transaction on its own connection
// and not committed yet; this desk runs the rule meanwhile in a thread of
// its own and must see the other's outcome once it commits, whatever it
// had read before.
TEST_P(DeskRulesTest, TwoDesksRacingAreDecidedByTheDatabase)
{
    // The category allows 1 book and 1 renewal, so in each race only one of the two desks can
    // succeed.
    const int cate = lib->category(1, 30, 1, 15);
    struct Race {
        QString name;
        TBusinessType type;
        // Sets the scene: copy, reader of this desk; the statements of the
        // other desk's unfinished transaction.
        std::function<std::pair<int, int>(TDurEzeConn &other)> scene;
        TDeskOutcome outcome;
    };
    int serial = 0;
    // Performs a loan with plain statements, as the other desk would. It reads the copy and the
    // reader with the dialect's row-lock suffix first, then marks the copy as lent, inserts the
    // loan and raises LoanCount.
    const auto lendRaw = [&](TDurEzeConn &c, int copy, int reader) {
        const QString lock = c.Dialect().RowLockSuffix();
        c.SingleValue(u"SELECT BookID FROM Copies_tab WHERE CopyID = ?"_s + lock, {copy});
        c.SingleValue(u"SELECT ReaderID FROM Readers_tab WHERE ReaderID = ?"_s + lock, {reader});
        c.Execute(u"UPDATE Copies_tab SET BookState = '借出' WHERE CopyID = ?"_s, {copy});
        c.Execute(u"INSERT INTO LoanList_tab(CopyID,BookID,ReaderID,LoanDate,ShouldReturnDate)"
                  " SELECT CopyID,BookID,?,'2026-12-11','2027-01-10' FROM Copies_tab WHERE CopyID = ?"_s,
                  {reader, copy});
        c.Execute(u"UPDATE Books_tab SET LoanCount = LoanCount + 1 WHERE BookID ="
                  " (SELECT BookID FROM Copies_tab WHERE CopyID = ?)"_s, {copy});
    };
    const QList<Race> races{
        {u"one copy lent at two desks"_s, TBusinessType::Loan,
         [&](TDurEzeConn &other) {
             const int copy = lib->copy(lib->title(u"书"_s), u"R%1"_s.arg(++serial));
             const int mine = lib->reader(u"甲"_s, u"RA%1"_s.arg(serial), cate);
             const int theirs = lib->reader(u"乙"_s, u"RB%1"_s.arg(serial), cate);
             other.BeginTransaction();
             // The other desk lends the same copy to a different reader and leaves the transaction
             // open. Once it commits, this desk must find the copy not lendable.
             lendRaw(other, copy, theirs);
             return std::pair{copy, mine};
         },
         TDeskOutcome::NotLendable},
        {u"one reader served at two desks past the limit"_s, TBusinessType::Loan,
         [&](TDurEzeConn &other) {
             const int book = lib->title(u"书"_s);
             const int copy = lib->copy(book, u"R%1"_s.arg(++serial));
             const int theirCopy = lib->copy(book, u"RX%1"_s.arg(serial));
             const int reader = lib->reader(u"甲"_s, u"RA%1"_s.arg(serial), cate);
             other.BeginTransaction();
             // The other desk lends another copy of the title to the same reader. With a limit of
             // 1, this desk's loan must be refused after the commit.
             lendRaw(other, theirCopy, reader);
             return std::pair{copy, reader};
         },
         TDeskOutcome::LimitReached},
        {u"one copy returned at two desks"_s, TBusinessType::Return,
         [&](TDurEzeConn &other) {
             const int copy = lib->copy(lib->title(u"书"_s), u"R%1"_s.arg(++serial));
             const int reader = lib->reader(u"甲"_s, u"RA%1"_s.arg(serial), cate);
             // This loan is committed by the desk connection before the other transaction begins,
             // so both desks see an open loan.
             EXPECT_EQ(lend(copy, reader), TDeskOutcome::Done);
             other.BeginTransaction();
             other.SingleValue(u"SELECT BookID FROM Copies_tab WHERE CopyID = ?"_s
                                   + other.Dialect().RowLockSuffix(), {copy});
             // The other desk locks the copy's row and then does the whole return without
             // committing.
             other.Execute(u"UPDATE LoanList_tab SET IsReturn = 1 WHERE CopyID = ? AND IsReturn = 0"_s, {copy});
             other.Execute(u"UPDATE Copies_tab SET BookState = '可借' WHERE CopyID = ?"_s, {copy});
             other.Execute(u"UPDATE Books_tab SET LoanCount = LoanCount - 1 WHERE BookID ="
                           " (SELECT BookID FROM Copies_tab WHERE CopyID = ?)"_s, {copy});
             return std::pair{copy, reader};
         },
         TDeskOutcome::NotBorrowed},
        {u"one loan renewed at two desks past the limit"_s, TBusinessType::Reloan,
         [&](TDurEzeConn &other) {
             const int copy = lib->copy(lib->title(u"书"_s), u"R%1"_s.arg(++serial));
             const int reader = lib->reader(u"甲"_s, u"RA%1"_s.arg(serial), cate);
             EXPECT_EQ(lend(copy, reader), TDeskOutcome::Done);
             other.BeginTransaction();
             // The other desk's uncommitted renewal uses up the limit of 1, so this desk's renewal
             // would be the second.
             other.Execute(u"UPDATE LoanList_tab SET ReLoanTimes = ReLoanTimes + 1"
                           " WHERE CopyID = ? AND IsReturn = 0"_s, {copy});
             return std::pair{copy, reader};
         },
         TDeskOutcome::ReLoanLimitReached},
    };
    for (const Race &race : races) {
        SCOPED_TRACE(race.name.toStdString());
        // The other desk runs on a second real connection; the race below opens a third.
        auto other = db->openAnother();
        const auto [copy, reader] = race.scene(*other);
        std::optional<TDeskOutcome> outcome;
        QString failure;
        // The operation runs on a connection opened inside the thread, because a Qt SQL connection
        // is used only from the thread that created it. copy and reader are captured as copies.
        std::thread desk2([&, copy = copy, reader = reader] {
            try {
                auto mine = db->openAnother();
                outcome = RunBusiness(race.type, *mine, copy, reader, u"lib1"_s);
            } catch (const TDbError &e) {
                failure = e.fullText();
            }
        });
        // Long enough for this desk to have read everything it would read
        // without waiting; the other desk then commits.
        QThread::msleep(300);
        // Committing releases the other desk's rows. The thread must then decide by what was
        // committed, not by anything it read earlier.
        other->Commit();
        desk2.join();
        // No outcome means the rule threw, and failure holds the error text.
        ASSERT_TRUE(outcome.has_value()) << failure.toStdString();
        EXPECT_EQ(*outcome, race.outcome);
        // The invariants after the race.
        const int book = lib->count(u"SELECT BookID FROM Copies_tab WHERE CopyID = ?"_s, {copy});
        // After each race, a copy is lent exactly when it has one open loan.
        EXPECT_EQ(lib->openLoans(copy), lib->state(copy) == u"借出"_s ? 1 : 0);
        // The title's LoanCount equals its open loans, so no loan was counted twice or lost.
        EXPECT_EQ(lib->loanCount(book),
                  lib->count(u"SELECT COUNT(*) FROM LoanList_tab WHERE IsReturn = 0 AND BookID = ?"_s, {book}));
        // With limits of 1 book and 1 renewal, neither the reader's open loans nor the copy's
        // renewals may exceed one.
        EXPECT_LE(lib->count(u"SELECT COUNT(*) FROM LoanList_tab WHERE IsReturn = 0 AND ReaderID = ?"_s, {reader}), 1);
        EXPECT_LE(lib->count(u"SELECT MAX(ReLoanTimes) FROM LoanList_tab WHERE CopyID = ?"_s, {copy}), 1);
    }
}

// Every race and rule test runs on each database kind.
INSTANTIATE_TEST_SUITE_P(Kinds, DeskRulesTest, BothKinds, KindName);

} // namespace
