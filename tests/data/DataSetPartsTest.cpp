// The parts a dataset is built from, without a database: what it reads from
// its SQL text, how field values are checked and converted, the row cache,
// the statements a write sends, and the client-side filter.

#include "data/ClientFilter.h"
#include "data/SqlText.h"
#include "data/DbError.h"
#include "data/FieldValue.h"
#include "data/RowCache.h"
#include "data/WriteStatements.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace Qt::StringLiterals;
using Schema::Column;
using Schema::ColumnType;

namespace {

// Each case pairs a statement with what SqlText::Analyse must report: the text with a trailing
// ORDER BY removed, whether it is limited, whether GROUP BY or DISTINCT makes it an aggregate, and
// the one table it reads.
TEST(SqlTextShape, WhatTheDataSetReadsOfItsStatement)
{
    struct Case {
        QString sql;
        // The first case loses " ORDER BY BookName;", semicolon included. An ORDER BY inside
        // quotes, a comment, parentheses or a quoted identifier stays, and so does one that a
        // LIMIT follows.
        QString withoutOrder;
        bool limited;
        bool aggregated;
        // Left empty when the FROM clause has a join, a comma list or a subquery, since no single
        // table can be named.
        QString source;
    };
    const QList<Case> cases = {
        {u"SELECT * FROM Books_view WHERE \r/*Filter*/ 1=1 ORDER BY BookName;"_s,
         u"SELECT * FROM Books_view WHERE \r/*Filter*/ 1=1"_s, false, false, u"Books_view"_s},
        {u"SELECT * FROM Books_tab"_s, u"SELECT * FROM Books_tab"_s, false, false, u"Books_tab"_s},
        // Words in brackets, quotes and comments do not count.
        {u"SELECT * FROM Books_tab WHERE BookName = 'x ORDER BY y' -- ORDER BY z"_s,
         u"SELECT * FROM Books_tab WHERE BookName = 'x ORDER BY y' -- ORDER BY z"_s, false, false,
         u"Books_tab"_s},
        {u"SELECT * FROM Books_tab WHERE BookID IN (SELECT BookID FROM Copies_tab ORDER BY 1)"_s,
         u"SELECT * FROM Books_tab WHERE BookID IN (SELECT BookID FROM Copies_tab ORDER BY 1)"_s,
         false, false, u"Books_tab"_s},
        {u"SELECT \"ORDER\" FROM Books_tab"_s, u"SELECT \"ORDER\" FROM Books_tab"_s, false, false,
         u"Books_tab"_s},
        // An order that a limit depends on stays.
        {u"SELECT * FROM Books_tab ORDER BY BookID DESC LIMIT 5"_s,
         u"SELECT * FROM Books_tab ORDER BY BookID DESC LIMIT 5"_s, true, false, u"Books_tab"_s},
        {u"SELECT BookType, COUNT(*) FROM Books_tab GROUP BY BookType"_s,
         u"SELECT BookType, COUNT(*) FROM Books_tab GROUP BY BookType"_s, false, true, u"Books_tab"_s},
        {u"SELECT DISTINCT Author FROM Books_tab"_s, u"SELECT DISTINCT Author FROM Books_tab"_s,
         false, true, u"Books_tab"_s},
        {u"SELECT * FROM Books_tab b JOIN Copies_tab c ON c.BookID = b.BookID"_s,
         u"SELECT * FROM Books_tab b JOIN Copies_tab c ON c.BookID = b.BookID"_s, false, false, {}},
        {u"SELECT * FROM Books_tab, Copies_tab"_s, u"SELECT * FROM Books_tab, Copies_tab"_s, false,
         false, {}},
        {u"SELECT * FROM (SELECT * FROM Books_tab) t"_s, u"SELECT * FROM (SELECT * FROM Books_tab) t"_s,
         false, false, {}},
    };
    for (const Case &c : cases) {
        // Prints the statement with any failed expectation, so the failing case can be told apart.
        SCOPED_TRACE(c.sql.toStdString());
        const SqlText::Shape shape = SqlText::Analyse(c.sql);
        EXPECT_EQ(shape.withoutOrder(), c.withoutOrder);
        EXPECT_EQ(shape.limited, c.limited);
        EXPECT_EQ(shape.aggregated, c.aggregated);
        EXPECT_EQ(shape.source, c.source);
    }
}

// Every column is named "Field" and labelled 字段, which is why each expected refusal message quotes
// “字段”. Size stays 0 for the cases that check no length.
Column column(ColumnType type, int size = 0)
{
    Column c;
    c.name = u"Field"_s;
    c.label = u"字段"_s;
    c.type = type;
    c.size = size;
    return c;
}

TEST(FieldValue, InputIsCheckedAndConvertedToTheFieldsType)
{
    struct Case {
        const char *name;
        ColumnType type;
        int size;
        QVariant input;
        QVariant expected;  // invalid with a message: refused
        // Selects the branch in the loop. An empty message means the converted value is compared
        // with expected. Any other message means the call must throw a TDbError with exactly this
        // text.
        QString message = {};
    };
    // Worked examples: " 7 " trims to 7, and 7.0 is accepted as a whole number, but 7.5 is
    // refused. A SmallInt of 66666 falls outside -32768 to 32767. Money 35.8 becomes the text
    // "35.80". Blank text for a number becomes NULL, while empty text for a String stays "". A
    // lone surrogate is refused for text and for a number alike.
    const QList<Case> cases = {
        {"text as given", ColumnType::String, 5, u" a'b "_s, u" a'b "_s},
        {"empty text stays empty, not NULL", ColumnType::String, 5, u""_s, u""_s},
        {"text too long", ColumnType::String, 2, u"abc"_s, {}, u"“字段”最多只能有 2 个字符。"_s},
        {"a number into text", ColumnType::Memo, 0, 12, u"12"_s},
        {"half a pair in text", ColumnType::Memo, 0, QString(u"a"_s + QChar(0xD800)), {}, u"输入的内容含有无效字符。"_s},
        {"half a pair for a number", ColumnType::Integer, 0, QString(QChar(0xDC00)), {},
         u"输入的内容含有无效字符。"_s},
        {"integer from text", ColumnType::Integer, 0, u" 7 "_s, 7},
        {"integer from a whole double", ColumnType::Integer, 0, 7.0, 7},
        {"integer from a fraction", ColumnType::Integer, 0, 7.5, {}, u"“字段”必须是整数：7.5"_s},
        {"integer too large", ColumnType::Integer, 0, u"3000000000"_s, {}, u"“字段”必须是整数：3000000000"_s},
        {"small integer out of range", ColumnType::SmallInt, 0, 66666, {},
         u"“字段”必须是 -32768 到 32767 之间的整数：66666"_s},
        {"blank number is NULL", ColumnType::Integer, 0, u"  "_s, QVariant()},
        {"boolean from 是", ColumnType::Boolean, 0, u"是"_s, true},
        {"boolean from 0", ColumnType::Boolean, 0, u"0"_s, false},
        {"boolean from other text", ColumnType::Boolean, 0, u"maybe"_s, {}, u"“字段”必须是“是”或“否”：maybe"_s},
        {"date from ISO text with a time", ColumnType::Date, 0, u"2024-02-29 10:00"_s, QDate(2024, 2, 29)},
        {"date in another order", ColumnType::Date, 0, u"29/02/2024"_s, {},
         u"“字段”不是有效的日期（应为 YYYY-MM-DD）：29/02/2024"_s},
        {"money from a double", ColumnType::Money, 0, 35.8, u"35.80"_s},
        {"money with a comma", ColumnType::Money, 0, u"35,80"_s, {}, u"“字段”不是有效的金额：35,80"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message.isEmpty()) {
            EXPECT_EQ(FieldValue::inputValue(c.input, column(c.type, c.size)), c.expected);
            continue;
        }
        try {
            FieldValue::inputValue(c.input, column(c.type, c.size));
            // Reached only when inputValue returned instead of throwing, which fails the case.
            ADD_FAILURE() << "accepted";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// typedValue brings what a driver returned to the column's kind. bindValue prepares a value for a
// statement on the given database kind.
TEST(FieldValue, ReadAndBoundAsEachKindStoresThem)
{
    // What the drivers give back.
    EXPECT_EQ(FieldValue::typedValue(0.3, ColumnType::Money), QVariant(u"0.30"_s));
    // A timestamp read for a Date column keeps only its date.
    EXPECT_EQ(FieldValue::typedValue(u"2024-01-06 10:30:00"_s, ColumnType::Date), QVariant(QDate(2024, 1, 6)));
    EXPECT_EQ(FieldValue::typedValue(u"t"_s, ColumnType::Boolean), QVariant(true));
    EXPECT_EQ(FieldValue::typedValue(qlonglong(5), ColumnType::SmallInt), QVariant(5));
    // A null QString, which has a type but no value, reads back as an invalid QVariant, that is,
    // as NULL.
    EXPECT_FALSE(FieldValue::typedValue(QVariant(QMetaType::fromType<QString>()), ColumnType::String).isValid());

    // Dates are ISO text on SQLite and dates on PostgreSQL; booleans 0/1 on both.
    const QDate day(2024, 2, 29);
    EXPECT_EQ(FieldValue::bindValue(day, ColumnType::Date, DatabaseKind::SQLite), QVariant(u"2024-02-29"_s));
    EXPECT_EQ(FieldValue::bindValue(day, ColumnType::Date, DatabaseKind::PostgreSQL), QVariant(day));
    EXPECT_EQ(FieldValue::bindValue(true, ColumnType::Boolean, DatabaseKind::PostgreSQL), QVariant(1));
    const QVariant empty = FieldValue::bindValue(u""_s, ColumnType::String, DatabaseKind::SQLite);
    // The empty string must bind as a non-null QString so the statement writes ''. Only an invalid
    // QVariant binds as NULL, as the next check shows.
    EXPECT_FALSE(empty.toString().isNull());  // bound as '' and not as NULL
    EXPECT_FALSE(FieldValue::bindValue({}, ColumnType::String, DatabaseKind::SQLite).isValid());
}

// The key equals the row's id, so a position's row can still be identified after the cache shifts
// its pages.
TRowPtr row(int id)
{
    auto r = std::make_shared<TRow>();
    r->key = id;
    return r;
}

// Makes consecutive keys: rows(100, 10) gives keys 100 to 109.
QList<TRowPtr> rows(int from, int count)
{
    QList<TRowPtr> out;
    for (int i = 0; i < count; ++i)
        out.append(row(from + i));
    return out;
}

// Returns -1 when no cached page covers the position.
int keyAt(TRowCache &cache, int position)
{
    const TRowPtr r = cache.Find(position);
    return r ? r->key.toInt() : -1;
}

TEST(RowCache, PagesMoveWithRowsRemovedAndInserted)
{
    TRowCache cache;
    // Two pages are cached, at 0–9 and 100–109. RowCount counts only cached rows, so the gap adds
    // nothing to the 20.
    cache.Store(0, rows(0, 10));
    cache.Store(100, rows(100, 10));
    EXPECT_EQ(cache.RowCount(), 20);
    EXPECT_EQ(keyAt(cache, 5), 5);
    EXPECT_EQ(keyAt(cache, 50), -1);  // not read
    EXPECT_EQ(keyAt(cache, 109), 109);
    // From inside the first page the next page starts at 100. After the last page there is none,
    // reported as INT_MAX.
    EXPECT_EQ(cache.NextPageStart(5), 100);
    EXPECT_EQ(cache.NextPageStart(100), INT_MAX);
    const auto before = cache.PageAtOrBefore(50);
    ASSERT_TRUE(before);
    // end() is one past the page's last position: 0 + 10 rows gives 10.
    EXPECT_EQ(before->end(), 10);
    EXPECT_EQ(before->last->key.toInt(), 9);
    EXPECT_FALSE(TRowCache().PageAtOrBefore(0));

    // After Remove(3) the second page starts at 99, so key 100 sits at 99.
    cache.Remove(3);  // the rows after it move up, in every later page
    EXPECT_EQ(keyAt(cache, 3), 4);
    EXPECT_EQ(keyAt(cache, 99), 100);
    // Position 50 lies in the gap, so no cached row goes, yet the second page moves from 99 to 98.
    cache.Remove(50);  // a row not in memory still moves the pages after it
    EXPECT_EQ(keyAt(cache, 98), 100);
    cache.Insert(3, row(3));
    // The second page moves back to 100: 98, plus one for the insert at 3, plus one for the insert
    // at 60. That leaves 99 unread, and RowCount becomes 10 + 1 + 10 = 21.
    cache.Insert(60, row(-60));  // between pages: a page of its own
    EXPECT_EQ(keyAt(cache, 3), 3);
    EXPECT_EQ(keyAt(cache, 60), -60);
    EXPECT_EQ(keyAt(cache, 99), -1);
    EXPECT_EQ(keyAt(cache, 100), 100);
    EXPECT_EQ(cache.RowCount(), 21);

    // Every position from 103 on is dropped. The second page keeps 100–102, so RowCount is 10 + 1
    // + 3 = 14.
    cache.TrimTo(103);
    EXPECT_EQ(keyAt(cache, 102), 102);
    EXPECT_EQ(keyAt(cache, 103), -1);
    EXPECT_EQ(cache.RowCount(), 14);
}

TEST(RowCache, EvictionKeepsTheCurrentRecentAndChangedPages)
{
    TRowCache cache;
    // Six pages of 100 rows each, at 0–599, stored in that order.
    for (int page = 0; page < 6; ++page)
        cache.Store(page * 100, rows(page * 100, 100));
    cache.Find(0);                                       // page 0 used again
    cache.Find(200)->change = TRow::Change::Modified;    // page 2 waits to be saved
    cache.Find(450);                                     // page 4: the most recent
    // The use order from oldest is now pages 1, 3, 5, 0, 2, 4. Page 1 is current, page 2 holds a
    // change and page 4 is the most recent, so pages 3, 5 and 0 go until 300 rows remain. Page 0,
    // though used again, is older than page 4.
    cache.Evict(300, 150);                               // page 1 holds the current row
    EXPECT_EQ(cache.RowCount(), 300);
    for (int kept : {150, 200, 450})
        EXPECT_NE(keyAt(cache, kept), -1) << kept;
    EXPECT_EQ(keyAt(cache, 350), -1);                    // the least recently used went first
    EXPECT_EQ(keyAt(cache, 550), -1);
    // Even a limit of 0 keeps all three remaining pages, so the most recent page is protected just
    // like the current and the changed ones.
    cache.Evict(0, 150);  // nothing it may drop is left
    EXPECT_EQ(cache.RowCount(), 300);
    cache.Clear();
    EXPECT_EQ(cache.RowCount(), 0);
}

TEST(WriteStatements, RowsAreWrittenByKeyAndAsRead)
{
    // Each entry gives the column name, its value as read and its new value.
    const QList<TColumnWrite> columns = {
        {u"BookName"_s, u"旧"_s, u"新"_s},
        {u"Memo"_s, QVariant(), u"x"_s},  // NULL when read
    };
    const TStatement insert = InsertStatement(u"Books_tab"_s, u"BookID"_s, columns);
    // The insert names only the written columns and returns the key column. With no columns it
    // falls back to DEFAULT VALUES.
    EXPECT_EQ(insert.sql, u"INSERT INTO Books_tab (BookName, Memo) VALUES (?, ?) RETURNING BookID"_s);
    EXPECT_EQ(insert.binds, (QVariantList{u"新"_s, u"x"_s}));
    EXPECT_EQ(InsertStatement(u"Books_tab"_s, u"BookID"_s, {}).sql,
              u"INSERT INTO Books_tab DEFAULT VALUES RETURNING BookID"_s);

    const TStatement update = UpdateStatement(u"Books_tab"_s, u"BookID"_s, 7, columns);
    // The row is found by its key and by every column's value as read, so a row someone else
    // changed meanwhile matches nothing. A NULL read value becomes IS NULL and binds nothing,
    // since = NULL never matches.
    EXPECT_EQ(update.sql, u"UPDATE Books_tab SET BookName = ?, Memo = ? "
                          "WHERE BookID = ? AND BookName = ? AND Memo IS NULL"_s);
    // Binds come in this order: new values, then the key, then the non-null read values.
    EXPECT_EQ(update.binds, (QVariantList{u"新"_s, u"x"_s, 7, u"旧"_s}));

    const TStatement del = DeleteStatement(u"Books_tab"_s, u"BookID"_s, 7, columns);
    EXPECT_EQ(del.sql, u"DELETE FROM Books_tab WHERE BookID = ? AND BookName = ? AND Memo IS NULL"_s);
    EXPECT_EQ(del.binds, (QVariantList{7, u"旧"_s}));
}

TEST(ClientFilter, TermsAndWhatPassesThem)
{
    Column cate = column(ColumnType::SmallInt), name = column(ColumnType::String),
           price = column(ColumnType::Money), day = column(ColumnType::Date), on = column(ColumnType::Boolean);
    cate.name = u"FunCate"_s;
    name.name = u"FunName"_s;
    price.name = u"Price"_s;
    day.name = u"RegDate"_s;
    on.name = u"IsUsed"_s;
    const QList<Column> fields = {cate, name, price, day, on};

    // Field names match in any case, as funcate shows. "and" in any case joins the terms. Inside
    // quotes an "and" is part of the value, and doubled quotes become single ones. Each term's
    // field is the index of its column in fields.
    const QList<TFilterTerm> terms =
        ParseClientFilter(u"funcate=3 and FunName='a and ''b''' AND Price = 35.8"_s, fields);
    ASSERT_EQ(terms.size(), 3);
    EXPECT_EQ(terms[0].field, 0);
    EXPECT_EQ(terms[1].value, u"a and 'b'"_s);
    EXPECT_EQ(terms[2].field, 2);
    // An unknown field, a missing "=" and a missing field name each throw TDbError.
    for (const QString &bad : {u"NoSuchField=1"_s, u"FunCate"_s, u"=3"_s}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(ParseClientFilter(bad, fields), TDbError);
    }

    struct Case {
        QString filter;
        QVariant value;
        bool passes;
    };
    // Values are compared as the field's type: "35.8" passes money "35.80", a date literal passes
    // a QDate, and 是 passes true. Text comparison is case-sensitive. A value that does not parse
    // for the field, such as "x" for a number, never passes, and neither does NULL.
    const QList<Case> cases = {
        {u"FunCate=3"_s, 3, true},          {u"FunCate=3"_s, 4, false},
        {u"FunCate=x"_s, 3, false},         {u"FunCate=3"_s, QVariant(), false},
        {u"FunName='A'"_s, u"a"_s, false},  {u"Price=35.8"_s, u"35.80"_s, true},
        {u"RegDate=2024-01-05"_s, QDate(2024, 1, 5), true},
        {u"IsUsed=是"_s, true, true},       {u"IsUsed=0"_s, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        EXPECT_EQ(FilterTermMatches(ParseClientFilter(c.filter, fields).value(0), c.value), c.passes);
    }
}

} // namespace
