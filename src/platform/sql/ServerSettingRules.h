#pragma once
#include <QString>
#include <optional>

namespace korva::oracle {

// The server's settings, whichever backend keeps them: the keys there are and
// the values each takes.
//   role_password         the password that enables the role KORVA_USER, kept
//                         only as "salt$hash" (random salt, SHA-256, both in hex)
//   clock_offset_seconds  seconds SYSDATE adds to the machine's clock (default 0)
struct ServerSettingRules {
    static constexpr const char *RolePassword = "role_password";
    static constexpr const char *ClockOffsetSeconds = "clock_offset_seconds";
    // The offset a new server starts with.
    static constexpr const char *DefaultClockOffset = "0";

    static bool isKnown(const QString &key);

    // What a setting is kept as: a password as its salted hash, an offset as
    // the integer it holds. Raises korva::Exception for an unknown key, an
    // empty password or an offset that is not an integer.
    static QString storedValue(const QString &key, const QString &value);

    // The role password a new server takes: KORVA_ROLE_PASSWORD when it is set
    // and not empty; otherwise none, and the role stays shut until one is set.
    static QString initialRolePassword();

    // A password as it is stored ("salt$hash"), and whether one matches what is stored.
    static QString hashPassword(const QString &password);
    static bool matchesHash(const QString &stored, const QString &password);
    // The offset as it is stored: an integer number of seconds; nullopt otherwise.
    static std::optional<qint64> parseOffset(const QString &text);
};

} // namespace korva::oracle
