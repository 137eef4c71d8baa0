// The classification tree and the publisher list: their windows, editors and
// rules, and the database keeping the tree whole, on both kinds.

#include "shell/ShellFixture.h"

#include "catalogue/BookCateEditFrm.h"
#include "catalogue/BookCateFrm.h"
#include "catalogue/BookCateRules.h"
#include "catalogue/PublishersEditFrm.h"
#include "catalogue/PublishersFrm.h"
#include "data/DbError.h"
#include "data/DbSetup.h"
#include "forms/DBControls.h"
#include "forms/DataGrid.h"
#include "forms/QLDBFilterFrm.h"
#include "forms/FunctionWindow.h"
#include "shell/FunctionRegistry.h"
#include "shell/FunctionWindows.h"
#include "shell/Rights.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Each test runs once per database kind and works through the shell fixture's connection and data
// module.
class CatalogueTest : public ShellTest
{
protected:
    // A category under `parent`; its ID.
    qint64 addCate(qint64 parent, const QString &code, const QString &name)
    {
        // The ID is read back by code, so the code given must be unique among categories.
        db->conn().Execute(u"INSERT INTO BookCate_tab(BookCateParentID,BookCateCode,BookCateName)VALUES(?,?,?)"_s,
                           {parent, code, name});
        return single(u"SELECT BookCateID FROM BookCate_tab WHERE BookCateCode="_s + QuotedStr(code)).toLongLong();
    }

    // The texts of a node's children, top to bottom.
    static QStringList childTexts(const QTreeWidgetItem *node)
    {
        QStringList out;
        // A null node gives an empty list rather than a crash.
        for (int i = 0; node && i < node->childCount(); ++i)
            out.append(node->child(i)->text(0));
        return out;
    }

    // A column of the grid, top to bottom.
    static QStringList column(TDataGrid *grid, const QString &field)
    {
        QStringList out;
        const int col = grid->ColumnOf(field);
        // Reads the grid's model as displayed, not the dataset directly.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out.append(grid->model()->index(r, col).data().toString());
        return out;
    }

    // A small classification: A (A1, A2 (A21)), B, and K out of order.
    void smallTree()
    {
        // The first ID is overwritten at once, leaving a as A's. K is added before A, and A2
        // before A1, so any code order the tests see comes from sorting, not from insertion. Six
        // categories in all.
        a = addCate(0, u"K"_s, u"历史、地理"_s);
        a = addCate(0, u"A"_s, u"马克思主义"_s);
        a2 = addCate(a, u"A2"_s, u"列宁著作"_s);
        a1 = addCate(a, u"A1"_s, u"马克思、恩格斯著作"_s);
        a21 = addCate(a2, u"A21"_s, u"选集"_s);
        b = addCate(0, u"B"_s, u"哲学、宗教"_s);
    }
    qint64 a = 0, a1 = 0, a2 = 0, a21 = 0, b = 0;
};

TEST_P(CatalogueTest, TreeOpensOnTheRootOneLevelAheadInCodeOrder)
{
    smallTree();
    // Code 13's factory must build the category window, as the cast and the title check confirm.
    RegisterFunctionWindows();
    std::unique_ptr<QWidget> made(FunctionWindowFactory(13)());
    auto *form = qobject_cast<TBookCateForm *>(made.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), u"书刊类别设置"_s);
    QTreeWidgetItem *root = form->RootNode;
    EXPECT_EQ(root->text(0), u"书刊类别"_s);
    EXPECT_TRUE(root->isSelected());
    EXPECT_TRUE(root->isExpanded());
    // The root selects no category row, so the grid is empty and modify is off.
    EXPECT_EQ(dm->BookCateQuery->RecordCount(), 0);
    EXPECT_FALSE(form->BookCateMod->isEnabled());
    // Sorted by code even though K was inserted first.
    EXPECT_EQ(childTexts(root), (QStringList{u"A 马克思主义"_s, u"B 哲学、宗教"_s, u"K 历史、地理"_s}));
    // The second level is there already, so A shows its expand mark and B none.
    QTreeWidgetItem *nodeA = root->child(0);
    EXPECT_EQ(childTexts(nodeA), (QStringList{u"A1 马克思、恩格斯著作"_s, u"A2 列宁著作"_s}));
    EXPECT_EQ(root->child(1)->childCount(), 0);
    // Loading runs one level ahead of what is expanded: A2's children appear only when A is
    // expanded.
    EXPECT_EQ(nodeA->child(1)->childCount(), 0);  // not yet: A is not expanded
    nodeA->setExpanded(true);
    EXPECT_EQ(childTexts(nodeA->child(1)), QStringList{u"A21 选集"_s});

    // Selecting a category shows its own row.
    form->BookCateTree->setCurrentItem(nodeA->child(1));
    // The grid shows the selected category's own row, not its children.
    EXPECT_EQ(column(form->BookCateGrid, u"BookCateCode"_s), QStringList{u"A2"_s});
    EXPECT_TRUE(form->BookCateMod->isEnabled());
    EXPECT_EQ(form->FindCategoryNode(a21)->text(0), u"A21 选集"_s);
    // An ID with no category gives no node.
    EXPECT_EQ(form->FindCategoryNode(-5), nullptr);

    // The toolbar's letters answer Alt from the tree, as a menu's would.
    form->show();
    QApplication::setActiveWindow(form);
    form->BookCateTree->setFocus();
    QStringList opened;
    // Answers every modal dialog the form opens, recording its title and rejecting it.
    TModalAnswer answer([&](QDialog &d) {
        opened.append(d.windowTitle());
        return int(QDialog::Rejected);
    });
    QTest::keyClick(form->BookCateTree, Qt::Key_M, Qt::AltModifier);
    QTest::keyClick(form->BookCateTree, Qt::Key_A, Qt::AltModifier);
    // Alt+M (modify) and Alt+A (add) both reach the editor, whose title is the same for add and
    // modify.
    EXPECT_EQ(opened, (QStringList{u"书刊类别修改"_s, u"书刊类别修改"_s}));
    // The rejected add leaves no row in insert.
    EXPECT_EQ(dm->BookCateQuery->State(), TDataSetState::Browse);
}

TEST_P(CatalogueTest, AddUnderTheSelectedNodeAndRefuseWhatBreaksTheTree)
{
    smallTree();
    TBookCateForm form;
    TMessageRecorder messages;
    // Captured by reference, so each round types whatever code is set at that moment.
    QString typedCode = u"b0"_s;
    TModalAnswer answer([&](QDialog &d) {
        auto &editor = static_cast<TBookCateEditForm &>(d);
        EXPECT_EQ(editor.windowTitle(), u"书刊类别修改"_s);
        EXPECT_FALSE(editor.ChkAddNew->isVisible());
        editor.show();
        editor.EditBookCateCode->setFocus();
        // Typed in small letters: the lookup of 'B0' below shows the code is stored in capitals.
        QTest::keyClicks(editor.EditBookCateCode, typedCode);
        editor.EditBookCateName->setText(u"哲学理论"_s);
        editor.BtnSave->click();
        return editor.result();
    });

    // Under a leaf: B gains its first child and its expand mark.
    QTreeWidgetItem *nodeB = form.FindCategoryNode(b);
    form.BookCateTree->setCurrentItem(nodeB);
    form.BookCateAdd->trigger();
    // The new category's parent is the selected node B.
    EXPECT_EQ(single(u"SELECT BookCateParentID FROM BookCate_tab WHERE BookCateCode='B0'"_s),
              QString::number(b));
    EXPECT_EQ(childTexts(nodeB), QStringList{u"B0 哲学理论"_s});

    // A code that exists (typed in small letters, stored in capitals) is refused.
    typedCode = u"a1"_s;
    int refused = 0;
    {
        // Scoped to this block; afterwards the outer answer handles dialogs again, which the later
        // adds rely on.
        TModalAnswer twice([&](QDialog &d) {
            auto &editor = static_cast<TBookCateEditForm &>(d);
            // This round sets the text itself, so typedCode is not used here.
            editor.EditBookCateCode->setText(u"A1"_s);
            editor.EditBookCateName->setText(u"重复"_s);
            editor.BtnSave->click();
            // The refused save leaves the editor open with a rejected result; cancel then closes
            // it.
            refused += editor.result() == QDialog::Rejected;
            editor.BtnCancel->click();
            return editor.result();
        });
        form.BookCateAdd->trigger();
    }
    // Exactly one refusal and one message: the duplicate code.
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(messages.texts(), QStringList{u"您输入的书刊类别编码已存在。"_s});
    // B's children are unchanged by the refused add.
    EXPECT_EQ(childTexts(nodeB), QStringList{u"B0 哲学理论"_s});

    // At the root: a top-level category.
    typedCode = u"z"_s;
    form.BookCateTree->setCurrentItem(form.RootNode);
    form.BookCateAdd->trigger();
    // Adding at the root stores parent 0.
    EXPECT_EQ(single(u"SELECT BookCateParentID FROM BookCate_tab WHERE BookCateCode='Z'"_s), u"0"_s);
    // Z sorts after K, so it is the last top-level node.
    EXPECT_EQ(childTexts(form.RootNode).constLast(), u"Z 哲学理论"_s);

    // Nothing selected.
    form.BookCateTree->clearSelection();
    form.BookCateAdd->trigger();
    // With no node selected there is no parent, and the add stops with a message.
    EXPECT_EQ(messages.texts().constLast(), u"在添加之前请先选择父类别。"_s);

    // A category with children stays; a leaf goes with its node.
    form.BookCateTree->setCurrentItem(form.FindCategoryNode(a));
    form.BookCateDel->trigger();
    // A still has A2 under it, so it is refused.
    EXPECT_EQ(messages.texts().constLast(), u"该类别已有子类不能删除，如要删除此类别请先删除其所有子类别。"_s);
    form.BookCateTree->setCurrentItem(form.FindCategoryNode(a1));
    form.BookCateDel->trigger();
    // The recorder answered the confirmation yes, so A1 was deleted, node and row alike.
    EXPECT_EQ(messages.texts().constLast(), u"确定要删除选中的记录吗？ "_s);
    EXPECT_EQ(form.FindCategoryNode(a1), nullptr);
    EXPECT_EQ(childTexts(form.FindCategoryNode(a)), QStringList{u"A2 列宁著作"_s});
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM BookCate_tab WHERE BookCateID="_s + QString::number(a1)), u"0"_s);
}

TEST_P(CatalogueTest, FindThenModifyACategoryWhoseLevelIsNotLoaded)
{
    smallTree();
    TBookCateForm form;
    QTreeWidgetItem *nodeA = form.FindCategoryNode(a);
    // A is not expanded, so A21's node has not been loaded yet.
    EXPECT_EQ(form.FindCategoryNode(a21), nullptr);

    TModalAnswer answer([&](QDialog &d) {
        // One answer serves both dialogs: the editor is told apart by qobject_cast, and anything
        // else must be the filter form.
        if (auto *editor = qobject_cast<TBookCateEditForm *>(&d)) {
            editor->EditBookCateName->setText(u"列宁选集"_s);
            editor->BtnSave->click();
            return editor->result();
        }
        auto &f = dynamic_cast<TQLDBFilterForm &>(d);
        // The filter offers two fields; the condition is added to the list before OK.
        EXPECT_EQ(f.cbFields->count(), 2);
        f.cbFields->setCurrentIndex(f.cbFields->findText(u"书刊类别编码"_s));
        f.edtValue->setText(u"A21"_s);
        f.AddToList();
        f.btnOK->click();
        return f.result();
    });
    form.BookCateFind->trigger();
    // The grid shows the found row although its node is not loaded.
    EXPECT_EQ(column(form.BookCateGrid, u"BookCateCode"_s), QStringList{u"A21"_s});
    form.BookCateMod->trigger();
    EXPECT_EQ(single(u"SELECT BookCateName FROM BookCate_tab WHERE BookCateCode='A21'"_s), u"列宁选集"_s);
    nodeA->setExpanded(true);
    // Expanding A loads A2's children with the new name.
    EXPECT_EQ(childTexts(form.FindCategoryNode(a2)), QStringList{u"A21 列宁选集"_s});
    // The tree takes the list back.
    form.BookCateTree->setCurrentItem(form.FindCategoryNode(b));
    // Selecting a node replaces the find result with that node's row.
    EXPECT_EQ(column(form.BookCateGrid, u"BookCateCode"_s), QStringList{u"B"_s});
}

// Another workstation adds a child between the look and the delete; or
// writes to the table without the program.
TEST_P(CatalogueTest, TheDatabaseKeepsTheTreeWhole)
{
    smallTree();
    TBookCateForm form;
    form.BookCateTree->setCurrentItem(form.FindCategoryNode(b));
    TMessageRecorder messages;
    // The confirm callback runs between the check and the delete, adding a child of B the way
    // another workstation would.
    const TDeleteOutcome outcome = DeleteBookCategory([&] {
        addCate(b, u"B1"_s, u"哲学理论"_s);  // on the test's own connection
        return true;
    });
    // The delete is refused as in use; 7 rows means the six of smallTree plus B1, with nothing
    // removed.
    EXPECT_EQ(outcome, TDeleteOutcome::InUse);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM BookCate_tab"_s), u"7"_s);

    // Each statement would break the tree: deleting a parent that has children, inserting under a
    // parent that does not exist, or moving a row under one.
    const QList<std::pair<QString, QString>> refusals{
        {u"DELETE FROM BookCate_tab WHERE BookCateID="_s + QString::number(a),
         u"该类别已有子类不能删除，如要删除此类别请先删除其所有子类别。"_s},
        {u"INSERT INTO BookCate_tab(BookCateParentID,BookCateCode,BookCateName)VALUES(99999,'X','无')"_s,
         u"上级类别已被删除，请刷新后重试。"_s},
        {u"UPDATE BookCate_tab SET BookCateParentID=99999 WHERE BookCateID="_s + QString::number(a21),
         u"上级类别已被删除，请刷新后重试。"_s},
    };
    for (const auto &[sql, message] : refusals) {
        try {
            exec(sql);
            // Reached only if the database let the statement through.
            ADD_FAILURE() << sql.toStdString();
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), message) << e.detail().toStdString();
            // Each refusal must come with the program's own message and the kind Refused.
            EXPECT_EQ(e.kind(), TDbErrorKind::Refused);
        }
    }
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM BookCate_tab"_s), u"7"_s);
    // A21 has no children, so deleting it goes through.
    exec(u"DELETE FROM BookCate_tab WHERE BookCateID="_s + QString::number(a21));  // a leaf goes
}

TEST_P(CatalogueTest, AVersionOneDatabaseGainsTheTreeGuard)
{
    // SQLite keeps the guard in triggers. The other kind keeps it in functions, whose CASCADE also
    // drops the triggers that depend on them.
    const QStringList drop = GetParam() == DatabaseKind::SQLite
        ? QStringList{u"DROP TRIGGER BookCate_KeepChildren_tr"_s, u"DROP TRIGGER BookCate_ParentOnInsert_tr"_s,
                      u"DROP TRIGGER BookCate_ParentOnUpdate_tr"_s}
        : QStringList{u"DROP FUNCTION BookCate_keep_children() CASCADE"_s,
                      u"DROP FUNCTION BookCate_parent_exists() CASCADE"_s};
    for (const QString &sql : drop)
        exec(sql);
    // The database now looks like version 1 with no guard.
    exec(u"UPDATE DbVersion_tab SET Version = 1"_s);
    smallTree();
    // Upgrading from version 1 reports CurrentSchemaVersion - 1 and leaves the database at the
    // current version.
    EXPECT_EQ(UpgradeSchema(db->conn()), CurrentSchemaVersion - 1);
    EXPECT_EQ(SchemaVersion(db->conn()), CurrentSchemaVersion);
    // The guard is back: A still has children, so deleting it fails.
    EXPECT_THROW(exec(u"DELETE FROM BookCate_tab WHERE BookCateID="_s + QString::number(a)), TDbError);
}

TEST_P(CatalogueTest, ChildrenOfManyParentsComeInFewStatements)
{
    QList<qint64> parents;
    TTransaction tx(db->conn());
    // Codes are padded to four digits: i = 7 gives P0007.
    for (int i = 0; i < 2500; ++i)
        parents.append(addCate(0, u"P%1"_s.arg(i, 4, 10, QChar(u'0')), u"类"_s));
    // The b child is inserted before the a child, so their order below must come from sorting by
    // code.
    addCate(parents[0], u"P0000b"_s, u"乙"_s);
    addCate(parents[0], u"P0000a"_s, u"甲"_s);
    addCate(parents[2499], u"P2499a"_s, u"丙"_s);
    tx.Commit();
    const auto children = LoadChildCategories(dm->DurEzeConn, parents);
    // Only parents that have children appear, so 2500 parents give two entries.
    EXPECT_EQ(children.size(), 2);
    ASSERT_EQ(children.value(parents[0]).size(), 2);
    EXPECT_EQ(children.value(parents[0])[0].code, u"P0000a"_s);
    // value(0) gives an empty entry if the list were missing, so a failure shows as a mismatch
    // rather than a crash.
    EXPECT_EQ(children.value(parents[2499]).value(0).name, u"丙"_s);
}

// --- publishers -----------------------------------------------------------------

TEST_P(CatalogueTest, PublisherInputCodeFollowsEveryKeystroke)
{
    TPublishersForm form;
    TMessageRecorder messages;
    int rounds = 0;
    TModalAnswer answer([&](QDialog &d) {
        auto &editor = static_cast<TPublishersEditForm &>(d);
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.EdtPublisherName->setFocus();
        QStringList codes;
        // Each character is committed through its own input method event, the way an input method
        // hands it over.
        for (const QChar c : u"人民文学出版社"_s) {
            // How an input method hands over each Chinese character.
            QInputMethodEvent typed;
            typed.setCommitString(QString(c));
            QApplication::sendEvent(editor.EdtPublisherName, &typed);
            codes.append(editor.EdtPublisherInputCode->text());
        }
        // The code grows by one capital letter per committed character.
        EXPECT_EQ(codes, (QStringList{u"R"_s, u"RM"_s, u"RMW"_s, u"RMWX"_s, u"RMWXC"_s,
                                      u"RMWXCB"_s, u"RMWXCBS"_s}));
        editor.EdtPublisherName->clear();
        // Clearing the name clears its input code.
        EXPECT_EQ(editor.EdtPublisherInputCode->text(), QString());
        editor.EdtPublisherName->setText(u"人民文学出版社"_s);
        editor.EdtPublisherPlace->setText(u"北京"_s);
        // Save and add: the dialog stays on a fresh row; cancelling drops only that.
        editor.ChkAddNew->setChecked(true);
        editor.BtnSave->click();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(dm->PublishersQuery->State(), TDataSetState::Insert);
        EXPECT_EQ(editor.EdtPublisherName->text(), QString());
        ++rounds;
        editor.BtnCancel->click();
        return editor.result();
    });
    form.PublishersAdd->trigger();
    // The answer ran once, so the editor was opened only once.
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(single(u"SELECT PublisherInputCode || '|' || PublisherPlace FROM Publishers_tab"_s),
              u"RMWXCBS|北京"_s);
    // One row saved; the cancelled fresh row left nothing behind.
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Publishers_tab"_s), u"1"_s);
    EXPECT_EQ(dm->PublishersQuery->State(), TDataSetState::Browse);
    EXPECT_EQ(column(form.PublishersGrid, u"PublisherName"_s), QStringList{u"人民文学出版社"_s});

    // A second one of the same name is refused; deleting keeps the books' text.
    {
        TModalAnswer again([&](QDialog &d) {
            auto &editor = static_cast<TPublishersEditForm &>(d);
            editor.EdtPublisherName->setText(u"人民文学出版社"_s);
            editor.BtnSave->click();
            // A duplicate name is refused while the editor stays open.
            EXPECT_EQ(editor.result(), QDialog::Rejected);
            editor.BtnCancel->click();
            return editor.result();
        });
        form.PublishersAdd->trigger();
    }
    EXPECT_EQ(messages.texts(), QStringList{u"您输入的出版单位名称已存在。"_s});
    // A book naming the publisher by text only.
    exec(u"INSERT INTO Books_tab(BookName,Publisher)VALUES('红楼梦','人民文学出版社')"_s);
    // A refused confirmation deletes nothing.
    messages.confirmAnswer = false;
    form.PublishersDel->trigger();
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Publishers_tab"_s), u"1"_s);
    messages.confirmAnswer = true;
    form.PublishersDel->trigger();
    // The messages are the duplicate name and the two confirmations, in that order.
    ASSERT_EQ(messages.shown.size(), 3);
    EXPECT_EQ(messages.shown[2].kind, TMessageKind::Confirm);
    EXPECT_EQ(messages.shown[2].text, u"确定要删除该出版单位信息吗？"_s);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Publishers_tab"_s), u"0"_s);
    // Deleting the publisher leaves the book's Publisher text as it was.
    EXPECT_EQ(single(u"SELECT Publisher FROM Books_tab"_s), u"人民文学出版社"_s);
}

TEST_P(CatalogueTest, ToolsAreThereButOffAndOnlyForOperators)
{
    const int reader = addUser(u"lib2"_s, u"只读"_s);
    // As the expected actions show, this user may open both windows but not operate them.
    grant(reader, 12, true, false, true);
    grant(reader, 13, true, false, true);
    loginAs(u"lib2"_s);
    OpenAccTable();
    RegisterFunctionWindows();
    QStringList seen;
    TModalAnswer answer([&](QDialog &d) {
        // Collects the visible, named actions of the two windows.
        for (QAction *action : d.findChildren<QAction *>())
            if (action->isVisible() && !action->objectName().isEmpty()
                && (action->objectName().startsWith(u"Publishers"_s) || action->objectName().startsWith(u"BookCate"_s)))
                seen.append(action->objectName());
        if (auto *publishers = qobject_cast<TPublishersForm *>(&d)) {
            // The publishers' manage tool button is hidden from a user without the operate right.
            EXPECT_FALSE(publishers->ToolButtonOf(publishers->PublishersManage)->isVisible());
        }
        return int(QDialog::Rejected);
    });
    // Opened through the rights check, which hides the actions tagged for operating.
    OpenFunctionWindow(FunctionWindowFactory(12), 12);
    OpenFunctionWindow(FunctionWindowFactory(13), 13);
    // Sorted so the comparison does not depend on the order the actions were found in.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{u"BookCateCustomColumn"_s, u"BookCateFind"_s, u"PublishersCustomColumn"_s,
                                 u"PublishersFind"_s, u"PublishersGenInputCode"_s}));

    // An operator sees the tools menu; its items say they are not there yet.
    TPublishersForm form;
    QMenu *menu = form.findChild<QMenu *>(u"PublishersManageMenu"_s);
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction *action : menu->actions())
        items.append(action->isSeparator() ? u"-"_s : action->text() + (action->isEnabled() ? u"" : u"(off)"));
    EXPECT_EQ(items, (QStringList{u"从 Excel 导入出版单位...(off)"_s, u"从 Access 导入出版单位...(off)"_s,
                                  u"从其它数据源导入出版单位...(off)"_s, u"-"_s, u"生成出版单位名称输入码...(off)"_s}));
}

// Runs every test of the suite on both database kinds, each named by KindName.
INSTANTIATE_TEST_SUITE_P(BothKinds, CatalogueTest, BothKinds, KindName);

} // namespace
