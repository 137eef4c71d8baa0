#include "BookCateRules.h"

#include "data/DMPas.h"
#include "data/DurEzeConn.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Both kinds take far more bound values; a thousand keeps statements short.
constexpr qsizetype ParentsPerStatement = 1000;

} // namespace

QString CategoryNodeText(const QString &code, const QString &name)
{
    return code + u' ' + name;
}

namespace {

QHash<qint64, QList<TCategoryRow>> readCategories(TDurEzeConn &conn, const QString &where,
                                                  const QVariantList &values)
{
    // No ORDER BY: without statistics SQLite would walk the whole code index
    // to save a sort, where the parent index finds the few rows at once.
    QSqlQuery q = conn.ExecuteBound(
        u"SELECT BookCateID, BookCateParentID, BookCateCode, BookCateName FROM BookCate_tab WHERE "_s
            + where,
        values);
    QHash<qint64, QList<TCategoryRow>> children;
    while (q.next()) {
        TCategoryRow row{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                         q.value(3).toString()};
        children[row.parentId].append(row);
    }
    // Siblings in code order, character by character as stored, whatever
    // the server's locale.
    for (QList<TCategoryRow> &siblings : children)
        std::sort(siblings.begin(), siblings.end(), [](const TCategoryRow &a, const TCategoryRow &b) {
            const int order = a.code.compare(b.code);
            return order != 0 ? order < 0 : a.id < b.id;
        });
    return children;
}

} // namespace

QHash<qint64, QList<TCategoryRow>> LoadChildCategories(TDurEzeConn &conn,
                                                       const QList<qint64> &parentIds)
{
    QHash<qint64, QList<TCategoryRow>> children;
    for (qsizetype from = 0; from < parentIds.size(); from += ParentsPerStatement) {
        const QList<qint64> part = parentIds.mid(from, ParentsPerStatement);
        QVariantList values;
        QStringList marks;
        for (qint64 id : part) {
            values.append(id);
            marks.append(u"?"_s);
        }
        children.insert(readCategories(conn, u"BookCateParentID IN ("_s + marks.join(u", "_s) + u')', values));
    }
    return children;
}

QHash<qint64, QList<TCategoryRow>> LoadGrandchildCategories(TDurEzeConn &conn, qint64 id)
{
    return readCategories(conn,
                          u"BookCateParentID IN (SELECT BookCateID FROM BookCate_tab"
                          " WHERE BookCateParentID = ?)"_s,
                          {id});
}

QString CategoryRowCondition(qint64 id)
{
    return u"BookCateID = "_s + QString::number(id);
}

TDeleteOutcome DeleteBookCategory(const std::function<bool()> &confirm)
{
    TRowDeletion deletion;
    deletion.rows = DM1->BookCateQuery;
    deletion.keyField = u"BookCateID"_s;
    deletion.referrers = {{u"BookCate_tab"_s, u"BookCateParentID"_s}};
    return RunDeletion(deletion, confirm);
}
