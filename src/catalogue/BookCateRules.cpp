#include "BookCateRules.h"

#include "data/DMPas.h"
#include "data/Dialect.h"
#include "data/DurEzeConn.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Both kinds take far more bound values; a thousand keeps statements short.
constexpr qsizetype ParentsPerStatement = 1000;

} // namespace

QString CategoryNodeText(const QString &code, const QString &name)
{
    return code + u' ' + name;
}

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
        // Siblings in code order, the same on both kinds: compared as bytes.
        QSqlQuery q = conn.ExecuteBound(
            u"SELECT BookCateID, BookCateParentID, BookCateCode, BookCateName FROM BookCate_tab"
            " WHERE BookCateParentID IN ("_s
                + marks.join(u", "_s) + u") ORDER BY "_s
                + conn.Dialect().ByteOrder(u"BookCateCode"_s) + u", BookCateID"_s,
            values);
        while (q.next()) {
            TCategoryRow row{q.value(0).toLongLong(), q.value(1).toLongLong(),
                             q.value(2).toString(), q.value(3).toString()};
            children[row.parentId].append(row);
        }
    }
    return children;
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
