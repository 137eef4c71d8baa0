/*
 * Builds the SQL behind the desk's lookups and runs its three transactions. findSql turns a combo
 * index and the typed text into a SELECT on Copies_view or Readers_view, while the ID helpers
 * format an integer key into a fixed statement. LendCopy, ReturnCopy and RenewLoan each open a
 * TTransaction and call lockCopy before anything else. They then check the rows they depend on and
 * make conditional writes whose row counts choose the outcome. Every early return skips Commit.
 * RunBusiness only dispatches by TBusinessType.
 */
#include "LoanAndReturnRules.h"

#include "data/DbError.h"
#include "data/DbHelpers.h"
#include "data/Dialect.h"
#include "data/DurEzeConn.h"
#include "data/FindIndex.h"
#include "data/TextFold.h"

#include <QDateTime>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString Lendable = u"可借"_s;
const QString LentOut = u"借出"_s;

// The value is read as trimmed text, so " 5 " gives 5, while NULL, an empty value or "abc" gives
// 0. This is why a missing limit or a missing loan reads as 0 throughout.
int intOf(const QVariant &value)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString findSql(const QString &view, const QList<TDeskFindField> &fields, int fieldIndex,
                const QString &text)
{
    QString sql = u"SELECT * FROM "_s + view;
    // Only a truly empty text returns the whole view; a text of spaces is not empty and goes on to
    // be matched.
    if (text.isEmpty())
        return sql;
    // An out-of-range index falls back to field 0, so with the book fields both -1 and 4 search by
    // barcode.
    const TDeskFindField &field =
        fields.value(fieldIndex < 0 || fieldIndex >= fields.size() ? 0 : fieldIndex);
    // Both sides are folded: the column through the dialect's lowercase expression and the text
    // through FoldAsciiCase before quoting. That way a barcode typed in either case finds the
    // stored one.
    if (field.exact && field.asciiCase) {
        // As the unique index compares, so the lookup reads it.
        return sql + u" WHERE "_s + AsciiLowerSql(GetConnection().Dialect().Kind(), field.column) + u" = "_s
               + QuotedStr(FoldAsciiCase(text));
    }
    if (field.exact) {
        sql += u" WHERE "_s + field.column + u" = "_s + QuotedStr(text);
        // The unique indexes on the codes leave blank codes out; naming
        // their condition lets both kinds look a card up by its index
        // instead of reading every reader.
        if (!text.trimmed().isEmpty())
            sql += u" AND TRIM("_s + field.column + u") <> ''"_s;
        return sql;
    }
    return sql + u" WHERE "_s + LookupContainsCondition(view, field.column, text);
}

// The copy's row, locked against the other desks until the commit. Every
// desk transaction starts here, so they queue on the copy.
struct TLockedCopy {
    bool found = false;
    int bookID = 0;
    QString state;
};

// RowLockSuffix comes from the dialect and is appended to the SELECT, so the copy row is read
// under the dialect's row lock for the rest of the caller's transaction. If there is no row, found
// stays false.
TLockedCopy lockCopy(TDurEzeConn &conn, int copyID)
{
    QSqlQuery q = conn.ExecuteBound(u"SELECT BookID, BookState FROM Copies_tab WHERE CopyID = ?"_s
                                        + conn.Dialect().RowLockSuffix(),
                                    {copyID});
    TLockedCopy copy;
    if (q.next()) {
        copy.found = true;
        copy.bookID = q.value(0).toInt();
        copy.state = q.value(1).toString();
    }
    return copy;
}

bool titleExists(TDurEzeConn &conn, int bookID)
{
    return conn.HasRow(u"SELECT BookID FROM Books_tab WHERE BookID = ?"_s, {bookID});
}

// Only whether the row exists is returned; the point of the call is the lock on the reader's row
// that the suffix adds.
bool lockReader(TDurEzeConn &conn, int readerID)
{
    return conn.HasRow(u"SELECT ReaderID FROM Readers_tab WHERE ReaderID = ?"_s
                           + conn.Dialect().RowLockSuffix(),
                       {readerID});
}

// The loan of the copy by the reader that is still open, locked; its key
// and renewals so far (0 and 0 when there is none).
std::pair<int, int> lockOpenLoan(TDurEzeConn &conn, int copyID, int readerID)
{
    QSqlQuery q = conn.ExecuteBound(u"SELECT LoanListID, ReLoanTimes FROM LoanList_tab"
                                    " WHERE IsReturn = 0 AND CopyID = ? AND ReaderID = ?"_s
                                        + conn.Dialect().RowLockSuffix(),
                                    {copyID, readerID});
    if (!q.next())
        return {0, 0};
    // ReLoanTimes goes through intOf, so a loan whose count is NULL counts as never renewed.
    return {q.value(0).toInt(), intOf(q.value(1))};
}

// LoanCount of the title one up or down; false when the title is gone.
bool moveLoanCount(TDurEzeConn &conn, int bookID, int by)
{
    // Only the sign of `by` matters: any positive value adds one, and zero or a negative value
    // subtracts one. A row count other than 1 means no title row matched.
    return conn.Execute(u"UPDATE Books_tab SET LoanCount = COALESCE(LoanCount, 0) %1 WHERE BookID = ?"_s
                            .arg(by > 0 ? u"+ 1"_s : u"- 1"_s),
                        {bookID})
           == 1;
}

QString dateText(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

QString timeText(const QDateTime &now)
{
    return now.time().toString(u"HH:mm:ss"_s);
}

} // namespace

QString BusinessTypeCaption(TBusinessType type)
{
    switch (type) {
    case TBusinessType::Loan: return u"借书(F5)"_s;
    case TBusinessType::Return: return u"还书(F6)"_s;
    case TBusinessType::Reloan: return u"续借(F7)"_s;
    }
    return {};
}

QString BusinessActionCaption(TBusinessType type)
{
    switch (type) {
    case TBusinessType::Loan: return u"借出此书"_s;
    case TBusinessType::Return: return u"归还此书"_s;
    case TBusinessType::Reloan: return u"续借此书"_s;
    }
    return {};
}

QString BusinessQuestion(TBusinessType type)
{
    return BusinessActionCaption(type) + u"？"_s;
}

const QList<TDeskFindField> &DeskBookFindFields()
{
    // The list position is the combo index, and findSql falls back to position 0. Only the barcode
    // folds case; ISBN/ISSN is compared exactly as typed.
    static const QList<TDeskFindField> fields{
        {u"书刊条码"_s, u"BookBarCode"_s, true, true},
        {u"书刊名称"_s, u"BookName"_s, false},
        {u"输入码"_s, u"BookInputCode"_s, false},
        {u"ISBN/ISSN"_s, u"ISBNISSN"_s, true},
    };
    return fields;
}

const QList<TDeskFindField> &DeskReaderFindFields()
{
    static const QList<TDeskFindField> fields{
        {u"证卡编号"_s, u"CardID"_s, true},
        {u"读者姓名"_s, u"ReaderName"_s, false},
        {u"输入码"_s, u"ReaderInputCode"_s, false},
        {u"读者编号"_s, u"ReaderCode"_s, true},
    };
    return fields;
}

QString LookupContainsCondition(const QString &view, const QString &column, const QString &text)
{
    // Each view shows the key of the table its searched names come from,
    // so the search index answers.
    const QString table = view == u"Readers_view"_s ? u"Readers_tab"_s : u"Books_tab"_s;
    return ContainsCondition(GetConnection(), table, column, text);
}

QString FindCopySql(int fieldIndex, const QString &text)
{
    return findSql(u"Copies_view"_s, DeskBookFindFields(), fieldIndex, text);
}

QString FindReaderSql(int fieldIndex, const QString &text)
{
    return findSql(u"Readers_view"_s, DeskReaderFindFields(), fieldIndex, text);
}

QString CopyByIDSql(int copyID)
{
    // These key helpers format an integer straight into the statement instead of binding it as a
    // parameter.
    return u"SELECT * FROM Copies_view WHERE CopyID = %1"_s.arg(copyID);
}

QString ReaderByIDSql(int readerID)
{
    return u"SELECT * FROM Readers_view WHERE ReaderID = %1"_s.arg(readerID);
}

QString ReaderOpenLoansSql(int readerID)
{
    return u"SELECT * FROM LoanList_view WHERE IsReturn = 0 AND ReaderID = %1"_s.arg(readerID);
}

QString ReaderPictureSql(int readerID)
{
    return u"SELECT * FROM Pictures_tab WHERE PictureCate = 'Reader' AND JoinID = %1"_s.arg(readerID);
}

int GetBorrowerID(TDurEzeConn &conn, int copyID)
{
    // When the copy has no open loan, the empty result reads as 0 through intOf.
    return intOf(conn.SingleValue(
        u"SELECT ReaderID FROM LoanList_tab WHERE IsReturn = 0 AND CopyID = ?"_s, {copyID}));
}

TReaderCateValues GetReaderCateValues(TDurEzeConn &conn, int readerID)
{
    // The category is found through a subquery on the reader, so a reader who is missing or has no
    // category yields no row and all four limits stay 0.
    QSqlQuery q = conn.ExecuteBound(
        u"SELECT LimitBooksCount, LimitDays, ReLoanTimes, ReLoanDays FROM ReaderCate_tab"
        " WHERE ReaderCateID = (SELECT ReaderCateID FROM Readers_tab WHERE ReaderID = ?)"_s,
        {readerID});
    TReaderCateValues v;
    if (q.next()) {
        v.LimitBooksCount = intOf(q.value(0));
        v.LimitDays = intOf(q.value(1));
        v.ReLoanTimes = intOf(q.value(2));
        v.ReLoanDays = intOf(q.value(3));
    }
    return v;
}

int GetReaderCateValue(TDurEzeConn &conn, int readerID, const QString &column)
{
    const TReaderCateValues v = GetReaderCateValues(conn, readerID);
    if (column == u"LimitBooksCount"_s)
        return v.LimitBooksCount;
    if (column == u"LimitDays"_s)
        return v.LimitDays;
    if (column == u"ReLoanTimes"_s)
        return v.ReLoanTimes;
    if (column == u"ReLoanDays"_s)
        return v.ReLoanDays;
    // This is reached only after the query has run, for a name that is none of the four columns.
    throw TDbError(u"读者类别没有此项：%1"_s.arg(column));
}

int FindOpenLoan(TDurEzeConn &conn, int copyID, int readerID)
{
    return intOf(conn.SingleValue(u"SELECT LoanListID FROM LoanList_tab"
                                  " WHERE IsReturn = 0 AND CopyID = ? AND ReaderID = ?"_s,
                                  {copyID, readerID}));
}

QDate LoanDueDate(const QDateTime &now, int limitDays)
{
    // The time of day is dropped: a loan at 23:59 with LimitDays 30 is due on the calendar date 30
    // days later, the same as a loan at 08:00.
    return now.addDays(limitDays).date();
}

QString DeskOutcomeMessage(TDeskOutcome outcome)
{
    switch (outcome) {
    case TDeskOutcome::Done: return {};
    case TDeskOutcome::NotLendable: return u"该书刊为不可借状态。"_s;
    case TDeskOutcome::LimitReached: return u"该读者借书数量已到限额。"_s;
    case TDeskOutcome::NotBorrowed: return u"该读者未借阅该书刊。"_s;
    case TDeskOutcome::ReLoanLimitReached: return u"该读者可续借次数已到限额。"_s;
    case TDeskOutcome::CopyGone: return u"该书刊已被删除，请重新查找。"_s;
    case TDeskOutcome::TitleGone: return u"该书刊所属的书目已被删除。"_s;
    case TDeskOutcome::ReaderGone: return u"该读者已被删除，请重新查找。"_s;
    }
    return {};
}

TDeskOutcome LendCopy(TDurEzeConn &conn, int copyID, int readerID, const QString &userCode)
{
    TTransaction transaction(conn);
    const TLockedCopy copy = lockCopy(conn, copyID);
    if (!copy.found)
        return TDeskOutcome::CopyGone;
    // The state is checked before the reader is locked, so a copy that isn't lendable returns
    // having locked only the copy.
    if (copy.state != Lendable)
        return TDeskOutcome::NotLendable;
    if (!titleExists(conn, copy.bookID))
        return TDeskOutcome::TitleGone;
    // The reader's row stays locked to the commit, so another desk lending
    // to the same reader counts after this loan, not beside it.
    if (!lockReader(conn, readerID))
        return TDeskOutcome::ReaderGone;
    const int open = intOf(conn.SingleValue(
        u"SELECT COUNT(LoanListID) FROM LoanList_tab WHERE IsReturn = 0 AND ReaderID = ?"_s,
        {readerID}));
    const TReaderCateValues limits = GetReaderCateValues(conn, readerID);
    // The open loans are counted after the reader is locked. With a limit of 5 and 5 open loans,
    // the next loan is refused. A category whose limit is 0 refuses even a reader with no loans,
    // since 0 >= 0.
    if (open >= limits.LimitBooksCount)
        return TDeskOutcome::LimitReached;

    const QDateTime now = GetServerNow(conn);
    // The WHERE repeats the state check, so a copy whose state changed since the read affects no
    // row and the loan ends as NotLendable.
    if (conn.Execute(u"UPDATE Copies_tab SET BookState = ? WHERE CopyID = ? AND BookState = ?"_s,
                     {LentOut, copyID, Lendable})
        != 1)
        return TDeskOutcome::NotLendable;
    try {
        // The due date comes from the same server time as the loan date and time, using the limits
        // read above.
        conn.Execute(u"INSERT INTO LoanList_tab(CopyID, BookID, ReaderID, LoanDate, LoanTime,"
                     "ShouldReturnDate, LoanOperator)VALUES(?, ?, ?, ?, ?, ?, ?)"_s,
                     {copyID, copy.bookID, readerID, dateText(now.date()), timeText(now),
                      dateText(LoanDueDate(now, limits.LimitDays)), userCode});
    } catch (const TDbError &e) {
        // The database's own guard: the copy has an open loan already.
        if (e.kind() == TDbErrorKind::Duplicate)
            return TDeskOutcome::NotLendable;
        // Any database error other than a duplicate is rethrown and the transaction is left
        // uncommitted.
        throw;
    }
    if (!moveLoanCount(conn, copy.bookID, +1))
        return TDeskOutcome::TitleGone;
    transaction.Commit();
    return TDeskOutcome::Done;
}

TDeskOutcome ReturnCopy(TDurEzeConn &conn, int copyID, int readerID, const QString &userCode)
{
    TTransaction transaction(conn);
    const TLockedCopy copy = lockCopy(conn, copyID);
    if (!copy.found)
        return TDeskOutcome::CopyGone;
    // Only the loan's key is needed here; the renewal count is ignored on a return.
    const int loanID = lockOpenLoan(conn, copyID, readerID).first;
    if (loanID == 0)
        return TDeskOutcome::NotBorrowed;
    if (!titleExists(conn, copy.bookID))
        return TDeskOutcome::TitleGone;

    const QDateTime now = GetServerNow(conn);
    // IsReturn = 0 in the WHERE means a loan that has already been closed affects no row and the
    // result is NotBorrowed.
    if (conn.Execute(u"UPDATE LoanList_tab SET IsReturn = 1, FactReturnDate = ?, FactReturnTime = ?,"
                     " ReturnOperator = ? WHERE LoanListID = ? AND IsReturn = 0"_s,
                     {dateText(now.date()), timeText(now), userCode, loanID})
        != 1)
        return TDeskOutcome::NotBorrowed;
    // The copy goes back to lendable whatever its state was. Its row count isn't checked because
    // the copy row is already locked above.
    conn.Execute(u"UPDATE Copies_tab SET BookState = ? WHERE CopyID = ?"_s, {Lendable, copyID});
    if (!moveLoanCount(conn, copy.bookID, -1))
        return TDeskOutcome::TitleGone;
    transaction.Commit();
    return TDeskOutcome::Done;
}

TDeskOutcome RenewLoan(TDurEzeConn &conn, int copyID, int readerID)
{
    TTransaction transaction(conn);
    if (!lockCopy(conn, copyID).found)
        return TDeskOutcome::CopyGone;
    const auto [loanID, times] = lockOpenLoan(conn, copyID, readerID);
    if (loanID == 0)
        return TDeskOutcome::NotBorrowed;
    const TReaderCateValues limits = GetReaderCateValues(conn, readerID);
    // `times` is the count of renewals so far. With ReLoanTimes 2, a loan renewed once may renew
    // again and a loan renewed twice is refused. A limit of 0 refuses every renewal.
    if (times >= limits.ReLoanTimes)
        return TDeskOutcome::ReLoanLimitReached;

    const QDateTime now = GetServerNow(conn);
    // The new due date counts from the old one, not from today; the
    // condition on the count makes a renewal at another desk meanwhile
    // count against the limit instead of slipping past it.
    const QString due = conn.Dialect().AddDays(u"ShouldReturnDate"_s, limits.ReLoanDays);
    // %1 is replaced with the due expression before binding. The three ? are the renewal date, the
    // loan key and the count that was read, so a count that changed meanwhile affects no row.
    if (conn.Execute(u"UPDATE LoanList_tab SET ShouldReturnDate = %1, "
                     " ReLoanTimes = COALESCE(ReLoanTimes, 0) + 1, ReLoanDate = ?"
                     " WHERE LoanListID = ? AND IsReturn = 0 AND COALESCE(ReLoanTimes, 0) = ?"_s
                         .arg(due),
                     {dateText(now.date()), loanID, times})
        != 1)
        return TDeskOutcome::NotBorrowed;
    transaction.Commit();
    return TDeskOutcome::Done;
}

TDeskOutcome RunBusiness(TBusinessType type, TDurEzeConn &conn, int copyID, int readerID,
                         const QString &userCode)
{
    switch (type) {
    case TBusinessType::Loan: return LendCopy(conn, copyID, readerID, userCode);
    case TBusinessType::Return: return ReturnCopy(conn, copyID, readerID, userCode);
    case TBusinessType::Reloan: return RenewLoan(conn, copyID, readerID);
    }
    // This is reached only for a value outside the enum's three; it writes nothing and reports
    // NotBorrowed.
    return TDeskOutcome::NotBorrowed;
}
