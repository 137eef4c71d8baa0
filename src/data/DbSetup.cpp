#include "DbSetup.h"

#include "DbError.h"
#include "DurEzeConn.h"
#include "FindIndex.h"
#include "ReadOnlyRole.h"
#include "Schema.h"
#include "TextFold.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

QString quotedIdent(const QString &name)
{
    QString n = name;
    n.replace(u'"', u"\"\""_s);
    return u'"' + n + u'"';
}

// A connection to the server's maintenance database, for creating and
// looking up databases.
TConnectionSettings maintenanceSettings(const TConnectionSettings &s)
{
    TConnectionSettings m = s;
    m.PgDBName = u"postgres"_s;
    return m;
}

bool pgDatabaseExists(TDurEzeConn &server, const QString &name)
{
    QSqlQuery q = server.ExecuteBound(u"SELECT 1 FROM pg_database WHERE datname = ?"_s, {name});
    return q.next();
}

void insertSeedRows(TDurEzeConn &conn)
{
    for (const Schema::SeedRow &row : Schema::SeedRows()) {
        QStringList names, marks;
        QVariantList values;
        for (const auto &[name, value] : row.values) {
            names.append(name);
            marks.append(u"?"_s);
            values.append(value);
        }
        conn.ExecuteBound(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(row.table, names.join(u", "_s),
                                                                   marks.join(u", "_s)),
                          values);
    }
}

bool hasTable(TDurEzeConn &conn, const QString &table)
{
    for (const QString &name : conn.TableNames())
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void createVersionTable(TDurEzeConn &conn, int version)
{
    conn.Execute(u"CREATE TABLE DbVersion_tab (Version INTEGER NOT NULL)"_s);
    conn.Execute(u"INSERT INTO DbVersion_tab (Version) VALUES (?)"_s, {version});
}

// Version 1: the version is kept, and login names are unique with the
// ASCII letters folded the same way on both kinds.
void upgradeToV1(TDurEzeConn &conn)
{
    createVersionTable(conn, 0);
    for (const Schema::Index &ix : Schema::Indexes()) {
        if (ix.name != u"Users_UserCode_ux"_s)
            continue;
        conn.Execute(u"DROP INDEX "_s + ix.name);
        conn.Execute(conn.Dialect().CreateIndexSql(ix));
    }
}

// Version 2: the classification tree is kept whole by the database.
void upgradeToV2(TDurEzeConn &conn)
{
    for (const Schema::TreeGuard &g : Schema::TreeGuards())
        for (const QString &sql : conn.Dialect().TreeGuardSql(g))
            conn.Execute(sql);
}

// Makes the named indexes as the schema now defines them, afresh where they
// are there already, so a step holds on any database that says it is of the
// version before.
void remakeIndexes(TDurEzeConn &conn, const QStringList &names)
{
    for (const Schema::Index &ix : Schema::Indexes()) {
        if (!names.contains(ix.name))
            continue;
        conn.Execute(u"DROP INDEX IF EXISTS "_s + ix.name);
        conn.Execute(conn.Dialect().CreateIndexSql(ix));
    }
}

// Version 3: an index for the book list sorted by author.
void upgradeToV3(TDurEzeConn &conn)
{
    remakeIndexes(conn, {u"Books_Author_ix"_s});
}

// Version 4: indexes for the loan record windows, the statistics and the
// book list's sums.
void upgradeToV4(TDurEzeConn &conn)
{
    remakeIndexes(conn, {u"LoanList_LoanDate_ix"_s, u"LoanList_Return_ix"_s, u"LoanList_ReLoan_ix"_s,
                         u"Books_Counts_ix"_s});
}

// Versions 5 and 7: the search index behind the "contains" searches, made
// afresh where it is there already (version 7: on SQLite smaller and
// quicker to write, on PostgreSQL with the statistics its planner needs for
// the searches of one or two characters).
void remakeFindIndex(TDurEzeConn &conn)
{
    DropFindIndex(conn);
    CreateFindIndex(conn);
}

// Version 6: loans counted per year and title or reader, for a year's
// rankings; the count of the loans already there is taken once here.
void upgradeToV6(TDurEzeConn &conn)
{
    for (const Schema::LoanTally &t : Schema::LoanTallies()) {
        conn.Execute(u"DROP TABLE IF EXISTS "_s + t.table);
        for (const QString &sql : conn.Dialect().CreateTableSql(*Schema::FindTable(t.table)))
            conn.Execute(sql);
        for (const Schema::Index &ix : Schema::Indexes())
            if (ix.table == t.table)
                conn.Execute(conn.Dialect().CreateIndexSql(ix));
        conn.Execute(conn.Dialect().LoanTallyFillSql(t));
        for (const QString &sql : conn.Dialect().LoanTallySql(t))
            conn.Execute(sql);
    }
}

// Version 8: barcodes are unique whatever the case of A-Z, as the lookups
// compare them (RefuseBarcodeCaseTwins has made sure the index can be made).
void upgradeToV8(TDurEzeConn &conn)
{
    remakeIndexes(conn, {u"Copies_BarCode_ux"_s});
}

// Step n takes a database from version n - 1 to n.
using TUpgradeStep = void (*)(TDurEzeConn &);
const TUpgradeStep upgradeSteps[] = {upgradeToV1, upgradeToV2, upgradeToV3, upgradeToV4,
                                     remakeFindIndex, upgradeToV6, remakeFindIndex, upgradeToV8};
static_assert(std::size(upgradeSteps) == std::size_t(CurrentSchemaVersion));

// Copies whose barcodes were told apart only by the case of A-Z before
// version 8 cannot all keep them: which copy carries which label is for a
// person to say, so the upgrade stops before it changes anything and names
// them (the first MaxTwinsNamed groups; a group in one line).
constexpr int MaxTwinsNamed = 20;

void refuseBarcodeCaseTwins(TDurEzeConn &conn)
{
    const QString key = AsciiLowerSql(conn.Dialect().Kind(), u"c.BookBarCode"_s);
    const QString twins = u"SELECT %1 AS k FROM Copies_tab c GROUP BY %1 HAVING COUNT(*) > 1"_s.arg(key);
    const int groups = conn.SingleValue(u"SELECT COUNT(*) FROM ("_s + twins + u") t"_s).toInt();
    if (groups == 0)
        return;
    QSqlQuery q = conn.Select(
        u"SELECT %1, c.BookBarCode, c.CopyID, b.BookName FROM Copies_tab c"
        " LEFT JOIN Books_tab b ON b.BookID = c.BookID"
        " WHERE %1 IN (SELECT k FROM (%2 ORDER BY k LIMIT %3) t)"
        " ORDER BY 1, c.CopyID"_s.arg(key, twins).arg(MaxTwinsNamed));
    QStringList lines;
    QString group;
    while (q.next()) {
        const QString copy = u"%1（复本 %2，%3）"_s.arg(q.value(1).toString(), q.value(2).toString(),
                                                      q.value(3).isNull() ? u"书刊已不存在"_s
                                                                          : u"《%1》"_s.arg(q.value(3).toString()));
        if (lines.isEmpty() || q.value(0).toString() != group)
            lines.append(copy);
        else
            lines.last() += u"、"_s + copy;
        group = q.value(0).toString();
    }
    QString text = u"有 %1 组复本的书刊条码只是英文字母大小写不同，而条码不区分大小写，"
                   "数据库无法升级到版本 %2：\n%3"_s.arg(groups).arg(CurrentSchemaVersion).arg(lines.join(u"\n"_s));
    if (groups > MaxTwinsNamed)
        text += u"\n……（另有 %1 组）"_s.arg(groups - MaxTwinsNamed);
    text += u"\n请先把每组中的条码改为各不相同（可用以前版本的程序或数据库工具），再升级。数据库没有被修改。"_s;
    throw TDbError(text);
}

} // namespace

void CreateSchema(TDurEzeConn &conn)
{
    TTransaction tx(conn);
    for (const QString &sql : conn.Dialect().SchemaSql())
        conn.Execute(sql);
    CreateFindIndex(conn);
    createVersionTable(conn, CurrentSchemaVersion);
    insertSeedRows(conn);
    // The catalogue terminals' logins outlive a database made afresh.
    GrantCatalogueReading(conn);
    tx.Commit();
}

int SchemaVersion(TDurEzeConn &conn)
{
    if (!hasTable(conn, u"DbVersion_tab"_s))
        return hasTable(conn, u"UserFun_tab"_s) ? 0 : -1;
    return conn.SingleValue(u"SELECT MAX(Version) FROM DbVersion_tab"_s).toInt();
}

int UpgradeSchema(TDurEzeConn &conn)
{
    const int version = SchemaVersion(conn);
    if (version < 0)
        throw TDbError(u"该数据库不是本系统的数据库。"_s);
    if (version > CurrentSchemaVersion)
        throw TDbError(u"该数据库的版本（%1）比本程序（%2）新，请使用新版本的程序打开它。"_s
                           .arg(version)
                           .arg(CurrentSchemaVersion));
    if (version == CurrentSchemaVersion)
        return 0;
    // Before the steps, so that a refusal costs no rebuilt search index.
    if (version < 8)
        refuseBarcodeCaseTwins(conn);
    TTransaction tx(conn);
    for (int v = version; v < CurrentSchemaVersion; ++v)
        upgradeSteps[v](conn);
    conn.Execute(u"UPDATE DbVersion_tab SET Version = ?"_s, {CurrentSchemaVersion});
    // Tables a step made, or made afresh, are readable by the terminals
    // again, whoever ran the upgrade.
    GrantCatalogueReading(conn);
    tx.Commit();
    return CurrentSchemaVersion - version;
}

void RequireCurrentSchema(TDurEzeConn &conn)
{
    const int version = SchemaVersion(conn);
    if (version < 0)
        throw TDbError(u"该数据库不是本系统的数据库。"_s);
    if (version < CurrentSchemaVersion)
        throw TDbError(u"该数据库的版本（%1）比本程序（%2）旧。公共查询只读取数据库，不会升级它；"
                       "请先用管理程序 Vellumark 或命令“vellumark-db upgrade”升级数据库。"_s
                           .arg(version)
                           .arg(CurrentSchemaVersion));
    if (version > CurrentSchemaVersion)
        throw TDbError(u"该数据库的版本（%1）比本程序（%2）新，请使用新版本的程序打开它。"_s
                           .arg(version)
                           .arg(CurrentSchemaVersion));
}

bool DatabaseExists(const TConnectionSettings &s)
{
    if (s.isSQLite())
        return QFileInfo::exists(s.SQLiteFile);
    TDurEzeConn server;
    server.Open(maintenanceSettings(s));
    return pgDatabaseExists(server, s.PgDBName);
}

void CreateDatabase(const TConnectionSettings &s)
{
    if (s.isSQLite()) {
        if (QFileInfo::exists(s.SQLiteFile))
            throw TDbError(u"数据库文件已经存在，不会改动它：%1"_s.arg(s.SQLiteFile));
        try {
            TDurEzeConn conn;
            conn.CreateSQLite(s.SQLiteFile);
            CreateSchema(conn);
        } catch (...) {
            DropDatabase(s);
            throw;
        }
        return;
    }
    if (!s.isPostgreSQL())
        throw TDbError(u"只能创建 SQLite（DBType=0）或 PostgreSQL（DBType=2）数据库。"_s);

    CreateEmptyPgDatabase(s);
    try {
        TDurEzeConn conn;
        conn.Open(s);
        CreateSchema(conn);
    } catch (...) {
        try {
            DropDatabase(s);
        } catch (...) {
            // The first error is the one to report.
        }
        throw;
    }
}

void DropDatabase(const TConnectionSettings &s)
{
    if (s.isSQLite()) {
        for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s})
            QFile::remove(s.SQLiteFile + suffix);
        return;
    }
    TDurEzeConn server;
    server.Open(maintenanceSettings(s));
    server.Execute(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(quotedIdent(s.PgDBName)));
}

void CreateEmptyPgDatabase(const TConnectionSettings &s)
{
    TDurEzeConn server;
    server.Open(maintenanceSettings(s));
    if (pgDatabaseExists(server, s.PgDBName))
        throw TDbError(u"数据库 %1 已经存在，不会改动它。"_s.arg(s.PgDBName));
    if (!server.SingleValue(u"SELECT rolsuper OR rolcreatedb FROM pg_roles WHERE rolname = current_user"_s)
             .toBool())
        throw TDbError(u"用户 %1 没有 PostgreSQL 的 CREATEDB 权限，不能创建数据库 %2。"
                       "请以有此权限的用户（例如超级用户 postgres）运行，或请数据库管理员执行"
                       "“ALTER ROLE %1 CREATEDB;”。"_s.arg(server.SingleValue(u"SELECT current_user"_s).toString(),
                                                        s.PgDBName));
    // UTF-8 with a UTF-8 character class, so Chinese text sorts and matches
    // (trigram indexes ignore it under the plain C locale).
    server.Execute(u"CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' "
                   "LC_CTYPE 'C.UTF-8' TEMPLATE template0"_s.arg(quotedIdent(s.PgDBName)));
}

void RenamePgDatabase(const TConnectionSettings &s, const QString &from, const QString &to)
{
    TDurEzeConn server;
    server.Open(maintenanceSettings(s));
    server.Execute(u"ALTER DATABASE %1 RENAME TO %2"_s.arg(quotedIdent(from), quotedIdent(to)));
}

QStringList PgDatabaseSessions(const TConnectionSettings &s)
{
    TDurEzeConn server;
    server.Open(maintenanceSettings(s));
    QSqlQuery q = server.ExecuteBound(
        u"SELECT usename, COALESCE(NULLIF(application_name, ''), '?'), "
        "COALESCE(host(client_addr), 'local') FROM pg_stat_activity "
        "WHERE datname = ? AND pid <> pg_backend_pid()"_s,
        {s.PgDBName});
    QStringList sessions;
    while (q.next())
        sessions.append(u"%1（%2，%3）"_s.arg(q.value(0).toString(), q.value(1).toString(),
                                              q.value(2).toString()));
    return sessions;
}
