// The picture store on both kinds of database: what comes in (files of any
// format, too large, not pictures at all) is stored as BMP for its owner,
// and saving writes, deletes or leaves the row as the editor left the
// picture. Linked with the core only: no display, no widget.

#include "support/DataModuleFixture.h"

#include "data/DataSet.h"
#include "data/DbError.h"
#include "readers/PicManager.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A picture whose left half is red and right half blue, so that a mirrored,
// cropped or garbled copy shows.
QImage twoColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

bool nearly(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
           && std::abs(a.blue() - b.blue()) < 40;
}

class PicManagerTest : public DataModuleFixture
{
protected:
    QString file(const QString &name, const QImage &image, const char *format)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }
    QString textFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The rows of Pictures_tab as "category:owner:bytes".
    QStringList rows()
    {
        QStringList out;
        QSqlQuery q = db->conn().Select(
            u"SELECT PictureCate, JoinID, PicContent FROM Pictures_tab ORDER BY PictureID"_s);
        while (q.next())
            out.append(u"%1:%2:%3"_s.arg(q.value(0).toString()).arg(q.value(1).toInt())
                           .arg(q.value(2).toByteArray().size()));
        return out;
    }
    QByteArray stored(const QString &category, int owner)
    {
        return single(u"SELECT PicContent FROM Pictures_tab WHERE PictureCate = ? AND JoinID = ?"_s,
                      {category, owner})
            .toByteArray();
    }
    int addCate()
    {
        exec(u"INSERT INTO ReaderCate_tab(ReaderCateName) VALUES('学生')"_s);
        return single(u"SELECT ReaderCateID FROM ReaderCate_tab"_s).toInt();
    }

    QTemporaryDir dir;
};

TEST_P(PicManagerTest, FilesOfAnyFormatAreStoredAsBmpFittedInto640)
{
    struct Case {
        QString name;
        const char *format;
        QSize size;
        QSize storedSize;
    };
    const QList<Case> cases{
        {u"small.jpg"_s, "JPG", {120, 160}, {120, 160}},
        {u"phone.jpg"_s, "JPG", {4000, 3000}, {640, 480}},
        {u"tall.png"_s, "PNG", {900, 1800}, {320, 640}},
        {u"icon.ico"_s, "ICO", {64, 48}, {64, 48}},
        {u"scan.ppm"_s, "PPM", {200, 100}, {200, 100}},
        {u"edge.bmp"_s, "BMP", {640, 640}, {640, 640}},
    };
    int owner = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ++owner;
        const QString path = file(c.name, twoColours(c.size.width(), c.size.height()), c.format);
        TPicManager pictures(dm->PicturesQuery, u"Reader"_s);
        pictures.LoadFor(owner);
        EXPECT_FALSE(pictures.HasPicture());
        pictures.LoadFromFile(path);
        pictures.SaveFor(owner);

        const QByteArray bytes = stored(u"Reader"_s, owner);
        ASSERT_TRUE(bytes.startsWith("BM"));
        // A plain 24-bit bitmap (bits per pixel at offset 28).
        EXPECT_EQ(quint8(bytes[28]), 24);
        // Shown again when the owner comes up next time.
        TPicManager again(dm->PicturesQuery, u"Reader"_s);
        again.LoadFor(owner);
        const QImage shown = again.Picture();
        ASSERT_EQ(shown.size(), c.storedSize);
        EXPECT_TRUE(nearly(shown.pixelColor(2, shown.height() / 2), Qt::red));
        EXPECT_TRUE(nearly(shown.pixelColor(shown.width() - 3, shown.height() / 2), Qt::blue));
    }
    EXPECT_EQ(rows().size(), cases.size());
}

TEST_P(PicManagerTest, WhatIsNoPictureIsRefusedAndTheStoredOneStays)
{
    TPicManager pictures(dm->PicturesQuery, u"Reader"_s);
    pictures.LoadFor(7);
    pictures.SetPicture(twoColours(40, 30));
    pictures.SaveFor(7);
    const QByteArray before = stored(u"Reader"_s, 7);
    pictures.LoadFor(7);

    const QList<std::pair<QString, QString>> cases{
        {textFile(u"notes.jpg"_s, "这不是图片"), u"文件“notes.jpg”不是可以识别的图片，图片未作改动。"_s},
        {textFile(u"empty.png"_s, {}), u"文件“empty.png”不是可以识别的图片，图片未作改动。"_s},
        {dir.filePath(u"gone.jpg"_s), u"无法读取文件“gone.jpg”，图片未作改动。"_s},
    };
    for (const auto &[path, message] : cases) {
        try {
            pictures.LoadFromFile(path);
            ADD_FAILURE() << "accepted " << path.toStdString();
        } catch (const TDbError &e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_FALSE(pictures.Editing());
        EXPECT_EQ(pictures.Picture().size(), QSize(40, 30));
    }
    pictures.SaveFor(7);
    EXPECT_EQ(stored(u"Reader"_s, 7), before);
}

// Save only writes what the editor changed: nothing when the picture was
// not touched (another workstation's newer picture stays), the new picture
// over the old one, and clearing deletes the row.
TEST_P(PicManagerTest, SavingWritesOnlyWhatWasTouched)
{
    TPicManager reader(dm->PicturesQuery, u"Reader"_s);
    reader.LoadFor(3);
    reader.SetPicture(twoColours(50, 50));
    reader.SaveFor(3);
    // A book with the same key has a picture of its own.
    TPicManager book(dm->PicturesQuery, u"Book"_s);
    book.LoadFor(3);
    EXPECT_FALSE(book.HasPicture());
    book.SetPicture(twoColours(10, 20));
    book.SaveFor(3);
    EXPECT_EQ(rows(), (QStringList{u"Reader:3:%1"_s.arg(stored(u"Reader"_s, 3).size()),
                                   u"Book:3:%1"_s.arg(stored(u"Book"_s, 3).size())}));

    reader.LoadFor(3);
    EXPECT_EQ(reader.Picture().size(), QSize(50, 50));
    const QByteArray elsewhere = PictureToBmp(twoColours(60, 60));
    exec(u"UPDATE Pictures_tab SET PicContent = ? WHERE PictureCate = 'Reader'"_s, {elsewhere});
    reader.SaveFor(3);
    EXPECT_EQ(stored(u"Reader"_s, 3), elsewhere);

    reader.LoadFor(3);
    reader.SetPicture(twoColours(70, 70));
    reader.SaveFor(3);
    EXPECT_EQ(PictureFromBytes(stored(u"Reader"_s, 3)).size(), QSize(70, 70));

    reader.LoadFor(3);
    reader.ClearPicture();
    EXPECT_FALSE(reader.HasPicture());
    reader.SaveFor(3);
    EXPECT_EQ(rows(), (QStringList{u"Book:3:%1"_s.arg(stored(u"Book"_s, 3).size())}));

    // Clearing what was never stored leaves no row either.
    reader.LoadFor(4);
    reader.ClearPicture();
    reader.SaveFor(4);
    EXPECT_EQ(rows().size(), 1);
}

// The owner and its picture are saved together: a failure after both were
// written leaves neither, and what the user entered is still there to save
// again, under the key the database then gives.
TEST_P(PicManagerTest, OwnerAndPictureAreSavedTogetherOrNotAtAll)
{
    const int cate = addCate();
    TDataSet *readers = dm->ReadersQuery;
    OpenQuery(readers, u"SELECT * FROM Readers_view"_s);
    TPicManager pictures(dm->PicturesQuery, u"Reader"_s);
    readers->Append();
    pictures.LoadFor(0);
    readers->FieldByName(u"ReaderName"_s)->SetValue(u"李明"_s);
    readers->FieldByName(u"ReaderCateID"_s)->SetValue(cate);
    pictures.SetPicture(twoColours(30, 40));

    EXPECT_THROW(PostWithPicture(*readers, u"ReaderID"_s, pictures,
                                 [](int) { throw TDbError(u"数据库操作失败：磁盘已满"_s); }),
                 TDbError);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Readers_tab"_s).toInt(), 0);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(readers->State(), TDataSetState::Insert);
    EXPECT_EQ(readers->FieldByName(u"ReaderName"_s)->AsString(), u"李明"_s);
    EXPECT_EQ(pictures.Picture().size(), QSize(30, 40));

    int keyGiven = 0;
    PostWithPicture(*readers, u"ReaderID"_s, pictures, [&](int key) { keyGiven = key; });
    const int readerID = single(u"SELECT ReaderID FROM Readers_tab WHERE ReaderName = '李明'"_s).toInt();
    EXPECT_GT(readerID, 0);
    EXPECT_EQ(keyGiven, readerID);
    EXPECT_EQ(PictureFromBytes(stored(u"Reader"_s, readerID)).size(), QSize(30, 40));
    EXPECT_EQ(readers->State(), TDataSetState::Browse);
    EXPECT_FALSE(pictures.Editing());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, PicManagerTest, BothKinds, KindName);

} // namespace
