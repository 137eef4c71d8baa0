// The main window on both kinds: the login sequence and its log, following
// home-page links with and without rights, OpenFunctionWindow with every
// right, F9 from anywhere, and leaving the program.

#include "ShellFixture.h"

#include "forms/DesktopHelpers.h"
#include "forms/FunctionWindow.h"
#include "forms/HelpFrm.h"
#include "shell/AboutFrm.h"
#include "shell/ExitFrm.h"
#include "shell/FunctionRegistry.h"
#include "shell/HomePage.h"
#include "shell/LockScreenFrm.h"
#include "shell/LoginFrm.h"
#include "shell/MainFrm.h"
#include "shell/ModPwdFrm.h"
#include "shell/ParFrm.h"
#include "shell/PowerControl.h"
#include "shell/PwdInputFrm.h"
#include "shell/Rights.h"
#include "shell/UserNameCombo.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>

namespace {

// A function window with an action of every right tag.
class TTaggedForm : public QDialog
{
public:
    // Builds one action for each kind of right tag. Always has no tag property at all, Zero
    // carries tag 0, and Operate and Print carry the operate and print tags. The rights test
    // expects only the last two to be hidden or disabled by missing rights.
    TTaggedForm()
    {
        // The object name is what FollowingLinks and the backup-command test record to tell which
        // window came up.
        setObjectName(u"TaggedForm"_s);
        // OpenFunctionWindow logs this title on opening. The rights test renames the window before
        // closing to show that the closing entry uses the title at close time.
        setWindowTitle(u"书刊信息维护"_s);
        Always = new QAction(u"关闭"_s, this);
        Zero = new QAction(u"查询"_s, this);
        Zero->setProperty(RightTagProperty, 0);
        Operate = new QAction(u"新增"_s, this);
        Operate->setProperty(RightTagProperty, OperateRightTag);
        Print = new QAction(u"打印"_s, this);
        Print->setProperty(RightTagProperty, PrintRightTag);
    }
    QAction *Always;
    QAction *Zero;
    QAction *Operate;
    QAction *Print;
};

// Each test gets a fresh main window, and function 11 opens TTaggedForm for the length of the
// test.
class MainFormTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // When the fixture skips the current database kind, nothing is registered and no main
        // window is made.
        if (IsSkipped())
            return;
        // RegisterFunctionWindow returns the factory it replaces. It is kept in previous so
        // TearDown can put it back, the same way FollowingLinks restores function 55.
        previous = RegisterFunctionWindow(11, MakeWindowFactory<TTaggedForm>());
        form = std::make_unique<TMainForm>();
    }
    void TearDown() override
    {
        // The main window is destroyed first. Then function 11 gets its earlier factory back and
        // the power requester is emptied, so later tests see neither TTaggedForm nor a recording
        // requester.
        form.reset();
        RegisterFunctionWindow(11, previous);
        SetPowerRequester({});
        ShellTest::TearDown();
    }

    // Logs in through the real login window.
    void loginThroughWindow(const QString &user, const QString &pwd)
    {
        // Answers the login window while it is modal. It types the code and password, clicks the
        // login button and returns the window's own result, so a refused login stays refused.
        TModalAnswer answer([&](QDialog &d) {
            auto &login = static_cast<TLoginForm &>(d);
            login.CboUserName->setEditText(user);
            login.EditPwd->setText(pwd);
            login.BtnLogin->click();
            return login.result();
        });
        // Triggering the menu action runs the whole login sequence: the login window, the log
        // entry, the rights and the home page.
        form->SystemLogin->trigger();
    }

    TWindowFactory previous;
    std::unique_ptr<TMainForm> form;
};

// A user code left over from an earlier test must not count as a login. Creating the main window
// leaves nobody logged in, with UserID -1.
TEST_P(MainFormTest, CreationSetsTitleStatusAndNobodyLoggedIn)
{
    form.reset();
    // The spaces around the system name are kept, both in the window title and in the application
    // title.
    exec(u"INSERT INTO Par_tab(SystemName)VALUES('  阳光小学图书室 ')"_s);
    CurrentUser().UserCode = u"left over"_s;
    form = std::make_unique<TMainForm>();
    EXPECT_EQ(form->windowTitle(), u"  阳光小学图书室 "_s);
    EXPECT_EQ(GetApplicationTitle(), u"  阳光小学图书室 "_s);
    EXPECT_FALSE(CurrentUser().LoggedIn());
    EXPECT_EQ(CurrentUser().UserID, -1);
    // The status text names the database kind. For PostgreSQL it adds the server after an at sign.
    const QString expected =
        GetParam() == DatabaseKind::SQLite
            ? u"数据库：SQLite - "_s + dm->DatabaseName
            : u"数据库：PostgreSQL - %1 - @%2"_s.arg(dm->DatabaseName, dm->DatabaseServer);
    EXPECT_EQ(form->StatusText(), expected);
    // F9 is the shortcut of the lock-screen action, which the F9 test relies on.
    EXPECT_EQ(form->ToolsLockScreen->shortcut(), QKeySequence(Qt::Key_F9));
}

// A successful login writes one entry in the form window|operation|code|name. It also opens the
// rights query with the SQL built for the current user and loads the home page from its temporary
// file, greeting the user by code.
TEST_P(MainFormTest, LoginSequenceLogsLoadsRightsAndShowsTheHomePage)
{
    addUser(u"lib01"_s, u"李明"_s);
    addUser(u"Admin"_s, u"管理员"_s);
    loginThroughWindow(u"lib01"_s, u""_s);
    EXPECT_EQ(logEntries(), (QStringList{u"进入系统|打开|lib01|李明"_s}));
    EXPECT_TRUE(dm->AccQuery->Active());
    EXPECT_EQ(dm->AccQuery->SQL(), AccQuerySQL(CurrentUser()));
    EXPECT_EQ(form->WBPage->source(), QUrl::fromLocalFile(HomePageTempPath()));
    EXPECT_TRUE(form->WBPage->toPlainText().contains(u"您好，lib01。"_s));

    // A new login reloads rights and page, and is logged again.
    loginThroughWindow(u"Admin"_s, u""_s);
    // Each login adds exactly one entry, and the second one names the new user.
    EXPECT_EQ(logEntries().size(), 2);
    EXPECT_EQ(logEntries().last(), u"进入系统|打开|Admin|管理员"_s);
    EXPECT_TRUE(form->WBPage->toPlainText().contains(u"您好，Admin。"_s));
    // The rights query was reopened for Admin and holds 15 rows.
    EXPECT_EQ(dm->AccQuery->RecordCount(), 15);
}

// Cancelling the very first login ends the program. Termination is requested, the entry is written
// with the guest placeholder as both code and name, and the home page asks the user to log in
// first.
TEST_P(MainFormTest, CancelledFirstLoginIsLoggedAsGuestAndEndsTheProgram)
{
    {
        // The answer lives only in this block, so the checks below run with no window answerer in
        // place.
        TModalAnswer answer([](QDialog &) { return int(QDialog::Rejected); });
        form->SystemLogin->trigger();
    }
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(logEntries(), (QStringList{u"进入系统|打开|<游客>|<游客>"_s}));
    EXPECT_TRUE(form->WBPage->toPlainText().contains(u"请先登录"_s));
}

// One case of the rights test: the three rights as stored, whether a rights row exists at all,
// whether the window should open, and whether the operate and print actions stay usable.
struct RightsCase {
    const char *name;
    QVariant open, operate, print;  // null: NULL in the rights row
    bool row;                       // false: no rights row at all
    bool shown;
    bool operateVisible, printVisible;
};

TEST_P(MainFormTest, OpenFunctionWindowHonoursEveryRight)
{
    // A default QVariant is written as NULL into the rights columns.
    const QVariant null;
    // Both a missing row and NULL rights behave as full rights. Only a false open right stops the
    // window from showing, and then the action checks inside the answer never run.
    const QList<RightsCase> cases = {
        {"all rights", true, true, true, true, true, true, true},
        {"no open right", false, true, true, true, false, false, false},
        {"no operate right", true, false, true, true, true, false, true},
        {"no print right", true, true, false, true, true, true, false},
        {"NULL rights count as granted", null, null, null, true, true, true, true},
        {"no rights row", null, null, null, false, true, true, true},
    };
    const int id = addUser(u"lib01"_s, u"李明"_s);
    loginAs(u"lib01"_s);
    for (const RightsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Rights and log are emptied each round, so every case starts alike and logEntries holds
        // only this case's entries.
        exec(u"DELETE FROM UserAccredit_tab"_s);
        exec(u"DELETE FROM UserLog_tab"_s);
        if (c.row)
            grant(id, 11, c.open, c.operate, c.print);
        // The rights query is reopened after each grant, because OpenFunctionWindow reads the
        // rights from it.
        OpenAccTable();
        bool shown = false;
        {
            // Runs while the window is modal. At that point the opening entry is already written
            // and the tagged actions have already been shown or hidden.
            TModalAnswer answer([&](QDialog &d) {
                auto &w = static_cast<TTaggedForm &>(d);
                shown = true;
                EXPECT_TRUE(w.Always->isVisible() && w.Always->isEnabled());
                EXPECT_TRUE(w.Zero->isVisible() && w.Zero->isEnabled());
                EXPECT_EQ(w.Operate->isVisible(), c.operateVisible);
                EXPECT_EQ(w.Operate->isEnabled(), c.operateVisible);
                // A hidden operate action must also be reported by IsRightHidden, and a visible
                // one must not.
                EXPECT_EQ(IsRightHidden(w.Operate), !c.operateVisible);
                EXPECT_EQ(w.Print->isVisible(), c.printVisible);
                EXPECT_EQ(w.Print->isEnabled(), c.printVisible);
                EXPECT_EQ(logEntries(), (QStringList{u"书刊信息维护|打开|lib01|李明"_s}));
                // Renaming the window here shows up in the closing log entry, which must carry the
                // new title.
                w.setWindowTitle(u"书刊信息维护(3)"_s);
                return int(QDialog::Accepted);
            });
            // Without the open right no window is shown, the call returns Rejected and nothing is
            // logged.
            const int result = OpenFunctionWindow(FunctionWindowFactory(11), 11);
            EXPECT_EQ(result, c.shown ? QDialog::Accepted : QDialog::Rejected);
        }
        EXPECT_EQ(shown, c.shown);
        const QStringList expected =
            c.shown ? QStringList{u"书刊信息维护|打开|lib01|李明"_s, u"书刊信息维护(3)|关闭|lib01|李明"_s}
                    : QStringList{};
        EXPECT_EQ(logEntries(), expected);
    }
}

// Home-page links carry the function code after '#'. The test expects nothing to open and no
// message to appear for a link without the open right, without a rights row, with an unknown code
// or with no page at all.
TEST_P(MainFormTest, FollowingLinks)
{
    const int id = addUser(u"lib01"_s, u"李明"_s);
    addUser(u"Admin"_s, u"管理员"_s);
    grant(id, 11, true, true, true);
    grant(id, 54, false, true, true);
    const QString page = u"file:///opt/Vellumark/Resources/HomePageTemp.html"_s;

    QStringList opened;
    // Every modal window is recorded by object name and rejected at once, so each follow returns
    // the windows it opened.
    TModalAnswer answer([&](QDialog &d) {
        opened.append(d.objectName());
        return int(QDialog::Rejected);
    });
    TMessageRecorder messages;
    // Clears both recorders, follows one address and returns the windows opened by it.
    const auto follow = [&](const QString &address) {
        opened.clear();
        messages.shown.clear();
        form->FollowLink(QUrl(address));
        return opened;
    };

    loginAs(u"lib01"_s);
    OpenAccTable();
    EXPECT_EQ(follow(page + u"#11"_s), (QStringList{u"TaggedForm"_s}));
    EXPECT_TRUE(follow(page + u"#54"_s).isEmpty());  // IsOpen false: silently nothing
    EXPECT_TRUE(follow(page + u"#12"_s).isEmpty());  // no rights row
    EXPECT_TRUE(follow(page + u"#99"_s).isEmpty());
    EXPECT_TRUE(follow(u"#top"_s).isEmpty());
    EXPECT_TRUE(follow(page + u"#55"_s).isEmpty());  // the advanced tools: no rights row
    EXPECT_TRUE(messages.shown.isEmpty());  // without the right, not even "not yet"

    loginAs(u"Admin"_s);
    OpenAccTable();
    // Admin has no rights rows, yet functions 54 and 55 open for it.
    EXPECT_EQ(follow(page + u"#54"_s), (QStringList{u"ParForm"_s}));
    EXPECT_TRUE(follow(page + u"#99"_s).isEmpty());  // a number that is no function
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(follow(page + u"#55"_s), (QStringList{u"AdvManForm"_s}));
    // An empty factory leaves function 55 without a window. The replaced factory is kept and
    // restored after the check.
    const TWindowFactory advMan = RegisterFunctionWindow(55, {});
    EXPECT_TRUE(follow(page + u"#55"_s).isEmpty());  // a function without a window says so
    // Only here, with the right but without a window, does a message appear.
    EXPECT_EQ(messages.texts(), (QStringList{u"该功能尚未提供。"_s}));
    RegisterFunctionWindow(55, advMan);
    EXPECT_TRUE(follow(page).isEmpty());             // an address without a code
    EXPECT_TRUE(messages.shown.isEmpty());
    // Each window that opened logs an opening and a closing under its own title. Refused links log
    // nothing.
    EXPECT_EQ(logEntries(), (QStringList{u"书刊信息维护|打开|lib01|李明"_s,
                                         u"书刊信息维护|关闭|lib01|李明"_s,
                                         u"系统参数设置|打开|Admin|管理员"_s,
                                         u"系统参数设置|关闭|Admin|管理员"_s,
                                         u"高级管理工具|打开|Admin|管理员"_s,
                                         u"高级管理工具|关闭|Admin|管理员"_s}));
}

// A menu command whose named window has no factory shows a message instead of a window. Once a
// factory is registered, the same command opens the window with no message.
TEST_P(MainFormTest, MenuCommandWithoutItsWindowSaysSo)
{
    addUser(u"Admin"_s, u"管理员"_s);
    loginAs(u"Admin"_s);
    OpenAccTable();
    // Admin must have the backup command enabled, or triggering it would prove nothing.
    ASSERT_TRUE(form->ToolsBackupDB->isEnabled());
    // The factory in place before the test is kept and put back once both triggers have run.
    const TWindowFactory backup = RegisterNamedWindow(u"TBackupDBForm"_s, {});
    {
        TMessageRecorder messages;
        form->ToolsBackupDB->trigger();
        EXPECT_EQ(messages.texts(), (QStringList{u"该功能尚未提供。"_s}));
    }
    RegisterNamedWindow(u"TBackupDBForm"_s, MakeWindowFactory<TTaggedForm>());
    QStringList opened;
    {
        TMessageRecorder messages;
        TModalAnswer answer([&](QDialog &d) {
            opened.append(d.objectName());
            return int(QDialog::Rejected);
        });
        form->ToolsBackupDB->trigger();
        EXPECT_TRUE(messages.shown.isEmpty());
    }
    RegisterNamedWindow(u"TBackupDBForm"_s, backup);
    EXPECT_EQ(opened, (QStringList{u"TaggedForm"_s}));
}

TEST_P(MainFormTest, HelpWindowNeverOwnsAFunctionWindow)
{
    // The help window follows modal windows; owning one would make it its
    // own grandparent at the next F1.
    ShowHelpTopic(u"SysIntro.html"_s);
    THelpForm *help = THelpForm::Instance();
    // The help window is made the active window, which a newly opened function window could
    // otherwise take as its owner.
    QApplication::setActiveWindow(help);
    ASSERT_EQ(QApplication::activeWindow(), help);
    QWidget *owner = help;
    TModalAnswer answer([&](QDialog &d) {
        owner = d.parentWidget();
        return int(QDialog::Rejected);
    });
    OpenFunctionWindow<TModPwdForm>(-1);
    // The function window must come up with no parent at all.
    EXPECT_EQ(owner, nullptr);
    help->close();
}

// The password change opens like any function window. It shows the logged-in user's code and logs
// both its opening and its closing under its own title.
TEST_P(MainFormTest, PasswordChangeIsAnEditWindowWithItsLog)
{
    addUser(u"Admin"_s, u"管理员"_s);
    loginAs(u"Admin"_s);
    OpenAccTable();
    TModalAnswer answer([](QDialog &d) {
        auto &w = static_cast<TModPwdForm &>(d);
        EXPECT_EQ(w.EditUserCode->text(), u"Admin"_s);
        return int(QDialog::Rejected);
    });
    form->SystemModPwd->trigger();
    EXPECT_EQ(logEntries(), (QStringList{u"修改密码|打开|Admin|管理员"_s,
                                         u"修改密码|关闭|Admin|管理员"_s}));
}

// F9 locks the screen from the main window and from over a modal window. Locking shows the lock
// screen and then a password prompt, and another F9 while either is up opens nothing more.
TEST_P(MainFormTest, F9LocksFromEveryWindowButNotTwiceNorBeforeLogin)
{
    // The user has an empty password, so clicking OK in the prompt with nothing typed unlocks the
    // screen.
    addUser(u"lib01"_s, u"李明"_s, u""_s);

    // Before the first login F9 does nothing (an unexpected window would fail).
    QTest::keyClick(form->WBPage, Qt::Key_F9);

    loginAs(u"lib01"_s);
    QStringList shown;
    // Each modal window is recorded. The about box presses F9 over itself, while the lock screen
    // and the prompt press F9 again and then go on to unlock.
    TModalAnswer answer([&](QDialog &d) {
        shown.append(d.objectName());
        if (auto *about = qobject_cast<TAboutForm *>(&d)) {
            QTest::keyClick(about->BtnOK, Qt::Key_F9);  // over a modal window
            return int(QDialog::Accepted);
        }
        if (auto *lock = qobject_cast<TLockScreenForm *>(&d)) {
            QTest::keyClick(lock, Qt::Key_F9);  // already locked: nothing
            lock->RequestUnlock();
            return lock->result();
        }
        if (auto *prompt = qobject_cast<TPwdInputForm *>(&d)) {
            QTest::keyClick(prompt->EditPwd, Qt::Key_F9);  // the prompt is up: nothing
            prompt->BtnOK->click();
            return prompt->result();
        }
        return int(QDialog::Rejected);
    });

    QTest::keyClick(form->WBPage, Qt::Key_F9);
    // From the main window exactly two windows come up: the lock screen, then its prompt.
    EXPECT_EQ(shown, (QStringList{u"LockScreenForm"_s, u"PwdInputForm"_s}));

    shown.clear();
    form->HelpAbout->trigger();
    // From over the about box the same two follow it. Afterwards the screen is no longer locked
    // and the same user is still logged in.
    EXPECT_EQ(shown, (QStringList{u"AboutForm"_s, u"LockScreenForm"_s, u"PwdInputForm"_s}));
    EXPECT_FALSE(TLockScreenForm::IsLocked());
    EXPECT_EQ(CurrentUser().UserCode, u"lib01"_s);
}

// One exit case. A null choice stands for Escape, and an empty power value means no power request
// is expected.
struct ExitCase {
    const char *name;
    const char *isExitConfirm;  // Par_tab value
    const char *choice;         // radio button chosen in the exit dialog; nullptr: Cancel
    bool closes;
    const char *power;          // the request sent to logind
};

TEST_P(MainFormTest, LeavingWithAndWithoutConfirmation)
{
    // Only the value 1 asks for confirmation, while 0 and NULL close at once. Cancelling the
    // question keeps the program running and writes no log entry.
    const QList<ExitCase> cases = {
        {"no confirmation", "0", nullptr, true, ""},
        {"NULL means no confirmation", "NULL", nullptr, true, ""},
        {"confirmation cancelled", "1", nullptr, false, ""},
        {"confirmed: the program only", "1", "RadExit", true, ""},
        {"confirmed: switch off", "1", "RadShutDown", true, "PowerOff"},
        {"confirmed: restart", "1", "RadReBoot", true, "Reboot"},
    };
    addUser(u"Admin"_s, u"管理员"_s);
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new main window and a new connection, because a case that closes also
        // closes the connection.
        form.reset();
        dm.reset();  // the last case closed the connection
        dm = std::make_unique<TDM1>();
        ASSERT_TRUE(dm->ConnectDatabase(db->settings()));
        exec(u"DELETE FROM Par_tab"_s);
        exec(u"DELETE FROM UserLog_tab"_s);
        // The value is inserted verbatim, so the text NULL becomes an SQL NULL.
        exec(u"INSERT INTO Par_tab(IsExitConfirm)VALUES(%1)"_s.arg(QString::fromLatin1(c.isExitConfirm)));
        form = std::make_unique<TMainForm>();
        loginAs(u"Admin"_s);

        QString power;
        // Records which power action was asked for. The empty return stands for no refusal, so no
        // message is expected.
        SetPowerRequester([&](TPowerAction a) {
            power = a == TPowerAction::PowerOff ? u"PowerOff"_s : u"Reboot"_s;
            return QString();
        });
        bool asked = false;
        TModalAnswer answer([&](QDialog &d) {
            auto &w = static_cast<TExitForm &>(d);
            asked = true;
            // The exit dialog always starts with the program-only option checked.
            EXPECT_TRUE(w.RadExit->isChecked());
            if (!c.choice) {
                QTest::keyClick(&w, Qt::Key_Escape);
                return w.result();
            }
            // Picks the option by its object name and confirms with OK.
            w.findChild<QRadioButton *>(QString::fromLatin1(c.choice))->setChecked(true);
            w.BtnOK->click();
            return w.result();
        });
        // close returns whether the window closed. A closing writes the exit entry and closes the
        // connection, while a refusal to close leaves both untouched.
        EXPECT_EQ(form->close(), c.closes);
        EXPECT_EQ(asked, QByteArray(c.isExitConfirm) == "1");
        EXPECT_EQ(power.toStdString(), c.power);
        if (c.closes) {
            EXPECT_EQ(logEntries(), (QStringList{u"退出系统|关闭|Admin|管理员"_s}));
            EXPECT_FALSE(dm->DurEzeConn.IsOpen());
        } else {
            EXPECT_TRUE(logEntries().isEmpty());
            EXPECT_TRUE(dm->DurEzeConn.IsOpen());
        }
    }
}

// A refused power-off still lets the window close. The refusal's reason is shown once, as an error
// whose text is built by PowerRefusalMessage for the power-off action.
TEST_P(MainFormTest, RefusedPowerOffIsExplainedAndTheProgramStillEnds)
{
    exec(u"INSERT INTO Par_tab(IsExitConfirm)VALUES(1)"_s);
    SetPowerRequester([](TPowerAction) { return u"Interactive authentication required."_s; });
    TModalAnswer answer([](QDialog &d) {
        auto &w = static_cast<TExitForm &>(d);
        w.RadShutDown->setChecked(true);
        w.BtnOK->click();
        return w.result();
    });
    TMessageRecorder messages;
    EXPECT_TRUE(form->close());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(messages.shown[0].text,
              PowerRefusalMessage(TPowerAction::PowerOff, u"Interactive authentication required."_s));
    EXPECT_TRUE(messages.shown[0].text.contains(u"关闭计算机"_s));
}

// With Par_tab gone, the close query fails. The error is shown once, the window closes anyway, and
// the exit is logged under the guest placeholder, since nobody logged in.
TEST_P(MainFormTest, AnErrorInTheCloseQueryClosesAnywayAndIsShown)
{
    dm->TempQuery->Close();
    dm->DurEzeConn.Execute(u"DROP TABLE Par_tab"_s);
    TMessageRecorder messages;
    EXPECT_TRUE(form->close());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(logEntries(), (QStringList{u"退出系统|关闭|<游客>|<游客>"_s}));
}

// Each test runs once for each database kind, with its name taken from KindName.
INSTANTIATE_TEST_SUITE_P(BothKinds, MainFormTest, BothKinds, KindName);

} // namespace
