#include "ReadOnlyRole.h"

#include "DbError.h"
#include "Dialect.h"
#include "DurEzeConn.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString quotedIdent(const QString &name)
{
    QString n = name;
    n.replace(u'"', u"\"\""_s);
    return u'"' + n + u'"';
}

bool roleExists(TDurEzeConn &conn, const QString &role)
{
    return conn.HasRow(u"SELECT 1 FROM pg_roles WHERE rolname = ?"_s, {role});
}

bool currentUserHas(TDurEzeConn &conn, const QString &attribute)
{
    return conn.SingleValue(u"SELECT rolsuper OR %1 FROM pg_roles WHERE rolname = current_user"_s
                                .arg(attribute))
        .toBool();
}

bool isSuperuser(TDurEzeConn &conn)
{
    return currentUserHas(conn, u"false"_s);
}

QString currentUser(TDurEzeConn &conn)
{
    return conn.SingleValue(u"SELECT current_user"_s).toString();
}

// The functions that make a new large object. Any role may call them by
// default, and large objects lie outside every table's rights; the library
// keeps none, so nobody needs them.
const QString LargeObjectMakers = u"lo_creat(integer), lo_create(oid), lo_from_bytea(oid, bytea)"_s;

// An existing role that may be turned into a terminal's login: one that
// logs in, holds no right beyond reading, and owns nothing here. A staff
// login given by mistake is refused, never cut down.
bool isHarmlessLogin(TDurEzeConn &conn, const QString &role)
{
    return conn.HasRow(
        u"SELECT 1 FROM pg_roles r, pg_database d WHERE r.rolname = ? AND d.datname = current_database()"
        " AND r.rolcanlogin AND NOT (r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication"
        " OR r.rolbypassrls) AND NOT pg_has_role(r.oid, d.datdba, 'MEMBER')"
        " AND NOT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
        "  WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v', 'm', 'f')"
        "  AND (pg_has_role(r.oid, c.relowner, 'MEMBER')"
        "   OR has_table_privilege(r.oid, c.oid, 'INSERT, UPDATE, DELETE, TRUNCATE')))"_s,
        {role});
}

} // namespace

const QStringList &CatalogueTables()
{
    static const QStringList tables{u"Books_tab"_s, u"Books_view"_s, u"Copies_tab"_s,
                                    u"DbVersion_tab"_s};
    return tables;
}

QString CatalogueReadersRole(const QString &database)
{
    static const QString prefix = u"vm_catalogue_"_s;
    QString base = database.toLower();
    bool plain = !base.isEmpty();
    for (QChar &c : base) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) {
            c = u'_';
            plain = false;
        }
    }
    // Identifiers hold 63 bytes.
    if (plain && prefix.size() + base.size() <= 63)
        return prefix + base;
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    return prefix + base.left(63 - prefix.size() - 9) + u'_' + hash;
}

QString MissingRightMessage()
{
    return u"当前登录数据库的用户没有执行此操作的权限。如果这是公共查询终端的登录，"
           "请数据库管理员以数据库所有者的身份运行“vellumark-db readonly-role 登录名”为它恢复读取权限。"_s;
}

QStringList GrantCatalogueReading(TDurEzeConn &conn)
{
    if (conn.Dialect().Kind() != DatabaseKind::PostgreSQL)
        return {};
    const QString database = conn.SingleValue(u"SELECT current_database()"_s).toString();
    const QString group = CatalogueReadersRole(database);
    if (!roleExists(conn, group))
        return {};
    const QString db = quotedIdent(database);
    // The defaults let every role make temporary tables, and (before
    // PostgreSQL 15) tables of its own in the public schema: writes that a
    // terminal's session could make once it turned its read-only setting
    // back. The library uses neither. Revoking what is not one's own to
    // revoke only warns; the database's owner is the one who can.
    conn.Execute(u"REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC"_s.arg(db));
    conn.Execute(u"REVOKE CREATE ON SCHEMA public FROM PUBLIC"_s);
    conn.Execute(u"REVOKE ALL ON DATABASE %1 FROM %2"_s.arg(db, group));
    conn.Execute(u"GRANT CONNECT ON DATABASE %1 TO %2"_s.arg(db, group));
    conn.Execute(u"GRANT USAGE ON SCHEMA public TO %1"_s.arg(group));
    // Exactly the catalogue's tables, whatever the group held before.
    conn.Execute(u"REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1"_s.arg(group));
    conn.Execute(u"REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM %1"_s.arg(group));
    conn.Execute(u"GRANT SELECT ON %1 TO %2"_s.arg(CatalogueTables().join(u", "_s), group));
    // The functions belong to the server's superuser.
    if (isSuperuser(conn))
        conn.Execute(u"REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC"_s.arg(LargeObjectMakers));

    QStringList missing;
    for (const QString &table : CatalogueTables())
        if (!conn.SingleValue(u"SELECT has_table_privilege(CAST(? AS name), CAST(? AS text), 'SELECT')"_s, {group, table}).toBool())
            missing.append(table);
    return missing;
}

QStringList CreateReadOnlyRole(TDurEzeConn &conn, const QString &role, const QString &password)
{
    if (conn.Dialect().Kind() != DatabaseKind::PostgreSQL)
        throw TDbError(u"只读角色只用于 PostgreSQL 数据库；公共查询总是以只读方式打开 SQLite 文件。"_s);
    // A plain lower-case identifier needs no quoting anywhere it is used:
    // in Config.INI, in psql, in the server's own messages.
    static const QRegularExpression plain(u"^[a-z_][a-z0-9_]{0,62}$"_s);
    if (!plain.match(role).hasMatch())
        throw TDbError(u"角色名“%1”不可用：请使用小写字母、数字和下划线，并以字母或下划线开头。"_s.arg(role));
    const QString user = currentUser(conn);
    if (!currentUserHas(conn, u"rolcreaterole"_s))
        throw TDbError(u"用户 %1 没有 PostgreSQL 的 CREATEROLE 权限，不能创建只读角色。"
                       "请以有此权限的用户（例如超级用户 postgres）运行，或请数据库管理员执行"
                       "“ALTER ROLE %1 CREATEROLE;”。"_s.arg(user));
    const QString database = conn.SingleValue(u"SELECT current_database()"_s).toString();
    if (!conn.SingleValue(u"SELECT pg_has_role(current_user, datdba, 'MEMBER') FROM pg_database"
                          " WHERE datname = current_database()"_s).toBool()
        && !isSuperuser(conn))
        throw TDbError(u"用户 %1 不是数据库 %2 的所有者，不能为公共查询终端授权。"
                       "请以数据库的所有者（创建它的用户）或超级用户运行。"_s.arg(user, database));
    const QString group = CatalogueReadersRole(database);
    const bool exists = roleExists(conn, role);
    if (role == group || (exists && !isHarmlessLogin(conn, role)))
        throw TDbError(u"角色 %1 已经存在，且不是只能读取的登录，不会改动它。"_s.arg(role));

    TTransaction tx(conn);
    if (!roleExists(conn, group)) {
        conn.Execute(u"CREATE ROLE %1 NOLOGIN"_s.arg(group));
        conn.Execute(u"COMMENT ON ROLE %1 IS %2"_s.arg(
            group, QuotedStr(u"公共查询终端读取数据库 %1 的书目所需的权限"_s.arg(database))));
    }
    const QString withPassword = password.isEmpty() ? QString() : u" PASSWORD "_s + QuotedStr(password);
    if (exists) {
        // A terminal's login made before: whatever it was given to read,
        // it reads now through the group only.
        conn.Execute(u"REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1"_s.arg(role));
        conn.Execute(u"REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM %1"_s.arg(role));
        conn.Execute(u"ALTER DEFAULT PRIVILEGES IN SCHEMA public REVOKE ALL ON TABLES FROM %1"_s.arg(role));
        if (!conn.SingleValue(u"SELECT pg_has_role(CAST(? AS name), CAST(? AS name), 'MEMBER')"_s, {role, group})
                 .toBool())
            conn.Execute(u"GRANT %1 TO %2"_s.arg(group, role));
        if (!withPassword.isEmpty())
            conn.Execute(u"ALTER ROLE %1"_s.arg(role) + withPassword);
    } else {
        conn.Execute(u"CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION IN ROLE %2"_s
                         .arg(role, group)
                     + withPassword);
    }
    conn.Execute(u"ALTER ROLE %1 SET default_transaction_read_only = on"_s.arg(role));
    const QStringList missing = GrantCatalogueReading(conn);
    if (!missing.isEmpty())
        throw TDbError(u"不能授予读取 %1 的权限：用户 %2 不是这些表的所有者。请以表的所有者或超级用户运行。"_s
                           .arg(missing.join(u"、"_s), user));

    QStringList notes;
    if (conn.SingleValue(u"SELECT has_function_privilege(CAST(? AS name), 'lo_create(oid)', 'EXECUTE')"_s, {group}).toBool())
        notes.append(u"注意：只有超级用户能禁止角色创建大对象（lo_create）。请数据库管理员以超级用户身份"
                     "在数据库 %1 中执行“REVOKE EXECUTE ON FUNCTION %2 FROM PUBLIC;”，"
                     "或以超级用户重新运行本命令。"_s.arg(database, LargeObjectMakers));
    if (conn.SingleValue(u"SELECT has_database_privilege(CAST(? AS name), current_database(), 'TEMPORARY')"_s, {group})
            .toBool())
        notes.append(u"注意：该角色仍能创建临时表。"_s);
    tx.Commit();
    return notes;
}
