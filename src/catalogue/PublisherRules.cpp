/*
 * Holds the publisher list's rules apart from its windows: the fields offered for searching,
 * deletion of the current row keyed on PublisherID, and the input code recomputed from a typed
 * name.
 */
#include "PublisherRules.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/InputCode.h"

using namespace Qt::StringLiterals;

QString PublisherFindFields()
{
    return u"PublisherName;PublisherInputCode;PublisherISBN;PublisherPlace"_s;
}

TDeleteOutcome DeletePublisher(const std::function<bool()> &confirm)
{
    TRowDeletion deletion;
    deletion.rows = DM1->PublishersQuery;
    deletion.keyField = u"PublisherID"_s;
    return RunDeletion(deletion, confirm);
}

void FollowPublisherName(const QString &typedName)
{
    TDataSet *publishers = DM1->PublishersQuery;
    if (publishers->State() != TDataSetState::Insert && publishers->State() != TDataSetState::Edit)
        return;
    publishers->FieldByName(u"PublisherInputCode"_s)->SetValue(MakeInputCode(typedName));
}
