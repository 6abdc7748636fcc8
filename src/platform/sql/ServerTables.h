#pragma once
#include <QString>
#include <vector>

// The tables of the KORVA schemas as descriptions, from which each engine's
// DDL is written: the embedded server's SQLite tables and a PostgreSQL
// server's alike. Types are Oracle's (NUMBER(p,s), VARCHAR2(n), DATE, CLOB, BLOB).
namespace korva::oracle {

struct ColumnSpec {
    const char *name; // lower case
    const char *type;
    bool notNull = false;
    const char *defaultValue = nullptr; // SQL literal
};

struct IndexSpec {
    const char *suffix; // the index is named after its table and this
    std::vector<const char *> columns;
    bool unique = false;
};

struct TableSpec {
    const char *schema; // lower case: korva, korva_fis, ...
    const char *name;
    std::vector<ColumnSpec> columns;
    std::vector<const char *> primaryKey;
    std::vector<IndexSpec> indexes;

    // "schema__table": the catalog's name, and the embedded server's table.
    QString catalogName() const;
    // "SCHEMA.TABLE", as statements name it.
    QString oracleName() const;
};

// The shared tables, in the order they are created.
const std::vector<TableSpec> &serverTables();
// The tables private to each connection (KORVA.CLAUSULA_IN and
// korva.korva_session), as Oracle's global temporary tables would be.
const std::vector<TableSpec> &sessionTables();
// The schemas that hold them.
const std::vector<const char *> &serverSchemas();

} // namespace korva::oracle
