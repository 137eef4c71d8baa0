#pragma once

// The rules of the book list, callable without its window: the quick find
// (which the editor's duplicate search and the public catalogue use too),
// the fixed searches, and deleting and merging titles. All of them work on
// the data module's BooksQuery and its connection.

#include "data/RowDeletion.h"

#include <QList>
#include <QString>

#include <functional>

// One field the quick find offers: its column and the label shown.
struct TBookFindField {
    QString fieldName;
    QString label;
};

// The quick find's fields in the order the field box lists them. The call
// number and the barcode belong to the copies, not the title.
const QList<TBookFindField> &BookFindFields();
// The position of the field in BookFindFields; 0 (the first) when the name
// is not there.
int BookFindFieldIndex(const QString &fieldName);

// The book list's SQL for a quick find: the base SELECT, and when `text` is
// not empty and a field is chosen, the titles whose field contains the text
// (as typed: not trimmed; "%" and "_" act as wildcards; letters A-Z match
// either case). The copies' fields find a title through any of its copies.
// Throws TDbError for a text too long to search.
QString BuildBookFindSQL(const QString &fieldName, const QString &text);

// Reopens BooksQuery on `sql`, or on the base SELECT when it is empty (all
// titles). A failed open leaves the list closed and throws.
void ShowBooks(const QString &sql = {});

// The titles that have a copy out on loan now.
QString BooksOnLoanSQL();

// The fields the query builder offers on the book list.
QString BooksFindFields();

// Deletes the current title of BooksQuery with its copies and picture once
// `confirm` agrees: InUse while any loan record of it exists, returned or
// not, checked again inside the transaction that deletes it.
TDeleteOutcome DeleteBook(const std::function<bool()> &confirm);

// Joins the titles `merged` into `target` in one transaction: their copies
// and loan records move to it, its copy and loan counters are counted again
// from them, the merged titles and their pictures go. The target keeps its
// own fields and picture. IDs equal to the target are left out. A database
// failure leaves everything as it was and throws TDbError.
void MergeBooks(qint64 target, const QList<qint64> &merged);
