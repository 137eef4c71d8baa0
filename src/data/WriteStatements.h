#pragma once

// The statements a dataset sends to write a row to its base table, as text
// with positional parameters, so what a post or a delete sends can be read
// and tested without a database. An UPDATE or DELETE names the row by key
// and also by every value it had when it was read, so that a row another
// workstation changed meanwhile matches nothing instead of being overwritten.

#include <QList>
#include <QString>
#include <QVariant>

struct TStatement {
    QString sql;
    QVariantList binds;
};

// A column written, with the value it had when the row was read (null for
// NULL) and, for an update, the value to write.
struct TColumnWrite {
    QString column;
    QVariant before;
    QVariant value;
};

// INSERT of the given columns (each value bound), returning the new key;
// DEFAULT VALUES when there is none.
TStatement InsertStatement(const QString &table, const QString &keyName,
                           const QList<TColumnWrite> &columns);
// UPDATE of the given columns of the row with the key, still as read.
TStatement UpdateStatement(const QString &table, const QString &keyName, const QVariant &key,
                           const QList<TColumnWrite> &columns);
// DELETE of the row with the key whose given columns are still as read.
TStatement DeleteStatement(const QString &table, const QString &keyName, const QVariant &key,
                           const QList<TColumnWrite> &checked);
