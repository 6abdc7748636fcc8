// The report on a shared PostgreSQL server, as a plant runs it: the same
// listing as on an embedded file for a table of filters (CSV byte for byte,
// PDF text), eight runs at once while another client writes, a connection
// lost in the middle of a run, and a server that is down or refuses the login.
#include "HostProcess.h"
#include "PgClient.h"
#include "PgCluster.h"
#include "ReadBack.h"
#include "core/Exceptions.h"
#include "db/QueryProgress.h"
#include "pg/PgConnection.h"
#include "sqlite/ServerSettings.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <libpq-fe.h>
#include <thread>

namespace {

using korva::testing::HostRun;
using korva::testing::readAll;
using Client = korva::testing::PgClient;
using korva::testing::korvaHost;
using korva::testing::PgCluster;

constexpr int kBoxes = 600;
// Stored as role_password in both databases by initTestCase and handed to the runs that compare
// the two backends.
const QByteArray kPassword = "SEGREDO1";

// The PDF's text without the minute it was issued at.
QString pdfText(const QString &pdf)
{
    // "Emissão: 05/03/2024 14:07" becomes "Emissão: -", so two PDFs issued on either side of a
    // minute still compare equal.
    static const QRegularExpression issued(QStringLiteral("Emissão: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
    return korva::testing::runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .replace(issued, QStringLiteral("Emissão: -"));
}

} // namespace

// Qt Test runs the functions in the order they are declared, on one cluster. The comparison of the
// two backends must stay ahead of eightRunsWhileAnotherClientWrites, which leaves extra boxes in
// the server's demo database and none in the file. Tests that need a fresh or altered server make
// a database of their own.
class TestSharedServer : public QObject {
    Q_OBJECT

    PgCluster cluster;
    QTemporaryDir dir;
    QString file; // the embedded database with the same demo data
    // The owner's URL, with user korva; loginUrl is derived from it.
    QString url;
    QString loginUrl; // a login granted every company, as a plant's user runs the report

    // Options follow the database on the command line. Without a password argument an empty one
    // goes to korvaHost.
    HostRun report(const QString &database, const QStringList &args, const QByteArray &password = {}) const
    {
        return korvaHost(QStringList{QStringLiteral("report"), database} + args, password);
    }

private slots:
    void initTestCase()
    {
        KORVA_START_PG_CLUSTER(cluster);
        QVERIFY(dir.isValid());
        QVERIFY2(cluster.createDatabase(QStringLiteral("demo")), qPrintable(cluster.error()));
        url = cluster.url(QStringLiteral("demo"));
        file = dir.filePath(QStringLiteral("demo.db"));
        // One loop seeds both databases with the same commands, which is what allows their reports
        // to be compared byte for byte.
        for (const QString &db : {url, file}) {
            const HostRun r =
                korvaHost({QStringLiteral("seed"), QStringLiteral("--boxes"), QString::number(kBoxes), db});
            QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
            // Follows the seed, which creates the tables this setting is stored in.
            const HostRun p = korvaHost({QStringLiteral("server-setting"), db, QStringLiteral("role_password"),
                                         QString::fromLatin1(kPassword)});
            QVERIFY2(p.status == 0, qPrintable(p.out + p.err));
        }
        Client owner(url);
        // For a statement without rows the tests take an empty answer from run() as success; an
        // error comes back as text and shows up in the failed comparison.
        QCOMPARE(owner.run(QStringLiteral("CREATE ROLE usuario LOGIN")), QString());
        const HostRun g =
            korvaHost({QStringLiteral("grant-company"), url, QStringLiteral("usuario"), QStringLiteral("1"),
                       QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("7")});
        QVERIFY2(g.status == 0, qPrintable(g.out + g.err));
        // replace() changes its string in place, so it works on a copy and url keeps the owner's
        // login.
        loginUrl = QString(url).replace(QStringLiteral("postgresql://korva@"), QStringLiteral("postgresql://usuario@"));
    }

    // The same report from the same data on both backends; on the server as a
    // login granted every company, with the role enabled by its password.
    void sameReportOnBothBackends_data()
    {
        // Each row is a set of filters appended to the same command; an empty list is the report
        // with its defaults.
        QTest::addColumn<QStringList>("options");
        QTest::newRow("analytic") << QStringList{};
        QTest::newRow("synthetic, all companies") << QStringList{"--sintetico", "--empresa", "0"};
        QTest::newRow("analytic, chamber, no packing date") << QStringList{"--camara", "1", "--sem-data-embalagem"};
        QTest::newRow("synthetic, production dates")
            << QStringList{"--sintetico", "--data", "01/01/2024", "30/06/2024"};
        QTest::newRow("analytic, packing dates, all companies")
            << QStringList{"--data", "01/01/2024", "31/12/2024", "--tipo-data", "embalagem", "--empresa", "0"};
        QTest::newRow("analytic, slaughter dates, validated")
            << QStringList{"--data-abate", "01/01/2024", "31/12/2024", "--valida-palletizacao"};
        // No pallet has this number, so the row compares what both backends say and leave behind
        // when the listing is empty.
        QTest::newRow("nothing found") << QStringList{"--pallet", "999999999"};
    }
    void sameReportOnBothBackends()
    {
        QFETCH(QStringList, options);
        QTemporaryDir out;
        QStringList pdfs;
        QList<QByteArray> csvs;
        QStringList printed;
        // The file comes first, so index 0 in the lists below is the embedded result and index 1
        // the server's.
        for (const QString &db : {file, loginUrl}) {
            const QString name = db == file ? QStringLiteral("file") : QStringLiteral("server");
            const QString pdf = out.filePath(name + QStringLiteral(".pdf")),
                          csv = out.filePath(name + QStringLiteral(".csv"));
            const HostRun r = report(db,
                                     QStringList{QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv,
                                                 QStringLiteral("--user"), QStringLiteral("USUARIO")}
                                         + options,
                                     kPassword);
            // The two runs write to differently named files. With the paths replaced by fixed
            // words, what they print can be compared as it is.
            QString said = r.out;
            said.replace(pdf, QStringLiteral("PDF")).replace(csv, QStringLiteral("CSV"));
            printed << QString::number(r.status) + QLatin1Char(' ') + said;
            // A run that wrote no PDF counts as empty text, so both backends must agree on that
            // too.
            pdfs << (QFile::exists(pdf) ? pdfText(pdf) : QString());
            csvs << readAll(csv);
        }
        // Status and printed text are compared first: if one run failed, its message is shown
        // instead of a difference in the files.
        QCOMPARE(printed[1], printed[0]);
        QCOMPARE(csvs[1], csvs[0]);
        QCOMPARE(pdfs[1], pdfs[0]);
    }

    // Eight reports at once while another client copies ten listed boxes at a
    // time and moves a pallet between chambers, while a third holds row locks
    // on the other pallets and on boxes the whole time: every run finishes, and
    // each reads one snapshot, so it lists the first run's boxes plus whole
    // tens, and its PDF total is its rows.
    void eightRunsWhileAnotherClientWrites()
    {
        QTemporaryDir out;
        const QStringList all{QStringLiteral("--empresa"), QStringLiteral("0")};
        const QString first = out.filePath(QStringLiteral("first.csv"));
        // A run before any writer starts gives the baseline: its row count, and the box numbers
        // the writer will copy.
        QCOMPARE(report(url, QStringList{QStringLiteral("--csv"), first} + all).status, 0);
        const QList<QByteArray> lines = readAll(first).split('\n');
        const qsizetype boxColumn = lines.value(0).split(';').indexOf(QByteArray("Caixa"));
        QVERIFY(boxColumn > 0 && lines.size() > 20);
        // For 600 boxes the file has 601 lines, which split into 602 pieces with the empty one at
        // the end; 602 - 2 = 600.
        const qsizetype before = lines.size() - 2; // the header, and nothing after the last line end
        QStringList copied;
        // Starts at 1 to pass over the header, and quotes each number for the SQL list.
        for (int i = 1; i <= 10; ++i)
            copied << QLatin1Char('\'') + QString::fromUtf8(lines[i].split(';').value(boxColumn)) + QLatin1Char('\'');
        // Copies get ids raised by at least 1000000 and numbers ending in N, so this condition
        // keeps matching the ten originals only. Without that a later batch could copy copies and
        // add more than ten rows.
        const QString boxes =
            QStringLiteral("\"NUMERO_CAIXA\" IN (%1) AND \"ID_LOTE_ENTRADA\" < 1000000").arg(copied.join(u','));

        Client admin(url);
        QVERIFY(admin.ok());
        // If a box number stood for more than one row, a batch would not add exactly ten, and the
        // check on whole tens would mean nothing.
        QCOMPARE(admin.run(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada WHERE ") + boxes),
                 QStringLiteral("10"));
        // The writer updates this pallet in every batch, so the holder must leave it out; a lock
        // on it would make the writer wait until the holder's ROLLBACK, which comes only after
        // writer.join().
        const QString moved =
            admin.run(QStringLiteral("SELECT min(\"ID_PALLET\") FROM korva_pcp.lote_entrada WHERE ") + boxes);
        // This transaction stays open until all runs have finished. Plain reads in PostgreSQL do
        // not wait for row locks, so a report blocks here only if it asks for such locks itself.
        Client holder(url);
        QVERIFY(holder.ok());
        QCOMPARE(holder.run(QStringLiteral("BEGIN")), QString());
        QCOMPARE(holder.run(QStringLiteral(
                                "UPDATE korva_pcp.pallet SET \"USUARIO_ALOCACAO\" = 'BLOQUEIO' WHERE \"ID_PALLET\" <> ")
                            + moved),
                 QString());
        // Setting PESO to itself changes no value, yet it locks each row it touches until the
        // ROLLBACK.
        QCOMPARE(holder.run(QStringLiteral("UPDATE korva_pcp.lote_entrada SET \"PESO\" = \"PESO\" WHERE NOT (") + boxes
                            + QLatin1Char(')')),
                 QString());

        // Both flags cross threads while the writer runs, hence atomic. writerError is a plain
        // string: only the writer touches it until join(), and this thread reads it afterwards.
        std::atomic<bool> stop{false};
        std::atomic<int> batches{0};
        QString writerError;
        std::thread writer([&] {
            // The thread opens its own session, since one libpq connection must not be used by two
            // threads at the same time.
            Client w(url);
            // Ends when the runs are done, at the first error, or at the upper limit, so the
            // thread cannot loop for ever.
            for (int batch = 1; !stop && writerError.isEmpty() && batch < 100000; ++batch) {
                // One transaction, so a snapshot sees all ten copies or none. In batch 3 id 42
                // becomes 3000042, and the pallet goes to the second chamber because 3 % 2 is 1.
                // The cast to numeric matters from batch 2148 on, where the product passes the
                // integer limit of 2147483647. The modulo sign is followed by a space, so arg()
                // does not take it for a place marker.
                const QString sql = QStringLiteral(R"(BEGIN;
UPDATE korva_pcp.pallet SET "ID_CAMARA" = (SELECT min("ID_CAMARA") + %1 % 2 FROM korva_mat.camara)
 WHERE "ID_PALLET" = %3;
INSERT INTO korva_pcp.lote_entrada SELECT "ID_LOTE_ENTRADA" + %1::numeric * 1000000, "NUMERO_CAIXA" || 'N',
  "DATA_PRODUCAO", "DATA_IMPRESSA", "DATA_ETIQUETA", "DATA_ABATE", "CODIGO_SIF", "PESO", "TARA_TOTAL",
  "QUANTIDADE", "EXPEDIDO", "CANCELADO", "ID_PALLET", "ID_TABELA_PCP", "ID_ITEM_TABELA_PCP",
  "ID_LINHA_PRODUCAO", "SEQUENCIAL_PRODUTO", "CODIGO_ALMOXARIFADO"
  FROM korva_pcp.lote_entrada WHERE %2;
COMMIT;)")
                                        .arg(batch)
                                        .arg(boxes, moved);
                const QString r = w.run(sql);
                if (r.startsWith(QLatin1String("ERROR"))) writerError = r;
                else ++batches;
            }
        });

        // A QProcess can be neither copied nor moved, so the vector holds pointers.
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < 8; ++i) {
            auto p = std::make_unique<QProcess>();
            korva::testing::prepareKorvaHost(*p);
            // Started without waiting; the waiting is left to a second loop, otherwise the runs
            // would follow one another instead of overlapping.
            p->start(QStringLiteral(KORVA_HOST_BIN),
                     QStringList{QStringLiteral("report"), url} + all
                         + QStringList{QStringLiteral("--pdf"), out.filePath(QStringLiteral("r%1.pdf").arg(i)),
                                       QStringLiteral("--csv"), out.filePath(QStringLiteral("r%1.csv").arg(i))});
            runs.push_back(std::move(p));
        }
        std::vector<HostRun> results;
        for (auto &p : runs) results.push_back(korva::testing::finishKorvaHost(*p));
        // Set only after the last run has finished, so the writer keeps committing while the
        // reports read.
        stop = true;
        // Must come before the next check that can return from the function: destroying a thread
        // that was not joined terminates the program.
        writer.join();
        QCOMPARE(holder.run(QStringLiteral("ROLLBACK")), QString());

        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
        // Without at least one committed batch the runs would have had no concurrent writes to
        // cope with.
        QVERIFY(batches > 0);
        for (int i = 0; i < 8; ++i) {
            QVERIFY2(results[i].status == 0, qPrintable(results[i].out + results[i].err));
            // A header line, then a line per box.
            const qsizetype rows = readAll(out.filePath(QStringLiteral("r%1.csv").arg(i))).count("\r\n") - 1;
            // With 600 rows before, 630 means three whole batches and passes; 634 would mean a
            // batch seen in part.
            QVERIFY2(rows >= before && (rows - before) % 10 == 0, qPrintable(QString::number(rows)));
            const QString text = pdfText(out.filePath(QStringLiteral("r%1.pdf").arg(i)));
            // The PDF groups thousands with dots, so "1.230" is read as 1230. If the line is
            // missing, the capture is empty and converts to 0, which no run's row count equals.
            const QRegularExpression total(QStringLiteral("Total Geral de caixas:\\s+([0-9.]+)"));
            QCOMPARE(total.match(text).captured(1).remove(QLatin1Char('.')).toLongLong(), rows);
        }
    }

    // The server ends the session while the report's query runs (it waits on a
    // table an administrator locked): one error naming the lost connection,
    // status 1, no file.
    void connectionLostDuringTheReport()
    {
        // The lock is taken before the report starts, so its query has to wait and the session can
        // be ended at a known point.
        Client locker(url);
        QVERIFY(locker.ok());
        QCOMPARE(locker.run(QStringLiteral("BEGIN")), QString());
        QCOMPARE(locker.run(QStringLiteral("LOCK TABLE korva_pcp.lote_entrada IN ACCESS EXCLUSIVE MODE")), QString());
        QTemporaryDir out;
        QProcess p;
        korva::testing::prepareKorvaHost(p);
        p.start(QStringLiteral(KORVA_HOST_BIN),
                {QStringLiteral("report"), url, QStringLiteral("--pdf"), out.filePath(QStringLiteral("r.pdf")),
                 QStringLiteral("--csv"), out.filePath(QStringLiteral("r.csv"))});
        Client admin(url);
        QString ended;
        // Asks up to 600 times, 100 ms apart, because the report needs a moment to reach the lock.
        // Until a session waits on one, the query returns no row; "t" means the server signalled
        // the waiting session. The locker's own session is left out.
        for (int i = 0; i < 600 && ended != u"t"; ++i) {
            ended = admin.run(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                             "WHERE datname = 'demo' AND wait_event_type = 'Lock' AND pid <> %1")
                                  .arg(locker.backendPid()));
            if (ended != u"t") QTest::qWait(100);
        }
        QCOMPARE(ended, QStringLiteral("t"));
        const HostRun r = korva::testing::finishKorvaHost(p);
        locker.run(QStringLiteral("ROLLBACK"));
        QCOMPARE(r.status, 1);
        // The error dialog is looked for on standard output, the note that the report was not
        // written on standard error.
        QCOMPARE(r.out.count(QStringLiteral("dialog: error:")), 1);
        QVERIFY2(r.out.contains(QStringLiteral("dialog: error: ORA-03113: end-of-file on communication channel "
                                               "(database \"demo\" on ")),
                 qPrintable(r.out));
        QVERIFY2(r.err.contains(QStringLiteral("o relatório não foi gravado")), qPrintable(r.err));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // fail the test.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // After a lost session the module's next statement says it is not
    // connected; it does not open a new session without the host's settings.
    void nextStatementAfterTheLossSaysSo()
    {
        // Opened inside the test process, not through korva-host, so the same connection object
        // can be used again after its session is gone.
        auto conn = korva::pg::PgConnection::open(url);
        Client admin(url);
        QCOMPARE(admin.run(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(PQbackendPID(conn->handle()))),
                 QStringLiteral("t"));
        // Gives the message of the error thrown, or an empty string when the statement succeeds,
        // which then fails the startsWith checks.
        const auto errorOf = [&] {
            try {
                conn->execute(QStringLiteral("select 1 from dual"), {});
            } catch (const korva::EDatabaseError &e) {
                return e.message();
            }
            return QString();
        };
        // The order matters: this first statement runs into the dead session and gets ORA-03113;
        // only then is the connection known to be closed, and the next one gets ORA-03114.
        QVERIFY2(errorOf().startsWith(QLatin1String("ORA-03113")), "the statement that finds the loss");
        QVERIFY(!conn->isOpen());
        QVERIFY2(errorOf().startsWith(QLatin1String("ORA-03114: not connected to ORACLE (database \"demo\"")),
                 "the statements after it");
    }

    // A watched statement (the report window's "Cancelar") stops when its
    // watch says so, also while the server makes it wait: ORA-01013, and the
    // session goes on.
    void watchStopsAStatement()
    {
        // The lock keeps the count below from finishing, so only the watch can end it.
        Client locker(url);
        QCOMPARE(locker.run(QStringLiteral("BEGIN")), QString());
        QCOMPARE(locker.run(QStringLiteral("LOCK TABLE korva_pcp.pallet IN ACCESS EXCLUSIVE MODE")), QString());
        auto conn = korva::pg::PgConnection::open(url);
        int looks = 0;
        QString error;
        {
            // Says go on for looks 1 to 4 and stop at the fifth. The inner block ends the watch,
            // so the last statement of the test runs without it.
            const korva::db::QueryProgress::Scope watch([&](qint64) { return ++looks < 5; });
            try {
                conn->execute(QStringLiteral("select count(*) from korva_pcp.pallet"), {});
            } catch (const korva::EDatabaseError &e) {
                error = e.message();
            }
        }
        locker.run(QStringLiteral("ROLLBACK"));
        QVERIFY2(error.startsWith(QLatin1String("ORA-01013")), qPrintable(error));
        // Exactly five: the watch was asked repeatedly during the wait, and not again after it
        // said stop.
        QCOMPARE(looks, 5);
        QCOMPARE(conn->execute(QStringLiteral("select 1 n from dual"), {}).rows->value(0, 0).toString(),
                 QStringLiteral("1"));
    }

    // KORVA_ROLE_PASSWORD is stored only where no password is: a setup or a
    // seed given another one keeps the stored one and says so, with the
    // command that replaces it; never showing either password.
    void setupKeepsTheStoredRolePassword()
    {
        QVERIFY2(cluster.createDatabase(QStringLiteral("senha")), qPrintable(cluster.error()));
        const QString db = cluster.url(QStringLiteral("senha"));
        // Compared with the whole of standard error, so any further line there fails the test as
        // well.
        const QString kept = QStringLiteral("korva-host: database \"senha\" on %1 (port %2) as korva: a senha do papel "
                                            "gravada ali foi mantida; KORVA_ROLE_PASSWORD só a define onde nenhuma "
                                            "está gravada; 'korva-host server-setting URL role_password NOVA' a "
                                            "substitui\n")
                                 .arg(cluster.socketDir())
                                 .arg(cluster.port());
        // The first step stores PRIMEIRA1. A different password, by setup or by seed, brings the
        // notice; the same one again, or none, stays silent. The steps share one database, so
        // their order is part of the test.
        const struct {
            QStringList args;
            QByteArray password;
            bool keeps;
        } steps[] = {{{QStringLiteral("setup-server"), db}, "PRIMEIRA1", false},
                     {{QStringLiteral("setup-server"), db}, "SEGUNDA2", true},
                     {{QStringLiteral("seed"), QStringLiteral("--boxes"), QStringLiteral("50"), db}, "SEGUNDA2", true},
                     {{QStringLiteral("setup-server"), db}, "PRIMEIRA1", false},
                     {{QStringLiteral("setup-server"), db}, QByteArray(), false}};
        Client owner(db);
        for (const auto &step : steps) {
            const HostRun r = korvaHost(step.args, step.password);
            QVERIFY2(r.status == 0, qPrintable(r.err));
            QCOMPARE(r.err, step.keeps ? kept : QString());
            for (const char *password : {"PRIMEIRA1", "SEGUNDA2"})
                QVERIFY(!(r.out + r.err).contains(QLatin1String(password)));
            // The stored value is checked as a hash. After each step it must match the first
            // password and not the second, so a silent overwrite is caught too.
            const QString stored = owner.run(QStringLiteral("SELECT value FROM korva_server.settings WHERE key = "
                                                            "'role_password'"));
            QVERIFY(korva::oracle::ServerSettings::matchesHash(stored, QStringLiteral("PRIMEIRA1")));
            QVERIFY(!korva::oracle::ServerSettings::matchesHash(stored, QStringLiteral("SEGUNDA2")));
        }
    }

    // A server's table, korva_server's own included, with columns the server
    // does not know (or without its own) is refused by setup-server and seed,
    // naming the table and the columns; nothing is written.
    void setupRefusesColumnsItDoesNotKnow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        QTest::newRow("a column added to korva_server.settings")
            << "ALTER TABLE korva_server.settings ADD COLUMN nota text"
            << "its table korva_server.settings has columns the server does not know: nota";
        // Two added columns must both be named, separated by a comma, in the order they were
        // added.
        QTest::newRow("two columns added to korva_server.error_messages")
            << "ALTER TABLE korva_server.error_messages ADD COLUMN a integer, ADD COLUMN b integer"
            << "its table korva_server.error_messages has columns the server does not know: a, b";
        QTest::newRow("a column added to korva_server.company_grants")
            << "ALTER TABLE korva_server.company_grants ADD COLUMN desde date"
            << "its table korva_server.company_grants has columns the server does not know: desde";
        // The opposite case: one of the server's own columns is gone, and the message says "lacks"
        // instead.
        QTest::newRow("a column of korva_server.settings dropped")
            << "ALTER TABLE korva_server.settings DROP COLUMN value"
            << "its table korva_server.settings lacks the server's columns value";
        QTest::newRow("a column added to a KORVA table")
            << "ALTER TABLE korva_pcp.pallet ADD COLUMN \"OBS\" text"
            << "its table korva_pcp.pallet has columns the server does not know: OBS";
    }
    void setupRefusesColumnsItDoesNotKnow()
    {
        QFETCH(QString, change);
        QFETCH(QString, named);
        // Static, because the function is called anew for each data row; every row then gets its
        // own database, colunas_1, colunas_2 and so on, untouched by the change made in another.
        static int databases = 0;
        const QString name = QStringLiteral("colunas_%1").arg(++databases);
        QVERIFY2(cluster.createDatabase(name), qPrintable(cluster.error()));
        const QString db = cluster.url(name);
        // A complete setup comes first, so the single change below is the only thing that differs
        // from a server's shape.
        QCOMPARE(korvaHost({QStringLiteral("setup-server"), db}).status, 0);
        Client owner(db);
        QCOMPARE(owner.run(change), QString());
        // Counted after the change and before the refused commands. count(*) names no column, so
        // it also works in the row that drops value.
        const QString settings = owner.run(QStringLiteral("SELECT count(*) FROM korva_server.settings"));
        for (const QString &command : {QStringLiteral("setup-server"), QStringLiteral("seed")}) {
            const HostRun r = korvaHost({command, db});
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(QStringLiteral("database \"%1\"").arg(name))
                         && r.err.contains(QStringLiteral("has another shape than a KORVA server's: ") + named),
                     qPrintable(r.err));
        }
        QCOMPARE(owner.run(QStringLiteral("SELECT count(*) FROM korva_server.settings")), settings);
        // setup-server alone loads no boxes, so any row here would come from the refused seed.
        QCOMPARE(owner.run(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada")), QStringLiteral("0"));
    }

    // A seed stopped at any moment (its session just opened, its rows being
    // copied, its tables being analysed) leaves the server as it was: a new
    // database without the server's tables. The next seed writes them whole.
    void seedStoppedLeavesTheServerAsItWas_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("moment"); // what the seed's session runs, as pg_stat_activity shows it (LIKE)
        // Every signal is paired with every moment, nine rows in all. As a LIKE pattern "%" fits
        // any query text, so that moment is reached as soon as the seed's session shows up.
        for (int signal : {SIGINT, SIGTERM, SIGKILL})
            for (const char *moment : {"%", "COPY %", "ANALYZE %"})
                QTest::addRow("%s while it runs %s",
                              signal == SIGINT    ? "SIGINT"
                              : signal == SIGTERM ? "SIGTERM"
                                                  : "SIGKILL",
                              moment)
                    << signal << QString::fromLatin1(moment);
    }
    void seedStoppedLeavesTheServerAsItWas()
    {
        QFETCH(int, signal);
        QFETCH(QString, moment);
        constexpr int kSeeded = 100000; // seconds of copying: each moment falls within the run
        static int databases = 0;
        const QString name = QStringLiteral("parada_%1").arg(++databases);
        QVERIFY2(cluster.createDatabase(name), qPrintable(cluster.error()));
        const QString db = cluster.url(name);
        // Connected before the seed starts, so that polling can begin at once and an early moment
        // is not missed.
        Client watcher(db);
        QVERIFY(watcher.ok());
        QProcess p;
        korva::testing::prepareKorvaHost(p);
        p.start(QStringLiteral(KORVA_HOST_BIN),
                {QStringLiteral("seed"), QStringLiteral("--boxes"), QString::number(kSeeded), db});
        QVERIFY(p.waitForStarted());
        // Looks for another session on this database whose current query fits the pattern; the
        // watcher's own is left out, as its text would fit "%".
        const auto reached = [&] {
            return watcher.run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND pid <> "
                                              "pg_backend_pid() AND query LIKE $2"),
                               {name, moment})
                   != u"0";
        };
        while (p.state() == QProcess::Running && !reached()) QTest::qWait(2);
        // The seed may have ended before the moment was seen; then there is no process left to
        // signal.
        if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), signal);
        const HostRun r = korva::testing::finishKorvaHost(p);

        // A handled signal gives 128 plus its number, 130 for SIGINT and 143 for SIGTERM. SIGKILL
        // cannot be handled, so the run has no exit code of its own and is reported as -1. 0 means
        // the seed was done before the signal took effect.
        QVERIFY2(r.status == (signal == SIGKILL ? -1 : 128 + signal) || r.status == 0,
                 qPrintable(QString::number(r.status) + r.err));
        const QString boxes = QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada");
        // A seed that finished must have written everything; there is no middle state to accept.
        if (r.status == 0) {
            QCOMPARE(watcher.run(boxes), QString::number(kSeeded));
            return;
        }
        // What another session sees: nothing of the seed's.
        QCOMPARE(watcher.run(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'korva%'")),
                 QStringLiteral("0"));
        // Uses a smaller number of boxes, so the count below also shows that none of the stopped
        // seed's rows are among them.
        const HostRun again = korvaHost({QStringLiteral("seed"), QStringLiteral("--boxes"), QStringLiteral("200"), db});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QCOMPARE(watcher.run(boxes), QStringLiteral("200"));
    }

    // At start: one message naming the server, status 1, nothing written.
    void serverUnavailableAtStart_data()
    {
        // NOWHERE and SOCKET are filled in by the test function, since neither folder is known
        // when the rows are made.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        // A server on a Unix socket is named by its folder, the port apart.
        QTest::newRow("no server there")
            << "postgresql://korva@/demo?host=NOWHERE&port=5432"
            << "ORA-12541: TNS:no listener (database \"demo\" on NOWHERE (port 5432) as korva)";
        QTest::newRow("login refused") << "postgresql://ninguem@/demo?host=SOCKET&port=5432"
                                       << "ORA-01017: invalid username/password; logon denied (database \"demo\" on "
                                          "SOCKET (port 5432) as ninguem)";
        // Only the end of the message is given, the part that names database, server and user.
        QTest::newRow("no such database") << "postgresql://korva@/nao_existe?host=SOCKET&port=5432"
                                          << "(database \"nao_existe\" on SOCKET (port 5432) as korva)";
    }
    void serverUnavailableAtStart()
    {
        QFETCH(QString, database);
        QFETCH(QString, message);
        QTemporaryDir out;
        // NOWHERE becomes the new output folder, which exists but holds no server socket; SOCKET
        // becomes the folder of the running cluster. The expected message gets the same
        // replacements, as it quotes the folder.
        database.replace(QStringLiteral("NOWHERE"), out.path()).replace(QStringLiteral("SOCKET"), cluster.socketDir());
        message.replace(QStringLiteral("NOWHERE"), out.path()).replace(QStringLiteral("SOCKET"), cluster.socketDir());
        const QString pdf = out.filePath(QStringLiteral("r.pdf"));
        // Three commands that open the database for different ends must all fail in the same way.
        for (const QStringList &args :
             {QStringList{QStringLiteral("report"), database, QStringLiteral("--pdf"), pdf},
              QStringList{QStringLiteral("sql"), database, QStringLiteral("select 1 from dual")},
              QStringList{QStringLiteral("open"), database, QStringLiteral("--screenshot"),
                          out.filePath(QStringLiteral("w.png"))}}) {
            const HostRun r = korvaHost(args);
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.startsWith(QStringLiteral("korva-host: ")) && r.err.contains(message), qPrintable(r.err));
            QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0);
        }
        // Neither the PDF nor the screenshot may exist, not even as a hidden partial file.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

// Starts without a GUI application, so the test process itself needs no display.
QTEST_GUILESS_MAIN(TestSharedServer)
#include "tst_shared_server.moc"
