/*
 * Keeps the dictionary categories as FieldName=label texts, whose place in the list is their
 * ItemCate, and reads their items from Items_tab. LoadDictItems fills a field's choice list
 * directly, while DictItemsSQL and OpenDictItems reopen the data module's ItemsQuery for the
 * dictionary window. DeleteDictItem removes that query's current row by its ItemID through
 * RunDeletion.
 */
#include "DataDict.h"

#include "DMPas.h"
#include "DbHelpers.h"
#include "DurEzeConn.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

const QStringList &DictCategories()
{
    static const QStringList categories{
        u"CorpName=工作单位"_s,     u"DeptName=所在部门"_s,     u"BookType=馆藏类型"_s,
        u"BookRoom=所在书室"_s,     u"BookPos=书刊架位"_s,      u"PublishPlace=出版地点"_s,
        u"BookFaceInfo=载体形态"_s, u"BookLanguage=书刊语言"_s, u"BookAddons=书刊附件"_s,
        u"PublishPeriods=出版周期"_s, u"EditionTime=出版版次"_s,
    };
    return categories;
}

int DictCategoryCount()
{
    return int(DictCategories().size());
}

QString DictCategoryField(int cate)
{
    // An index outside the list gives an empty text, so the field and the label both come back
    // empty; section splits at the first '='.
    return DictCategories().value(cate).section(u'=', 0, 0);
}

QString DictCategoryLabel(int cate)
{
    return DictCategories().value(cate).section(u'=', 1);
}

int DictCategoryOf(const QString &fieldName)
{
    // For example, "deptname " matches index 1.
    for (int i = 0; i < DictCategoryCount(); ++i)
        if (DictCategoryField(i).compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// Code order; items without a code first (the two kinds place NULL at
// opposite ends otherwise), equal codes in the order they were added.
QString dictItemOrder()
{
    return u" ORDER BY CASE WHEN ItemCode IS NULL THEN 0 ELSE 1 END, ItemCode, ItemID"_s;
}

} // namespace

void LoadDictItems(const QString &fieldName, QStringList &list)
{
    QSqlQuery q = GetConnection().ExecuteBound(u"SELECT ItemName FROM Items_tab WHERE ItemCate = ?"_s
                                                   + dictItemOrder(),
                                               {DictCategoryOf(fieldName)});
    list.clear();
    while (q.next())
        list.append(q.value(0).toString());
}

QString DictItemsSQL(int cate)
{
    QString sql = u"SELECT * FROM Items_tab"_s;
    // The category is formatted by QString::number, so it is pasted in rather than bound; -1 lists
    // every category.
    if (cate >= 0)
        sql += u" WHERE ItemCate = "_s + QString::number(cate);
    return sql + dictItemOrder();
}

void OpenDictItems(int cate)
{
    ReopenQuery(DM1->ItemsQuery, DictItemsSQL(cate));
}

bool DictCategoryChosen(int cate)
{
    return cate >= 0 && cate < DictCategoryCount();
}

TDeleteOutcome DeleteDictItem(const std::function<bool()> &confirm)
{
    // Only ItemsQuery's current row is deleted, identified by ItemID, and RunDeletion's outcome is
    // returned unchanged.
    TRowDeletion deletion;
    deletion.rows = DM1->ItemsQuery;
    deletion.keyField = u"ItemID"_s;
    return RunDeletion(deletion, confirm);
}
