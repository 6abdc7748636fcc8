#pragma once
#include "sql/TableRows.h"
#include <QString>
#include <QStringList>
#include <functional>

struct pg_conn;

// The KORVA server objects on a PostgreSQL database: the schemas KORVA,
// KORVA_FIS, KORVA_PCP, KORVA_MAT and KORVA_VEN with the server's tables
// (written from the same descriptions as the embedded server's), the schema
// korva_server with the server's settings, DUAL and the functions the
// translated statements call, and the packages as functions in their schemas.
namespace korva::pg {

// What a setup did with the role password KORVA_ROLE_PASSWORD gives.
enum class RolePasswordSetup {
    NotGiven,  // the variable is unset or empty
    Stored,    // no password was stored: its hash is now
    Unchanged, // the same password was stored already
    Kept,      // another password is stored and stays: only server-setting replaces it
};

// Creates what is missing on the database a URL names, in one transaction. A
// second run changes nothing. A database of another shape (tables that are
// not the server's, or the server's tables, its own korva_server tables
// included, with other columns) is refused with EDatabaseError naming the
// database, the table and the columns. The role password is taken from
// KORVA_ROLE_PASSWORD when none is stored, as for a new database file.
RolePasswordSetup setupServer(const QString &url);
// Only korva_server and the packages, without the KORVA tables: a database in
// which statements create their own tables (the server's test fixtures).
void setupServerObjects(const QString &url);

// Sets up what is missing (setupServer) and writes the rows fill gives into
// the server's tables, which must be empty, all in one transaction: a fill
// that fails or is interrupted leaves the database as it was. The rows go to
// the server in batches as they are made, so memory stays flat in their
// number. Raises EDatabaseError when the tables already hold rows.
RolePasswordSetup fillServerTables(const QString &url, const std::function<void(oracle::TableRows &)> &fill);

// Sets a server setting by the kernel's rules (ServerSettingRules), as on the
// embedded server: role_password (stored only as a salted hash) or
// clock_offset_seconds. Raises korva::Exception for an unknown key or a bad value.
void setServerSetting(const QString &url, const QString &key, const QString &value);

// The companies a login may see on the server, kept by the owner. A login
// granted a company becomes a user of the module: a member of korva_user
// without its rights until it enables the role with the password. Revoking
// its last company ends that. Raises EDatabaseError for a login that does not
// exist or would pass row security (a superuser, BYPASSRLS), or when the
// caller may not change the grants.
void grantCompanies(const QString &url, const QString &login, const QList<int> &companies);
void revokeCompanies(const QString &url, const QString &login, const QList<int> &companies);
// The companies granted to a login, in order.
QList<int> grantedCompanies(const QString &url, const QString &login);

// Connects; the name for messages is given back. A password in the URL is
// refused: libpq's own means (PGPASSFILE, the service file, PGPASSWORD) give it.
pg_conn *connectTo(const QString &url, QString *name);
// Raises when the database has no KORVA server objects.
void requireServer(pg_conn *conn, const QString &name);
// The session's private tables (CLAUSULA_IN, korva_session) as temporary tables.
QStringList sessionTablesSql();

} // namespace korva::pg
