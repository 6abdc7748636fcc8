/*
 * Limits how long statements wait and run on a PostgreSQL session. The options are declared, read
 * into optional values and then applied to an open connection, where an unset optional means that
 * the server's own choice may win over the default.
 */
#include "ServerTimeouts.h"
#include "Language.h"
#include "db/Connection.h"
#include "pg/PgConnection.h"
#include "pg/PgUtil.h"
#include <QCoreApplication>

namespace korva::host {

void ServerTimeouts::declare(CommandLine &line)
{
    line.addOption({QStringLiteral("lock-timeout")}, QStringLiteral("SECONDS"),
                   KorvaHost::tr("on a server, the longest wait for a lock (default %1)").arg(DefaultLockSeconds));
    line.addOption(
        {QStringLiteral("statement-timeout")}, QStringLiteral("SECONDS"),
        KorvaHost::tr("on a server, the longest a statement runs (default %1)").arg(DefaultStatementSeconds));
}

ServerTimeouts ServerTimeouts::read(const CommandLine &line)
{
    ServerTimeouts t;
    if (line.isSet(QStringLiteral("lock-timeout"))) t.lockSeconds = line.integer(QStringLiteral("lock-timeout"), 0, 1);
    if (line.isSet(QStringLiteral("statement-timeout")))
        t.statementSeconds = line.integer(QStringLiteral("statement-timeout"), 0, 1);
    return t;
}

// Any connection that is not a PgConnection is left untouched.
void ServerTimeouts::apply(db::Connection &connection) const
{
    auto *pg = dynamic_cast<pg::PgConnection *>(&connection);
    if (!pg) return;
    const auto set = [pg](const char *name, std::optional<int> given, int fallback) {
        // A value the URL or the server's role or database settings chose stays
        // unless an option names another.
        if (given) {
            // The last argument, false, makes the setting last for the session instead of the
            // current transaction.
            pg::exec(pg->handle(), QStringLiteral("SELECT set_config($1, $2, false)"),
                     {QString::fromLatin1(name), QStringLiteral("%1s").arg(*given)}, pg->description());
            return;
        }
        // The WHERE clause decides whether set_config runs at all: when the setting came from a
        // URL, role or database, no row matches and nothing changes. Otherwise the statement
        // timeout, for example, becomes "1800s".
        pg::exec(pg->handle(),
                 QStringLiteral("SELECT set_config(name, $2, false) FROM pg_settings WHERE name = $1 "
                                "AND source IN ('default', 'configuration file')"),
                 {QString::fromLatin1(name), QStringLiteral("%1s").arg(fallback)}, pg->description());
    };
    set("lock_timeout", lockSeconds, DefaultLockSeconds);
    set("statement_timeout", statementSeconds, DefaultStatementSeconds);
}

} // namespace korva::host
