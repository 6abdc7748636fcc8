#pragma once
// The seeded demo database a test of korva-host runs on: an embedded file, or,
// when the test runs with KORVA_TEST_BACKEND=postgresql (its NAME_pg entry), a
// database of a throwaway cluster set up and seeded by korva-host itself
// (setup-server, seed). Tests name it with name() wherever a command takes DB.
// Needs KORVA_HOST_BIN (HostProcess.h).
#include "HostProcess.h"
#include "PgCluster.h"
#include <QTemporaryDir>
#include <QTest>

namespace korva::testing {

class DemoDatabase {
public:
    static bool isPostgres() { return qEnvironmentVariable("KORVA_TEST_BACKEND") == u"postgresql"; }

    // Creates the database with `boxes` demo boxes (and seed's other options);
    // false with error() saying why.
    bool create(int boxes, const QStringList &seedOptions = {})
    {
        if (!m_dir.isValid()) return fail(QStringLiteral("no temporary folder"));
        if (isPostgres()) {
            if (!m_cluster.start() || !m_cluster.createDatabase(QStringLiteral("demo"))) return fail(m_cluster.error());
            m_name = m_cluster.url(QStringLiteral("demo"));
            const HostRun setup = korvaHost({QStringLiteral("setup-server"), m_name});
            if (setup.status != 0) return fail(setup.out + setup.err);
        } else {
            m_name = m_dir.filePath(QStringLiteral("demo.db"));
        }
        const HostRun seed =
            korvaHost(QStringList{QStringLiteral("seed"), QStringLiteral("--boxes"), QString::number(boxes)}
                      + seedOptions + QStringList{m_name});
        return seed.status == 0 || fail(seed.out + seed.err);
    }

    // A database of the same server that does not exist: a file name, or a URL.
    QString missing() const
    {
        return isPostgres() ? m_cluster.url(QStringLiteral("nao_existe"))
                            : m_dir.filePath(QStringLiteral("nao-existe.db"));
    }

    // What korva-host takes as DB: the file, or the server database's URL.
    const QString &name() const { return m_name; }
    const QString &error() const { return m_error; }
    PgCluster &cluster() { return m_cluster; }

private:
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    QTemporaryDir m_dir;
    PgCluster m_cluster;
    QString m_name;
    QString m_error;
};

// For initTestCase(): on PostgreSQL a cluster that cannot start fails under CI
// and skips only on a machine without PostgreSQL.
#define KORVA_CREATE_DEMO_DATABASE(database, ...)                                                                      \
    do {                                                                                                               \
        if (korva::testing::DemoDatabase::isPostgres() && korva::testing::PgCluster::binaries().isEmpty()              \
            && !korva::testing::PgCluster::mustRun())                                                                  \
            QSKIP("PostgreSQL is not installed (scripts/install-deps installs it)");                                   \
        if (!(database).create(__VA_ARGS__))                                                                           \
            QFAIL(qPrintable(QStringLiteral("no demo database: ") + (database).error()));                              \
    } while (false)

} // namespace korva::testing
