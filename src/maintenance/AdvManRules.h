#pragma once

// The bulk deletions of the advanced management tool: emptying the sample
// data or starting the library afresh. Each deletion empties one or more
// groups of tables and repairs what depends on them, all in one
// transaction: a failure on the way leaves the database as it was.

#include <QList>
#include <QString>

class TDurEzeConn;

// One deletion step: the tables it empties ("Books_tab; Copies_tab") and the
// statements run after them, both separated by ";".
struct TDeletionInfo {
    QString Tables;
    QString AfterSQL;
};

// The ten steps: books, readers, loans, reader categories, lending
// regulations, data dictionary, users, user log, publishers, book
// categories.
const QList<TDeletionInfo> &DeletionInfos();

// The deletions the tool offers, in the order of its buttons.
enum class TDeletion {
    Books,
    Readers,
    LoanList,
    ReaderCates,
    Bylaws,
    DataDicts,
    Users,
    UserLog,
    Publishers,
    BookCates,
};

// The steps a deletion runs, in order (indexes into DeletionInfos()).
QList<int> DeletionSteps(TDeletion deletion);

// Runs the deletion's steps in one transaction. Throws TDbError; then
// nothing was deleted.
void RunDeletion(TDurEzeConn &conn, TDeletion deletion);
