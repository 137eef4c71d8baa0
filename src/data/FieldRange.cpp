/*
 * Checks what a person types into integer and date fields before it becomes a field value. An
 * integer's allowed range comes first from a table of narrowed columns, matched by the dataset's
 * update table and field name without regard to case, and otherwise from the field's type. Text
 * outside the range, or unreadable text, throws TDbError naming the field's label and at most 20
 * typed characters. Empty or null input gives a null value rather than an error.
 */
#include "FieldRange.h"

#include "DataSet.h"
#include "DbError.h"

#include <QRegularExpression>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

struct TNarrowedField {
    QString table;
    QString field;
    TIntRange range;
};

// A negative limit would date a loan's return before the loan itself.
const QList<TNarrowedField> &narrowedFields()
{
    static const QList<TNarrowedField> fields{
        {u"ReaderCate_tab"_s, u"LimitBooksCount"_s, {0, 32767}},
        {u"ReaderCate_tab"_s, u"LimitDays"_s, {0, 32767}},
        {u"ReaderCate_tab"_s, u"ReLoanTimes"_s, {0, 32767}},
        {u"ReaderCate_tab"_s, u"ReLoanDays"_s, {0, 32767}},
    };
    return fields;
}

QString elided(const QString &text)
{
    constexpr int shown = 20;
    // A 25-character text shows as its first 20 characters followed by "…".
    return text.size() > shown ? text.left(shown) + u'…' : text;
}

} // namespace

TIntRange FieldIntRange(const TField &field)
{
    // A field without a dataset compares an empty table name, so it falls through to the type's
    // range.
    const QString table = field.DataSet() ? field.DataSet()->UpdateTable() : QString();
    for (const TNarrowedField &n : narrowedFields())
        if (n.table.compare(table, Qt::CaseInsensitive) == 0
            && n.field.compare(field.FieldName(), Qt::CaseInsensitive) == 0)
            return n.range;
    if (field.DataType() == Schema::ColumnType::SmallInt)
        return {-32768, 32767};
    // Every type but SmallInt gets the full int range, so int(n) below never truncates.
    return {INT_MIN, INT_MAX};
}

bool InFieldIntRange(const TField &field, qint64 value)
{
    const TIntRange range = FieldIntRange(field);
    return value >= range.min && value <= range.max;
}

QString FieldRangeMessage(const TField &field, const QString &typed)
{
    const TIntRange range = FieldIntRange(field);
    return u"“%1”必须是 %2 到 %3 之间的整数：%4"_s.arg(field.DisplayLabel())
        .arg(range.min)
        .arg(range.max)
        .arg(elided(typed));
}

QVariant CheckedIntegerInput(const TField &field, const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    // Text such as "12abc" or "1.5" fails here and is refused like an out-of-range number.
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || !InFieldIntRange(field, n))
        throw TDbError(FieldRangeMessage(field, value.toString()));
    return int(n);
}

QDate DateFromTypedText(const QString &text)
{
    // Full-width digits and separators from a Chinese input method become
    // their plain forms.
    const QString plain = text.normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression separated(
        uR"(^(\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})\s*日?$)"_s);
    // Eight digits with no separators, such as "19900501", read as 1990-05-01.
    static const QRegularExpression compact(uR"(^(\d{4})(\d{2})(\d{2})$)"_s);
    QRegularExpressionMatch m = separated.match(plain);
    if (!m.hasMatch())
        m = compact.match(plain);
    if (!m.hasMatch())
        return {};
    // Impossible parts such as month 13 or 2023-02-30 give an invalid QDate, which
    // CheckedDateInput refuses.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QVariant CheckedDateInput(const TField &field, const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const QDate date = DateFromTypedText(text);
    if (!date.isValid())
        throw TDbError(u"“%1”不是有效的日期：%2。请按“年-月-日”输入，例如 1990-05-01。"_s.arg(
            field.DisplayLabel(), elided(text.trimmed())));
    return date;
}
