#pragma once

// A dataset's simple client-side filter: "Field=value" conditions joined
// with AND ("FunCate=3 and FunName='用户授权设置'"), each comparing a field's
// typed value with the given text as the field's type reads it.

#include "Schema.h"

#include <QList>
#include <QString>
#include <QVariant>

struct TFilterTerm {
    int field;      // the field's index
    Schema::ColumnType type;
    QString value;  // unquoted
};

// The terms of a filter text over fields described by their columns, in
// order (names compared without regard to case). Throws TDbError for a term
// it cannot read.
QList<TFilterTerm> ParseClientFilter(const QString &text, const QList<Schema::Column> &fields);
// Whether a typed value passes a term.
bool FilterTermMatches(const TFilterTerm &term, const QVariant &typed);
