#pragma once
#include <QString>
#include <memory>

namespace korva::db {
class Connection;
}

namespace korva::host {

// Opens an existing database (an embedded file or a PostgreSQL URL) as the
// host's own session, as the suite's hosts do before they load the module: the role when configured, the
// NLS formats, the company, and the connection parameters published as
// "*BDE*" rows of korva.korva_session for DBSync. Raises korva::Exception;
// CommandError for a name that is no database (DatabaseArgument.h).
std::unique_ptr<db::Connection> openHostSession(const QString &database, int company, const QString &user,
                                                int language);

} // namespace korva::host
