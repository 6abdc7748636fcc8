#pragma once
#include <QString>
#include <optional>

struct sqlite3;

namespace korva::oracle {

// Settings of the embedded server, kept in the database file outside the KORVA
// schemas (table server_settings):
//   role_password         the password that enables the role KORVA_USER, stored
//                         only as "salt$hash" (random salt, SHA-256, both in hex)
//   clock_offset_seconds  seconds SYSDATE adds to the machine's clock (default 0)
struct ServerSettings {
    static constexpr const char *RolePassword = "role_password";
    static constexpr const char *ClockOffsetSeconds = "clock_offset_seconds";

    // Creates the settings table with its defaults when they are missing. A new
    // database takes the role password from the environment variable
    // KORVA_ROLE_PASSWORD when it is set; otherwise no password is set and the
    // role cannot be enabled until one is.
    static void createTable(sqlite3 *db);

    // Sets a setting. Raises korva::Exception for an unknown key, an empty
    // password or an offset that is not an integer; EDatabaseError when the
    // database refuses the write.
    static void set(sqlite3 *db, const QString &key, const QString &value);

    // True when a password is set and the given one matches it.
    static bool verifyRolePassword(sqlite3 *db, const QString &password);

    // The clock offset; 0 when none is set.
    static qint64 clockOffsetSeconds(sqlite3 *db);

    // A password as it is stored ("salt$hash"), and whether one matches what is stored.
    static QString hashPassword(const QString &password);
    static bool matchesHash(const QString &stored, const QString &password);
    // The offset as it is stored: an integer number of seconds; nullopt otherwise.
    static std::optional<qint64> parseOffset(const QString &text);
};

} // namespace korva::oracle
