#pragma once

// TPicManager: the one picture of an owner (a reader's ID photo, a book's
// cover), kept as a row of Pictures_tab with the owner's kind in
// PictureCate and its key in JoinID. An editor dialog owns one manager on
// the data module's PicturesQuery; the image control shows that dataset's
// PicContent field, and the manager is what puts pictures into it.
//
// Whatever way a picture comes in (a file of any format Qt reads, the
// clipboard, the camera), it is stored as a BMP file image, turned upright
// and scaled down to fit 640 × 640 pixels: other programs read BMP, and a
// phone photo at full size would make every look-up of its owner heavy.
//
// Nothing here has a widget: the camera and the preview window are lent by
// the staff program (SetPictureDialogs), so the rules and their tests link
// only the core.

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class TDurEzeConn;

// The owner kinds that Pictures_tab knows.
inline constexpr QStringView PictureCateReader = u"Reader";
inline constexpr QStringView PictureCateBook = u"Book";

// The longest side a stored picture may have.
inline constexpr int MaxPictureSide = 640;

class TPicManager : public QObject
{
    Q_OBJECT
public:
    // `dataSet` is the pictures dataset the editor's image control shows;
    // `category` the owner kind ("Reader", "Book").
    TPicManager(TDataSet *dataSet, const QString &category, QObject *parent = nullptr);

    TDataSet *DataSet() const { return m_dataSet; }
    QString Category() const { return m_category; }

    // Opens the dataset on the owner's picture row (none for an owner not
    // saved yet, whose key is 0).
    void LoadFor(int ownerID);
    // Edits the picture row, or appends one when the owner has none; nothing
    // when it is already being edited.
    void BeginEdit();

    // Loads a picture file. A file that cannot be read or is no picture
    // throws TDbError in the program's words and leaves the picture as it was.
    void LoadFromFile(const QString &fileName);
    // Takes the clipboard's picture; false (and no change) when it holds none.
    bool PasteFromClipboard();
    // Takes a picture from anywhere (a null image clears the picture).
    void SetPicture(const QImage &image);
    void ClearPicture();
    // Asks the camera dialog for a new picture, showing the current one;
    // false when it was cancelled or there is no camera dialog.
    bool Capture();
    // Shows the picture in the preview window, when there is one.
    void Preview() const;

    // Stores what the editor did to the picture for the owner, inside the
    // owner's save transaction and after the owner row is posted: a picture
    // is written with the owner's key, an empty one deletes the row. Does
    // nothing when the picture was not touched.
    void SaveFor(int ownerID);

    // The picture of the current row; null when there is none.
    QImage Picture() const;
    bool HasPicture() const { return !Picture().isNull(); }
    // True while the picture row holds a change not yet saved.
    bool Editing() const;

signals:
    void PictureChanged();

private:
    void setContent(const QByteArray &bmp);

    TDataSet *m_dataSet;
    QString m_category;
};

// The picture as it is stored: upright, no larger than MaxPictureSide on
// either side (aspect ratio kept), on white where it was transparent, as a
// 24-bit BMP file image. A null image gives an empty array.
QByteArray PictureToBmp(const QImage &image);
// The stored picture read back; null for an empty or unreadable one.
QImage PictureFromBytes(const QByteArray &bytes);

// What the staff program lends the picture store: the preview window and
// the camera dialog. `capture` shows the current picture and, when the user
// accepts, puts the new one in it and returns true.
struct TPictureDialogs {
    std::function<void(const QImage &)> preview;
    std::function<bool(QImage &)> capture;
};
// Installs them; returns what was installed before.
TPictureDialogs SetPictureDialogs(TPictureDialogs dialogs);

// The preview window on a picture, when it is not empty.
void PreviewPicture(const QImage &picture);
// The camera dialog on `picture`; true when it was replaced.
bool CapturePicture(QImage &picture);

// Posts the owner row being edited and stores its picture for the key the
// row then has (a new row's key assigned by the database), in one
// transaction: when anything fails, neither is saved, and the owner row and
// the picture stay in their editing state with what the user entered, so
// nothing typed is lost. `more` runs inside the transaction after the
// picture (a book's copies); it gets the owner's key.
void PostWithPicture(TDataSet &owner, const QString &keyField, TPicManager &pictures,
                     const std::function<void(int)> &more = {});
