// A server reached over TLS: a URL with sslmode=verify-full and the server's
// CA is served; a host name the certificate does not name is refused with one
// clear message. The test makes its own CA and server certificate.
#include "HostProcess.h"
#include "PgCluster.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using korva::testing::HostRun;
using korva::testing::korvaHost;
using korva::testing::PgCluster;

// A TCP port of 127.0.0.1 that nobody listens on now.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port field stays zero, which lets bind take a free port of the kernel's choice;
    // getsockname then writes that port into the same struct.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    // 0 tells the caller that bind or getsockname failed, and initTestCase stops on it.
    return port;
}

// Runs in dir, so the bare file names in args are read and written there. True only for a run that
// ended by itself within 60 seconds with exit code 0.
bool openssl(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestServerTls : public QObject {
    Q_OBJECT

    PgCluster cluster;
    QTemporaryDir certs;
    int port = 0;

    // With verify-full libpq checks the certificate's chain against ca.crt and its name against
    // the host in the URL. Since the rest of the URL is fixed, the host alone decides whether a
    // connection is accepted.
    QString tlsUrl(const QString &host) const
    {
        return QStringLiteral("postgresql://%1@%2:%3/demo?sslmode=verify-full&sslrootcert=%4")
            .arg(PgCluster::user(), host)
            .arg(port)
            .arg(certs.filePath(QStringLiteral("ca.crt")));
    }

private slots:
    // Each step needs the files of the one before: the CA, the server's request, the certificate
    // the CA signs, then the cluster that serves it.
    void initTestCase()
    {
        // A skip here skips the whole class; mustRun() turns that off, so missing binaries become
        // a failure further down.
        if (PgCluster::binaries().isEmpty() && !PgCluster::mustRun())
            QSKIP("PostgreSQL is not installed (scripts/install-deps installs it)");
        QVERIFY(certs.isValid());
        const QString d = certs.path();
        // A self-signed certificate that serves as the CA. -nodes leaves the key without a
        // passphrase, so nothing prompts.
        QVERIFY(openssl(d, {"req", "-new", "-x509", "-days", "2", "-nodes", "-subj", "/CN=KORVA test CA", "-keyout",
                            "ca.key", "-out", "ca.crt"}));
        QVERIFY(openssl(
            d, {"req", "-new", "-nodes", "-subj", "/CN=localhost", "-keyout", "server.key", "-out", "server.csr"}));
        // The signing step below reads this file, so it is closed, and with that flushed, before
        // openssl starts.
        QFile ext(certs.filePath(QStringLiteral("ext.cnf")));
        QVERIFY(ext.open(QIODevice::WriteOnly) && ext.write("subjectAltName=DNS:localhost\n") > 0);
        ext.close();
        QVERIFY(openssl(d, {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                            "-days", "2", "-extfile", "ext.cnf", "-out", "server.crt"}));
        port = freePort();
        QVERIFY(port > 0);
        if (!cluster.start(PgCluster::Tls{certs.filePath(QStringLiteral("server.crt")),
                                          certs.filePath(QStringLiteral("server.key")), port}))
            QFAIL(qPrintable(QStringLiteral("no PostgreSQL cluster: ") + cluster.error()));
        QVERIFY2(cluster.createDatabase(QStringLiteral("demo")), qPrintable(cluster.error()));
        // The setup uses the cluster's own URL, not tlsUrl(), which leaves the certificate check
        // to the test functions.
        const HostRun r = korvaHost({QStringLiteral("setup-server"), cluster.url(QStringLiteral("demo"))});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    }

    // The certificate names the host: the session runs, over TLS.
    void verifiedServerServes()
    {
        const HostRun r = korvaHost({QStringLiteral("sql"), tlsUrl(QStringLiteral("localhost")),
                                     QStringLiteral("select 'sim' resposta from dual")});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QCOMPARE(r.out, QStringLiteral("RESPOSTA\nsim\n"));
        // The output above cannot show whether the session was encrypted, so a direct libpq
        // connection with the same URL is asked. Its answer is kept in a bool because a failing
        // QVERIFY returns at once and would skip PQfinish.
        PGconn *c = PQconnectdb(tlsUrl(QStringLiteral("localhost")).toUtf8().constData());
        const bool tls = PQstatus(c) == CONNECTION_OK && PQsslInUse(c);
        PQfinish(c);
        QVERIFY(tls);
    }

    // Another name for the same server is not the certificate's: refused, in one message.
    void otherHostNameRefused()
    {
        // The address reaches the same server, but the certificate names only localhost, so the
        // name check is what fails.
        const HostRun r = korvaHost(
            {QStringLiteral("sql"), tlsUrl(QStringLiteral("127.0.0.1")), QStringLiteral("select 1 from dual")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("korva-host: ORA-29024: Certificate validation failure (database "
                                                 "\"demo\" on 127.0.0.1:%1 as korva): ")
                                      .arg(port))
                     && r.err.contains(QStringLiteral("server certificate for \"localhost\""))
                     && r.err.contains(QStringLiteral("does not match host name \"127.0.0.1\"")),
                 qPrintable(r.err));
        // trimmed() drops the closing line end; a newline still left would mean a second message.
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
        QCOMPARE(r.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestServerTls)
#include "tst_server_tls.moc"
