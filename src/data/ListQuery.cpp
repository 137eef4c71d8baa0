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
    return u"SELECT COUNT(*) FROM (\n"_s + SqlText::Analyse(filtered()).withoutOrder()
           + u"\n) vm_t"_s;
}

QString TListQuery::SumsStatement(const QStringList &columns) const
{
    QStringList sums;
    for (const QString &column : columns)
        sums.append(u"SUM(vm_t.\""_s + column + u"\")"_s);
    return u"SELECT "_s + sums.join(u", "_s) + u" FROM (\n"_s
           + SqlText::Analyse(filtered()).withoutOrder() + u"\n) vm_t"_s;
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
