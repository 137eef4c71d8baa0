/*
 * Implements the reader rules on DM1->ReadersQuery and the connection. Deletion is described as a
 * TRowDeletion and handed to RunDeletion, and saving goes through PostWithPicture, so the photo is
 * stored under the reader's ID.
 */
#include "ReadersRules.h"

#include "PicManager.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "data/DurEzeConn.h"
#include "data/InputCode.h"

using namespace Qt::StringLiterals;

QString ReadersFindFields()
{
    return u"ReaderCode;ReaderName;ReaderInputCode;Sex;BirthDate;ReaderCateName;CardID;CorpName;DeptName;"
           "IDCard;WorkCard;WorkPhone;HomePhone;MobilePhone;EMail;Address;Memo;RegDate;Operator"_s;
}

bool ReaderHasLoans(int readerID)
{
    return GetConnection().HasRow(u"SELECT 1 FROM LoanList_tab WHERE ReaderID = ?"_s, {readerID});
}

TDeleteOutcome DeleteReader(const std::function<bool()> &confirm)
{
    TRowDeletion deletion;
    deletion.rows = DM1->ReadersQuery;
    deletion.keyField = u"ReaderID"_s;
    // LoanList_tab rows naming the reader are referrers and keep the reader from being deleted.
    // Pictures_tab rows of category 'Reader', whose JoinID is the reader's ID, are dependents that
    // go with it.
    deletion.referrers = {{u"LoanList_tab"_s, u"ReaderID"_s}};
    deletion.dependents = {{u"Pictures_tab"_s, u"JoinID"_s, u"PictureCate = 'Reader'"_s}};
    return RunDeletion(deletion, confirm);
}

void FollowReaderName(const QString &typedName)
{
    TDataSet *readers = DM1->ReadersQuery;
    // Only a row in Insert or Edit state is changed; in any other state the typed name is ignored.
    if (readers->State() != TDataSetState::Insert && readers->State() != TDataSetState::Edit)
        return;
    readers->FieldByName(u"ReaderInputCode"_s)->SetValue(MakeInputCode(typedName));
}

void SaveReader(TPicManager &photo)
{
    PostWithPicture(*DM1->ReadersQuery, u"ReaderID"_s, photo);
}
