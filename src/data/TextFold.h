#pragma once

// Letter case as login names compare it, the same on both kinds and on the
// workstation: the ASCII letters A-Z fold to a-z and every other character
// stays as it is ("Admin" is "admin"; "Äb" is not "äb", "İ" is not "i").
// Each kind's own LOWER() folds differently (SQLite ASCII only, PostgreSQL
// by the locale), so neither is used as it is.

#include "Dialect.h"

#include <QString>

QString FoldAsciiCase(const QString &value);

// The SQL of FoldAsciiCase applied to a text expression; it may be indexed.
QString AsciiLowerSql(DatabaseKind kind, const QString &expr);

// An index expression of the schema as the kind writes it: "LOWER(col)" in
// the schema means AsciiLowerSql(col).
QString IndexExpressionSql(DatabaseKind kind, const QString &expr);
