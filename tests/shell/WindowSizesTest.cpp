// Windows on a 1366×768 screen with a panel: every list window and the
// rights editor open inside the available area with all their grid's
// columns in sight (the rights editor with every function's row), and
// fixed dialogs offer no maximise button. On the sample library, the book
// list shows its sums at 1366 pixels, the desk opens maximised, and the
// statistics and the book editor fit 1366×768 and 1440×900.

#include "ShellFixture.h"

#include "catalogue/BooksEditFrm.h"
#include "catalogue/DataDictEditFrm.h"
#include "circulation/BylawEditFrm.h"
#include "forms/DataGrid.h"
#include "data/DemoLibrary.h"
#include "forms/FatherFrm.h"
#include "forms/GridFooter.h"
#include "forms/GridTitleHeader.h"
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
    static void expectInsideArea(QWidget &window, const QRect &area = kArea)
    {
        const QRect outer = window.geometry().marginsAdded(WindowFrameMargins(&window));
        EXPECT_TRUE(area.contains(outer))
            << outer.x() << ',' << outer.y() << ' ' << outer.width() << 'x' << outer.height();
    }

    // The screens the windows must suit: 1366×768 with a panel, 1440×900.
    static QList<QRect> screens() { return {kArea, QRect(0, 0, 1440, 870)}; }

    // A function window shown as the window manager shows it in the area;
    // `maximised` tells whether it asked to be.
    static std::unique_ptr<TFatherForm> showWindow(int code, const QRect &area, bool *maximised = nullptr)
    {
        std::unique_ptr<TFatherForm> form(dynamic_cast<TFatherForm *>(FunctionWindowFactory(code)()));
        if (!form)
            return form;
        form->show();
        QCoreApplication::processEvents();
        const bool wanted = form->windowState() & Qt::WindowMaximized;
        if (maximised)
            *maximised = wanted;
        if (wanted)
            form->setGeometry(area);
        QCoreApplication::processEvents();
        return form;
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

// A window placed while the window manager has not framed it yet (as it is
// being shown) keeps room above it for the title bar to come, even when it
// is taller than the area.
TEST_P(WindowSizesTest, AWindowNotFramedYetKeepsRoomForItsTitleBar)
{
    for (const int height : {400, 900}) {
        SCOPED_TRACE(height);
        QWidget window;
        window.setMinimumHeight(height);
        window.resize(600, height);
        window.move(0, 0);
        PlaceInsideAvailableArea(&window);
        const QRect outer = window.geometry().marginsAdded(WindowFrameMargins(&window));
        EXPECT_GE(outer.top(), kArea.top());
        EXPECT_GE(outer.left(), kArea.left());
        if (height < kArea.height())
            expectInsideArea(window);
    }
}

TEST_P(WindowSizesTest, BookListShowsItsSumsAndTitlesAt1366)
{
    LoadDemoLibrary(db->conn());
    bool maximised = false;
    const std::unique_ptr<TFatherForm> form = showWindow(11, kArea, &maximised);
    ASSERT_TRUE(form);
    ASSERT_TRUE(maximised);
    const TDataGrid &grid = *form->FindFirstGrid();
    ASSERT_GT(grid.model()->rowCount(), 20);
    ASSERT_TRUE(grid.FooterVisible());
    const int room = grid.viewport()->width();
    for (const char *field : {"ISBNISSN", "TotalCount", "LoanCount", "RemainCount"}) {
        SCOPED_TRACE(field);
        const int c = grid.ColumnOf(QString::fromLatin1(field));
        ASSERT_GE(c, 0);
        EXPECT_FALSE(grid.FooterText(c).isEmpty());
        EXPECT_LE(grid.columnViewportPosition(c) + grid.columnWidth(c), room);
    }
    const auto *footer = grid.findChild<TGridFooter *>();
    ASSERT_TRUE(footer);
    EXPECT_LE(footer->geometry().right(), grid.width());
    // Every column of the first screen shows its title whole (a long text
    // column up to its limit).
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        if (grid.isColumnHidden(c) || grid.columnViewportPosition(c) >= room)
            continue;
        SCOPED_TRACE(grid.ColumnCaption(c).toStdString());
        EXPECT_GE(grid.columnWidth(c), std::min(grid.TitleHeader()->TitleWidth(c), grid.LongTextWidth()));
    }
    form->close();
}

TEST_P(WindowSizesTest, DeskOpensMaximisedWithRoomForALoanList)
{
    bool maximised = false;
    const std::unique_ptr<TFatherForm> form = showWindow(31, kArea, &maximised);
    ASSERT_TRUE(form);
    EXPECT_TRUE(maximised);
    const TDataGrid &grid = *form->FindFirstGrid();
    const int rows = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize();
    EXPECT_GE(rows, 12);
    form->close();
}

TEST_P(WindowSizesTest, StatisticsAndBookEditorFitTheScreen)
{
    LoadDemoLibrary(db->conn());
    CurrentUser().UserID = 1;
    for (const QRect &area : screens()) {
        SCOPED_TRACE(area.height());
        SetAvailableAreaOverride(area);
        {
            const std::unique_ptr<TFatherForm> form = showWindow(42, area);
            ASSERT_TRUE(form);
            expectInsideArea(*form, area);
            form->close();
        }
        dm->BooksQuery->SetSQL(dm->BooksBaseSQL);
        dm->BooksQuery->Open();
        dm->BooksQuery->Edit();
        TBooksEditForm editor;
        editor.show();
        QCoreApplication::processEvents();
        expectInsideArea(editor, area);
        editor.reject();
        dm->BooksQuery->Cancel();
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, WindowSizesTest, BothKinds, KindName);

} // namespace
