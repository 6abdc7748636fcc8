/*
 * Sorts a database name into server URL or embedded file and hands it to the matching backend;
 * opening, display and the connection factory share that one test, so they agree on what a name
 * means.
 */
#include "backends/DatabaseName.h"
#include "db/Database.h"
#include "pg/PgConnection.h"
#include "pg/PgUtil.h"
#include "sql/OraError.h"
#include "sqlite/OracleConnection.h"
#include <QRegularExpression>

namespace korva::backends {

Backend backendOf(const QString &database)
{
    return pg::PgConnection::isUrl(database) ? Backend::PostgreSql : Backend::Embedded;
}

bool isForeignUrl(const QString &database)
{
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return !isServer(database) && url.match(database).hasMatch();
}

QString displayName(const QString &database)
{
    return isServer(database) ? pg::displayName(database) : pg::withoutPassword(database, database);
}

std::unique_ptr<db::Connection> openDatabase(const QString &database, const QString &user)
{
    if (isServer(database)) return pg::PgConnection::open(database);
    return oracle::OracleConnection::open(database, oracle::OracleConnection::OpenMode::Existing, user);
}

void registerConnectionFactory()
{
    db::Database::setConnectionFactory([](const QStringList &params) -> std::unique_ptr<db::Connection> {
        QString server, user = QStringLiteral("KORVA");
        for (const QString &line : params) {
            const QString key = line.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
            const QString value = line.section(QLatin1Char('='), 1);
            // A repeated key overrides the earlier one, but an empty user leaves the previous
            // value standing.
            if (key == u"SERVER NAME") server = value;
            else if (key == u"USER NAME" && !value.isEmpty()) user = value;
        }
        if (server.isEmpty()) oracle::raiseOra(12154);
        return openDatabase(server, user);
    });
}

} // namespace korva::backends
