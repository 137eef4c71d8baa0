#pragma once

// The rules of the lending regulations, callable without the window. The
// regulations are texts for people; nothing in the system reads them, and
// nothing refers to them.

#include "data/RowDeletion.h"

#include <QString>

#include <functional>

// "SELECT * FROM Bylaw_tab" with the base WHERE clause: rows come in the
// database's order unless the user sorts by a title.
QString BylawBaseSQL();
// The fields the query builder offers.
QString BylawFindFields();

// Deletes the current regulation of BylawQuery once `confirm` agrees.
TDeleteOutcome DeleteBylaw(const std::function<bool()> &confirm);
