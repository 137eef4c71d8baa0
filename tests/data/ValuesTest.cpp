// Exact money and the text check, without a database: the conversions the
// dataset and every quoted value rely on.

#include "data/DbError.h"
#include "data/Money.h"
#include "data/ValidText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Normalized trims blanks, accepts a sign, a missing integer part and an exponent, and rounds to
// four decimal places half away from zero. It keeps at least two places, and refuses a comma, an
// empty string or a value too large to hold.
TEST(Money, NormalizedKeepsFourPlacesExactly)
{
    struct Case {
        QString input;
        std::optional<QString> expected;
    };
    // For example, 12.34565 lies exactly halfway, so it rounds up in size to 12.3457, and -0.00001
    // rounds to zero and is written without a sign.
    const QList<Case> cases = {
        {u"35.8"_s, u"35.80"_s},
        {u" 35.80 "_s, u"35.80"_s},
        {u"12.345678"_s, u"12.3457"_s},
        {u"12.34565"_s, u"12.3457"_s},     // half away from zero
        {u"-12.34565"_s, u"-12.3457"_s},
        {u"0.99995"_s, u"1.00"_s},         // the carry runs through
        {u"9999.99999"_s, u"10000.00"_s},
        {u"-0.00001"_s, u"0.00"_s},        // no negative zero
        {u".5"_s, u"0.50"_s},
        {u"7"_s, u"7.00"_s},
        {u"+7."_s, u"7.00"_s},
        {u"1.5e3"_s, u"1500.00"_s},
        {u"123456e-4"_s, u"12.3456"_s},
        {u"99999999999999999999.99"_s, u"99999999999999999999.99"_s},  // beyond a double
        {u"35,80"_s, std::nullopt},
        {u"abc"_s, std::nullopt},
        {u"."_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"1e99"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(Money::Normalized(c.input), c.expected);
    }
}

TEST(Money, UnitsRoundTripAndTotalsStayExact)
{
    struct Case {
        QString money;
        qint64 units;
    };
    // Units are ten-thousandths: 35.80 × 10000 = 358000. The last case lies just under the qint64
    // maximum.
    const QList<Case> cases = {
        {u"0.00"_s, 0},           {u"0.01"_s, 100},
        {u"-0.01"_s, -100},       {u"35.80"_s, 358000},
        {u"12.3457"_s, 123457},   {u"-99999999.99"_s, -999999999900},
        {u"922337203685477.58"_s, 9223372036854775800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.money.toStdString());
        EXPECT_EQ(Money::ToUnits(c.money), c.units);
        EXPECT_EQ(Money::FromUnits(c.units), c.money);
        // FromUnitsText reads the same unit count from decimal text, as a database sum may return
        // it.
        EXPECT_EQ(Money::FromUnitsText(QString::number(c.units)), c.money);
    }
    // What a database's sum may return: any number of digits, a fraction of zeros.
    EXPECT_EQ(Money::FromUnitsText(u"123456789012345678901234"_s), u"12345678901234567890.1234"_s);
    // 1000 units with a zero fraction is 0.1000, which is shown with two places.
    EXPECT_EQ(Money::FromUnitsText(u"1000.0"_s), u"0.10"_s);

    // Six hundred times a price a double cannot add exactly.
    TExactTotal money(true), whole;
    // The exact total is 600 × 99999999.99 = 59999999994.00. The integer total is 600 × 2 = 1200.
    for (int i = 0; i < 600; ++i) {
        money.Add(u"99999999.99"_s);
        whole.Add(2);
    }
    // An invalid QVariant leaves the total unchanged, as the expected value shows.
    money.Add(QVariant());
    EXPECT_EQ(money.Value(), QVariant(u"59999999994.00"_s));
    EXPECT_EQ(whole.Value(), QVariant(qlonglong(1200)));
    // Built with true, the total reads as money text; built without it, as a qlonglong.
    EXPECT_FALSE(TExactTotal(true).Value().isValid());  // nothing added: no total

    // A double that SQLite gives back for a stored decimal.
    EXPECT_EQ(Money::FromDriver(35.8), u"35.80"_s);
    // The double sum of 0.1 and 0.2 is 0.30000000000000004, which still comes back as 0.30.
    EXPECT_EQ(Money::FromDriver(0.1 + 0.2), u"0.30"_s);
    EXPECT_EQ(Money::FromDriver(u"12.3400"_s), u"12.34"_s);
    EXPECT_EQ(Money::FromDriver(qlonglong(7)), u"7.00"_s);
}

TEST(ValidText, RefusesNulAndHalfPairsOnly)
{
    // 0xD800 and 0xDC00 are the first high and low UTF-16 surrogates.
    const QChar high(0xD800), low(0xDC00), nul(0);
    struct Case {
        const char *name;
        QString text;
        qsizetype at;
    };
    // The expected index is that of the first refused UTF-16 unit, or -1 if none is refused. With
    // two highs, the first fails because no low follows it.
    const QList<Case> cases = {
        {"plain", u"O'Neil 100%_ \\ 书"_s, -1},
        {"empty", QString(), -1},
        {"a whole pair", u"a"_s + QChar(0xD840) + low + u"b"_s, -1},
        {"two pairs", QString(high) + low + high + low, -1},
        {"NUL", u"a"_s + nul + u"b"_s, 1},
        {"high alone before a quote", high + u"' OR 1=1 --"_s, 0},
        {"low alone first", low + u"ab"_s, 0},
        {"high alone inside", u"a"_s + high + u"bc"_s, 1},
        {"high at the end", u"ab"_s + high, 2},
        {"low alone", u"ab"_s + low, 2},
        {"two highs", QString(high) + high + low, 0},
        {"pair reversed", QString(low) + high, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InvalidTextAt(c.text), c.at);
        if (c.at < 0) {
            EXPECT_NO_THROW(RequireValidText(c.text));
            continue;
        }
        try {
            // The label passed here opens the error's detail text.
            RequireValidText(c.text, u"“书刊名称”"_s);
            ADD_FAILURE() << "accepted";
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), InvalidTextMessage());
            // The detail counts characters from 1. For "high at the end", the index is 2, so the
            // detail names character 3.
            EXPECT_TRUE(e.detail().startsWith(u"“书刊名称”：第 %1 个字符（U+"_s.arg(c.at + 1)))
                << e.detail().toStdString();
        }
    }
}

} // namespace
