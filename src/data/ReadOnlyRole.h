#pragma once

// PostgreSQL logins for the public catalogue terminals. A terminal stands
// in a public room, so its login and password are as good as public: the
// login may read what the catalogue shows and nothing else (no staff
// passwords, no readers' personal data, no log), and may write nothing,
// even with its session's read-only setting turned back.
//
// The rights are held by one NOLOGIN group role per database (see
// CatalogueReadersRole); the terminals' logins are its members. Creating
// the database's tables afresh or upgrading them gives the group its rights
// again (GrantCatalogueReading), whoever does it.

#include <QString>
#include <QStringList>

class TDurEzeConn;

// The tables and views the public catalogue reads: the titles (the list and
// the searches), the copies (the details) and the schema's version (read
// at connection).
const QStringList &CatalogueTables();

// The group role that holds the catalogue's rights on the database
// `database`: "vm_catalogue_" and the database's name in lower case, or,
// where that name is no plain identifier or is long, a part of it and a
// hash of the whole. Roles belong to the server, not to one database, so
// the name is what finds the group again after the database was made
// afresh.
QString CatalogueReadersRole(const QString &database);

// Makes `role` a login of the terminals of the database `conn` is connected
// to, in one transaction: creates it (with `password`; none when empty), or
// takes an existing login that cannot write (a terminal made before,
// whose rights are then cut down to the group's), makes it a member of the
// group (created where missing), sets its sessions read-only and gives the
// group its rights. Returns what could not be prevented (one line each,
// for the person running it). Refuses (TDbError) a name that is not a
// plain identifier, an existing role that could write, a connection that
// is not to PostgreSQL, and a user without CREATEROLE or without the
// database's ownership, saying which right is missing.
QStringList CreateReadOnlyRole(TDurEzeConn &conn, const QString &role, const QString &password);

// Gives the database's group role, where there is one, SELECT on exactly
// CatalogueTables() and nothing else, and takes from every role the rights
// to write that PostgreSQL grants by default and the library does not use
// (temporary tables; large objects when run by a superuser). Inside the
// caller's transaction; nothing on SQLite. Returns the tables the group
// still cannot read (the user running it owns them not).
QStringList GrantCatalogueReading(TDurEzeConn &conn);

// The message for a statement the server refused for want of a right
// (SQLSTATE 42501), naming the fix for a terminal's login.
QString MissingRightMessage();
