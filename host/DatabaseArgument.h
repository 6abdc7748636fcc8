#pragma once
#include <QString>

namespace korva::host {

// The database a command names (a file or a PostgreSQL URL), checked before
// anything opens it: a name written as a URL of a kind no backend takes
// ("mysql://...", "file://...") is refused with status 2, since it names no
// file either; the message masks any password it holds.
QString checkedDatabase(const QString &name);

// Raises CommandError (status 1) "the database '…' does not exist" for a
// database file that is not there; a server names its own missing database.
void requireDatabase(const QString &name);

// The name as messages show it: a server's database by pg::displayName, a
// file by its name; never a password.
QString shownDatabase(const QString &name);

} // namespace korva::host
