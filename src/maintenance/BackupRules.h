#pragma once

// Backups of the library database, and putting one back.
//
// - SQLite: a page-by-page copy through SQLite's own backup, taken inside
//   one read transaction, so it is the database as it stood at one moment
//   while other programs go on reading and writing (what the WAL holds
//   included). The copy is one file with the database's own extension.
// - PostgreSQL: a pg_dump archive in its custom format (".dump"), written on
//   this workstation with the connection's own credentials, which never
//   appear on a command line.
//
// A backup is written under a temporary name beside its final one, checked
// (SQLite: integrity and schema version; PostgreSQL: pg_restore reads the
// archive's list) and only then given its name; an existing file is never
// overwritten. Whatever fails, nothing is left under the final name.

#include "data/AppConfig.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The stamp of a backup's name: " YYYY-MM-DD HHMMSS", leading space included.
QString BackupStamp(const QDateTime &at);

// The full path of the backup file: folder (with or without a trailing
// separator), the database's base name, the stamp and the extension.
QString BackupFilePath(const TConnectionSettings &settings, const QString &folder,
                       const QDateTime &at);

// The refusal to write over an existing backup (two in one second).
QString ExistingBackupMessage(const QString &path);

// What the folder box holds, checked before anything is written.
enum class TBackupFolderCheck { Ok, Empty, Missing };
TBackupFolderCheck CheckBackupFolder(const QString &folder);
QString BackupFolderMessage(TBackupFolderCheck check);

// Told how far the work is (`done` of `total`, in the unit the work counts
// in; total 0 = unknown) and what it is doing; returns false to stop it.
using TBackupProgress = std::function<bool(qint64 done, qint64 total, const QString &step)>;

// Thrown when the progress asked to stop; nothing is left behind.
struct TBackupStopped {};

// Writes a backup of the database the settings name into `folder`, stamped
// with `at` (the database's clock), and checks it. Returns the backup's
// path. Throws TDbError in the program's words (TBackupStopped on a stop).
QString BackupDatabase(const TConnectionSettings &settings, const QString &folder,
                       const QDateTime &at, const TBackupProgress &progress = {});

// Puts a backup back into the database the settings name, and brings it up
// to this program's version as a start would. Throws TDbError when the
// backup is no sound library backup, when another program uses the
// database (named in the message), or when the database holds a library
// and `replace` is not set (PostgreSQL; an SQLite file is always the
// library's own). The database is replaced at once at the end: until then
// it stays as it was, and so it does when anything fails.
void RestoreDatabase(const TConnectionSettings &settings, const QString &backupFile, bool replace,
                     const TBackupProgress &progress = {});

// The folder last used for backups, as Config.INI's [Backup] BackupPath
// keeps it.
QString ReadBackupPath(const QString &iniPath);
void SaveBackupPath(const QString &iniPath, const QString &folder);
