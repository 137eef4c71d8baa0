/*
 * Builds INSERT, UPDATE and DELETE text with positional ? parameters from lists of column writes,
 * binding values in the order the placeholders appear. UPDATE and DELETE share one WHERE builder
 * that matches the key and every given column's value as read, so a row changed meanwhile matches
 * nothing.
 */
#include "WriteStatements.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// " WHERE key = ?" and, per column, "AND col = ?" with the value as it was
// read, or "AND col IS NULL".
TStatement byKeyAsRead(const QString &keyName, const QVariant &key, const QList<TColumnWrite> &columns)
{
    TStatement where{u" WHERE "_s + keyName + u" = ?"_s, {key}};
    for (const TColumnWrite &c : columns) {
        // An invalid or null before value becomes IS NULL with no bind, because = ? with NULL
        // never matches; the bind list can then be shorter than the column list.
        if (!c.before.isValid() || c.before.isNull()) {
            where.sql += u" AND "_s + c.column + u" IS NULL"_s;
            continue;
        }
        where.sql += u" AND "_s + c.column + u" = ?"_s;
        where.binds.append(c.before);
    }
    return where;
}

} // namespace

TStatement InsertStatement(const QString &table, const QString &keyName,
                           const QList<TColumnWrite> &columns)
{
    QStringList names, placeholders;
    TStatement out;
    for (const TColumnWrite &c : columns) {
        names.append(c.column);
        placeholders.append(u"?"_s);
        out.binds.append(c.value);
    }
    out.sql = u"INSERT INTO "_s + table;
    out.sql += names.isEmpty() ? u" DEFAULT VALUES"_s
                               : u" ("_s + names.join(u", "_s) + u") VALUES ("_s
                                     + placeholders.join(u", "_s) + u')';
    out.sql += u" RETURNING "_s + keyName;
    return out;
}

TStatement UpdateStatement(const QString &table, const QString &keyName, const QVariant &key,
                           const QList<TColumnWrite> &columns)
{
    QStringList sets;
    TStatement out;
    for (const TColumnWrite &c : columns) {
        sets.append(c.column + u" = ?"_s);
        out.binds.append(c.value);
    }
    const TStatement where = byKeyAsRead(keyName, key, columns);
    out.sql = u"UPDATE "_s + table + u" SET "_s + sets.join(u", "_s) + where.sql;
    // The WHERE binds follow the SET binds: for columns a and b the order is a.value, b.value,
    // key, a.before, b.before.
    out.binds += where.binds;
    return out;
}

TStatement DeleteStatement(const QString &table, const QString &keyName, const QVariant &key,
                           const QList<TColumnWrite> &checked)
{
    const TStatement where = byKeyAsRead(keyName, key, checked);
    return {u"DELETE FROM "_s + table + where.sql, where.binds};
}
