#pragma once
// A test's own embedded server: a temporary database with the schema and data
// the test asks for, reachable through a Database alias as the module reaches
// the host's connection.
#include "core/Exceptions.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/StatementLog.h"
#include "demo/DemoData.h"
#include "sqlite/OracleConnection.h"
#include "sqlite/Schema.h"
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace korva::testing {

// The text of the database error the call raises; empty when it raises none.
template <typename F>
QString errorOf(F &&f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.message();
    }
    return QString();
}

// What the temporary database holds, set up in this order: the demo data or
// the server's empty tables, then the statements. Read as a sentence:
// ServerSetup().onFile().withDemoData(100, 5).withoutDatabase().
struct ServerSetup {
    QString alias = QStringLiteral("Data_Base"); // the Database that adopts the connection; empty: none
    bool file = false;                           // a file in a temporary folder, which a host can open again
    bool schema = false;                         // the server's tables, empty
    int demoBoxes = 0;                           // more than 0: the demo data (schema included) with this many boxes
    quint32 demoSeed = oracle::DemoData::DefaultSeed;
    QStringList statements; // in the server's dialect

    ServerSetup &named(const QString &name)
    {
        alias = name;
        return *this;
    }
    ServerSetup &withoutDatabase()
    {
        alias.clear();
        return *this;
    }
    ServerSetup &onFile()
    {
        file = true;
        return *this;
    }
    ServerSetup &withSchema()
    {
        schema = true;
        return *this;
    }
    ServerSetup &withDemoData(int boxes, quint32 seed)
    {
        demoBoxes = boxes;
        demoSeed = seed;
        return *this;
    }
    ServerSetup &run(const QStringList &sql)
    {
        statements += sql;
        return *this;
    }
};

// The server on a private in-memory database set up as asked (the alias aside).
inline std::unique_ptr<oracle::OracleConnection> openServer(const ServerSetup &setup = ServerSetup(),
                                                            const QString &path = QString())
{
    auto connection = oracle::OracleConnection::open(path.isEmpty() ? QStringLiteral(":memory:") : path,
                                                     oracle::OracleConnection::OpenMode::Create);
    if (setup.demoBoxes > 0) oracle::DemoData::seed(connection->handle(), setup.demoBoxes, setup.demoSeed);
    else if (setup.schema) oracle::Schema::create(connection->handle());
    for (const QString &sql : setup.statements) connection->execute(sql, {});
    return connection;
}

struct TestServer {
    explicit TestServer(const ServerSetup &setup = ServerSetup())
    {
        if (setup.file) {
            dir = std::make_unique<QTemporaryDir>();
            if (!dir->isValid()) throw Exception(QStringLiteral("no temporary folder for the test database"));
            path = dir->filePath(QStringLiteral("korva.db"));
        }
        connection = openServer(setup, path);
        if (setup.alias.isEmpty()) return;
        database = std::make_unique<db::Database>();
        database->setDatabaseName(setup.alias);
        database->setDriverName(QStringLiteral("ORACLE"));
        database->setLoginPrompt(false);
        database->adoptHandle(handle());
    }

    // The connection as a host hands it to the module (DBSync, adoptHandle).
    void *handle() const { return static_cast<db::Connection *>(connection.get()); }
    // Another session on the file, as the host opens it.
    std::unique_ptr<oracle::OracleConnection> openAgain() const { return oracle::OracleConnection::open(path); }
    void exec(const QString &sql) const { connection->execute(sql, {}); }

    std::unique_ptr<QTemporaryDir> dir; // holds the file, when there is one
    QString path;                       // empty for a database in memory
    std::unique_ptr<oracle::OracleConnection> connection;
    std::unique_ptr<db::Database> database; // destroyed first: it only lets the connection go
};

// The statements the access layer sent since its log was last cleared.
inline QStringList sqlSent()
{
    QStringList out;
    for (const auto &e : db::StatementLog::entries()) out << e.sql;
    return out;
}

} // namespace korva::testing
