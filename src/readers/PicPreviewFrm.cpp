/*
 * Shows a picture at its own size in a fixed-size modal window, centred on the primary screen. A
 * double-click on the picture closes the window. The label's fixed size and the layout's
 * fixed-size constraint together make the window exactly fit the picture.
 */
#include "PicPreviewFrm.h"

#include "forms/ModalSeam.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPicPreviewForm::TPicPreviewForm(const QImage &picture, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"PicPreviewForm"_s);
    setWindowTitle(u"图片预览"_s);
    ImgPicture = new QLabel(this);
    ImgPicture->setObjectName(u"ImgPicture"_s);
    ImgPicture->setPixmap(QPixmap::fromImage(picture));
    // Together with SetFixedSize on the layout, this gives the window the picture's exact pixel
    // size.
    ImgPicture->setFixedSize(picture.size());
    ImgPicture->setToolTip(u"双击关闭"_s);
    ImgPicture->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ImgPicture);
}

bool TPicPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ImgPicture && event->type() == QEvent::MouseButtonDblClick) {
        // Accepts and swallows the double-click, so the label does nothing more with it.
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPicPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Runs after the base show so the window already has its final size, and centres the whole
        // frame including its title bar.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void ShowPicPreview(const QImage &picture)
{
    if (picture.isNull())
        return;
    TPicPreviewForm form(picture);
    ExecModal(form);
}
