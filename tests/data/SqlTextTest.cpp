// Reading SQL text and writing a list's statement, without a database: where
// a statement's trailing ORDER BY and its source are whatever its literals,
// quoted names and comments hold, and what the list query writes for the
// filter row, named conditions, sort, count and sums.

#include "data/ListQuery.h"
#include "data/SqlText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SqlText, ShapeOfAStatement)
{
    struct Case {
        QString sql;
        QString order;  // the trailing ORDER BY onwards; empty for none
        bool limited = false;
        bool aggregated = false;
        QString source;
    };
    const QList<Case> cases{
        {u"SELECT * FROM Books_view WHERE \r/*Filter*/ 1=1 ORDER BY BookName;"_s,
         u"ORDER BY BookName"_s, false, false, u"Books_view"_s},
        {u"SELECT * FROM (SELECT * FROM T ORDER BY A) x"_s, {}, false, false, {}},
        // Inside literals, quoted names and comments nothing counts.
        {u"SELECT 'ORDER BY' AS x FROM T -- ORDER BY B"_s, {}, false, false, u"T"_s},
        {u"SELECT 'it''s' FROM T /* ORDER BY B */"_s, {}, false, false, u"T"_s},
        {u"SELECT \"ORDER BY\" FROM T"_s, {}, false, false, u"T"_s},
        {u"SELECT `order by` FROM T"_s, {}, false, false, u"T"_s},
        {u"SELECT [ORDER BY] FROM T"_s, {}, false, false, u"T"_s},
        {u"SELECT $$ ORDER BY ' $$ FROM T"_s, {}, false, false, u"T"_s},
        {u"SELECT $tag$ it's $ ORDER BY $tag$ FROM T ORDER BY 1"_s, u"ORDER BY 1"_s, false, false, u"T"_s},
        // "$" inside a word or before digits is no quote.
        {u"SELECT a$b FROM T ORDER BY a$b"_s, u"ORDER BY a$b"_s, false, false, u"T"_s},
        {u"SELECT * FROM T WHERE A = $1 ORDER BY A"_s, u"ORDER BY A"_s, false, false, u"T"_s},
        {u"SELECT * FROM T ORDER BY A LIMIT 5"_s, u"ORDER BY A LIMIT 5"_s, true, false, u"T"_s},
        {u"SELECT * FROM A JOIN B ON A.x = B.x"_s, {}, false, false, {}},
        {u"SELECT * FROM A, B"_s, {}, false, false, {}},
        {u"SELECT * FROM [Order Details] ORDER BY A"_s, u"ORDER BY A"_s, false, false, {}},
        {u"SELECT DISTINCT x FROM T"_s, {}, false, true, u"T"_s},
        {u"SELECT x FROM T UNION SELECT y FROM U ORDER BY 1"_s, u"ORDER BY 1"_s, false, true, u"T"_s},
        {u"SELECT * FROM T WHERE N = 'x' ORDER BY A, B DESC ; ; "_s, u"ORDER BY A, B DESC"_s, false, false, u"T"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const SqlText::Shape s = SqlText::Analyse(c.sql);
        EXPECT_EQ(s.orderBy < 0 ? QString() : s.text.mid(s.orderBy), c.order);
        EXPECT_EQ(s.limited, c.limited);
        EXPECT_EQ(s.aggregated, c.aggregated);
        EXPECT_EQ(s.source, c.source);
        // Without its order the text loses exactly the trailing ORDER BY,
        // unless a limit of its own needs it.
        const QString rest = s.text.mid(s.withoutOrder().size()).trimmed();
        EXPECT_TRUE(s.text.startsWith(s.withoutOrder()));
        EXPECT_EQ(rest, c.limited ? QString() : c.order);
    }
}

TEST(SqlText, MarkerLine)
{
    struct Case {
        QString sql;
        QString line;  // the marker line; empty when none is found
        QString term;  // the marker's own term; empty for one of another form
    };
    const QList<Case> cases{
        {u"SELECT * FROM T WHERE \r/*Filter*/ 1=1 "_s, u"/*Filter*/ 1=1 "_s, u" 1=1"_s},
        {u"SELECT *\nFROM T\nWHERE\n/*filter*/ (A = ')(') AND B\nORDER BY A"_s,
         u"/*filter*/ (A = ')(') AND B"_s, u" (A = ')(')"_s},
        {u"SELECT * FROM T WHERE\r/*FILTER*/ X=1"_s, u"/*FILTER*/ X=1"_s, {}},
        {u"SELECT * FROM T WHERE A=1 -- /*FILTER*/ 1=1"_s, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const SqlText::MarkerLine m = SqlText::FindMarkerLine(c.sql, u"/*FILTER*/");
        EXPECT_EQ(m.found() ? c.sql.mid(m.start, m.end - m.start) : QString(), c.line);
        const qsizetype termStart = m.start + 10;
        EXPECT_EQ(m.termEnd < 0 ? QString() : c.sql.mid(termStart, m.termEnd - termStart), c.term);
    }
}

TEST(ListQuery, StatementCountAndSums)
{
    const QString base = u"SELECT * FROM Books_view WHERE \r/*Filter*/ 1=1 "_s;
    TListQuery q;
    q.SetBaseSql(base);
    q.SetMarker(u"/*FILTER*/"_s);
    EXPECT_TRUE(q.HasMarkerLine());
    EXPECT_EQ(q.Statement(), base);
    EXPECT_EQ(q.CountStatement(),
              u"SELECT COUNT(*) FROM (\nSELECT * FROM Books_view WHERE \r/*Filter*/ 1=1\n) vm_t"_s);

    // A find joined inside by OR stays in its brackets, on the marker line.
    q.SetCondition(u"find"_s, u"A = 1 OR B = 2"_s);
    EXPECT_EQ(q.Statement(), u"SELECT * FROM Books_view WHERE \r/*Filter*/ 1=1  AND (A = 1 OR B = 2)"_s);
    // The filter row takes the marker's term; the find stays after it.
    q.SetFilterRow(u"TotalCount > 5"_s);
    q.SetCondition(u"tree"_s, u"CateCode LIKE '01%'"_s);
    q.SetSort({{u"BookName"_s, true}, {u"BookID"_s, false}});
    EXPECT_EQ(q.Statement(), u"SELECT * FROM Books_view WHERE \r/*FILTER*/ (TotalCount > 5)"
                             " AND (A = 1 OR B = 2) AND (CateCode LIKE '01%')"
                             "\rORDER BY BookName DESC, BookID"_s);
    // Count and sums cover the same rows, without the order.
    const QString rows = u"SELECT * FROM Books_view WHERE \r/*FILTER*/ (TotalCount > 5)"
                         " AND (A = 1 OR B = 2) AND (CateCode LIKE '01%')"_s;
    EXPECT_EQ(q.CountStatement(), u"SELECT COUNT(*) FROM (\n"_s + rows + u"\n) vm_t"_s);
    EXPECT_EQ(q.SumsStatement({u"TotalCount"_s, u"BookPrice"_s}),
              u"SELECT SUM(vm_t.\"TotalCount\"), SUM(vm_t.\"BookPrice\") FROM (\n"_s + rows
                  + u"\n) vm_t"_s);

    // A name set again keeps its place; an empty condition takes it away.
    q.SetCondition(u"find"_s, u"A = 3"_s);
    q.SetCondition(u"tree"_s, {});
    q.SetFilterRow({});
    q.SetSort({});
    EXPECT_EQ(q.Condition(u"find"_s), u"A = 3"_s);
    EXPECT_EQ(q.Condition(u"tree"_s), QString());
    EXPECT_EQ(q.Statement(), u"SELECT * FROM Books_view WHERE \r/*Filter*/ 1=1  AND (A = 3)"_s);
    q.ClearConditions();
    EXPECT_EQ(q.Statement(), base);
}

TEST(ListQuery, BaseSqlOfOtherForms)
{
    TListQuery q;
    q.SetMarker(u"/*FILTER*/"_s);
    // The base SQL's own order stays last, after the conditions, unless a sort replaces it.
    q.SetBaseSql(u"SELECT * FROM LoanList_view WHERE\r/*Filter*/ 1=1\rORDER BY LoanDate DESC;"_s);
    q.SetCondition(u"find"_s, u"IsReturn = 0"_s);
    EXPECT_EQ(q.Statement(), u"SELECT * FROM LoanList_view WHERE\r/*Filter*/ 1=1 AND (IsReturn = 0)"
                             "\rORDER BY LoanDate DESC;"_s);
    EXPECT_EQ(q.CountStatement(), u"SELECT COUNT(*) FROM (\nSELECT * FROM LoanList_view WHERE\r"
                                  "/*Filter*/ 1=1 AND (IsReturn = 0)\n) vm_t"_s);
    q.SetSort({{u"ReaderName"_s, false}});
    EXPECT_EQ(q.Statement(), u"SELECT * FROM LoanList_view WHERE\r/*Filter*/ 1=1 AND (IsReturn = 0)"
                             "\rORDER BY ReaderName"_s);

    // Without a marker line the conditions filter the base SQL wrapped.
    q.SetSort({});
    q.SetBaseSql(u"SELECT * FROM T WHERE A = 'x' ORDER BY A"_s);
    EXPECT_FALSE(q.HasMarkerLine());
    q.SetFilterRow(u"C = 2"_s);
    EXPECT_EQ(q.Statement(), u"SELECT * FROM (\rSELECT * FROM T WHERE A = 'x'\r) vm_q"
                             " WHERE (C = 2) AND (IsReturn = 0)\rORDER BY A"_s);
    // A limited text is ordered by wrapping it.
    q.SetFilterRow({});
    q.ClearConditions();
    q.SetBaseSql(u"SELECT * FROM T ORDER BY A LIMIT 10"_s);
    q.SetSort({{u"B"_s, false}});
    EXPECT_EQ(q.Statement(), u"SELECT * FROM (\rSELECT * FROM T ORDER BY A LIMIT 10\r) vm_s\rORDER BY B"_s);
}

// The terms of an ORDER BY that a long list can be read by key in: result
// columns by name or position; anything else is read by OFFSET.
TEST(ListQuery, OrderByTerms)
{
    using Items = QList<TOrderByItem>;
    struct Case {
        QString clause;
        std::optional<Items> items;
    };
    const QList<Case> cases{
        {u"ORDER BY Author"_s, Items{{u"Author"_s, 0, false}}},
        {u"order by Author desc, BookID ASC"_s, Items{{u"Author"_s, 0, true}, {u"BookID"_s, 0, false}}},
        {u"ORDER BY FunCate,FunCode"_s, Items{{u"FunCate"_s}, {u"FunCode"_s}}},
        {u"ORDER BY 2 DESC,\r\n\"Book \"\"Name\"\"\"\tDESC"_s,
         Items{{{}, 2, true}, {u"Book \"Name\""_s, 0, true}}},
        {u"ORDER BY [Book Name], `x`"_s, Items{{u"Book Name"_s}, {u"x"_s}}},
        {u"ORDER BY b.Author"_s, std::nullopt},
        {u"ORDER BY \"b\".\"Author\""_s, std::nullopt},
        {u"ORDER BY CASE WHEN ItemCode IS NULL THEN 0 ELSE 1 END, ItemCode"_s, std::nullopt},
        {u"ORDER BY COALESCE(Author, '')"_s, std::nullopt},
        {u"ORDER BY Author COLLATE NOCASE"_s, std::nullopt},
        {u"ORDER BY Author NULLS FIRST"_s, std::nullopt},
        {u"ORDER BY 'Author'"_s, std::nullopt},
        {u"ORDER BY 0"_s, std::nullopt},
        {u"ORDER BY Author, "_s, std::nullopt},
        {u"ORDER BY Author -- last"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clause.toStdString());
        EXPECT_EQ(ParseOrderBy(c.clause), c.items);
    }
}

// The condition for the rows after a row: every NULL placement and
// direction, several columns, each condition led by a range an index can
// start from, and NULLs that follow every value read as a second part.
TEST(ListQuery, KeysetConditions)
{
    using B = QList<TKeysetBranch>;
    // Author and type are nullable, the key is not; `nullsFirst` as the
    // kind puts them for the term's direction.
    const auto term = [](const char *expr, bool descending, bool nullsFirst, bool nullable = true) {
        return TOrderTerm{QString::fromLatin1(expr), descending, nullsFirst, nullable};
    };
    const TOrderTerm key = term("k", false, true, false);
    const QVariant null;
    struct Case {
        const char *name;
        QList<TOrderTerm> terms;
        QVariantList values;
        B expected;
    };
    const QList<Case> cases{
        {"key alone", {key}, {7}, B{{u"k > ?"_s, {7}}}},
        {"key descending", {term("k", true, false, false)}, {7}, B{{u"k < ?"_s, {7}}}},
        {"NULLs first, a value: one row comparison",
         {term("a", false, true), key}, {u"Lu"_s, 7}, B{{u"(a, k) > (?, ?)"_s, {u"Lu"_s, 7}}}},
        {"NULLs last, a value: then every NULL",
         {term("a", false, false), key}, {u"Lu"_s, 7},
         B{{u"(a, k) > (?, ?)"_s, {u"Lu"_s, 7}}, {u"a IS NULL"_s, {}}}},
        {"NULLs first, at a NULL: the rest of the NULLs, then every value",
         {term("a", false, true), key}, {null, 7},
         B{{u"a IS NULL AND k > ?"_s, {7}}, {u"a IS NOT NULL"_s, {}}}},
        {"NULLs last, at a NULL: the rest of the NULLs",
         {term("a", false, false), key}, {null, 7}, B{{u"a IS NULL AND k > ?"_s, {7}}}},
        {"descending, NULLs last",
         {term("a", true, false), key}, {u"Lu"_s, 7},
         B{{u"a <= ? AND (a < ? OR (a = ? AND k > ?))"_s, {u"Lu"_s, u"Lu"_s, u"Lu"_s, 7}},
           {u"a IS NULL"_s, {}}}},
        {"descending with the key descending",
         {term("a", true, true), term("k", true, true, false)}, {u"Lu"_s, 7},
         B{{u"(a, k) < (?, ?)"_s, {u"Lu"_s, 7}}}},
        {"a nullable second column, NULLs last",
         {term("a", false, true), term("b", true, false), key}, {u"Lu"_s, u"图书"_s, 7},
         B{{u"a >= ? AND (a > ? OR (a = ? AND ((b < ? OR b IS NULL) OR (b = ? AND k > ?))))"_s,
            {u"Lu"_s, u"Lu"_s, u"Lu"_s, u"图书"_s, u"图书"_s, 7}}}},
        {"a nullable second column at a NULL, NULLs last",
         {term("a", false, true), term("b", true, false), key}, {u"Lu"_s, null, 7},
         B{{u"a >= ? AND (a > ? OR (a = ? AND (b IS NULL AND k > ?)))"_s,
            {u"Lu"_s, u"Lu"_s, u"Lu"_s, 7}}}},
        {"a nullable second column at a NULL, NULLs first",
         {term("a", false, true), term("b", false, true), key}, {u"Lu"_s, null, 7},
         B{{u"a >= ? AND (a > ? OR (a = ? AND (b IS NOT NULL OR (b IS NULL AND k > ?))))"_s,
            {u"Lu"_s, u"Lu"_s, u"Lu"_s, 7}}}},
        {"read backwards: every term reversed",
         {term("a", false, false).Reversed(), key.Reversed()}, {u"Lu"_s, 7},
         B{{u"(a, k) < (?, ?)"_s, {u"Lu"_s, 7}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeysetAfter(c.terms, c.values), c.expected);
    }
}

} // namespace
