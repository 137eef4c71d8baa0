// The file dialog beside an open library. SQLite's locks belong to the
// process, so a dialog that read the database file (or its -shm) to pick an
// icon or a type would drop them all, and another program would take the
// file as unused. Shown on the database's folder, the dialog leaves the
// locks in place; a second program then still waits for this one's write,
// and nothing is lost. The database file itself cannot be chosen, and no
// dialog starts in its folder.

#include "support/Answers.h"
#include "support/TestDb.h"

#include "data/AppPaths.h"
#include "data/SqliteFiles.h"
#include "forms/FileDialog.h"

#include <gtest/gtest.h>

#include <QFileSystemModel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString PictureFilter = u"图片文件 (*.bmp *.jpg *.jpeg *.png *.gif *.ico);;所有文件 (*)"_s;

QString peerPath()
{
    return GetProgramPath() + u"sqlite_peer"_s;
}

TEST(FileDialogTest, ShowingTheDatabaseFolderKeepsTheLocks)
{
    TTestDb db(DatabaseKind::SQLite);
    TDurEzeConn &conn = db.conn();
    const QString file = db.settings().SQLiteFile;
    const QString folder = QFileInfo(file).absolutePath();
    conn.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('一')"_s);
    ASSERT_TRUE(HoldsSqliteLocks(file, true));

    {
        TFileDialog dialog(nullptr, u"载入照片"_s, TFileDialogPurpose::Picture);
        dialog.setNameFilter(PictureFilter);
        dialog.setViewMode(QFileDialog::Detail);
        // What the folder's model asks for each entry.
        for (const QString &f : SqliteFileSet(file)) {
            dialog.iconProvider()->icon(QFileInfo(f));
            dialog.iconProvider()->type(QFileInfo(f));
        }
        EXPECT_TRUE(HoldsSqliteLocks(file, true)) << "the icon provider opened the database";

        // And the folder shown as a person sees it, first with the
        // pictures' filter, then with every file listed.
        auto *model = dialog.findChild<QFileSystemModel *>();
        ASSERT_NE(model, nullptr);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog.setDirectory(folder);
        dialog.show();
        const auto folderLoaded = [&] {
            for (const QList<QVariant> &signal : loaded)
                if (signal.value(0).toString() == folder)
                    return true;
            return false;
        };
        for (int i = 0; i < 100 && !folderLoaded(); ++i)
            loaded.wait(200);
        ASSERT_TRUE(folderLoaded());
        QTest::qWait(200);
        EXPECT_TRUE(HoldsSqliteLocks(file, true)) << "showing the folder dropped the locks";

        dialog.selectNameFilter(u"所有文件 (*)"_s);
        QTest::qWait(200);
        const QModelIndex root = model->index(folder);
        ASSERT_GE(model->rowCount(root), 3);  // the database, -wal and -shm
        for (int row = 0; row < model->rowCount(root); ++row)
            for (int column = 0; column < model->columnCount(root); ++column)
                model->data(model->index(row, column, root), Qt::DecorationRole);
        QTest::qWait(200);
        dialog.reject();
    }
    ASSERT_TRUE(HoldsSqliteLocks(file, true)) << "listing every file dropped the locks";

    // A second program writes while this one holds the write lock: it waits.
    conn.BeginTransaction();
    conn.Execute(u"INSERT INTO Books_tab (BookName) VALUES ('二')"_s);
    QProcess writer;
    writer.start(peerPath(), {u"write"_s, file, u"另一个程序的书"_s});
    ASSERT_TRUE(writer.waitForStarted());
    EXPECT_FALSE(writer.waitForFinished(1000)) << "the second writer did not wait";
    conn.Commit();
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(writer.readAllStandardOutput()).trimmed(), u"ok"_s);

    // Nothing is lost: this program and a third one see all three titles,
    // and the file is whole.
    EXPECT_EQ(conn.SingleValue(u"SELECT COUNT(*) FROM Books_tab"_s).toInt(), 3);
    QProcess reader;
    reader.start(peerPath(), {u"titles"_s, file});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), u"ok 3"_s);
    EXPECT_EQ(conn.SingleValue(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
}

TEST(FileDialogTest, TheDatabaseFileIsNeitherChosenNorTheStart)
{
    TTestDb db(DatabaseKind::SQLite);
    const QString file = db.settings().SQLiteFile;
    const QString folder = QFileInfo(file).absolutePath();
    TMessageRecorder messages;

    for (const QString &chosen : SqliteFileSet(file)) {
        if (!QFileInfo::exists(chosen))
            continue;
        TFileDialog dialog(nullptr, u"导出到文件"_s, TFileDialogPurpose::Export);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(folder);
        dialog.selectFile(chosen);
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << chosen.toStdString();
    }
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_TRUE(messages.texts().constFirst().contains(QFileInfo(file).fileName()));

    TFileDialog dialog(nullptr, u"导出到文件"_s, TFileDialogPurpose::Export);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(folder);
    dialog.selectFile(folder + u"/导出.xlsx"_s);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A home folder that holds the open database is not where a dialog
    // starts, nor a folder that was chosen there.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(folder));
    for (const TFileDialogPurpose purpose : {TFileDialogPurpose::Picture, TFileDialogPurpose::Export})
        EXPECT_NE(QFileInfo(TFileDialog::StartFolder(purpose)).canonicalFilePath(),
                  QFileInfo(folder).canonicalFilePath());
    qputenv("HOME", home);
}

} // namespace
