#pragma once

// Text that reaches a statement, quoted into it or bound to it, must come
// back exactly as it was typed on both database kinds. A NUL cuts a
// statement short on PostgreSQL, and an unpaired UTF-16 surrogate is paired
// by SQLite with the next code unit (swallowing a closing quote) and turned
// into "?" by PostgreSQL; such text is refused before anything is sent.

#include <QString>
#include <QStringView>
#include <QVariantList>

// The one message for text that cannot be stored.
QString InvalidTextMessage();
// Position of the first character that cannot be stored; -1 when none.
qsizetype InvalidTextAt(QStringView text);
// Throws TDbError with InvalidTextMessage() when the text cannot be stored;
// `where` (a field's label) starts the detail.
void RequireValidText(QStringView text, const QString &where = {});
// The same for the values bound to a statement: the first text among them
// that cannot be stored is refused, its position in the list named.
void RequireValidValues(const QVariantList &values);
