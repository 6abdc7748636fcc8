#pragma once

struct sqlite3;

namespace korva::oracle {

// The server objects of the KORVA schemas as SQLite tables. An Oracle object
// SCHEMA.TABLE is the table "schema__table"; columns carry Oracle type names so
// the server knows a column's type (NUMBER, VARCHAR2, DATE, CLOB, BLOB).
struct Schema {
    // Creates every shared table, its keys and indexes, DUAL and the server
    // settings table. Existing tables are kept, so calling it again is harmless.
    // Raises EDatabaseError on failure.
    static void create(sqlite3 *db);

    // Creates the connection's private tables (KORVA.CLAUSULA_IN and
    // korva.korva_session) as temporary tables: each connection sees only its own rows.
    static void createSessionTables(sqlite3 *db);
};

} // namespace korva::oracle
