// Windows on a 1366×768 screen with a panel: every list window and the
// rights editor open inside the available area with all their grid's
// columns in sight (the rights editor with every function's row), and
// fixed dialogs offer no maximise button.

#include "ShellFixture.h"

#include "catalogue/DataDictEditFrm.h"
#include "circulation/BylawEditFrm.h"
#include "forms/DataGrid.h"
#include "forms/FatherFrm.h"
#include "forms/WindowFit.h"
#include "readers/ReaderCateEditFrm.h"
#include "shell/FunctionRegistry.h"
#include "shell/FunctionWindows.h"
#include "shell/LoginFrm.h"
#include "shell/ModPwdFrm.h"
#include "shell/ParFrm.h"
#include "shell/UserAccFrm.h"
#include "shell/UserEditFrm.h"

#include <QApplication>
#include <QHeaderView>

namespace {

const QRect kArea(0, 30, 1366, 738);

class WindowSizesTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped())
            return;
        RegisterFunctionWindows();
        SetAvailableAreaOverride(kArea);
        addUser(u"Admin"_s, u"管理员"_s);
        addUser(u"lib01"_s, u"李明"_s);
        CurrentUser().UserCode = u"Admin"_s;
    }
    void TearDown() override
    {
        SetAvailableAreaOverride({});
        ShellTest::TearDown();
    }

    // The window, shown, lies inside the area with its frame and title bar.
    static void expectInsideArea(QWidget &window)
    {
        const QRect outer = window.geometry().marginsAdded(WindowFrameMargins(&window));
        EXPECT_TRUE(kArea.contains(outer))
            << outer.x() << ',' << outer.y() << ' ' << outer.width() << 'x' << outer.height();
    }

    // Every visible column whole inside the grid's viewport.
    static void expectColumnsInSight(const TDataGrid &grid)
    {
        const int room = grid.viewport()->width();
        for (int c = 0; c < grid.horizontalHeader()->count(); ++c) {
            if (grid.isColumnHidden(c))
                continue;
            const int left = grid.columnViewportPosition(c);
            EXPECT_GE(left, 0) << grid.ColumnCaption(c).toStdString();
            EXPECT_LE(left + grid.columnWidth(c), room) << grid.ColumnCaption(c).toStdString();
        }
    }
};

TEST_P(WindowSizesTest, ListWindowsShowTheirColumnsInsideTheScreen)
{
    for (const int code : {22, 23, 51, 52, 53}) {
        SCOPED_TRACE(code);
        std::unique_ptr<QWidget> window(FunctionWindowFactory(code)());
        auto *form = dynamic_cast<TFatherForm *>(window.get());
        ASSERT_TRUE(form);
        form->show();
        QCoreApplication::processEvents();
        if (form->windowState() & Qt::WindowMaximized)
            form->setGeometry(kArea);  // as the window manager maximises it
        else
            expectInsideArea(*form);
        QCoreApplication::processEvents();
        expectColumnsInSight(*form->FindFirstGrid());
        form->close();
    }
}

TEST_P(WindowSizesTest, RightsEditorShowsEveryFunctionAndRight)
{
    dm->UserQuery->SetSQL(u"SELECT * FROM Users_tab WHERE UserCode='lib01'"_s);
    dm->UserQuery->Open();
    TUserAccForm form;
    form.show();
    QCoreApplication::processEvents();
    expectInsideArea(form);
    const TDataGrid &grid = *form.FunDataGrid;
    expectColumnsInSight(grid);
    const int rows = grid.model()->rowCount();
    ASSERT_EQ(rows, Schema::Functions().size());
    EXPECT_GE(grid.rowViewportPosition(0), 0);
    EXPECT_LE(grid.rowViewportPosition(rows - 1) + grid.rowHeight(rows - 1), grid.viewport()->height());
    form.reject();
}

TEST_P(WindowSizesTest, FixedDialogsHaveNoMaximiseButton)
{
    dm->ReaderCateQuery->Open();
    dm->ReaderCateQuery->Append();
    dm->ItemsQuery->Open();
    dm->ItemsQuery->Append();
    dm->BylawQuery->Open();
    dm->BylawQuery->Append();
    dm->UserQuery->SetSQL(u"SELECT * FROM Users_tab"_s);
    dm->UserQuery->Open();
    dm->UserQuery->Append();
    CurrentUser().UserID = 1;
    // A window manager offers no maximise button for a window of one size
    // and without the hint; the regulation editor grows with its text box.
    struct Case {
        const char *name;
        std::function<QDialog *()> make;
        bool fixedSize;
    };
    const QList<Case> dialogs{
        {"login", [] { return new TLoginForm; }, true},
        {"password", [] { return new TModPwdForm; }, true},
        {"parameters", [] { return new TParForm; }, true},
        {"reader category", [] { return new TReaderCateEditForm; }, true},
        {"dictionary item", [] { return new TDataDictEditForm; }, true},
        {"user", [] { return new TUserEditForm; }, true},
        {"regulation", [] { return new TBylawEditForm; }, false},
    };
    for (const Case &c : dialogs) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(dialog->minimumSize() == dialog->maximumSize(), c.fixedSize);
        dialog->reject();
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, WindowSizesTest, BothKinds, KindName);

} // namespace
