#pragma once

// Values of dataset fields: as the database gives them, as a person or a
// program sets them (checked, with the program's own messages), and as they
// are bound to a statement of each database kind. Field types are those of
// the schema: QString (String, Memo), int (Key, Integer, SmallInt), bool,
// QDate, money as exact decimal text, QByteArray (Blob); null for NULL.

#include "Dialect.h"
#include "Schema.h"

#include <QDate>
#include <QVariant>
#include <optional>

namespace FieldValue {

// A value as read from the database, converted to the column's type.
QVariant typedValue(const QVariant &raw, Schema::ColumnType type);
// A value given to a field, checked and converted to the column's type;
// throws TDbError with the program's message when the column cannot hold it.
QVariant inputValue(const QVariant &v, const Schema::Column &column);
// A typed value as it is bound to a statement of the kind.
QVariant bindValue(const QVariant &typed, Schema::ColumnType type, DatabaseKind kind);
bool sameValue(const QVariant &a, const QVariant &b);

// The type of a result column the schema does not describe.
Schema::ColumnType typeOfMeta(QMetaType type);
// "1", "true", "是", ... and "0", "false", "否", ...; nothing for other text.
std::optional<bool> boolFromText(const QString &text);
// A date, a date-time or ISO text (with or without a time after it).
QDate dateOf(const QVariant &raw);

} // namespace FieldValue
