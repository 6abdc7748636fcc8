/*
 * Vets the database name a command was given before anything opens it. checkedDatabase judges the
 * text alone and hands the name back unchanged, so its result can go straight into
 * requireDatabase, which looks at the file system; a command that creates the file uses the first
 * without the second.
 */
#include "DatabaseArgument.h"
#include "CommandLine.h"
#include "Language.h"
#include "backends/DatabaseName.h"
#include "pg/PgUtil.h"
#include <QFileInfo>

namespace korva::host {

QString checkedDatabase(const QString &name)
{
    if (backends::isForeignUrl(name))
        throw CommandError::refused(
            KorvaHost::tr("'%1' is a URL of a kind korva-host does not know: a database is a file or a PostgreSQL URL "
                          "(postgresql://user@host:port/db)")
                .arg(shownDatabase(name)));
    if (backends::isServer(name) && pg::urlHoldsPassword(name))
        throw CommandError::refused(
            KorvaHost::tr("the database URL '%1' holds a password, which is refused: give it in "
                          "the password file (PGPASSFILE), the service file or PGPASSWORD")
                .arg(shownDatabase(name)));
    return name;
}

void requireDatabase(const QString &name)
{
    if (backends::isServer(name)) return;
    const QFileInfo file(name);
    // QFileInfo follows symbolic links, so a link whose target is gone counts as missing too.
    if (!file.exists())
        throw CommandError::failed(KorvaHost::tr("the database '%1' does not exist").arg(shownDatabase(name)));
}

QString shownDatabase(const QString &name)
{
    return backends::displayName(name);
}

} // namespace korva::host
