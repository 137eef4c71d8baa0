/*
 * The rights editor for the current row of UserQuery. The constructor clears any filter on
 * FunQuery and opens the user's rights through OpenUserRights. It then builds a splitter holding
 * the category tree and a grid over FunQuery, and a status bar naming the user. Choosing a tree
 * node narrows FunQuery to that category through ShowRightsCategory. done posts a pending edit,
 * then clears the filter and closes FunQuery, so the next opener starts from an unfiltered, closed
 * query.
 */
#include "UserAccFrm.h"

#include "UserRules.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/Guard.h"
#include "data/Schema.h"
#include "forms/DataGrid.h"
#include "forms/WindowFit.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TUserAccForm::TUserAccForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(u"UserAccForm"_s);
    setWindowTitle(u"用户授权"_s);
    TDataSet *users = DM1->UserQuery;
    // Clears a category filter left by an earlier opening, so it does not narrow what
    // OpenUserRights finds.
    DM1->FunQuery->SetFilter(QString());
    DM1->FunQuery->SetFiltered(false);
    OpenUserRights(users->FieldByName(u"UserID"_s)->AsInteger());
    buildLayout();
    buildTree();
    SBarMain->showMessage(u"授权用户:"_s + users->FieldByName(u"UserCode"_s)->AsString() + u'['
                          + users->FieldByName(u"UserName"_s)->AsString() + u']');
}

TUserAccForm::~TUserAccForm() = default;

void TUserAccForm::buildLayout()
{
    auto *split = new QSplitter(Qt::Horizontal, this);
    CateTree = new QTreeWidget(split);
    CateTree->setObjectName(u"CateTree"_s);
    CateTree->setHeaderHidden(true);
    FunDataGrid = new TDataGrid(DM1->FunQuery, split);
    FunDataGrid->setObjectName(u"FunDataGrid"_s);
    FunDataGrid->SetFilterRowVisible(false);
    // The three right columns are shown as check boxes.
    FunDataGrid->SetCheckColumns({u"IsOpen"_s, u"IsOperate"_s, u"IsPrint"_s});
    // Extra width goes to the grid rather than the tree.
    split->setStretchFactor(1, 1);
    split->setSizes({150, 450});
    SBarMain = new QStatusBar(this);
    SBarMain->setObjectName(u"SBarMain"_s);
    SBarMain->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split, 1);
    layout->addWidget(SBarMain);
    // Every function's row and every right's column in sight.
    resize(620, 420);
    // Columns are fitted to the 620×420 starting size; showEvent may still grow the window later.
    FitColumnsToWidth(FunDataGrid);
}

void TUserAccForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The fit runs on the first show only, so a size the user sets later is kept when the dialog
    // is shown again.
    if (!m_sized) {
        m_sized = true;
        // Sizes the window for as many rows as the schema has functions, the most any category can
        // show.
        FitWindowToGrid(this, FunDataGrid, Schema::Functions().size());
    }
}

void TUserAccForm::buildTree()
{
    auto *root = new QTreeWidgetItem(CateTree, {u"全部功能"_s});
    // The root carries category 0, which ShowRightsCategory treats as no filter at all.
    root->setData(0, Qt::UserRole, 0);
    // Categories 1 to 5, the range ShowRightsCategory filters on by FunCate.
    for (int category = 1; category <= 5; ++category) {
        auto *node = new QTreeWidgetItem(root, {Schema::FunctionCategoryName(category)});
        node->setData(0, Qt::UserRole, category);
    }
    root->setExpanded(true);
    connect(CateTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // currentItemChanged can pass null when the tree loses its current item; that case is
        // skipped.
        if (item)
            RunGuarded([this, item] { SelectCategory(item->data(0, Qt::UserRole).toInt()); });
    });
}

void TUserAccForm::SelectCategory(int category)
{
    // A category with no functions disables the grid, so no tick can be made on an empty view.
    FunDataGrid->setEnabled(ShowRightsCategory(category));
}

void TUserAccForm::done(int result)
{
    TDataSet *rights = DM1->FunQuery;
    // A tick still being edited is posted before the filter is cleared and the query closed.
    RunGuarded([rights] {
        if (rights->State() == TDataSetState::Edit)
            rights->Post();
    });
    // The filter is cleared and the query closed even when the post fails, because the guard keeps
    // the failure from escaping.
    rights->SetFilter(QString());
    rights->SetFiltered(false);
    rights->Close();
    QDialog::done(result);
}
