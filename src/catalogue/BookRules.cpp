/*
 * Holds the book list's quick-find fields and the SQL built from them, the list's fixed searches,
 * and the deleting and merging of titles. Quick-find SQL always starts from the data module's
 * BooksBaseSQL and appends at most one condition. A deletion is described as a TRowDeletion and
 * handed to RunDeletion. A merge issues its statements directly on the data module's connection,
 * inside one transaction.
 */
#include "BookRules.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "data/Dialect.h"
#include "data/FindIndex.h"
#include "data/DurEzeConn.h"

#include <QStringList>
#include <QVariantList>

using namespace Qt::StringLiterals;

const QList<TBookFindField> &BookFindFields()
{
    // Built once on the first call and shared by every caller; the order here is the order of the
    // field box.
    static const QList<TBookFindField> fields{
        {u"BookName"_s, u"书刊名称"_s},      {u"BookInputCode"_s, u"输入码"_s},
        {u"Keywords"_s, u"主题词"_s},        {u"BookCode"_s, u"索书号"_s},
        {u"SeriesName"_s, u"丛编名"_s},      {u"BookBarCode"_s, u"书刊条码"_s},
        {u"ISBNISSN"_s, u"ISBN\\ISSN"_s},    {u"Author"_s, u"著者"_s},
        {u"CateCode"_s, u"书刊类别"_s},      {u"BookType"_s, u"馆藏类型"_s},
        {u"Publisher"_s, u"出版单位"_s},
    };
    return fields;
}

int BookFindFieldIndex(const QString &fieldName)
{
    const QList<TBookFindField> &fields = BookFindFields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).fieldName == fieldName)
            return i;
    // An unknown or empty name selects the first field, BookName.
    return 0;
}

QString BuildBookFindSQL(const QString &fieldName, const QString &text)
{
    QString sql = DM1->BooksBaseSQL;
    if (text.isEmpty() || fieldName.isEmpty())
        return sql;
    // The call number and the barcode live on Copies_tab, so a search on them finds titles through
    // a subquery; every other field is matched on Books_tab itself.
    const bool ofCopies = fieldName == u"BookCode"_s || fieldName == u"BookBarCode"_s;
    sql += u" AND "_s;
    if (!ofCopies)
        return sql + ContainsCondition(DM1->DurEzeConn, u"Books_tab"_s, fieldName, text);
    const TContains copies =
        ContainsMatch(DM1->DurEzeConn, u"Copies_tab"_s, fieldName, text, true, u"vm_c"_s);
    // The titles of the copies found: named at once where the index can
    // (ofOwner); where the copies are best read in order (a common piece),
    // each title in the list's order asks for its own, so the first screen
    // comes without reading every copy.
    if (!copies.ofOwner.isEmpty())
        return sql + copies.ofOwner;
    // With neither an ofOwner condition nor in-order reading, the matching copies are collected
    // once and their BookIDs are listed in an uncorrelated IN.
    if (!copies.readInOrder)
        return sql + u"BookID IN (SELECT vm_c.BookID FROM Copies_tab vm_c WHERE "_s
               + copies.condition + u')';
    // The correlated EXISTS ties each copy subquery to its title row through Books_view.BookID.
    return sql + u"EXISTS (SELECT 1 FROM Copies_tab vm_c WHERE vm_c.BookID = Books_view.BookID AND "_s
           + copies.condition + u')';
}

void ShowBooks(const QString &sql)
{
    ReopenQuery(DM1->BooksQuery, sql.isEmpty() ? DM1->BooksBaseSQL : sql);
}

QString BooksOnLoanSQL()
{
    return DM1->BooksBaseSQL + u" AND BookID IN (SELECT BookID FROM LoanList_tab WHERE IsReturn = 0)"_s;
}

QString BooksFindFields()
{
    return u"ISBNISSN;BookName;BookInputCode;Author;BookType;CateCode;CateName;Publisher;"
           "PublishPlace;PublishDate;BookPrice;Keywords;SeriesName;EditionTime;BookLanguage;"
           "BookFaceInfo;BookAddons;CN;PublishPeriods;UpDept;ContentIntro;Memo;TotalCount;"
           "LoanCount;RemainCount;RegDate;Operator"_s;
}

TDeleteOutcome DeleteBook(const std::function<bool()> &confirm)
{
    TRowDeletion deletion;
    deletion.rows = DM1->BooksQuery;
    deletion.keyField = u"BookID"_s;
    // A loan record, returned or not, makes the title InUse. Its copies, and only those pictures
    // with PictureCate 'Book', are deleted with it.
    deletion.referrers = {{u"LoanList_tab"_s, u"BookID"_s}};
    deletion.dependents = {{u"Copies_tab"_s, u"BookID"_s},
                           {u"Pictures_tab"_s, u"JoinID"_s, u"PictureCate = 'Book'"_s}};
    return RunDeletion(deletion, confirm);
}

void MergeBooks(qint64 target, const QList<qint64> &merged)
{
    QVariantList others;
    QStringList marks;
    // Drops the target and any repeated ID: target 7 with merged {7, 9, 9, 12} keeps others {9,
    // 12} and the placeholders "?, ?".
    for (qint64 id : merged) {
        if (id == target || others.contains(id))
            continue;
        others.append(id);
        marks.append(u"?"_s);
    }
    if (others.isEmpty())
        return;
    const QString in = marks.join(u", "_s);
    // The target goes first to fill the leading "?" of the lock query and the SET value of the
    // moves; the others follow for the IN list.
    const QVariantList withTarget = QVariantList{target} + others;

    TDurEzeConn &conn = DM1->DurEzeConn;
    TTransaction transaction(conn);
    // Every title of the merge is held until the commit, so a workstation
    // editing one of them meanwhile waits and then finds it gone or changed.
    conn.Execute(u"SELECT BookID FROM Books_tab WHERE BookID IN (?, %1)"_s.arg(in)
                     + conn.Dialect().RowLockSuffix(),
                 withTarget);
    // Copies and loans move before the counts are taken, so TotalCount and LoanCount include what
    // the merged titles held.
    conn.Execute(u"UPDATE Copies_tab SET BookID = ? WHERE BookID IN (%1)"_s.arg(in), withTarget);
    conn.Execute(u"UPDATE LoanList_tab SET BookID = ? WHERE BookID IN (%1)"_s.arg(in), withTarget);
    const qint64 copies =
        conn.SingleValue(u"SELECT COUNT(*) FROM Copies_tab WHERE BookID = ?"_s, {target}).toLongLong();
    // Only loans with IsReturn = 0 count as on loan.
    const qint64 loans = conn.SingleValue(
        u"SELECT COUNT(*) FROM LoanList_tab WHERE IsReturn = 0 AND BookID = ?"_s, {target}).toLongLong();
    conn.Execute(u"UPDATE Books_tab SET TotalCount = ?, LoanCount = ? WHERE BookID = ?"_s,
                 {copies, loans, target});
    // The deletes run last and bind only the others, so the target row and its picture stay.
    conn.Execute(u"DELETE FROM Books_tab WHERE BookID IN (%1)"_s.arg(in), others);
    conn.Execute(u"DELETE FROM Pictures_tab WHERE PictureCate = 'Book' AND JoinID IN (%1)"_s.arg(in),
                 others);
    // Nothing is committed before this point; an exception from any statement above never reaches
    // the commit.
    transaction.Commit();
}
