#pragma once
#include <QList>
#include <QString>

namespace korva::db {

class Database;

// The registry through which queries find their database by its DatabaseName
// (an alias such as "Data_Base", matched without regard to case). Every Database
// registers itself in the default session when it is created.
class Session {
public:
    static Session &defaultSession();

    QString sessionName() const { return QStringLiteral("Default"); }

    // nullptr when no database carries that name.
    Database *findDatabase(const QString &databaseName) const;
    // Raises EDatabaseError "Database 'X' not found".
    Database &databaseByName(const QString &databaseName) const;
    QList<Database *> databases() const { return m_databases; }

private:
    friend class Database;
    Session() = default;
    void add(Database *db);
    void remove(Database *db);

    QList<Database *> m_databases;
};

} // namespace korva::db
