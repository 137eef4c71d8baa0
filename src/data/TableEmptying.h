#pragma once

// Emptying whole tables at once, inside the caller's transaction, with what
// the database keeps in step with them (the search index, the loan
// tallies) emptied along. Row by row, SQLite would run each table's
// triggers once per row: minutes at a million titles.

#include <QStringList>

class TDurEzeConn;

// Empties the tables in the order given. Throws TDbError; the caller's
// transaction then leaves everything as it was.
void EmptyTables(TDurEzeConn &conn, const QStringList &tables);
