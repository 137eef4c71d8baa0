/*
 * Prepares and judges runs of PostgreSQL's client programs. The TPgToolRun constructor connects
 * once to learn the server's major version and the number of public tables, and it writes any
 * password to a private temporary file. prepare() then picks a matching program, builds its
 * arguments and points it at that file through PGPASSFILE. requireSuccess() turns a failed run
 * into TDbError. archiveList() runs pg_restore --list on a file alone, and the two public helpers
 * filter or check that list.
 */
#include "PgTools.h"

#include "data/DbError.h"
#include "data/DurEzeConn.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A value of a libpq connection string, quoted.
QString conninfoValue(const QString &value)
{
    QString v = value;
    // The value is quoted for a connection string, with backslashes doubled and quotes escaped.
    // For example, O'Brien becomes 'O\'Brien'.
    v.replace(u'\\', u"\\\\"_s).replace(u'\'', u"\\'"_s);
    return u'\'' + v + u'\'';
}

// A field of a password file line.
QString passFileField(const QString &value)
{
    QString v = value;
    // Backslash and colon are escaped in a password file field. For example, a:b becomes a\:b.
    return v.replace(u'\\', u"\\\\"_s).replace(u':', u"\\:"_s);
}

} // namespace

TPgToolRun::TPgToolRun(const TConnectionSettings &settings, const QString &database)
    : m_settings(settings)
{
    TConnectionSettings probe = settings;
    if (!database.isEmpty())
        probe.PgDBName = database;
    TDurEzeConn conn;
    conn.Open(probe);
    // The major version is server_version_num divided by 10000. For example, 150004 gives 15.
    m_major = conn.SingleValue(u"SELECT current_setting('server_version_num')"_s).toInt() / 10000;
    m_tables = conn.SingleValue(u"SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"_s).toInt();
    conn.Close();
    if (!settings.PgPassword.isEmpty()) {
        // Readable by this user alone (QTemporaryFile makes it so), as
        // libpq requires of a password file.
        m_passFile = std::make_unique<QTemporaryFile>(QDir::temp().filePath(u"vellumark-pgpass-XXXXXX"_s));
        if (!m_passFile->open())
            throw TDbError(u"无法建立临时文件。"_s, m_passFile->errorString());
        // All four wildcards make this one line match any host, port, database and user the tool
        // connects with.
        m_passFile->write(u"*:*:*:*:%1\n"_s.arg(passFileField(settings.PgPassword)).toUtf8());
        m_passFile->flush();
    }
}

TPgToolRun::~TPgToolRun() = default;

QString TPgToolRun::ToolPath(const QString &tool, int major)
{
    // Debian keeps each major version's programs apart; a program may read
    // a server of its own version or an older one.
    QList<int> versions;
    // Only version folders at or above the server's major version that hold an executable tool
    // count, and the lowest of these wins. With folders 13, 15 and 16 and a major version of 15,
    // the program from 15 is chosen.
    for (const QString &entry : QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.toInt() >= major && QFileInfo(u"/usr/lib/postgresql/%1/bin/%2"_s.arg(entry, tool)).isExecutable())
            versions.append(entry.toInt());
    std::sort(versions.begin(), versions.end());
    if (!versions.isEmpty())
        return u"/usr/lib/postgresql/%1/bin/%2"_s.arg(versions.first()).arg(tool);
    return {};
}

void TPgToolRun::prepare(QProcess &process, const QString &tool, const QStringList &arguments,
                         const QString &database) const
{
    const QString path = ToolPath(tool, m_major);
    if (path.isEmpty())
        throw TDbError(u"找不到 PostgreSQL 的 %1 程序。请安装与服务器同一大版本（%2）的 postgresql-client 软件包。"_s
                           .arg(tool)
                           .arg(m_major));
    // --no-password makes the tool fail rather than wait at a prompt no one sees.
    QStringList args{u"--host=%1"_s.arg(m_settings.PgServer), u"--port=%1"_s.arg(m_settings.PgPort),
                     u"--no-password"_s};
    if (!m_settings.PgUser.isEmpty())
        args.append(u"--username=%1"_s.arg(m_settings.PgUser));
    args += arguments;
    // A name given through --dbname could be read as a connection string;
    // as the value of one, it is only a name.
    args.append(u"--dbname=dbname=%1"_s.arg(conninfoValue(database.isEmpty() ? m_settings.PgDBName : database)));
    process.setProgram(path);
    process.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited PGPASSWORD is removed, so the tool can use only the password file. The connect
    // timeout is 10 seconds.
    env.remove(u"PGPASSWORD"_s);
    env.insert(u"PGCONNECT_TIMEOUT"_s, u"10"_s);
    if (m_passFile)
        env.insert(u"PGPASSFILE"_s, m_passFile->fileName());
    process.setProcessEnvironment(env);
}

void TPgToolRun::requireSuccess(QProcess &process, const QByteArray &messages, const QString &failure)
{
    if (process.error() == QProcess::FailedToStart)
        throw TDbError(failure, process.errorString());
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return;
    // Only the last 4000 characters of the tool's messages are kept, since its errors come at the
    // end.
    throw TDbError(failure, QString::fromUtf8(messages).trimmed().right(4000));
}

namespace {

// The archive's table of contents, as pg_restore --list gives it.
QByteArray archiveList(const QString &file, const TPgToolRun &run)
{
    QProcess list;
    run.prepare(list, u"pg_restore"_s, {u"--list"_s, file});
    // Only the file is read: no database is named, so none is written.
    QStringList args = list.arguments();
    // The --dbname argument that prepare() appended is removed here.
    args.removeIf([](const QString &a) { return a.startsWith(u"--dbname="_s); });
    list.setArguments(args);
    list.start();
    // The wait has no time limit; reading the list ends on its own.
    list.waitForFinished(-1);
    const QByteArray contents = list.readAllStandardOutput();
    TPgToolRun::requireSuccess(list, list.readAllStandardError(),
                               u"备份文件不能读取，或不是 PostgreSQL 的备份文件：%1"_s.arg(QDir::toNativeSeparators(file)));
    return contents;
}

} // namespace

std::unique_ptr<QTemporaryFile> PgArchiveListWithout(const QString &file, const TPgToolRun &run,
                                                     const QList<QByteArray> &left)
{
    auto out = std::make_unique<QTemporaryFile>(QDir::temp().filePath(u"vellumark-pglist-XXXXXX"_s));
    if (!out->open())
        throw TDbError(u"无法建立临时文件。"_s, out->errorString());
    for (const QByteArray &line : archiveList(file, run).split('\n')) {
        const bool drop = std::any_of(left.begin(), left.end(),
                                      [&](const QByteArray &piece) { return line.contains(piece); });
        // A leading ";" turns the line into a comment that pg_restore --use-list skips. All other
        // lines are copied unchanged.
        out->write((drop ? ";" : "") + line + '\n');
    }
    out->flush();
    return out;
}

void RequirePgArchive(const QString &file, const TPgToolRun &run)
{
    // The match is made on lowercased text, so the case of the list's entries does not matter.
    if (!archiveList(file, run).toLower().contains("table data public dbversion_tab"))
        throw TDbError(u"该备份文件不是本系统的数据库备份：%1"_s.arg(QDir::toNativeSeparators(file)));
}
