#pragma once

// The whole numbers a number field accepts, and the one message for any
// other value. The number boxes check what is typed as the user leaves
// them, and the data module checks the row before it is saved, both here,
// so a box never lets through what saving refuses and both say the same.
// Likewise the dates a date box reads from what a librarian types.

#include <QDate>
#include <QVariant>
#include <QtGlobal>

class TField;

struct TIntRange {
    qint64 min = 0;
    qint64 max = 0;
};

// The field type's own range (16 or 32 bits), narrowed where the library's
// rules ask for it: the limits of a reader category are never negative.
TIntRange FieldIntRange(const TField &field);

bool InFieldIntRange(const TField &field, qint64 value);

// "“可借天数”必须是 0 到 32767 之间的整数：66666" (long values elided).
QString FieldRangeMessage(const TField &field, const QString &typed);

// The value as the field stores it: an int, or null for empty text. Text
// that is no whole number within the field's range throws TDbError with
// FieldRangeMessage.
QVariant CheckedIntegerInput(const TField &field, const QVariant &value);

// A date as librarians type it: "1990-05-01", "1990-5-1", "1990/05/01",
// "1990.5.1", "19900501", "1990年5月1日" (full-width digits too). Invalid
// for empty text and for anything else, a day that does not exist included.
QDate DateFromTypedText(const QString &text);

// The value a date field gets from typed text: the date, or null for empty
// text. Text that is no date throws TDbError with the field's label, what
// was typed and the form to type.
QVariant CheckedDateInput(const TField &field, const QString &text);
