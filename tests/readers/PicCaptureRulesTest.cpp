// The camera dialog's arithmetic: sizes typed in centimetres, their pixels
// at a screen's resolution, Config.INI's [PictureClip], the taken frame
// fitted to the result area and the crop under the frame. No camera, no
// widget.

#include "readers/PicCaptureRules.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Red on the left half, blue on the right.
QImage twoColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

TEST(PicCaptureRules, TypedCentimetresAndTheirPixels)
{
    const QList<std::pair<QString, double>> typed{
        {u"4.2"_s, 4.2}, {u" 5.5 "_s, 5.5}, {u"3"_s, 3}, {u"-2"_s, 0}, {u"abc"_s, 0},
        {u""_s, 0}, {u"4,2"_s, 0}, {u"inf"_s, 0}, {u"0"_s, 0}};
    for (const auto &[text, cm] : typed)
        EXPECT_DOUBLE_EQ(ClipCm(text), cm) << text.toStdString();

    struct Case {
        double cm;
        double dpi;
        int pixels;
    };
    const Case cases[] = {{4.2, 96, 159}, {5.5, 96, 208}, {0, 96, 0}, {2.54, 300, 300}, {4.2, 120, 198}};
    for (const Case &c : cases)
        EXPECT_EQ(CmToPixels(c.cm, c.dpi), c.pixels) << c.cm << " cm at " << c.dpi;
}

TEST(PicCaptureRules, ClipSizeInConfigIni)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"Config.INI"_s);
    TClipSize size = ReadClipSize(ini);
    EXPECT_DOUBLE_EQ(size.width, 4.2);
    EXPECT_DOUBLE_EQ(size.height, 5.5);
    {
        QSettings edit(ini, QSettings::IniFormat);
        edit.setValue(u"PictureClip/Width"_s, u"宽"_s);
        edit.setValue(u"PictureClip/Height"_s, u"-1"_s);
    }
    size = ReadClipSize(ini);
    EXPECT_DOUBLE_EQ(size.width, 0);
    EXPECT_DOUBLE_EQ(size.height, 0);
    WriteClipSize(ini, {3.5, 4.75});
    size = ReadClipSize(ini);
    EXPECT_DOUBLE_EQ(size.width, 3.5);
    EXPECT_DOUBLE_EQ(size.height, 4.75);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(u"PictureClip/Width"_s).toString(), u"3.5"_s);
}

TEST(PicCaptureRules, FrameFittedThenCroppedUnderTheFrame)
{
    const QImage taken = FitToResult(twoColours(1280, 720));
    ASSERT_EQ(taken.size(), CaptureResultSize);
    EXPECT_EQ(taken.pixelColor(10, 120), QColor(Qt::red));
    EXPECT_EQ(taken.pixelColor(310, 120), QColor(Qt::blue));

    // The frame at 96 dpi with 4.2 × 5.5 cm, centred on the mouse at
    // (160, 120): the crop straddles the two halves.
    const QRect frame(160 - 159 / 2, 120 - 208 / 2, 159, 208);
    const QImage photo = CropUnderFrame(taken, CaptureResultSize, frame);
    ASSERT_EQ(photo.size(), QSize(159, 208));
    EXPECT_EQ(photo.pixelColor(0, 100), QColor(Qt::red));
    EXPECT_EQ(photo.pixelColor(158, 100), QColor(Qt::blue));

    // A smaller picture is drawn centred: the frame over it takes exactly it.
    const QImage small = twoColours(100, 80);
    const QImage exact = CropUnderFrame(small, CaptureResultSize, QRect(110, 80, 100, 80));
    EXPECT_EQ(exact, small.convertToFormat(QImage::Format_RGB32));
    // Beyond the picture the crop is white, and still of the frame's size.
    const QImage beyond = CropUnderFrame(small, CaptureResultSize, QRect(60, 80, 100, 80));
    ASSERT_EQ(beyond.size(), QSize(100, 80));
    EXPECT_EQ(beyond.pixelColor(10, 40), QColor(Qt::white));
    EXPECT_EQ(beyond.pixelColor(60, 40), QColor(Qt::red));
    // A frame of no size crops nothing.
    EXPECT_TRUE(CropUnderFrame(taken, CaptureResultSize, QRect(10, 10, 0, 208)).isNull());
}

} // namespace
