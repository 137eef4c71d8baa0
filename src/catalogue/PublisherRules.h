#pragma once

// The rules of the publisher list, callable without its window. Books copy
// a publisher's name and place; they do not refer to its row, so deleting
// a publisher changes no book.

#include "data/RowDeletion.h"

#include <QString>

#include <functional>

// The fields the query builder offers.
QString PublisherFindFields();

// Deletes the current publisher of the data module's PublishersQuery once
// `confirm` agrees.
TDeleteOutcome DeletePublisher(const std::function<bool()> &confirm);

// Sets the current row's input code from the name being typed, while the
// row is being added or changed (an empty name clears it).
void FollowPublisherName(const QString &typedName);
