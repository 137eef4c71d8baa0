/*
 * Builds the reader register window on the data module's ReadersQuery. The window has a main grid
 * opened with the base SQL, add and modify actions that run the reader editor in append or edit
 * mode, and a delete action that goes through DeleteReader. It also has a find action over
 * ReadersFindFields and a "管理工具" drop-down whose tool items are created disabled. The
 * category-name column is moved beside the card number after opening, and again after every model
 * reset or layout change, because those lay the columns out anew.
 */
#include "ReadersFrm.h"

#include "ReadersEditFrm.h"
#include "ReadersRules.h"

#include "data/DMPas.h"
#include "data/Messages.h"
#include "forms/DataGrid.h"
#include "forms/EditorForm.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

using namespace Qt::StringLiterals;

TReadersForm::TReadersForm(QWidget *parent)
    : TFatherForm(u"ReadersForm"_s, u"读者信息维护"_s, u"ReaderInfo.html"_s, parent)
{
    TDataSet *readers = DM1->ReadersQuery;
    ReadersGrid = AddMainGrid(readers, u"ReadersGrid"_s);
    // The lambdas capture the dataset pointer rather than the form, so the editor works on the
    // same ReadersQuery row that the grid shows.
    ReadersAdd = AddFunAction(u"ReadersAdd"_s, u"新增(&A)"_s, 0, rtOperate, [readers] {
        RunEditor<TReadersEditForm>(readers, TEditMode::Append);
    });
    ReadersMod = AddFunAction(u"ReadersMod"_s, u"修改(&M)"_s, 1, rtOperate, [readers] {
        RunEditor<TReadersEditForm>(readers, TEditMode::Edit);
    });
    ReadersDel = AddFunAction(u"ReadersDel"_s, u"删除(&D)"_s, 2, rtOperate, [this] { ReadersDelExecute(); });
    ReadersFind = AddFindAction(u"ReadersFind"_s, ReadersFindFields(), DM1->ReadersBaseSQL);
    ReadersCustomColumn = AddCustomColumnAction(u"ReadersCustomColumn"_s);
    ReadersManage = AddFunAction(u"ReadersManage"_s, u"管理工具"_s, 18, rtOperate, {}, tpAfterOutput);

    // The import and generator tools are not part of the program yet: the
    // items are there, switched off, and say so.
    ReadersImportExcel = addToolAction(u"ReadersImportExcel"_s, u"从 Excel 导入读者信息..."_s, 13, rtOperate);
    ReadersImportAccess = addToolAction(u"ReadersImportAccess"_s, u"从 Access 导入读者信息..."_s, 12, rtOperate);
    ReadersImportOther = addToolAction(u"ReadersImportOther"_s, u"从其它数据源导入读者信息..."_s, 19, rtOperate);
    ReadersGenInputCode = addToolAction(u"ReadersGenInputCode"_s, u"生成读者姓名输入码..."_s, 20, rtAlways);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"ReadersManageMenu"_s);
    menu->setToolTipsVisible(true);
    menu->addActions({ReadersImportExcel, ReadersImportAccess, ReadersImportOther});
    menu->addSeparator();
    menu->addAction(ReadersGenInputCode);
    SetDropDownMenu(ReadersManage, menu);

    ReadersGrid->SetModifyAction(ReadersMod);
    SetRowActions({ReadersMod, ReadersDel});
    ReadersGrid->OpenSql(DM1->ReadersBaseSQL);
    // Called only after OpenSql so that the columns exist. If either column is not found,
    // placeCategoryColumn returns without moving anything.
    placeCategoryColumn();
    // A reopened list (a find, a sort) lays its columns out afresh.
    connect(ReadersGrid->model(), &QAbstractItemModel::modelReset, this, &TReadersForm::placeCategoryColumn);
    connect(ReadersGrid->model(), &QAbstractItemModel::layoutChanged, this, &TReadersForm::placeCategoryColumn);
}

void TReadersForm::placeCategoryColumn()
{
    // The view brings the category name after the table's own columns; the
    // register shows it beside the card number, where the category is kept.
    const int cate = ReadersGrid->ColumnOf(u"ReaderCateName"_s);
    const int card = ReadersGrid->ColumnOf(u"CardID"_s);
    if (cate < 0 || card < 0)
        return;
    QHeaderView *header = ReadersGrid->horizontalHeader();
    // Example: card at visual 3 and category at 10 give to=4 and from=10, so moveSection(10, 4)
    // places the category right after the card. With category at 2 and card at 5, to=6; taking
    // section 2 out shifts the card to 4, which is why the target is to-1=5.
    const int to = header->visualIndex(card) + 1;
    const int from = header->visualIndex(cate);
    if (from != to)
        header->moveSection(from, from < to ? to - 1 : to);
}

QAction *TReadersForm::addToolAction(const QString &name, const QString &caption, int image, int rightTag)
{
    // These actions are passed tpNone and are reached through the ReadersManage drop-down menu
    // built in the constructor.
    QAction *action = AddFunAction(name, caption, image, rightTag, {}, tpNone);
    action->setEnabled(false);
    action->setToolTip(u"该功能尚未提供。"_s);
    return action;
}

void TReadersForm::ReadersDelExecute()
{
    // Only the InUse outcome gets a message here; any other outcome passes without one.
    const TDeleteOutcome outcome = DeleteReader([] { return AskConfirm(u"确定要删除该读者信息吗？"_s); });
    if (outcome == TDeleteOutcome::InUse)
        ShowInfo(u"该读者已存在借阅记录，其信息不可以删除。"_s);
}
