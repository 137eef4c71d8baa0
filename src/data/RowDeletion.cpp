/*
 * Runs a guarded deletion of a dataset's current row. It checks the row, the protection rule and
 * the referring tables outside any transaction, then asks. Inside one transaction it locks, checks
 * again, and deletes the dependents and the row. Each reference check is a SELECT on one table,
 * with the key bound as a parameter and any condition appended.
 */
#include "RowDeletion.h"

#include "DataSet.h"
#include "DbError.h"
#include "DurEzeConn.h"

using namespace Qt::StringLiterals;

namespace {

QString extra(const TReference &r)
{
    // The condition is pasted into the SQL text as written.
    return r.condition.isEmpty() ? QString() : u" AND "_s + r.condition;
}

bool referred(TDurEzeConn &conn, const QList<TReference> &referrers, const QVariant &key)
{
    // Stops at the first referrer that has a matching row.
    for (const TReference &r : referrers)
        if (conn.HasRow(u"SELECT 1 FROM %1 WHERE %2 = ?"_s.arg(r.table, r.column) + extra(r), {key}))
            return true;
    return false;
}

} // namespace

TDeleteOutcome RunDeletion(const TRowDeletion &d, const std::function<bool()> &confirm)
{
    TDataSet &rows = *d.rows;
    if (!rows.Active() || rows.IsEmpty())
        return TDeleteOutcome::NoRow;
    if (d.isProtected && d.isProtected())
        return TDeleteOutcome::Protected;
    TDurEzeConn &conn = rows.Connection();
    const QVariant key = rows.FieldByName(d.keyField)->Value();
    // Checked before asking, so confirm is reached only when nothing referred at that moment.
    if (referred(conn, d.referrers, key))
        return TDeleteOutcome::InUse;
    if (!confirm())
        return TDeleteOutcome::Cancelled;

    const TDialect &dialect = conn.Dialect();
    TTransaction transaction(conn);
    // The row first: a workstation deleting or changing it now waits, and one
    // already doing so makes the dataset's delete below find no row.
    conn.HasRow(u"SELECT %1 FROM %2 WHERE %1 = ?"_s.arg(d.keyField, rows.UpdateTable())
                    + dialect.RowLockSuffix(),
                {key});
    for (const TReference &r : d.referrers) {
        // An empty statement from the dialect means this kind has no such lock, and nothing is
        // run.
        const QString lock = dialect.LockAgainstWritesSql(r.table);
        if (!lock.isEmpty())
            conn.Execute(lock);
    }
    // This return skips Commit, so nothing here has been deleted yet.
    if (referred(conn, d.referrers, key))
        return TDeleteOutcome::InUse;
    // The dependents go before the row, all inside the same transaction.
    for (const TReference &r : d.dependents)
        conn.Execute(u"DELETE FROM %1 WHERE %2 = ?"_s.arg(r.table, r.column) + extra(r), {key});
    rows.Delete();
    transaction.Commit();
    return TDeleteOutcome::Deleted;
}
