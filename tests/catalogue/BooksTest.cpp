// The book list window and the editor's duplicate search, driven as a
// librarian drives them, on both kinds.

#include "shell/ShellFixture.h"

#include "catalogue/BookFindFrm.h"
#include "catalogue/BookRules.h"
#include "forms/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace {

class BooksTest : public ShellTest
{
protected:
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
    EXPECT_EQ(form.pos(), editor.frameGeometry().topLeft() + QPoint(180, 145));
    EXPECT_EQ(form.CboFindFields->count(), 11);
    EXPECT_EQ(form.CboFindFields->currentText(), u"书刊条码"_s);
    EXPECT_EQ(form.DataGrid->model()->rowCount(), 0);
    EXPECT_EQ(form.StaText->text(), u"找到记录：0 条"_s);
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(form.EditFindText->hasFocus());

    // Enter in the text box searches; an apostrophe and a barcode fragment.
    QTest::keyClicks(form.EditFindText, u"0012"_s);
    QTest::keyClick(form.EditFindText, Qt::Key_Return);
    EXPECT_EQ(column(form.DataGrid, u"BookName"_s), QStringList{u"Learning C++"_s});
    EXPECT_EQ(form.StaText->text(), u"找到记录：1 条"_s);
    form.CboFindFields->setCurrentIndex(0);
    form.EditFindText->setText(u"'"_s);
    form.BtnFind->click();
    EXPECT_EQ(column(form.DataGrid, u"BookName"_s), QStringList{u"O'Reilly Guide"_s});
    form.EditFindText->setText(u"learning"_s);
    form.BtnFind->click();
    EXPECT_EQ(form.StaText->text(), u"找到记录：2 条"_s);

    // Open asks first; no closes nothing, yes closes with OK on the row.
    {
        TMessageRecorder no(false);
        form.BtnOpen->click();
        EXPECT_EQ(no.texts(), QStringList{u"确定要编辑选中的书刊信息吗？"_s});
        EXPECT_TRUE(form.isVisible());
    }
    ASSERT_TRUE(dm->BookFindQuery->Locate(u"BookName"_s, u"Learning Qt"_s));
    {
        TMessageRecorder yes(true);
        form.DataGrid->setFocus();
        QTest::keyClick(form.DataGrid, Qt::Key_Return);
        EXPECT_EQ(yes.texts().size(), 1);
    }
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(dm->BookFindQuery->FieldByName(u"BookName"_s)->AsString(), u"Learning Qt"_s);
}

TEST_P(BooksTest, DuplicateSearchKeepsWhatTheEditorFoundAndClosesOnEsc)
{
    addBook(u"Learning C++"_s, u"978-7-111"_s);
    addBook(u"Other"_s);
    OpenQuery(dm->BookFindQuery, dm->BooksBaseSQL + u" AND ISBNISSN = '978-7-111'"_s);

    QWidget editor;
    editor.show();
    int result = -1;
    bool gridFocused = false;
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

INSTANTIATE_TEST_SUITE_P(BothKinds, BooksTest, BothKinds, KindName);

} // namespace
