#pragma once

// The SQL behind the data grid: what the filter row's texts become, how the
// marker line of a list's SQL takes them, the ORDER BY of the sorted titles,
// and how the footer shows a sum. The grid only rewrites SQL and reopens; selecting,
// sorting and adding up happen in the database, so a million rows cost no
// more on screen than a hundred.

#include "data/ListQuery.h"
#include "data/Schema.h"

#include <QList>
#include <QString>
#include <QStringList>

class TField;

// The condition of one column's filter-row text; empty for a blank text.
// Text columns: contains (the dialect's search: case of ASCII letters
// ignored, "%", "_" and "\" taken literally).
// Number and date columns: equal, or the value after a leading ">", ">=",
// "<", "<=", "<>" or "=". Boolean columns: "是" or "否". A text the column
// cannot take gives an empty result and the reason in `error`.
QString FilterRowCondition(const TField &field, const QString &text, QString *error);

// The most characters a search box for the field takes: what a text column
// holds (at most MaxSearchTextLength), that cap for memo and picture
// columns, and room for an operator and a value for numbers and dates.
int SearchTextLimit(const TField &field);

// A typed value as a message repeats it: at most `max` characters, a cut
// one ending in "…".
QString ElidedForMessage(const QString &text, int max = 20);

// The column conditions joined with AND; "1=1" when there are none.
QString JoinFilterRow(const QStringList &conditions);

// The list query's marker-line rewrite (ApplyMarkerCondition).
QString ApplyGridFilter(const QString &sql, const QString &marker, const QString &condition,
                        bool *found = nullptr);

using TGridSortColumn = TListSortColumn;

// The list query's sort (ApplySort).
QString ApplyGridSort(const QString &sql, const QList<TGridSortColumn> &sort);

// The position of the trailing top-level ORDER BY; -1 when there is none.
qsizetype TrailingOrderBy(const QString &sql);

// A sum as the footer shows it: integers as they are, money with its
// decimals (at least two).
QString FooterSumText(Schema::ColumnType type, const QVariant &sum);
