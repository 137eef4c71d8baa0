#pragma once

// The rules of the classification tree, callable without the window. The
// tree is held together by parent references (BookCateParentID; 0 at the
// top), not by the codes. A window shows it one level below what is
// visible, so it asks for the children of many nodes at once.

#include "data/RowDeletion.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class TDurEzeConn;

struct TCategoryRow {
    qint64 id = 0;
    qint64 parentId = 0;
    QString code;
    QString name;
};

// The text of a category's tree node: its code, a blank, its name.
QString CategoryNodeText(const QString &code, const QString &name);

// The children of every one of the parents, by parent, each list in code
// order; a parent without children has no entry. One statement per
// thousand parents, whatever their number.
QHash<qint64, QList<TCategoryRow>> LoadChildCategories(TDurEzeConn &conn,
                                                       const QList<qint64> &parentIds);

// The children of every child of the category (its grandchildren), by
// parent, in code order: what expanding a node must read, in one statement
// however many children it has.
QHash<qint64, QList<TCategoryRow>> LoadGrandchildCategories(TDurEzeConn &conn, qint64 id);

// The condition that shows one category's own row in the list.
QString CategoryRowCondition(qint64 id);

// Deletes the current category of the data module's BookCateQuery once
// `confirm` agrees: InUse while any category has it as parent, checked
// again inside the transaction that deletes it.
TDeleteOutcome DeleteBookCategory(const std::function<bool()> &confirm);
