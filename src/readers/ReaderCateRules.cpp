/*
 * Implements the reader-category rules. A category is found to be in use by any reader row
 * pointing at it, and deletions go through the shared row-deletion routine.
 */
#include "ReaderCateRules.h"

#include "data/DMPas.h"
#include "data/DbHelpers.h"
#include "data/DurEzeConn.h"

using namespace Qt::StringLiterals;

QString ReaderCateFindFields()
{
    return u"ReaderCateName;LimitBooksCount;LimitDays;ReLoanTimes;ReLoanDays"_s;
}

bool ReaderCateInUse(int readerCateID)
{
    return GetConnection().HasRow(u"SELECT 1 FROM Readers_tab WHERE ReaderCateID = ?"_s, {readerCateID});
}

TDeleteOutcome DeleteReaderCate(const std::function<bool()> &confirm)
{
    TRowDeletion deletion;
    deletion.rows = DM1->ReaderCateQuery;
    deletion.keyField = u"ReaderCateID"_s;
    // Lists Readers_tab.ReaderCateID as the only column that refers to a category; RunDeletion
    // checks it.
    deletion.referrers = {{u"Readers_tab"_s, u"ReaderCateID"_s}};
    return RunDeletion(deletion, confirm);
}
