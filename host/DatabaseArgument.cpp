#include "DatabaseArgument.h"
#include "CommandLine.h"
#include "Language.h"
#include "backends/DatabaseName.h"
#include <QFileInfo>

namespace korva::host {

QString checkedDatabase(const QString &name)
{
    if (backends::isForeignUrl(name))
        throw CommandError::refused(
            KorvaHost::tr("'%1' is a URL of a kind korva-host does not know: a database is a file or a PostgreSQL URL "
                          "(postgresql://user@host:port/db)")
                .arg(shownDatabase(name)));
    return name;
}

void requireDatabase(const QString &name)
{
    if (backends::isServer(name)) return;
    const QFileInfo file(name);
    if (!file.exists())
        throw CommandError::failed(KorvaHost::tr("the database '%1' does not exist").arg(shownDatabase(name)));
}

QString shownDatabase(const QString &name)
{
    return backends::displayName(name);
}

} // namespace korva::host
