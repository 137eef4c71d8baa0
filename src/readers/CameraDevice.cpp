/*
 * Wraps Qt Multimedia's camera classes for a dialog. The constructor puts a video widget into the
 * given panel and watches the list of video inputs. Select builds a fresh capture session, camera
 * and image capture for one input and starts it, Capture asks for a still, and Stop deletes all
 * three. Results and errors leave only as the Captured and Failed signals. m_deviceId records the
 * selected input, so devicesChanged can tell when that input disappears.
 */
#include "CameraDevice.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVBoxLayout>
#include <QVideoWidget>

using namespace Qt::StringLiterals;

TCameraDevice::TCameraDevice(QWidget *livePanel, QObject *parent) : QObject(parent)
{
    m_video = new QVideoWidget(livePanel);
    m_video->setObjectName(u"VideoLive"_s);
    auto *layout = new QVBoxLayout(livePanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_video);
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::videoInputsChanged, this, &TCameraDevice::devicesChanged);
}

TCameraDevice::~TCameraDevice()
{
    Stop();
}

QStringList TCameraDevice::ListVideoDevices()
{
    QStringList names;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        names.append(device.description());
    return names;
}

bool TCameraDevice::Select(int index)
{
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (index < 0 || index >= inputs.size())
        return false;
    // One input at a time: the previous session, camera and capture are deleted before new ones
    // are made.
    Stop();
    m_deviceId = inputs[index].id();
    m_session = new QMediaCaptureSession(this);
    m_camera = new QCamera(inputs[index], this);
    m_capture = new QImageCapture(this);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoOutput(m_video);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        emit Failed(u"摄像设备出现错误，无法显示实时画面。\n"_s + text);
    });
    connect(m_capture, &QImageCapture::imageCaptured, this,
            [this](int, const QImage &frame) { emit Captured(frame); });
    connect(m_capture, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &text) {
                emit Failed(u"拍照失败。\n"_s + text);
            });
    m_camera->start();
    return true;
}

void TCameraDevice::Stop()
{
    if (m_camera)
        m_camera->stop();
    // Deleting null does nothing, so Stop also works with nothing selected, as in the destructor
    // or a first Select.
    delete m_session;
    delete m_capture;
    delete m_camera;
    m_session = nullptr;
    m_capture = nullptr;
    m_camera = nullptr;
    m_deviceId.clear();
}

bool TCameraDevice::Active() const
{
    return m_camera && m_camera->isActive();
}

void TCameraDevice::Capture()
{
    if (!m_capture)
        return;
    // Not ready means Failed at once; the request is not queued for later.
    if (!m_capture->isReadyForCapture()) {
        emit Failed(u"摄像设备尚未就绪，请稍后再拍。"_s);
        return;
    }
    m_capture->capture();
}

void TCameraDevice::devicesChanged()
{
    // An empty id means nothing is selected, so a change to the inputs concerns no camera in use.
    if (m_deviceId.isEmpty())
        return;
    // Matched by id, not by index, so a reordered or longer list still finds the selected input.
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        if (device.id() == m_deviceId)
            return;
    Stop();
    emit Failed(u"摄像设备已断开，请重新连接后再试。"_s);
}
