#include "TableEmptying.h"

#include "DurEzeConn.h"
#include "FindIndex.h"
#include "Schema.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// SQLite: the table's triggers are set aside while it is emptied, so the
// DELETE runs as one truncation, and what they would have kept in step is
// emptied directly. Triggers are schema rows like any other, so setting them
// aside and back is part of the transaction: nobody else ever sees the
// table without them.
void emptyWithoutTriggers(TDurEzeConn &conn, const QString &table)
{
    QStringList triggers;
    QSqlQuery q = conn.ExecuteBound(
        u"SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE"_s,
        {table});
    QStringList names;
    while (q.next()) {
        names.append(q.value(0).toString());
        triggers.append(q.value(1).toString());
    }
    q.finish();
    for (const QString &name : names)
        conn.Execute(u"DROP TRIGGER \"%1\""_s.arg(name));
    conn.Execute(conn.Dialect().EmptyTableSql(table));
    EmptyFindIndexOf(conn, table);
    if (table.compare(u"LoanList_tab"_s, Qt::CaseInsensitive) == 0)
        for (const Schema::LoanTally &tally : Schema::LoanTallies())
            conn.Execute(conn.Dialect().EmptyTableSql(tally.table));
    for (const QString &sql : triggers)
        conn.Execute(sql);
}

} // namespace

void EmptyTables(TDurEzeConn &conn, const QStringList &tables)
{
    for (const QString &table : tables) {
        if (conn.Dialect().EmptyingRunsRowTriggers())
            emptyWithoutTriggers(conn, table);
        else
            conn.Execute(conn.Dialect().EmptyTableSql(table));
    }
}
