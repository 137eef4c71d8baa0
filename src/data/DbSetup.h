#pragma once

// Creating a new, empty library database of either kind from the schema,
// with its seed rows.

#include "AppConfig.h"

#include <QStringList>

class TDurEzeConn;

// Creates the database the settings name and fills it with the schema and
// the seed rows. Refuses (TDbError) when the database already exists; on any
// failure nothing is left behind.
void CreateDatabase(const TConnectionSettings &settings);

// Creates the tables, views and indexes and inserts the seed rows on an open
// connection to an empty database, in one transaction.
void CreateSchema(TDurEzeConn &conn);

// The schema's version this program writes and reads. A database keeps its
// own in DbVersion_tab; one made before versions were kept counts as 0.
constexpr int CurrentSchemaVersion = 8;
int SchemaVersion(TDurEzeConn &conn);

// Brings an open library database to CurrentSchemaVersion: the missing
// upgrade steps run in one transaction, so a failure leaves the database
// at its old version. Returns the number of steps run. A database newer
// than the program is refused (TDbError), as is one that is no library
// database, and one whose data a step cannot take as it is (copies whose
// barcodes differ only in the case of A-Z, before version 8): the message
// names what to change first, and nothing is changed.
int UpgradeSchema(TDurEzeConn &conn);

// Refuses (TDbError) a database that a reader cannot use as it stands: one
// that is no library database, or one of another version than this
// program's. A read-only connection upgrades nothing, so an older database
// is named as such, with how to bring it up to date.
void RequireCurrentSchema(TDurEzeConn &conn);

// True when the database the settings name exists (an SQLite file, or a
// PostgreSQL database on its server).
bool DatabaseExists(const TConnectionSettings &settings);

// Removes the database the settings name (the SQLite file with its journal
// files, or the PostgreSQL database). Nothing happens when it is not there.
void DropDatabase(const TConnectionSettings &settings);

// PostgreSQL only: creates the database the settings name, empty, with the
// library's encoding and character class. Refuses (TDbError) when it exists.
void CreateEmptyPgDatabase(const TConnectionSettings &settings);
// Renames a database of the settings' server.
void RenamePgDatabase(const TConnectionSettings &settings, const QString &from, const QString &to);
// The other sessions on the database the settings name: user (program,
// address), one a line.
QStringList PgDatabaseSessions(const TConnectionSettings &settings);
