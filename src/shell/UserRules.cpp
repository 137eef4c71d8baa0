/*
 * Holds the SQL text and database steps for users and their rights, with no windows involved.
 * DeleteUser describes the Users_tab row and its dependent UserAccredit_tab rows to RunDeletion,
 * with the administrator protected. OpenUserRights opens FunQuery and falls back to
 * CreateUserRights when nothing is found. CreateUserRights rewrites the rights rows in one
 * transaction while holding a lock on the user's row. Database errors of kind Other are rethrown
 * under a fixed message with the driver's text as detail; other kinds pass through unchanged.
 */
#include "UserRules.h"

#include "data/CurrentUser.h"
#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/DbHelpers.h"

using namespace Qt::StringLiterals;

QString UsersBaseSQL()
{
    // The list always gets the data module's base where clause appended to its SELECT.
    return u"SELECT * FROM Users_tab"_s + DM1->BaseWhereClause();
}

QString UserFindFields()
{
    return u"UserCode;UserName;Title;Dept;IsLock;Memo"_s;
}

TDeleteOutcome DeleteUser(const std::function<bool()> &confirm)
{
    TDataSet *users = DM1->UserQuery;
    TRowDeletion deletion;
    deletion.rows = users;
    deletion.keyField = u"UserID"_s;
    deletion.dependents = {{u"UserAccredit_tab"_s, u"UserID"_s}};
    // Judged on whichever row of UserQuery is current when the deletion runs.
    deletion.isProtected = [users] {
        return IsAdminUser(users->FieldByName(u"UserCode"_s)->AsString());
    };
    try {
        return RunDeletion(deletion, confirm);
    } catch (const TDbError &e) {
        // Kinds other than Other already carry the program's own words, so they are rethrown as
        // they came.
        if (e.kind() != TDbErrorKind::Other)
            throw;  // busy or a duplicate: the program's own words already
        throw TDbError(u"更新数据库时出错,请重试!"_s, e.fullText());
    }
}

TAccreditOutcome CheckCanAccredit(int userID, const QString &userCode)
{
    if (IsAdminUser(userCode))
        return TAccreditOutcome::Administrator;
    // A plain existence check; unlike CreateUserRights it takes no lock.
    if (!GetConnection().HasRow(u"SELECT 1 FROM Users_tab WHERE UserID = ?"_s, {userID}))
        return TAccreditOutcome::UserGone;
    return TAccreditOutcome::Ready;
}

QString UserRightsSQL(int userID)
{
    // The user ID goes in through arg() as an integer. Rights of functions whose IsUsed is 0 are
    // left out.
    return u"SELECT AccID,FunName,IsOpen,IsOperate,IsPrint,FunCate\r\n"
           "FROM UserAccredit_tab LEFT JOIN UserFun_tab\r\n"
           "ON UserAccredit_tab.FunID=UserFun_tab.FunID\r\n"
           "WHERE IsUsed <> 0 AND UserID=%1 \r\n"
           "ORDER BY FunCode"_s.arg(userID);
}

TAccreditOutcome OpenUserRights(int userID)
{
    TDataSet *rights = DM1->FunQuery;
    OpenQuery(rights, UserRightsSQL(userID));
    // Empty also covers a user whose only rows belong to unused functions; such a user gets a
    // fresh full set.
    if (!rights->IsEmpty())
        return TAccreditOutcome::Ready;
    // Closed before the rewrite and reopened after it, so the new rows show in FunQuery.
    rights->Close();
    const TAccreditOutcome outcome = CreateUserRights(userID);
    rights->Open();
    return outcome;
}

TAccreditOutcome CreateUserRights(int userID)
{
    TDurEzeConn &conn = GetConnection();
    try {
        // Returning or throwing before Commit leaves the transaction uncommitted, so the rights
        // rows stay as they were.
        TTransaction transaction(conn);
        // Another workstation may have deleted the user meanwhile: its rights
        // would be written for nobody, and the ticks seem to save. The lock
        // keeps it from doing so until the rows are in.
        if (!conn.HasRow(u"SELECT UserID FROM Users_tab WHERE UserID = ?"_s + conn.Dialect().RowLockSuffix(),
                         {userID}))
            return TAccreditOutcome::UserGone;
        // Old rows are removed first, so rows left for unused functions are not duplicated by the
        // insert.
        conn.Execute(u"DELETE FROM UserAccredit_tab WHERE UserID = ?"_s, {userID});
        // One row for every function in UserFun_tab, used or not, with open 0, operate 1 and print
        // 1. The CAST gives the bound parameter a column type inside the SELECT list.
        conn.Execute(u"INSERT INTO UserAccredit_tab(UserID,FunID,IsOpen,IsOperate,IsPrint) "
                     "SELECT CAST(? AS INTEGER), FunID, 0, 1, 1 FROM UserFun_tab ORDER BY FunID"_s,
                     {userID});
        transaction.Commit();
        return TAccreditOutcome::Ready;
    } catch (const TDbError &e) {
        if (e.kind() != TDbErrorKind::Other)
            throw;
        throw TDbError(u"更新数据库时出错，请重试！"_s, e.fullText());
    }
}

bool ShowRightsCategory(int category)
{
    TDataSet *rights = DM1->FunQuery;
    // For example, category 3 gives the filter "FunCate=3"; 0 or below gives no filter.
    rights->SetFilter(category > 0 ? u"FunCate="_s + QString::number(category) : QString());
    rights->SetFiltered(category > 0);
    // The count is taken after filtering, so it is the number of rows the grid will show.
    return rights->RecordCount() > 0;
}
