#pragma once
#include <QString>
#include <memory>

namespace korva::oracle {
class OracleConnection;
}

namespace korva::host {

// Opens an existing embedded database as the host's own session, as the
// suite's hosts do before they load the module: the role when configured, the
// NLS formats, the company, and the connection parameters published as
// "*BDE*" rows of korva.korva_session for DBSync. Raises korva::Exception.
std::unique_ptr<oracle::OracleConnection> openHostSession(const QString &database, int company, const QString &user,
                                                          int language);

} // namespace korva::host
