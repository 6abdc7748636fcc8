#pragma once
#include "db/Connection.h"
#include <QString>
#include <memory>

// One way to name a database for every tool and for the module: a PostgreSQL
// URL (postgresql://user@host:port/db, or a socket folder as ?host=/folder;
// the scheme in any case) names a database on a server; any other name is an
// embedded database file.
namespace korva::backends {

enum class Backend { Embedded, PostgreSql };

Backend backendOf(const QString &database);
inline bool isServer(const QString &database)
{
    return backendOf(database) == Backend::PostgreSql;
}

// Whether a name is written as a URL ("scheme://...") of a kind no backend
// takes: it names no file either, and is refused rather than created.
bool isForeignUrl(const QString &database);

// The name for messages: a server's database as pg::displayName words it,
// else the name as given, with any password a URL-like name holds masked.
QString displayName(const QString &database);

// Opens an existing database as a session. On the embedded server `user` is
// the session's USER; on a server the session user is the URL's login.
// Raises EDatabaseError naming the file or the server when it cannot.
std::unique_ptr<db::Connection> openDatabase(const QString &database, const QString &user = QStringLiteral("KORVA"));

// Lets db::Database open connections of its own: "SERVER NAME" names the
// database (a file or a URL), "USER NAME" the embedded server's session user.
void registerConnectionFactory();

} // namespace korva::backends
