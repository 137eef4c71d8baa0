#pragma once

// The classification window (function 13): the tree of categories beside a
// grid of the selected category's row. The tree is loaded one level below
// what is visible, so every node's expand mark is right; a level is read
// for all the nodes that need it in one go.

#include "forms/FatherFrm.h"

#include "BookCateRules.h"

#include <QHash>

class QTreeWidget;
class QTreeWidgetItem;

class TBookCateForm : public TFatherForm
{
    Q_OBJECT
public:
    explicit TBookCateForm(QWidget *parent = nullptr);

    QTreeWidget *BookCateTree = nullptr;
    QTreeWidgetItem *RootNode = nullptr;  // "书刊类别", carrying 0
    TDataGrid *BookCateGrid = nullptr;
    QAction *BookCateAdd = nullptr;
    QAction *BookCateMod = nullptr;
    QAction *BookCateDel = nullptr;
    QAction *BookCateFind = nullptr;
    QAction *BookCateCustomColumn = nullptr;

    // The category a node carries (0 for the root).
    static qint64 NodeID(const QTreeWidgetItem *node);
    // The node of a category; nullptr while its level is not loaded.
    QTreeWidgetItem *FindCategoryNode(qint64 id) const;
    // Reads the children of the nodes that have not been read yet.
    void LoadChildCategories(const QList<QTreeWidgetItem *> &nodes);

    void BookCateAddExecute();
    void BookCateModExecute();
    void BookCateDelExecute();

private:
    void buildBody();
    void createActions();
    void nodeSelected();
    void nodeExpanded(QTreeWidgetItem *node);
    static bool needsChildren(const QTreeWidgetItem *node);
    void fillChildren(const QList<QTreeWidgetItem *> &nodes,
                      const QHash<qint64, QList<TCategoryRow>> &children);
    QTreeWidgetItem *makeNode(qint64 id, const QString &code, const QString &name);
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, qint64 id, const QString &code,
                             const QString &name);
    void showCurrentRow(QTreeWidgetItem *node);
    QTreeWidgetItem *selectedNode() const;

    QHash<qint64, QTreeWidgetItem *> m_nodes;
};
