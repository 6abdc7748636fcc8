// Who reads what on a shared PostgreSQL server, tried as the logins would:
// through korva-host and as raw SQL each login types itself. Three logins:
// ana (companies 1 and 7), bruno (company 2) and carla (no grants).
#include "HostProcess.h"
#include "PgClient.h"
#include "PgCluster.h"
#include "ReadBack.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>

namespace {

using korva::testing::HostRun;
using korva::testing::readAll;
using Client = korva::testing::PgClient;
using korva::testing::korvaHost;
using korva::testing::PgCluster;

// Rows the seed makes. reportByLogin wants more than 10 boxes listed in each run that succeeds,
// company 7 alone included, so a much smaller seed can fail it.
constexpr int kBoxes = 600;
// Set on the server once by initTestCase, then given by enter() as a bound parameter and by the
// report and window cases as the second argument of korvaHost.
const QByteArray kPassword = "SEGREDO1";

// Each company-scoped table, and how the owner counts the rows of some
// companies (%1): by its company, or that of the row it hangs from; a row
// without one belongs to no company, and every user of the module sees it.
struct ScopedTable {
    // Schema-qualified and pasted into the SQL as it stands, so it has to be a plain identifier
    // that needs no quoting.
    const char *name;
    // The owner's query; %1 takes a comma-separated list such as "1,7", which lands inside IN
    // (...).
    const char *ownerCount;
};
// The pieces join as adjacent string literals, so the argument must be a literal, not a variable.
// NULL IN (1,7) is NULL, which coalesce turns into true: a row without a company is counted, a row
// of company 2 is not.
#define KORVA_BY_COMPANY(table)                                                                                        \
    {                                                                                                                  \
        table, "SELECT count(*) FROM " table " WHERE coalesce(\"CODIGO_EMPRESA\" IN (%1), true)"                       \
    }
// The LEFT JOIN keeps rows whose parent is absent, so that each case is decided in the WHERE. A
// NULL key counts. A parent of company 7 counts for "1,7" and one of company 2 does not. A parent
// with a NULL company makes the IN yield NULL, and coalesce falls back to the parent's key being
// present, which counts. A key that finds no parent has that key NULL too, and is left out.
#define KORVA_BY_PARENT(table, parent, key)                                                                            \
    {                                                                                                                  \
        table, "SELECT count(*) FROM " table " x LEFT JOIN " parent " p USING (\"" key "\") "                          \
               "WHERE x.\"" key "\" IS NULL OR coalesce(p.\"CODIGO_EMPRESA\" IN (%1), p.\"" key "\" IS NOT NULL)"      \
    }
// rawSqlByPassword walks this list for every login and state, so a table missing here has its
// counts compared by no case. Tables without a company column of their own name the parent and the
// key that lead to one.
const ScopedTable kScoped[] = {
    KORVA_BY_COMPANY("korva_fis.empresa"),
    KORVA_BY_COMPANY("korva.empresas_permitidas"),
    KORVA_BY_COMPANY("korva_mat.almoxarifado"),
    KORVA_BY_COMPANY("korva_mat.camara"),
    KORVA_BY_COMPANY("korva_ven.ordem_venda"),
    KORVA_BY_COMPANY("korva_pcp.linha_producao"),
    KORVA_BY_COMPANY("korva_pcp.tabela_pcp"),
    KORVA_BY_COMPANY("korva_pcp.item_tabela_pcp"),
    KORVA_BY_PARENT("korva_pcp.lote_entrada", "korva_pcp.tabela_pcp", "ID_TABELA_PCP"),
    KORVA_BY_PARENT("korva_pcp.pallet", "korva_mat.camara", "ID_CAMARA"),
    KORVA_BY_PARENT("korva_mat.endereco_almoxarifado", "korva_mat.camara", "ID_CAMARA"),
};

} // namespace

// The cases share one cluster and one database, filled by initTestCase, which Qt Test runs before
// the others; each _data slot feeds the slot of the same name. Every expectation is taken from the
// owner's connection and compared with what a login gets. Cases that lock a table roll back before
// their final checks, so the next case finds it free.
class TestServerSecurity : public QObject {
    Q_OBJECT

    PgCluster cluster;
    // Set by initTestCase and used by all later cases, both for the owner's reference answers and
    // as the pattern for the logins' URLs.
    QString ownerUrl;

    // Swaps only the user part, on a copy, because replace() edits in place. It relies on the
    // cluster's URL naming the user korva exactly this way: with no match the text stays the same,
    // and the case would run as the owner.
    QString urlOf(const QString &login) const
    {
        return QString(ownerUrl).replace(QStringLiteral("postgresql://korva@"),
                                         QStringLiteral("postgresql://%1@").arg(login));
    }

    // Must mirror the grants initTestCase leaves behind; change both together. A login without
    // grants gets "0" and not an empty text, since IN () is a syntax error in PostgreSQL.
    static QString companiesOf(const QString &login)
    {
        return login == u"ana" ? QStringLiteral("1,7") : login == u"bruno" ? QStringLiteral("2") : QStringLiteral("0");
    }

    // Opens a connection of its own for each call, so no role or setting from an earlier statement
    // carries over. The value comes back as text, ready to compare with a login's count.
    QString ownerValue(const QString &sql)
    {
        Client owner(ownerUrl);
        return owner.run(sql);
    }

    // A session of the login in the state a case names: "none" (nothing
    // enabled), "set role" (SET ROLE without the password), "wrong" and
    // "right" (the password checked by the server, then SET ROLE).
    QString enter(Client &c, const QString &state)
    {
        // Leaves the session as the login opened it; the empty text counts as success for the
        // caller.
        if (state == u"none") return QString();
        QString said;
        // For "set role" the password step is skipped and said stays empty, so the result is
        // whatever SET ROLE answers.
        if (state != u"set role")
            said = c.run(QStringLiteral("SELECT korva_server.enable_role('KORVA_USER', $1)"),
                         {state == u"right" ? QString::fromLatin1(kPassword) : QStringLiteral("ERRADA1")});
        // Runs even after a refused password, so a "wrong" session goes on to read under
        // korva_user if the server lets it take the role, and the counts that follow are tried in
        // that state.
        const QString set = c.run(QStringLiteral("SET ROLE korva_user"));
        // The password's error comes first: carla with the right password is refused twice, and
        // the case expects the text of enable_role, not that of SET ROLE. A successful answer from
        // enable_role is dropped.
        return said.startsWith(QLatin1String("ERROR")) ? said : set;
    }

private slots:
    // Builds what the other cases read, in order: server, database, seeded rows, role password,
    // logins, grants. A failed check here makes Qt Test skip the remaining cases.
    void initTestCase()
    {
        KORVA_START_PG_CLUSTER(cluster);
        QVERIFY2(cluster.createDatabase(QStringLiteral("demo")), qPrintable(cluster.error()));
        ownerUrl = cluster.url(QStringLiteral("demo"));
        HostRun r = korvaHost({QStringLiteral("seed"), QStringLiteral("--boxes"), QString::number(kBoxes), ownerUrl});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        // Done over the owner's URL; secretsOutOfReach later tries the same command as ana and
        // expects a refusal.
        r = korvaHost({QStringLiteral("server-setting"), ownerUrl, QStringLiteral("role_password"),
                       QString::fromLatin1(kPassword)});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        Client owner(ownerUrl);
        // The roles get LOGIN and nothing else, so whatever sets ana and bruno apart from carla
        // afterwards comes from grant-company. An empty answer means the statement succeeded.
        for (const char *login : {"ana", "bruno", "carla"})
            QCOMPARE(owner.run(QStringLiteral("CREATE ROLE %1 LOGIN").arg(QLatin1String(login))), QString());
        r = korvaHost({QStringLiteral("grant-company"), ownerUrl, QStringLiteral("ana"), QStringLiteral("1"),
                       QStringLiteral("7")});
        QVERIFY2(r.status == 0 && r.out.contains(QStringLiteral("o login \"ana\" pode ver as empresas 1, 7")),
                 qPrintable(r.out + r.err));
        // Bruno gets company 7 only to lose it again below. If the revocation had no effect, his
        // counts would include rows of company 7 and differ from the owner's count for "2".
        r = korvaHost({QStringLiteral("grant-company"), ownerUrl, QStringLiteral("bruno"), QStringLiteral("2"),
                       QStringLiteral("7")});
        QCOMPARE(r.status, 0);
        r = korvaHost({QStringLiteral("revoke-company"), ownerUrl, QStringLiteral("bruno"), QStringLiteral("7")});
        // The space after the 2 matters: a list still reading "2, 7" would not match.
        QVERIFY2(r.status == 0 && r.out.contains(QStringLiteral("o login \"bruno\" pode ver as empresas 2 ")),
                 qPrintable(r.out + r.err));
    }

    // What each login reads and changes as raw SQL, by the state of its session.
    void rawSqlByPassword_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("entered"); // what entering said; empty when it succeeded
        QTest::addColumn<bool>("reads");      // the boxes of its companies, else permission denied or none
        // Where reads is false, a count may be either "0" or a permission error, so these rows
        // hold whether the server hides the rows or refuses the table.
        QTest::newRow("ana, nothing enabled") << "ana"
                                              << "none"
                                              << "" << false;
        // Ana may take the role, hence the empty entered, yet must read nothing: being able to SET
        // ROLE does not open the rows without the password.
        QTest::newRow("ana, SET ROLE without the password") << "ana"
                                                            << "set role"
                                                            << "" << false;
        QTest::newRow("ana, wrong password") << "ana"
                                             << "wrong"
                                             << "ERROR:  1979" << false;
        QTest::newRow("ana, right password") << "ana"
                                             << "right"
                                             << "" << true;
        QTest::newRow("bruno, nothing enabled") << "bruno"
                                                << "none"
                                                << "" << false;
        QTest::newRow("bruno, wrong password") << "bruno"
                                               << "wrong"
                                               << "ERROR:  1979" << false;
        QTest::newRow("bruno, right password") << "bruno"
                                               << "right"
                                               << "" << true;
        QTest::newRow("carla, nothing enabled") << "carla"
                                                << "none"
                                                << "" << false;
        // Unlike ana, carla cannot even take the role, so SET ROLE itself reports the error.
        QTest::newRow("carla, SET ROLE without the password") << "carla"
                                                              << "set role"
                                                              << "permission denied" << false;
        // Knowing the password does not replace a grant: enable_role refuses her although the
        // password is correct.
        QTest::newRow("carla, right password") << "carla"
                                               << "right"
                                               << "ERROR:  1924" << false;
    }
    void rawSqlByPassword()
    {
        QFETCH(QString, login);
        QFETCH(QString, state);
        QFETCH(QString, entered);
        QFETCH(bool, reads);
        Client c(urlOf(login));
        QVERIFY(c.ok());
        const QString said = enter(c, state);
        // An empty entered needs an exact comparison, since every text contains the empty one and
        // an error would pass.
        if (entered.isEmpty()) QCOMPARE(said, QString());
        else QVERIFY2(said.contains(entered), qPrintable(said));
        for (const ScopedTable &t : kScoped) {
            const QString count = c.run(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t.name)));
            // For ana with the right password, ownerCount becomes a query ending in IN (1,7) plus
            // the rows of no company, and her plain count(*) has to give the same number.
            const QString expected =
                reads ? ownerValue(QString::fromLatin1(t.ownerCount).arg(companiesOf(login))) : QStringLiteral("0");
            // An error is accepted only from a session that should read nothing, and only if it is
            // a permission error. When reads is true, error text falls to the else branch and
            // fails against the number.
            if (!reads && count.startsWith(QLatin1String("ERROR")))
                QVERIFY2(count.contains(QStringLiteral("permission denied")), qPrintable(count));
            else QVERIFY2(count == expected, qPrintable(QLatin1String(t.name) + QStringLiteral(": ") + count));
        }
        // Keeps the matches above from being zero against zero: the login must really see boxes.
        // An error text converts to 0 and fails too.
        if (reads) QVERIFY(c.run(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada")).toInt() > 0);
        // No session changes the shared rows, whatever it enabled.
        const QString update = c.run(QStringLiteral("UPDATE korva_pcp.pallet SET \"ID_CAMARA\" = \"ID_CAMARA\""));
        QVERIFY2(update.contains(QStringLiteral("permission denied")), qPrintable(update));
        const QString insert = c.run(QStringLiteral("INSERT INTO korva.empresas_permitidas VALUES (3)"));
        QVERIFY2(insert.contains(QStringLiteral("permission denied")), qPrintable(insert));
    }

    // The password's hash, the grants and the token are out of every login's reach.
    void secretsOutOfReach_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("answer"); // a part of the error, or the value
        QTest::newRow("the hash") << "SELECT value FROM korva_server.settings WHERE key = 'role_password'"
                                  << "permission denied";
        QTest::newRow("a new password") << "UPDATE korva_server.settings SET value = 'x' WHERE key = 'role_password'"
                                        << "permission denied";
        QTest::newRow("the grants") << "SELECT count(*) FROM korva_server.company_grants"
                                    << "permission denied";
        QTest::newRow("a grant of one's own") << "INSERT INTO korva_server.company_grants VALUES (session_user, 2)"
                                              << "permission denied";
        // Several statements go in one string, and the answer expected is that of the last. A
        // temporary table the login makes under this name must not count as proof of the password:
        // the role is taken, but no company shows.
        QTest::newRow("a token of one's own")
            << "CREATE TEMP TABLE korva_role_token (); SET ROLE korva_user; SELECT count(*) FROM korva_fis.empresa"
            << "0";
        // Any session may set a custom parameter with a dotted name, so the rows must not open
        // because of its value.
        QTest::newRow("a setting of one's own")
            << "SET korva.roles = 'KORVA_USER'; SET ROLE korva_user; SELECT count(*) FROM korva_fis.empresa"
            << "0";
        // Only the owner of a table may alter it, and taking korva_user does not make the login
        // its owner.
        QTest::newRow("the policies turned off")
            << "SET ROLE korva_user; ALTER TABLE korva_fis.empresa DISABLE ROW LEVEL SECURITY"
            << "must be owner";
        // With row_security off, PostgreSQL raises an error where a policy would have filtered the
        // rows, instead of returning them unfiltered.
        QTest::newRow("row security off")
            << "SET row_security = off; SET ROLE korva_user; SELECT count(*) FROM korva_fis.empresa"
            << "row-level security";
    }
    void secretsOutOfReach()
    {
        QFETCH(QString, sql);
        QFETCH(QString, answer);
        // One login with grants and one without. Each gets a new connection, since SET and SET
        // ROLE last as long as the session.
        for (const QString &login : {QStringLiteral("ana"), QStringLiteral("carla")}) {
            Client c(urlOf(login));
            QVERIFY(c.ok());
            const QString got = c.run(sql);
            // Carla is stopped at SET ROLE, which ends the rest of the string, so the answer
            // column, written for ana, does not apply. The statements without SET ROLE must fail
            // for her just as for ana.
            if (login == u"carla" && sql.contains(QLatin1String("SET ROLE"))) {
                QVERIFY2(got.contains(QStringLiteral("permission denied")), qPrintable(got));
                continue;
            }
            QVERIFY2(got.contains(answer), qPrintable(login + QStringLiteral(": ") + got));
        }
        // Through korva-host as a login: a new password and grants are the owner's.
        for (const QStringList &args : {QStringList{QStringLiteral("server-setting"), urlOf(QStringLiteral("ana")),
                                                    QStringLiteral("role_password"), QStringLiteral("OUTRA1")},
                                        QStringList{QStringLiteral("grant-company"), urlOf(QStringLiteral("ana")),
                                                    QStringLiteral("ana"), QStringLiteral("2")}}) {
            // Repeated for every data row, which leaves nothing behind as long as both commands
            // are refused.
            const HostRun r = korvaHost(args);
            QVERIFY2(r.status == 1 && r.err.contains(QStringLiteral("ORA-01031")), qPrintable(r.out + r.err));
        }
    }

    // The same through korva-host: a report by login, password and company.
    void reportByLogin_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QStringList>("options");
        // 0 when the report is written; the refusals differ, 1 or 2, by where the request is
        // turned down.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");   // in what it printed
        QTest::addColumn<QString>("companies"); // the login's, when it ran
        QTest::newRow("ana, no password") << "ana" << QByteArray() << QStringList{} << 1 << "ORA-01031"
                                          << "";
        QTest::newRow("ana, wrong password") << "ana" << QByteArray("ERRADA1") << QStringList{} << 1 << "ORA-01979"
                                             << "";
        QTest::newRow("ana, all companies") << "ana" << kPassword << QStringList{"--empresa", "0"} << 0 << ""
                                            << "1,7";
        // The companies column stays "1,7" although one company is asked for: it bounds what may
        // be listed and does not say what must be.
        QTest::newRow("ana, company 7") << "ana" << kPassword << QStringList{"--company", "7"} << 0 << ""
                                        << "1,7";
        // Compare with the next row: the same company is refused with status 2 when given by
        // --empresa and with status 1 when given by --company, each with its own message.
        QTest::newRow("ana, --empresa 2") << "ana" << kPassword << QStringList{"--empresa", "2"} << 2
                                          << "a empresa 2 não está na lista da janela do relatório"
                                          << "";
        QTest::newRow("ana, --company 2") << "ana" << kPassword << QStringList{"--company", "2"} << 1
                                          << "A empresa 2 não está entre as empresas que este login pode ver."
                                          << "";
        QTest::newRow("bruno, all companies")
            << "bruno" << kPassword << QStringList{"--company", "2", "--empresa", "0"} << 0 << ""
            << "2";
        QTest::newRow("bruno, --company 1") << "bruno" << kPassword << QStringList{"--company", "1"} << 1
                                            << "A empresa 1 não está entre as empresas que este login pode ver."
                                            << "";
        QTest::newRow("carla, right password") << "carla" << kPassword << QStringList{} << 1 << "ORA-01924"
                                               << "";
    }
    void reportByLogin()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, password);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, companies);
        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("r.csv"));
        const HostRun r = korvaHost(
            QStringList{QStringLiteral("report"), urlOf(login), QStringLiteral("--csv"), csv} + options, password);
        QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + r.out + r.err));
        // Rows that succeed carry an empty message, which any output contains; for them the status
        // and the CSV decide.
        QVERIFY2((r.out + r.err).contains(message), qPrintable(r.out + r.err));
        if (status != 0) {
            // A refused report must not leave a file, not even an empty one.
            QVERIFY(!QFile::exists(csv));
            return;
        }
        // Every box listed comes from a production table of the login's companies
        // (or of none), while the owner's listing of the same filters holds others.
        const QString own = out.filePath(QStringLiteral("owner.csv"));
        // Same options under the owner's URL and with no password argument, to show what the
        // filters list when the login does not narrow them.
        const HostRun o =
            korvaHost(QStringList{QStringLiteral("report"), ownerUrl, QStringLiteral("--csv"), own} + options);
        QCOMPARE(o.status, 0);
        // Returns how many boxes a CSV lists and, as text, how many production rows with those box
        // numbers belong to companies outside the login's list.
        const auto outside = [&](const QString &file) {
            const QList<QByteArray> lines = readAll(file).trimmed().split('\n');
            // The column is found by its heading, so the report may reorder its columns. Trimming
            // each line drops a carriage return that would otherwise stick to the last field.
            const qsizetype column = lines.value(0).trimmed().split(';').indexOf(QByteArray("Caixa"));
            QStringList boxes;
            // Starts at 1 to pass over the heading. The quotes go because the numbers are joined
            // below into an array literal such as {A,B}.
            for (qsizetype i = 1; i < lines.size(); ++i)
                boxes << QString::fromUtf8(lines[i].trimmed().split(';').value(column)).remove(QLatin1Char('"'));
            // Asked as the owner: the login's own session would hide the very rows being looked
            // for, and the count would be 0 whatever the report listed.
            Client owner(ownerUrl);
            // A NULL company makes NOT IN yield NULL, and the inner join drops boxes without a
            // production table, so boxes of no company are not counted as foreign.
            return QPair<qsizetype, QString>(
                boxes.size(),
                owner.run(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada l JOIN korva_pcp.tabela_pcp t "
                                         "USING (\"ID_TABELA_PCP\") WHERE l.\"NUMERO_CAIXA\" = ANY ($1::text[]) "
                                         "AND t.\"CODIGO_EMPRESA\" NOT IN (%1)")
                              .arg(companies),
                          {QLatin1Char('{') + boxes.join(QLatin1Char(',')) + QLatin1Char('}')}));
        };
        const auto [listed, foreign] = outside(csv);
        // Without a minimum, an almost empty report would pass the next check trivially.
        QVERIFY2(listed > 10, qPrintable(QString::number(listed)));
        QCOMPARE(foreign, QStringLiteral("0"));
        // The counterpart of the 0 above: the same query does find foreign boxes in the owner's
        // listing, so they exist under these filters and the query can detect them.
        QVERIFY(outside(own).second.toInt() > 0);
    }

    // The report window opens on a company of the login's, and on no other.
    void windowByCompany_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("status");
        QTest::newRow("ana, company 7") << "ana"
                                        << "7" << 0;
        QTest::newRow("ana, company 2") << "ana"
                                        << "2" << 1;
        QTest::newRow("bruno, company 2") << "bruno"
                                          << "2" << 0;
        QTest::newRow("bruno, company 1") << "bruno"
                                          << "1" << 1;
    }
    void windowByCompany()
    {
        QFETCH(QString, login);
        QFETCH(QString, company);
        QFETCH(int, status);
        QTemporaryDir out;
        const QString png = out.filePath(QStringLiteral("w.png"));
        // The window is opened by the korva-host process, which writes the screenshot; this
        // process only looks at the status, the errors and the file.
        const HostRun r = korvaHost({QStringLiteral("open"), urlOf(login), QStringLiteral("--company"), company,
                                     QStringLiteral("--screenshot"), png},
                                    kPassword);
        QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + r.out + r.err));
        // Checks both ways: the picture exists after a success and is absent after a refusal.
        QCOMPARE(QFile::exists(png), status == 0);
        if (status != 0)
            QVERIFY2(
                r.err.contains(
                    QStringLiteral("A empresa %1 não está entre as empresas que este login pode ver.").arg(company)),
                qPrintable(r.err));
    }

    // While another client holds a lock on the boxes, a report ends at its
    // timeout with a message of its own, the limit taken from the option or
    // the URL; nothing is written.
    void timeoutEndsTheRun_data()
    {
        QTest::addColumn<QStringList>("options");
        // Appended to the login's URL as it stands; the leading & requires that the URL already
        // has a query part.
        QTest::addColumn<QString>("urlOptions");
        QTest::addColumn<QString>("message");
        QTest::newRow("lock timeout option")
            << QStringList{"--lock-timeout", "1"} << ""
            << "ORA-30006: resource busy; acquire with WAIT timeout expired: the statement waited for a lock that "
               "another session holds longer than the lock timeout (1s) on the database \"demo\"";
        // Percent-decoded, the value is "-c lock_timeout=2s", which libpq hands to the server at
        // connection time. The 2 seconds differ from the 1 of the option, so the message shows
        // which source the limit came from.
        QTest::newRow("lock timeout in the URL") << QStringList{} << "&options=-c%20lock_timeout%3D2s"
                                                 << "longer than the lock timeout (2s)";
        // Time spent waiting for a lock counts towards the statement timeout, so the same held
        // lock makes this limit expire as well.
        QTest::newRow("statement timeout option")
            << QStringList{"--statement-timeout", "1"} << ""
            << "ORA-56735: elapsed time limit exceeded - call aborted: the statement ran longer than the statement "
               "timeout (1s)";
    }
    void timeoutEndsTheRun()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, urlOptions);
        QFETCH(QString, message);
        Client holder(ownerUrl);
        // ACCESS EXCLUSIVE conflicts even with a plain SELECT. The lock lasts until the
        // transaction ends, so holder has to stay open, without a commit, while the report runs.
        QCOMPARE(holder.run(QStringLiteral("BEGIN; LOCK TABLE korva_pcp.lote_entrada IN ACCESS EXCLUSIVE MODE")),
                 QString());
        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("r.csv"));
        const HostRun r = korvaHost(QStringList{QStringLiteral("report"), urlOf(QStringLiteral("ana")) + urlOptions,
                                                QStringLiteral("--csv"), csv}
                                        + options,
                                    kPassword);
        // Released before the checks, because a failing check returns from the function at once.
        holder.run(QStringLiteral("ROLLBACK"));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.out.contains(message), qPrintable(r.out + r.err));
        // "user requested cancel" is PostgreSQL's wording for a cancelled statement; a timeout
        // must not be reported as one.
        QVERIFY2(!r.out.contains(QStringLiteral("user requested cancel")), qPrintable(r.out));
        QVERIFY(!QFile::exists(csv));
    }

    // A run killed while its statement waits: the server ends that statement
    // too, and no backend is left waiting.
    void killedRunLeavesNoBackendWaiting()
    {
        Client holder(ownerUrl);
        QCOMPARE(holder.run(QStringLiteral("BEGIN; LOCK TABLE korva_pcp.lote_entrada IN ACCESS EXCLUSIVE MODE")),
                 QString());
        QTemporaryDir out;
        // Started directly and not through korvaHost, because the case has to act while the run is
        // still going.
        QProcess p;
        korva::testing::prepareKorvaHost(p, kPassword);
        // Timeouts far beyond the wait below: the statement must end because its client went.
        p.start(QStringLiteral(KORVA_HOST_BIN),
                {QStringLiteral("report"), urlOf(QStringLiteral("ana")), QStringLiteral("--csv"),
                 out.filePath(QStringLiteral("r.csv")), QStringLiteral("--lock-timeout"), QStringLiteral("3600"),
                 QStringLiteral("--statement-timeout"), QStringLiteral("3600")});
        // A second connection, outside holder's open transaction: within one transaction
        // PostgreSQL keeps showing the same snapshot of pg_stat_activity, and the loops would
        // never see a change.
        Client admin(ownerUrl);
        const QString waiting = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = 'demo' "
                                               "AND usename = 'ana' AND wait_event_type = 'Lock'");
        QString count;
        // Up to 600 tries, 100 ms apart, so about a minute for the run to start, connect and reach
        // the lock; it stops at the first "1".
        for (int i = 0; i < 600 && count != u"1"; ++i) {
            count = admin.run(waiting);
            if (count != u"1") QTest::qWait(100);
        }
        // The kill means something only if the statement is already waiting by now.
        QCOMPARE(count, QStringLiteral("1"));
        // Ends the process without letting it cancel the statement or close its connection in an
        // orderly way.
        p.kill();
        QVERIFY(p.waitForFinished(60000));
        // count is still "1" here, so the loop is entered. The query drops the condition on
        // waiting: any backend left to ana counts, whatever it is doing. About 30 seconds are
        // allowed.
        for (int i = 0; i < 300 && count != u"0"; ++i) {
            count = admin.run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = 'demo' "
                                             "AND usename = 'ana'"));
            if (count != u"0") QTest::qWait(100);
        }
        // Only after the loop: with the lock released earlier, the statement could go on and
        // finish by itself, and the backend's end would prove nothing.
        holder.run(QStringLiteral("ROLLBACK"));
        QCOMPARE(count, QStringLiteral("0"));
    }
};

// No GUI application is needed in this process; the core application it creates serves QProcess
// and qWait.
QTEST_GUILESS_MAIN(TestServerSecurity)
#include "tst_server_security.moc"
