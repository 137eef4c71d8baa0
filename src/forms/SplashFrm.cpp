/*
 * Shows a frameless, always-on-top start-up window sized to its picture and centred on the primary
 * screen's available area. The picture is "Splash.bmp" when that file loads, otherwise one painted
 * in code. ShowAndFadeIn raises the opacity step by step with a synchronous repaint at each step,
 * because start-up work keeps the event loop from running. ShowMessage and paintEvent share
 * m_message, which paintEvent draws on a dark band along the bottom of the picture.
 */
#include "SplashFrm.h"

#include "data/AppPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Platforms without window opacity (offscreen, minimal) would only complain
// at every step of the fade.
bool canFade()
{
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}

} // namespace

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"SplashForm"_s);
    if (QFileInfo::exists(u"Splash.bmp"_s))
        m_picture.load(u"Splash.bmp"_s);
    // A missing file and a file that fails to load both leave the pixmap null, so either one falls
    // back to the built-in picture.
    if (m_picture.isNull())
        m_picture = BuiltInPicture();
    // Uses the device-independent size so that a picture with a device pixel ratio above 1 is not
    // shown enlarged.
    setFixedSize(m_picture.deviceIndependentSize().toSize());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The window starts fully transparent, so the first show() reveals nothing until the fade
    // begins.
    if (canFade())
        setWindowOpacity(0.0);
}

QPixmap TSplashForm::BuiltInPicture()
{
    // The new pixmap's contents are undefined, but the gradient fill below covers every pixel.
    QPixmap pm(480, 280);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, pm.height());
    bg.setColorAt(0.0, QColor(0x1f, 0x4e, 0x79));
    bg.setColorAt(1.0, QColor(0x0d, 0x2a, 0x45));
    p.fillRect(pm.rect(), bg);

    // A shelf of book spines along the bottom.
    const QColor spines[] = {QColor(0xc0, 0x39, 0x2b), QColor(0xe6, 0x7e, 0x22),
                             QColor(0xf1, 0xc4, 0x0f), QColor(0x27, 0xae, 0x60),
                             QColor(0x29, 0x80, 0xb9), QColor(0x8e, 0x44, 0xad)};
    // Spine widths cycle through 14–24 px and heights through 46–75 px. For example, i=0 gives
    // w=14 and h=46 at x=24, and i=1 gives w=21 and h=59 at x=41.
    int x = 24;
    // The loop ends on x, not on i; the counter i only picks the size and the colour, cycling
    // through the six colours.
    for (int i = 0; x < pm.width() - 24; ++i) {
        const int w = 14 + (i * 7) % 11;
        const int h = 46 + (i * 13) % 30;
        p.fillRect(QRect(x, pm.height() - 30 - h, w, h), spines[i % 6]);
        x += w + 3;
    }
    // The shelf board is a 5 px strip whose top is exactly where the spines' bottoms end.
    p.fillRect(QRect(16, pm.height() - 30, pm.width() - 32, 5), QColor(0xd5, 0xb8, 0x8f));

    p.setPen(Qt::white);
    QFont title(u"Noto Sans CJK SC"_s, 24, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 40, pm.width(), 50), Qt::AlignCenter, GetApplicationTitle());
    QFont sub(u"Noto Sans CJK SC"_s, 11);
    p.setFont(sub);
    p.drawText(QRect(0, 95, pm.width(), 30), Qt::AlignCenter, u"正在启动，请稍候……"_s);
    return pm;
}

void TSplashForm::ShowAndFadeIn()
{
    show();
    // Without a fade, one processEvents pass still lets the window paint before start-up work
    // blocks the loop.
    if (!canFade()) {
        QApplication::processEvents();
        return;
    }
    raise();
    // About half a second in all, whatever the machine.
    for (int opacity = 1; opacity <= 255; ++opacity) {
        QApplication::processEvents();
        // A synchronous repaint, because the caller's thread is busy and queued updates would not
        // be painted.
        repaint();
        setWindowOpacity(opacity / 255.0);
        QThread::usleep(2000);
    }
    QApplication::processEvents();
}

void TSplashForm::ShowMessage(const QString &text)
{
    // Painted at once, because start-up work blocks the event loop; processEvents then flushes the
    // window to the screen.
    m_message = text;
    repaint();
    QApplication::processEvents();
}

void TSplashForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
    // With no message, the picture is drawn whole, with no band.
    if (m_message.isEmpty())
        return;
    // The 28 px band is semi-transparent black so the picture still shows through; the text is
    // inset 8 px from each side.
    const QRect band(0, height() - 28, width(), 28);
    p.fillRect(band, QColor(0, 0, 0, 160));
    p.setPen(Qt::white);
    p.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, m_message);
}
