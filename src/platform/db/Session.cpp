/*
 * Keeps plain pointers to databases and finds them by name with a linear scan, where the first
 * match wins. It does not own them, so a pointer must be removed before its database is destroyed.
 */
#include "db/Session.h"
#include "core/Exceptions.h"
#include "db/Database.h"

namespace korva::db {

Session &Session::defaultSession()
{
    static Session session;
    return session;
}

Database *Session::findDatabase(const QString &databaseName) const
{
    // An empty name matches nothing, even a database whose own name is empty.
    if (databaseName.isEmpty()) return nullptr;
    for (Database *db : m_databases)
        if (db->databaseName().compare(databaseName, Qt::CaseInsensitive) == 0) return db;
    return nullptr;
}

Database &Session::databaseByName(const QString &databaseName) const
{
    if (Database *db = findDatabase(databaseName)) return *db;
    throw EDatabaseError(QStringLiteral("Database '%1' not found").arg(databaseName));
}

void Session::add(Database *db)
{
    if (!m_databases.contains(db)) m_databases.append(db);
}

void Session::remove(Database *db)
{
    m_databases.removeAll(db);
}

} // namespace korva::db
