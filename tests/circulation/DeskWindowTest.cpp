// The desk's window offscreen, on both kinds: its layout, keys and tab
// order, and the screen around each transaction (what stays, what clears,
// where the focus goes), driven by keystrokes into the input boxes.

#include "shell/ShellFixture.h"

#include "DeskLibrary.h"

#include "circulation/LoanAndReturnFrm.h"
#include "circulation/LoanAndReturnPictures.h"
#include "forms/DataGrid.h"
#include "forms/DropDownFrm.h"
#include "forms/ScanGuard.h"
#include "shell/FunctionRegistry.h"
#include "shell/FunctionWindows.h"

#include "forms/DBControls.h"
#include "forms/MessageBoxes.h"
#include "readers/PicManager.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace {

class DeskWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped())
            return;
        CurrentUser().UserCode = u"desk1"_s;
        lib = std::make_unique<TDeskLibrary>(db->conn());
        cate = lib->category(2, 30, 1, 15);
        book = lib->title(u"红楼梦"_s, u"978-7-02"_s, u"HLM"_s);
        copy1 = lib->copy(book, u"B001"_s);
        copy2 = lib->copy(book, u"B002"_s);
        reader = lib->reader(u"张三"_s, u"C001"_s, cate, u"R001"_s);
        other = lib->reader(u"李四"_s, u"C002"_s, cate, u"R002"_s);
        form = std::make_unique<TLoanAndReturnForm>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        ShellTest::TearDown();
    }

    // Types into the box and presses Enter, as a scanner does.
    void scan(QWidget *box, const QString &text)
    {
        box->setFocus();
        for (QChar c : text) {
            // Any character, as a scanner or an input method delivers it.
            const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
        QTest::keyClick(box, Qt::Key_Return);
    }
    QString status() const { return form->SBarText->text(); }
    QWidget *focus() const { return QApplication::focusWidget(); }

    std::unique_ptr<TDeskLibrary> lib;
    std::unique_ptr<TLoanAndReturnForm> form;
    int cate = 0, book = 0, copy1 = 0, copy2 = 0, reader = 0, other = 0;
};

TEST_P(DeskWindowTest, LayoutKeysAndTabOrder)
{
    EXPECT_EQ(form->windowTitle(), u"借书还书续借"_s);
    EXPECT_EQ(form->HelpKeyword(), u"LoanAndReturn.html"_s);
    EXPECT_EQ(RightTag(form->LoanClearScreen), int(rtOperate));
    EXPECT_EQ(form->LoanClearScreen->text(), u"清屏(&Q)"_s);
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}年\\d{2}月$"_s).match(form->LblYearMonth->text()).hasMatch());
    EXPECT_EQ(form->LblDay->text(), QDate::currentDate().toString(u"dd"_s));
    EXPECT_TRUE(form->LblWeekday->text().startsWith(u"星期"_s));
    EXPECT_EQ(form->CboBookFindCate->currentText(), u"书刊条码"_s);
    EXPECT_EQ(form->CboReaderFindCate->currentText(), u"证卡编号"_s);
    EXPECT_EQ(form->CboReaderFindCate->count(), 4);
    EXPECT_EQ(focus(), form->EditBookInput);
    EXPECT_TRUE(form->LblNoPhoto->isVisible());
    EXPECT_EQ(status(), u"共有记录：0 条"_s);

    const QStringList columns{u"借出日期"_s, u"借出时间"_s, u"书刊名称"_s, u"书刊输入码"_s, u"馆藏类型"_s,
                              u"书刊条码"_s, u"索书号"_s, u"读者姓名"_s, u"读者输入码"_s, u"读者编码"_s,
                              u"读者证卡"_s, u"读者类别"_s, u"性别"_s, u"读者部门"_s, u"应还日期"_s,
                              u"已续借次数"_s, u"续借日期"_s, u"是否归还"_s, u"归还日期"_s, u"归还时间"_s,
                              u"借出操作员"_s, u"归还操作员"_s};
    QStringList shown;
    for (int c : form->LoanListGrid->VisualColumns())
        if (form->LoanListGrid->ColumnVisible(c))
            shown << form->LoanListGrid->ColumnCaption(c);
    EXPECT_EQ(shown, columns);

    // F5, F6, F7 from anywhere in the window; the screen stays.
    scan(form->EditBookInput, u"B001"_s);
    const QList<std::tuple<Qt::Key, QString>> keys{
        {Qt::Key_F6, u"归还此书"_s}, {Qt::Key_F7, u"续借此书"_s}, {Qt::Key_F5, u"借出此书"_s}};
    for (const auto &[key, caption] : keys) {
        QTest::keyClick(form->EditReaderName, key);
        EXPECT_EQ(form->BtnSave->text(), caption);
        const int type = int(form->BusinessType);
        EXPECT_EQ(form->ImgBusinessType->pixmap().cacheKey(), BusinessTypePicture(type).cacheKey());
        EXPECT_EQ(form->ImgBusinessName->pixmap().cacheKey(), BusinessNamePicture(type).cacheKey());
        EXPECT_EQ(form->EditBookBarCode->text(), u"B001"_s);
    }
    EXPECT_TRUE(form->SetBusinessTypeLoan->isChecked());

    // The tab order.
    const QList<QWidget *> order{form->CboBookFindCate, form->EditBookInput, form->EditBookName,
                                 form->EditBookBarCode, form->EditISBNISSN, form->CboReaderFindCate,
                                 form->EditReaderInput, form->EditReaderName, form->EditCardID,
                                 form->EditReaderCate, form->BtnSave};
    const auto nextTabStop = [](QWidget *w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(w->window()) || !w->isEnabled());
        return w;
    };
    for (int i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ(nextTabStop(order[i]), order[i + 1]) << order[i]->objectName().toStdString();
}

// Alt with a letter runs the action that owns it and never types the
// letter into an input box, where it would spoil the next scan.
TEST_P(DeskWindowTest, AltLettersNeverTypeIntoTheInputBoxes)
{
    scan(form->EditBookInput, u"B001"_s);
    ASSERT_EQ(form->EditBookBarCode->text(), u"B001"_s);
    for (QLineEdit *box : {form->EditBookInput, form->EditReaderInput}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(box->text(), QString());
    }
    // Alt+Q clears the screen, and the focus goes back to the book box.
    QTest::keyClick(form->EditReaderInput, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(form->EditBookBarCode->text(), QString());
    EXPECT_EQ(form->EditReaderInput->text(), QString());
    EXPECT_EQ(focus(), form->EditBookInput);
    QTest::keyClicks(form->EditBookInput, u"B002"_s);
    EXPECT_EQ(form->EditBookInput->text(), u"B002"_s);
}

TEST_P(DeskWindowTest, ALoanLeavesTheReaderAndCancelKeepsTheScreen)
{
    TMessageRecorder answers(false);
    scan(form->EditBookInput, u"B001"_s);
    EXPECT_EQ(form->CurCopyID, copy1);
    EXPECT_EQ(form->EditBookName->text(), u"红楼梦"_s);
    EXPECT_TRUE(form->EditBookInput->text().isEmpty());
    EXPECT_EQ(focus(), form->EditReaderInput);  // no reader yet: nothing asked
    EXPECT_TRUE(answers.shown.isEmpty());

    scan(form->EditReaderInput, u"C001"_s);
    EXPECT_EQ(answers.texts(), QStringList{u"借出此书？"_s});
    // Cancelled: both stay, nothing written; asking again works.
    EXPECT_EQ(form->CurCopyID, copy1);
    EXPECT_EQ(form->EditReaderName->text(), u"张三"_s);
    EXPECT_EQ(lib->loanRows(), 0);
    answers.confirmAnswer = true;
    form->BtnSave->click();
    EXPECT_EQ(answers.texts().size(), 2);
    EXPECT_EQ(lib->state(copy1), u"借出"_s);
    EXPECT_EQ(lib->loanCount(book), 1);
    EXPECT_EQ(form->CurCopyID, 0);
    EXPECT_TRUE(form->EditBookName->text().isEmpty());
    EXPECT_EQ(form->CurReaderID, reader);
    EXPECT_EQ(form->EditCardID->text(), u"C001"_s);
    EXPECT_EQ(form->EditReaderCate->text(), u"类别1"_s);
    EXPECT_EQ(form->LoanListGrid->DataSet()->RecordCount(), 1);
    EXPECT_EQ(status(), u"共有记录：1 条"_s);
    EXPECT_EQ(focus(), form->EditBookInput);
    EXPECT_EQ(lib->value(u"SELECT LoanOperator FROM LoanList_tab"_s).toString(), u"desk1"_s);

    // The next book goes to the reader on screen at once.
    scan(form->EditBookInput, u"B002"_s);
    EXPECT_EQ(lib->state(copy2), u"借出"_s);
    EXPECT_EQ(status(), u"共有记录：2 条"_s);

    // Clear screen.
    form->LoanClearScreen->trigger();
    EXPECT_EQ(form->CurReaderID, 0);
    EXPECT_EQ(status(), u"共有记录：0 条"_s);
}

// A reader with a long list of loans sees the new one at once.
TEST_P(DeskWindowTest, ANewLoanShowsInALongList)
{
    TMessageRecorder answers(true);
    const int busy = lib->reader(u"王五"_s, u"C003"_s, lib->category(60));
    for (int i = 0; i < 40; ++i) {
        const int lent = lib->copy(book, u"L%1"_s.arg(i, 3, 10, QChar(u'0')), u"借出"_s);
        exec(u"INSERT INTO LoanList_tab(CopyID,BookID,ReaderID,LoanDate,IsReturn)"
             "VALUES(%1,%2,%3,'2026-12-01',0)"_s.arg(lent).arg(book).arg(busy));
    }
    scan(form->EditReaderInput, u"C003"_s);
    scan(form->EditBookInput, u"B001"_s);
    ASSERT_EQ(lib->openLoans(copy1), 1);
    TDataGrid *grid = form->LoanListGrid;
    ASSERT_EQ(grid->model()->rowCount(), 41);
    EXPECT_EQ(grid->DataSet()->FieldByName(u"CopyID"_s)->AsInteger(), copy1);
    const QRect row = grid->visualRect(grid->currentIndex());
    EXPECT_TRUE(grid->viewport()->rect().contains(row)) << row.y();
}

TEST_P(DeskWindowTest, ACopyThatIsOutBringsItsBorrower)
{
    ASSERT_EQ(LendCopy(db->conn(), copy1, other, u"x"_s), TDeskOutcome::Done);
    TMessageRecorder answers(true);
    scan(form->EditReaderInput, u"C001"_s);  // 张三 first
    EXPECT_EQ(form->CurReaderID, reader);
    // In loan mode: the borrower replaces the reader, and the loan fails.
    scan(form->EditBookInput, u"B001"_s);
    EXPECT_EQ(answers.texts(), (QStringList{u"借出此书？"_s, u"该书刊为不可借状态。"_s}));
    EXPECT_EQ(form->CurReaderID, other);
    EXPECT_EQ(form->EditReaderName->text(), u"李四"_s);
    EXPECT_EQ(form->CurCopyID, copy1);
    EXPECT_EQ(lib->loanRows(), 1);

    // Return mode with the book alone: the borrower comes and the question
    // follows at once; afterwards the screen is empty.
    form->LoanClearScreen->trigger();
    answers.shown.clear();
    form->SetBusinessTypeReturn->trigger();
    scan(form->EditBookInput, u"B001"_s);
    EXPECT_EQ(answers.texts(), QStringList{u"归还此书？"_s});
    EXPECT_EQ(lib->state(copy1), u"可借"_s);
    EXPECT_EQ(lib->loanCount(book), 0);
    EXPECT_EQ(form->CurCopyID, 0);
    EXPECT_EQ(form->CurReaderID, 0);
    EXPECT_EQ(focus(), form->EditBookInput);

    // A renewal of a copy not lent is refused and leaves the screen.
    answers.shown.clear();
    form->SetBusinessTypeReloan->trigger();
    scan(form->EditReaderInput, u"C001"_s);
    scan(form->EditBookInput, u"B001"_s);
    EXPECT_EQ(answers.texts(), (QStringList{u"续借此书？"_s, u"该读者未借阅该书刊。"_s}));
    EXPECT_EQ(form->CurCopyID, copy1);
    EXPECT_EQ(form->CurReaderID, reader);
}

TEST_P(DeskWindowTest, LookupListsTakeOneRowAndEscLeaves)
{
    TMessageRecorder answers(false);
    QList<int> listed;
    TModalAnswer lists([&](QDialog &dialog) {
        auto *dropDown = dynamic_cast<TDropDownForm *>(&dialog);
        EXPECT_NE(dropDown, nullptr);
        listed << dropDown->DataGrid->DataSet()->RecordCount();
        QTest::keyClick(dropDown->DataGrid, Qt::Key_Escape);
        return dialog.result();
    });
    // Two copies match the title: a list; Esc leaves it and nothing changes.
    form->CboBookFindCate->setCurrentIndex(1);
    scan(form->EditBookInput, u"楼梦"_s);
    EXPECT_EQ(listed, QList<int>{2});
    EXPECT_EQ(form->CurCopyID, 0);
    EXPECT_EQ(form->EditBookInput->text(), u"楼梦"_s);
    // A part of the barcode matches nothing: an empty list.
    form->EditBookInput->clear();
    form->CboBookFindCate->setCurrentIndex(0);
    scan(form->EditBookInput, u"B00"_s);
    EXPECT_EQ(listed, (QList<int>{2, 0}));
    // One reader by a part of the name: taken without a list.
    form->CboReaderFindCate->setCurrentIndex(1);
    scan(form->EditReaderInput, u"李"_s);
    EXPECT_EQ(form->CurReaderID, other);
    EXPECT_EQ(listed.size(), 2);
    // An empty book box with exactly one copy in the library takes it.
    db->conn().Execute(u"DELETE FROM Copies_tab WHERE CopyID = ?"_s, {copy2});
    form->EditBookInput->clear();
    scan(form->EditBookInput, {});
    EXPECT_EQ(form->CurCopyID, copy1);
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(answers.texts(), QStringList{u"借出此书？"_s});
}

TEST_P(DeskWindowTest, TheReadersPhotoOrItsPlaceholder)
{
    QImage photo(40, 50, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    db->conn().Execute(u"INSERT INTO Pictures_tab(PictureCate,JoinID,PicContent)VALUES('Reader',?,?)"_s,
                       {other, PictureToBmp(photo)});
    const QList<std::tuple<QString, bool>> cases{{u"C002"_s, true}, {u"C001"_s, false}};
    for (const auto &[card, hasPhoto] : cases) {
        scan(form->EditReaderInput, card);
        EXPECT_EQ(form->ImgReader->isVisible(), hasPhoto) << card.toStdString();
        EXPECT_EQ(form->LblNoPhoto->isVisible(), !hasPhoto) << card.toStdString();
        EXPECT_EQ(form->ImgReader->HasPicture(), hasPhoto) << card.toStdString();
    }
}

TEST_P(DeskWindowTest, AScanElsewhereInTheDeskGoesToTheBookBox)
{
    TMessageRecorder answers(false);
    const int copy3 = lib->copy(book, u"IS01"_s);
    // The focus is on the book search field's list, whose items a typed
    // "I" would choose from ("ISBN/ISSN"): the scan reaches the book box,
    // and the list keeps its choice.
    form->CboBookFindCate->setFocus();
    scan(form->CboBookFindCate, u"IS01"_s);
    EXPECT_EQ(form->CboBookFindCate->currentText(), u"书刊条码"_s);
    EXPECT_EQ(form->CurCopyID, copy3);
    EXPECT_EQ(form->EditBookBarCode->text(), u"IS01"_s);
}

TEST_P(DeskWindowTest, RegisteredAsCode31)
{
    RegisterFunctionWindows();
    const TWindowFactory factory = FunctionWindowFactory(31);
    ASSERT_TRUE(factory);
    std::unique_ptr<QWidget> window(factory());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(dynamic_cast<TLoanAndReturnForm *>(window.get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeskWindowTest, BothKinds, KindName);

// A barcode scanner and a person at the desk, with the program's real
// message boxes. The scanner types one keystroke per turn of the event loop
// (far quicker than any hand) into whatever has the keyboard: the list or
// box in front, else the focused box. The person answers a box or closes a
// list only after looking at it for a while.
class DeskScannerTest : public DeskWindowTest
{
protected:
    void SetUp() override
    {
        DeskWindowTest::SetUp();
        if (IsSkipped())
            return;
        m_previous = SetMessagePresenter({});
        InstallMessageBoxes();
        m_realWindows = std::make_unique<TModalAnswer>(TModalHandler{});
        QObject::connect(&m_keys, &QTimer::timeout, [this] { typeNext(); });
        m_keys.start(0);
        QObject::connect(&m_eyes, &QTimer::timeout, [this] { look(); });
        m_eyes.start(10);
    }
    void TearDown() override
    {
        m_keys.stop();
        m_eyes.stop();
        if (!IsSkipped())
            SetMessagePresenter(m_previous);
        m_realWindows.reset();
        DeskWindowTest::TearDown();
    }

    // Queues a scan: the code and Enter (twice for a scanner set to send
    // both line ends).
    void scanCode(const QString &code, int enters = 1)
    {
        for (QChar c : code)
            m_queue.append({c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown, QString(c)});
        for (int i = 0; i < enters; ++i)
            m_queue.append({Qt::Key_Return, u"\r"_s});
    }
    // Runs the event loop until the scanner is done and nothing is in
    // front of the desk for a moment.
    void settle()
    {
        QElapsedTimer t;
        t.start();
        int quiet = 0;
        while (t.elapsed() < 20000 && quiet < 20) {
            QTest::qWait(10);
            quiet = m_queue.isEmpty() && !QApplication::activeModalWidget()
                            && !QApplication::activePopupWidget()
                        ? quiet + 1
                        : 0;
        }
    }

    // What the person saw and did: "box:text" answered with Enter, "list"
    // closed with Esc.
    QStringList seen;

private:
    static QWidget *front()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        return QApplication::activeModalWidget();
    }

    void typeNext()
    {
        if (m_queue.isEmpty())
            return;
        const auto [key, text] = m_queue.takeFirst();
        QWidget *target = front();
        if (target && target->focusWidget())
            target = target->focusWidget();
        if (!target)
            target = QApplication::focusWidget();
        if (!target)
            target = form->EditBookInput;
        // Posted, as the keyboard's events are: the one that starts a lookup
        // returns here at once, and the next keystroke comes while the
        // lookup's question or list is up.
        QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }

    void look()
    {
        QWidget *w = front();
        if (!w || w == form.get()) {
            m_since.invalidate();
            return;
        }
        if (w != m_lookingAt) {
            m_lookingAt = w;
            m_since.start();
            return;
        }
        if (m_since.elapsed() < 400)
            return;
        m_since.invalidate();
        m_lookingAt = nullptr;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen << u"box:"_s + box->text();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        } else if (auto *list = qobject_cast<TDropDownForm *>(w)) {
            seen << u"list"_s;
            QTest::keyClick(list->DataGrid, Qt::Key_Escape);
        }
    }

    QList<std::pair<Qt::Key, QString>> m_queue;
    QTimer m_keys, m_eyes;
    QPointer<QWidget> m_lookingAt;
    QElapsedTimer m_since;
    TMessagePresenter m_previous;
    std::unique_ptr<TModalAnswer> m_realWindows;
};

TEST_P(DeskScannerTest, ScansDuringAQuestionWaitForIt)
{
    // A book, a card, and the next book at once: it arrives while the
    // first one's question is up.
    scanCode(u"B001"_s);
    scanCode(u"C001"_s);
    scanCode(u"B002"_s);
    settle();
    EXPECT_EQ(seen, (QStringList{u"box:借出此书？"_s, u"box:借出此书？"_s}));
    EXPECT_EQ(lib->state(copy1), u"借出"_s);
    EXPECT_EQ(lib->state(copy2), u"借出"_s);
    EXPECT_EQ(form->CurReaderID, reader);
    EXPECT_TRUE(form->EditBookInput->text().isEmpty());
    EXPECT_TRUE(form->EditReaderInput->text().isEmpty());
    EXPECT_TRUE(form->ScanGuard()->HeldText().isEmpty());
}

TEST_P(DeskScannerTest, ASecondLineEndDoesNotAnswerTheQuestion)
{
    form->SetBusinessTypeReturn->trigger();
    ASSERT_EQ(LendCopy(db->conn(), copy1, reader, u"x"_s), TDeskOutcome::Done);
    // The return question opens at the first Enter; the second follows at
    // once and must not answer it.
    scanCode(u"B001"_s, 2);
    settle();
    EXPECT_EQ(seen, QStringList{u"box:归还此书？"_s});
    EXPECT_EQ(lib->state(copy1), u"可借"_s);
    EXPECT_EQ(form->CurCopyID, 0);
}

TEST_P(DeskScannerTest, ScansDuringAWarningOrAListAreTypedAfterwards)
{
    // A copy that is out: its borrower comes, the loan is refused, and the
    // next scan arrives during the question and the warning.
    ASSERT_EQ(LendCopy(db->conn(), copy1, other, u"x"_s), TDeskOutcome::Done);
    scanCode(u"B001"_s);
    scanCode(u"B002"_s);
    settle();
    EXPECT_EQ(seen, (QStringList{u"box:借出此书？"_s, u"box:该书刊为不可借状态。"_s, u"box:借出此书？"_s}));
    // B002 went to the borrower B001 brought.
    EXPECT_EQ(lib->count(u"SELECT ReaderID FROM LoanList_tab WHERE IsReturn = 0 AND CopyID = ?"_s, {copy2}), other);

    // A list is up: a scan neither searches in it nor picks from it, and
    // reaches the book box whole once the list is closed.
    seen.clear();
    form->LoanClearScreen->trigger();
    form->CboBookFindCate->setCurrentIndex(1);
    scanCode(u"红楼"_s);
    scanCode(u"B9"_s);
    settle();
    EXPECT_EQ(seen, (QStringList{u"list"_s, u"list"_s}));  // the title's copies, then nothing named "B9"
    EXPECT_EQ(form->CurCopyID, 0);
    EXPECT_EQ(form->EditBookInput->text(), u"B9"_s);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeskScannerTest, BothKinds, KindName);



} // namespace
