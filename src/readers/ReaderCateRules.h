#pragma once

// The rules of the reader categories, callable without the window. A
// category holds the circulation limits of its readers; it cannot go while
// any reader belongs to it.

#include "data/RowDeletion.h"

#include <QString>

#include <functional>

// The fields the query builder offers for reader categories.
QString ReaderCateFindFields();

// True when a reader belongs to the category.
bool ReaderCateInUse(int readerCateID);

// Deletes the current category of ReaderCateQuery once `confirm` agrees:
// InUse while a reader belongs to it, also when another workstation adds
// one while the question is open.
TDeleteOutcome DeleteReaderCate(const std::function<bool()> &confirm);
