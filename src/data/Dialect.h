#pragma once

// Everything that differs between the database kinds lives behind this one
// interface; the rest of the program writes SQL that both kinds accept and
// asks the process-wide dialect for the few pieces that differ.

#include "Schema.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlDatabase;

enum class DatabaseKind { SQLite, PostgreSQL };

// Where a person's search text must stand in the searched value.
enum class TLikeMatch { Whole, StartsWith, EndsWith, Contains };

// The longest text a search takes. Longer texts are refused with the
// program's own message: the database kinds have pattern limits of their
// own (SQLite stops at 50,000 bytes with a raw error), and no column worth
// searching holds more.
inline constexpr int MaxSearchTextLength = 1000;

class TDialect
{
public:
    virtual ~TDialect() = default;

    virtual DatabaseKind Kind() const = 0;
    virtual QString KindText() const = 0;   // the `DatabaseKindText`
    virtual QString DriverName() const = 0; // the QtSql driver

    // Statements run right after the connection opens; a read-only session
    // (the public catalogue) changes nothing in the database and refuses
    // every write.
    virtual QStringList SessionSetup(bool readOnly) const = 0;
    // How long a statement waits for another connection's lock before it
    // fails as busy: the same bound on both kinds.
    virtual QString LockTimeoutSql(int milliseconds) const = 0;
    // Starts a write transaction. SQLite takes the write lock at once, so two
    // writers queue on the busy timeout instead of failing halfway.
    virtual QString BeginTransactionSql() const = 0;
    // What a deletion that must not race with a new reference adds inside
    // its transaction: the suffix that locks the selected row, and the
    // statement that keeps other writers out of a referring table until the
    // commit (none on SQLite, where the transaction already holds the
    // database's write lock).
    virtual QString RowLockSuffix() const = 0;
    virtual QString LockAgainstWritesSql(const QString &table) const = 0;
    // Where an ascending ORDER BY puts NULLs (a descending one the other
    // way): first on SQLite, last on PostgreSQL.
    virtual bool NullsSortFirst() const = 0;

    // The WHERE suffix of every base SELECT: " WHERE " CR marker-line " ".
    QString BaseWhereClause() const;
    // The line prefix that the grids' filter row rewrites (compared
    // without regard to letter case).
    QString FilterMarker() const;

    // SQL that yields the database's current date and time; empty when the
    // workstation clock is the reference.
    virtual QString CurrentDateTimeSql() const = 0;
    // A date (and its time of day when that is not midnight) as an SQL literal.
    QString DateLiteral(const QDateTime &value) const;
    // A date column plus N days.
    virtual QString AddDays(const QString &dateExpr, int days) const = 0;
    // Empties a table.
    virtual QString EmptyTableSql(const QString &table) const = 0;
    // True when emptying a table runs its row triggers once per row (SQLite's
    // DELETE), false when they do not see it (PostgreSQL's TRUNCATE).
    virtual bool EmptyingRunsRowTriggers() const = 0;

    // Every search a person types (query builder, filter row, find boxes,
    // lookups) becomes SQL here, so both kinds give the same rows: ASCII
    // letters match without regard to case (other letters as typed, which
    // is how SQLite folds), a backslash is an ordinary character, and "%"
    // and "_" are wildcards only with `wildcards`. `negate` gives NOT LIKE.
    // Throws TDbError for a text longer than MaxSearchTextLength or one
    // QuotedStr refuses.
    QString LikeCondition(const QString &expr, const QString &text, TLikeMatch match,
                          bool wildcards, bool negate = false) const;

    // DDL from the schema definition.
    virtual QString ColumnTypeSql(const Schema::Column &c) const = 0;
    QStringList CreateTableSql(const Schema::Table &t) const;
    QString CreateViewSql(const Schema::View &v) const;
    QString CreateIndexSql(const Schema::Index &ix) const;
    // The triggers that keep a tree whole.
    virtual QStringList TreeGuardSql(const Schema::TreeGuard &g) const = 0;
    // The triggers that keep a loan tally, and the statement that counts it
    // afresh from the loans into its empty table.
    virtual QStringList LoanTallySql(const Schema::LoanTally &t) const = 0;
    QString LoanTallyFillSql(const Schema::LoanTally &t) const;
    // The calendar year of a date column, as an integer.
    virtual QString YearOf(const QString &dateExpr) const = 0;
    QStringList SchemaSql() const;  // every table, view, index, guard and tally, in order

protected:
    // `expr` matched against a quoted pattern whose escape character is a
    // backslash, ASCII letters folded.
    virtual QString LikeSql(const QString &expr, const QString &quotedPattern,
                            bool negate) const = 0;
};

// The dialect of a kind.
std::unique_ptr<TDialect> MakeDialect(DatabaseKind kind);

// The one quoting function for values that reach SQL text: an SQL string
// literal with inner single quotes doubled. Throws TDbError on text no
// literal carries safely (see ValidText.h).
QString QuotedStr(const QString &value);
