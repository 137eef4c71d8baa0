/*
 * Shows a category tree, filled on demand, beside a grid that holds the selected category's row.
 * Each node carries its category id under IdRole and, once its children are read, a LoadedRole
 * flag; m_nodes maps ids to nodes so edits and deletions can find them. Selecting a node reads its
 * children and narrows the grid's "find" condition to that category, while expanding a node reads
 * all its children's children in one query, keeping the tree a level ahead of what is visible.
 * Adding, editing and deleting go through BookCateQuery and then patch the tree in place instead
 * of reloading it.
 */
#include "BookCateFrm.h"

#include "BookCateEditFrm.h"
#include "BookCateRules.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/Guard.h"
#include "data/Messages.h"
#include "forms/DataGrid.h"
#include "forms/EditorForm.h"
#include "forms/ImageList.h"
#include "forms/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The category id of a node; the root carries 0.
constexpr int IdRole = Qt::UserRole;
constexpr int LoadedRole = Qt::UserRole + 1;  // its children have been read

// Picture 28 as the normal icon, with every size of picture 29 added for the selected state, so a
// selected node shows the other picture.
QIcon categoryIcon()
{
    QIcon icon = ImgList16(28);
    for (const QSize &size : ImgList16(29).availableSizes())
        icon.addPixmap(ImgList16(29).pixmap(size), QIcon::Selected);
    return icon;
}

} // namespace

// Order matters: buildBody connects the tree's signals first, so setCurrentItem runs nodeSelected,
// which reads the top level and sets the grid to "BookCateID = 0", and setExpanded then runs
// nodeExpanded, which reads the level below.
TBookCateForm::TBookCateForm(QWidget *parent)
    : TFatherForm(u"BookCateForm"_s, u"书刊类别设置"_s, u"BookCate.html"_s, parent)
{
    buildBody();
    createActions();
    BookCateGrid->OpenSql(DM1->BookCateBaseSQL);
    RootNode = new QTreeWidgetItem(BookCateTree, {u"书刊类别"_s});
    RootNode->setIcon(0, categoryIcon());
    RootNode->setData(0, IdRole, 0);
    BookCateTree->setCurrentItem(RootNode);  // loads the top level, empties the grid
    RootNode->setExpanded(true);             // loads the level below it
}

void TBookCateForm::buildBody()
{
    auto *split = new QSplitter(Qt::Horizontal, this);
    BookCateTree = new QTreeWidget(split);
    BookCateTree->setObjectName(u"BookCateTree"_s);
    BookCateTree->setHeaderHidden(true);
    BookCateTree->setSelectionMode(QAbstractItemView::SingleSelection);
    BookCateTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BookCateTree->setFont(QFont(u"宋体"_s, 9));
    BookCateTree->setMinimumWidth(300);  // "A 马克思主义、列宁主义、…" whole
    // The selection stays visible when the tree loses the focus.
    QPalette palette = BookCateTree->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    BookCateTree->setPalette(palette);
    BodyLayout()->addWidget(split);
    BookCateGrid = AddMainGrid(DM1->BookCateQuery, u"BookCateGrid"_s,
                               {.container = split, .fitColumns = true});
    // The grid is the second pane, so widening the window grows the grid while the tree keeps its
    // width.
    split->setStretchFactor(1, 1);
    split->setSizes({300, 420});

    connect(BookCateTree, &QTreeWidget::itemSelectionChanged, this,
            [this] { RunGuarded([this] { nodeSelected(); }); });
    connect(BookCateTree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { RunGuarded([this, node] { nodeExpanded(node); }); });
}

void TBookCateForm::createActions()
{
    BookCateAdd = AddFunAction(u"BookCateAdd"_s, u"新增(&A)"_s, 0, rtOperate,
                               [this] { BookCateAddExecute(); });
    BookCateMod = AddFunAction(u"BookCateMod"_s, u"修改(&M)"_s, 1, rtOperate,
                               [this] { BookCateModExecute(); });
    BookCateDel = AddFunAction(u"BookCateDel"_s, u"删除(&D)"_s, 2, rtOperate,
                               [this] { BookCateDelExecute(); });
    // The tree's choice is the list's "find" too: a query builder's find
    // replaces it, a click in the tree replaces that.
    BookCateFind = AddFindAction(u"BookCateFind"_s, u"BookCateCode;BookCateName"_s, DM1->BookCateBaseSQL);
    BookCateCustomColumn = AddCustomColumnAction(u"BookCateCustomColumn"_s);
    BookCateGrid->SetModifyAction(BookCateMod);
    SetRowActions({BookCateMod, BookCateDel});
}

// A null node gives -1.
qint64 TBookCateForm::NodeID(const QTreeWidgetItem *node)
{
    return node ? node->data(0, IdRole).toLongLong() : -1;
}

// The tree allows single selection, so there is at most one item.
QTreeWidgetItem *TBookCateForm::selectedNode() const
{
    const QList<QTreeWidgetItem *> selected = BookCateTree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

// The selected node is tried first, then m_nodes, which holds only nodes made by makeNode; the
// root, made in the constructor, is found only while it is selected.
QTreeWidgetItem *TBookCateForm::FindCategoryNode(qint64 id) const
{
    QTreeWidgetItem *selected = selectedNode();
    if (selected && NodeID(selected) == id)
        return selected;
    return m_nodes.value(id);
}

// Every category node is registered in m_nodes by id, and a repeated id replaces the earlier
// entry. The icon is built once and shared by all nodes.
QTreeWidgetItem *TBookCateForm::makeNode(qint64 id, const QString &code, const QString &name)
{
    static const QIcon icon = categoryIcon();
    auto *node = new QTreeWidgetItem({CategoryNodeText(code, name)});
    node->setIcon(0, icon);
    node->setData(0, IdRole, id);
    m_nodes.insert(id, node);
    return node;
}

QTreeWidgetItem *TBookCateForm::addNode(QTreeWidgetItem *parent, qint64 id, const QString &code,
                                        const QString &name)
{
    QTreeWidgetItem *node = makeNode(id, code, name);
    parent->addChild(node);
    return node;
}

// Only nodes never read and still childless are queried, all in one call; when none qualify there
// is no query and no wait cursor. The :: reaches the free function of the same name rather than
// this member.
void TBookCateForm::LoadChildCategories(const QList<QTreeWidgetItem *> &nodes)
{
    QList<qint64> ids;
    for (QTreeWidgetItem *node : nodes)
        if (needsChildren(node))
            ids.append(NodeID(node));
    if (ids.isEmpty())
        return;
    TWaitCursor wait;
    fillChildren(nodes, ::LoadChildCategories(DM1->DurEzeConn, ids));
}

// A node counts as read when LoadedRole is set or when it already has children.
bool TBookCateForm::needsChildren(const QTreeWidgetItem *node)
{
    return node && !node->data(0, LoadedRole).toBool() && node->childCount() == 0;
}

// A node with no rows in children is still marked read, so a childless category is never queried
// again.
void TBookCateForm::fillChildren(const QList<QTreeWidgetItem *> &nodes,
                                 const QHash<qint64, QList<TCategoryRow>> &children)
{
    for (QTreeWidgetItem *node : nodes) {
        if (!needsChildren(node))
            continue;
        // A node's children go in at once: the view lays them out once.
        QList<QTreeWidgetItem *> made;
        for (const TCategoryRow &row : children.value(NodeID(node)))
            made.append(makeNode(row.id, row.code, row.name));
        node->addChildren(made);
        node->setData(0, LoadedRole, true);
    }
}

void TBookCateForm::nodeSelected()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    LoadChildCategories({node});
    showCurrentRow(node);
}

void TBookCateForm::showCurrentRow(QTreeWidgetItem *node)
{
    BookCateGrid->SetCondition(u"find"_s, CategoryRowCondition(NodeID(node)));
}

// The children are gathered first so that no query runs when all of them are already read. Updates
// are switched off during the fill, and the scope guard switches them back on even when
// fillChildren throws.
void TBookCateForm::nodeExpanded(QTreeWidgetItem *node)
{
    QList<QTreeWidgetItem *> children;
    for (int i = 0; i < node->childCount(); ++i)
        children.append(node->child(i));
    if (std::none_of(children.cbegin(), children.cend(), needsChildren))
        return;
    TWaitCursor wait;
    BookCateTree->setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this] { BookCateTree->setUpdatesEnabled(true); });
    // The rows come keyed by their parent, that is by each child of node, which is the key
    // fillChildren looks up.
    fillChildren(children, LoadGrandchildCategories(DM1->DurEzeConn, NodeID(node)));
}

void TBookCateForm::BookCateAddExecute()
{
    QTreeWidgetItem *parentNode = selectedNode();
    if (!parentNode) {
        ShowInfo(u"在添加之前请先选择父类别。"_s);
        return;
    }
    const qint64 parentId = NodeID(parentNode);
    TDataSet *cates = DM1->BookCateQuery;
    // The lambda sets BookCateParentID on the appended row to the selected node's category.
    if (RunEditor<TBookCateEditForm>(cates, TEditMode::Append, [cates, parentId] {
            cates->FieldByName(u"BookCateParentID"_s)->SetValue(parentId);
        }) != QDialog::Accepted)
        return;
    // If the parent's level were unread, the new node would give it one child and needsChildren
    // would then take it as read, hiding the siblings already stored.
    LoadChildCategories({parentNode});  // so the new node does not stop the level loading
    QTreeWidgetItem *node = addNode(parentNode, cates->FieldByName(u"BookCateID"_s)->Value().toLongLong(),
                                    cates->FieldByName(u"BookCateCode"_s)->AsString(),
                                    cates->FieldByName(u"BookCateName"_s)->AsString());
    node->setData(0, LoadedRole, true);  // a new category has no children
}

void TBookCateForm::BookCateModExecute()
{
    TDataSet *cates = DM1->BookCateQuery;
    if (!cates->Active() || cates->IsEmpty())
        return;
    if (RunEditor<TBookCateEditForm>(cates, TEditMode::Edit) != QDialog::Accepted)
        return;
    // The node is missing while its level is unread; the tree then picks up the new text when that
    // level is read.
    if (QTreeWidgetItem *node = FindCategoryNode(cates->FieldByName(u"BookCateID"_s)->Value().toLongLong()))
        node->setText(0, CategoryNodeText(cates->FieldByName(u"BookCateCode"_s)->AsString(),
                                          cates->FieldByName(u"BookCateName"_s)->AsString()));
}

void TBookCateForm::BookCateDelExecute()
{
    TDataSet *cates = DM1->BookCateQuery;
    if (!cates->Active() || cates->IsEmpty())
        return;
    // The id is taken while the row is still current, before the deletion moves off it.
    const qint64 id = cates->FieldByName(u"BookCateID"_s)->Value().toLongLong();
    // InUse is the outcome when other categories still name this one as their parent; any other
    // outcome but Deleted ends quietly.
    const TDeleteOutcome outcome =
        DeleteBookCategory([] { return AskConfirm(u"确定要删除选中的记录吗？ "_s); });
    if (outcome == TDeleteOutcome::InUse) {
        ShowInfo(u"该类别已有子类不能删除，如要删除此类别请先删除其所有子类别。"_s);
        return;
    }
    if (outcome != TDeleteOutcome::Deleted)
        return;
    // take drops the id from m_nodes before the node is freed, so no stale pointer stays in the
    // map.
    if (QTreeWidgetItem *node = m_nodes.take(id)) {
        // Selecting the parent instead reopens the list on a row that exists.
        if (node->isSelected() && node->parent())
            BookCateTree->setCurrentItem(node->parent());
        delete node;
    }
}
