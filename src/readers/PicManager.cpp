/*
 * Keeps an owner's single picture as one row of the pictures dataset and saves it together with
 * the owner. TPicManager opens the row, moves it into edit or insert whenever a picture comes in,
 * and stores it as BMP bytes in PicContent. SaveFor then writes or deletes that row with the
 * owner's key. PostWithPicture wraps the owner's Post, SaveFor and the caller's extra step in one
 * transaction. If anything fails, it puts both rows back into editing with what the user had
 * entered. The camera and preview windows are plain functions installed from outside, so this file
 * needs no widgets.
 */
#include "PicManager.h"

#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/DbHelpers.h"
#include "data/Dialect.h"
#include "data/DurEzeConn.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

const QString PicContent = u"PicContent"_s;

TPictureDialogs &dialogs()
{
    // One process-wide set of dialogs, empty until SetPictureDialogs installs some; every preview
    // and capture call reads it.
    static TPictureDialogs installed;
    return installed;
}

bool editing(const TDataSet &ds)
{
    return ds.State() == TDataSetState::Edit || ds.State() == TDataSetState::Insert;
}

// What a row being edited holds, to be put back when the transaction that
// posted it rolls back (the rollback returns the dataset to browsing).
struct TEditSnapshot {
    TDataSetState state = TDataSetState::Browse;
    QVariant key;
    QList<std::pair<TField *, QVariant>> values;
};

bool editing(const TEditSnapshot &s)
{
    return s.state == TDataSetState::Edit || s.state == TDataSetState::Insert;
}

// Records nothing beyond the state for a row that is only being browsed; restore then has nothing
// to put back.
TEditSnapshot snapshot(TDataSet &ds, const QString &keyField)
{
    TEditSnapshot s;
    s.state = ds.State();
    if (!editing(ds))
        return s;
    // The key identifies an edited row so it can be found again after the rollback; for an insert
    // it is not used.
    s.key = ds.FieldByName(keyField)->Value();
    for (TField *f : ds.Fields())
        s.values.append({f, f->Value()});
    return s;
}

void restore(TDataSet &ds, const TEditSnapshot &s, const QString &keyField)
{
    // Skips restoring when the row was not being edited, when it is already being edited again, or
    // when the dataset has been closed.
    if (!editing(s) || editing(ds) || !ds.Active())
        return;
    if (s.state == TDataSetState::Insert) {
        // An inserted row never reached the database, so a fresh row is appended to hold the
        // values again.
        ds.Append();
    } else {
        // An edited row that can no longer be found is left alone.
        if (!ds.Locate(keyField, s.key))
            return;
        ds.Edit();
    }
    for (const auto &[field, value] : s.values)
        if (!field->ReadOnly() && field->Value() != value)
            field->SetValue(value);
}

} // namespace

TPicManager::TPicManager(TDataSet *dataSet, const QString &category, QObject *parent)
    : QObject(parent), m_dataSet(dataSet), m_category(category)
{
    // State changes and row resets both announce a change, so anything showing the picture
    // refreshes after edit, cancel, post or a reopen.
    connect(dataSet, &TDataSet::StateChanged, this, &TPicManager::PictureChanged);
    connect(dataSet, &TDataSet::RowsReset, this, &TPicManager::PictureChanged);
}

void TPicManager::LoadFor(int ownerID)
{
    // The category is passed through QuotedStr and the owner is an integer; owner 0 matches no
    // row, so a new owner starts with none.
    OpenQuery(m_dataSet, u"SELECT * FROM Pictures_tab WHERE PictureCate = %1 AND JoinID = %2"_s
                             .arg(QuotedStr(m_category))
                             .arg(ownerID));
    emit PictureChanged();
}

void TPicManager::BeginEdit()
{
    if (editing(*m_dataSet))
        return;
    // A current row means the owner already has a stored picture to edit; otherwise a new row is
    // appended.
    if (m_dataSet->RecNo() >= 0)
        m_dataSet->Edit();
    else
        m_dataSet->Append();
}

void TPicManager::LoadFromFile(const QString &fileName)
{
    QImageReader reader(fileName);
    // Applies the orientation stored in the image file, so camera photos come out upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        const QString name = QFileInfo(fileName).fileName();
        // Unreadable files and files that are not images give different messages; both throw
        // before SetPicture, so the row stays untouched.
        if (!QFileInfo(fileName).isReadable())
            throw TDbError(u"无法读取文件“%1”，图片未作改动。"_s.arg(name), fileName);
        throw TDbError(u"文件“%1”不是可以识别的图片，图片未作改动。"_s.arg(name),
                       fileName + u"\n"_s + reader.errorString());
    }
    SetPicture(image);
}

bool TPicManager::PasteFromClipboard()
{
    // The clipboard needs a GUI application, so under a core-only application this returns false.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return false;
    SetPicture(image);
    return true;
}

void TPicManager::SetPicture(const QImage &image)
{
    // A null image turns into empty bytes, and setContent then clears the field instead of storing
    // it.
    setContent(PictureToBmp(image));
}

void TPicManager::ClearPicture()
{
    setContent({});
}

bool TPicManager::Capture()
{
    QImage picture = Picture();
    if (!CapturePicture(picture))
        return false;
    SetPicture(picture);
    return true;
}

void TPicManager::Preview() const
{
    PreviewPicture(Picture());
}

void TPicManager::setContent(const QByteArray &bmp)
{
    // Puts the row into edit or insert first, so the field change belongs to a row that SaveFor
    // will see as touched.
    BeginEdit();
    TField *content = m_dataSet->FieldByName(PicContent);
    if (bmp.isEmpty())
        content->Clear();
    else
        content->SetValue(bmp);
    emit PictureChanged();
}

void TPicManager::SaveFor(int ownerID)
{
    if (!editing(*m_dataSet))
        return;
    if (!HasPicture()) {
        // A row never saved is simply dropped; a stored one goes.
        const bool stored = m_dataSet->State() == TDataSetState::Edit;
        m_dataSet->Cancel();
        if (stored)
            m_dataSet->Delete();
        return;
    }
    // The owner's key and kind are written at save time, so a row appended before the owner had a
    // key still gets the right JoinID.
    m_dataSet->FieldByName(u"JoinID"_s)->SetValue(ownerID);
    m_dataSet->FieldByName(u"PictureCate"_s)->SetValue(m_category);
    m_dataSet->Post();
}

QImage TPicManager::Picture() const
{
    // When browsing with no current row, there is no picture; while inserting, the new row's field
    // is read even though it has no record number.
    if (!m_dataSet->Active() || (!editing(*m_dataSet) && m_dataSet->RecNo() < 0))
        return {};
    const TField *content = m_dataSet->FindField(PicContent);
    if (!content || content->IsNull())
        return {};
    return PictureFromBytes(content->Value().toByteArray());
}

bool TPicManager::Editing() const
{
    return editing(*m_dataSet);
}

QByteArray PictureToBmp(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage fitted = image;
    if (fitted.width() > MaxPictureSide || fitted.height() > MaxPictureSide)
        fitted = fitted.scaled(MaxPictureSide, MaxPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Without an alpha channel Qt writes the plain 24-bit bitmap that every
    // reader of BMP understands; transparent parts turn white, not black.
    QImage flat(fitted.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, fitted);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The painter's scope ended above, so the drawing is complete before the image is encoded.
    flat.save(&buffer, "BMP");
    return bytes;
}

QImage PictureFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // The format is detected from the bytes; data that cannot be read gives a null image.
    return QImage::fromData(bytes);
}

TPictureDialogs SetPictureDialogs(TPictureDialogs installed)
{
    // Swaps the given set into the static slot and hands back the previous one, so a caller can
    // reinstall it later.
    std::swap(dialogs(), installed);
    return installed;
}

void PreviewPicture(const QImage &picture)
{
    if (!picture.isNull() && dialogs().preview)
        dialogs().preview(picture);
}

bool CapturePicture(QImage &picture)
{
    // Returns false when no capture dialog is installed.
    return dialogs().capture && dialogs().capture(picture);
}

void PostWithPicture(TDataSet &owner, const QString &keyField, TPicManager &pictures,
                     const std::function<void(int)> &more)
{
    TDataSet &pics = *pictures.DataSet();
    // Snapshots are taken before the transaction, while both rows still hold the user's entries.
    const TEditSnapshot ownerWas = snapshot(owner, keyField);
    const TEditSnapshot picsWas = snapshot(pics, u"PictureID"_s);
    try {
        TTransaction transaction(owner.Connection());
        owner.Post();
        QVariant key = owner.FieldByName(keyField)->Value();
        // A new row whose key comes from the database has a null key field after Post, so the key
        // is taken from the last insert.
        if (key.isNull())
            key = owner.LastInsertKey();
        const int ownerID = key.toInt();
        pictures.SaveFor(ownerID);
        if (more)
            more(ownerID);
        transaction.Commit();
    } catch (...) {
        // The rollback has run (the transaction is gone): what the user
        // entered goes back into the rows so a second try saves it all.
        restore(pics, picsWas, u"PictureID"_s);
        // The picture row is restored before the owner row; then the exception is passed on to the
        // caller.
        restore(owner, ownerWas, keyField);
        throw;
    }
}
