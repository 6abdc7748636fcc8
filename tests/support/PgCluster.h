#pragma once
// A throwaway PostgreSQL cluster for one test program: initdb in a temporary
// folder, listening only on a Unix socket in that folder, stopped and removed
// when the object goes. The server refuses to run as root, so under root
// (as CI runs) initdb and pg_ctl run as the unprivileged "postgres" user that
// Debian's package creates, which then owns the folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace korva::testing {

class PgCluster {
public:
    // The folder holding initdb, pg_ctl and postgres; empty when PostgreSQL is not installed.
    static QString binaries()
    {
        const QDir root(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &v : versions) {
            const QString bin = root.filePath(v + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
                return bin;
        }
        return QString();
    }

    // Under CI a cluster that cannot start fails the test; elsewhere a machine
    // without PostgreSQL may skip it.
    static bool mustRun() { return qEnvironmentVariable("CI") == u"true"; }

    PgCluster() = default;
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;
    ~PgCluster() { stop(); }

    // A cluster that also listens on 127.0.0.1, on a port of its own, with TLS
    // only there: the server's certificate and key (PEM files).
    struct Tls {
        QString certificate, key;
        int port = 0;
    };

    // Starts the cluster; false with error() saying why.
    bool start(const std::optional<Tls> &tls = std::nullopt)
    {
        if (tls) m_port = tls->port;
        m_bin = binaries();
        if (m_bin.isEmpty()) return fail(QStringLiteral("no PostgreSQL server under /usr/lib/postgresql"));
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korva-pg-XXXXXX"));
        if (!m_dir->isValid()) return fail(QStringLiteral("no temporary folder"));
        if (geteuid() == 0) {
            const passwd *pw = getpwnam("postgres");
            if (!pw) return fail(QStringLiteral("running as root and there is no \"postgres\" user to run the server"));
            if (chown(QFile::encodeName(m_dir->path()).constData(), pw->pw_uid, pw->pw_gid) != 0)
                return fail(QStringLiteral("cannot give the cluster folder to the postgres user"));
            m_runAs = QStringLiteral("postgres");
        }
        // The socket folder is the cluster's own folder: others may reach it.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                 | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), user(),
                                            QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                                            QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                            QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")}))
            return false;
        // Unix socket only, in the cluster's folder; speed over durability.
        QString settings = QStringLiteral("listen_addresses = ''\nunix_socket_directories = '%1'\n"
                                          "port = %2\nfsync = off\nsynchronous_commit = off\n"
                                          "full_page_writes = off\nmax_connections = 40\n")
                               .arg(m_dir->path())
                               .arg(port());
        if (tls) {
            // The server reads its key only when the key is its own and private.
            const QString cert = m_dir->filePath(QStringLiteral("server.crt")),
                          key = m_dir->filePath(QStringLiteral("server.key"));
            if (!QFile::copy(tls->certificate, cert) || !QFile::copy(tls->key, key))
                return fail(QStringLiteral("cannot copy the server's certificate and key"));
            QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
            if (!m_runAs.isEmpty()) {
                const passwd *pw = getpwnam("postgres");
                for (const QString &f : {cert, key})
                    if (chown(QFile::encodeName(f).constData(), pw->pw_uid, pw->pw_gid) != 0)
                        return fail(QStringLiteral("cannot give %1 to the postgres user").arg(f));
            }
            settings += QStringLiteral("listen_addresses = '127.0.0.1'\nssl = on\nssl_cert_file = '%1'\n"
                                       "ssl_key_file = '%2'\n")
                            .arg(cert, key);
        }
        // Appending keeps the file's owner, also when root writes it.
        QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append) || conf.write(settings.toUtf8()) < 0)
            return fail(QStringLiteral("cannot write %1").arg(conf.fileName()));
        conf.close();
        if (!run(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), logFile(), QStringLiteral("-w"),
                  QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")})) {
            QFile log(logFile());
            if (log.open(QIODevice::ReadOnly)) m_error += QStringLiteral("\n") + QString::fromUtf8(log.readAll());
            return false;
        }
        m_running = true;
        return true;
    }

    void stop()
    {
        if (m_running) {
            run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                                           QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
            m_running = false;
        }
        m_dir.reset();
    }

    bool isRunning() const { return m_running; }
    const QString &error() const { return m_error; }
    QString socketDir() const { return m_dir ? m_dir->path() : QString(); }
    static QString user() { return QStringLiteral("korva"); }
    // The port names the socket file inside the private folder (and, with TLS, the TCP port).
    int port() const { return m_port; }

    // A URL of a database of the cluster.
    QString url(const QString &database) const
    {
        return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4").arg(user(), database, socketDir()).arg(port());
    }

    // A new empty database; false with error() saying why.
    bool createDatabase(const QString &name)
    {
        static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
        if (!plain.match(name).hasMatch())
            return fail(QStringLiteral("database name %1 is not a plain name").arg(name));
        return admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    }

    bool dropDatabase(const QString &name)
    {
        return admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }

private:
    QString dataDir() const { return m_dir->path() + QStringLiteral("/data"); }
    QString logFile() const { return m_dir->path() + QStringLiteral("/server.log"); }

    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    // Runs a tool of the server as its user, in the cluster's folder.
    bool run(const QString &tool, const QStringList &args)
    {
        const QString program = m_bin + QLatin1Char('/') + tool;
        QProcess p;
        p.setWorkingDirectory(m_dir->path());
        if (m_runAs.isEmpty()) {
            p.start(program, args);
        } else {
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), m_runAs, QStringLiteral("--"), program} + args);
        }
        p.closeWriteChannel();
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(QStringLiteral("%1 failed: %2%3")
                            .arg(tool, QString::fromUtf8(p.readAllStandardError()), p.errorString()));
        return true;
    }

    bool admin(const QString &sql)
    {
        const QByteArray conninfo = url(QStringLiteral("postgres")).toUtf8();
        PGconn *c = PQconnectdb(conninfo.constData());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult *r = PQexec(c, sql.toUtf8().constData());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok) m_error = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
        } else {
            m_error = QString::fromUtf8(PQerrorMessage(c));
        }
        PQfinish(c);
        return ok;
    }

    QString m_bin;
    QString m_runAs; // the server's user when the tests run as root
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_error;
    bool m_running = false;
    int m_port = 5432;
};

// Starts a cluster for a test case's initTestCase(): fails the test when one
// cannot start under CI, skips it on a machine without PostgreSQL otherwise.
#define KORVA_START_PG_CLUSTER(cluster)                                                                                \
    do {                                                                                                               \
        if (korva::testing::PgCluster::binaries().isEmpty() && !korva::testing::PgCluster::mustRun())                  \
            QSKIP("PostgreSQL is not installed (scripts/install-deps installs it)");                                   \
        if (!(cluster).start()) QFAIL(qPrintable(QStringLiteral("no PostgreSQL cluster: ") + (cluster).error()));      \
    } while (false)

} // namespace korva::testing
