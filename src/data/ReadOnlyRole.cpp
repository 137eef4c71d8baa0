#include "ReadOnlyRole.h"

#include "DbError.h"
#include "Dialect.h"
#include "DurEzeConn.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

void CreateReadOnlyRole(TDurEzeConn &conn, const QString &role, const QString &password)
{
    if (conn.Dialect().Kind() != DatabaseKind::PostgreSQL)
        throw TDbError(u"只读角色只用于 PostgreSQL 数据库；公共查询总是以只读方式打开 SQLite 文件。"_s);
    // A plain lower-case identifier needs no quoting anywhere it is used:
    // in Config.INI, in psql, in the server's own messages.
    static const QRegularExpression plain(u"^[a-z_][a-z0-9_]{0,62}$"_s);
    if (!plain.match(role).hasMatch())
        throw TDbError(u"角色名“%1”不可用：请使用小写字母、数字和下划线，并以字母或下划线开头。"_s.arg(role));
    if (conn.HasRow(u"SELECT 1 FROM pg_roles WHERE rolname = ?"_s, {role}))
        throw TDbError(u"角色 %1 已经存在，不会改动它。"_s.arg(role));

    const QString database = conn.SingleValue(u"SELECT current_database()"_s).toString();
    QString quotedDb = database;
    quotedDb.replace(u'"', u"\"\""_s);
    TTransaction tx(conn);
    conn.Execute(u"CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION"_s.arg(role)
                 + (password.isEmpty() ? QString() : u" PASSWORD "_s + QuotedStr(password)));
    conn.Execute(u"ALTER ROLE %1 SET default_transaction_read_only = on"_s.arg(role));
    conn.Execute(u"GRANT CONNECT ON DATABASE \"%1\" TO %2"_s.arg(quotedDb, role));
    conn.Execute(u"GRANT USAGE ON SCHEMA public TO %1"_s.arg(role));
    conn.Execute(u"GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1"_s.arg(role));
    // Tables and views that a later upgrade adds (as the user running it
    // now, the database's owner) are readable too.
    conn.Execute(u"ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT ON TABLES TO %1"_s.arg(role));
    tx.Commit();
}
