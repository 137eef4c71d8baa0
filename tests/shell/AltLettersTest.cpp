// Every window of the staff program, shown as the librarian sees it: no two
// of its visible controls answer the same Alt letter. A shared letter only
// moves the focus between the two (or, on a toolbar, does nothing at all),
// and the letter may end up typed into the box that has the focus.

#include "ShellFixture.h"

#include "support/AltLetters.h"

#include "catalogue/BookFindFrm.h"
#include "catalogue/BooksEditFrm.h"
#include "data/Schema.h"
#include "forms/CustomColumnFrm.h"
#include "forms/DataGrid.h"
#include "forms/DropDownFrm.h"
#include "forms/FatherFrm.h"
#include "forms/GridFindFrm.h"
#include "forms/GridOutputFrm.h"
#include "forms/HelpFrm.h"
#include "forms/QLDBFilterFrm.h"
#include "readers/PicCaptureFrm.h"
#include "readers/PicPreviewFrm.h"
#include "readers/ReadersEditFrm.h"
#include "shell/AboutFrm.h"
#include "shell/ExitFrm.h"
#include "shell/FunctionRegistry.h"
#include "shell/FunctionWindows.h"
#include "shell/GuideFrm.h"
#include "shell/InputDialogFrm.h"
#include "shell/LockScreenFrm.h"
#include "shell/LoginFrm.h"
#include "shell/MainFrm.h"
#include "shell/ModPwdFrm.h"
#include "shell/PwdInputFrm.h"
#include "shell/UserAccFrm.h"
#include "shell/UserNameCombo.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

class AltLettersTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped())
            return;
        RegisterFunctionWindows();
        addUser(u"Admin"_s, u"管理员"_s);
        addUser(u"lib01"_s, u"李明"_s);
        loginAs(u"Admin"_s);
    }

    // Shows the window, notes its clashes and its name.
    void check(QWidget &window)
    {
        window.show();
        QCoreApplication::processEvents();
        seen.append(window.objectName());
        clashes += AltLetterClashes(&window);
    }

    // Every window opened modally meanwhile is checked and closed; an
    // editor first opens the windows it opens itself.
    int answer(QDialog &d)
    {
        check(d);
        if (auto *books = qobject_cast<TBooksEditForm *>(&d)) {
            books->ActAddCopy->trigger();
            books->BtnFind->click();
        }
        return int(QDialog::Rejected);
    }

    QStringList seen;
    QStringList clashes;
};

TEST_P(AltLettersTest, NoTwoControlsOfAWindowShareAnAltLetter)
{
    TMessageRecorder messages(false);
    TModalAnswer answers([this](QDialog &d) { return answer(d); });

    // The function windows, and the editors their "新增" actions open.
    for (const Schema::FunctionInfo &f : Schema::Functions()) {
        const TWindowFactory make = FunctionWindowFactory(f.code);
        if (!make)
            continue;
        SCOPED_TRACE(f.code);
        std::unique_ptr<QWidget> window(make());
        check(*window);
        if (auto *form = qobject_cast<TFatherForm *>(window.get()))
            for (auto *action : form->ActionFun->findChildren<QAction *>())
                if (action->objectName().endsWith(u"Add"_s) && action->isVisible() && action->isEnabled())
                    action->trigger();
        window->close();
    }

    // The windows of the main window, which starts with the login.
    {
        TModalAnswer login([this](QDialog &d) {
            check(d);
            if (auto *form = qobject_cast<TLoginForm *>(&d)) {
                form->CboUserName->setEditText(u"Admin"_s);
                form->BtnLogin->click();
            }
            return d.result();
        });
        TMainForm main;
        check(main);
        QCoreApplication::processEvents();
    }
    const QList<std::function<QWidget *()>> dialogs{
        [] { return new TAboutForm; },
        [] { return new TGuideForm; },
        [] { return new TExitForm; },
        [] { return new TInputDialogForm; },
        [] { return new TLockScreenForm; },
        [] { return new TPwdInputForm; },
        [] { return new TModPwdForm; },
        [] { return new TLoginForm; },
        [] { return new TCustomColumnForm; },
        [] { return new TGridOutputForm; },
        [] { return new TQLDBFilterForm; },
        [] { return new TPicCaptureForm(QImage(320, 240, QImage::Format_RGB32)); },
        [] { return new TPicPreviewForm(QImage(320, 240, QImage::Format_RGB32)); },
        [this] {
            dm->UserQuery->SetSQL(u"SELECT * FROM Users_tab WHERE UserCode='lib01'"_s);
            dm->UserQuery->Open();
            return new TUserAccForm;
        },
        [this] {
            dm->ReadersQuery->Open();
            dm->ReadersQuery->Append();
            return new TReadersEditForm;
        },
        [this] {
            dm->BooksQuery->Open();
            dm->BooksQuery->Append();
            auto *editor = new TBooksEditForm;
            editor->show();
            editor->ActAddCopy->trigger();  // the copy editor
            return editor;
        },
        [this] { return new TDropDownForm(dm->PublishersQuery); },
    };
    for (const auto &make : dialogs) {
        std::unique_ptr<QWidget> window(make());
        check(*window);
        window->close();
    }
    {
        TBooksEditForm owner;
        TBookFindForm find(&owner);
        check(find);
        dm->BooksQuery->Cancel();
    }
    dm->ReadersQuery->Cancel();
    {
        std::unique_ptr<QWidget> list(FunctionWindowFactory(12)());
        TGridFindForm find(qobject_cast<TFatherForm *>(list.get())->FindFirstGrid());
        check(find);
    }
    check(*THelpForm::Instance());
    THelpForm::Instance()->close();

    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(u'\n').toStdString();
    // The check reached the editors and dialogs it means to.
    for (const QString &name : {u"BooksEditForm"_s, u"CopyEditForm"_s, u"BookFindForm"_s,
                                u"ReadersEditForm"_s, u"UserEditForm"_s, u"LoanAndReturnForm"_s,
                                u"MainForm"_s, u"LoginForm"_s})
        EXPECT_TRUE(seen.contains(name)) << name.toStdString() << " in " << seen.join(u' ').toStdString();
}

// The check itself: a letter claimed twice is named with the window and
// both controls; pages of one tab widget may share a letter.
TEST_P(AltLettersTest, TheCheckNamesTheWindowAndBothControls)
{
    QDialog window;
    window.setObjectName(u"Sample"_s);
    window.setWindowTitle(u"示例"_s);
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QLineEdit(&window);
    box->setObjectName(u"EditName"_s);
    auto *label = new QLabel(u"名称(&N)："_s, &window);
    label->setBuddy(box);
    auto *button = new QPushButton(u"新增(&N)"_s, &window);
    button->setObjectName(u"BtnNew"_s);
    auto *hidden = new QPushButton(u"删除(&N)"_s, &window);
    hidden->hide();
    auto *tabs = new QTabWidget(&window);
    for (const QString &caption : {u"第一页(&P)"_s, u"第二页(&Q)"_s}) {
        auto *page = new QWidget;
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(new QPushButton(u"确定(&O)"_s, page));
        tabs->addTab(page, caption);
    }
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(box),
                       static_cast<QWidget *>(button), static_cast<QWidget *>(hidden),
                       static_cast<QWidget *>(tabs)})
        layout->addWidget(w);
    window.show();
    EXPECT_EQ(AltLetterClashes(&window),
              QStringList{u"Sample \"示例\": Alt+N is claimed by \"名称(&N)：\" (label of EditName) and "
                          "\"新增(&N)\" (button BtnNew)"_s});
    tabs->setTabText(1, u"第二页(&O)"_s);
    // The second tab against the button of each page, beside the first clash.
    EXPECT_EQ(AltLetterClashes(&window).size(), 3);
}

// The letters do not depend on the kind of database.
INSTANTIATE_TEST_SUITE_P(SQLite, AltLettersTest, ::testing::Values(DatabaseKind::SQLite), KindName);

} // namespace
