/*
 * Parses, stores and converts the camera dialog's crop-frame sizes, and turns a camera frame into
 * the fixed result picture and the crop under the frame. Sizes are text in centimetres in the edit
 * boxes and in the INI file, numbers here, and whole pixels on the screen. ClipCm and ClipCmText
 * convert in both directions, so values read from the file pass through the same parsing as typed
 * ones.
 */
#include "PicCaptureRules.h"

#include <QPainter>
#include <QSettings>

#include <cmath>

using namespace Qt::StringLiterals;

double ClipCm(const QString &text)
{
    // Leading and trailing blanks are ignored; "abc", "-3", "0", "inf" and "nan" all give 0, so
    // callers get either a positive size or 0.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 ? value : 0;
}

QString ClipCmText(double cm)
{
    // Up to six significant digits without trailing zeros: 4.2 gives "4.2" and 0 gives "0".
    return QString::number(cm, 'g', 6);
}

TClipSize ReadClipSize(const QString &iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    TClipSize size;
    // The struct's defaults are turned into text and parsed back, so a missing entry reads as 4.2
    // and an entry that is not a number reads as 0.
    size.width = ClipCm(ini.value(u"PictureClip/Width"_s, ClipCmText(size.width)).toString());
    size.height = ClipCm(ini.value(u"PictureClip/Height"_s, ClipCmText(size.height)).toString());
    return size;
}

void WriteClipSize(const QString &iniPath, const TClipSize &size)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(u"PictureClip/Width"_s, ClipCmText(size.width));
    ini.setValue(u"PictureClip/Height"_s, ClipCmText(size.height));
    // Flushes to the file now, without waiting for the QSettings object to be destroyed.
    ini.sync();
}

int CmToPixels(double cm, double dotsPerInch)
{
    // Example at 96 dots per inch: 4.2 cm is 4.2 / 2.54 × 96 = 158.7, which rounds to 159 pixels;
    // 5.5 cm gives 207.9, which rounds to 208.
    return int(std::lround(cm / 2.54 * dotsPerInch));
}

QImage FitToResult(const QImage &frame)
{
    if (frame.isNull())
        return {};
    // Aspect ratio is ignored, so a 1280 × 720 frame is squeezed to 320 × 240; the RGB32
    // conversion drops any alpha.
    return frame.scaled(CaptureResultSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

QImage CropUnderFrame(const QImage &picture, const QSize &areaSize, const QRect &frame)
{
    if (picture.isNull() || frame.width() <= 0 || frame.height() <= 0)
        return {};
    // Integer halves truncate towards zero, as the picture is drawn.
    const int left = (picture.width() - areaSize.width()) / 2 + frame.left();
    // Example: a 320 × 240 picture centred in a 400 × 300 area sits at (−40, −30), so a frame at
    // (50, 40) reads the picture from (10, 10).
    const int top = (picture.height() - areaSize.height()) / 2 + frame.top();
    QImage cropped(frame.size(), QImage::Format_RGB32);
    // Pre-filled white so any part of the source rectangle outside the picture stays white.
    cropped.fill(Qt::white);
    QPainter painter(&cropped);
    painter.drawImage(QPoint(0, 0), picture, QRect(QPoint(left, top), frame.size()));
    return cropped;
}
