#pragma once
// The server a test of the server's semantics runs on: the embedded one, or
// PostgreSQL when the test runs with KORVA_TEST_BACKEND=postgresql (ctest runs
// such tests once for each, as NAME and NAME_pg). Each test gets a fresh
// database holding the server's objects but none of its tables, so that the
// test creates its own.
#include "PgCluster.h"
#include "db/Connection.h"
#include "pg/PgConnection.h"
#include "pg/PgServer.h"
#include "pg/PgUtil.h"
#include "sqlite/OracleConnection.h"
#include "sqlite/ServerSession.h"
#include "sqlite/ServerSettings.h"
#include <QTest>
#include <memory>

namespace korva::testing {

// A block that runs `action` (a format() text taking the schema and the table)
// on every table of the KORVA schemas and puts the server's settings back to
// their defaults: the start of a test on a PostgreSQL database used before.
inline QString resetTablesSql(const QString &action)
{
    return QStringLiteral("DO $$ DECLARE r record; BEGIN "
                          "FOR r IN SELECT schemaname, tablename FROM pg_tables WHERE schemaname IN "
                          "('korva', 'korva_fis', 'korva_pcp', 'korva_mat', 'korva_ven') LOOP "
                          "EXECUTE format('%1', r.schemaname, r.tablename); END LOOP; "
                          "DELETE FROM korva_server.settings WHERE key = 'role_password'; "
                          "UPDATE korva_server.settings SET value = '0' WHERE key = 'clock_offset_seconds'; END $$")
        .arg(action);
}

// Sets a server setting of the database a connection is on: the embedded
// file's own, or the PostgreSQL database at `url`.
inline void setServerSetting(db::Connection &c, const QString &url, const QString &key, const QString &value)
{
    if (auto *embedded = dynamic_cast<oracle::OracleConnection *>(&c)) {
        oracle::ServerSettings::createTable(embedded->handle());
        oracle::ServerSettings::set(embedded->handle(), key, value);
    } else {
        pg::setServerSetting(url, key, value);
    }
}

class ServerBackend {
public:
    static bool isPostgres() { return qEnvironmentVariable("KORVA_TEST_BACKEND") == u"postgresql"; }
    static const char *name() { return isPostgres() ? "PostgreSQL" : "embedded"; }

    // For initTestCase(): starts the cluster and the test database when on PostgreSQL.
    bool start(QString *error)
    {
        if (!isPostgres()) return true;
        if (!m_cluster.start() || !m_cluster.createDatabase(QStringLiteral("korva_test"))) {
            *error = m_cluster.error();
            return false;
        }
        m_url = m_cluster.url(QStringLiteral("korva_test"));
        try {
            pg::setupServerObjects(m_url);
        } catch (const Exception &e) {
            *error = e.message();
            return false;
        }
        return true;
    }

    // A new session on an empty database: on PostgreSQL the tables the last
    // test made are dropped and the settings are back to their defaults.
    std::unique_ptr<db::Connection> openFresh()
    {
        if (!isPostgres())
            return oracle::OracleConnection::open(QStringLiteral(":memory:"),
                                                  oracle::OracleConnection::OpenMode::Create);
        auto admin = pg::PgConnection::open(m_url);
        pg::exec(admin->handle(), resetTablesSql(QStringLiteral("DROP TABLE %I.%I CASCADE")));
        return pg::PgConnection::open(m_url);
    }

    // Another session: on the embedded server another private database, on
    // PostgreSQL another session on the same database.
    std::unique_ptr<db::Connection> openAnother()
    {
        if (!isPostgres())
            return oracle::OracleConnection::open(QStringLiteral(":memory:"),
                                                  oracle::OracleConnection::OpenMode::Create);
        return pg::PgConnection::open(m_url);
    }

    // Sets a server setting for the database the connection is on.
    void setSetting(db::Connection &c, const QString &key, const QString &value)
    {
        setServerSetting(c, m_url, key, value);
    }

    static QSet<QString> enabledRoles(db::Connection &c)
    {
        if (auto *embedded = dynamic_cast<oracle::OracleConnection *>(&c)) return embedded->session().enabledRoles;
        return dynamic_cast<pg::PgConnection &>(c).enabledRoles();
    }

    const QString &url() const { return m_url; }
    PgCluster &cluster() { return m_cluster; }

private:
    PgCluster m_cluster;
    QString m_url;
};

// For initTestCase(): a PostgreSQL run that cannot start its cluster fails
// under CI and on a machine with PostgreSQL; it skips only where it is missing.
#define KORVA_START_SERVER_BACKEND(backend)                                                                            \
    do {                                                                                                               \
        if (korva::testing::ServerBackend::isPostgres() && korva::testing::PgCluster::binaries().isEmpty()             \
            && !korva::testing::PgCluster::mustRun())                                                                  \
            QSKIP("PostgreSQL is not installed (scripts/install-deps installs it)");                                   \
        QString why;                                                                                                   \
        if (!(backend).start(&why)) QFAIL(qPrintable(QStringLiteral("no PostgreSQL server: ") + why));                 \
    } while (false)

} // namespace korva::testing
