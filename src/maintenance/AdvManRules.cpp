#include "AdvManRules.h"

#include "data/DurEzeConn.h"
#include "data/TableEmptying.h"
#include "shell/LoginRules.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The lines of a ";"-separated text, trimmed, empty ones left out.
QStringList listItems(const QString &text)
{
    QStringList items;
    for (const QString &item : text.split(u';'))
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    return items;
}

} // namespace

const QList<TDeletionInfo> &DeletionInfos()
{
    // Lent copies go back on the shelf with their loans; a title's
    // LoanCount is set only where it is not 0 already, which at a million
    // titles spares rewriting every row. The users step puts "Admin" back
    // as the first start does, so nobody is locked out of the library.
    static const QList<TDeletionInfo> infos{
        {u"Books_tab; Copies_tab"_s, u"DELETE FROM Pictures_tab WHERE PictureCate = 'Book'"_s},
        {u"Readers_tab"_s, u"DELETE FROM Pictures_tab WHERE PictureCate = 'Reader'"_s},
        {u"LoanList_tab"_s,
         u"UPDATE Copies_tab SET BookState = '可借' WHERE BookState = '借出'; "
         "UPDATE Books_tab SET LoanCount = 0 WHERE LoanCount <> 0"_s},
        {u"ReaderCate_tab"_s, {}},
        {u"Bylaw_tab"_s, {}},
        {u"Items_tab"_s, {}},
        {u"Users_tab; UserAccredit_tab"_s, AdminUserInsertSql()},
        {u"UserLog_tab"_s, {}},
        {u"Publishers_tab"_s, {}},
        {u"BookCate_tab"_s, {}},
    };
    return infos;
}

QList<int> DeletionSteps(TDeletion deletion)
{
    switch (deletion) {
    case TDeletion::Books: return {0, 2};
    case TDeletion::Readers: return {1, 2};
    case TDeletion::LoanList: return {2};
    // Without their loans, the copies the deleted readers had out would
    // stay "借出" for ever, with nobody to return them.
    case TDeletion::ReaderCates: return {3, 1, 2};
    case TDeletion::Bylaws: return {4};
    case TDeletion::DataDicts: return {5};
    case TDeletion::Users: return {6};
    case TDeletion::UserLog: return {7};
    case TDeletion::Publishers: return {8};
    case TDeletion::BookCates: return {9};
    }
    return {};
}

// Keys go on from where they were after a table is emptied, on both kinds
// (SQLite's AUTOINCREMENT keeps its counter, PostgreSQL's TRUNCATE its
// identity): a number on an old slip, a backup or the log never names a
// new row.
void RunDeletion(TDurEzeConn &conn, TDeletion deletion)
{
    TTransaction tx(conn);
    for (int step : DeletionSteps(deletion)) {
        const TDeletionInfo &info = DeletionInfos().at(step);
        EmptyTables(conn, listItems(info.Tables));
        for (const QString &sql : listItems(info.AfterSQL))
            conn.Execute(sql);
    }
    tx.Commit();
}
