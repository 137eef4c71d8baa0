// What a person's search text becomes in SQL: the LIKE conditions give the
// same rows on both kinds whatever the text holds, and a text too long for
// a search is refused in the program's own words.

#include "support/TestDb.h"

#include "data/DbError.h"
#include "data/SqlText.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

class LikeConditionTest : public ::testing::TestWithParam<DatabaseKind>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<TTestDb>(GetParam());
        db->conn().Execute(u"CREATE TABLE Probe_tab (Txt VARCHAR(50))"_s);
        for (const QString &t : values())
            db->conn().ExecuteBound(u"INSERT INTO Probe_tab (Txt) VALUES (?)"_s, {t});
    }
    static QStringList values()
    {
        return {u"a\\"_s,   u"ab"_s,  u"\\"_s,   u"100%"_s, u"1000"_s, u"C:\\dir\\x1"_s,
                u"C:\\dirx"_s, u"ABC"_s, u"abc"_s, u"жук"_s,  u"ЖУК"_s,  u"a_b"_s,
                u"axb"_s,   u"Ärger"_s, u"ärger"_s};
    }
    // The values the condition selects, sorted.
    QStringList select(const QString &condition)
    {
        QSqlQuery q = db->conn().Select(u"SELECT Txt FROM Probe_tab WHERE "_s + condition);
        QStringList out;
        while (q.next())
            out.append(q.value(0).toString());
        out.sort();
        return out;
    }

    std::unique_ptr<TTestDb> db;
};

TEST_P(LikeConditionTest, SameRowsOnBothKinds)
{
    const TDialect &dialect = db->conn().Dialect();
    QStringList all = values();
    all.sort();
    struct Case {
        TLikeMatch match;
        QString text;
        bool wildcards;
        bool negate;
        QStringList rows;
    };
    using M = TLikeMatch;
    const QList<Case> cases{
        // A backslash is an ordinary character, at the end and alone.
        {M::EndsWith, u"a\\"_s, true, false, {u"a\\"_s}},
        {M::Contains, u"\\"_s, true, false, {u"C:\\dir\\x1"_s, u"C:\\dirx"_s, u"\\"_s, u"a\\"_s}},
        {M::StartsWith, u"C:\\dir\\x"_s, true, false, {u"C:\\dir\\x1"_s}},
        {M::StartsWith, u"C:\\dir\\x"_s, false, false, {u"C:\\dir\\x1"_s}},
        // ASCII letters match without regard to case; other letters as typed.
        {M::Contains, u"abc"_s, true, false, {u"ABC"_s, u"abc"_s}},
        {M::Contains, u"ABC"_s, false, false, {u"ABC"_s, u"abc"_s}},
        {M::Whole, u"aBc"_s, false, false, {u"ABC"_s, u"abc"_s}},
        {M::Contains, u"жук"_s, true, false, {u"жук"_s}},
        {M::StartsWith, u"Är"_s, true, false, {u"Ärger"_s}},
        {M::EndsWith, u"RGER"_s, true, false, {u"Ärger"_s, u"ärger"_s}},
        // "%" and "_": wildcards only where asked for.
        {M::Contains, u"%"_s, false, false, {u"100%"_s}},
        {M::Contains, u"%"_s, true, false, all},
        {M::Contains, u"_"_s, false, false, {u"a_b"_s}},
        {M::StartsWith, u"a_b"_s, true, false, {u"a_b"_s, u"axb"_s}},
        {M::Whole, u"a_b"_s, false, false, {u"a_b"_s}},
        {M::Contains, u"10%"_s, true, false, {u"100%"_s, u"1000"_s}},
        // Quotes stay inside the literal.
        {M::Contains, u"' OR '1'='1"_s, true, false, {}},
        // NOT LIKE selects the rest.
        {M::Contains, u"b"_s, false, true,
         {u"100%"_s, u"1000"_s, u"C:\\dir\\x1"_s, u"C:\\dirx"_s, u"Ärger"_s, u"\\"_s,
          u"a\\"_s, u"ärger"_s, u"жук"_s, u"ЖУК"_s}},
    };
    for (const Case &c : cases) {
        const QString sql = dialect.LikeCondition(u"Txt"_s, c.text, c.match, c.wildcards, c.negate);
        SCOPED_TRACE(sql.toStdString());
        QStringList expected = c.rows;
        expected.sort();
        EXPECT_EQ(select(sql), expected);
    }
}

TEST_P(LikeConditionTest, TooLongTextIsRefusedInTheProgramsWords)
{
    const TDialect &dialect = db->conn().Dialect();
    // The longest text still runs; one more character is refused before any SQL.
    const QString longest(MaxSearchTextLength, u'计');
    EXPECT_EQ(select(dialect.LikeCondition(u"Txt"_s, longest, TLikeMatch::Contains, false)),
              QStringList());
    for (const QString &text : {QString(MaxSearchTextLength + 1, u'x'), QString(30000, u'计')}) {
        try {
            dialect.LikeCondition(u"Txt"_s, text, TLikeMatch::Contains, true);
            FAIL() << "a text of " << text.size() << " characters was taken";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), u"查找的内容太长，请不要超过 1000 个字。"_s);
        }
    }
}

// One rule decides which typed texts go into SQL unquoted; each of them is a
// number to both kinds.
TEST_P(LikeConditionTest, NumbersGoInAsTheyStand)
{
    const QList<QPair<QString, bool>> cases{
        {u"12"_s, true},      {u"-3"_s, true},      {u"+0.5"_s, true},   {u".5"_s, true},
        {u"1."_s, true},      {u"1e3"_s, true},     {u"2.5E-10"_s, true}, {u" 7 "_s, true},
        {u"0"_s, true},       {u"1e999"_s, true},
        {{}, false},          {u"."_s, false},      {u"-"_s, false},     {u"e3"_s, false},
        {u"1e"_s, false},     {u"1e+"_s, false},    {u"1e1234"_s, false}, {u"0x10"_s, false},
        {u"inf"_s, false},    {u"nan"_s, false},    {u"1,000"_s, false}, {u"1 2"_s, false},
        {u"--1"_s, false},    {u"5 OR 1=1"_s, false}, {u"5;"_s, false},  {u"１２"_s, false},
        {u"٣"_s, false},      {u"1_000"_s, false},
    };
    for (const auto &[text, number] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(SqlText::IsNumber(text), number);
        if (number) {
            EXPECT_NO_THROW(db->conn().Select(u"SELECT 1 WHERE 0 <= ABS("_s + text + u")"_s));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, LikeConditionTest, BothKinds, KindName);

} // namespace
