/*
 * Parses a filter text of "field = value" terms joined by AND, and tests one field value against a
 * term. ParseClientFilter matches each term's field name against the given columns, ignoring case,
 * and keeps that column's type. FilterTermMatches then compares the value by that type. An unknown
 * field, or a term with no '=' after a name, throws TDbError.
 */
#include "ClientFilter.h"

#include "DbError.h"
#include "FieldValue.h"
#include "Money.h"

#include <QDate>
#include <QStringList>

using namespace Qt::StringLiterals;
using Schema::ColumnType;

namespace {

// The terms of a filter, split at ANDs outside quotes.
QStringList splitFilter(const QString &text)
{
    QStringList parts;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A quote flips the quoted state, so a doubled quote inside a value flips it twice and
        // leaves it quoted. An AND inside a quoted value never splits the text.
        if (text[i] == u'\'') {
            quoted = !quoted;
        } else if (!quoted && QStringView(text).mid(i, 5).compare(u" AND ", Qt::CaseInsensitive) == 0) {
            parts.append(text.mid(start, i - start));
            start = i + 5;
            i += 4;
        }
    }
    // The text after the last AND is always added. An empty text therefore gives one empty part,
    // which then throws as an unrecognised term.
    parts.append(text.mid(start));
    return parts;
}

} // namespace

QList<TFilterTerm> ParseClientFilter(const QString &text, const QList<Schema::Column> &fields)
{
    const auto fieldIndex = [&](const QString &name) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    QList<TFilterTerm> terms;
    for (const QString &part : splitFilter(text)) {
        const qsizetype eq = part.indexOf(u'=');
        // Only the first '=' splits a term, so a value may itself contain '='. eq > 0 rejects a
        // term that starts with '='.
        const int field = eq > 0 ? fieldIndex(part.left(eq).trimmed()) : -1;
        if (field < 0)
            throw TDbError(u"无法识别的筛选条件：%1"_s.arg(part.trimmed()));
        QString value = part.mid(eq + 1).trimmed();
        // Only a value wrapped in quotes is unquoted, and its doubled quotes turn single: 'it''s'
        // becomes it's.
        if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
            value = value.mid(1, value.size() - 2).replace(u"''"_s, u"'"_s);
        terms.append({field, fields[field].type, value});
    }
    return terms;
}

bool FilterTermMatches(const TFilterTerm &term, const QVariant &v)
{
    const QString &want = term.value;
    const ColumnType type = term.type;
    if (!v.isValid())
        return false;
    switch (type) {
    case ColumnType::Key:
    case ColumnType::Integer:
    case ColumnType::SmallInt: {
        bool ok = false;
        // A value that is not a whole number matches nothing, and a null field (an invalid
        // variant) is already turned away above.
        const qlonglong n = want.toLongLong(&ok);
        return ok && v.toLongLong() == n;
    }
    case ColumnType::Boolean: return FieldValue::boolFromText(want) == std::optional<bool>(v.toBool());
    case ColumnType::Money: return Money::Normalized(want) == std::optional<QString>(v.toString());
    // Dates compare as ISO text against the value's first ten characters, so any time after the
    // date is ignored.
    case ColumnType::Date: return v.toDate().toString(Qt::ISODate) == want.left(10);
    default: return v.toString() == want;
    }
}
