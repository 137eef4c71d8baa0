/*
 * Builds the about dialog: icon, a title in an enlarged bold font, the version read from the
 * executable, the licensee name from ParManager, a web-site label and two buttons. The label has
 * no link markup. The dialog filters the label's Enter, Leave and mouse-release events itself, to
 * recolour it and to open the web site. F1 opens a help topic, and ShowAbout runs the dialog
 * modally over the active window.
 */
#include "AboutFrm.h"

#include "forms/ModalSeam.h"
#include "forms/DesktopHelpers.h"
#include "ShellPictures.h"
#include "data/AppPaths.h"
#include "data/ParManager.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The desktop's system information programs, first one found.
void runSystemInformation()
{
    // Programs are tried in this order. The first one that is found on the search path and starts
    // detached ends the loop; if none does, the button does nothing.
    for (const QString &program : {u"hardinfo"_s, u"gnome-system-monitor"_s,
                                   u"plasma-systemmonitor"_s, u"ksysguard"_s,
                                   u"mate-system-monitor"_s, u"xfce4-taskmanager"_s}) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
}

} // namespace

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(u"AboutForm"_s);
    setWindowTitle(u"关于"_s);

    auto *icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    auto *title = new QLabel(GetApplicationTitle(), this);
    QFont big = title->font();
    // Five points above the label's default size.
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    title->setFont(big);
    lblAppVer = new QLabel(u"软件版本："_s + GetVersionText(QApplication::applicationFilePath()), this);
    lblAppVer->setObjectName(u"lblAppVer"_s);

    auto *licensed = new QLabel(u"本软件授权给："_s, this);
    PanCorpName = new QLabel(ParManager->GetCorpName(), this);
    PanCorpName->setObjectName(u"PanCorpName"_s);
    PanCorpName->setFrameShape(QFrame::StyledPanel);
    PanCorpName->setFrameShadow(QFrame::Sunken);
    PanCorpName->setMargin(6);
    PanCorpName->setAlignment(Qt::AlignCenter);

    lblUrl = new QLabel(u"Orvella软件网站"_s, this);
    lblUrl->setObjectName(u"lblUrl"_s);
    lblUrl->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so the dialog watches the label's events itself in eventFilter.
    lblUrl->installEventFilter(this);
    // Gives the label its blue underlined look before the mouse ever enters it.
    setUrlHot(false);

    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(title);
    text->addWidget(lblAppVer);
    text->addSpacing(8);
    text->addWidget(licensed);
    text->addWidget(PanCorpName);
    text->addSpacing(4);
    text->addWidget(lblUrl);
    auto *top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(icon);
    top->addLayout(text, 1);

    btnSysInfo = new QPushButton(u"系统信息(&S)..."_s, this);
    btnSysInfo->setObjectName(u"btnSysInfo"_s);
    BtnOK = new QPushButton(u"确定"_s, this);
    BtnOK->setObjectName(u"BtnOK"_s);
    BtnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSysInfo);
    buttons->addWidget(BtnOK);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 14);
    layout->addLayout(top);
    layout->addSpacing(14);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The lambda wraps the helper from the anonymous namespace, which takes no arguments.
    connect(btnSysInfo, &QPushButton::clicked, this, [] { runSystemInformation(); });
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutForm::setUrlHot(bool hot)
{
    lblUrl->setStyleSheet(hot ? u"color: red; text-decoration: none;"_s
                              : u"color: blue; text-decoration: underline;"_s);
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the web-site label is handled here. Every event is still passed to
    // QDialog::eventFilter, so the label keeps its normal handling.
    if (watched == lblUrl) {
        if (event->type() == QEvent::Enter)
            setUrlHot(true);
        else if (event->type() == QEvent::Leave)
            setUrlHot(false);
        else if (event->type() == QEvent::MouseButtonRelease)
            OpenWebSite();
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::keyPressEvent(QKeyEvent *event)
{
    // F1 is consumed here; every other key goes to QDialog, which handles Escape and the default
    // button.
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(u"SysIntro.html"_s);
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowAbout()
{
    // The active window becomes the parent, and the dialog lives on the stack until the modal run
    // returns.
    TAboutForm form(QApplication::activeWindow());
    ExecModal(form);
}
