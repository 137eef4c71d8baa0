#pragma once

// The quick find's field box, as the book list, the editor's duplicate
// search and the public catalogue show it. Each entry carries its field
// name, so the SQL does not depend on the labels.

#include <QString>

class QComboBox;

// Fills the box with the labels of BookFindFields in order and selects the
// entry of `fieldName` (the first when the name is not in the list).
void FillBookFindFields(QComboBox *box, const QString &fieldName);

// The field name of the box's selected entry; empty when none is selected.
QString SelectedBookFindField(const QComboBox *box);

// BuildBookFindSQL with the field the box has selected.
QString BuildBookFindSQL(const QComboBox *box, const QString &text);
