#pragma once

// The statement of a list, as data: the window's base SQL, the conditions
// that parts of the window add by name (a find, a search band, a tree), the
// filter row's condition and the sort. It writes the statement the list
// opens, its count and its sums, so no one has to read SQL back to learn
// what a list shows.
//
// The base SQL carries a marker line (the dialect's filter marker, such as
// "/*Filter*/ 1=1"): the filter row's condition takes the marker's own term,
// and the named conditions follow it on that line, each in brackets and
// joined with AND, so a condition joined inside by OR cannot reach past it.
// Base SQL without the marker line is filtered by wrapping it.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct TListSortColumn {
    QString FieldName;
    bool Descending = false;

    bool operator==(const TListSortColumn &) const = default;
};

class TListQuery
{
public:
    void SetBaseSql(const QString &sql) { m_baseSql = sql; }
    const QString &BaseSql() const { return m_baseSql; }
    // The line prefix of the marker line (compared without regard to case).
    void SetMarker(const QString &marker) { m_marker = marker; }
    const QString &Marker() const { return m_marker; }
    // True when the base SQL has the marker line.
    bool HasMarkerLine() const;

    // A condition under a name; an empty condition takes the name away.
    // Conditions keep the order in which their names came first.
    void SetCondition(const QString &name, const QString &condition);
    QString Condition(const QString &name) const;
    void ClearConditions() { m_conditions.clear(); }

    // The filter row's columns joined; empty when the row filters nothing.
    void SetFilterRow(const QString &condition) { m_filterRow = condition; }
    const QString &FilterRow() const { return m_filterRow; }

    // Empty: the order of the base SQL.
    void SetSort(const QList<TListSortColumn> &sort) { m_sort = sort; }
    const QList<TListSortColumn> &Sort() const { return m_sort; }

    // What the list opens.
    QString Statement() const;
    // The number of rows of the statement.
    QString CountStatement() const;
    // The sums of the columns over every row, in the columns' order.
    QString SumsStatement(const QStringList &columns) const;

private:
    QString filtered() const;

    QString m_baseSql;
    QString m_marker;
    QList<QPair<QString, QString>> m_conditions;
    QString m_filterRow;
    QList<TListSortColumn> m_sort;
};

// Rewrites the line of `sql` that starts with `marker` (compared without
// regard to letter case): the marker's own term ("1=1" or a bracketed
// condition) becomes " (" + condition + ")"; whatever follows it on that
// line, such as a find's " AND ..." condition, stays. `found` tells whether
// the SQL has such a line; without one the text comes back unchanged.
QString ApplyMarkerCondition(const QString &sql, const QString &marker, const QString &condition,
                             bool *found = nullptr);

// The SQL ordered by the sort columns: a trailing ORDER BY of its own is
// replaced; an empty sort leaves the text as it is. A text with a LIMIT or
// OFFSET of its own is ordered by wrapping it.
QString ApplySort(const QString &sql, const QList<TListSortColumn> &sort);

// The statement that totals the rows of `rowsSql` (a SELECT without its
// order): `terms` such as "COUNT(*)" or sums over vm_t's columns, with
// `where` (" WHERE ...", or empty) over those rows.
QString TotalsStatement(const QString &rowsSql, const QStringList &terms, const QString &where = {});

// One term of the total order a long list is read in.
struct TOrderTerm {
    QString expr;           // as it stands in SQL, e.g. vm_t."Author"
    bool descending = false;
    bool nullsFirst = true;  // where this term's order puts NULLs
    bool nullable = true;

    // The same term read backwards.
    TOrderTerm Reversed() const { return {expr, !descending, !nullsFirst, nullable}; }
    bool operator==(const TOrderTerm &) const = default;
};

// One term of a statement's trailing ORDER BY: a result column by name or
// by position (1-based; 0 when named).
struct TOrderByItem {
    QString name;
    int position = 0;
    bool descending = false;

    bool operator==(const TOrderByItem &) const = default;
};
// The terms of "ORDER BY ..." when each is a plain column name (quoted or
// not) or a position with an optional ASC or DESC; nothing for anything
// else (an expression, a qualified name, COLLATE, NULLS FIRST, a LIMIT).
std::optional<QList<TOrderByItem>> ParseOrderBy(QStringView clause);

// The rows that come after a row in a total order, as conditions whose
// values are bound ("?" in order): one condition, or two to be read as a
// UNION ALL where one condition could not use an index (the NULLs that
// follow the other values of the first term). `values` are the row's values
// of the terms; the last term must be unique and never NULL. Each condition
// starts with a range on the first term, so an index on the order's columns
// finds the first row without reading the ones before it.
struct TKeysetBranch {
    QString condition;
    QVariantList binds;

    bool operator==(const TKeysetBranch &) const = default;
};
QList<TKeysetBranch> KeysetAfter(const QList<TOrderTerm> &terms, const QVariantList &values);
