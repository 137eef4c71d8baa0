/*
 * Supplies the regulations' base query, the fields offered for searching and deletion of
 * BylawQuery's current row keyed on BylawID.
 */
#include "BylawRules.h"

#include "data/DMPas.h"

using namespace Qt::StringLiterals;

QString BylawBaseSQL()
{
    return u"SELECT * FROM Bylaw_tab"_s + DM1->BaseWhereClause();
}

QString BylawFindFields()
{
    return u"SortCode;BylawTitle;BylawContent;Memo;RegDate;Operator"_s;
}

TDeleteOutcome DeleteBylaw(const std::function<bool()> &confirm)
{
    TRowDeletion deletion;
    deletion.rows = DM1->BylawQuery;
    deletion.keyField = u"BylawID"_s;
    return RunDeletion(deletion, confirm);
}
