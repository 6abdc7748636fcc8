/*
 * Stores and reads the embedded server's settings as key and text rows of one table. Writes pass
 * through validation or hashing first; reads treat a missing table, row or value alike as not set.
 * The password is kept only as a salted hash, so checking one means hashing it again with the
 * stored salt.
 */
#include "oracle/schema/ServerSettings.h"
#include "oracle/schema/SqliteUtil.h"
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <optional>

namespace korva::oracle {

namespace {

using sqliteutil::Statement;

// Must stay a multiple of 4, because the salt is filled as 32-bit words: 16 / 4 = 4 words.
constexpr int kSaltBytes = 16;

// Stored hashes depend on this exact input, salt first and then the UTF-8 password; changing
// either makes existing passwords stop matching.
QByteArray digest(const QByteArray &salt, const QString &password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(password.toUtf8());
    return h.result();
}

} // namespace

// Each call draws a new salt, so equal passwords give different texts; compare with matchesHash,
// not by text. The result has 32 + 1 + 64 = 97 characters.
QString ServerSettings::hashPassword(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(digest(salt, password).toHex());
}

namespace {

// Compares without stopping at the first difference, so the time taken does not
// tell how much of a guess was right.
bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::optional<QString> read(sqlite3 *db, const char *key)
{
    sqlite3_stmt *stmt = nullptr;
    // A database without the table has no settings.
    if (sqlite3_prepare_v2(db, "SELECT value FROM server_settings WHERE key = ?1", -1, &stmt, nullptr) != SQLITE_OK)
        return std::nullopt;
    // SQLITE_STATIC makes no copy, so key must stay valid until the statement is finalized.
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    std::optional<QString> result;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                   sqlite3_column_bytes(stmt, 0));
    // The text was copied into result above; SQLite's pointer to it ends here.
    sqlite3_finalize(stmt);
    return result;
}

// With replace false an existing row wins, which relies on key being the primary key.
void write(sqlite3 *db, const char *key, const QString &value, bool replace)
{
    Statement st(db, replace ? "INSERT OR REPLACE INTO server_settings (key, value) VALUES (?1, ?2)"
                             : "INSERT OR IGNORE INTO server_settings (key, value) VALUES (?1, ?2)");
    st.bind(1, QString::fromLatin1(key));
    st.bind(2, value);
    st.run();
}

} // namespace

std::optional<qint64> ServerSettings::parseOffset(const QString &text)
{
    bool ok = false;
    // A value beyond 64 bits also clears ok; negative offsets are accepted.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

void ServerSettings::createTable(sqlite3 *db)
{
    sqliteutil::exec(db, "CREATE TABLE IF NOT EXISTS server_settings (key TEXT PRIMARY KEY, value TEXT)");
    write(db, ClockOffsetSeconds, QStringLiteral("0"), false);
    const QString envPassword = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
    // A stored password wins, so changing the variable later has no effect on this database.
    if (!envPassword.isEmpty() && !read(db, RolePassword)) write(db, RolePassword, hashPassword(envPassword), false);
}

void ServerSettings::set(sqlite3 *db, const QString &key, const QString &value)
{
    if (key == QLatin1String(RolePassword)) {
        if (value.isEmpty()) throw Exception(QStringLiteral("The role password must not be empty"));
        // The table may not exist yet. This call may first store the environment's password, which
        // the replacing write below then overrides.
        createTable(db);
        write(db, RolePassword, hashPassword(value), true);
    } else if (key == QLatin1String(ClockOffsetSeconds)) {
        const auto offset = parseOffset(value);
        if (!offset)
            throw Exception(
                QStringLiteral("clock_offset_seconds must be an integer number of seconds, not \"%1\"").arg(value));
        createTable(db);
        // Writes the parsed number, not the text given: " 090 " is stored as "90".
        write(db, ClockOffsetSeconds, QString::number(*offset), true);
    } else {
        throw Exception(
            QStringLiteral("Unknown server setting \"%1\" (known: role_password, clock_offset_seconds)").arg(key));
    }
}

bool ServerSettings::verifyRolePassword(sqlite3 *db, const QString &password)
{
    const auto stored = read(db, RolePassword);
    return stored && matchesHash(*stored, password);
}

bool ServerSettings::matchesHash(const QString &stored, const QString &password)
{
    const qsizetype sep = stored.indexOf(QLatin1Char('$'));
    // Rejects both a missing separator (-1) and an empty salt (0).
    if (sep <= 0) return false;
    const QByteArray salt = QByteArray::fromHex(stored.left(sep).toLatin1());
    const QByteArray expected = QByteArray::fromHex(stored.mid(sep + 1).toLatin1());
    if (salt.isEmpty() || expected.isEmpty()) return false;
    return equalConstantTime(digest(salt, password), expected);
}

// Unreadable stored text counts as 0 too, so SYSDATE then follows the machine's clock.
qint64 ServerSettings::clockOffsetSeconds(sqlite3 *db)
{
    const auto stored = read(db, ClockOffsetSeconds);
    if (!stored) return 0;
    return parseOffset(*stored).value_or(0);
}

} // namespace korva::oracle
