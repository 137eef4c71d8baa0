#pragma once

// A PostgreSQL login for the public catalogue terminals that can only read
// the library database: even a terminal whose own read-only session setting
// were lost could not change a row with it.

#include <QString>

class TDurEzeConn;

// Creates the login role `role` (with `password`; none when empty) and lets
// it read every table and view of the database `conn` is connected to, and
// those that later upgrades create. Its sessions start read-only. Refuses
// (TDbError) a name that is not a plain identifier, a role that exists
// already, and a connection that is not to PostgreSQL; all or nothing.
void CreateReadOnlyRole(TDurEzeConn &conn, const QString &role, const QString &password);
