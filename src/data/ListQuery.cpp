#include "ListQuery.h"

#include "SqlText.h"

using namespace Qt::StringLiterals;

namespace {

// The statement without blanks and ";" at its end.
QString withoutTerminator(const QString &sql)
{
    QString body = sql.trimmed();
    while (body.endsWith(u';'))
        body = body.chopped(1).trimmed();
    return body;
}

} // namespace

bool TListQuery::HasMarkerLine() const
{
    return SqlText::FindMarkerLine(m_baseSql, m_marker).found();
}

void TListQuery::SetCondition(const QString &name, const QString &condition)
{
    for (qsizetype i = 0; i < m_conditions.size(); ++i) {
        if (m_conditions[i].first != name)
            continue;
        if (condition.trimmed().isEmpty())
            m_conditions.removeAt(i);
        else
            m_conditions[i].second = condition;
        return;
    }
    if (!condition.trimmed().isEmpty())
        m_conditions.append({name, condition});
}

QString TListQuery::Condition(const QString &name) const
{
    for (const auto &[n, c] : m_conditions)
        if (n == name)
            return c;
    return {};
}

QString TListQuery::filtered() const
{
    QString named;
    for (const auto &c : m_conditions)
        named += u" AND ("_s + c.second + u')';
    if (m_filterRow.isEmpty() && named.isEmpty())
        return m_baseSql;
    const SqlText::MarkerLine line = SqlText::FindMarkerLine(m_baseSql, m_marker);
    if (!line.found()) {
        const QString all = m_filterRow.isEmpty() ? named.mid(5) : u'(' + m_filterRow + u')' + named;
        const SqlText::Shape shape = SqlText::Analyse(m_baseSql);
        const QString order = shape.orderBy >= 0 && !shape.limited
                                  ? u"\r"_s + shape.text.mid(shape.orderBy) : QString();
        return u"SELECT * FROM (\r"_s + shape.withoutOrder() + u"\r) vm_q WHERE "_s + all + order;
    }
    const QString sql = m_filterRow.isEmpty() ? m_baseSql
                                              : ApplyMarkerCondition(m_baseSql, m_marker, m_filterRow);
    if (named.isEmpty())
        return sql;
    // The named conditions end the marker line, as a find joined to the
    // base SQL with " AND " always has.
    const qsizetype end = SqlText::FindMarkerLine(sql, m_marker).end;
    return sql.left(end) + named + sql.mid(end);
}

QString TListQuery::Statement() const
{
    return ApplySort(filtered(), m_sort);
}

QString TListQuery::CountStatement() const
{
    return TotalsStatement(SqlText::Analyse(filtered()).withoutOrder(), {u"COUNT(*)"_s});
}

QString TListQuery::SumsStatement(const QStringList &columns) const
{
    QStringList sums;
    for (const QString &column : columns)
        sums.append(u"SUM(vm_t.\""_s + column + u"\")"_s);
    return TotalsStatement(SqlText::Analyse(filtered()).withoutOrder(), sums);
}

QString TotalsStatement(const QString &rowsSql, const QStringList &terms, const QString &where)
{
    return u"SELECT "_s + terms.join(u", "_s) + u" FROM (\n"_s + rowsSql + u"\n) vm_t"_s + where;
}

QString ApplyMarkerCondition(const QString &sql, const QString &marker, const QString &condition,
                             bool *found)
{
    const SqlText::MarkerLine line = SqlText::FindMarkerLine(sql, marker);
    if (found)
        *found = line.found();
    if (!line.found())
        return sql;
    const qsizetype restStart = line.start + marker.size();
    // A term of another form is kept after the new one.
    QString tail = line.termEnd < 0 ? u" AND "_s + sql.mid(restStart, line.end - restStart)
                                    : sql.mid(line.termEnd, line.end - line.termEnd);
    if (tail.trimmed().isEmpty())
        tail.clear();
    return sql.left(line.start) + marker + u" ("_s + condition + u')' + tail + sql.mid(line.end);
}

QString ApplySort(const QString &sql, const QList<TListSortColumn> &sort)
{
    if (sort.isEmpty())
        return sql;
    QStringList terms;
    for (const TListSortColumn &c : sort)
        terms.append(c.FieldName + (c.Descending ? u" DESC"_s : QString()));
    const QString orderBy = u"\rORDER BY "_s + terms.join(u", "_s);
    const SqlText::Shape shape = SqlText::Analyse(withoutTerminator(sql));
    if (shape.limited)
        return u"SELECT * FROM (\r"_s + shape.text + u"\r) vm_s"_s + orderBy;
    return shape.withoutOrder() + orderBy;
}

// --- reading a long list by key ----------------------------------------------------

std::optional<QList<TOrderByItem>> ParseOrderBy(QStringView clause)
{
    const QList<SqlText::Token> tokens = SqlText::TopLevelTokens(clause);
    if (tokens.size() < 2 || tokens[0].word != u"ORDER"_s || tokens[1].word != u"BY"_s)
        return std::nullopt;
    // Everything between the commas, read as text: the tokens skip quoted
    // names, which are just what a term may be.
    QList<QStringView> parts;
    qsizetype from = tokens[1].end;
    for (qsizetype i = 2; i < tokens.size(); ++i) {
        if (tokens[i].word != u","_s)
            continue;
        parts.append(clause.mid(from, tokens[i].pos - from));
        from = tokens[i].end;
    }
    parts.append(clause.mid(from));
    QList<TOrderByItem> items;
    for (QStringView part : parts) {
        QStringView term = part.trimmed();
        TOrderByItem item;
        // The name ends where its quotes close, or at the first blank.
        qsizetype nameEnd = SqlText::SkipNonCode(term, 0);
        const bool quoted = nameEnd > 0;
        if (!quoted)
            while (nameEnd < term.size() && !term[nameEnd].isSpace())
                ++nameEnd;
        const QStringView direction = term.mid(nameEnd).trimmed();
        if (direction.compare(u"DESC", Qt::CaseInsensitive) == 0)
            item.descending = true;
        else if (!direction.isEmpty() && direction.compare(u"ASC", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        const QStringView name = term.left(nameEnd);
        if (quoted) {
            const QChar open = name.front();
            if (name.size() < 3 || (open != u'"' && open != u'`' && open != u'['))
                return std::nullopt;  // a literal or a comment
            item.name = name.mid(1, name.size() - 2).toString();
            if (open != u'[')
                item.name.replace(QString(2, open), QString(open));
        } else if (name.isEmpty()) {
            return std::nullopt;
        } else if (name.front().isDigit()) {
            bool ok = false;
            item.position = name.toInt(&ok);
            if (!ok || item.position < 1)
                return std::nullopt;
        } else {
            for (QChar c : name)
                if (!(c.isLetterOrNumber() || c == u'_' || c == u'$'))
                    return std::nullopt;
            item.name = name.toString();
        }
        items.append(item);
    }
    return items;
}

namespace {

// Conditions with their bound values, built up in reading order.
struct TBound {
    QString sql;
    QVariantList binds;

    bool isFalse() const { return sql.isEmpty(); }
};

TBound both(const TBound &a, const TBound &b)
{
    return {a.sql + u" AND "_s + b.sql, a.binds + b.binds};
}

TBound either(const TBound &a, const TBound &b)
{
    if (a.isFalse())
        return b;
    if (b.isFalse())
        return a;
    return {u'(' + a.sql + u" OR "_s + b.sql + u')', a.binds + b.binds};
}

QString comparison(const TOrderTerm &t, bool orEqual)
{
    return (t.descending ? u" <"_s : u" >"_s) + (orEqual ? u"= ?"_s : u" ?"_s);
}

// The term's value comes after `v` in the term's own order.
TBound strictlyAfter(const TOrderTerm &t, const QVariant &v)
{
    if (v.isNull())
        return t.nullsFirst && t.nullable ? TBound{t.expr + u" IS NOT NULL"_s, {}} : TBound{};
    const TBound greater{t.expr + comparison(t, false), {v}};
    if (t.nullsFirst || !t.nullable)
        return greater;
    return either(greater, {t.expr + u" IS NULL"_s, {}});
}

TBound equalTo(const TOrderTerm &t, const QVariant &v)
{
    return v.isNull() ? TBound{t.expr + u" IS NULL"_s, {}} : TBound{t.expr + u" = ?"_s, {v}};
}

// Rows whose terms from `i` on come after the values, the terms before
// being equal.
TBound afterFrom(const QList<TOrderTerm> &terms, const QVariantList &values, qsizetype i)
{
    const TBound strict = strictlyAfter(terms[i], values[i]);
    if (i + 1 == terms.size())
        return strict;
    const TBound rest = afterFrom(terms, values, i + 1);
    const TBound tied = both(equalTo(terms[i], values[i]), rest);
    return either(strict, {u'(' + tied.sql + u')', tied.binds});
}

// A row value comparison is exact and fully indexed on both kinds, but only
// holds where every term runs the same way and only the first can be NULL.
bool rowValueFits(const QList<TOrderTerm> &terms)
{
    for (qsizetype i = 1; i < terms.size(); ++i)
        if (terms[i].descending != terms[0].descending || terms[i].nullable)
            return false;
    return true;
}

} // namespace

QList<TKeysetBranch> KeysetAfter(const QList<TOrderTerm> &terms, const QVariantList &values)
{
    Q_ASSERT(!terms.isEmpty() && terms.size() == values.size());
    const TOrderTerm &first = terms.front();
    const QVariant &v = values.front();
    const auto branch = [](const TBound &b) { return TKeysetBranch{b.sql, b.binds}; };
    if (v.isNull()) {
        // Within the NULLs of the first term, then (when NULLs come first)
        // every other value.
        const TBound isNull{first.expr + u" IS NULL"_s, {}};
        QList<TKeysetBranch> out{branch(terms.size() == 1 ? isNull : both(isNull, afterFrom(terms, values, 1)))};
        if (first.nullsFirst)
            out.append(branch({first.expr + u" IS NOT NULL"_s, {}}));
        return out;
    }
    TBound after;
    if (terms.size() == 1) {
        after = {first.expr + comparison(first, false), {v}};
    } else if (rowValueFits(terms)) {
        QStringList exprs;
        QStringList marks;
        for (const TOrderTerm &t : terms) {
            exprs.append(t.expr);
            marks.append(u"?"_s);
        }
        after = {u'(' + exprs.join(u", "_s) + u')' + comparison(first, false).replace(u'?', u'('
                                                                                    + marks.join(u", "_s) + u')'),
                 values};
    } else {
        // The range on the first term lets an index start at the row; the
        // rest sorts out the rows tied with it.
        const TBound range{first.expr + comparison(first, true), {v}};
        const TBound greater{first.expr + comparison(first, false), {v}};
        const TBound tied = both({first.expr + u" = ?"_s, {v}}, afterFrom(terms, values, 1));
        after = both(range, either(greater, {u'(' + tied.sql + u')', tied.binds}));
    }
    QList<TKeysetBranch> out{branch(after)};
    // NULLs after every value cannot share the first term's range: they are
    // a second read, which an index finds as readily.
    if (!first.nullsFirst && first.nullable)
        out.append(branch({first.expr + u" IS NULL"_s, {}}));
    return out;
}
