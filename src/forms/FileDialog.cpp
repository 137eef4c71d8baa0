/*
 * Gives the program a file dialog that types entries by name alone and keeps away from the
 * database files the program has open. TNameOnlyIconProvider builds its style icons once and then
 * hands them out by the kind of entry, and it derives type names from the suffix. TFileDialog
 * forces Qt's own dialog with that provider and starts it through StartFolder. On accept it
 * rejects any selected open database file and records the folder in lastFolders, which is keyed by
 * purpose and lasts for the whole process.
 */
#include "FileDialog.h"

#include "data/Messages.h"
#include "data/SqliteFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// This map is a function-local static, created on first use. It stays empty for a purpose until a
// dialog for that purpose is accepted.
std::map<TFileDialogPurpose, QString> &lastFolders()
{
    static std::map<TFileDialogPurpose, QString> folders;
    return folders;
}

// One for the whole process, never freed: a dialog's model asks it from a
// thread of its own, which may still run while the dialog goes.
TNameOnlyIconProvider *nameOnlyIcons()
{
    // The first call builds the provider, and its constructor reads QApplication::style. So that
    // first call needs a live QApplication in the GUI thread.
    static auto *provider = new TNameOnlyIconProvider;
    return provider;
}

bool usableStart(const QString &folder)
{
    // A folder is skipped when it is empty, is not an existing directory, or holds a database the
    // program has open.
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !HoldsOpenDatabase(folder);
}

} // namespace

// Made in the GUI thread; the model's thread only copies them.
TNameOnlyIconProvider::TNameOnlyIconProvider()
{
    QStyle *style = QApplication::style();
    m_folder = style->standardIcon(QStyle::SP_DirIcon);
    m_file = style->standardIcon(QStyle::SP_FileIcon);
    m_drive = style->standardIcon(QStyle::SP_DriveHDIcon);
    m_computer = style->standardIcon(QStyle::SP_ComputerIcon);
    m_desktop = style->standardIcon(QStyle::SP_DesktopIcon);
    m_trash = style->standardIcon(QStyle::SP_TrashIcon);
    m_network = style->standardIcon(QStyle::SP_DriveNetIcon);
}

QIcon TNameOnlyIconProvider::icon(IconType type) const
{
    switch (type) {
    case Computer: return m_computer;
    case Desktop: return m_desktop;
    case Trashcan: return m_trash;
    case Network: return m_network;
    case Drive: return m_drive;
    case Folder: return m_folder;
    case File: return m_file;
    }
    // This is the fallback for any IconType value that the switch does not list.
    return m_file;
}

QIcon TNameOnlyIconProvider::icon(const QFileInfo &info) const
{
    // A root such as "/" also passes isDir, so it is tested first to get the drive icon.
    if (info.isRoot())
        return m_drive;
    return info.isDir() ? m_folder : m_file;
}

QString TNameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (info.isRoot())
        return u"驱动器"_s;
    if (info.isDir())
        return u"文件夹"_s;
    const QString suffix = info.suffix();
    // For example, "report.xlsx" gives "XLSX 文件", while a file with no suffix, such as "README",
    // gives "文件".
    return suffix.isEmpty() ? u"文件"_s : u"%1 文件"_s.arg(suffix.toUpper());
}

TFileDialog::TFileDialog(QWidget *parent, const QString &caption, TFileDialogPurpose purpose)
    : QFileDialog(parent, caption), m_purpose(purpose)
{
    // The widgets first: the icon provider goes to their model.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontUseCustomDirectoryIcons);
    setIconProvider(nameOnlyIcons());
    // The folder is set last, after the provider is in place.
    setDirectory(StartFolder(purpose));
}

QString TFileDialog::StartFolder(TFileDialogPurpose purpose)
{
    const auto standard = purpose == TFileDialogPurpose::Picture ? QStandardPaths::PicturesLocation
                                                                 : QStandardPaths::DocumentsLocation;
    const auto last = lastFolders().find(purpose);
    // The candidates are tried in order: the last folder for this purpose, then the standard
    // location, then home. For example, with no earlier export and the open database sitting in
    // Documents, the dialog starts in the home folder.
    const QStringList candidates{last == lastFolders().end() ? QString() : last->second,
                                 QStandardPaths::writableLocation(standard), QDir::homePath()};
    for (const QString &folder : candidates)
        if (usableStart(folder))
            return folder;
    return QDir::rootPath();
}

void TFileDialog::accept()
{
    // A single open database file among the selection rejects the whole choice and keeps the
    // dialog open.
    for (const QString &file : selectedFiles()) {
        if (IsOpenDatabaseFile(file)) {
            ShowWarning(u"“%1”是本系统正在使用的数据库文件，不能选用它。请选择别的文件。"_s
                            .arg(QDir::toNativeSeparators(file)));
            return;
        }
    }
    // The folder is remembered only on a successful accept, and never when it holds an open
    // database.
    if (const QString folder = directory().absolutePath(); !HoldsOpenDatabase(folder))
        lastFolders()[m_purpose] = folder;
    QFileDialog::accept();
}
