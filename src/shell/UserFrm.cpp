/*
 * The user list window: a main grid on UserQuery with add, modify, delete and accredit actions
 * that need the operate right, plus find and custom-column actions. Deletion goes through
 * DeleteUser with a confirmation. Accrediting first asks CheckCanAccredit, then opens TUserAccForm
 * on the current user through OpenFunctionWindow, or explains why it cannot.
 */
#include "UserFrm.h"

#include "UserAccFrm.h"
#include "UserEditFrm.h"
#include "UserRules.h"

#include "data/DataSet.h"
#include "data/DMPas.h"
#include "data/Messages.h"
#include "forms/DataGrid.h"
#include "forms/EditorForm.h"
#include "forms/FunctionWindow.h"

#include <QAction>

using namespace Qt::StringLiterals;

TUserForm::TUserForm(QWidget *parent)
    : TFatherForm(u"UserForm"_s, u"用户授权设置"_s, u"User.html"_s, parent)
{
    TDataSet *users = DM1->UserQuery;
    // The main grid's columns are fitted to the window's width.
    UserGrid = AddMainGrid(users, u"UserGrid"_s, {.fitColumns = true});
    UserGrid->SetFilterRowVisible(false);
    UserAdd = AddFunAction(u"UserAdd"_s, u"新增(&A)"_s, 0, rtOperate,
                           [users] { RunEditor<TUserEditForm>(users, TEditMode::Append); });
    UserMod = AddFunAction(u"UserMod"_s, u"修改(&M)"_s, 1, rtOperate,
                           [users] { RunEditor<TUserEditForm>(users, TEditMode::Edit); });
    UserDel = AddFunAction(u"UserDel"_s, u"删除(&D)"_s, 2, rtOperate, [] {
        // Only the Protected outcome gets a message here; a refused confirmation and a completed
        // deletion stay silent.
        const TDeleteOutcome outcome = DeleteUser([] { return AskConfirm(u"确定要删除当前记录吗?"_s); });
        if (outcome == TDeleteOutcome::Protected)
            ShowInfo(u"管理员帐户不能删除。"_s);
    });
    // Alt+E is the export's.
    UserAccredit = AddFunAction(u"UserAccredit"_s, u"授权(&Q)"_s, 12, rtOperate,
                                [this] { UserAccreditExecute(); });
    UserFind = AddFindAction(u"UserFind"_s, UserFindFields(), UsersBaseSQL());
    UserCustomColumn = AddCustomColumnAction(u"UserCustomColumn"_s);
    UserGrid->SetModifyAction(UserMod);
    UserGrid->OpenSql(UsersBaseSQL());
    SetRowActions({UserMod, UserDel, UserAccredit});
}

void TUserForm::UserAccreditExecute()
{
    TDataSet *users = DM1->UserQuery;
    // With no open list or no rows there is no current user to accredit, so nothing happens.
    if (!users->Active() || users->IsEmpty())
        return;
    // The check runs against the database at click time, so a user deleted at another workstation
    // is caught before the editor opens.
    switch (CheckCanAccredit(users->FieldByName(u"UserID"_s)->AsInteger(),
                             users->FieldByName(u"UserCode"_s)->AsString())) {
    case TAccreditOutcome::Ready:
        // Code -1 has no rights row, so the editor keeps every action; its constructor reads the
        // current row of UserQuery.
        OpenFunctionWindow<TUserAccForm>(-1);
        return;
    case TAccreditOutcome::Administrator:
        ShowInfo(u"管理员帐户自动拥有所有权限，无需授权。"_s);
        return;
    case TAccreditOutcome::UserGone:
        ShowError(u"该用户已不存在，可能已被其他工作站删除。"_s);
        return;
    }
}
