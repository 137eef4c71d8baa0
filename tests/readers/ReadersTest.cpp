// The reader register: the list window, the editor with its checks, input
// code and photo, and the deletion rule, on both kinds of database.

#include "shell/ShellFixture.h"

#include "forms/DBControls.h"
#include "forms/DataGrid.h"
#include "readers/PicManager.h"
#include "readers/ReadersEditFrm.h"
#include "readers/ReadersFrm.h"
#include "readers/ReadersRules.h"
#include "shell/FunctionRegistry.h"
#include "shell/FunctionWindows.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

// Red on the left, blue on the right: a copy that lost its way shows.
QImage twoColours(int width, int height)
{
    // Format_RGB32 keeps the image opaque, so only the two colours appear in it.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

// Chinese reaches an edit box as the input method's committed text.
void typeChinese(QWidget *box, const QString &text)
{
    // A commit string alone inserts text as an input method would, which keyClicks cannot do for
    // characters that have no key.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Fixture that seeds two categories, teachers then students, before each test, with helpers that
// add readers and pictures by SQL and read tables back as strings.
class ReadersTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // When the base fixture has skipped the test, seeding must not run.
        if (IsSkipped())
            return;
        exec(u"INSERT INTO ReaderCate_tab(ReaderCateName,LimitBooksCount,LimitDays)VALUES('教师',10,60)"_s);
        exec(u"INSERT INTO ReaderCate_tab(ReaderCateName,LimitBooksCount,LimitDays)VALUES('学生',5,30)"_s);
        // The category IDs are looked up by name, so the tests need not know how the keys are
        // generated.
        teachers = single(u"SELECT ReaderCateID FROM ReaderCate_tab WHERE ReaderCateName='教师'"_s).toInt();
        students = single(u"SELECT ReaderCateID FROM ReaderCate_tab WHERE ReaderCateName='学生'"_s).toInt();
    }

    // Readers added this way are students with Sex 1; an empty card is stored as NULL, not as an
    // empty string.
    int addReader(const QString &name, const QString &card = {})
    {
        exec(u"INSERT INTO Readers_tab(ReaderName,CardID,ReaderCateID,Sex)VALUES(%1,%2,%3,1)"_s
                 .arg(QuotedStr(name), card.isEmpty() ? u"NULL"_s : QuotedStr(card))
                 .arg(students));
        // Returns the new reader's ID by name, so names must be unique within a test.
        return readerID(name);
    }
    int readerID(const QString &name)
    {
        return single(u"SELECT ReaderID FROM Readers_tab WHERE ReaderName="_s + QuotedStr(name)).toInt();
    }
    void addPicture(const QString &category, int owner)
    {
        // Bound as parameters, so the BMP bytes go in as a blob; other categories sharing the same
        // JoinID let the tests check that only Reader rows are touched.
        db->conn().Execute(u"INSERT INTO Pictures_tab(PictureCate,JoinID,PicContent)VALUES(?,?,?)"_s,
                           {category, owner, PictureToBmp(twoColours(20, 20))});
    }
    // Rows of Pictures_tab as "category:owner".
    QStringList pictures()
    {
        QStringList out;
        QSqlQuery q = db->conn().Select(u"SELECT PictureCate,JoinID FROM Pictures_tab ORDER BY PictureID"_s);
        while (q.next())
            out.append(q.value(0).toString() + u':' + q.value(1).toString());
        return out;
    }
    QByteArray photoOf(int reader)
    {
        // A missing row gives an empty QByteArray, so a removed photo compares as empty.
        return db->conn()
            .SingleValue(u"SELECT PicContent FROM Pictures_tab WHERE PictureCate='Reader' AND JoinID=?"_s,
                         {reader})
            .toByteArray();
    }
    // Readers as "name|code|card|category|sex", in key order.
    QStringList readers()
    {
        QStringList out;
        QSqlQuery q = db->conn().Select(
            u"SELECT ReaderName,ReaderInputCode,CardID,ReaderCateID,Sex FROM Readers_tab ORDER BY ReaderID"_s);
        while (q.next())
            out.append(u"%1|%2|%3|%4|%5"_s.arg(q.value(0).toString(), q.value(1).toString(),
                                               q.value(2).toString(), q.value(3).toString(),
                                               q.value(4).toString()));
        return out;
    }
    QString jpeg(const QString &name, const QImage &image)
    {
        // Written into the test's own temporary folder; a failed save fails the test but the path
        // is still returned.
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // Answers the open-picture dialog with the file.
    static int pick(QDialog &d, const QString &path)
    {
        // Used as the dialog reply when the load button opens a file dialog: the file is selected
        // and the dialog accepted, so the editor reads that path.
        auto &dialog = dynamic_cast<QFileDialog &>(d);
        dialog.selectFile(path);
        return int(QDialog::Accepted);
    }

    int teachers = 0;
    int students = 0;
    QTemporaryDir files;
};

// Six adds, each in a new editor: three are refused with one message each, and three are saved.
TEST_P(ReadersTest, EditorChecksNamesCardsAndCategory)
{
    addReader(u"王芳"_s, u"C001"_s);
    TReadersForm form;
    TMessageRecorder messages;
    struct Case {
        QString name;
        QString card;
        // The combo index is cate - 1, so 0 gives -1, no selection; the expected rows show item 1
        // is teachers and item 2 students.
        int cate;  // 0: none chosen
        QString message;  // empty: saved
    };
    const QList<Case> cases{
        {u""_s, u""_s, 1, u"读者姓名不能为空。"_s},
        {u"李明"_s, u"C001"_s, 1, u"您输入的证卡编码已存在。"_s},
        {u"李明"_s, u""_s, 0, u"读者类别不能为空。"_s},
        {u"李明"_s, u""_s, 1, {}},
        {u"赵强"_s, u""_s, 2, {}},  // a second blank card number
        {u"刘洋"_s, u"C002"_s, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.card.toStdString());
        // Cleared per case so each case is checked only against its own messages.
        messages.shown.clear();
        TModalAnswer answer([&](QDialog &d) {
            auto &editor = dynamic_cast<TReadersEditForm &>(d);
            editor.show();
            editor.EdtReaderName->setText(c.name);
            editor.EdtCardID->setText(c.card);
            editor.CboReaderCate->setCurrentIndex(c.cate - 1);
            editor.BtnSave->click();
            return editor.result();
        });
        form.ReadersAdd->trigger();
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    // Each reader saved through the editor gets a code from the initials of the name, such as LM,
    // while the one inserted by SQL has none; two readers without a card are both kept.
    EXPECT_EQ(readers(), (QStringList{u"王芳||C001|%1|1"_s.arg(students), u"李明|LM||%1|1"_s.arg(teachers),
                                      u"赵强|ZQ||%1|1"_s.arg(students), u"刘洋|LY|C002|%1|1"_s.arg(teachers)}));

    // Saving a reader whose card number stays the same is no duplicate; a
    // card taken by another reader is.
    for (const auto &[card, message] : QList<std::pair<QString, QString>>{
             {u"C001"_s, u""_s}, {u"C002"_s, u"您输入的证卡编码已存在。"_s}}) {
        messages.shown.clear();
        ASSERT_TRUE(dm->ReadersQuery->Locate(u"ReaderName"_s, u"王芳"_s));
        TModalAnswer answer([&](QDialog &d) {
            auto &editor = dynamic_cast<TReadersEditForm &>(d);
            EXPECT_EQ(editor.EdtCardID->text(), u"C001"_s);
            EXPECT_EQ(editor.CboReaderCate->currentText(), u"学生"_s);
            editor.EdtCardID->setText(card);
            editor.EdtAddress->setText(u"东大街1号"_s);
            editor.BtnSave->click();
            return editor.result();
        });
        form.ReadersMod->trigger();
        EXPECT_EQ(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }
    // Only the first reader holds C001, so this is the address from the first pass.
    EXPECT_EQ(single(u"SELECT Address FROM Readers_tab WHERE CardID='C001'"_s), u"东大街1号"_s);
    // The reader seeded by SQL plus the three saved ones.
    EXPECT_EQ(form.StatusText(), u"共有记录：4 条"_s);
}

TEST_P(ReadersTest, InputCodeFollowsEveryChangeOfTheName)
{
    // The editor is used without the list form, so the query is opened and put in insert mode here
    // to give it a current record.
    dm->ReadersQuery->SetSQL(dm->ReadersBaseSQL);
    dm->ReadersQuery->Open();
    dm->ReadersQuery->Append();
    TReadersEditForm editor;
    editor.show();
    QApplication::setActiveWindow(&editor);
    typeChinese(editor.EdtReaderName, u"张"_s);
    // Each committed character adds its initial to the code box: Z, then ZS.
    EXPECT_EQ(editor.EdtReaderInputCode->text(), u"Z"_s);
    typeChinese(editor.EdtReaderName, u"三"_s);
    EXPECT_EQ(editor.EdtReaderInputCode->text(), u"ZS"_s);
    // A hand-typed code is written to the field when the box is left, but the next change of the
    // name rebuilds the code from the whole name, in both the box and the field.
    editor.EdtReaderInputCode->setText(u"ZHANGSAN"_s);
    editor.EdtReaderInputCode->Leave();
    EXPECT_EQ(dm->ReadersQuery->FieldByName(u"ReaderInputCode"_s)->AsString(), u"ZHANGSAN"_s);
    typeChinese(editor.EdtReaderName, u"丰"_s);
    EXPECT_EQ(editor.EdtReaderInputCode->text(), u"ZSF"_s);
    EXPECT_EQ(dm->ReadersQuery->FieldByName(u"ReaderInputCode"_s)->AsString(), u"ZSF"_s);
}

// The key for a window that drops down: to the list or calendar itself.
void keyToPopup(Qt::Key key)
{
    // A popup takes keys through its own focus widget when it has one, not the editor's.
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key);
}

// The birth date as librarians type it: Tab leaves the box, empty or not;
// what is typed is stored, or refused with a message that keeps the focus
// there and saves nothing; the calendar opens on the date shown, or today.
TEST_P(ReadersTest, BirthDateTakesWhatIsTypedAndTabLeavesTheBox)
{
    // Everything runs in one add dialog, whose record stays in insert mode throughout.
    TMessageRecorder messages;
    TReadersForm form;
    TModalAnswer answer([&](QDialog &d) {
        auto &editor = dynamic_cast<TReadersEditForm &>(d);
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.EdtReaderName->setText(u"李明"_s);
        editor.CboReaderCate->setCurrentIndex(0);
        TField *birth = dm->ReadersQuery->FieldByName(u"BirthDate"_s);
        QWidget *box = editor.EdtBirthDate;
        const auto typeAndTab = [&](const QString &typed) {
            box->setFocus();
            // Select all and delete first, so every case starts from an empty box whatever it
            // held.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        };
        // The date box may hold the focus in a child widget, so being inside it counts too.
        const auto inBox = [&] { return box->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == box; };

        struct Case {
            QString typed;
            QString stored;  // empty: NULL
        };
        // Empty gives NULL; ISO form, eight digits, single-digit month and day, slashes, dots and
        // surrounding spaces all store the same normalised date.
        for (const Case &c : QList<Case>{{u""_s, u""_s}, {u"1990-05-01"_s, u"1990-05-01"_s},
                                         {u"19851231"_s, u"1985-12-31"_s}, {u"1990-5-1"_s, u"1990-05-01"_s},
                                         {u"2001/02/03"_s, u"2001-02-03"_s}, {u"1979.1.9"_s, u"1979-01-09"_s},
                                         {u" 1990-05-01 "_s, u"1990-05-01"_s}, {u""_s, u""_s}}) {
            SCOPED_TRACE(c.typed.toStdString());
            typeAndTab(c.typed);
            EXPECT_FALSE(inBox());
            EXPECT_EQ(birth->IsNull() ? QString() : birth->AsDate().toString(Qt::ISODate), c.stored);
        }
        EXPECT_TRUE(messages.texts().isEmpty());

        // Not a date: said so, the focus stays, the field keeps its value.
        typeAndTab(u"1990-05-01"_s);
        // Month 13, February 30, a two-digit year and words each get the same message naming what
        // was typed; the words go in through the input method helper, as keyClicks cannot type
        // them.
        for (const QString &typed : {u"1990-13-01"_s, u"1990-02-30"_s, u"90-5-1"_s, u"明年"_s}) {
            SCOPED_TRACE(typed.toStdString());
            messages.shown.clear();
            box->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            if (typed == u"明年"_s)
                typeChinese(QApplication::focusWidget(), typed);
            else
                QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(messages.texts(), QStringList{u"“出生日期”不是有效的日期：%1。请按“年-月-日”输入，例如 1990-05-01。"_s.arg(typed)});
            EXPECT_TRUE(inBox());
            EXPECT_EQ(birth->AsDate(), QDate(1990, 5, 1));
        }
        // ... nor is it saved.
        messages.shown.clear();
        // The box still holds the last refused text, so the save is refused too and the record
        // stays in insert mode.
        editor.BtnSave->click();
        EXPECT_FALSE(messages.texts().isEmpty());
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(dm->ReadersQuery->State(), TDataSetState::Insert);

        // The calendar opens on the date typed, else on today.
        box->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), u"1988-08-08"_s);
        // F4 opens the calendar on the date in the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        auto *calendar = QApplication::activePopupWidget()
                             ? QApplication::activePopupWidget()->findChild<QCalendarWidget *>()
                             : nullptr;
        EXPECT_TRUE(calendar && calendar->selectedDate() == QDate(1988, 8, 8));
        keyToPopup(Qt::Key_Escape);
        // After Escape the focus is back in the box; emptying it and pressing F4 again must open
        // the calendar on today.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        calendar = QApplication::activePopupWidget()
                       ? QApplication::activePopupWidget()->findChild<QCalendarWidget *>()
                       : nullptr;
        EXPECT_TRUE(calendar && calendar->selectedDate() == QDate::currentDate());
        // A day picked with Enter goes into the box, and the focus moves on.
        keyToPopup(Qt::Key_Right);
        keyToPopup(Qt::Key_Return);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(inBox());
        EXPECT_EQ(birth->AsDate(), QDate::currentDate().addDays(1));

        // A valid date again, so the last save succeeds and the dialog's result is returned.
        typeAndTab(u"1990-05-01"_s);
        messages.shown.clear();
        editor.BtnSave->click();
        EXPECT_TRUE(messages.texts().isEmpty());
        return editor.result();
    });
    form.ReadersAdd->trigger();
    // left(10) compares only the first ten characters, the date part, of the text the column gives
    // back.
    EXPECT_EQ(single(u"SELECT BirthDate FROM Readers_tab WHERE ReaderName='李明'"_s).left(10), u"1990-05-01"_s);
}

// With "保存后新增" the dialog stays open on a fresh male reader registered
// today by the current user, without the photo of the one just saved.
TEST_P(ReadersTest, SaveAndAddStartsAFreshReaderWithoutPhoto)
{
    // The Operator of a new reader comes from the logged-in user, so a known user is logged in
    // first.
    addUser(u"lib01"_s, u"馆员一"_s);
    loginAs(u"lib01"_s);
    const QString photo = jpeg(u"photo.jpg"_s, twoColours(120, 160));
    TReadersForm form;
    // The same reply serves the editor and the file dialog opened by the load button; any dialog
    // other than the editor is given the photo path.
    TModalAnswer answer([&](QDialog &d) {
        if (auto *editor = dynamic_cast<TReadersEditForm *>(&d)) {
            editor->show();
            QApplication::setActiveWindow(editor);
            editor->ChkAddNew->setChecked(true);
            editor->EdtReaderName->setText(u"李明"_s);
            editor->CboReaderCate->setCurrentIndex(0);
            editor->ChkSex->setChecked(false);
            editor->BtnLoadPicture->click();
            EXPECT_TRUE(editor->ImgPicContent->HasPicture());
            // With ChkAddNew checked, a successful save keeps the dialog open and starts a new
            // record instead of closing.
            editor->BtnSave->click();

            EXPECT_EQ(editor->result(), 0);  // still open
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(dm->ReadersQuery->State(), TDataSetState::Insert);
            EXPECT_EQ(editor->EdtReaderName->text(), QString());
            // The fresh record is checked for its defaults: sex checked, registration date and
            // operator set, no photo in the box or in Photo(), and the focus on the name.
            EXPECT_TRUE(editor->ChkSex->isChecked());
            EXPECT_EQ(dm->ReadersQuery->FieldByName(u"RegDate"_s)->AsDate(), QDate(2026, 12, 11));
            EXPECT_EQ(dm->ReadersQuery->FieldByName(u"Operator"_s)->AsString(), u"lib01"_s);
            EXPECT_FALSE(editor->ImgPicContent->HasPicture());
            EXPECT_FALSE(editor->Photo()->HasPicture());
            EXPECT_EQ(QApplication::focusWidget(), editor->EdtReaderName);
            // Rejecting the fresh record cancels only it; the reader saved before and its photo
            // stay.
            return int(QDialog::Rejected);
        }
        return pick(d, photo);
    });
    form.ReadersAdd->trigger();
    const int li = readerID(u"李明"_s);
    // Sex is 0 because ChkSex was unchecked before the save.
    EXPECT_EQ(readers(), QStringList{u"李明|LM||%1|0"_s.arg(teachers)});
    EXPECT_EQ(pictures(), QStringList{u"Reader:%1"_s.arg(li)});
    // At 120x160 the photo is small enough to be stored at its own size.
    EXPECT_EQ(PictureFromBytes(photoOf(li)).size(), QSize(120, 160));
    EXPECT_EQ(form.StatusText(), u"共有记录：1 条"_s);
}

// A photo from a JPEG file is stored as BMP and shown when the reader is
// opened again; a large one is scaled down; a file that is no picture is
// refused and changes nothing; saving without touching the photo writes
// nothing, clearing it deletes its row.
TEST_P(ReadersTest, PhotoFromFileIsKeptClearedOrLeftAlone)
{
    const int wang = addReader(u"王芳"_s);
    addPicture(u"Book"_s, wang);
    TReadersForm form;
    TMessageRecorder messages;
    // Opens the editor on the first reader, runs work, then saves; a file dialog opened by work is
    // answered with file, and the locate before every trigger makes the editor always open on this
    // reader.
    const auto edit = [&](const std::function<void(TReadersEditForm &)> &work, const QString &file = {}) {
        TModalAnswer answer([&](QDialog &d) {
            if (auto *editor = dynamic_cast<TReadersEditForm *>(&d)) {
                work(*editor);
                editor->BtnSave->click();
                return editor->result();
            }
            return pick(d, file);
        });
        ASSERT_TRUE(dm->ReadersQuery->Locate(u"ReaderName"_s, u"王芳"_s));
        form.ReadersMod->trigger();
    };

    // 3000x4000 is stored as 480x640, the same 3:4 shape scaled by 0.16 (3000 x 0.16 = 480, 4000 x
    // 0.16 = 640).
    const QString phone = jpeg(u"phone.jpg"_s, twoColours(3000, 4000));
    edit([](TReadersEditForm &e) { e.BtnLoadPicture->click(); }, phone);
    const QByteArray stored = photoOf(wang);
    EXPECT_TRUE(stored.startsWith("BM"));
    EXPECT_EQ(PictureFromBytes(stored).size(), QSize(480, 640));

    // Text bytes under a .jpg name, so the extension alone cannot make it a picture.
    const QString notes = files.filePath(u"notes.jpg"_s);
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("借书证号码表");
    }
    edit([](TReadersEditForm &e) {
        EXPECT_EQ(e.Photo()->Picture().size(), QSize(480, 640));
        e.BtnLoadPicture->click();
        // The refused file leaves the photo loaded before in the box.
        EXPECT_TRUE(e.ImgPicContent->HasPicture());
    }, notes);
    // One message, with only its first sentence pinned, and the save afterwards leaves the stored
    // bytes as they were.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.startsWith(u"文件“notes.jpg”不是可以识别的图片，图片未作改动。"_s));
    EXPECT_EQ(photoOf(wang), stored);

    // Another workstation replaces the photo; a save here that did not
    // touch it keeps theirs.
    const QByteArray theirs = PictureToBmp(twoColours(90, 120));
    // Changed behind the form's back; the next save changes only the address, so it must not write
    // the photo the editor loaded.
    db->conn().Execute(u"UPDATE Pictures_tab SET PicContent=? WHERE PictureCate='Reader'"_s, {theirs});
    edit([](TReadersEditForm &e) { e.EdtAddress->setText(u"西大街2号"_s); });
    EXPECT_EQ(photoOf(wang), theirs);

    // Clearing deletes the reader's Pictures_tab row, while the Book row with the same JoinID
    // stays.
    edit([](TReadersEditForm &e) { e.BtnClearPicture->click(); });
    EXPECT_EQ(pictures(), QStringList{u"Book:%1"_s.arg(wang)});
    // Still only the one message from the refused file.
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_P(ReadersTest, DeleteRefusesReadersWithLoanHistoryAndTakesThePhotoAlong)
{
    // Three readers, each with a photo, and a Book picture sharing the second reader's ID.
    const int a = addReader(u"甲"_s), b = addReader(u"乙"_s), c = addReader(u"丙"_s);
    for (int id : {a, b, c})
        addPicture(u"Reader"_s, id);
    addPicture(u"Book"_s, b);
    // A returned loan is history all the same.
    exec(u"INSERT INTO LoanList_tab(CopyID,BookID,ReaderID,LoanDate,IsReturn)VALUES(1,1,%1,'2026-01-05',1)"_s
             .arg(a));
    TReadersForm form;
    struct Case {
        QString reader;
        bool answer;
        QStringList messages;
        int remaining;
    };
    const QList<Case> cases{
        {u"甲"_s, true, {u"该读者已存在借阅记录，其信息不可以删除。"_s}, 3},
        {u"乙"_s, false, {u"确定要删除该读者信息吗？"_s}, 3},
        {u"乙"_s, true, {u"确定要删除该读者信息吗？"_s}, 2},
    };
    // The cases run in order on the same form: the second declines and the third accepts deleting
    // the same reader.
    for (const Case &step : cases) {
        SCOPED_TRACE(step.reader.toStdString());
        TMessageRecorder messages(step.answer);
        ASSERT_TRUE(dm->ReadersQuery->Locate(u"ReaderName"_s, step.reader));
        form.ReadersDel->trigger();
        EXPECT_EQ(messages.texts(), step.messages);
        EXPECT_EQ(readers().size(), step.remaining);
    }
    // Only the deleted reader's Reader photo goes with it; the Book row with its ID stays.
    EXPECT_EQ(pictures(), (QStringList{u"Reader:%1"_s.arg(a), u"Reader:%1"_s.arg(c), u"Book:%1"_s.arg(b)}));
    // The list stays where the deleted reader was: on the next one.
    EXPECT_EQ(dm->ReadersQuery->FieldByName(u"ReaderName"_s)->AsString(), u"丙"_s);
    EXPECT_EQ(form.StatusText(), u"共有记录：2 条"_s);
    // ReaderHasLoans counts returned loans as well.
    EXPECT_TRUE(ReaderHasLoans(a));
    EXPECT_FALSE(ReaderHasLoans(c));
}

TEST_P(ReadersTest, RegisteredUnderItsCodeWithItsColumnsAndTools)
{
    addReader(u"王芳"_s, u"C001"_s);
    RegisterFunctionWindows();
    // The factory for function code 21 builds the reader window.
    std::unique_ptr<QWidget> window(FunctionWindowFactory(21)());
    auto *form = qobject_cast<TReadersForm *>(window.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), u"读者信息维护"_s);
    EXPECT_EQ(form->HelpKeyword(), u"ReaderInfo.html"_s);
    // Its object name is in the list of windows opened maximized.
    EXPECT_TRUE(TFatherForm::MaximizedWindowNames().contains(form->objectName()));
    const auto titles = [form] {
        QStringList out;
        for (int c : form->ReadersGrid->VisualColumns())
            if (form->ReadersGrid->ColumnVisible(c))
                out.append(form->ReadersGrid->ColumnCaption(c));
        return out;
    };
    const QStringList expected{u"读者姓名"_s, u"输入码"_s, u"读者编码"_s, u"证卡编码"_s, u"读者类别"_s,
                               u"性别"_s, u"出生日期"_s, u"工作单位"_s, u"所在部门"_s, u"身份证号"_s,
                               u"工作证号"_s, u"工作电话"_s, u"家庭电话"_s, u"移动电话"_s, u"电子邮件"_s,
                               u"联系地址"_s, u"备注"_s, u"登记日期"_s, u"操作员"_s};
    EXPECT_EQ(titles(), expected);
    // Reopening the query keeps the same visible columns in the same order.
    dm->ReadersQuery->Reopen();
    EXPECT_EQ(titles(), expected);

    // The management menu: three imports, a separator, the input codes; all
    // there with their right tags and switched off for now.
    QMenu *menu = form->findChild<QMenu *>(u"ReadersManageMenu"_s);
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction *a : menu->actions())
        items.append(a->isSeparator() ? u"-"_s : u"%1:%2:%3"_s.arg(a->text()).arg(RightTag(a)).arg(a->isEnabled()));
    EXPECT_EQ(items, (QStringList{u"从 Excel 导入读者信息...:1:0"_s, u"从 Access 导入读者信息...:1:0"_s,
                                  u"从其它数据源导入读者信息...:1:0"_s, u"-"_s, u"生成读者姓名输入码...:0:0"_s}));
    // The four editing actions need right tag 1, while find needs 0.
    for (QAction *a : {form->ReadersAdd, form->ReadersMod, form->ReadersDel, form->ReadersManage})
        EXPECT_EQ(RightTag(a), 1) << a->objectName().toStdString();
    EXPECT_EQ(RightTag(form->ReadersFind), 0);
    EXPECT_TRUE(form->ReadersMod->isEnabled());

    // A reader is found at the desk's pace by the input code of the name,
    // under the column in the filter row; the category column stays in place.
    exec(u"UPDATE Readers_tab SET ReaderInputCode='WF'"_s);
    addReader(u"李明"_s);
    exec(u"UPDATE Readers_tab SET ReaderInputCode='LM' WHERE ReaderName='李明'"_s);
    // Lowercase "lm" matches "LM", so the filter row ignores case.
    form->ReadersGrid->SetFilterText(u"ReaderInputCode"_s, u"lm"_s);
    ASSERT_TRUE(form->ReadersGrid->ApplyFilterRow());
    EXPECT_EQ(form->StatusText(), u"共有记录：1 条"_s);
    EXPECT_EQ(dm->ReadersQuery->FieldByName(u"ReaderName"_s)->AsString(), u"李明"_s);
    // The filter leaves the visible columns, category included, where they were.
    EXPECT_EQ(titles(), expected);
}

// Every test runs once per database kind in BothKinds, named by KindName.
INSTANTIATE_TEST_SUITE_P(BothKinds, ReadersTest, BothKinds, KindName);

} // namespace
