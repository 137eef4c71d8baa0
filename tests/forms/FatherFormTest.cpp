// The list form base, through a small list window built on it the way the
// function windows are: its grid, its actions and its SQL, nothing more.

#include "FormsFixture.h"

#include "data/DbError.h"

#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "forms/CustomColumnFrm.h"
#include "forms/DataGrid.h"
#include "forms/FatherFrm.h"
#include "forms/GridOutputFrm.h"
#include "forms/GridTitleHeader.h"
#include "forms/QLDBFilterFrm.h"
#include "forms/FunctionWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The example descendant: a publisher list with add, modify, delete of the
// selected rows, find, column chooser and a management menu.
class TSamplePublishersForm : public TFatherForm
{
public:
    TSamplePublishersForm() : TFatherForm(u"PublishersForm"_s, u"出版单位设置"_s, u"Publisher.html"_s)
    {
        // The grid comes first because the actions, the find, the modify action and the row
        // actions below all refer to it.
        Grid = AddMainGrid(DM1->PublishersQuery);
        // The third argument ends up as the action's "imageIndex" property (the modify action's 1
        // is checked in FrameActionsAndTags). rtOperate is the right tag that HideTaggedActions
        // with OperateRightTag hides. The lambdas only count calls, so tests can see whether add
        // or modify ran.
        PublishersAdd = AddFunAction(u"PublishersAdd"_s, u"新增(&A)"_s, 0, rtOperate, [this] { ++adds; });
        PublishersMod = AddFunAction(u"PublishersMod"_s, u"修改(&M)"_s, 1, rtOperate, [this] { ++mods; });
        // Deletion really runs SQL against Publishers_tab, so ActionsFollowTheRows can check the
        // table afterwards.
        PublishersDel = AddFunAction(u"PublishersDel"_s, u"删除(&D)"_s, 2, rtOperate, [this] { deleteRows(); });
        // The find offers exactly the two semicolon-separated fields; the query builder test
        // expects two entries in its field combo. It appends its condition to the given base SQL
        // as " AND (...)".
        AddFindAction(u"PublishersFind"_s, u"PublisherName;PublisherPlace"_s, DM1->PublishersBaseSQL);
        AddCustomColumnAction(u"PublishersCustomColumn"_s);
        // tpAfterOutput puts the button after Print and Export on the toolbar, as the expected
        // toolbar order shows. An empty slot leaves the button to open its menu.
        PublishersManage = AddFunAction(u"PublishersManage"_s, u"管理工具"_s, 18, rtOperate, {},
                                        tpAfterOutput);
        auto *manage = new QMenu(this);
        // tpNone keeps this action off the toolbar. It is reachable only through the manage menu,
        // which is why it is missing from the toolbar names.
        manage->addAction(AddFunAction(u"PublishersGenInputCode"_s, u"生成输入码..."_s, 20, rtAlways,
                                       {}, tpNone));
        // This makes the manage button an InstantPopup with a painted triangle;
        // DropDownButtonShowsItsTriangle checks both.
        SetDropDownMenu(PublishersManage, manage);
        // A double-click or Return in the grid triggers this action, but only while the rights
        // leave it visible.
        Grid->SetModifyAction(PublishersMod);
        // These two actions are enabled only while the grid has rows.
        SetRowActions({PublishersMod, PublishersDel});
        // The query is opened last, once the row actions are registered. The tests expect the
        // modify action enabled and five records counted straight after construction.
        Grid->OpenSql(DM1->PublishersBaseSQL);
    }

    // Public so the tests can reach the grid and the actions directly.
    TDataGrid *Grid = nullptr;
    QAction *PublishersAdd = nullptr;
    QAction *PublishersMod = nullptr;
    QAction *PublishersDel = nullptr;
    QAction *PublishersManage = nullptr;
    // Call counters read by the tests: adds and mods come from the action slots, formCloses from
    // FormClose.
    int adds = 0;
    int mods = 0;
    int formCloses = 0;

protected:
    // Counted so MaximizedByNameAndClosedQueries can check that closing through SystemExit calls
    // the hook exactly once.
    void FormClose() override { ++formCloses; }

private:
    // The selected rows, or the current one, in one statement.
    void deleteRows()
    {
        TDataSet *ds = Grid->DataSet();
        // With no multi-selection, the current row's bookmark stands in, so one row is always
        // deleted. For example, selecting rows 0 and 3 gives two marks and the question "…选中的 2
        // 个出版单位…".
        QList<TDataSet::TBookmark> marks = Grid->SelectedBookmarks();
        if (marks.isEmpty())
            marks.append(ds->Bookmark());
        // If the user declines, the method returns before any move or SQL, so the dataset position
        // is untouched.
        if (!AskConfirm(u"确定要删除选中的 %1 个出版单位吗？"_s.arg(marks.size())))
            return;
        QStringList keys;
        for (TDataSet::TBookmark mark : marks) {
            // Visiting each bookmark moves the current row. This does not matter here because the
            // query is reopened right after.
            ds->GotoBookmark(mark);
            keys.append(QString::number(ds->FieldByName(u"PublisherID"_s)->AsInteger()));
        }
        // Each key is formatted from an integer, so the IN list is digits joined by commas, e.g.
        // "IN (7,10)". One statement removes all of them.
        ds->Connection().Execute(u"DELETE FROM Publishers_tab WHERE PublisherID IN (%1)"_s.arg(keys.join(u',')));
        // Reopening the grid's own base SQL reloads the rows, so the record count and the row
        // actions follow. In the test, 5 rows minus 2 shows "共有记录：3 条".
        Grid->OpenSql(Grid->BaseSql());
    }
};

// Runs once per kind from BothKinds. Each test starts with five seeded publishers and a fresh
// sample window.
class FatherFormTest : public FormsDbTest
{
protected:
    void SetUp() override
    {
        FormsDbTest::SetUp();
        // When the base fixture skips, seeding and the form are skipped too, and form stays empty.
        if (IsSkipped())
            return;
        // Two of the five rows are in 北京 and one is in 上海. The later counts of 2 (find 北京) and 3
        // (北京 or 上海) rest on this seed.
        for (const auto &[name, place] : QList<QPair<QString, QString>>{
                 {u"清华大学出版社"_s, u"北京"_s}, {u"人民邮电出版社"_s, u"北京"_s},
                 {u"上海译文出版社"_s, u"上海"_s}, {u"O'Reilly Media"_s, u"Sebastopol"_s},
                 {u"浙江大学出版社"_s, u"杭州"_s}})
            dm->DurEzeConn.ExecuteBound(
                u"INSERT INTO Publishers_tab (PublisherName, PublisherPlace) VALUES (?, ?)"_s,
                {name, place});
        // The form is built after seeding, so its opening query sees all five rows.
        form = std::make_unique<TSamplePublishersForm>();
    }
    void TearDown() override
    {
        // The form is released before the base teardown. Freeing it closes PublishersQuery, which
        // MaximizedByNameAndClosedQueries checks.
        form.reset();
        FormsDbTest::TearDown();
    }
    // Toolbar actions by object name, with a separator shown as "|" so the order can be compared
    // in one list.
    QStringList toolbarNames() const
    {
        QStringList names;
        for (QAction *a : form->TBarMain->actions())
            names.append(a->isSeparator() ? u"|"_s : a->objectName());
        return names;
    }

    std::unique_ptr<TSamplePublishersForm> form;
};

TEST_P(FatherFormTest, FrameActionsAndTags)
{
    EXPECT_EQ(form->windowTitle(), u"出版单位设置"_s);
    EXPECT_EQ(form->HelpKeyword(), u"Publisher.html"_s);
    EXPECT_EQ(toolbarNames(),
              (QStringList{u"PublishersAdd"_s, u"PublishersMod"_s, u"PublishersDel"_s, u"PublishersFind"_s,
                           u"PublishersCustomColumn"_s, u"ActionPrint"_s, u"ActionExport"_s,
                           u"PublishersManage"_s, u"|"_s, u"SystemExit"_s}));
    // Each top menu is flattened to "title: entry, entry", with separators as "-".
    QStringList menus;
    for (QAction *top : form->MnuMain->actions()) {
        QStringList entries;
        for (QAction *a : top->menu()->actions())
            entries.append(a->isSeparator() ? u"-"_s : a->text());
        menus.append(top->text() + u": "_s + entries.join(u", "_s));
    }
    EXPECT_EQ(menus, (QStringList{u"系统(&S): 关闭(&C)"_s, u"工具(&T): 计算器(&C), 记事本(&N)"_s,
                                  u"帮助(&H): 用户手册, 公司网站(&W), -, 关于(&A)..."_s}));
    // One expected row per action: right tag, shortcut (empty for none) and image index.
    struct Tagged {
        QAction *action;
        int tag;
        QKeySequence shortcut;
        int image;
    };
    for (const Tagged &t : QList<Tagged>{
             {form->ToolsCalc, rtAlways, QKeySequence(u"Ctrl+F11"_s), 5},
             {form->SystemExit, rtAlways, QKeySequence(u"Alt+F4"_s), 14},
             {form->ToolsNote, rtAlways, QKeySequence(u"Ctrl+F12"_s), 21},
             {form->HelpBook, rtAlways, QKeySequence(u"F1"_s), 7},
             {form->HelpURL, rtAlways, QKeySequence(u"Ctrl+W"_s), 9},
             {form->HelpAbout, rtAlways, QKeySequence(u"Ctrl+A"_s), 8},
             {form->ActionPrint, rtPrint, {}, 6},
             {form->ActionExport, rtPrint, {}, 16},
             {form->PublishersMod, rtOperate, {}, 1},
             {form->findChild<QAction *>(u"PublishersFind"_s), rtAlways, {}, 3},
             {form->findChild<QAction *>(u"PublishersCustomColumn"_s), rtAlways, {}, 5}}) {
        SCOPED_TRACE(t.action->objectName().toStdString());
        EXPECT_EQ(RightTag(t.action), t.tag);
        EXPECT_EQ(t.action->shortcut(), t.shortcut);
        EXPECT_EQ(t.action->property("imageIndex").toInt(), t.image);
    }
    EXPECT_EQ(form->findChild<QAction *>(u"PublishersFind"_s)->text(), u"查询(&F)"_s);
    EXPECT_EQ(form->findChild<QAction *>(u"PublishersCustomColumn"_s)->text(), u"自定义列"_s);
    EXPECT_EQ(form->ToolsCalc->property("category").toString(), u"Tools"_s);
    EXPECT_EQ(form->SystemExit->property("category").toString(), u"System"_s);
    EXPECT_EQ(form->HelpAbout->property("category").toString(), u"Help"_s);
    // The sample window's only grid is the one AddMainGrid returned.
    EXPECT_EQ(form->FindFirstGrid(), form->Grid);
    // The status text counts the five seeded rows.
    EXPECT_EQ(form->StatusText(), u"共有记录：5 条"_s);
}

TEST_P(FatherFormTest, RightsHideTheirActionsAndTheGridRespectsThem)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Hiding the print tag removes Print and Export, but leaves the operate and always-tagged
    // buttons visible.
    HideTaggedActions(form.get(), PrintRightTag);
    // The toolbar lays itself out again only after events are processed.
    QCoreApplication::processEvents();  // the toolbar lays itself out again
    EXPECT_FALSE(form->ToolButtonOf(form->ActionPrint)->isVisible());
    EXPECT_FALSE(form->ToolButtonOf(form->ActionExport)->isVisible());
    EXPECT_TRUE(form->ToolButtonOf(form->PublishersMod)->isVisible());
    EXPECT_TRUE(form->ToolButtonOf(form->SystemExit)->isVisible());

    TDataGrid *grid = form->Grid;
    // Row 1's first cell, reused for both double-clicks.
    const QRect r = grid->visualRect(grid->GridModel()->index(1, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    // Modify is still visible, so the double-click runs it once.
    EXPECT_EQ(form->mods, 1);

    // With operate hidden, neither a double-click nor Return reaches modify, so mods stays 1.
    HideTaggedActions(form.get(), OperateRightTag);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->ToolButtonOf(form->PublishersManage)->isVisible());  // and so its menu
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(form->mods, 1);
    // Moving through the rows enables nothing the rights took away.
    QTest::keyClick(grid, Qt::Key_Down);
    // Moving to another row normally re-enables the row actions; a hidden one must stay disabled.
    // Actions tagged rtAlways stay enabled.
    EXPECT_FALSE(form->PublishersMod->isEnabled());
    EXPECT_TRUE(form->ToolsCalc->isEnabled());
}

TEST_P(FatherFormTest, ActionsFollowTheRows)
{
    EXPECT_TRUE(form->PublishersMod->isEnabled());
    // A condition matching nothing empties the grid, which disables both row actions and sets the
    // count to 0.
    form->Grid->OpenSql(DM1->PublishersBaseSQL + u" AND PublisherName = 'none'"_s);
    EXPECT_FALSE(form->PublishersMod->isEnabled());
    EXPECT_FALSE(form->PublishersDel->isEnabled());
    EXPECT_EQ(form->StatusText(), u"共有记录：0 条"_s);
    // Adding the first row and deleting the last one move them too.
    form->Grid->OpenSql(DM1->PublishersBaseSQL + u" AND PublisherName = '新华出版社'"_s);
    TDataSet *ds = form->Grid->DataSet();
    ds->Append();
    ds->FieldByName(u"PublisherName"_s)->SetValue(u"新华出版社"_s);
    ds->Post();
    EXPECT_TRUE(form->PublishersMod->isEnabled());
    EXPECT_EQ(form->StatusText(), u"共有记录：1 条"_s);
    ds->Delete();
    EXPECT_FALSE(form->PublishersMod->isEnabled());
    EXPECT_EQ(form->StatusText(), u"共有记录：0 条"_s);
    form->Grid->OpenSql(DM1->PublishersBaseSQL);
    EXPECT_TRUE(form->PublishersDel->isEnabled());

    // Deleting two selected rows: the list and its count follow.
    form->Grid->SelectRows({0, 3});
    // The recorder answers the confirmation with true, so the delete goes ahead; its single text
    // is the question asked.
    TMessageRecorder messages(true);
    form->PublishersDel->trigger();
    EXPECT_EQ(messages.texts(), QStringList{u"确定要删除选中的 2 个出版单位吗？"_s});
    EXPECT_EQ(form->StatusText(), u"共有记录：3 条"_s);
    // The doubled quote is SQL's escape for the apostrophe in O'Reilly.
    EXPECT_EQ(GetSingleValue(u"SELECT COUNT(*) FROM Publishers_tab WHERE PublisherName IN "
                             "('清华大学出版社', 'O''Reilly Media')"_s),
              u"0"_s);
}

// A window whose refresh of its actions fails as a query would.
class TFailingRefreshForm : public TFatherForm
{
public:
    TFailingRefreshForm() : TFatherForm(u"FailingForm"_s, u"出版单位"_s, QString())
    {
        Grid = AddMainGrid(DM1->PublishersQuery);
    }
    TDataGrid *Grid = nullptr;

protected:
    // Every refresh of the actions throws, as a failing query would.
    void UpdateActions() override { throw TDbError(u"读取数据时出错。"_s, u"no such table"_s); }
};

// The same error can be shown once per signal, so every recorded message is checked rather than a
// count.
TEST_P(FatherFormTest, AFailureInASlotOfTheDataSetsSignalsIsShownThere)
{
    // The dataset's signals reach the record count and the action refresh;
    // an error there is the window's to show, it never unwinds into the
    // dataset's emit (and from there through Qt).
    TFailingRefreshForm failing;
    TMessageRecorder messages;
    EXPECT_NO_THROW(failing.Grid->OpenSql(DM1->PublishersBaseSQL));
    ASSERT_FALSE(messages.shown.isEmpty());
    for (const TShownMessage &m : messages.shown)
        EXPECT_EQ(m.text, u"读取数据时出错。\nno such table"_s);
    // The record count is still updated despite the throw, matching the sample window's five.
    EXPECT_EQ(failing.StatusText(), form->StatusText());
}

TEST_P(FatherFormTest, FindRunsTheQueryBuilderOnTheWindowsQuery)
{
    // The lambda plays the user in the modal query builder: it picks 出版地, enters 北京, adds the
    // condition and accepts.
    TModalAnswer answer([](QDialog &d) {
        auto &f = dynamic_cast<TQLDBFilterForm &>(d);
        EXPECT_EQ(f.cbFields->count(), 2);
        f.cbFields->setCurrentIndex(f.cbFields->findText(u"出版地"_s));
        f.edtValue->setText(u"北京"_s);
        f.AddToList();
        f.btnOK->click();
        return f.result();
    });
    form->findChild<QAction *>(u"PublishersFind"_s)->trigger();
    // The condition is appended in brackets to the window's base SQL. likeSql builds the expected
    // LIKE text for the field and pattern.
    EXPECT_EQ(form->Grid->DataSet()->SQL(),
              DM1->PublishersBaseSQL + u" AND ("_s + likeSql(u"PublisherPlace"_s, u"%北京%"_s) + u')');
    EXPECT_EQ(form->StatusText(), u"共有记录：2 条"_s);
}

// A find joined by OR stays within the filter row's condition.
TEST_P(FatherFormTest, FindWithOrAndTheFilterRow)
{
    TModalAnswer answer([](QDialog &d) {
        auto &f = dynamic_cast<TQLDBFilterForm &>(d);
        f.cbFields->setCurrentIndex(f.cbFields->findText(u"出版地"_s));
        f.edtValue->setText(u"北京"_s);
        f.AddToList();
        f.rbOr->setChecked(true);
        f.edtValue->setText(u"上海"_s);
        f.AddToList();
        f.btnOK->click();
        return f.result();
    });
    form->findChild<QAction *>(u"PublishersFind"_s)->trigger();
    // 北京 OR 上海 matches three seeded rows.
    EXPECT_EQ(form->StatusText(), u"共有记录：3 条"_s);
    form->Grid->SetFilterText(u"PublisherName"_s, u"人民"_s);
    // The filter row narrows those three to the one whose name contains 人民.
    ASSERT_TRUE(form->Grid->ApplyFilterRow());
    EXPECT_EQ(form->StatusText(), u"共有记录：1 条"_s);
}

TEST_P(FatherFormTest, PrintAndExportWorkOnTheFirstGrid)
{
    QStringList pages;
    // The same dialog serves print and export and opens on a different tab for each. Rejecting it
    // outputs nothing.
    TModalAnswer answer([&](QDialog &d) {
        auto &f = dynamic_cast<TGridOutputForm &>(d);
        EXPECT_EQ(f.EditTitle->text(), u"出版单位设置"_s);
        pages.append(f.MainPage->currentWidget()->objectName());
        return int(QDialog::Rejected);
    });
    form->ActionPrint->trigger();
    form->ActionExport->trigger();
    EXPECT_EQ(pages, (QStringList{u"TabPrint"_s, u"TabExport"_s}));

    // A window without a grid prints nothing.
    TFatherForm bare(u"BylawForm"_s, u"借阅规章制度"_s, u"Bylaw.html"_s);
    // Without a grid no dialog appears, so pages stays at the two recorded above.
    bare.ActionPrint->trigger();
    EXPECT_EQ(pages.size(), 2);
}

TEST_P(FatherFormTest, MaximizedByNameAndClosedQueries)
{
    // These window names open maximized. The comparison is exact, so the lower-case "readersform"
    // and other names do not.
    for (const QString &name : {u"ReadersForm"_s, u"LoanListForm"_s, u"ExceedForm"_s, u"UserLogForm"_s})
        EXPECT_TRUE(TFatherForm(name, name, {}).windowState() & Qt::WindowMaximized) << name.toStdString();
    EXPECT_FALSE(TFatherForm(u"BookCateForm"_s, u"书刊类别设置"_s, {}).windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(TFatherForm(u"readersform"_s, {}, {}).windowState() & Qt::WindowMaximized);

    form->show();
    EXPECT_TRUE(DM1->PublishersQuery->Active());
    // Esc in the grid or the filter row does not close the window.
    QTest::keyClick(form->Grid, Qt::Key_Escape);
    QTest::keyClick(form->Grid->TitleHeader()->FilterEditor(0), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    form->SystemExit->trigger();
    EXPECT_FALSE(form->isVisible());
    // Closing through SystemExit also closes the grid's query and calls FormClose once.
    EXPECT_FALSE(DM1->PublishersQuery->Active());
    EXPECT_EQ(form->formCloses, 1);
    // A window freed without being shown gives its query back too, and a
    // row left in edit state is dropped, not written.
    form = std::make_unique<TSamplePublishersForm>();
    // The edit is left pending on the shared query when the form is freed.
    DM1->PublishersQuery->Edit();
    DM1->PublishersQuery->FieldByName(u"PublisherName"_s)->SetValue(u"改了没存"_s);
    form.reset();
    EXPECT_FALSE(DM1->PublishersQuery->Active());
    EXPECT_EQ(GetSingleValue(u"SELECT COUNT(*) FROM Publishers_tab WHERE PublisherName = '改了没存'"_s),
              u"0"_s);
}

TEST_P(FatherFormTest, DropDownButtonShowsItsTriangle)
{
    // Worked cases: a 40×36 rect gives a triangle from x 30 to 34 at y 13 with its tip at (32,15).
    // The rect at (10,5), 57×40, gives 52–56 at y 20 with its tip at (54,22).
    EXPECT_EQ(DropDownTriangle(QRect(0, 0, 40, 36)), QPolygon({{30, 13}, {34, 13}, {32, 15}}));
    EXPECT_EQ(DropDownTriangle(QRect(10, 5, 57, 40)), QPolygon({{52, 20}, {56, 20}, {54, 22}}));
    QToolButton *manage = form->ToolButtonOf(form->PublishersManage);
    EXPECT_EQ(manage->popupMode(), QToolButton::InstantPopup);
    ASSERT_NE(form->PublishersManage->menu(), nullptr);
    EXPECT_EQ(form->PublishersManage->menu()->actions().constFirst()->objectName(),
              u"PublishersGenInputCode"_s);
    // The triangle is painted in the window-text colour.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QImage image = manage->grab().toImage();
    // One pixel right and down from the middle of the top edge lies inside the triangle. It is
    // scaled by the device pixel ratio because the grab is in device pixels.
    const QPoint tip = DropDownTriangle(manage->rect()).at(0) + QPoint(2, 1);
    EXPECT_EQ(image.pixelColor(tip * image.devicePixelRatio()), manage->palette().color(QPalette::WindowText));
}

// A main grid beside a category list: placed in the window's splitter,
// without record count, filter row or title sorting, and still the grid
// that is printed and whose query closes with the window.
TEST_P(FatherFormTest, MainGridOptionsPlaceItBesideAList)
{
    // This window has no find or custom column; only the grid options are under test.
    TFatherForm window(u"DataDictForm"_s, u"数据字典维护"_s, {});
    auto *split = new QSplitter(&window);
    new QListWidget(split);
    window.BodyLayout()->addWidget(split);
    // The options place the grid in the splitter after the list and turn off the record count, the
    // filter row and title sorting.
    TDataGrid *grid = window.AddMainGrid(DM1->PublishersQuery, u"DictGrid"_s,
                                         {.container = split, .recordCount = false, .filterRow = false,
                                          .titleSort = false});
    const QString sql = DM1->PublishersBaseSQL + u" ORDER BY PublisherID"_s;
    grid->OpenSql(sql);
    // Index 1 because the list widget was added to the splitter first.
    EXPECT_EQ(split->indexOf(grid), 1);
    EXPECT_EQ(window.FindFirstGrid(), grid);
    EXPECT_TRUE(window.StatusText().isEmpty());
    EXPECT_FALSE(grid->FilterRowVisible());
    grid->ClickTitle(grid->ColumnOf(u"PublisherName"_s), Qt::NoModifier);
    // With title sorting off, clicking the header neither records a sort column nor rewrites the
    // query's SQL.
    EXPECT_TRUE(grid->SortColumns().isEmpty());
    EXPECT_EQ(DM1->PublishersQuery->SQL(), sql);
    window.show();
    // Even inside a splitter, this grid's query closes with the window.
    window.SystemExit->trigger();
    EXPECT_FALSE(DM1->PublishersQuery->Active());
}

// Each test runs once per kind in BothKinds, named by KindName.
INSTANTIATE_TEST_SUITE_P(BothKinds, FatherFormTest, BothKinds, KindName);

} // namespace
