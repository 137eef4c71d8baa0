/*
 * Turns the query builder's stored condition lines into display text and SQL. FilterFieldRule
 * picks, from a column type, the operator codes, value page and number check the dialog offers.
 * MakeConditionLine packs a joiner, code and value into a line, and ParseConditionLine splits it
 * again with nextToken. BuildFilter walks the lines in order, takes each joiner and has comparison
 * write each piece, either as a field, operator and FormatFilterValue literal or as the dialect's
 * LIKE condition.
 */
#include "QLDBFilterRules.h"

#include "data/DataSet.h"
#include "data/Dialect.h"
#include "data/DurEzeConn.h"
#include "data/SqlText.h"


using namespace Qt::StringLiterals;
using Schema::ColumnType;

namespace {

bool isNumberType(ColumnType type)
{
    return type == ColumnType::Key || type == ColumnType::Integer || type == ColumnType::SmallInt
           || type == ColumnType::Money;
}

// The piece of `line` from `pos` to the next ";" (or the end); `pos` moves
// past that ";".
QString nextToken(const QString &line, qsizetype &pos)
{
    const qsizetype end = line.indexOf(u';', pos);
    const QString token = line.mid(pos, end < 0 ? -1 : end - pos);
    // For "0;10;ab" the calls give "0" (pos 2), "10" (pos 5) and "ab" (pos 7, the end).
    pos = end < 0 ? line.size() : end + 1;
    return token;
}

QString comparison(const TField &f, int code, const QString &value)
{
    const QString field = f.FieldName();
    const ColumnType type = f.DataType();
    const TDialect &dialect = f.DataSet()->Connection().Dialect();
    // Only codes 0-5 use a literal; the LIKE forms pass the raw value to the dialect.
    const QString literal = code <= foLessOrEqual ? FormatFilterValue(type, value) : QString();
    // The LIKE forms keep "%" and "_" typed in the value as wildcards.
    const auto like = [&](TLikeMatch match, bool negate) {
        return dialect.LikeCondition(field, value, match, true, negate);
    };
    switch (code) {
    case foEqual: return field + u" = "_s + literal;
    case foNotEqual: return field + u" <> "_s + literal;
    case foGreater: return field + u" >"_s + literal;
    case foGreaterOrEqual: return field + u" >= "_s + literal;
    case foLess: return field + u" < "_s + literal;
    case foLessOrEqual: return field + u" <= "_s + literal;
    case foStartsWith: return like(TLikeMatch::StartsWith, false);
    case foNotStartsWith: return like(TLikeMatch::StartsWith, true);
    case foEndsWith: return like(TLikeMatch::EndsWith, false);
    case foNotEndsWith: return like(TLikeMatch::EndsWith, true);
    case foContains: return like(TLikeMatch::Contains, false);
    case foNotContains: return like(TLikeMatch::Contains, true);
    // A code outside the table, such as -1 from a line whose code did not parse, gives an empty
    // piece.
    default: return {};
    }
}

} // namespace

const QStringList &FilterOperatorNames()
{
    // The position in this list is the operator code, so the order must follow TFilterOperator.
    static const QStringList names{u"等于"_s,   u"不等于"_s,     u"大于"_s,   u"大于或等于"_s,
                                   u"小于"_s,   u"小于或等于"_s, u"始于"_s,   u"并非起始于"_s,
                                   u"止于"_s,   u"并非结束于"_s, u"包含"_s,   u"不包含"_s};
    return names;
}

QString FilterOperatorName(int code)
{
    return FilterOperatorNames().value(code);
}

TFilterFieldRule FilterFieldRule(ColumnType type)
{
    TFilterFieldRule rule;
    QList<int> all;
    for (int code = 0; code < foCount; ++code)
        all.append(code);
    // Codes 0 to foLessOrEqual, the six comparisons without the LIKE forms.
    const QList<int> comparisons = all.mid(0, foLessOrEqual + 1);
    switch (type) {
    case ColumnType::String:
    case ColumnType::Memo:
        rule.operators = all;
        rule.preselected = foContains;
        break;
    case ColumnType::Blob:  // like the untyped fields: text page, "等于"
        rule.operators = all;
        break;
    case ColumnType::Key:
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::Money:
        rule.operators = comparisons;
        rule.numeric = true;
        break;
    case ColumnType::Date:
        rule.operators = comparisons;
        rule.page = TFilterValuePage::Date;
        break;
    // A type not listed here keeps the defaults: no operators, the Default page and foEqual
    // preselected.
    case ColumnType::Boolean:
        rule.operators = {foEqual, foNotEqual};
        rule.page = TFilterValuePage::Boolean;
        break;
    }
    return rule;
}

QList<int> OperatorApplies(ColumnType type)
{
    return FilterFieldRule(type).operators;
}

bool IsValidFilterNumber(const QString &text)
{
    if (text.trimmed() == u"0"_s)
        return true;
    return SqlText::IsNumber(text) && text.trimmed().toDouble() != 0.0;
}

QString FormatFilterValue(ColumnType type, const QString &value)
{
    // Only "是" becomes 1; any other text, empty included, becomes 0.
    if (type == ColumnType::Boolean)
        return value == u"是"_s ? u"1"_s : u"0"_s;
    // A number goes in as typed; anything else, even for a number field
    // (a line not made by the dialog), only as a quoted literal.
    if (isNumberType(type) && SqlText::IsNumber(value))
        return value.trimmed();
    return QuotedStr(value);
}

TConditionLine ParseConditionLine(const QString &line)
{
    qsizetype pos = 0;
    TConditionLine out;
    // Any first piece but "0", an empty one too, means OR.
    out.orJoin = nextToken(line, pos) != u"0"_s;
    bool ok = false;
    out.code = nextToken(line, pos).toInt(&ok);
    if (!ok)
        out.code = -1;
    out.value = nextToken(line, pos);
    return out;
}

QString MakeConditionLine(bool orJoin, int code, const QString &value)
{
    // MakeConditionLine(false, 10, "ab") gives "0;10;ab", which ParseConditionLine reads back
    // unchanged.
    return (orJoin ? u"1;"_s : u"0;"_s) + QString::number(code) + u';' + value;
}

QString ConditionDisplayText(const TFilterCondition &condition, bool first)
{
    const TConditionLine line = ParseConditionLine(condition.Line);
    QString text;
    if (!first)
        text = line.orJoin ? u"或"_s : u"与"_s;
    // Without a field the label is empty: a first line with code 10 and value "x" shows "  包含 x
    // 。".
    const QString label = condition.Field ? condition.Field->DisplayLabel() : QString();
    return text + u' ' + label + u' ' + FilterOperatorName(line.code) + u' ' + line.value
           + u" 。"_s;
}

QString BuildFilter(const QList<TFilterCondition> &conditions)
{
    if (conditions.isEmpty())
        return u" 1=1 "_s;
    QString sql;
    for (const TFilterCondition &c : conditions) {
        if (!c.Field)
            continue;  // the dialog never makes a line without its field
        const TConditionLine line = ParseConditionLine(c.Line);
        // The joiner of the first piece written is never used, even when lines before it were
        // skipped.
        if (!sql.isEmpty())
            sql += line.orJoin ? u" OR "_s : u" AND "_s;
        sql += comparison(*c.Field, line.code, line.value);
    }
    // When no line has a field, the result is an empty string rather than " 1=1 ".
    return sql.trimmed();
}
