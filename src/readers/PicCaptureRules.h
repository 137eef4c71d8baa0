#pragma once

// The arithmetic of the camera dialog, apart from any camera or widget: the
// crop frame's size in centimetres (kept in Config.INI), its size in pixels
// at the screen's real resolution, the taken frame fitted to the result
// area, and the crop of the result under the frame.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The result area of the dialog, and what a taken frame is stretched to.
inline constexpr QSize CaptureResultSize{320, 240};

// The crop frame in centimetres, as Config.INI [PictureClip] keeps it.
struct TClipSize {
    double width = 4.2;
    double height = 5.5;
};

// A typed size in centimetres: the text as a number; 0 for text that is no
// number and for a negative number.
double ClipCm(const QString &text);
// The size as the edit boxes show it ("4.2", "0").
QString ClipCmText(double cm);

// [PictureClip] Width and Height of the file (4.2 and 5.5 when absent;
// entries that are no number or negative read as 0).
TClipSize ReadClipSize(const QString &iniPath);
void WriteClipSize(const QString &iniPath, const TClipSize &size);

// Centimetres to whole pixels at `dotsPerInch`, to the nearest pixel.
int CmToPixels(double cm, double dotsPerInch);

// A taken frame stretched onto the result area.
QImage FitToResult(const QImage &frame);

// The frame's part of the picture. The picture is shown centred in an
// area of `areaSize`; `frame` is in the area's coordinates. Parts of the
// frame beyond the picture come out white. Empty for an empty frame.
QImage CropUnderFrame(const QImage &picture, const QSize &areaSize, const QRect &frame);
