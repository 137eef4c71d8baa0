/*
 * Turns the data grid's filter-row texts into SQL conditions, checks them against each column's
 * type, and formats footer sums. FilterRowCondition switches on the field's column type and hands
 * off to the helpers in the anonymous namespace: operator split, date parse, yes/no. When it
 * refuses a text it leaves a message in `error`. JoinFilterRow then joins the per-column results,
 * and ApplyGridFilter and ApplyGridSort pass SQL on to the list query's rewrites.
 */
#include "GridSql.h"

#include "data/DataSet.h"
#include "data/Dialect.h"
#include "data/DurEzeConn.h"
#include "data/SqlText.h"

#include <QDate>
#include <algorithm>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using Schema::ColumnType;

namespace {

// --- filter-row values ----------------------------------------------------------

struct Comparison {
    QString op = u"="_s;
    QString value;
};

Comparison splitOperator(const QString &text)
{
    // Two-character operators are tried before their one-character prefixes, so ">=5" splits into
    // ">=" and "5", not ">" and "=5".
    static const QStringList ops{u">="_s, u"<="_s, u"<>"_s, u">"_s, u"<"_s, u"="_s};
    const QString t = text.trimmed();
    for (const QString &op : ops)
        if (t.startsWith(op))
            return {op, t.mid(op.size()).trimmed()};
    // With no leading operator, the whole trimmed text is compared for equality.
    return {u"="_s, t};
}

QDate parseDate(const QString &text)
{
    // Takes a four-digit year and a one- or two-digit month and day separated by "-", "/" or ".";
    // the compact form is exactly eight digits.
    static const QRegularExpression ymd(u"^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"_s);
    static const QRegularExpression compact(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);
    QRegularExpressionMatch m = ymd.match(text);
    if (!m.hasMatch())
        m = compact.match(text);
    if (!m.hasMatch())
        return {};
    // An impossible month or day gives an invalid QDate, which the caller reports just like text
    // that did not parse.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString booleanCondition(const QString &field, const QString &text, QString *error)
{
    static const QStringList yes{u"是"_s, u"1"_s, u"√"_s};
    static const QStringList no{u"否"_s, u"0"_s};
    // Only these exact trimmed texts are taken; anything else sets the error and returns empty.
    if (yes.contains(text))
        return field + u" = 1"_s;
    if (no.contains(text))
        return field + u" = 0"_s;
    *error = u"请输入“是”或“否”。"_s;
    return {};
}

} // namespace

QString FilterRowCondition(const TField &field, const QString &typed, QString *error)
{
    // Cleared first, so a message in `error` always comes from this call.
    error->clear();
    // A line break would end the marker line inside a literal.
    QString text = typed;
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    if (text.trimmed().isEmpty())
        return {};
    const QString name = field.FieldName();
    const QString label = field.DisplayLabel();
    switch (field.DataType()) {
    case ColumnType::String:
    case ColumnType::Memo:
        // The length check uses the trimmed text, so surrounding spaces do not count against
        // MaxSearchTextLength.
        if (text.trimmed().size() > MaxSearchTextLength) {
            *error = u"“%1”太长，%2最多按 %3 个字查找。"_s
                         .arg(ElidedForMessage(text.trimmed()), label)
                         .arg(MaxSearchTextLength);
            return {};
        }
        // "%" and "_" typed here are taken literally.
        return field.DataSet()->Connection().Dialect().LikeCondition(
            name, text.trimmed(), TLikeMatch::Contains, false);
    case ColumnType::Boolean: return booleanCondition(name, text.trimmed(), error);
    // Picture columns give no condition, so text typed there filters nothing.
    case ColumnType::Blob: return {};
    case ColumnType::Date: {
        const Comparison c = splitOperator(text);
        const QDate date = parseDate(c.value);
        if (!date.isValid()) {
            *error = u"“%1”不是正确的%2，请按“年-月-日”输入。"_s.arg(ElidedForMessage(c.value),
                                                                   label);
            return {};
        }
        // Whatever separator was typed, the date goes to SQL as quoted yyyy-MM-dd after the
        // operator.
        return name + u' ' + c.op + u' ' + QuotedStr(date.toString(u"yyyy-MM-dd"_s));
    }
    case ColumnType::Key:
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::Money: {
        const Comparison c = splitOperator(text);
        if (!SqlText::IsNumber(c.value)) {
            *error = u"“%1”不是正确的%2，请输入数字。"_s.arg(ElidedForMessage(c.value), label);
            return {};
        }
        // The value goes into the SQL as typed, but only after IsNumber has accepted it.
        return name + u' ' + c.op + u' ' + c.value;
    }
    }
    return {};
}

int SearchTextLimit(const TField &field)
{
    switch (field.DataType()) {
    case ColumnType::String:
        // A column of size 10 allows 10 characters; a size of 0 or less falls back to the cap.
        return field.Size() > 0 ? std::min(field.Size(), MaxSearchTextLength)
                                : MaxSearchTextLength;
    case ColumnType::Memo:
    case ColumnType::Blob: return MaxSearchTextLength;
    case ColumnType::Key:
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::Money: return 40;
    case ColumnType::Date: return 30;
    case ColumnType::Boolean: return 10;
    }
    return MaxSearchTextLength;
}

QString ElidedForMessage(const QString &text, int max)
{
    if (text.size() <= max)
        return text;
    // With max 20 and a 25-character text, 19 characters are kept plus "…", 20 in all.
    return text.left(max - 1) + u'…';
}

QString JoinFilterRow(const QStringList &conditions)
{
    QStringList parts;
    for (const QString &c : conditions)
        if (!c.isEmpty())
            parts.append(c);
    // "1=1" keeps the marker line a valid condition when every column is blank.
    return parts.isEmpty() ? u"1=1"_s : parts.join(u" AND "_s);
}

QString ApplyGridFilter(const QString &sql, const QString &marker, const QString &condition,
                        bool *found)
{
    return ApplyMarkerCondition(sql, marker, condition, found);
}

qsizetype TrailingOrderBy(const QString &sql)
{
    qsizetype order = -1;
    const QList<SqlText::Token> t = SqlText::TopLevelTokens(sql);
    for (qsizetype k = 0; k < t.size(); ++k) {
        // Any top-level LIMIT, OFFSET or FETCH gives -1 at once, even after an ORDER BY already
        // found.
        if (t[k].word == u"LIMIT" || t[k].word == u"OFFSET" || t[k].word == u"FETCH")
            return -1;  // the order decides which rows the limit takes
        // A later top-level ORDER BY replaces an earlier one, so the last one's position is
        // returned.
        if (t[k].word == u"ORDER" && k + 1 < t.size() && t[k + 1].word == u"BY")
            order = t[k].pos;
    }
    return order;
}

QString ApplyGridSort(const QString &sql, const QList<TGridSortColumn> &sort)
{
    return ApplySort(sql, sort);
}

QString FooterSumText(ColumnType type, const QVariant &sum)
{
    // No rows to add up shows zero in the column's own format.
    if (!sum.isValid() || sum.isNull())
        return type == ColumnType::Money ? u"0.00"_s : u"0"_s;
    if (type != ColumnType::Money) {
        const bool whole = sum.typeId() != QMetaType::Double;
        // A fractional sum in a whole-number column is rounded: 12.6 shows as "13".
        return whole ? sum.toString() : QString::number(sum.toDouble(), 'f', 0);
    }
    // Exact decimal text when the database gives one (PostgreSQL); SQLite
    // adds money as binary fractions, so those are rounded to the cent.
    QString text = sum.typeId() == QMetaType::Double ? QString::number(sum.toDouble(), 'f', 2)
                                                     : sum.toString();
    if (!text.contains(u'.'))
        text += u".00"_s;
    const qsizetype point = text.indexOf(u'.');
    // Extra trailing zeros beyond two decimals are dropped: "3.1400" becomes "3.14", but "3.145"
    // stays.
    while (text.size() - point - 1 > 2 && text.endsWith(u'0'))
        text.chop(1);
    // Short decimals are padded: "12.5" becomes "12.50", and "7" (given ".00" above) stays "7.00".
    while (text.size() - point - 1 < 2)
        text += u'0';
    return text;
}
