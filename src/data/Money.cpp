#include "Money.h"

#include <QRegularExpression>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Adds one unit in the last place of a string of decimal digits.
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

bool isFloat(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

namespace Money {

std::optional<QString> Normalized(const QString &input)
{
    static const QRegularExpression number(
        u"^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,3}))?$"_s);
    const QRegularExpressionMatch m = number.match(input.trimmed());
    if (!m.hasMatch() || m.capturedLength(2) + m.capturedLength(3) == 0)
        return std::nullopt;
    QString digits = m.captured(2) + m.captured(3);
    qsizetype point = m.capturedLength(2) + m.captured(4).toInt();
    if (point > 40)
        return std::nullopt;
    if (point < 1) {
        digits.prepend(QString(1 - point, u'0'));
        point = 1;
    }
    const qsizetype keep = point + Scale;
    if (digits.size() <= keep)
        digits.append(QString(keep + 1 - digits.size(), u'0'));
    QString kept = digits.left(keep);
    if (digits[keep] >= u'5')
        kept = incremented(kept);
    QString whole = kept.left(kept.size() - Scale);
    QString fraction = kept.right(Scale);
    while (whole.size() > 1 && whole[0] == u'0')
        whole.remove(0, 1);
    while (fraction.size() > 2 && fraction.endsWith(u'0'))
        fraction.chop(1);
    const bool zero = whole == u"0" && fraction.count(u'0') == fraction.size();
    const QString sign = m.captured(1) == u"-" && !zero ? u"-"_s : QString();
    return sign + whole + u'.' + fraction;
}

QString FromDriver(const QVariant &raw)
{
    // Fifteen significant digits take a double back to the decimal it was
    // stored from (SQLite keeps NUMERIC values with a fraction as REAL).
    const QString text = isFloat(raw) ? QString::number(raw.toDouble(), 'g', 15) : raw.toString();
    return Normalized(text).value_or(text);
}

qint64 ToUnits(const QString &money)
{
    QString text = money.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    const qint64 units = whole.toLongLong() * UnitsPerOne
                         + fraction.leftJustified(Scale, u'0').left(Scale).toLongLong();
    return negative ? -units : units;
}

QString FromUnits(qint64 units)
{
    return FromUnitsText(QString::number(units));
}

QString FromUnitsText(const QString &units)
{
    // The digits with the point moved four places left, exactly.
    return Normalized(units.trimmed() + u"e-4"_s).value_or(QString());
}

QString UnitsSumSql(const QString &column)
{
    // ROUND takes a stored double (SQLite) back to the whole units it was
    // written from; the sum of integers is exact on both kinds.
    return u"SUM(CAST(ROUND("_s + column + u" * 10000) AS BIGINT))"_s;
}

} // namespace Money

void TExactTotal::Add(const QVariant &typed)
{
    if (!typed.isValid() || typed.isNull())
        return;
    m_units += m_money ? Money::ToUnits(typed.toString()) : typed.toLongLong();
    m_any = true;
}

QVariant TExactTotal::Value() const
{
    if (!m_any)
        return {};
    return m_money ? QVariant(Money::FromUnits(m_units)) : QVariant(m_units);
}
