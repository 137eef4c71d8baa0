#pragma once

// The search index behind every "contains" search a person types over the
// catalogue and the readers (the book list's quick find, the desk's and the
// public catalogue's lookups): `LIKE '%text%'` reads every row, which at a
// million titles takes a tenth of a second per column.
//
// The database keeps the index in step by itself, so imports, editors,
// merges, bulk deletions and other workstations' writes never leave it
// stale:
// - SQLite: an FTS5 trigram table per indexed table answers a piece of three
//   or more characters (asked for by its rarest trigrams); a second one, fed
//   for every character with one token for it and one for the pair
//   starting there, answers pieces of one or two. Neither keeps positions
//   or a copy of the text. Triggers write both.
// - PostgreSQL: a pg_trgm GIN index per column (three or more characters),
//   and a GIN index over each value's array of one- and two-character pieces.
// The index only narrows the rows down; the plain LIKE condition decides,
// so the rows found are the LIKE's rows exactly. (Where SQLite's
// short-piece table holds the whole piece typed, its rows are the LIKE's.)

#include <QString>
#include <QStringList>

class TDurEzeConn;

// A table whose searchable columns are indexed.
struct TFindIndexedTable {
    QString table;
    QString key;          // its integer key
    QString stem;         // names the index's own objects
    QStringList columns;  // the columns searched by "contains"
    QString ownerKey;     // where its rows are searched for another's (a
                          // copy's title): that one's key; else empty
};
const QList<TFindIndexedTable> &FindIndexedTables();

// True when `column` of `table` is indexed.
bool IsFindIndexed(const QString &table, const QString &column);

// The condition that a row of `table` (or of a view over it showing its key
// and the column under the same names) has `text` anywhere in `column`:
// the LIKE condition of TDialect::LikeCondition (TLikeMatch::Contains),
// answered through the index where one can. `qualifier` (an alias, with no
// dot) qualifies the columns where the query joins several tables. A column
// the index does not cover gets the plain LIKE condition. Throws TDbError
// as LikeCondition does.
// A term so common that the scan beats the index gets the plain LIKE
// condition too (SQLite asks the index where the first and last rows of
// its pieces lie; PostgreSQL reads its statistics of the short-piece
// index).
QString ContainsCondition(TDurEzeConn &conn, const QString &table, const QString &column,
                          const QString &text, bool wildcards = true,
                          const QString &qualifier = {});

// The same condition, and whether its rows are best found by reading the
// table in the order the list shows, a screenful at a time (`readInOrder`:
// on SQLite, a common piece or one no index holds). A caller that finds
// rows of one table through another's then asks row by row, rather than
// collecting the other table's rows first; PostgreSQL's planner chooses
// that order itself.
// `ofOwner`, where set, is a condition on the key of the rows' owner (a
// copy's title: "BookID") that finds the owners at once; a caller listing
// the owners takes it in place of asking for its rows' owners.
struct TContains {
    QString condition;
    bool readInOrder = false;
    QString ofOwner = {};
};
TContains ContainsMatch(TDurEzeConn &conn, const QString &table, const QString &column,
                        const QString &text, bool wildcards = true, const QString &qualifier = {});

// Creates the index on an open library database and fills it from the rows
// there, inside the caller's transaction. Throws TDbError, in the
// program's words, when the database cannot hold it (a PostgreSQL server
// without pg_trgm, a value too long to index).
void CreateFindIndex(TDurEzeConn &conn);

// Removes the index where it is there (nothing happens where it is not).
void DropFindIndex(TDurEzeConn &conn);

// Empties the index of `table`'s rows, for a table emptied with its
// triggers held back (see TableEmptying.h). PostgreSQL's indexes empty with
// their table; nothing happens there.
void EmptyFindIndexOf(TDurEzeConn &conn, const QString &table);

// Drops and creates the index afresh in one transaction; a failure leaves
// the old one as it was.
void RebuildFindIndex(TDurEzeConn &conn);

// The refusal of a value too long for the index to take apart.
QString FindIndexTooLongMessage();

// The message shown while the index is being built (it takes minutes at a
// million titles).
QString FindIndexBuildingNote();
