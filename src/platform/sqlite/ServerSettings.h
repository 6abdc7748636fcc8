#pragma once
#include "sql/ServerSettingRules.h"
#include <QString>

struct sqlite3;

namespace korva::oracle {

// The embedded server's settings, kept in the database file outside the KORVA
// schemas (table server_settings); which settings there are and what values
// they take are the kernel's rules (ServerSettingRules).
struct ServerSettings : ServerSettingRules {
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
};

} // namespace korva::oracle
