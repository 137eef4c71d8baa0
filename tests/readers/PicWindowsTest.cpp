// The photo windows on a machine without a camera and without sound: the
// camera dialog (sizes from Config.INI, the crop frame following the mouse
// and cropping to its size, OK with and without a picture), the preview, and
// both reached from the reader editor's buttons, on both kinds of database.

#include "shell/ShellFixture.h"

#include "forms/DBControls.h"
#include "readers/CameraDevice.h"
#include "readers/PicCaptureFrm.h"
#include "readers/PicCaptureRules.h"
#include "readers/PicManager.h"
#include "readers/PicPreviewFrm.h"
#include "readers/ReadersEditFrm.h"
#include "readers/ReadersFrm.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

QImage twoColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

class CaptureDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { SetAppPathOverride(dir.path()); }
    void TearDown() override { SetAppPathOverride({}); }
    QString ini(const QString &key) { return QSettings(GetConfigPath(), QSettings::IniFormat).value(key).toString(); }

    QTemporaryDir dir;
};

TEST_F(CaptureDialogTest, WithoutACameraTheGivenPictureCanBeCroppedAndAccepted)
{
    ASSERT_TRUE(TCameraDevice::ListVideoDevices().isEmpty()) << "this machine has a camera";
    TPicCaptureForm form(FitToResult(twoColours(640, 480)));
    EXPECT_EQ(form.windowTitle(), u"图像采集"_s);
    EXPECT_EQ(form.CboDevices->count(), 0);
    EXPECT_EQ(form.Camera(), nullptr);
    EXPECT_EQ(form.EditClipWidth->text(), u"4.2"_s);
    EXPECT_EQ(form.EditClipHeight->text(), u"5.5"_s);
    EXPECT_EQ(form.PosTimer->interval(), 100);
    form.show();

    // The capture button does nothing without a camera.
    form.BtnCapture->click();
    EXPECT_EQ(form.Result().size(), CaptureResultSize);

    // The frame follows the mouse over the result, edges included, and
    // goes when the mouse leaves it.
    const QSize frame = form.ClipPixels();
    EXPECT_EQ(frame, QSize(CmToPixels(4.2, form.DotsPerInch()), CmToPixels(5.5, form.DotsPerInch())));
    for (const QPoint &at : {QPoint(160, 120), QPoint(0, 0), QPoint(319, 239)}) {
        form.UpdateClipRect(at);
        EXPECT_TRUE(form.ClipRect->isVisible());
        EXPECT_EQ(form.ClipRect->geometry(),
                  QRect(at.x() - frame.width() / 2, at.y() - frame.height() / 2, frame.width(), frame.height()));
    }
    form.UpdateClipRect(QPoint(320, 120));
    EXPECT_FALSE(form.ClipRect->isVisible());

    // Released on the frame, the result becomes the frame's part, of its
    // size exactly (and the shutter finds no sound to play).
    form.UpdateClipRect(QPoint(100, 120));
    QTest::mouseRelease(form.ClipRect, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(form.Result().size(), frame);
    EXPECT_EQ(form.Result().pixelColor(2, frame.height() / 2), QColor(Qt::red));

    // A size of 0 (not a number) gives no frame, and no crop.
    form.EditClipWidth->setText(u"宽"_s);
    form.UpdateClipRect(QPoint(160, 120));
    EXPECT_FALSE(form.ClipRect->isVisible());
    form.CropToClipRect();
    EXPECT_EQ(form.Result().size(), frame);

    form.BtnOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The sizes as read are written back.
    EXPECT_EQ(ini(u"PictureClip/Width"_s), u"0"_s);
    EXPECT_EQ(ini(u"PictureClip/Height"_s), u"5.5"_s);
}

TEST_F(CaptureDialogTest, OkWithoutAPictureStaysOpenAndClosingKeepsTheSizes)
{
    {
        QSettings edit(GetConfigPath(), QSettings::IniFormat);
        edit.setValue(u"PictureClip/Width"_s, u"3"_s);
        edit.setValue(u"PictureClip/Height"_s, u"-4"_s);
    }
    QImage picture;
    bool ran = false;
    TModalAnswer answer([&](QDialog &d) {
        auto &form = dynamic_cast<TPicCaptureForm &>(d);
        ran = true;
        EXPECT_EQ(form.EditClipWidth->text(), u"3"_s);
        EXPECT_EQ(form.EditClipHeight->text(), u"0"_s);
        form.BtnOK->click();
        EXPECT_EQ(form.result(), 0);  // still open: nothing to accept
        form.EditClipHeight->setText(u"4.5"_s);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(RunPicCapture(picture));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(picture.isNull());
    EXPECT_EQ(ini(u"PictureClip/Width"_s), u"3"_s);
    EXPECT_EQ(ini(u"PictureClip/Height"_s), u"4.5"_s);
}

TEST_F(CaptureDialogTest, PreviewFitsThePictureAndClosesOnDoubleClick)
{
    const QImage picture = twoColours(168, 218);
    TPicPreviewForm form(picture);
    EXPECT_EQ(form.windowTitle(), u"图片预览"_s);
    form.show();
    EXPECT_EQ(form.ImgPicture->size(), picture.size());
    EXPECT_EQ(form.size(), picture.size());
    QTest::mouseDClick(form.ImgPicture, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // An empty picture shows nothing at all.
    TModalAnswer unexpected([](QDialog &) {
        ADD_FAILURE() << "a preview of nothing";
        return 0;
    });
    ShowPicPreview({});
}

class PicWindowsTest : public ShellTest
{
};

// From the reader editor: the camera button puts the accepted picture in
// (stored as taken), the preview shows it, and a cancelled capture changes
// nothing.
TEST_P(PicWindowsTest, EditorTakesTheCapturedPhotoAndPreviewsIt)
{
    exec(u"INSERT INTO ReaderCate_tab(ReaderCateName)VALUES('学生')"_s);
    exec(u"INSERT INTO Readers_tab(ReaderName,ReaderCateID,Sex)SELECT '王芳',ReaderCateID,1 FROM ReaderCate_tab"_s);
    TReadersForm list;
    QStringList shown;
    TModalAnswer answer([&](QDialog &d) {
        shown.append(d.objectName());
        if (auto *editor = dynamic_cast<TReadersEditForm *>(&d)) {
            EXPECT_FALSE(editor->Photo()->HasPicture());
            editor->BtnPreviewPicture->click();  // nothing to preview yet
            editor->BtnCapturePicture->click();  // cancelled
            EXPECT_FALSE(editor->ImgPicContent->HasPicture());
            editor->BtnCapturePicture->click();  // cropped and accepted
            EXPECT_TRUE(editor->ImgPicContent->HasPicture());
            editor->BtnPreviewPicture->click();
            editor->BtnSave->click();
            return editor->result();
        }
        if (auto *capture = dynamic_cast<TPicCaptureForm *>(&d)) {
            if (shown.count(d.objectName()) == 1)
                return int(QDialog::Rejected);
            capture->SetResult(FitToResult(twoColours(800, 600)));
            capture->show();
            capture->EditClipWidth->setText(u"2"_s);
            capture->EditClipHeight->setText(u"3"_s);
            capture->UpdateClipRect(QPoint(160, 120));
            capture->CropToClipRect();
            capture->BtnOK->click();
            return capture->result();
        }
        if (auto *preview = dynamic_cast<TPicPreviewForm *>(&d)) {
            EXPECT_EQ(preview->ImgPicture->pixmap().size(),
                      QSize(CmToPixels(2, preview->screen()->physicalDotsPerInch()),
                            CmToPixels(3, preview->screen()->physicalDotsPerInch())));
            return int(QDialog::Accepted);
        }
        ADD_FAILURE() << "unexpected " << d.objectName().toStdString();
        return 0;
    });
    ASSERT_TRUE(dm->ReadersQuery->Locate(u"ReaderName"_s, u"王芳"_s));
    list.ReadersMod->trigger();
    EXPECT_EQ(shown, (QStringList{u"ReadersEditForm"_s, u"PicCaptureForm"_s, u"PicCaptureForm"_s,
                                  u"PicPreviewForm"_s}));
    const QImage stored = PictureFromBytes(
        db->conn().SingleValue(u"SELECT PicContent FROM Pictures_tab WHERE PictureCate='Reader'"_s).toByteArray());
    EXPECT_EQ(stored.size(), QSize(CmToPixels(2, qApp->primaryScreen()->physicalDotsPerInch()),
                                   CmToPixels(3, qApp->primaryScreen()->physicalDotsPerInch())));
}

// Paste takes a picture from the clipboard (fitted and stored as BMP like
// any other) and does nothing while the clipboard holds text.
TEST_P(PicWindowsTest, PasteTakesOnlyPictures)
{
    exec(u"INSERT INTO ReaderCate_tab(ReaderCateName)VALUES('学生')"_s);
    exec(u"INSERT INTO Readers_tab(ReaderName,ReaderCateID,Sex)SELECT '王芳',ReaderCateID,1 FROM ReaderCate_tab"_s);
    TReadersForm list;
    TModalAnswer answer([&](QDialog &d) {
        auto &editor = dynamic_cast<TReadersEditForm &>(d);
        QGuiApplication::clipboard()->setText(u"王芳"_s);
        editor.BtnPastePicture->click();
        EXPECT_FALSE(editor.Photo()->Editing());
        EXPECT_FALSE(editor.ImgPicContent->HasPicture());
        QGuiApplication::clipboard()->setImage(twoColours(1000, 500));
        editor.BtnPastePicture->click();
        EXPECT_TRUE(editor.ImgPicContent->HasPicture());
        editor.BtnSave->click();
        return editor.result();
    });
    ASSERT_TRUE(dm->ReadersQuery->Locate(u"ReaderName"_s, u"王芳"_s));
    list.ReadersMod->trigger();
    const QByteArray stored =
        db->conn().SingleValue(u"SELECT PicContent FROM Pictures_tab WHERE PictureCate='Reader'"_s).toByteArray();
    EXPECT_TRUE(stored.startsWith("BM"));
    EXPECT_EQ(PictureFromBytes(stored).size(), QSize(640, 320));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, PicWindowsTest, BothKinds, KindName);

} // namespace
