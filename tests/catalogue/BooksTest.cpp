// The book list window and the editor's duplicate search, driven as a
// librarian drives them, on both kinds.

#include "shell/ShellFixture.h"

#include "catalogue/BookFindFrm.h"
#include "catalogue/BookRules.h"
#include "catalogue/BooksFrm.h"
#include "forms/DataGrid.h"
#include "forms/FunctionWindow.h"
#include "shell/FunctionRegistry.h"
#include "shell/FunctionWindows.h"
#include "shell/Rights.h"

#include <QMenu>
#include <QToolBar>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the real windows through the shell fixture. The helpers insert through db->conn() and
// raise TotalCount for each copy and LoanCount for each open loan.
class BooksTest : public ShellTest
{
protected:
    // The ISBN is set so the duplicate search can filter on it. The id is read back as the largest
    // BookID.
    qint64 addBook(const QString &name, const QString &isbn = {})
    {
        db->conn().Execute(u"INSERT INTO Books_tab(BookName, ISBNISSN, TotalCount, LoanCount) VALUES(?, ?, 0, 0)"_s,
                           {name, isbn});
        return single(u"SELECT MAX(BookID) FROM Books_tab"_s).toLongLong();
    }
    qint64 addCopy(qint64 book, const QString &barcode, const QString &callNumber = {})
    {
        db->conn().Execute(u"INSERT INTO Copies_tab(BookID, BookBarCode, BookCode) VALUES(?, ?, ?)"_s,
                           {book, barcode, callNumber});
        db->conn().Execute(u"UPDATE Books_tab SET TotalCount = TotalCount + 1 WHERE BookID = ?"_s, {book});
        // The barcode is quoted into the SQL text with QuotedStr, so barcodes must differ within a
        // test.
        return single(u"SELECT CopyID FROM Copies_tab WHERE BookBarCode = "_s + QuotedStr(barcode)).toLongLong();
    }
    void addLoan(qint64 book, qint64 copy, bool returned)
    {
        db->conn().Execute(u"INSERT INTO LoanList_tab(CopyID, BookID, ReaderID, LoanDate, ShouldReturnDate, IsReturn)"
                           " VALUES(?, ?, 1, '2026-11-01', '2026-12-01', ?)"_s,
                           {copy, book, returned ? 1 : 0});
        if (!returned)
            db->conn().Execute(u"UPDATE Books_tab SET LoanCount = LoanCount + 1 WHERE BookID = ?"_s, {book});
    }
    // A column of the grid, top to bottom.
    static QStringList column(TDataGrid *grid, const QString &field)
    {
        QStringList out;
        // ColumnOf maps the field to a model column. Rows are read in the model's order, so the
        // grid's sort decides the order of the result.
        const int col = grid->ColumnOf(field);
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out.append(grid->model()->index(r, col).data().toString());
        return out;
    }
};

TEST_P(BooksTest, DuplicateSearchFindsAndOpensWithConfirmation)
{
    const qint64 cpp = addBook(u"Learning C++"_s, u"978-7-111"_s);
    addCopy(cpp, u"B0012"_s, u"TP312/1"_s);
    addBook(u"O'Reilly Guide"_s);
    addBook(u"Learning Qt"_s);

    QWidget editor;
    editor.move(100, 60);
    editor.show();

    // Opened afresh: empty, the barcode field chosen, placed under the editor.
    dm->BookFindQuery->Close();
    TBookFindForm form(&editor);
    EXPECT_EQ(form.windowTitle(), u"查重检索"_s);
    // The form is placed at the editor's frame corner, shifted 180 across and 145 down.
    EXPECT_EQ(form.pos(), editor.frameGeometry().topLeft() + QPoint(180, 145));
    EXPECT_EQ(form.CboFindFields->count(), 11);
    EXPECT_EQ(form.CboFindFields->currentText(), u"书刊条码"_s);
    EXPECT_EQ(form.DataGrid->model()->rowCount(), 0);
    EXPECT_EQ(form.StaText->text(), u"找到记录：0 条"_s);
    form.show();
    // The window must be active before focus can be checked. With no rows, focus starts in the
    // text box.
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(form.EditFindText->hasFocus());

    // Enter in the text box searches; an apostrophe and a barcode fragment.
    QTest::keyClicks(form.EditFindText, u"0012"_s);
    // The default field is the barcode, so "0012" finds B0012's title. Return does the same search
    // as the Find button.
    QTest::keyClick(form.EditFindText, Qt::Key_Return);
    EXPECT_EQ(column(form.DataGrid, u"BookName"_s), QStringList{u"Learning C++"_s});
    EXPECT_EQ(form.StaText->text(), u"找到记录：1 条"_s);
    // Index 0 switches to the name field. "learning" then finds Learning C++ and Learning Qt
    // regardless of case, which gives a count of 2.
    form.CboFindFields->setCurrentIndex(0);
    form.EditFindText->setText(u"'"_s);
    form.BtnFind->click();
    EXPECT_EQ(column(form.DataGrid, u"BookName"_s), QStringList{u"O'Reilly Guide"_s});
    form.EditFindText->setText(u"learning"_s);
    form.BtnFind->click();
    EXPECT_EQ(form.StaText->text(), u"找到记录：2 条"_s);

    // Open asks first; no closes nothing, yes closes with OK on the row.
    {
        // With the recorder answering false, the one confirmation is shown and the form stays
        // open.
        TMessageRecorder no(false);
        form.BtnOpen->click();
        EXPECT_EQ(no.texts(), QStringList{u"确定要编辑选中的书刊信息吗？"_s});
        EXPECT_TRUE(form.isVisible());
    }
    // The row to open is picked by moving BookFindQuery's cursor. Return in the grid then opens it
    // just as the button does.
    ASSERT_TRUE(dm->BookFindQuery->Locate(u"BookName"_s, u"Learning Qt"_s));
    {
        TMessageRecorder yes(true);
        form.DataGrid->setFocus();
        QTest::keyClick(form.DataGrid, Qt::Key_Return);
        EXPECT_EQ(yes.texts().size(), 1);
    }
    // The form is accepted with the cursor still on the chosen row, so the caller can read the
    // chosen title from BookFindQuery.
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(dm->BookFindQuery->FieldByName(u"BookName"_s)->AsString(), u"Learning Qt"_s);
}

TEST_P(BooksTest, DuplicateSearchKeepsWhatTheEditorFoundAndClosesOnEsc)
{
    addBook(u"Learning C++"_s, u"978-7-111"_s);
    addBook(u"Other"_s);
    // BookFindQuery is opened beforehand on one ISBN. The form must show those rows instead of
    // clearing them.
    OpenQuery(dm->BookFindQuery, dm->BooksBaseSQL + u" AND ISBNISSN = '978-7-111'"_s);

    QWidget editor;
    editor.show();
    int result = -1;
    bool gridFocused = false;
    // The callback plays the user inside the modal run. When rows are already present, focus
    // starts in the grid, and Escape in the text box rejects.
    TModalAnswer answer([&](QDialog &d) {
        auto &form = static_cast<TBookFindForm &>(d);
        form.show();
        QApplication::setActiveWindow(&form);
        gridFocused = form.DataGrid->hasFocus();
        EXPECT_EQ(form.StaText->text(), u"找到记录：1 条"_s);
        QTest::keyClick(form.EditFindText, Qt::Key_Escape);
        return form.result();
    });
    result = TBookFindForm::Execute(&editor);
    EXPECT_TRUE(gridFocused);
    EXPECT_EQ(result, int(QDialog::Rejected));
    // Nothing chosen, with no rows, never asks.
    OpenQuery(dm->BookFindQuery, dm->BooksBaseSQL + u" AND 1<>1"_s);
    TBookFindForm empty(&editor);
    empty.BtnOpen->click();
    EXPECT_EQ(empty.result(), int(QDialog::Rejected));
}

TEST_P(BooksTest, WindowOpensWithEveryActionInItsPlace)
{
    // The factories must be registered before the number 11 can be turned into a window; the
    // window built this way must be a TBooksForm.
    RegisterFunctionWindows();
    std::unique_ptr<QWidget> made(FunctionWindowFactory(11)());
    auto *form = qobject_cast<TBooksForm *>(made.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), u"书刊信息维护"_s);
    EXPECT_EQ(form->HelpKeyword(), u"BookInfo.html"_s);

    struct ActionCase {
        QAction *action;
        const char *caption;
        int rightTag;
        int image;
        QKeySequence shortcut;
        bool enabled;
    };
    // Each row gives an action's text, right tag, image index, shortcut and enabled state. Mod and
    // Del start disabled because the list is still empty.
    const QList<ActionCase> actions{
        {form->BooksAdd, "新增(&A)", 1, 0, {}, true},
        {form->BooksMod, "修改(&M)", 1, 1, {}, false},  // no rows yet
        {form->BooksDel, "删除(&D)", 1, 2, {}, false},
        {form->BooksRefresh, "刷新(&R)", 0, 17, {}, true},
        {form->BooksFind, "自定义查询...", 0, 3, {}, true},
        {form->BooksCustomColumn, "自定义列", 0, 5, {}, true},
        {form->BooksShowAll, "显示全部书刊信息", 0, 27, {}, true},
        {form->BooksFindText, "查找文本...", 0, 4, QKeySequence(Qt::CTRL | Qt::Key_F), true},
        {form->BooksFindLoan, "显示已借出的书刊信息", 0, 22, {}, true},
        {form->BooksFindDuplicate, "查找重复的书刊信息...", 0, 25, {}, false},
        {form->BooksManage, "管理工具", 1, 18, {}, true},
        {form->BooksImportExcel, "从 Excel 导入书刊信息...", 1, 13, {}, false},
        {form->BooksImportAccess, "从 Access 导入书刊信息...", 1, 12, {}, false},
        {form->BooksImportMARC, "从 MARC 导入书刊信息...", 1, 21, {}, false},
        {form->BooksImportOther, "从其它数据源导入书刊信息...", 1, 19, {}, false},
        {form->BooksMerge, "合并书刊信息", 0, 32, {}, true},
        {form->BooksGenInputCode, "生成书刊名称输入码...", 0, 20, {}, false},
        {form->BooksGenCateName, "根据分类号生成分类名称...", 0, 20, {}, false},
        {form->BooksGenPublishPlace, "根据出版单位生成出版地...", 0, 20, {}, false},
    };
    for (const ActionCase &c : actions) {
        SCOPED_TRACE(c.caption);
        ASSERT_NE(c.action, nullptr);
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(RightTag(c.action), c.rightTag);
        EXPECT_EQ(c.action->property("imageIndex").toInt(), c.image);
        EXPECT_EQ(c.action->shortcut(), c.shortcut);
        EXPECT_EQ(c.action->isEnabled(), c.enabled);
        // Every other disabled action must carry the shared tooltip text.
        if (!c.enabled && c.action != form->BooksMod && c.action != form->BooksDel) {
            EXPECT_EQ(c.action->toolTip(), u"该功能尚未提供。"_s);
        }
    }

    // Separators become "-", so a toolbar or menu layout compares as a single list.
    const auto texts = [](const QList<QAction *> &list) {
        QStringList out;
        for (QAction *a : list)
            out.append(a->isSeparator() ? u"-"_s : a->text());
        return out;
    };
    EXPECT_EQ(texts(form->TBarMain->actions()),
              (QStringList{u"新增(&A)"_s, u"修改(&M)"_s, u"删除(&D)"_s, u"刷新(&R)"_s, u"查询(&F)"_s,
                           u"自定义列"_s, u"打印(&P)"_s, u"导出(&E)"_s, u"管理工具"_s, u"-"_s,
                           u"关闭(&C)"_s}));
    EXPECT_EQ(form->BooksFindMenu->property("imageIndex").toInt(), 3);
    EXPECT_EQ(texts(form->FindMenu->actions()),
              (QStringList{u"显示全部书刊信息"_s, u"-"_s, u"显示已借出的书刊信息"_s,
                           u"查找重复的书刊信息..."_s, u"-"_s, u"查找文本..."_s, u"自定义查询..."_s}));
    EXPECT_EQ(texts(form->ManageMenu->actions()),
              (QStringList{u"从 Excel 导入书刊信息..."_s, u"从 Access 导入书刊信息..."_s,
                           u"从 MARC 导入书刊信息..."_s, u"从其它数据源导入书刊信息..."_s, u"-"_s,
                           u"合并书刊信息"_s, u"-"_s, u"生成书刊名称输入码..."_s,
                           u"根据分类号生成分类名称..."_s, u"根据出版单位生成出版地..."_s}));
    EXPECT_EQ(form->BooksFindMenu->menu(), form->FindMenu);
    EXPECT_EQ(form->BooksManage->menu(), form->ManageMenu);
    // The manage button opens its menu at once on a click.
    EXPECT_EQ(form->ToolButtonOf(form->BooksManage)->popupMode(), QToolButton::InstantPopup);

    // The grid's columns in the list's order, the search box as it opens.
    QStringList captions;
    // Captions are taken in the order the columns are shown, with hidden columns skipped. The
    // first 16 are checked by name and all 26 are counted.
    for (int c : form->BooksGrid->VisualColumns())
        if (form->BooksGrid->ColumnVisible(c))
            captions.append(form->BooksGrid->ColumnCaption(c));
    EXPECT_EQ(captions.mid(0, 16),
              (QStringList{u"ISBN\\ISSN"_s, u"书刊名称"_s, u"输入码"_s, u"著者"_s, u"馆藏类型"_s,
                           u"分类号"_s, u"分类名称"_s, u"出版单位"_s, u"出版地"_s, u"出版日期"_s,
                           u"书刊定价"_s, u"总册数"_s, u"借出册数"_s, u"剩余册数"_s, u"主题词"_s,
                           u"丛编名"_s}));
    EXPECT_EQ(captions.size(), 26);
    EXPECT_EQ(form->CboFindFields->count(), 11);
    EXPECT_EQ(form->CboFindFields->currentText(), u"书刊条码"_s);
    EXPECT_EQ(form->CboFindFields->maxVisibleItems(), 20);
    // The fixture has no parameter row, so the window opens maximised.
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);  // no parameter row: maximised
    form->show();
    QApplication::setActiveWindow(form);
    EXPECT_TRUE(form->EditFindText->hasFocus());
    EXPECT_EQ(form->StatusText(), u"共有记录：0 条"_s);
}

TEST_P(BooksTest, MaximisedOnlyWhenTheParameterSaysSo)
{
    struct Case {
        const char *row;
        bool maximised;
    };
    // Only an explicit 0 in IsMaxBookManager leaves the window unmaximised. No row, NULL and 1 all
    // maximise it.
    for (const Case &c : {Case{nullptr, true}, Case{"NULL", true}, Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.row ? c.row : "no row");
        // Par_tab is emptied each round, so only this case's row is read when the form is built.
        exec(u"DELETE FROM Par_tab"_s);
        if (c.row)
            exec(u"INSERT INTO Par_tab(IsMaxBookManager) VALUES(%1)"_s.arg(QString::fromUtf8(c.row)));
        TBooksForm form;
        EXPECT_EQ(bool(form.windowState() & Qt::WindowMaximized), c.maximised);
    }
}

TEST_P(BooksTest, QuickFindAndFooterFollowTheSearch)
{
    // C++ gets two copies with one lent, Guide one copy whose loan was returned, and Qt three
    // copies. The totals are 6 copies, 1 on loan and 5 left.
    const qint64 cpp = addBook(u"Learning C++"_s);
    addCopy(cpp, u"B0012"_s, u"TP312/1"_s);
    const qint64 c2 = addCopy(cpp, u"B0013"_s, u"TP312/1"_s);
    addLoan(cpp, c2, false);
    const qint64 guide = addBook(u"O'Reilly Guide"_s);
    const qint64 g1 = addCopy(guide, u"X100"_s, u"I247/22"_s);
    addLoan(guide, g1, true);
    const qint64 qt = addBook(u"Learning Qt"_s);
    for (const QString &b : {u"Q1"_s, u"Q2"_s, u"Q3"_s})
        addCopy(qt, b, u"TP311/5"_s);

    TBooksForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    TDataGrid *grid = form.BooksGrid;
    const auto footer = [grid] {
        // The footer is read from the label column and the three count columns.
        return QStringList{grid->FooterText(grid->ColumnOf(u"ISBNISSN"_s)),
                           grid->FooterText(grid->ColumnOf(u"TotalCount"_s)),
                           grid->FooterText(grid->ColumnOf(u"LoanCount"_s)),
                           grid->FooterText(grid->ColumnOf(u"RemainCount"_s))};
    };
    EXPECT_EQ(footer(), (QStringList{u"合计："_s, u"6"_s, u"1"_s, u"5"_s}));
    EXPECT_EQ(form.StatusText(), u"共有记录：3 条"_s);

    struct Case {
        int field;  // in the box
        QString typed;
        QStringList titles;
        QStringList sums;  // total, on loan, left
    };
    // Field 5 is the barcode: "0012" gives C++ alone, with 2 copies, 1 out and 1 left. Field 3 is
    // the call number: "TP31" matches TP312/1 and TP311/5, giving 2+3=5 copies, 1 out and 4 left.
    const QList<Case> cases{
        {5, u"0012"_s, {u"Learning C++"_s}, {u"2"_s, u"1"_s, u"1"_s}},      // a barcode fragment
        {3, u"TP31"_s, {u"Learning C++"_s, u"Learning Qt"_s}, {u"5"_s, u"1"_s, u"4"_s}},  // call numbers
        {0, u"O'R"_s, {u"O'Reilly Guide"_s}, {u"1"_s, u"0"_s, u"1"_s}},       // an apostrophe
        {0, u"Learn%Qt"_s, {u"Learning Qt"_s}, {u"3"_s, u"0"_s, u"3"_s}},     // "%" as typed
        {0, u"nothing like it"_s, {}, {u""_s, u""_s, u""_s}},
        {0, {}, {u"Learning C++"_s, u"O'Reilly Guide"_s, u"Learning Qt"_s}, {u"6"_s, u"1"_s, u"5"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        form.CboFindFields->setCurrentIndex(c.field);
        form.EditFindText->clear();
        QTest::keyClicks(form.EditFindText, c.typed);
        QTest::keyClick(form.EditFindText, Qt::Key_Return);
        QStringList shown = column(grid, u"BookName"_s);
        QStringList expected = c.titles;
        // Both lists are sorted, so only which titles appear is compared, not their order.
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(form.StatusText(), RecordCountText(int(c.titles.size())));
        // With no titles found, the footer is not checked and the empty sums are unused.
        if (!c.titles.isEmpty()) {
            EXPECT_EQ(footer().mid(1), c.sums);
        }
    }

    // Refresh repeats the last search; titles on loan; all titles again.
    form.CboFindFields->setCurrentIndex(0);
    form.EditFindText->setText(u"Learning"_s);
    form.BtnFind->click();
    // The title is renamed behind the form's back. Refresh reruns the "Learning" search, so the
    // new name shows and there are still two rows.
    exec(u"UPDATE Books_tab SET BookName = 'Learning Qt 6' WHERE BookID = %1"_s.arg(qt));
    form.BooksRefresh->trigger();
    EXPECT_EQ(column(grid, u"BookName"_s).size(), 2);
    EXPECT_TRUE(column(grid, u"BookName"_s).contains(u"Learning Qt 6"_s));
    // Guide's only loan was returned, so the on-loan list shows only C++, with 2, 1 and 1 in the
    // footer.
    form.BooksFindLoan->trigger();
    EXPECT_EQ(column(grid, u"BookName"_s), QStringList{u"Learning C++"_s});
    EXPECT_EQ(footer().mid(1), (QStringList{u"2"_s, u"1"_s, u"1"_s}));
    form.BooksShowAll->trigger();
    EXPECT_EQ(column(grid, u"BookName"_s).size(), 3);
}

TEST_P(BooksTest, DeleteRefusedWithReturnedLoansAndOtherwiseAsked)
{
    const qint64 back = addBook(u"All copies back"_s);
    addLoan(back, addCopy(back, u"R1"_s), true);
    const qint64 plain = addBook(u"Never lent"_s);
    addCopy(plain, u"P1"_s);

    TBooksForm form;
    // The form opens on all titles; Locate picks the row that BooksDel acts on.
    ASSERT_TRUE(dm->BooksQuery->Locate(u"BookID"_s, back));
    {
        TMessageRecorder messages(true);
        // The title is refused with one message even though every copy is back, and no
        // confirmation is asked.
        form.BooksDel->trigger();
        EXPECT_EQ(messages.texts(), QStringList{u"该书刊已存在借阅记录，其信息不可以删除。"_s});
    }
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab WHERE BookID = %1"_s.arg(back)), u"1"_s);

    ASSERT_TRUE(dm->BooksQuery->Locate(u"BookID"_s, plain));
    // The recorder answers yes to the single Confirm prompt, whose text splits into six lines, two
    // of them blank.
    TMessageRecorder messages(true);
    form.BooksDel->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Confirm);
    EXPECT_EQ(messages.shown[0].text.split(u'\n'),
              (QStringList{u"即将删除选定的书刊信息，"_s, {}, u"执行该操作后，将删除系统中书刊的基本信息和卷册复本信息，"_s,
                           u"该功能只在特殊情况下使用。"_s, {}, u"确定吗？"_s}));
    // After the delete, the list, the copy count and the status all show that only the refused
    // title remains.
    EXPECT_EQ(column(form.BooksGrid, u"BookName"_s), QStringList{u"All copies back"_s});
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab"_s), u"1"_s);
    EXPECT_EQ(form.StatusText(), u"共有记录：1 条"_s);
}

// Three titles selected; the current row among them or not: every selected
// title other than the current one goes into the current one.
TEST_P(BooksTest, MergeIntoTheCurrentRowAndSelectIt)
{
    struct Case {
        const char *name;
        QList<int> selected;  // rows of the list, in BookID order
        int current;
        QList<int> merged;    // rows that go
    };
    const QList<Case> cases{
        {"current among the selected", {0, 2, 3}, 2, {0, 3}},
        {"current not selected", {0, 1, 3}, 2, {0, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(u"DELETE FROM LoanList_tab"_s);
        exec(u"DELETE FROM Copies_tab"_s);
        exec(u"DELETE FROM Pictures_tab"_s);
        exec(u"DELETE FROM Books_tab"_s);
        QList<qint64> ids;
        // Title i gets i%3+1 copies, which is 1,2,3,1,2 for rows 0 to 4. Each title's first copy
        // is lent, and the loan is returned for even i, so rows 1 and 3 have a loan out. Each
        // title also gets one Book picture.
        for (int i = 0; i < 5; ++i) {
            const qint64 id = addBook(u"Title %1"_s.arg(i));
            ids.append(id);
            for (int k = 0; k <= i % 3; ++k) {
                const qint64 copy = addCopy(id, u"C%1-%2"_s.arg(i).arg(k));
                if (k == 0)
                    addLoan(id, copy, i % 2 == 0);  // returned for even titles
            }
            db->conn().Execute(u"INSERT INTO Pictures_tab(PictureCate, JoinID) VALUES('Book', ?)"_s, {id});
        }
        // Rows 0..4 hold copies 1,2,3,1,2; rows 1 and 3 have a loan out.
        const qint64 target = ids[c.current];

        TBooksForm form;
        form.show();
        TDataGrid *grid = form.BooksGrid;
        // Sorting by BookID makes row r hold ids[r]. The assertions check that the dataset cursor
        // follows the grid's current row.
        grid->SetSortColumns({{u"BookID"_s, false}});
        grid->setFocus();
        grid->selectRow(c.current);
        ASSERT_EQ(dm->BooksQuery->FieldByName(u"BookID"_s)->Value().toLongLong(), target);
        QList<int> rows = c.selected;
        // The selection is replaced by the case's rows. The current index is then moved with
        // NoUpdate, so the selection is kept.
        grid->SelectRows(rows);
        // The current row moves as a Ctrl+click's does, the selection kept.
        grid->selectionModel()->setCurrentIndex(grid->model()->index(c.current, 1),
                                                QItemSelectionModel::NoUpdate);
        ASSERT_EQ(dm->BooksQuery->FieldByName(u"BookID"_s)->Value().toLongLong(), target);
        ASSERT_EQ(grid->SelectedRowCount(), 3);

        TMessageRecorder messages(true);
        form.BooksMerge->trigger();
        // The prompt counts the selected rows, 3 in both cases, whether or not the current row is
        // among them.
        EXPECT_EQ(messages.texts(), QStringList{u"您选择了 3 条书刊信息，确定要将其合并至当前记录吗？"_s});

        // The expected counts repeat the setup rule of r%3+1 copies and r%2 open loans per row. In
        // case one, rows 0 and 3 go into row 2: 1+1+3=5 copies and 1 open loan. In case two, rows
        // 0, 1 and 3 go into row 2: 1+2+1+3=7 copies and 2 open loans.
        int copies = 0, open = 0;
        for (int r : c.merged + QList<int>{c.current}) {
            copies += r % 3 + 1;
            open += r % 2;
        }
        EXPECT_EQ(single(u"SELECT TotalCount FROM Books_tab WHERE BookID = %1"_s.arg(target)).toInt(), copies);
        EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab WHERE BookID = %1"_s.arg(target)).toInt(), copies);
        EXPECT_EQ(single(u"SELECT LoanCount FROM Books_tab WHERE BookID = %1"_s.arg(target)).toInt(), open);
        EXPECT_EQ(single(u"SELECT COUNT(*) FROM Books_tab"_s).toInt(), 5 - int(c.merged.size()));
        // The merged titles' pictures are removed; the survivor keeps exactly its own.
        EXPECT_EQ(single(u"SELECT COUNT(*) FROM Pictures_tab"_s).toInt(), 5 - int(c.merged.size()));
        EXPECT_EQ(single(u"SELECT COUNT(*) FROM Pictures_tab WHERE JoinID = %1"_s.arg(target)), u"1"_s);
        for (int r : c.merged)
            EXPECT_EQ(single(u"SELECT COUNT(*) FROM Books_tab WHERE BookID = %1"_s.arg(ids[r])), u"0"_s);
        // The survivor is the current row, nothing is selected, the list is fresh.
        EXPECT_EQ(dm->BooksQuery->FieldByName(u"BookID"_s)->Value().toLongLong(), target);
        // The grid's current row and the dataset's RecNo must agree after the list is read again.
        EXPECT_EQ(grid->currentIndex().row(), dm->BooksQuery->RecNo());
        EXPECT_FALSE(grid->HasRowSelection());
        EXPECT_EQ(grid->model()->rowCount(), 5 - int(c.merged.size()));
        EXPECT_EQ(grid->SortColumns().size(), 1);  // the list keeps its order
    }
}

TEST_P(BooksTest, MergeNeedsTwoRowsAndAsks)
{
    const qint64 a = addBook(u"A"_s);
    const qint64 b = addBook(u"B"_s);
    TBooksForm form;
    form.show();
    {
        TMessageRecorder messages(true);
        // With nothing selected, the merge only shows the message asking for two or more rows.
        form.BooksMerge->trigger();
        EXPECT_EQ(messages.texts(),
                  QStringList{u"必须选择两条或两条以上记录，才能进行书刊信息合并操作。在行头处拖动鼠标或按住 Ctrl 或 Shift 键并点击行头处可选择多条记录。"_s});
    }
    form.BooksGrid->SelectRows({0, 1});
    // With two rows selected, one question is asked. Answering no leaves both titles in place.
    TMessageRecorder no(false);
    form.BooksMerge->trigger();
    EXPECT_EQ(no.texts().size(), 1);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Books_tab WHERE BookID IN (%1, %2)"_s.arg(a).arg(b)), u"2"_s);
}

TEST_P(BooksTest, EditBookOpensTheEditorOnTheRowAndDropsWhatWasNotSaved)
{
    addBook(u"Existing"_s);
    TBooksForm form;
    QStringList opened;
    QList<TDataSetState> states;
    // Each time the editor opens, the callback records its title and BooksQuery's state, then
    // rejects.
    TModalAnswer answer([&](QDialog &d) {
        opened.append(d.windowTitle());
        states.append(dm->BooksQuery->State());
        return int(QDialog::Rejected);
    });
    form.BooksAdd->trigger();
    form.BooksMod->trigger();
    EXPECT_EQ(opened, (QStringList{u"书刊信息修改"_s, u"书刊信息修改"_s}));
    // Add opens in Insert and Mod in Edit. After the rejection the query is back in Browse and the
    // inserted row is gone, leaving one record.
    EXPECT_EQ(states, (QList<TDataSetState>{TDataSetState::Insert, TDataSetState::Edit}));
    EXPECT_EQ(dm->BooksQuery->State(), TDataSetState::Browse);
    EXPECT_EQ(dm->BooksQuery->RecordCount(), 1);
    // Double-click and Enter in the grid modify.
    form.show();
    form.BooksGrid->setFocus();
    // Return in the focused grid opens the editor a third time.
    QTest::keyClick(form.BooksGrid, Qt::Key_Return);
    EXPECT_EQ(opened.size(), 3);
}

// The editor moves a title's copy count in the database; the list shows the
// count the database holds once the editor closes, on the same title.
TEST_P(BooksTest, TheListShowsTheCountTheEditorLeft)
{
    addBook(u"甲"_s);
    addBook(u"乙"_s);
    TBooksForm form;
    ASSERT_TRUE(dm->BooksQuery->Locate(u"BookName"_s, u"乙"_s));
    // The callback changes the count in the database, as the editor does, and then accepts.
    TModalAnswer answer([&](QDialog &) {
        exec(u"UPDATE Books_tab SET TotalCount = 7 WHERE BookName = '乙'"_s);
        return int(QDialog::Accepted);
    });
    form.BooksMod->trigger();
    // After the editor closes, the list is still on the same title and shows 7, so that row was
    // read again from the database.
    EXPECT_EQ(dm->BooksQuery->FieldByName(u"BookName"_s)->AsString(), u"乙"_s);
    EXPECT_EQ(dm->BooksQuery->FieldByName(u"TotalCount"_s)->AsInteger(), 7);
}

TEST_P(BooksTest, WithoutTheOperateRightNoEditingAndNoTools)
{
    addBook(u"Existing"_s);
    // The new user gets rights on 11 through grant's flags. As the test's name says, these leave
    // out the operate right.
    const int reader = addUser(u"lib2"_s, u"只读"_s);
    grant(reader, 11, true, false, true);
    loginAs(u"lib2"_s);
    OpenAccTable();
    RegisterFunctionWindows();
    QStringList visible;
    bool toolsButton = true;
    // The form opens modally through OpenFunctionWindow. The callback records which toolbar
    // actions are visible and whether the manage button shows.
    TModalAnswer answer([&](QDialog &d) {
        auto &form = static_cast<TBooksForm &>(d);
        d.show();
        for (QAction *action : form.TBarMain->actions())
            if (action->isVisible() && !action->isSeparator())
                visible.append(action->text());
        toolsButton = form.ToolButtonOf(form.BooksManage)->isVisible();
        return int(QDialog::Rejected);
    });
    OpenFunctionWindow(FunctionWindowFactory(11), 11);
    // The manage button is checked as its own widget. The visible list leaves out add, modify,
    // delete and the manage tools.
    EXPECT_FALSE(toolsButton);
    EXPECT_EQ(visible, (QStringList{u"刷新(&R)"_s, u"查询(&F)"_s, u"自定义列"_s, u"打印(&P)"_s,
                                    u"导出(&E)"_s, u"关闭(&C)"_s}));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, BooksTest, BothKinds, KindName);

} // namespace
