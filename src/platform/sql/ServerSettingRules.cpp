/*
 * Checks server settings and brings them into the form they are stored in. storedValue picks the
 * rule by key: a password goes through hashPassword, an offset through parseOffset. matchesHash
 * later takes the salt out of the stored text and repeats the same digest to test a password.
 */
#include "sql/ServerSettingRules.h"
#include "core/Exceptions.h"
#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace korva::oracle {

namespace {

// Must stay a multiple of four, because hashPassword fills the salt in 32-bit words.
constexpr int kSaltBytes = 16;

// Hashes the salt first, then the password as UTF-8. Changing the order or the encoding would make
// every stored hash stop matching.
QByteArray digest(const QByteArray &salt, const QString &password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(password.toUtf8());
    return h.result();
}

// Compares without stopping at the first difference, so the time taken does not
// tell how much of a guess was right.
bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bool ServerSettingRules::isKnown(const QString &key)
{
    return key == QLatin1String(RolePassword) || key == QLatin1String(ClockOffsetSeconds);
}

QString ServerSettingRules::storedValue(const QString &key, const QString &value)
{
    if (key == QLatin1String(RolePassword)) {
        if (value.isEmpty()) throw Exception(QStringLiteral("The role password must not be empty"));
        return hashPassword(value);
    }
    if (key == QLatin1String(ClockOffsetSeconds)) {
        const auto offset = parseOffset(value);
        if (!offset)
            throw Exception(
                QStringLiteral("clock_offset_seconds must be an integer number of seconds, not \"%1\"").arg(value));
        // Writes the parsed number, not the text given, so " 060 " is stored as "60".
        return QString::number(*offset);
    }
    throw Exception(
        QStringLiteral("Unknown server setting \"%1\" (known: role_password, clock_offset_seconds)").arg(key));
}

QString ServerSettingRules::initialRolePassword()
{
    return qEnvironmentVariable("KORVA_ROLE_PASSWORD");
}

QString ServerSettingRules::hashPassword(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    // Gives 32 hex digits of salt, "$" and 64 of hash.
    return QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(digest(salt, password).toHex());
}

bool ServerSettingRules::matchesHash(const QString &stored, const QString &password)
{
    const qsizetype sep = stored.indexOf(QLatin1Char('$'));
    // Refuses text with no separator or with nothing before it.
    if (sep <= 0) return false;
    const QByteArray salt = QByteArray::fromHex(stored.left(sep).toLatin1());
    const QByteArray expected = QByteArray::fromHex(stored.mid(sep + 1).toLatin1());
    // fromHex skips characters that are not hex digits, so a damaged part can come out empty.
    if (salt.isEmpty() || expected.isEmpty()) return false;
    return equalConstantTime(digest(salt, password), expected);
}

std::optional<qint64> ServerSettingRules::parseOffset(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    // Also covers numbers beyond 64 bits.
    if (!ok) return std::nullopt;
    return v;
}

} // namespace korva::oracle
