#pragma once

// PostgreSQL's own client programs (pg_dump, pg_restore) run on the
// database the settings name: the program of the server's major version
// (or a newer one), the connection's credentials in a private password file
// that lives as long as this object, never on a command line.

#include "data/AppConfig.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryFile;

class TPgToolRun
{
public:
    // Connects to `database` (the settings' own when empty) to learn the
    // server's version. Throws TDbError.
    explicit TPgToolRun(const TConnectionSettings &settings, const QString &database = {});
    ~TPgToolRun();
    TPgToolRun(const TPgToolRun &) = delete;
    TPgToolRun &operator=(const TPgToolRun &) = delete;

    // The tables of the database's public schema (a measure of progress).
    int tableCount() const { return m_tables; }

    // Sets up `process` to run `tool` with `arguments` on `database` (the
    // settings' own when empty). Throws TDbError when the tool is missing.
    void prepare(QProcess &process, const QString &tool, const QStringList &arguments,
                 const QString &database = {}) const;
    // Throws TDbError with `failure` and the tool's messages when it did not
    // end well.
    static void requireSuccess(QProcess &process, const QByteArray &messages, const QString &failure);

    // The path of `tool` for a server of `major` version; empty when none
    // is installed.
    static QString ToolPath(const QString &tool, int major);

private:
    TConnectionSettings m_settings;
    int m_major = 0;
    int m_tables = 0;
    std::unique_ptr<QTemporaryFile> m_passFile;
};

// The archive's table of contents without the entries whose line contains
// one of `left`, for pg_restore --use-list. (A comment on an extension, say,
// which only the extension's owner may set, would stop a restore by the
// library's own user.)
std::unique_ptr<QTemporaryFile> PgArchiveListWithout(const QString &file, const TPgToolRun &run,
                                                     const QList<QByteArray> &left);

// Throws TDbError unless `file` is a pg_dump archive of a library database
// that pg_restore can read.
void RequirePgArchive(const QString &file, const TPgToolRun &run);
