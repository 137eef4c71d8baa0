#pragma once

// Money is exact everywhere: as decimal text with two to four places on its
// way to the screen and into statements, and as whole ten-thousandths when
// it is added up. No binary fraction is ever summed: SQLite stores a NUMERIC
// with a fraction as a double, so even the database's SUM is asked for
// whole units.

#include <QString>
#include <QVariant>
#include <optional>

namespace Money {

constexpr int Scale = 4;           // decimal places of money columns
constexpr qint64 UnitsPerOne = 10000;

// A decimal number (sign, digits, point, exponent) as money text rounded to
// four places, half away from zero: "35.80", "0.30", "12.3456". Works on the
// digits. Nothing when the text is not a number.
std::optional<QString> Normalized(const QString &input);
// A value as a driver returns it (decimal text, an integer, or a double
// from SQLite) as money text.
QString FromDriver(const QVariant &raw);

// Money text in whole ten-thousandths, and back.
qint64 ToUnits(const QString &money);
QString FromUnits(qint64 units);
// A whole number of ten-thousandths given as decimal digits (of any
// length, as the database's sum returns them) as money text.
QString FromUnitsText(const QString &units);

// The SQL that sums a money column exactly in whole ten-thousandths, on
// both kinds; its result goes through FromUnitsText.
QString UnitsSumSql(const QString &column);

} // namespace Money

// An exact running total of a whole-number or money field.
class TExactTotal
{
public:
    explicit TExactTotal(bool money = false) : m_money(money) {}
    // Adds a typed value (qlonglong-able, or money text); null adds nothing.
    void Add(const QVariant &typed);
    // The total: a qlonglong, or money text; null when nothing was added.
    QVariant Value() const;

private:
    bool m_money;
    qint64 m_units = 0;  // whole numbers, or money in ten-thousandths
    bool m_any = false;
};
