#pragma once

// The camera dialog: the live picture of a chosen camera, "拍照" to take a
// frame (scaled to 320 × 240), and a crop frame of a size in centimetres
// that follows the mouse over the result and crops it on a click, so an ID
// photo comes out at its printed size. Without a camera the dialog still
// opens, showing the picture it was given.

#include <QDialog>
#include <QFrame>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TCameraDevice;
class TPicCaptureForm;

// The crop frame: a dashed lime outline, clear inside; releasing the mouse
// on it crops the result.
class TClipFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TClipFrame(TPicCaptureForm *form, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TPicCaptureForm *m_form;
};

class TPicCaptureForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPicCaptureForm(const QImage &picture, QWidget *parent = nullptr);
    ~TPicCaptureForm() override;

    QComboBox *CboDevices = nullptr;
    QLineEdit *EditClipWidth = nullptr;
    QLineEdit *EditClipHeight = nullptr;
    QFrame *PanCamera = nullptr;
    QFrame *PanResult = nullptr;
    QLabel *ImgResult = nullptr;
    TClipFrame *ClipRect = nullptr;
    QPushButton *BtnCapture = nullptr;
    QPushButton *BtnOK = nullptr;
    QTimer *PosTimer = nullptr;

    // The picture taken (or given), null when there is none.
    QImage Result() const { return m_result; }
    void SetResult(const QImage &picture);
    // The camera, while the system has one.
    TCameraDevice *Camera() const { return m_camera; }

    // The crop frame's size from the edit boxes, in centimetres and pixels.
    double ClipWidthCm() const;
    double ClipHeightCm() const;
    QSize ClipPixels() const;
    // The screen's real resolution, by which centimetres become pixels.
    double DotsPerInch() const;

    // What the timer does with the mouse at `pos` (PanResult's coordinates):
    // the frame centred on it while it is over the result, hidden otherwise.
    void UpdateClipRect(const QPoint &pos);
    // Crops the result to the frame where it stands.
    void CropToClipRect();
    // Takes a picture (the button, a double-click on the live picture).
    void CaptureFrame();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void loadClipSize();
    void saveClipSize();
    void selectDevice(int index);
    void cameraFailed(const QString &message);

    QImage m_result;
    TCameraDevice *m_camera = nullptr;
    bool m_closed = false;
};

// The camera dialog on `picture`; true (and `picture` replaced) when the
// user accepted a picture.
bool RunPicCapture(QImage &picture);

// Plays the shutter sound, where the system has sound.
void PlayShutter();

// Lends the preview and the camera dialog to the picture store.
void InstallPictureDialogs();
