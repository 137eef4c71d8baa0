/*
 * A full-screen, frameless lock window covers the program until the user's password is given
 * again. LockScreen opens it only for a logged-in user when no lock is already up, and a scoped
 * guard counts it for the whole modal run. The window's done override asks for the password before
 * any close, whether from a click on the picture, Escape or the window manager. Afterwards the
 * window that was active before is activated again.
 */
#include "LockScreenFrm.h"

#include "forms/ModalSeam.h"
#include "PwdInputFrm.h"
#include "ShellPictures.h"
#include "data/CurrentUser.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// Number of lock screens currently inside LockScreen. IsLocked reads it and TLockedScope changes
// it.
int &openLockScreens()
{
    static int count = 0;
    return count;
}

// Counts the lock screen as up for as long as it is shown.
struct TLockedScope {
    TLockedScope() { ++openLockScreens(); }
    ~TLockedScope() { --openLockScreens(); }
};

} // namespace

TLockScreenForm::TLockScreenForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"LockScreenForm"_s);
    setWindowTitle(u"锁屏"_s);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 157, 40));
    setPalette(pal);
    setWindowState(Qt::WindowFullScreen);

    ImgMain = new QLabel(this);
    ImgMain->setObjectName(u"ImgMain"_s);
    ImgMain->setPixmap(LockPicture());
    ImgMain->adjustSize();
    ImgMain->setCursor(Qt::PointingHandCursor);
    ImgMain->installEventFilter(this);

    LblInfo = new QLabel(u"点击图标解锁..."_s, this);
    LblInfo->setObjectName(u"LblInfo"_s);
    QFont f = LblInfo->font();
    f.setPointSize(f.pointSize() + 4);
    LblInfo->setFont(f);
    QPalette white = LblInfo->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    LblInfo->setPalette(white);
    LblInfo->adjustSize();

    // Without a primary screen the window falls back to 1024 by 768.
    resize(QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1024, 768));
    placeControls();
}

bool TLockScreenForm::IsLocked()
{
    return openLockScreens() > 0;
}

void TLockScreenForm::RequestUnlock()
{
    done(QDialog::Accepted);
}

void TLockScreenForm::done(int result)
{
    // Every close path lands here, including reject on Escape. A refused password returns without
    // closing, and m_unlocked stops a second prompt once one has succeeded.
    if (!m_unlocked) {
        if (!AskPassword(this))
            return;
        m_unlocked = true;
    }
    QDialog::done(result);
}

void TLockScreenForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void TLockScreenForm::placeControls()
{
    // Centres the picture: for a 1024-wide window and a 128-wide picture, x is 512 - 64 = 448. The
    // label goes one label height below the picture.
    ImgMain->move(width() / 2 - ImgMain->width() / 2, height() / 2 - ImgMain->height() / 2);
    LblInfo->move(width() / 2 - LblInfo->width() / 2,
                  ImgMain->y() + ImgMain->height() + LblInfo->height());
}

bool TLockScreenForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ImgMain && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        RequestUnlock();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LockScreen()
{
    if (!CurrentUser().LoggedIn() || TLockScreenForm::IsLocked())
        return;
    QWidget *active = QApplication::activeWindow();
    // A lock or password window already in front means a lock is in progress.
    if (qobject_cast<TLockScreenForm *>(active) || qobject_cast<TPwdInputForm *>(active))
        return;
    TLockedScope locked;
    QPointer<QWidget> previous(active);
    {
        // The form is destroyed when this block ends, before the earlier window is activated. The
        // QPointer turns null if that window went away in the meantime.
        TLockScreenForm form(active);
        ExecModal(form);
    }
    // The window that was working gets the keyboard back; window managers
    // do not all return it from a full-screen window.
    if (previous)
        previous->activateWindow();
}
