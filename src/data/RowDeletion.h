#pragma once

// The shape of every deletion that the program refuses while other rows
// refer to the row (reader categories and users now; titles, copies and
// readers later): look first, ask the person, then check again and delete in
// one transaction that holds off other workstations, and say what happened.
// Rules return the outcome; the window turns it into its message.

#include <QList>
#include <QString>

#include <functional>

class TDataSet;

enum class TDeleteOutcome {
    Deleted,    // the row and its dependent rows are gone
    NoRow,      // the list has no current row: nothing was done
    Cancelled,  // the person answered no
    Protected,  // a row the program never deletes (the administrator)
    InUse,      // rows of another table still refer to it
};

// A column of another table that holds the row's key.
struct TReference {
    QString table;
    QString column;
    // Narrows the rows that count (a picture table shared by titles and
    // readers); empty for all rows of the column.
    QString condition = {};
};

struct TRowDeletion {
    // The list whose current row goes; its base table and key field name
    // the row. It deletes the row itself, so it follows at the commit.
    TDataSet *rows = nullptr;
    QString keyField;
    // Rows that keep it: while one of them refers to it, it stays.
    QList<TReference> referrers;
    // Rows that go with it.
    QList<TReference> dependents;
    // True for a current row that the program never deletes.
    std::function<bool()> isProtected;
};

// Looks, asks `confirm`, then in one transaction locks the row and the
// referring tables, looks again (another workstation may have added a
// reference meanwhile), deletes the dependents and the row. A database
// failure leaves everything as it was and throws TDbError.
TDeleteOutcome RunDeletion(const TRowDeletion &deletion, const std::function<bool()> &confirm);
