// The public catalogue's search and details windows, driven offscreen as a
// reader drives them, on a database the terminal opened read-only while a
// workstation writes to it through its own connection.

#include "support/AltLetters.h"
#include "support/Answers.h"
#include "support/TestDb.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "forms/DBControls.h"
#include "forms/DataGrid.h"
#include "forms/GridTitleHeader.h"
#include "peruselle/BookDetailsFrm.h"
#include "peruselle/PeruselleFrm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The fixture's own writable connection stands for a workstation; start() gives the terminal a
// separate read-only one.
class PeruselleTest : public ::testing::TestWithParam<DatabaseKind>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<TTestDb>(GetParam());
        // Of five titles two have copies, and the law book's only copy is lent; the others test
        // quoting, a blank at the end and a category code in a title.
        const qint64 dream = addBook(u"红楼梦"_s, u"HLM"_s, u"I242.4"_s, u"古典小说"_s);
        addCopy(dream, u"T00012"_s, u"I242.4/1"_s, u"可借"_s);
        addCopy(dream, u"T00013"_s, u"I242.4/1"_s, u"可借"_s);
        const qint64 law = addBook(u"物权法教程"_s, u"WQFJC"_s, u"D923.2"_s, u"民法"_s);
        addCopy(law, u"T00120"_s, u"D923.2/7"_s, u"借出"_s);
        addBook(u"O'Brien 诗选"_s, {}, u"I561"_s, u"诗歌"_s);       // no copies
        addBook(u"古典小说 I242 导读"_s, {}, u"I207"_s, u"文学评论"_s); // no copies
        addBook(u"物权 "_s, {}, {}, {});                             // ends in a blank
    }

    void TearDown() override
    {
        // The window goes before the data module whose queries it shows.
        form.reset();
        dm.reset();
    }

    qint64 addBook(const QString &name, const QString &inputCode, const QString &cateCode,
                   const QString &cateName)
    {
        db->conn().Execute(u"INSERT INTO Books_tab(BookName, BookInputCode, CateCode, CateName, Author, "
                           "TotalCount, LoanCount) VALUES(?, ?, ?, ?, '佚名', 0, 0)"_s,
                           {name, inputCode, cateCode, cateName});
        // The highest BookID is taken as the id of the row just inserted.
        return db->conn().SingleValue(u"SELECT MAX(BookID) FROM Books_tab"_s).toLongLong();
    }
    void addCopy(qint64 book, const QString &barcode, const QString &callNumber, const QString &state)
    {
        db->conn().Execute(u"INSERT INTO Copies_tab(BookID, BookBarCode, BookCode, BookState) VALUES(?, ?, ?, ?)"_s,
                           {book, barcode, callNumber, state});
        // Keeps the title's counters in step with its copies: each copy adds 1 to TotalCount and,
        // if lent, 1 to LoanCount; the law book ends with 1 and 1.
        db->conn().Execute(u"UPDATE Books_tab SET TotalCount = TotalCount + 1, LoanCount = LoanCount + ? "
                           "WHERE BookID = ?"_s, {state == u"借出" ? 1 : 0, book});
    }

    // The terminal: its data module connected read-only, its search window.
    void start()
    {
        TConnectionSettings s = db->settings();
        // Only the terminal's copy of the settings is read-only; the fixture's connection stays
        // writable.
        s.ReadOnly = true;
        dm = std::make_unique<TDM1>();
        // A failed ASSERT here returns only from this helper, not from the test that called it.
        ASSERT_TRUE(dm->ConnectDatabase(s)) << dm->ConnectError().toStdString();
        form = std::make_unique<TPeruselleForm>();
        form->show();
    }

    void search(const QString &field, const QString &text)
    {
        // The field is chosen by its item data, the database field name, not by its caption.
        const int index = form->CboFindFields->findData(field);
        ASSERT_GE(index, 0) << field.toStdString();
        form->CboFindFields->setCurrentIndex(index);
        form->EditFindText->setText(text);
        form->BtnFind->click();
    }

    QSet<QString> listed() const
    {
        QSet<QString> names;
        TDataSet *books = dm->BooksQuery;
        // Walks the result rows from the first to the end; as a set it ignores their order.
        for (books->First(); !books->Eof(); books->Next())
            names.insert(books->FieldByName(u"BookName"_s)->AsString());
        return names;
    }

    // e.g. countText(2) gives the status text for two titles found.
    static QString countText(int n) { return u"找到书刊信息：%1 条"_s.arg(n); }

    // Opens the details of the listed title `name` and reads what they show.
    struct TShownDetails {
        QHash<QString, QString> fields;    // field name -> text of its box
        QList<QStringList> copies;         // barcode, state
        QStringList copyCaptions;
        bool stretched = false;
    };
    // Locate makes the title the current row; ActivateCurrentRow then opens the details dialog,
    // which the answer callback reads before closing it with 0.
    TShownDetails details(const QString &name)
    {
        TShownDetails shown;
        EXPECT_TRUE(dm->BooksQuery->Locate(u"BookName"_s, name));
        TModalAnswer answer([&shown](QDialog &dialog) {
            auto *shownForm = qobject_cast<TBookDetailsForm *>(&dialog);
            EXPECT_NE(shownForm, nullptr);
            if (!shownForm)
                return 0;
            EXPECT_EQ(shownForm->windowTitle(), u"书刊详细信息"_s);
            for (TDBControl *control : TDBControl::In(shownForm->Panel1)) {
                auto *edit = qobject_cast<QLineEdit *>(control->Widget());
                auto *memo = qobject_cast<QPlainTextEdit *>(control->Widget());
                // Every bound control must be a read-only line edit or plain text box; anything
                // else fails here.
                EXPECT_TRUE(edit ? edit->isReadOnly() : memo && memo->isReadOnly())
                    << control->DataField().toStdString();
                shown.fields.insert(control->DataField(), edit ? edit->text() : memo->toPlainText());
            }
            TDataGrid *grid = shownForm->CopiesGrid;
            for (int c : grid->VisualColumns())
                if (grid->ColumnVisible(c))
                    shown.copyCaptions.append(grid->ColumnCaption(c));
            // Columns are found by field, so the reading holds whatever order the grid shows them
            // in.
            const int barcode = grid->ColumnOf(u"BookBarCode"_s), state = grid->ColumnOf(u"BookState"_s);
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                shown.copies.append({grid->model()->index(r, barcode).data().toString(),
                                     grid->model()->index(r, state).data().toString()});
            // The first column must stretch to fill the grid's width.
            shown.stretched = grid->horizontalHeader()->sectionResizeMode(0) == QHeaderView::Stretch;
            return 0;
        });
        form->DataGrid->ActivateCurrentRow();
        return shown;
    }

    std::unique_ptr<TTestDb> db;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TPeruselleForm> form;
};

TEST_P(PeruselleTest, StartsWithEveryTitleAndTheListsColumns)
{
    start();
    EXPECT_EQ(form->windowTitle(), u"Orvella图书馆公共查询 - 桌面版"_s);
    EXPECT_EQ(form->CboFindFields->currentText(), u"书刊名称"_s);
    // Eleven fields can be searched by.
    EXPECT_EQ(form->CboFindFields->count(), 11);
    EXPECT_EQ(form->CboFindFields->maxVisibleItems(), 20);
    EXPECT_TRUE(form->EditFindText->text().isEmpty());
    // With nothing searched yet, all five titles are listed.
    EXPECT_EQ(listed().size(), 5);
    EXPECT_EQ(form->StaText->text(), countText(5));

    QStringList captions;
    // Captions are read in the order shown on screen, skipping hidden columns.
    for (int c : form->DataGrid->VisualColumns())
        if (form->DataGrid->ColumnVisible(c))
            captions.append(form->DataGrid->ColumnCaption(c));
    EXPECT_EQ(captions,
              (QStringList{u"ISBN\\ISSN"_s, u"书刊名称"_s, u"输入码"_s, u"著者"_s, u"馆藏类型"_s, u"分类号"_s,
                           u"分类名称"_s, u"出版单位"_s, u"出版地"_s, u"出版日期"_s, u"书刊定价"_s, u"总册数"_s,
                           u"借出册数"_s, u"剩余册数"_s, u"主题词"_s, u"丛编名"_s, u"书刊版次"_s, u"书刊语言"_s,
                           u"载体形态"_s, u"附件"_s, u"CN 刊号"_s, u"出版周期"_s, u"主办单位"_s, u"备注"_s,
                           u"登记日期"_s, u"操作员"_s}));
    EXPECT_EQ(form->DataGrid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(form->DataGrid->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(form->DataGrid->FilterRowVisible());
}

TEST_P(PeruselleTest, FindsByEachFieldAndCountsEveryResult)
{
    start();
    const QSet<QString> all{u"红楼梦"_s, u"物权法教程"_s, u"O'Brien 诗选"_s, u"古典小说 I242 导读"_s, u"物权 "_s};
    struct Case {
        const char *name;
        QString field;
        QString text;
        QSet<QString> found;
    };
    const QList<Case> cases{
        {"name", u"BookName"_s, u"红楼"_s, {u"红楼梦"_s}},
        {"input code initials, either case", u"BookInputCode"_s, u"hl"_s, {u"红楼梦"_s}},
        {"an apostrophe is searched literally", u"BookName"_s, u"O'Brien"_s, {u"O'Brien 诗选"_s}},
        {"a trailing blank is part of the pattern", u"BookName"_s, u"物权 "_s, {u"物权 "_s}},
        {"without the blank both titles", u"BookName"_s, u"物权"_s, {u"物权法教程"_s, u"物权 "_s}},
        {"call number through the copies", u"BookCode"_s, u"I242"_s, {u"红楼梦"_s}},
        {"barcode fragment through the copies", u"BookBarCode"_s, u"0012"_s, {u"红楼梦"_s, u"物权法教程"_s}},
        {"category code", u"CateCode"_s, u"I24"_s, {u"红楼梦"_s}},
        {"not the category's name", u"CateCode"_s, u"古典小说"_s, {}},
        {"nothing", u"BookName"_s, u"不存在的书"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        search(c.field, c.text);
        EXPECT_EQ(listed(), c.found);
        EXPECT_EQ(form->StaText->text(), countText(int(c.found.size())));
    }
    // A search that fails says why and leaves the list empty, not showing
    // the previous answer.
    search(u"BookName"_s, u"红楼"_s);
    {
        TMessageRecorder messages;
        // A text of 1001 characters must make the search fail with one error message, an inactive
        // query, a count of 0 and no busy cursor left behind.
        search(u"BookName"_s, QString(1001, u'书'));
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.first().kind, TMessageKind::Error);
        EXPECT_FALSE(dm->BooksQuery->Active());
        EXPECT_EQ(form->StaText->text(), countText(0));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // An empty text lists every title, whatever the field; Enter searches too.
    for (int i = 0; i < form->CboFindFields->count(); ++i) {
        SCOPED_TRACE(form->CboFindFields->itemText(i).toStdString());
        search(u"BookName"_s, u"红楼"_s);
        form->CboFindFields->setCurrentIndex(i);
        form->EditFindText->clear();
        // Enter in the text box runs the search as the button does.
        QTest::keyClick(form->EditFindText, Qt::Key_Return);
        EXPECT_EQ(listed(), all);
        EXPECT_EQ(form->StaText->text(), countText(5));
    }
}

TEST_P(PeruselleTest, DetailsShowTheTitleAndEachCopysState)
{
    start();
    const TShownDetails dream = details(u"红楼梦"_s);
    EXPECT_EQ(dream.fields.value(u"BookName"_s), u"红楼梦"_s);
    EXPECT_EQ(dream.fields.value(u"BookInputCode"_s), u"HLM"_s);
    EXPECT_EQ(dream.fields.value(u"CateName"_s), u"古典小说"_s);
    EXPECT_EQ(dream.fields.value(u"TotalCount"_s), u"2"_s);
    // RemainCount is TotalCount minus LoanCount: 2 − 0 = 2.
    EXPECT_EQ(dream.fields.value(u"RemainCount"_s), u"2"_s);
    // The details show 27 bound fields.
    EXPECT_EQ(dream.fields.size(), 27);
    EXPECT_TRUE(dream.fields.contains(u"ContentIntro"_s));
    EXPECT_EQ(dream.copies, (QList<QStringList>{{u"T00012"_s, u"可借"_s}, {u"T00013"_s, u"可借"_s}}));
    EXPECT_EQ(dream.copyCaptions,
              (QStringList{u"书刊条码 (自编号)"_s, u"状态"_s, u"索书号"_s, u"所在书室"_s, u"书刊架位"_s,
                           u"卷册期信息"_s, u"卷册期价格"_s, u"登记日期"_s, u"操作员"_s}));
    EXPECT_TRUE(dream.stretched);

    const TShownDetails poems = details(u"O'Brien 诗选"_s);
    EXPECT_EQ(poems.fields.value(u"BookName"_s), u"O'Brien 诗选"_s);
    // A title with no copies opens with an empty copies grid.
    EXPECT_TRUE(poems.copies.isEmpty());

    // A workstation lends a copy meanwhile; the next search shows it.
    db->conn().Execute(u"UPDATE Copies_tab SET BookState = '借出' WHERE BookBarCode = 'T00013'"_s);
    db->conn().Execute(u"UPDATE Books_tab SET LoanCount = 1 WHERE BookName = '红楼梦'"_s);
    search(u"BookName"_s, u"红楼梦"_s);
    const TShownDetails lent = details(u"红楼梦"_s);
    EXPECT_EQ(lent.copies, (QList<QStringList>{{u"T00012"_s, u"可借"_s}, {u"T00013"_s, u"借出"_s}}));
    EXPECT_EQ(lent.fields.value(u"LoanCount"_s), u"1"_s);
    // Now 2 − 1 = 1 copy remains.
    EXPECT_EQ(lent.fields.value(u"RemainCount"_s), u"1"_s);
}

TEST_P(PeruselleTest, ADoubleClickOnAnEmptyResultOpensNothing)
{
    start();
    search(u"BookName"_s, u"不存在的书"_s);
    ASSERT_EQ(form->StaText->text(), countText(0));
    bool opened = false;
    TModalAnswer answer([&opened](QDialog &) {
        opened = true;
        return 0;
    });
    // A double click, an activation and a direct call are tried on the empty result, and none of
    // them may open the dialog.
    QTest::mouseDClick(form->DataGrid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    form->DataGrid->ActivateCurrentRow();
    form->ShowBookDetails();
    EXPECT_FALSE(opened);
}

// No two controls of a window answer the same Alt letter.
TEST_P(PeruselleTest, NoTwoControlsShareAnAltLetter)
{
    start();
    // Letters of the search window and of the details dialog are collected into one list.
    QStringList clashes = AltLetterClashes(form.get());
    ASSERT_TRUE(dm->BooksQuery->Locate(u"BookName"_s, u"红楼梦"_s));
    bool opened = false;
    TModalAnswer answer([&](QDialog &dialog) {
        // The dialog is shown before its letters are read.
        dialog.show();
        clashes += AltLetterClashes(&dialog);
        opened = true;
        return 0;
    });
    form->DataGrid->ActivateCurrentRow();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(u'\n').toStdString();
}

TEST_P(PeruselleTest, OnlyTheCloseButtonEndsTheTerminal)
{
    start();
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(form->DataGrid->contextMenuPolicy(), Qt::NoContextMenu);

    // Alt+F4, and Escape in the text box and in the grid, must not end the terminal.
    QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
    QTest::keyClick(form->EditFindText, Qt::Key_Escape);
    QTest::keyClick(form->DataGrid, Qt::Key_Escape);
    // close() returns false when the close is refused.
    EXPECT_FALSE(form->close());  // the window manager's close, Alt+F4 on most desktops
    EXPECT_TRUE(form->isVisible());

    form->BtnClose->click();
    EXPECT_FALSE(form->isVisible());
}

// Whatever the window manager does to the window (its menu's "Iconify",
// a restore or maximise), it comes straight back full-screen; only the
// close button ends it.
TEST_P(PeruselleTest, ComesBackFullScreenFromWhatTheWindowManagerOffers)
{
    start();
    // ShowKiosk puts the window full-screen once the events are processed.
    form->ShowKiosk();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->windowState() & Qt::WindowFullScreen);
    for (const Qt::WindowState taken : {Qt::WindowMinimized, Qt::WindowNoState, Qt::WindowMaximized,
                                        Qt::WindowMinimized}) {
        SCOPED_TRACE(int(taken));
        form->setWindowState(taken);
        QCoreApplication::processEvents();
        // WindowActive is masked out since it depends on focus; nothing but full-screen may
        // remain.
        EXPECT_EQ(form->windowState() & ~Qt::WindowActive, Qt::WindowFullScreen);
        EXPECT_TRUE(form->isVisible());
    }
    form->BtnClose->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

// At 1366 pixels the list shows most of its columns, each title whole.
TEST_P(PeruselleTest, TheListShowsManyColumnsAt1366)
{
    start();
    form->setGeometry(0, 0, 1366, 768);
    QCoreApplication::processEvents();
    const TDataGrid &grid = *form->DataGrid;
    const int room = grid.viewport()->width();
    int whole = 0;
    for (int c : grid.VisualColumns()) {
        // Hidden columns and those starting beyond the visible width are not checked.
        if (grid.isColumnHidden(c) || grid.columnViewportPosition(c) >= room)
            continue;
        SCOPED_TRACE(grid.ColumnCaption(c).toStdString());
        // Each visible column is at least as wide as its title or LongTextWidth, whichever is
        // smaller, so only very long titles may be cut.
        EXPECT_GE(grid.columnWidth(c), std::min(grid.TitleHeader()->TitleWidth(c), grid.LongTextWidth()));
        // A column counts as whole only if its right edge fits inside the viewport.
        if (grid.columnViewportPosition(c) + grid.columnWidth(c) <= room)
            ++whole;
    }
    EXPECT_GE(whole, 12);
}

TEST_P(PeruselleTest, FinderBmpInTheCurrentFolderReplacesTheBanner)
{
    // The banner file is looked for in the current folder, which goes back
    // to what it was however the test ends.
    struct TCurrentFolder {
        QString home = QDir::currentPath();
        // The destructor sets the folder back even when an ASSERT ends the test early.
        ~TCurrentFolder() { QDir::setCurrent(home); }
    } folder;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case {
        const char *name;
        QByteArray file;  // empty: no Finder.bmp
        QSize shown;
    };
    QImage picture(320, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QSize builtIn = TPeruselleForm::BuiltInBanner().size();
    QByteArray bmp;
    {
        // Writes a 320×100 BMP into memory for the picture case.
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
    }
    const QList<Case> cases{
        {"none", {}, builtIn},
        {"a picture", bmp, QSize(320, 100)},
        {"a file that is no picture", "not a picture", builtIn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file before writing this one's.
        QFile::remove(u"Finder.bmp"_s);
        if (!c.file.isEmpty()) {
            QFile f(u"Finder.bmp"_s);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        // The terminal is started only after the file is in place.
        start();
        EXPECT_EQ(form->ImgFinder->pixmap().size(), c.shown);
        // The banner keeps BannerHeight whatever picture it shows, including one 100 pixels high.
        EXPECT_EQ(form->ImgFinder->height(), TPeruselleForm::BannerHeight);
        // Each case gets a new window and data module.
        form.reset();
        dm.reset();
    }
    // The built-in banner is exactly BannerHeight high.
    EXPECT_EQ(builtIn.height(), TPeruselleForm::BannerHeight);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, PeruselleTest, BothKinds, KindName);

} // namespace
