#pragma once

// The rules of the circulation desk, callable without its window: the
// lookups of a copy and a reader, the borrower of a copy, the reader's
// category limits, and the three transactions (loan, return, renewal).
//
// Several desks share one database, so every check that decides a
// transaction runs inside it, after the rows it depends on are locked: the
// copy's row first, then (for a loan) the reader's row, then the loan rows
// and the title's counter, the same order in every transaction so that two
// desks never wait on each other in a circle. On SQLite the transaction
// takes the database's write lock at its start (BEGIN IMMEDIATE), which
// queues the desks; on PostgreSQL the rows are locked with SELECT ... FOR
// UPDATE. Every state change is conditional (a copy goes out only while it
// is '可借', a loan closes or renews only while it is open) and its row
// count is checked, and the database itself refuses a second open loan of
// one copy. A desk that loses a race gets the same message as if it had
// come second, and writes nothing.

#include <QDate>
#include <QList>
#include <QString>

class TDurEzeConn;

// The desk's mode: which transaction the confirm button runs. The value is
// also the index of its pictures and actions.
enum class TBusinessType { Loan = 0, Return = 1, Reloan = 2 };

// "借书(F5)", "还书(F6)", "续借(F7)".
QString BusinessTypeCaption(TBusinessType type);
// The confirm button's caption: "借出此书", "归还此书", "续借此书".
QString BusinessActionCaption(TBusinessType type);
// The question before the action: the caption with a full-width "？".
QString BusinessQuestion(TBusinessType type);

// One item of a lookup's search-field combo.
struct TDeskFindField {
    QString caption;  // what the combo shows
    QString column;   // the key column of the view
    bool exact;       // "=" on the whole text; otherwise the text anywhere
    bool asciiCase = false;  // exact, with A-Z and a-z the same (barcodes)
};
// The book combo's items ("书刊条码", "书刊名称", "输入码", "ISBN/ISSN") and
// the reader combo's ("证卡编号", "读者姓名", "输入码", "读者编号").
const QList<TDeskFindField> &DeskBookFindFields();
const QList<TDeskFindField> &DeskReaderFindFields();

// The one place where a lookup's "contains" becomes SQL: the rows of `view`
// whose `column` holds `text` anywhere ("%" and "_" act as wildcards,
// letters A-Z match either case). Throws TDbError for a text too long to
// search.
QString LookupContainsCondition(const QString &view, const QString &column, const QString &text);

// The statement of a lookup: every row of the view for an empty text (as
// typed, not trimmed); otherwise the rows whose key column of the field
// equals the text (quoted; a barcode up to the case of A-Z, through its
// unique index) or contains it. An index out of range counts as the first
// field.
QString FindCopySql(int fieldIndex, const QString &text);
QString FindReaderSql(int fieldIndex, const QString &text);
// A copy, or a reader, by its key.
QString CopyByIDSql(int copyID);
QString ReaderByIDSql(int readerID);
// The reader's open loans (LoanList_view) and the reader's photo row.
QString ReaderOpenLoansSql(int readerID);
QString ReaderPictureSql(int readerID);

// The reader of the copy's open loan; 0 when the copy is on the shelf.
int GetBorrowerID(TDurEzeConn &conn, int copyID);

// The limits of the reader's category, read afresh at each call. A reader
// without a category, or a value that is empty, counts as 0.
struct TReaderCateValues {
    int LimitBooksCount = 0;
    int LimitDays = 0;
    int ReLoanTimes = 0;
    int ReLoanDays = 0;
};
TReaderCateValues GetReaderCateValues(TDurEzeConn &conn, int readerID);
// One of the four limits by its column name; any other name throws.
int GetReaderCateValue(TDurEzeConn &conn, int readerID, const QString &column);

// The key of the open loan of the copy by the reader; 0 when there is none.
int FindOpenLoan(TDurEzeConn &conn, int copyID, int readerID);

// The due date of a loan made `now` with the category's LimitDays: the
// calendar date, whatever the time of day.
QDate LoanDueDate(const QDateTime &now, int limitDays);

// What a desk transaction ended with. Everything except Done wrote nothing.
enum class TDeskOutcome {
    Done,
    NotLendable,         // "该书刊为不可借状态。" (also a loan lost to another desk)
    LimitReached,        // "该读者借书数量已到限额。"
    NotBorrowed,         // "该读者未借阅该书刊。"
    ReLoanLimitReached,  // "该读者可续借次数已到限额。"
    CopyGone,            // the copy was deleted meanwhile
    TitleGone,           // the copy's title has no row any more
    ReaderGone,          // the reader was deleted meanwhile
};
// The warning the desk shows for an outcome; empty for Done.
QString DeskOutcomeMessage(TDeskOutcome outcome);

// The three transactions, by the operator `userCode`, with the date and
// time of the database's clock. Database failures throw TDbError after the
// transaction rolled back.
TDeskOutcome LendCopy(TDurEzeConn &conn, int copyID, int readerID, const QString &userCode);
TDeskOutcome ReturnCopy(TDurEzeConn &conn, int copyID, int readerID, const QString &userCode);
TDeskOutcome RenewLoan(TDurEzeConn &conn, int copyID, int readerID);
// The transaction of the business type.
TDeskOutcome RunBusiness(TBusinessType type, TDurEzeConn &conn, int copyID, int readerID,
                         const QString &userCode);
