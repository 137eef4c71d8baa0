/*
 * Converts field values between three forms: what the database driver returns (typedValue), what a
 * person or program sets on a field (inputValue), and what is bound to a statement (bindValue).
 * inputValue checks each value against its column and throws TDbError with a message naming the
 * column's label. typedValue and inputValue both produce the schema's typed forms: int, bool,
 * QDate, QString, money text or QByteArray. bindValue then maps those forms per database kind.
 * dateOf, textOf and boolFromText are shared by the reading and the input paths.
 */
#include "FieldValue.h"

#include "DbError.h"
#include "Money.h"
#include "ValidText.h"

#include <QDateTime>
#include <QStringList>
#include <climits>

using namespace Qt::StringLiterals;
using Schema::Column;
using Schema::ColumnType;

namespace FieldValue {

static QString labelOf(const Column &c)
{
    // Falls back to the column name when the column has no label.
    return c.label.isEmpty() ? c.name : c.label;
}

static bool isFloat(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QDate dateOf(const QVariant &raw)
{
    // QDate and QDateTime pass through; any other value is read as text, and only its first ten
    // characters are parsed, so an invalid QDate comes back for text that does not start with an
    // ISO date.
    if (raw.typeId() == QMetaType::QDate)
        return raw.toDate();
    if (raw.typeId() == QMetaType::QDateTime)
        return raw.toDateTime().date();
    // ISO text, with or without a time of day after it.
    return QDate::fromString(raw.toString().left(10), Qt::ISODate);
}

static QString textOf(const QVariant &raw)
{
    switch (raw.typeId()) {
    case QMetaType::QDate: return raw.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return raw.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    // Fifteen significant digits, so 0.1 comes out as "0.1" rather than with the trailing digits
    // of a 17-digit form.
    case QMetaType::Double: return QString::number(raw.toDouble(), 'g', 15);
    default: return raw.toString();
    }
}

// An empty text that the drivers bind as '' rather than NULL.
static QString nonNull(QString text)
{
    // QString(0, QChar()) is empty but not null, unlike a default QString.
    return text.isNull() ? QString(0, QChar()) : text;
}

std::optional<bool> boolFromText(const QString &text)
{
    static const QStringList yes{u"1"_s, u"true"_s, u"t"_s, u"y"_s, u"yes"_s, u"是"_s};
    static const QStringList no{u"0"_s, u"false"_s, u"f"_s, u"n"_s, u"no"_s, u"否"_s};
    // Trimmed and lower-cased first, so " YES " gives true; text in neither list gives nullopt.
    const QString t = text.trimmed().toLower();
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

// A value as read from the database, converted to the field's type.
QVariant typedValue(const QVariant &raw, ColumnType type)
{
    // An invalid or null raw value becomes an invalid QVariant, which sameValue and bindValue
    // treat as NULL.
    if (!raw.isValid() || raw.isNull())
        return {};
    switch (type) {
    case ColumnType::String:
    case ColumnType::Memo: return textOf(raw);
    case ColumnType::Key:
    case ColumnType::Integer:
    case ColumnType::SmallInt: return int(raw.toLongLong());
    case ColumnType::Boolean:
        // Text that boolFromText does not recognise reads as false rather than null.
        return raw.typeId() == QMetaType::QString ? boolFromText(raw.toString()).value_or(false)
                                                  : raw.toBool();
    case ColumnType::Date: {
        const QDate d = dateOf(raw);
        // A date that cannot be parsed becomes null, not an invalid QDate.
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ColumnType::Money: return Money::FromDriver(raw);
    case ColumnType::Blob: return raw.toByteArray();
    }
    return raw;
}

// Any floating type is taken as Money; types not listed fall to String.
ColumnType typeOfMeta(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool: return ColumnType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return ColumnType::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return ColumnType::Money;
    case QMetaType::QDate: return ColumnType::Date;
    case QMetaType::QByteArray: return ColumnType::Blob;
    default: return ColumnType::String;
    }
}

[[noreturn]] static void invalidInput(const Column &f, const QString &what, const QVariant &v)
{
    // For example “可借天数”必须是整数：abc: the label, the rule, then the value as given.
    throw TDbError(u"“%1”%2：%3"_s.arg(labelOf(f), what, v.toString()));
}

static QVariant integerInput(const QVariant &v, const Column &f)
{
    bool ok = true;
    qlonglong n = 0;
    // A double must convert exactly: 3.0 gives 3, while 3.5 truncates to 3, compares unequal and
    // is refused.
    if (v.typeId() == QMetaType::Bool)
        n = v.toBool() ? 1 : 0;
    else if (isFloat(v))
        ok = double(n = qlonglong(v.toDouble())) == v.toDouble();  // a whole number only
    else
        n = v.toString().trimmed().toLongLong(&ok);
    // Checked against int limits first because the result is returned as int.
    if (!ok || n < INT_MIN || n > INT_MAX)
        invalidInput(f, u"必须是整数"_s, v);
    // A 16-bit column would take more on SQLite and refuse it on PostgreSQL.
    if (f.type == ColumnType::SmallInt && (n < -32768 || n > 32767))
        invalidInput(f, u"必须是 -32768 到 32767 之间的整数"_s, v);
    return int(n);
}

static QVariant dateInput(const QVariant &v, const Column &f)
{
    // Dates and date-times skip text parsing; an invalid one becomes null instead of throwing.
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        const QDate d = dateOf(v);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    const QString text = v.toString().trimmed();
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    // Longer text is accepted only when a space or 'T' follows the date, so a time of day may
    // trail it but nothing else may.
    if (!d.isValid() || (text.size() > 10 && text[10] != u' ' && text[10] != u'T'))
        invalidInput(f, u"不是有效的日期（应为 YYYY-MM-DD）"_s, v);
    return d;
}

static QVariant moneyInput(const QVariant &v, const Column &f)
{
    // Doubles are formatted with 15 digits before Money::Normalized; the normalized text is the
    // stored value.
    const QString text = isFloat(v) ? QString::number(v.toDouble(), 'g', 15) : v.toString();
    const std::optional<QString> money = Money::Normalized(text);
    if (!money)
        invalidInput(f, u"不是有效的金额"_s, v);
    return *money;
}

// A value given to SetValue, checked and converted to the field's type.
QVariant inputValue(const QVariant &v, const Column &f)
{
    if (!v.isValid())
        return {};
    const QString label = u"“%1”"_s.arg(labelOf(f));
    // A null value of a text column still goes through nonNull, so it is stored as empty text
    // rather than NULL.
    if (f.isText()) {
        const QString text = nonNull(textOf(v));
        RequireValidText(text, label);
        // Sizes count UTF-16 units; a size of zero or less sets no limit.
        if (f.size > 0 && text.size() > f.size)
            throw TDbError(u"“%1”最多只能有 %2 个字符。"_s.arg(labelOf(f)).arg(f.size));
        return text;
    }
    if (v.typeId() == QMetaType::QString)
        RequireValidText(v.toString(), label);
    // Null, or text that is blank after trimming, becomes NULL for every non-text column.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return {};
    switch (f.type) {
    case ColumnType::Key:
    case ColumnType::Integer:
    case ColumnType::SmallInt: return integerInput(v, f);
    case ColumnType::Boolean: {
        if (v.typeId() == QMetaType::QString) {
            const std::optional<bool> b = boolFromText(v.toString());
            if (!b)
                invalidInput(f, u"必须是“是”或“否”"_s, v);
            return *b;
        }
        return v.toBool();
    }
    case ColumnType::Date: return dateInput(v, f);
    case ColumnType::Money: return moneyInput(v, f);
    case ColumnType::Blob: return v.toByteArray();
    default: return v;
    }
}

// A typed value as it is bound to a statement of the kind.
QVariant bindValue(const QVariant &typed, ColumnType type, DatabaseKind kind)
{
    if (!typed.isValid())
        return {};
    switch (type) {
    case ColumnType::String:
    // Bound as a non-null string, so empty text reaches the database as '' rather than NULL.
    case ColumnType::Memo: return nonNull(typed.toString());
    case ColumnType::Key:
    case ColumnType::Integer:
    case ColumnType::SmallInt: return typed.toInt();
    // Booleans are bound as 1 or 0 on both kinds.
    case ColumnType::Boolean: return typed.toBool() ? 1 : 0;
    case ColumnType::Date:
        // ISO text on SQLite (what its date columns hold), a DATE on PostgreSQL.
        return kind == DatabaseKind::SQLite ? QVariant(typed.toDate().toString(Qt::ISODate))
                                            : QVariant(typed.toDate());
    case ColumnType::Money: return typed.toString();
    case ColumnType::Blob: return typed.toByteArray();
    }
    return typed;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls are equal, a null and a value differ, and any other pair uses QVariant equality.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

} // namespace FieldValue
