/*
 * Shows the data dictionary as a category list beside a grid on the data module's ItemsQuery.
 * Selecting a category passes its index to OpenDictItems, which reopens the items for it; the
 * constructor selects the first category, so the grid starts filled. Adding needs a chosen
 * category and stamps it into the new row's ItemCate, editing needs an open query with a row, and
 * deleting goes to DeleteDictItem behind a confirmation.
 */
#include "DataDictFrm.h"

#include "DataDictEditFrm.h"

#include "data/DMPas.h"
#include "data/DataDict.h"
#include "data/DataSet.h"
#include "data/Guard.h"
#include "data/Messages.h"
#include "forms/DataGrid.h"
#include "forms/EditorForm.h"
#include "forms/ImageList.h"

#include <QAction>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDataDictForm::TDataDictForm(QWidget *parent)
    : TFatherForm(u"DataDictForm"_s, u"数据字典维护"_s, u"DataDict.html"_s, parent)
{
    buildBody();
    createActions();
    // Runs after buildBody has connected the selection signal, so choosing index 0 here opens its
    // items at once; with no categories the index is out of range and only clears the selection.
    SelectCategory(0);
}

void TDataDictForm::buildBody()
{
    auto *split = new QSplitter(Qt::Horizontal, this);
    CateView = new QTreeWidget(split);
    CateView->setObjectName(u"CateView"_s);
    CateView->setHeaderLabels({u"字典类别"_s});
    CateView->setRootIsDecorated(false);
    CateView->setSelectionMode(QAbstractItemView::SingleSelection);
    CateView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < DictCategoryCount(); ++i) {
        auto *item = new QTreeWidgetItem(CateView, {DictCategoryLabel(i)});
        item->setIcon(0, ImgList16(19));
        // SelectedCategory reads this stored index back, so the category number does not depend on
        // where the item sits in the tree.
        item->setData(0, Qt::UserRole, i);
    }
    BodyLayout()->addWidget(split);
    // Beside the categories, in the items' code order, without a count.
    DataDictGrid = AddMainGrid(DM1->ItemsQuery, u"DataDictGrid"_s,
                               {.container = split, .recordCount = false, .filterRow = false,
                                .titleSort = false, .fitColumns = true});
    // The grid, at index 1, takes all spare width; 160 and 480 pixels are only the starting split.
    split->setStretchFactor(1, 1);
    split->setSizes({160, 480});

    // Every selection change reopens the items, including a cleared selection, which passes -1 to
    // OpenDictItems.
    connect(CateView, &QTreeWidget::itemSelectionChanged, this,
            [this] { RunGuarded([this] { categoryChanged(); }); });
}

void TDataDictForm::createActions()
{
    DataDictAdd = AddFunAction(u"DataDictAdd"_s, u"新增(&A)"_s, 0, rtOperate,
                               [this] { DataDictAddExecute(); });
    DataDictMod = AddFunAction(u"DataDictMod"_s, u"修改(&M)"_s, 1, rtOperate,
                               [this] { DataDictModExecute(); });
    DataDictDel = AddFunAction(u"DataDictDel"_s, u"删除(&D)"_s, 2, rtOperate,
                               [this] { DataDictDelExecute(); });
    DataDictCustomColumn = AddCustomColumnAction(u"DataDictCustomColumn"_s);
    DataDictGrid->SetModifyAction(DataDictMod);
    SetRowActions({DataDictMod, DataDictDel});
}

// Gives the index stored in the selected item's user-role data, or -1 when nothing is selected.
int TDataDictForm::SelectedCategory() const
{
    const QList<QTreeWidgetItem *> selected = CateView->selectedItems();
    return selected.isEmpty() ? -1 : selected.constFirst()->data(0, Qt::UserRole).toInt();
}

void TDataDictForm::SelectCategory(int cate)
{
    // Indexes such as -1 or one past the last category clear the selection instead of selecting
    // anything.
    if (cate < 0 || cate >= CateView->topLevelItemCount()) {
        CateView->clearSelection();
        return;
    }
    CateView->setCurrentItem(CateView->topLevelItem(cate));
}

void TDataDictForm::categoryChanged()
{
    OpenDictItems(SelectedCategory());
}

void TDataDictForm::DataDictAddExecute()
{
    const int cate = SelectedCategory();
    // DictCategoryChosen gets -1 when no category is selected.
    if (!DictCategoryChosen(cate)) {
        ShowInfo(u"请先选择字典类别，再执行该功能。"_s);
        return;
    }
    // The callback writes the category captured when the command started, so the new item belongs
    // to the category chosen in the list.
    RunEditor<TDataDictEditForm>(DM1->ItemsQuery, TEditMode::Append, [cate] {
        DM1->ItemsQuery->FieldByName(u"ItemCate"_s)->SetValue(cate);
    });
}

void TDataDictForm::DataDictModExecute()
{
    // With no open query or no current row there is nothing to edit, and the command returns
    // silently.
    if (!DM1->ItemsQuery->Active() || DM1->ItemsQuery->IsEmpty())
        return;
    RunEditor<TDataDictEditForm>(DM1->ItemsQuery, TEditMode::Edit);
}

void TDataDictForm::DataDictDelExecute()
{
    DeleteDictItem([] { return AskConfirm(u"确定要删除此条记录吗?"_s); });
}
