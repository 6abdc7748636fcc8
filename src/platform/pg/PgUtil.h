#pragma once
#include "core/Exceptions.h"
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <vector>

// Small helpers over libpq shared by the connection and the server setup.
namespace korva::pg {

struct ResultDeleter {
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The error a failed result stands for, in Oracle's words.
EDatabaseError errorOf(const PGresult *result, const QString &serverName);
// The error of a connection that could not be made: the login refused, or no server there.
EDatabaseError connectionError(PGconn *conn, const QString &serverName);
// A session lost during a statement (ORA-03113), and a statement sent after that (ORA-03114).
EDatabaseError connectionLost(const QString &serverName);
EDatabaseError notConnected(const QString &serverName);

// Runs text with parameters given as text (nullopt-free: an empty QString
// with isNull() is NULL); raises the mapped error unless it succeeds.
Result exec(PGconn *conn, const QString &sql, const QStringList &params = {}, const QString &serverName = {});

// A URL without anything secret in it, for messages: user, database and where
// the server is: "host:port", or the folder of its Unix socket (the port
// apart), also the one libpq takes when the URL names no host.
QString displayName(const QString &url);

// The URL as libpq reads it: libpq knows the scheme only in lower case, and a
// user may write POSTGRESQL:// or PostgreSQL://.
QString libpqUrl(const QString &url);

// What libpq reads from a URL (or key=value string): each keyword that is
// given a value, with it; nullopt when libpq cannot read it, `why` then
// holding libpq's reason (which may quote the URL, its password too).
std::optional<QHash<QByteArray, QString>> urlOptions(const QString &url, QString *why = nullptr);

// Whether the URL (or key=value string) gives a password, which libpq
// should read from its password file, service file or PGPASSWORD instead.
// An unreadable URL gives none here; opening it names what is wrong.
bool urlHoldsPassword(const QString &url);

// text with the password that a URL-like name ("scheme://user:password@...",
// or "?password=...") holds masked, as written and percent-decoded: for
// messages that may quote the name (libpq's own, a file's).
QString withoutPassword(const QString &text, const QString &name);

} // namespace korva::pg
