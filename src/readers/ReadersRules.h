#pragma once

// The rules of the reader register, callable without its windows. A reader
// is identified at the circulation desk by card number, reader code, name
// or input code; the data module keeps the codes unique and the category
// filled, these rules keep the input code following the name, save the
// reader with the ID photo, and delete only readers who never borrowed.

#include "data/RowDeletion.h"

#include <QString>

#include <functional>

class TPicManager;

// The fields the query builder offers for readers.
QString ReadersFindFields();

// True when the reader has any loan record, returned or not.
bool ReaderHasLoans(int readerID);

// Deletes the current reader of ReadersQuery and the reader's photo, in one
// transaction, once `confirm` agrees: InUse while any loan record names the
// reader (also one another workstation adds while the question is open).
// The list stays on the row that took the deleted one's place.
TDeleteOutcome DeleteReader(const std::function<bool()> &confirm);

// Sets the input code of the reader being added or changed from the name
// being typed (an empty name clears it). A code typed by hand is replaced
// at the next change of the name.
void FollowReaderName(const QString &typedName);

// Posts the reader being edited and saves the photo as the editor left it,
// for the reader's (new) ID, in one transaction.
void SaveReader(TPicManager &photo);
