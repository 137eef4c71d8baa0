#include "Dialect.h"

#include "DbError.h"
#include "ValidText.h"
#include "TextFold.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using Schema::Column;
using Schema::ColumnType;

namespace {

QString columnDefault(const Column &c)
{
    if (!c.defaultValue.isValid())
        return {};
    if (c.isText())
        return u" DEFAULT "_s + QuotedStr(c.defaultValue.toString());
    return u" DEFAULT "_s + c.defaultValue.toString();
}

class TSqliteDialect final : public TDialect
{
public:
    DatabaseKind Kind() const override { return DatabaseKind::SQLite; }
    QString KindText() const override { return u"SQLite"_s; }
    QString DriverName() const override { return u"QSQLITE"_s; }

    QStringList SessionSetup(bool readOnly) const override
    {
        // The default page cache (2 MB) holds too little of a large
        // catalogue: a search that looks up a few thousand rows would read
        // each page from the file again every time.
        const QString cache = u"PRAGMA cache_size = -65536"_s;
        // WAL lets the public catalogue read while the staff program writes.
        // A reader takes the file's journal mode as it is (switching it is
        // a write), and query_only refuses writes even where the file's
        // permissions would allow them.
        if (readOnly)
            return {u"PRAGMA query_only = ON"_s, cache};
        return {u"PRAGMA journal_mode = WAL"_s, cache};
    }
    // The connection waits through its own busy handler (TSqliteGuard),
    // which this pragma would replace with SQLite's.
    QString LockTimeoutSql(int) const override { return {}; }
    QString BeginTransactionSql() const override { return u"BEGIN IMMEDIATE"_s; }
    QString RowLockSuffix() const override { return {}; }
    bool NullsSortFirst() const override { return true; }
    QString LockAgainstWritesSql(const QString &) const override { return {}; }
    QString CurrentDateTimeSql() const override { return {}; }
    QString AddDays(const QString &dateExpr, int days) const override
    {
        return u"date(%1, '%2%3 days')"_s.arg(dateExpr, days < 0 ? u""_s : u"+"_s)
            .arg(days);
    }
    QString EmptyTableSql(const QString &table) const override
    {
        return u"DELETE FROM "_s + table;
    }
    bool EmptyingRunsRowTriggers() const override { return true; }

    // SQLite's own LIKE already folds ASCII letters only, and unlike
    // UPPER(col) it can use an index made with COLLATE NOCASE.
    QString LikeSql(const QString &expr, const QString &quotedPattern,
                    bool negate) const override
    {
        return expr + (negate ? u" NOT LIKE "_s : u" LIKE "_s) + quotedPattern
               + u" ESCAPE '\\'"_s;
    }

    QStringList TreeGuardSql(const Schema::TreeGuard &g) const override
    {
        // RAISE(ABORT) ends the statement; its message is the program's own.
        const QString orphan =
            u" WHEN NEW.%1 <> 0 AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3 = NEW.%1)"
            " BEGIN SELECT RAISE(ABORT, %4); END"_s.arg(g.parent, g.table, g.key,
                                                        QuotedStr(g.noParentMessage));
        return {
            u"CREATE TRIGGER IF NOT EXISTS %1_KeepChildren_tr BEFORE DELETE ON %2"
            " WHEN EXISTS (SELECT 1 FROM %2 WHERE %3 = OLD.%4)"
            " BEGIN SELECT RAISE(ABORT, %5); END"_s.arg(g.name, g.table, g.parent, g.key,
                                                        QuotedStr(g.hasChildrenMessage)),
            u"CREATE TRIGGER IF NOT EXISTS %1_ParentOnInsert_tr BEFORE INSERT ON %2"_s.arg(g.name, g.table) + orphan,
            u"CREATE TRIGGER IF NOT EXISTS %1_ParentOnUpdate_tr BEFORE UPDATE OF %2 ON %3"_s.arg(g.name, g.parent, g.table)
                + orphan,
        };
    }

    QStringList LoanTallySql(const Schema::LoanTally &t) const override
    {
        // An UPDATE OF the counted columns moves the loan from its old year
        // and key to the new ones; a count that drops to 0 takes its row.
        const auto add = [&](const QString &row) {
            return u"INSERT INTO %1 (LoanYear, %2, LoanCount) SELECT %3, %4.%2, 1"
                   " WHERE %4.LoanDate IS NOT NULL AND %4.%2 IS NOT NULL"
                   " ON CONFLICT (LoanYear, %2) DO UPDATE SET LoanCount = LoanCount + 1;"_s
                .arg(t.table, t.key, YearOf(row + u".LoanDate"_s), row);
        };
        const QString takeOld =
            u"UPDATE %1 SET LoanCount = LoanCount - 1 WHERE LoanYear = %3 AND %2 = OLD.%2;"
            " DELETE FROM %1 WHERE LoanYear = %3 AND %2 = OLD.%2 AND LoanCount <= 0;"_s
                .arg(t.table, t.key, YearOf(u"OLD.LoanDate"_s));
        return {
            u"CREATE TRIGGER IF NOT EXISTS %1_Insert_tr AFTER INSERT ON LoanList_tab BEGIN %2 END"_s
                .arg(t.table, add(u"NEW"_s)),
            u"CREATE TRIGGER IF NOT EXISTS %1_Delete_tr AFTER DELETE ON LoanList_tab BEGIN %2 END"_s
                .arg(t.table, takeOld),
            u"CREATE TRIGGER IF NOT EXISTS %1_Update_tr AFTER UPDATE OF LoanDate, %2 ON LoanList_tab"
            " BEGIN %3 %4 END"_s.arg(t.table, t.key, takeOld, add(u"NEW"_s)),
        };
    }
    QString YearOf(const QString &dateExpr) const override
    {
        return u"CAST(SUBSTR(%1, 1, 4) AS INTEGER)"_s.arg(dateExpr);
    }

    QString ColumnTypeSql(const Column &c) const override
    {
        switch (c.type) {
        case ColumnType::Key: return u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
        case ColumnType::String: return u"VARCHAR(%1)"_s.arg(c.size);
        case ColumnType::Integer: return u"INTEGER"_s;
        case ColumnType::SmallInt: return u"SMALLINT"_s;
        case ColumnType::Boolean: return u"SMALLINT"_s;
        // ISO text; the check keeps anything else out of date columns.
        case ColumnType::Date:
            return u"TEXT CHECK (%1 IS NULL OR %1 GLOB "
                   "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]*')"_s.arg(c.name);
        case ColumnType::Money: return u"NUMERIC(19,4)"_s;
        case ColumnType::Memo: return u"TEXT"_s;
        case ColumnType::Blob: return u"BLOB"_s;
        }
        return {};
    }
};

class TPostgresDialect final : public TDialect
{
public:
    DatabaseKind Kind() const override { return DatabaseKind::PostgreSQL; }
    QString KindText() const override { return u"PostgreSQL"_s; }
    QString DriverName() const override { return u"QPSQL"_s; }

    QStringList SessionSetup(bool readOnly) const override
    {
        QStringList sql{u"SET client_encoding TO 'UTF8'"_s, u"SET datestyle TO ISO, YMD"_s,
                        // A backslash in a literal is an ordinary character.
                        u"SET standard_conforming_strings TO on"_s,
                        // Starting parallel workers takes tens of milliseconds:
                        // worth it for a read of a whole large table, not for
                        // the few thousand rows a search looks up.
                        u"SET parallel_setup_cost TO 20000"_s};
        if (readOnly)
            sql.append(u"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"_s);
        return sql;
    }
    QString LockTimeoutSql(int milliseconds) const override
    {
        return u"SET lock_timeout = %1"_s.arg(milliseconds);
    }
    QString BeginTransactionSql() const override { return u"BEGIN"_s; }
    QString RowLockSuffix() const override { return u" FOR UPDATE"_s; }
    bool NullsSortFirst() const override { return false; }
    // SHARE mode waits for transactions that are writing the table and holds
    // off new writers: without a foreign key, a row lock on the referred row
    // alone would not stop another workstation adding a reference to it.
    QString LockAgainstWritesSql(const QString &table) const override
    {
        return u"LOCK TABLE %1 IN SHARE MODE"_s.arg(table);
    }
    QString CurrentDateTimeSql() const override { return u"SELECT LOCALTIMESTAMP"_s; }
    QString AddDays(const QString &dateExpr, int days) const override
    {
        return u"(%1 + %2)"_s.arg(dateExpr).arg(days);
    }
    QString EmptyTableSql(const QString &table) const override
    {
        return u"TRUNCATE TABLE "_s + table;
    }
    bool EmptyingRunsRowTriggers() const override { return false; }

    // ILIKE under the "C" collation folds ASCII letters only, as SQLite
    // does, where the database's own C.UTF-8 would fold every script; and a
    // prefix without letters (most Chinese titles) can still use a "C" or
    // text_pattern_ops index, which UPPER(col) never can.
    QString LikeSql(const QString &expr, const QString &quotedPattern,
                    bool negate) const override
    {
        // ILIKE lowers each value it tests, which halves the speed of a
        // scan; a pattern without an ASCII letter has nothing to fold.
        const bool fold = std::any_of(quotedPattern.begin(), quotedPattern.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        });
        return expr + (negate ? u" NOT "_s : u" "_s) + (fold ? u"ILIKE "_s : u"LIKE "_s) + quotedPattern
               + u" COLLATE \"C\" ESCAPE '\\'"_s;
    }

    QStringList TreeGuardSql(const Schema::TreeGuard &g) const override
    {
        // The parent's row is held (KEY SHARE) until the commit, so a
        // workstation deleting it meanwhile waits and then finds the child.
        // Messages go out with SQLSTATE P0001, which the connection reads as
        // the program's own words.
        return {
            u"CREATE OR REPLACE FUNCTION %1_keep_children() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            " IF EXISTS (SELECT 1 FROM %2 WHERE %3 = OLD.%4) THEN RAISE EXCEPTION %5; END IF;"
            " RETURN OLD; END $$"_s.arg(g.name, g.table, g.parent, g.key, QuotedStr(g.hasChildrenMessage)),
            u"CREATE OR REPLACE TRIGGER %1_KeepChildren_tr BEFORE DELETE ON %2"
            " FOR EACH ROW EXECUTE FUNCTION %1_keep_children()"_s.arg(g.name, g.table),
            u"CREATE OR REPLACE FUNCTION %1_parent_exists() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            " IF NEW.%2 <> 0 THEN PERFORM 1 FROM %3 WHERE %4 = NEW.%2 FOR KEY SHARE;"
            " IF NOT FOUND THEN RAISE EXCEPTION %5; END IF; END IF;"
            " RETURN NEW; END $$"_s.arg(g.name, g.parent, g.table, g.key, QuotedStr(g.noParentMessage)),
            u"CREATE OR REPLACE TRIGGER %1_Parent_tr BEFORE INSERT OR UPDATE OF %2 ON %3"
            " FOR EACH ROW EXECUTE FUNCTION %1_parent_exists()"_s.arg(g.name, g.parent, g.table),
        };
    }

    QStringList LoanTallySql(const Schema::LoanTally &t) const override
    {
        // Row triggers do not see a TRUNCATE (how a table is emptied here):
        // the tally is emptied with it.
        return {
            u"CREATE OR REPLACE FUNCTION %1_count() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            " IF TG_OP <> 'INSERT' AND OLD.LoanDate IS NOT NULL AND OLD.%2 IS NOT NULL THEN"
            " UPDATE %1 SET LoanCount = LoanCount - 1 WHERE LoanYear = %3 AND %2 = OLD.%2;"
            " DELETE FROM %1 WHERE LoanYear = %3 AND %2 = OLD.%2 AND LoanCount <= 0;"
            " END IF;"
            " IF TG_OP <> 'DELETE' AND NEW.LoanDate IS NOT NULL AND NEW.%2 IS NOT NULL THEN"
            " INSERT INTO %1 (LoanYear, %2, LoanCount) VALUES (%4, NEW.%2, 1)"
            " ON CONFLICT (LoanYear, %2) DO UPDATE SET LoanCount = %1.LoanCount + 1;"
            " END IF;"
            " RETURN NULL; END $$"_s.arg(t.table, t.key, YearOf(u"OLD.LoanDate"_s), YearOf(u"NEW.LoanDate"_s)),
            u"CREATE OR REPLACE TRIGGER %1_tr AFTER INSERT OR DELETE OR UPDATE OF LoanDate, %2"
            " ON LoanList_tab FOR EACH ROW EXECUTE FUNCTION %1_count()"_s.arg(t.table, t.key),
            u"CREATE OR REPLACE FUNCTION %1_clear() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            " TRUNCATE TABLE %1; RETURN NULL; END $$"_s.arg(t.table),
            u"CREATE OR REPLACE TRIGGER %1_Truncate_tr AFTER TRUNCATE ON LoanList_tab"
            " FOR EACH STATEMENT EXECUTE FUNCTION %1_clear()"_s.arg(t.table),
        };
    }
    QString YearOf(const QString &dateExpr) const override
    {
        return u"CAST(EXTRACT(YEAR FROM %1) AS INTEGER)"_s.arg(dateExpr);
    }

    QString ColumnTypeSql(const Column &c) const override
    {
        switch (c.type) {
        case ColumnType::Key: return u"INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s;
        case ColumnType::String: return u"VARCHAR(%1)"_s.arg(c.size);
        case ColumnType::Integer: return u"INTEGER"_s;
        case ColumnType::SmallInt: return u"SMALLINT"_s;
        case ColumnType::Boolean: return u"SMALLINT"_s;
        case ColumnType::Date: return u"DATE"_s;
        case ColumnType::Money: return u"NUMERIC(19,4)"_s;
        case ColumnType::Memo: return u"TEXT"_s;
        case ColumnType::Blob: return u"BYTEA"_s;
        }
        return {};
    }
};

} // namespace

QString TDialect::BaseWhereClause() const
{
    return u" WHERE \r/*Filter*/ 1=1 "_s;
}

QString TDialect::FilterMarker() const
{
    return u"/*FILTER*/"_s;
}

QString TDialect::LikeCondition(const QString &expr, const QString &text, TLikeMatch match,
                                bool wildcards, bool negate) const
{
    if (text.size() > MaxSearchTextLength)
        throw TDbError(u"查找的内容太长，请不要超过 %1 个字。"_s.arg(MaxSearchTextLength));
    QString pattern = text;
    pattern.replace(u'\\', u"\\\\"_s);
    if (!wildcards)
        pattern.replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
    if (match == TLikeMatch::EndsWith || match == TLikeMatch::Contains)
        pattern.prepend(u'%');
    if (match == TLikeMatch::StartsWith || match == TLikeMatch::Contains)
        pattern.append(u'%');
    return LikeSql(expr, QuotedStr(pattern), negate);
}

QString TDialect::DateLiteral(const QDateTime &value) const
{
    const bool withTime = value.time().isValid() && value.time() != QTime(0, 0);
    return QuotedStr(value.toString(withTime ? u"yyyy-MM-dd HH:mm:ss"_s : u"yyyy-MM-dd"_s));
}

QStringList TDialect::CreateTableSql(const Schema::Table &t) const
{
    QStringList defs;
    for (const Column &c : t.columns) {
        QString def = c.name + u' ' + ColumnTypeSql(c) + columnDefault(c);
        if (c.type == ColumnType::Boolean)
            def += u" CHECK (%1 IN (0, 1))"_s.arg(c.name);
        defs.append(def);
    }
    return {u"CREATE TABLE %1 (\n  %2\n)"_s.arg(t.name, defs.join(u",\n  "_s))};
}

QString TDialect::CreateViewSql(const Schema::View &v) const
{
    QStringList cols;
    for (const Schema::ViewColumn &vc : v.columns) {
        const QString expr = vc.expression.isEmpty() ? vc.alias + u'.' + vc.column.name
                                                     : vc.expression;
        cols.append(expr + u" AS "_s + vc.column.name);
    }
    return u"CREATE VIEW %1 AS\nSELECT %2\n%3"_s.arg(v.name, cols.join(u",\n  "_s), v.fromClause);
}

QString TDialect::CreateIndexSql(const Schema::Index &ix) const
{
    QStringList expressions;
    for (const QString &e : ix.expressions)
        expressions.append(IndexExpressionSql(Kind(), e));
    QString sql = u"CREATE %1INDEX %2 ON %3 (%4)"_s.arg(ix.unique ? u"UNIQUE "_s : QString(),
                                                        ix.name, ix.table,
                                                        expressions.join(u", "_s));
    if (!ix.where.isEmpty())
        sql += u" WHERE "_s + ix.where;
    return sql;
}

QStringList TDialect::SchemaSql() const
{
    QStringList out;
    for (const Schema::Table &t : Schema::Tables())
        out += CreateTableSql(t);
    for (const Schema::View &v : Schema::Views())
        out += CreateViewSql(v);
    for (const Schema::Index &ix : Schema::Indexes())
        out += CreateIndexSql(ix);
    for (const Schema::TreeGuard &g : Schema::TreeGuards())
        out += TreeGuardSql(g);
    for (const Schema::LoanTally &t : Schema::LoanTallies())
        out += LoanTallySql(t);
    return out;
}

QString TDialect::LoanTallyFillSql(const Schema::LoanTally &t) const
{
    return u"INSERT INTO %1 (LoanYear, %2, LoanCount) SELECT %3, %2, COUNT(*) FROM LoanList_tab"
           " WHERE LoanDate IS NOT NULL AND %2 IS NOT NULL GROUP BY %3, %2"_s
        .arg(t.table, t.key, YearOf(u"LoanDate"_s));
}

std::unique_ptr<TDialect> MakeDialect(DatabaseKind kind)
{
    if (kind == DatabaseKind::PostgreSQL)
        return std::make_unique<TPostgresDialect>();
    return std::make_unique<TSqliteDialect>();
}

QString QuotedStr(const QString &value)
{
    RequireValidText(value);
    QString out = value;
    out.replace(u'\'', u"''"_s);
    return u'\'' + out + u'\'';
}
