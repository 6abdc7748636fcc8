/*
 * Keeps the server's settings as key and value rows, with read and write as the only access to the
 * table here. The inherited rules turn a value into its stored form and check or parse it on the
 * way back. A missing table, a missing row and a NULL value all read as not set.
 */
#include "sqlite/ServerSettings.h"
#include "sqlite/SqliteUtil.h"
#include <optional>

namespace korva::oracle {

namespace {

std::optional<QString> read(sqlite3 *db, const char *key)
{
    sqlite3_stmt *stmt = nullptr;
    // A database without the table has no settings.
    if (sqlite3_prepare_v2(db, "SELECT value FROM server_settings WHERE key = ?1", -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    std::optional<QString> result;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                   sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    return result;
}

// With replace false an existing row wins, which lets createTable run again without resetting
// settings. An empty value is bound as NULL, so read reports it as not set.
void write(sqlite3 *db, const QString &key, const QString &value, bool replace)
{
    sqliteutil::Statement st(db, replace ? "INSERT OR REPLACE INTO server_settings (key, value) VALUES (?1, ?2)"
                                         : "INSERT OR IGNORE INTO server_settings (key, value) VALUES (?1, ?2)");
    st.bind(1, key);
    st.bind(2, value);
    st.run();
}

} // namespace

void ServerSettings::createTable(sqlite3 *db)
{
    sqliteutil::exec(db, "CREATE TABLE IF NOT EXISTS server_settings (key TEXT PRIMARY KEY, value TEXT)");
    write(db, QLatin1String(ClockOffsetSeconds), QLatin1String(DefaultClockOffset), false);
    const QString password = initialRolePassword();
    // The environment's password counts only while none is stored; it doesn't override one set
    // earlier.
    if (!password.isEmpty() && !read(db, RolePassword))
        write(db, QLatin1String(RolePassword), hashPassword(password), false);
}

void ServerSettings::set(sqlite3 *db, const QString &key, const QString &value)
{
    // Converted before the database is touched, so a rejected key or value changes nothing.
    const QString stored = storedValue(key, value);
    createTable(db);
    write(db, key, stored, true);
}

bool ServerSettings::verifyRolePassword(sqlite3 *db, const QString &password)
{
    const auto stored = read(db, RolePassword);
    return stored && matchesHash(*stored, password);
}

qint64 ServerSettings::clockOffsetSeconds(sqlite3 *db)
{
    const auto stored = read(db, ClockOffsetSeconds);
    if (!stored) return 0;
    return parseOffset(*stored).value_or(0);
}

} // namespace korva::oracle
