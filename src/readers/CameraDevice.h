#pragma once

// TCameraDevice: the one place where the program talks to a camera (Qt
// Multimedia). It lists the video inputs by their description, shows the
// chosen one live in a widget, and takes a still picture. Everything it
// has to say arrives as a signal, never as a wait: a camera that fails or
// is unplugged while in use reports Failed, and the dialog carries on.

#include <QImage>
#include <QObject>
#include <QStringList>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QMediaDevices;
class QVideoWidget;
class QWidget;

class TCameraDevice : public QObject
{
    Q_OBJECT
public:
    // The live picture goes into a video widget placed in `livePanel`,
    // filling it.
    explicit TCameraDevice(QWidget *livePanel, QObject *parent = nullptr);
    ~TCameraDevice() override;

    // The descriptions of the system's video inputs, in the system's order;
    // empty without a camera.
    static QStringList ListVideoDevices();

    // Shows the input at `index` of ListVideoDevices live; false when there
    // is no such input.
    bool Select(int index);
    // Disconnects the camera (the live picture stops).
    void Stop();
    bool Active() const;
    // Asks for a still picture: Captured or Failed follows.
    void Capture();

    QVideoWidget *VideoWidget() const { return m_video; }

signals:
    void Captured(const QImage &frame);
    // The program's words, with the system's text where it has one.
    void Failed(const QString &message);

private:
    void devicesChanged();

    QMediaDevices *m_devices = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QCamera *m_camera = nullptr;
    QImageCapture *m_capture = nullptr;
    QVideoWidget *m_video = nullptr;
    QByteArray m_deviceId;
};
