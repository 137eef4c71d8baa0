/*
 * A modal picture dialog: the live camera picture on the left, and on the right the result, where
 * a dashed frame sized in centimetres follows the mouse and a left click crops the result to it.
 * The result starts as the picture passed in; a capture replaces it with FitToResult of the frame,
 * and a crop replaces it with CropUnderFrame. A timer places the frame from the cursor every 100
 * ms. done stops the timer and the camera and saves the clip size to the config file, once only.
 * RunPicCapture writes the result back only when the dialog is accepted with a picture.
 */
#include "PicCaptureFrm.h"

#include "CameraDevice.h"
#include "PicCaptureRules.h"
#include "PicManager.h"
#include "PicPreviewFrm.h"

#include "data/AppPaths.h"
#include "data/Messages.h"
#include "forms/Actions.h"
#include "forms/ModalSeam.h"
#include "forms/WaitCursor.h"

#include <QAudioDevice>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSoundEffect>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// --- TClipFrame ------------------------------------------------------------------

TClipFrame::TClipFrame(TPicCaptureForm *form, QWidget *parent) : QFrame(parent), m_form(form)
{
    setObjectName(u"ClipRect"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setCursor(Qt::PointingHandCursor);
    // Hidden until UpdateClipRect finds the cursor over the result picture.
    hide();
}

void TClipFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(QColor(0, 255, 0));
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    // Shrunk by one pixel so the right and bottom lines fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TClipFrame::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // Only the left button crops; any other release does nothing.
    if (event->button() == Qt::LeftButton)
        m_form->CropToClipRect();
}

// --- TPicCaptureForm --------------------------------------------------------------

TPicCaptureForm::TPicCaptureForm(const QImage &picture, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint)
{
    setObjectName(u"PicCaptureForm"_s);
    setWindowTitle(u"图像采集"_s);
    createControls();
    // createControls must come first, since SetResult draws into ImgResult.
    SetResult(picture);
    loadClipSize();

    const QStringList devices = TCameraDevice::ListVideoDevices();
    CboDevices->addItems(devices);
    // Without a camera the dialog works on the picture it was given.
    if (!devices.isEmpty()) {
        // m_camera stays null without devices; selectDevice, CaptureFrame and done all check for
        // that.
        m_camera = new TCameraDevice(PanCamera, this);
        connect(m_camera, &TCameraDevice::Captured, this, [this](const QImage &frame) {
            SetResult(FitToResult(frame));
        });
        connect(m_camera, &TCameraDevice::Failed, this, &TPicCaptureForm::cameraFailed);
        // Connected after addItems, so filling the list sends nothing here; the first input is
        // therefore selected explicitly.
        connect(CboDevices, &QComboBox::currentIndexChanged, this, &TPicCaptureForm::selectDevice);
        selectDevice(0);
    }

    PosTimer = new QTimer(this);
    PosTimer->setInterval(100);
    connect(PosTimer, &QTimer::timeout, this, [this] {
        // The cursor is mapped into PanResult's coordinates, the same ones ClipRect is placed in.
        UpdateClipRect(PanResult->mapFromGlobal(QCursor::pos()));
    });
    PosTimer->start();
}

TPicCaptureForm::~TPicCaptureForm()
{
    // A dialog destroyed without being closed still stops its camera and saves the clip size.
    if (!m_closed)
        done(Rejected);
}

void TPicCaptureForm::createControls()
{
    auto *options = new QGroupBox(u"设备选项："_s, this);
    CboDevices = new QComboBox(options);
    CboDevices->setObjectName(u"CboDevices"_s);
    CboDevices->setMinimumWidth(260);
    auto *devicesLabel = new QLabel(u"设备(&D)："_s, options);
    devicesLabel->setBuddy(CboDevices);
    EditClipWidth = new QLineEdit(options);
    EditClipWidth->setObjectName(u"EditClipWidth"_s);
    EditClipHeight = new QLineEdit(options);
    EditClipHeight->setObjectName(u"EditClipHeight"_s);
    for (QLineEdit *edit : {EditClipWidth, EditClipHeight}) {
        edit->setMaxLength(20);
        edit->setFixedWidth(60);
    }
    auto *widthLabel = new QLabel(u"宽(&W)："_s, options);
    widthLabel->setBuddy(EditClipWidth);
    auto *heightLabel = new QLabel(u"高(&H)："_s, options);
    heightLabel->setBuddy(EditClipHeight);
    auto *optionsLayout = new QGridLayout(options);
    optionsLayout->addWidget(devicesLabel, 0, 0);
    optionsLayout->addWidget(CboDevices, 0, 1, 1, 6);
    optionsLayout->addWidget(new QLabel(u"图片手动裁剪大小："_s, options), 1, 0);
    optionsLayout->addWidget(widthLabel, 1, 1);
    optionsLayout->addWidget(EditClipWidth, 1, 2);
    optionsLayout->addWidget(new QLabel(u"厘米"_s, options), 1, 3);
    optionsLayout->addWidget(heightLabel, 1, 4);
    optionsLayout->addWidget(EditClipHeight, 1, 5);
    optionsLayout->addWidget(new QLabel(u"厘米"_s, options), 1, 6);

    auto *live = new QGroupBox(u"实时画面："_s, this);
    PanCamera = new QFrame(live);
    PanCamera->setObjectName(u"PanCamera"_s);
    PanCamera->setFixedSize(CaptureResultSize);
    PanCamera->setStyleSheet(u"QFrame#PanCamera { background: black; }"_s);
    // eventFilter turns a double click on the live picture into a capture.
    PanCamera->installEventFilter(this);
    (new QVBoxLayout(live))->addWidget(PanCamera);

    auto *result = new QGroupBox(u"采集结果："_s, this);
    PanResult = new QFrame(result);
    PanResult->setObjectName(u"PanResult"_s);
    PanResult->setFixedSize(CaptureResultSize);
    ImgResult = new QLabel(PanResult);
    ImgResult->setObjectName(u"ImgResult"_s);
    ImgResult->setAlignment(Qt::AlignCenter);
    // ImgResult covers PanResult from its origin, and its pixmap is centred; CropUnderFrame
    // receives its size to locate the picture under the frame.
    ImgResult->setGeometry(QRect(QPoint(0, 0), CaptureResultSize));
    ClipRect = new TClipFrame(this, PanResult);
    (new QVBoxLayout(result))->addWidget(PanResult);

    BtnCapture = new QPushButton(u"拍照(&C)"_s, this);
    BtnCapture->setObjectName(u"BtnCapture"_s);
    // Neither button becomes the default, so Enter in a size box presses neither.
    BtnCapture->setAutoDefault(false);
    BtnOK = new QPushButton(u"确定(&O)"_s, this);
    BtnOK->setObjectName(u"BtnOK"_s);
    BtnOK->setAutoDefault(false);
    OnClicked(BtnCapture, [this] { CaptureFrame(); });
    OnClicked(BtnOK, [this] {
        // Without a result, OK does nothing and the dialog stays open.
        if (!m_result.isNull())
            accept();
    });

    auto *pictures = new QHBoxLayout;
    pictures->addWidget(live);
    pictures->addWidget(result);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnCapture);
    buttons->addWidget(BtnOK);
    auto *main = new QVBoxLayout(this);
    main->addWidget(options);
    main->addLayout(pictures);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void TPicCaptureForm::loadClipSize()
{
    const TClipSize size = ReadClipSize(GetConfigPath());
    EditClipWidth->setText(ClipCmText(size.width));
    EditClipHeight->setText(ClipCmText(size.height));
}

void TPicCaptureForm::saveClipSize()
{
    // Saves whatever ClipCm makes of the boxes' current text.
    WriteClipSize(GetConfigPath(), {ClipWidthCm(), ClipHeightCm()});
}

void TPicCaptureForm::selectDevice(int index)
{
    // Index -1 arrives when the list has no current item.
    if (!m_camera || index < 0)
        return;
    TWaitCursor wait;
    m_camera->Select(index);
}

void TPicCaptureForm::cameraFailed(const QString &message)
{
    ShowWarning(message);
}

void TPicCaptureForm::SetResult(const QImage &picture)
{
    m_result = picture;
    ImgResult->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

double TPicCaptureForm::ClipWidthCm() const
{
    return ClipCm(EditClipWidth->text());
}

double TPicCaptureForm::ClipHeightCm() const
{
    return ClipCm(EditClipHeight->text());
}

double TPicCaptureForm::DotsPerInch() const
{
    const QScreen *s = screen();
    return s ? s->physicalDotsPerInch() : 96.0;
}

QSize TPicCaptureForm::ClipPixels() const
{
    return {CmToPixels(ClipWidthCm(), DotsPerInch()), CmToPixels(ClipHeightCm(), DotsPerInch())};
}

void TPicCaptureForm::UpdateClipRect(const QPoint &pos)
{
    const QSize size = ClipPixels();
    // Edges count as over the picture.
    if (!ImgResult->geometry().contains(pos) || size.isEmpty()) {
        ClipRect->hide();
        return;
    }
    // Centred on the cursor: a 100×80 frame at (150, 120) gets the geometry (100, 80, 100, 80).
    ClipRect->setGeometry(pos.x() - size.width() / 2, pos.y() - size.height() / 2, size.width(),
                          size.height());
    ClipRect->show();
    // Raised above ImgResult, which comes earlier among PanResult's children.
    ClipRect->raise();
    ClipRect->repaint();
}

void TPicCaptureForm::CropToClipRect()
{
    if (m_result.isNull() || !ClipRect->isVisible())
        return;
    PlayShutter();
    // ClipRect is in PanResult's coordinates; subtracting ImgResult's position turns it into the
    // label's own coordinates.
    const QRect frame = ClipRect->geometry().translated(-ImgResult->pos());
    SetResult(CropUnderFrame(m_result, ImgResult->size(), frame));
}

void TPicCaptureForm::CaptureFrame()
{
    if (!m_camera)
        return;
    PlayShutter();
    m_camera->Capture();
}

bool TPicCaptureForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PanCamera && event->type() == QEvent::MouseButtonDblClick) {
        CaptureFrame();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPicCaptureForm::done(int result)
{
    // m_closed makes the shutdown run once, whether done is called again or the destructor
    // follows.
    if (!m_closed) {
        m_closed = true;
        PosTimer->stop();
        if (m_camera) {
            TWaitCursor wait;
            m_camera->Stop();
        }
        saveClipSize();
    }
    QDialog::done(result);
}

bool RunPicCapture(QImage &picture)
{
    TPicCaptureForm form(picture);
    // Rejected, or accepted without a picture, leaves the caller's picture unchanged.
    if (ExecModal(form) != QDialog::Accepted || form.Result().isNull())
        return false;
    picture = form.Result();
    return true;
}

void PlayShutter()
{
    // Only where there is somewhere to play it: a machine without sound
    // takes its pictures in silence.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    // Made on the first call only and owned by qApp, so it lasts until the application ends.
    static QSoundEffect *shutter = [] {
        auto *effect = new QSoundEffect(qApp);
        effect->setSource(QUrl(u"qrc:/sounds/CapSnd.wav"_s));
        return effect;
    }();
    shutter->play();
}

void InstallPictureDialogs()
{
    // Registers the preview and this capture dialog as the picture dialogs.
    SetPictureDialogs({ShowPicPreview, RunPicCapture});
}
