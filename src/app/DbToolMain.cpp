// vellumark-db: creates a library database, fills it with the sample
// library, or generates synthetic titles for benchmarks.

#include "data/AppConfig.h"
#include "data/AppPaths.h"
#include "data/DbError.h"
#include "data/DbHelpers.h"
#include "data/DbSetup.h"
#include "data/DemoLibrary.h"
#include "data/DurEzeConn.h"
#include "data/FindIndex.h"
#include "data/ReadOnlyRole.h"
#include "maintenance/BackupRules.h"

#include <QCommandLineParser>
#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// One stream on stdout for the whole process, made on first use, so results and progress lines
// share a buffer and come out in the order written.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Picks the database: --sqlite wins over --pg, and with neither the INI named by --config, or else
// the one from GetConfigPath, is read. The SQLite name is resolved with the working directory as
// base, so a relative name means a file where the command is run.
TConnectionSettings settingsFrom(const QCommandLineParser &p)
{
    if (p.isSet(u"sqlite"_s)) {
        TConnectionSettings s;
        s.DBType = 0;
        s.SQLiteFile = ResolveDatabaseFile(p.value(u"sqlite"_s), QDir::currentPath());
        return s;
    }
    if (p.isSet(u"pg"_s)) {
        // host:port/dbname; user and password from --user/--password.
        TConnectionSettings s;
        s.DBType = 2;
        QString spec = p.value(u"pg"_s);
        // The spec is cut from the right: "host:5433/lib" gives PgDBName "lib", then PgPort 5433,
        // then PgServer "host". A part left out keeps the settings' default, and a port that is
        // not a number becomes 0, as QString::toInt gives on failure.
        const int slash = spec.lastIndexOf(u'/');
        if (slash >= 0) {
            s.PgDBName = spec.mid(slash + 1);
            spec.truncate(slash);
        }
        const int colon = spec.lastIndexOf(u':');
        if (colon >= 0) {
            s.PgPort = spec.mid(colon + 1).toInt();
            spec.truncate(colon);
        }
        if (!spec.isEmpty())
            s.PgServer = spec;
        s.PgUser = p.value(u"user"_s);
        s.PgPassword = p.value(u"password"_s);
        return s;
    }
    const QString ini = p.isSet(u"config"_s) ? p.value(u"config"_s) : GetConfigPath();
    return ReadConnectionSettings(ini, GetAppPath());
}

// One line naming the database for messages; PostgreSQL shows as name@server:port.
QString describe(const TConnectionSettings &s)
{
    if (s.isSQLite())
        return u"SQLite %1"_s.arg(s.SQLiteFile);
    return u"PostgreSQL %1@%2:%3"_s.arg(s.PgDBName, s.PgServer).arg(s.PgPort);
}

// Percent on one line, rewritten as the work goes.
TBackupProgress consoleProgress()
{
    // The last percent and step live in the lambda's own mutable captures, so a call prints only
    // when either changed. A total of 0 or less prints the step with no percent (percent is -1);
    // 50 of 200 prints "25%".
    return [last = -1, lastStep = QString()](qint64 done, qint64 total, const QString &step) mutable {
        const int percent = total > 0 ? int(done * 100 / total) : -1;
        if (percent != last || step != lastStep) {
            // A new step on a line of its own; the same step's percent over the last.
            out() << (step != lastStep && !lastStep.isEmpty() ? u"\n"_s : u"\r"_s)
                  << u"%1 %2"_s.arg(step, percent >= 0 ? u"%1%"_s.arg(percent) : QString()) << Qt::flush;
            last = percent;
            lastStep = step;
        }
        return true;
    };
}

// backup FOLDER: the same backup as the window's, for a nightly cron job.
// restore FILE: puts one back.
int backupOrRestore(const QString &command, const QString &path, const TConnectionSettings &s, bool replace)
{
    // A missing folder or file is a usage mistake, exit code 2 as in run.
    if (path.isEmpty()) {
        err() << (command == u"backup" ? u"backup 需要备份目录。"_s : u"restore 需要备份文件。"_s) << Qt::endl;
        return 2;
    }
    if (command == u"backup") {
        // On PostgreSQL the time handed to BackupDatabase is the server's clock, read over a
        // connection of its own, not this machine's.
        QDateTime at = QDateTime::currentDateTime();
        if (s.isPostgreSQL()) {
            TDurEzeConn conn;
            conn.Open(s);
            at = GetServerNow(conn);
        }
        const QString file = BackupDatabase(s, path, at, consoleProgress());
        out() << Qt::endl << u"数据库备份成功：%1"_s.arg(file) << Qt::endl;
        return 0;
    }
    // Anything but backup is restore here, as run calls this only for those two commands; replace
    // comes from --replace.
    RestoreDatabase(s, path, replace, consoleProgress());
    out() << Qt::endl << u"已从备份恢复数据库：%1"_s.arg(describe(s)) << Qt::endl;
    return 0;
}

int run(const QCommandLineParser &p)
{
    // The first positional argument is the command and the second its operand (N, role name,
    // folder or file). Usage mistakes end with 2, database errors with 1 in main.
    const QStringList args = p.positionalArguments();
    if (args.isEmpty()) {
        err() << u"缺少命令：init、demo、upgrade、reindex、generate N、readonly-role 名称、backup 目录或 restore 文件。"_s << Qt::endl;
        return 2;
    }
    const QString command = args.first();
    // Settings are worked out once, before the command is checked, for every command including an
    // unknown one.
    const TConnectionSettings s = settingsFrom(p);

    if (command == u"init") {
        // With --if-missing an existing database is left untouched and init succeeds, so the
        // command can be run again and again.
        if (p.isSet(u"if-missing"_s) && DatabaseExists(s))
            return 0;
        CreateDatabase(s);
        out() << u"已创建数据库：%1"_s.arg(describe(s)) << Qt::endl;
        if (p.isSet(u"demo"_s)) {
            // Both or neither: a half-made database would be taken as done
            // by the next --if-missing.
            try {
                TDurEzeConn conn;
                conn.Open(s);
                LoadDemoLibrary(conn);
            } catch (...) {
                // The half-made database is dropped so that a later --if-missing does not see it;
                // a failure to drop is swallowed so the rethrow reports the loading error.
                try {
                    DropDatabase(s);
                } catch (...) {
                    // The loading error is the one to report.
                }
                throw;
            }
            out() << u"已载入示例图书馆。"_s << Qt::endl;
        }
        return 0;
    }
    // Upgrading and reindexing rewrite much of the file: no program may
    // have it open meanwhile (on SQLite; a server keeps its own order).
    if (command == u"upgrade") {
        TDurEzeConn conn;
        conn.Open(s);
        conn.TakeSoleUse(u"升级数据库"_s);
        // The note about building the search index is shown only when the stored version is 0 or
        // more and below CurrentSchemaVersion, that is when upgrade steps will run.
        if (SchemaVersion(conn) >= 0 && SchemaVersion(conn) < CurrentSchemaVersion)
            out() << FindIndexBuildingNote() << Qt::endl;
        // 0 steps means the database was already current, which picks the first message.
        const int steps = UpgradeSchema(conn);
        out() << (steps == 0 ? u"数据库已是最新版本（%1）：%2"_s.arg(CurrentSchemaVersion).arg(describe(s))
                             : u"数据库已升级到版本 %1：%2"_s.arg(CurrentSchemaVersion).arg(describe(s)))
              << Qt::endl;
        return 0;
    }
    // The search index, made afresh from the rows.
    if (command == u"reindex") {
        TDurEzeConn conn;
        conn.Open(s);
        conn.TakeSoleUse(u"重建检索索引"_s);
        // The schema is brought up to date before the index is rebuilt, so the rebuild works on
        // current tables.
        UpgradeSchema(conn);
        out() << FindIndexBuildingNote() << Qt::endl;
        QElapsedTimer timer;
        timer.start();
        RebuildFindIndex(conn);
        // Milliseconds to seconds with one decimal: 12345 ms prints "12.3".
        out() << u"检索索引已重建，用时 %1 秒：%2"_s.arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                     .arg(describe(s))
              << Qt::endl;
        return 0;
    }
    if (command == u"demo") {
        TDurEzeConn conn;
        conn.Open(s);
        LoadDemoLibrary(conn);
        out() << u"已载入示例图书馆：%1"_s.arg(describe(s)) << Qt::endl;
        return 0;
    }
    if (command == u"generate") {
        bool ok = false;
        // args.value(1) is empty when N is missing and fails toInt, so "generate", "generate abc"
        // and "generate 0" all end with code 2.
        const int titles = args.value(1).toInt(&ok);
        if (!ok || titles <= 0) {
            err() << u"generate 需要一个正整数：要生成的书刊种数。"_s << Qt::endl;
            return 2;
        }
        TDurEzeConn conn;
        conn.Open(s);
        QElapsedTimer timer;
        timer.start();
        // Each report rewrites one line with a carriage return; the Qt::endl after the call ends
        // that line.
        GenerateLibrary(conn, titles, [&](int done) {
            out() << u"\r已生成 %1 / %2 种"_s.arg(done).arg(titles) << Qt::flush;
        });
        out() << Qt::endl
              << u"已生成 %1 种书刊，用时 %2 秒：%3"_s.arg(titles)
                     .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                     .arg(describe(s))
              << Qt::endl;
        return 0;
    }
    if (command == u"readonly-role") {
        const QString role = args.value(1);
        if (role.isEmpty()) {
            err() << u"readonly-role 需要一个角色名：公共查询终端登录数据库所用的用户名。"_s << Qt::endl;
            return 2;
        }
        TDurEzeConn conn;
        conn.Open(s);
        // The role password is empty when --role-password is not given. Notes go to stderr after
        // the success lines, and the command still ends with 0.
        const QStringList notes = CreateReadOnlyRole(conn, role, p.value(u"role-password"_s));
        out() << u"只读角色 %1 已可用于公共查询终端：%2"_s.arg(role, describe(s)) << Qt::endl
              << u"请在公共查询终端的 Config.INI 的 [PostgreSQL] 中设置 User=%1 及其密码。"_s.arg(role)
              << Qt::endl;
        for (const QString &note : notes)
            err() << note << Qt::endl;
        return 0;
    }
    if (command == u"backup" || command == u"restore")
        return backupOrRestore(command, args.value(1), s, p.isSet(u"replace"_s));
    err() << u"未知命令：%1"_s.arg(command) << Qt::endl;
    return 2;
}

// Qt's help in the program's language: its headings are English.
QString helpText(const QCommandLineParser &p)
{
    // Each English heading is replaced wherever it occurs in Qt's generated text.
    QString text = p.helpText();
    const std::pair<QString, QString> headings[] = {
        {u"Usage:"_s, u"用法："_s}, {u"[options]"_s, u"[选项]"_s},
        {u"Options:"_s, u"选项："_s}, {u"Arguments:"_s, u"参数："_s}};
    for (const auto &[english, chinese] : headings)
        text.replace(english, chinese);
    return text;
}

// Parses the command line; prints help or a mistake in Chinese and ends.
void parseArguments(QCommandLineParser &p, const QCommandLineOption &help)
{
    // parse rather than process, so mistakes are printed in Chinese instead of Qt's own English
    // message. Unknown names come without dashes: one letter gets "-", longer ones "--". Both a
    // mistake (1) and help (0) leave through std::exit before any database is touched.
    if (!p.parse(QCoreApplication::arguments())) {
        QStringList unknown;
        for (const QString &name : p.unknownOptionNames())
            unknown.append((name.size() == 1 ? u"-"_s : u"--"_s) + name);
        err() << (unknown.isEmpty() ? u"命令行有误：%1"_s.arg(p.errorText())
                                    : u"未知的选项：%1"_s.arg(unknown.join(u"、"_s)))
              << Qt::endl
              << u"用 --help 查看用法。"_s << Qt::endl;
        std::exit(1);
    }
    if (p.isSet(help)) {
        out() << helpText(p) << Qt::flush;
        std::exit(0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Vellumark"_s);

    QCommandLineParser p;
    p.setApplicationDescription(
        u"图书馆数据库工具。\n"
        "  init          创建新的空数据库（含初始数据），不会改动已有的数据库\n"
        "  demo          向新数据库载入示例图书馆\n"
        "  upgrade       把已有的数据库升级到本程序的版本\n"
        "  reindex       重建书刊和读者的检索索引\n"
        "  generate N    生成 N 种书刊及相应的复本、读者和借阅记录（用于性能测试）\n"
        "  readonly-role 名称  为公共查询终端创建只能读取书目的 PostgreSQL 登录角色，或恢复其权限\n"
        "  backup 目录   把数据库备份到该目录（文件名带日期和时间）\n"
        "  restore 文件  用备份文件恢复数据库\n"
        "不指定数据库时，使用程序目录下 Config.INI 所指的数据库。"_s);
    // Help is added as a plain option, not with addHelpOption, so parseArguments can print the
    // translated text itself.
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"显示本帮助。"_s);
    p.addOption(help);
    p.addPositionalArgument(u"命令"_s, u"init | demo | upgrade | reindex | generate N | readonly-role 名称 | backup 目录 | restore 文件"_s);
    p.addOption({u"demo"_s, u"init 之后载入示例图书馆。"_s});
    p.addOption({u"if-missing"_s, u"数据库已存在时 init 什么也不做。"_s});
    p.addOption({u"config"_s, u"读取此 INI 文件中的数据库设置。"_s, u"文件"_s});
    p.addOption({u"sqlite"_s, u"使用此 SQLite 数据库文件。"_s, u"文件"_s});
    p.addOption({u"pg"_s, u"使用 PostgreSQL 数据库：主机[:端口]/数据库名。"_s, u"位置"_s});
    p.addOption({u"user"_s, u"PostgreSQL 用户名。"_s, u"用户名"_s});
    p.addOption({u"password"_s, u"PostgreSQL 密码。"_s, u"密码"_s});
    p.addOption({u"role-password"_s, u"readonly-role 所建角色的密码。"_s, u"密码"_s});
    p.addOption({u"replace"_s, u"restore 可以替换已有图书馆数据的 PostgreSQL 数据库。"_s});
    parseArguments(p, help);

    // Only TDbError becomes exit code 1 with its full text; no other exception is caught here.
    try {
        return run(p);
    } catch (const TDbError &e) {
        err() << e.fullText() << Qt::endl;
        return 1;
    }
}
