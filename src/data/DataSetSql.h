#pragma once

// What a dataset reads from its SQL text: the statement without a trailing
// ';', where a trailing top-level ORDER BY starts, whether it limits or
// aggregates its rows, and the one table or view it reads. Words inside
// brackets, quotes and comments do not count.

#include <QString>

struct TSqlShape {
    QString text;            // without a trailing ';'
    qsizetype orderBy = -1;  // start of the trailing top-level ORDER BY
    bool limited = false;    // has a LIMIT, OFFSET or FETCH of its own
    bool aggregated = false; // GROUP BY, DISTINCT or a compound: rows are not table rows
    QString source;          // the one table or view it reads; empty for joins

    QString withoutOrder() const { return orderBy >= 0 && !limited ? text.left(orderBy) : text; }
};

TSqlShape AnalyseSql(const QString &sql);
