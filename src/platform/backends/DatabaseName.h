#pragma once
#include "db/Connection.h"
#include <QString>
#include <memory>

// One way to name a database for every tool and for the module: a PostgreSQL
// URL (postgresql://user@host:port/db, or a socket folder as ?host=/folder)
// names a database on a server; any other name is an embedded database file.
namespace korva::backends {

enum class Backend { Embedded, PostgreSql };

Backend backendOf(const QString &database);
inline bool isServer(const QString &database)
{
    return backendOf(database) == Backend::PostgreSql;
}

// Opens an existing database as a session. On the embedded server `user` is
// the session's USER; on a server the session user is the URL's login.
// Raises EDatabaseError naming the file or the server when it cannot.
std::unique_ptr<db::Connection> openDatabase(const QString &database, const QString &user = QStringLiteral("KORVA"));

// Lets db::Database open connections of its own: "SERVER NAME" names the
// database (a file or a URL), "USER NAME" the embedded server's session user.
void registerConnectionFactory();

} // namespace korva::backends
