/*
 * Shows the publisher list: a grid on the data module's PublishersQuery opened with
 * PublishersBaseSQL, add and modify commands that open TPublishersEditForm in append or edit mode,
 * a confirmed deletion through DeletePublisher, a query builder, column settings and a management
 * menu. The menu's import and input-code items are made by addToolAction, disabled and with a
 * tooltip that says so.
 */
#include "PublishersFrm.h"

#include "PublisherRules.h"
#include "PublishersEditFrm.h"

#include "data/DMPas.h"
#include "data/Messages.h"
#include "forms/DataGrid.h"
#include "forms/EditorForm.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

TPublishersForm::TPublishersForm(QWidget *parent)
    : TFatherForm(u"PublishersForm"_s, u"出版单位设置"_s, u"Publisher.html"_s, parent)
{
    TDataSet *publishers = DM1->PublishersQuery;
    PublishersGrid = AddMainGrid(publishers, u"PublishersGrid"_s, {.fitColumns = true});
    PublishersAdd = AddFunAction(u"PublishersAdd"_s, u"新增(&A)"_s, 0, rtOperate, [publishers] {
        RunEditor<TPublishersEditForm>(publishers, TEditMode::Append);
    });
    PublishersMod = AddFunAction(u"PublishersMod"_s, u"修改(&M)"_s, 1, rtOperate, [publishers] {
        RunEditor<TPublishersEditForm>(publishers, TEditMode::Edit);
    });
    PublishersDel = AddFunAction(u"PublishersDel"_s, u"删除(&D)"_s, 2, rtOperate,
                                 [this] { PublishersDelExecute(); });
    PublishersFind = AddFindAction(u"PublishersFind"_s, PublisherFindFields(), DM1->PublishersBaseSQL);
    PublishersCustomColumn = AddCustomColumnAction(u"PublishersCustomColumn"_s);
    // No handler of its own: the action only carries the drop-down menu attached by
    // SetDropDownMenu below.
    PublishersManage = AddFunAction(u"PublishersManage"_s, u"管理工具"_s, 18, rtOperate, {},
                                    tpAfterOutput);

    // The import and generator tools are not part of the program yet: the
    // items are there, switched off, and say so.
    PublishersImportExcel = addToolAction(u"PublishersImportExcel"_s, u"从 Excel 导入出版单位..."_s, 13, rtOperate);
    PublishersImportAccess = addToolAction(u"PublishersImportAccess"_s, u"从 Access 导入出版单位..."_s, 12, rtOperate);
    PublishersImportOther = addToolAction(u"PublishersImportOther"_s, u"从其它数据源导入出版单位..."_s, 19, rtOperate);
    PublishersGenInputCode = addToolAction(u"PublishersGenInputCode"_s, u"生成出版单位名称输入码..."_s, 20, rtAlways);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"PublishersManageMenu"_s);
    // Without this the disabled items' tooltip would not be seen inside the menu.
    menu->setToolTipsVisible(true);
    menu->addActions({PublishersImportExcel, PublishersImportAccess, PublishersImportOther});
    menu->addSeparator();
    menu->addAction(PublishersGenInputCode);
    SetDropDownMenu(PublishersManage, menu);

    PublishersGrid->SetModifyAction(PublishersMod);
    SetRowActions({PublishersMod, PublishersDel});
    PublishersGrid->OpenSql(DM1->PublishersBaseSQL);
}

QAction *TPublishersForm::addToolAction(const QString &name, const QString &caption, int image,
                                        int rightTag)
{
    // Created with no handler and disabled at once, so choosing the item does nothing; the tooltip
    // gives the reason.
    QAction *action = AddFunAction(name, caption, image, rightTag, {}, tpNone);
    action->setEnabled(false);
    action->setToolTip(u"该功能尚未提供。"_s);
    return action;
}

void TPublishersForm::PublishersDelExecute()
{
    // The prompt is chosen here; DeletePublisher runs the deletion only when the callback returns
    // true.
    DeletePublisher([] { return AskConfirm(u"确定要删除该出版单位信息吗？"_s); });
}
