/*
 * The login dialog lets the user pick or type a user code and enter a password. TryLogin decides;
 * the dialog then either accepts, or shows the refusal and returns focus to the field to retype.
 * The combo's style comes from the parameters and its list from LoadLoginUserCodes when the dialog
 * is built. ShowLogin runs the dialog modally. Through a scoped guard it then closes the shared
 * query and ends the program when no user is logged in.
 */
#include "LoginFrm.h"

#include "forms/Actions.h"
#include "ExitRules.h"
#include "LoginRules.h"
#include "forms/ModalSeam.h"
#include "forms/DesktopHelpers.h"
#include "ShellPictures.h"
#include "UserNameCombo.h"
#include "data/AppPaths.h"
#include "data/CurrentUser.h"
#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/ParManager.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TLoginForm::TLoginForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"LoginForm"_s);
    setWindowTitle(u"用户登录"_s);
    setWindowIcon(ApplicationIcon());
    buildLayout();
    SetAppWindowStyle(this);
    // The combo's style follows the parameter for showing the user list on login.
    CboUserName->SetSimpleStyle(!ParManager->GetIsShowUserListOnLogin());
    loadUserCodes();
}

void TLoginForm::buildLayout()
{
    ImgLogin = new QLabel(this);
    ImgLogin->setObjectName(u"ImgLogin"_s);
    QPixmap picture;
    // A Login.bmp in the working directory replaces the generated banner. If that file fails to
    // load, the banner is used as well.
    if (QFileInfo::exists(u"Login.bmp"_s))
        picture.load(u"Login.bmp"_s);
    ImgLogin->setPixmap(picture.isNull() ? LoginBanner(GetApplicationTitle()) : picture);

    CboUserName = new TUserNameCombo(this);
    CboUserName->setObjectName(u"CboUserName"_s);
    EditPwd = new QLineEdit(this);
    EditPwd->setObjectName(u"EditPwd"_s);
    EditPwd->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->setContentsMargins(36, 18, 36, 6);
    form->setVerticalSpacing(10);
    auto *lblUser = new QLabel(u"用户名称："_s, this);
    auto *lblPwd = new QLabel(u"用户密码："_s, this);
    lblUser->setBuddy(CboUserName);
    lblPwd->setBuddy(EditPwd);
    form->addRow(lblUser, CboUserName);
    form->addRow(lblPwd, EditPwd);

    BtnLogin = new QPushButton(u"登录(&L)"_s, this);
    BtnLogin->setObjectName(u"BtnLogin"_s);
    BtnCancel = new QPushButton(u"取消(&C)"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    BtnHelp = new QPushButton(u"帮助(&H)"_s, this);
    BtnHelp->setObjectName(u"BtnHelp"_s);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(36, 6, 36, 18);
    buttons->addStretch();
    for (QPushButton *b : {BtnLogin, BtnCancel, BtnHelp}) {
        // Enter belongs to the edit boxes (next field, then log in).
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(ImgLogin);
    outer->addLayout(form);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    OnClicked(BtnLogin, [this] { login(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    OnClicked(BtnHelp, [] { ShowHelpTopic(HelpKeyword()); });
    // Enter in the name box moves to the password; Enter there logs in.
    connect(CboUserName->lineEdit(), &QLineEdit::returnPressed, EditPwd,
            [this] { EditPwd->setFocus(); });
    connect(EditPwd, &QLineEdit::returnPressed, BtnLogin, &QPushButton::click);
}

void TLoginForm::loadUserCodes()
{
    const QStringList codes = LoadLoginUserCodes();
    CboUserName->addItems(codes);
    // LoadLoginUserCodes always returns at least Admin. A lone code (say only Admin) is therefore
    // preselected and the cursor waits in the password box; with several codes nothing is
    // preselected.
    if (codes.size() == 1) {
        CboUserName->setCurrentIndex(0);
        EditPwd->setFocus();
    } else {
        CboUserName->setCurrentIndex(-1);
        CboUserName->setFocus();
    }
}

void TLoginForm::login()
{
    const TLoginOutcome outcome = TryLogin(CboUserName->currentText(), EditPwd->text());
    if (outcome == TLoginOutcome::LoggedIn) {
        accept();
        return;
    }
    ShowLoginRefusal(outcome);
    // A wrong password keeps the name and selects the typed password for retyping. Every other
    // refusal concerns the name, so focus goes back there.
    if (outcome == TLoginOutcome::WrongPassword) {
        EditPwd->selectAll();
        EditPwd->setFocus();
    } else {
        CboUserName->setFocus();
    }
}

void TLoginForm::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through the Cancel button, so it rejects the same way a click does.
    if (event->key() == Qt::Key_Escape) {
        BtnCancel->click();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        BtnHelp->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// The closing of the login window, however it closes (also when it could
// not even be built).
struct TAfterLogin {
    ~TAfterLogin()
    {
        try {
            if (DM1)
                DM1->PubQuery->Close();
        } catch (...) {
            // Closing a query that failed to open has nothing left to report.
        }
        // A cancelled or failed login leaves nobody logged in, which ends the program.
        if (!CurrentUser().LoggedIn())
            TerminateApplication();
    }
};

} // namespace

bool ShowLogin()
{
    // Declared before the form, so it is destroyed after the form. It also runs if the form's
    // constructor throws.
    TAfterLogin after;
    TLoginForm form;
    return ExecModal(form) == QDialog::Accepted;
}
