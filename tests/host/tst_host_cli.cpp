// korva-host run as a process: seed, server-setting and sql with their output
// format and exit statuses, on a database file, or on PostgreSQL as
// tst_host_cli_pg.
#include "DemoDatabase.h"
#include "HostProcess.h"
#include "ImageChecks.h"
#include "sqlite/ServerSettings.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using korva::testing::Desktop;
using korva::testing::korvaHost;
using Run = korva::testing::HostRun;

// Runs a query straight on the SQLite file (not through the server) for expected values.
QStringList direct(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    QStringList rows;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cells << (sqlite3_column_type(st, i) == SQLITE_NULL
                              ? QStringLiteral("\\N")
                              : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
            rows << cells.join(QLatin1Char('\t'));
        }
    } else {
        rows << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The same on the test's PostgreSQL database, for the same expected values.
QStringList directOnServer(const QString &url, const char *sql)
{
    PGconn *conn = PQconnectdb(url.toUtf8().constData());
    PGresult *r = PQexec(conn, sql);
    QStringList rows;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        for (int row = 0; row < PQntuples(r); ++row) {
            QStringList cells;
            for (int i = 0; i < PQnfields(r); ++i)
                cells << (PQgetisnull(r, row, i) ? QStringLiteral("\\N") : QString::fromUtf8(PQgetvalue(r, row, i)));
            rows << cells.join(QLatin1Char('\t'));
        }
    } else {
        rows << QString::fromUtf8(PQresultErrorMessage(r));
    }
    PQclear(r);
    PQfinish(conn);
    return rows;
}

} // namespace

class TestHostCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void help_data();
    void help();
    void badArguments_data();
    void badArguments();
    void seedRefusesExistingFile();
    void missingDatabase_data();
    void missingDatabase();
    void databaseNames_data();
    void databaseNames();
    void withoutDisplay_data();
    void withoutDisplay();
    void serverSettings();
    void valueFormats();
    void types();
    void parameters();
    void companyOption();
    void script();
    void failingStatement_data();
    void failingStatement();
    void chamberCounts();
    void openReportUnattended();
    void openRaisesAnError_data();
    void openRaisesAnError();
    void badDatabaseFiles_data();
    void badDatabaseFiles();
    void messagesInTheSessionsLanguage_data();
    void messagesInTheSessionsLanguage();

private:
    // The demo database: a file, or a PostgreSQL URL.
    QString dbFile() const { return m_demo.name(); }
    // A query straight on the database, written for each engine (the server's
    // columns are upper-case names).
    QStringList direct(const char *sqlite, const char *postgres) const
    {
        return korva::testing::DemoDatabase::isPostgres() ? directOnServer(dbFile(), postgres)
                                                          : ::direct(dbFile(), sqlite);
    }
    QTemporaryDir m_dir;
    korva::testing::DemoDatabase m_demo;
};

void TestHostCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    KORVA_CREATE_DEMO_DATABASE(m_demo, 500, {QStringLiteral("--seed"), QStringLiteral("3")});
    QCOMPARE(direct("SELECT count(*) FROM korva_pcp__lote_entrada", "SELECT count(*) FROM korva_pcp.lote_entrada"),
             QStringList{QStringLiteral("500")});
}

void TestHostCli::help_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("usage");
    QTest::newRow("korva-host") << QStringList{"--help"} << "uso:\n  korva-host seed ";
    QTest::newRow("seed") << QStringList{"seed", "--help"} << "uso: korva-host seed [--boxes N] [--seed S] DB\n";
    QTest::newRow("server-setting") << QStringList{"server-setting", "-h"}
                                    << "uso: korva-host server-setting DB KEY VALUE";
    QTest::newRow("sql") << QStringList{"sql", "DB", "--help", "select 1 from dual"}
                         << "uso: korva-host sql DB [--company N]";
    QTest::newRow("open") << QStringList{"open", "--help"} << "uso: korva-host open DB [--company N]";
    QTest::newRow("report") << QStringList{
        "report",
        "--help"} << "uso: korva-host report DB (--pdf FILE | --xlsx FILE | --xlsx-plano FILE | --csv FILE)...\n";
}

// Every command describes itself on stdout, exits 0 and does nothing else, also
// without a display.
void TestHostCli::help()
{
    QFETCH(QStringList, args);
    QFETCH(QString, usage);
    for (QString &a : args)
        if (a == QLatin1String("DB")) a = dbFile();
    const Run r = korvaHost(args, QByteArray(), Desktop::None);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith(usage), qPrintable(r.out));
    QCOMPARE(r.err, QString());
    if (args.size() > 1) QVERIFY2(r.out.contains(QStringLiteral("\n  -h, --help ")), qPrintable(r.out));
}

void TestHostCli::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"relatorio"};
    QTest::newRow("unknown option") << QStringList{"sql", "DB", "--verbose", "select 1 from dual"};
    QTest::newRow("seed without file") << QStringList{"seed"};
    QTest::newRow("seed bad count") << QStringList{"seed", "--boxes", "many", "x.db"};
    QTest::newRow("seed negative count") << QStringList{"seed", "--boxes", "-5", "x.db"};
    QTest::newRow("seed bad seed") << QStringList{"seed", "--seed", "abc", "x.db"};
    QTest::newRow("setting missing value") << QStringList{"server-setting", "DB", "role_password"};
    QTest::newRow("setting unknown key") << QStringList{"server-setting", "DB", "senha", "x"};
    QTest::newRow("sql without statement") << QStringList{"sql", "DB"};
    QTest::newRow("sql bad param") << QStringList{"sql", "DB", "--param", "x:n=abc", "select 1 from dual"};
    QTest::newRow("sql bad date param") << QStringList{"sql", "DB", "--param", "x:d=32/01/2024", "select 1 from dual"};
    QTest::newRow("sql missing script") << QStringList{"sql", "DB", "-f", "/nonexistent/script.sql"};
    QTest::newRow("open without file") << QStringList{"open"};
    QTest::newRow("open two files") << QStringList{"open", "DB", "x.db"};
    QTest::newRow("open bad company") << QStringList{"open", "DB", "--company", "sete"};
    QTest::newRow("open flag with value") << QStringList{"open", "DB", "--modeless=1"};
    QTest::newRow("open raise without text") << QStringList{"open", "DB", "--raise"};
    QTest::newRow("open raise empty text") << QStringList{"open", "DB", "--raise", ""};
    QTest::newRow("open unknown language") << QStringList{"open", "DB", "--language", "4"};
}

void TestHostCli::badArguments()
{
    QFETCH(QStringList, args);
    for (QString &a : args)
        if (a == QLatin1String("DB")) a = dbFile();
    // Refused before any window: no display needed.
    const Run r = korvaHost(args, QByteArray(), Desktop::None);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith(QStringLiteral("korva-host: ")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("uso: korva-host ") + args.value(0))
                 || r.err.contains(QStringLiteral("uso:\n")),
             qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.db"))));
}

void TestHostCli::seedRefusesExistingFile()
{
    if (korva::testing::DemoDatabase::isPostgres()) {
        // A server's tables that hold rows are refused, naming the database, and kept.
        const Run r = korvaHost({QStringLiteral("seed"), dbFile()});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("database \"demo\""))
                     && r.err.contains(QStringLiteral("already holds rows")),
                 qPrintable(r.err));
        QCOMPARE(direct("", "SELECT count(*) FROM korva_pcp.lote_entrada"), QStringList{QStringLiteral("500")});
        return;
    }
    const QByteArray before = [&] {
        QFile f(dbFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const Run r = korvaHost({QStringLiteral("seed"), dbFile()});
    QCOMPARE(r.status, 2);
    QVERIFY(r.err.contains(dbFile()));
    QFile f(dbFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestHostCli::missingDatabase_data()
{
    QTest::addColumn<QStringList>("args"); // MISSING: the database; OUT: a file beside it
    QTest::newRow("sql") << QStringList{"sql", "MISSING", "select 1 from dual"};
    QTest::newRow("server-setting") << QStringList{"server-setting", "MISSING", "clock_offset_seconds", "0"};
    QTest::newRow("report") << QStringList{"report", "MISSING", "--csv", "OUT"};
    QTest::newRow("open") << QStringList{"open", "MISSING", "--screenshot", "OUT"};
}

// A database that is not there is named as missing, in words: neither the
// server's "no listener" nor the file's ORA-01157, and nothing is created.
void TestHostCli::missingDatabase()
{
    QFETCH(QStringList, args);
    const QString missing = m_demo.missing();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("saida"));
    args.replaceInStrings(QStringLiteral("MISSING"), missing).replaceInStrings(QStringLiteral("OUT"), file);
    const Run r = korvaHost(args);
    QCOMPARE(r.status, 1);
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    if (korva::testing::DemoDatabase::isPostgres())
        QVERIFY2(lines.first().contains(QStringLiteral("database \"nao_existe\""))
                     && lines.first().contains(QStringLiteral("does not exist")),
                 qPrintable(r.err));
    else QCOMPARE(lines.first(), QStringLiteral("korva-host: o banco de dados '%1' não existe").arg(missing));
    QVERIFY2(!r.err.contains(QStringLiteral("ORA-")), qPrintable(r.err));
    QVERIFY(!QFile::exists(missing));
    QVERIFY(!QFile::exists(file));
}

// A database URL is read in any case of its scheme, and a password in it is
// refused without being shown; a name written as a URL of another kind is
// no file to create or open.
void TestHostCli::databaseNames_data()
{
    QTest::addColumn<QStringList>("args"); // DB: the name; OUT: a file in a folder of the test
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("traz uma senha, o que é recusado");
    const QString foreign = QStringLiteral("é uma URL de um tipo que o korva-host não conhece");
    const QStringList sql{"sql", "DB", "select 1 from dual"};
    QTest::newRow("POSTGRESQL:// with a password, sql")
        << sql << "POSTGRESQL://ana:segredo@localhost/korva" << 2 << refused;
    QTest::newRow("PostgreSQL:// with a password, setup-server")
        << QStringList{"setup-server", "DB"} << "PostgreSQL://ana:segredo@localhost/korva" << 2 << refused;
    QTest::newRow("Postgres:// with a password, seed")
        << QStringList{"seed", "DB"} << "Postgres://ana:segredo@localhost/korva" << 2 << refused;
    QTest::newRow("a password as a parameter, report")
        << QStringList{"report", "DB", "--csv", "OUT"} << "postgresql://ana@localhost/korva?password=segredo" << 2
        << refused;
    QTest::newRow("a URL libpq cannot read quotes it")
        << sql << "POSTGRESQL://ana:%7Bsegredo@[::1/korva" << 1 << "The database URL cannot be read";
    QTest::newRow("another kind of URL, sql") << sql << "mysql://ana:segredo@localhost/korva" << 2 << foreign;
    QTest::newRow("another kind of URL, seed")
        << QStringList{"seed", "DB"} << "mysql://ana:segredo@localhost/korva" << 2 << foreign;
    QTest::newRow("another kind of URL, server-setting")
        << QStringList{"server-setting", "DB", "clock_offset_seconds", "0"} << "file://ana:segredo@servidor/x.db" << 2
        << foreign;
    QTest::newRow("another kind of URL, grant-company")
        << QStringList{"grant-company", "DB", "ana", "1"} << "mysql://ana:segredo@localhost/korva" << 2 << foreign;
    QTest::newRow("another kind of URL, open")
        << QStringList{"open", "DB", "--screenshot", "OUT"} << "mysql://ana:segredo@localhost/korva" << 2 << foreign;
    if (korva::testing::DemoDatabase::isPostgres())
        QTest::newRow("the demo server, its scheme in capitals") << sql << "UPPER" << 0 << "";
}

void TestHostCli::databaseNames()
{
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QString, message);
    if (name == u"UPPER") name = QStringLiteral("POSTGRESQL") + dbFile().mid(dbFile().indexOf(QLatin1String("://")));
    QTemporaryDir out;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(out.path())); // where a name taken for a file would be made
    args.replaceInStrings(QStringLiteral("DB"), name)
        .replaceInStrings(QStringLiteral("OUT"), out.filePath(QStringLiteral("saida")));
    const Run r = korvaHost(args);
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(r.status, status);
    QVERIFY2((r.out + r.err).contains(message), qPrintable(r.err));
    QVERIFY2(!(r.out + r.err).contains(QStringLiteral("segredo")), qPrintable(r.out + r.err));
    if (status == 0) QCOMPARE(r.out, QStringLiteral("1\n1\n"));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// open shows a window: without a display it says so in one line and ends
// with status 1, where Qt would abort. A report's picture is drawn off
// screen when no display is named, as before.
void TestHostCli::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");        // DB: the demo database; PNG: a picture in a folder of the test
    QTest::addColumn<QStringList>("environment"); // NAME=VALUE set after display and platform are removed
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("named"); // in the one message
    const QStringList open{"open", "DB"};
    const QStringList picture{"open", "DB", "--screenshot", "PNG"};
    const QStringList report{"report", "DB", "--csv", "CSV", "--screenshot", "PNG"};
    // A display whose socket is a name in the test's folder where nothing listens.
    const QString display = QStringLiteral("DISPLAY=%1:0").arg(m_dir.filePath(QStringLiteral("sem-servidor-x")));
    QTest::newRow("open, nothing named") << open << QStringList{} << 1
                                         << "DISPLAY e WAYLAND_DISPLAY não estão definidas";
    QTest::newRow("open --screenshot, nothing named")
        << picture << QStringList{} << 1 << "DISPLAY e WAYLAND_DISPLAY não estão definidas";
    QTest::newRow("open --screenshot, a display nobody serves") << picture << QStringList{display} << 1 << display;
    QTest::newRow("open --screenshot, a platform that does not exist")
        << picture << QStringList{"QT_QPA_PLATFORM=nenhuma"} << 1 << "QT_QPA_PLATFORM=nenhuma";
    QTest::newRow("report --screenshot, nothing named") << report << QStringList{} << 0 << "";
    QTest::newRow("report --screenshot, a display nobody serves") << report << QStringList{display} << 1 << display;
}

void TestHostCli::withoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, environment);
    QFETCH(int, status);
    QFETCH(QString, named);
    QTemporaryDir out;
    const QString png = out.filePath(QStringLiteral("janela.png")), csv = out.filePath(QStringLiteral("r.csv"));
    args.replaceInStrings(QRegularExpression(QStringLiteral("^DB$")), dbFile())
        .replaceInStrings(QRegularExpression(QStringLiteral("^PNG$")), png)
        .replaceInStrings(QRegularExpression(QStringLiteral("^CSV$")), csv);
    const Run r = korva::testing::korvaHostIn(args, [&](QProcessEnvironment &env) {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        for (const QString &setting : environment)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    });
    QCOMPARE(r.status, status);
    if (status == 0) {
        QCOMPARE(QImage(png).size(), QSize(572, 536));
        return;
    }
    // One line, without Qt's own; nothing written.
    QCOMPARE(r.err, QStringLiteral("korva-host: nenhuma tela pode ser alcançada para mostrar a janela (%1); "
                                   "QT_QPA_PLATFORM=offscreen a desenha sem tela\n")
                        .arg(named));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestHostCli::serverSettings()
{
    const QString password = QStringLiteral("segredo-do-teste");
    Run r = korvaHost({QStringLiteral("server-setting"), dbFile(), QStringLiteral("role_password"), password});
    QCOMPARE(r.status, 0);
    QVERIFY(!r.out.contains(password) && !r.err.contains(password));
    const QStringList stored = direct("SELECT value FROM server_settings WHERE key = 'role_password'",
                                      "SELECT value FROM korva_server.settings WHERE key = 'role_password'");
    QCOMPARE(stored.size(), 1);
    QVERIFY(!stored.first().contains(password));
    QVERIFY(korva::oracle::ServerSettings::matchesHash(stored.first(), password));
    QVERIFY(!korva::oracle::ServerSettings::matchesHash(stored.first(), QStringLiteral("errada")));

    r = korvaHost(
        {QStringLiteral("server-setting"), dbFile(), QStringLiteral("clock_offset_seconds"), QStringLiteral("1.5")});
    QCOMPARE(r.status, 2);
    r = korvaHost(
        {QStringLiteral("server-setting"), dbFile(), QStringLiteral("clock_offset_seconds"), QStringLiteral("-3600")});
    QCOMPARE(r.status, 0);
    QCOMPARE(direct("SELECT value FROM server_settings WHERE key = 'clock_offset_seconds'",
                    "SELECT value FROM korva_server.settings WHERE key = 'clock_offset_seconds'"),
             QStringList{QStringLiteral("-3600")});
    r = korvaHost(
        {QStringLiteral("server-setting"), dbFile(), QStringLiteral("clock_offset_seconds"), QStringLiteral("0")});
    QCOMPARE(r.status, 0);
}

void TestHostCli::valueFormats()
{
    const Run r =
        korvaHost({QStringLiteral("sql"), dbFile(),
                   QStringLiteral("select 12 a, 12.5 b, 0.5 c, -3 d, 100000000000000 e, null f, razao_social g "
                                  "from korva_fis.empresa where codigo_empresa = 7")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("A\tB\tC\tD\tE\tF\tG\n12\t12.5\t0.5\t-3\t100000000000000\t\\N\tCarnes São João\n"));
}

void TestHostCli::types()
{
    const Run r = korvaHost({QStringLiteral("sql"), dbFile(), QStringLiteral("--types"),
                             QStringLiteral("select id_pallet, usuario_alocacao \"Usuário\", data_alocacao from "
                                            "korva_pcp.pallet where id_pallet = 123;")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4); // header, types, one row, final line end
    QCOMPARE(lines[0], QStringLiteral("ID_PALLET\tUsuário\tDATA_ALOCACAO"));
    QCOMPARE(lines[1], QStringLiteral("ftFloat\tftString\tftDateTime"));
    QVERIFY2(QRegularExpression(QStringLiteral("^123\t\\S+\t2024-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                 .match(lines[2])
                 .hasMatch(),
             qPrintable(lines[2]));
    QCOMPARE(lines[3], QString());
}

void TestHostCli::parameters()
{
    const Run r =
        korvaHost({QStringLiteral("sql"), dbFile(), QStringLiteral("--param"), QStringLiteral("t=a\tb\\c"),
                   QStringLiteral("--param"), QStringLiteral("N:n=2.25"), QStringLiteral("--param"),
                   QStringLiteral("d:d=05/03/2024 14:30:15"), QStringLiteral("--param"), QStringLiteral("unused=1"),
                   QStringLiteral("select :t t, :n * 2 n, :d d, :D + 1 amanha from dual")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("T\tN\tD\tAMANHA\na\\tb\\\\c\t4.5\t2024-03-05 14:30:15\t2024-03-06 14:30:15\n"));

    // A parameter the statement needs but nobody gave is a database error.
    const Run missing = korvaHost({QStringLiteral("sql"), dbFile(), QStringLiteral("select :x from dual")});
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains(QStringLiteral("ORA-")));
}

void TestHostCli::companyOption()
{
    const QString sql = QStringLiteral("select KORVA.PKG_KORVA.GET_EMPRESA EMPRESA from dual");
    const Run r = korvaHost({QStringLiteral("sql"), dbFile(), QStringLiteral("--company"), QStringLiteral("7"), sql});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("EMPRESA\n7\n"));
}

void TestHostCli::script()
{
    const QString file = m_dir.filePath(QStringLiteral("script.sql"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("-- value list 4 and what reads it, in one session\n"
            "BEGIN\n"
            "  KORVA.PKG_KORVA.SET_EMPRESA(7);\n"
            "END;\n"
            "/\n"
            "DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 4;\n"
            "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 4 , 11 );\n"
            "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 4 , 12 );\n"
            "select numero\n"
            "  from korva.clausula_in\n"
            " where chave = 4\n"
            " order by numero;\n"
            "\n"
            "select KORVA.PKG_KORVA.GET_EMPRESA e, 'x;y' \"Texto\" from dual;\n");
    f.close();
    const Run r = korvaHost({QStringLiteral("sql"), dbFile(), QStringLiteral("-f"), file});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("NUMERO\n11\n12\n\nE\tTexto\n7\tx;y\n"));

    // Rows written by one run are private to its session: the next run sees none.
    const Run again =
        korvaHost({QStringLiteral("sql"), dbFile(), QStringLiteral("select count(*) n from korva.clausula_in")});
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(again.out, QStringLiteral("N\n0\n"));
}

void TestHostCli::failingStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown table") << "select * from korva.nao_existe"
                                   << "ORA-00942";
    QTest::newRow("invalid number") << "select to_number('abc') from dual"
                                    << "ORA-01722";
    QTest::newRow("syntax") << "select from where"
                            << "ORA-";
}

void TestHostCli::failingStatement()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    const Run r = korvaHost({QStringLiteral("sql"), dbFile(), sql});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));

    // In a script, results before the failure are printed and the rest is not run.
    const QString file = m_dir.filePath(QStringLiteral("fail.sql"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("select 1 a from dual;\n" + sql.toUtf8() + ";\nselect 2 b from dual;\n");
    f.close();
    const Run s = korvaHost({QStringLiteral("sql"), dbFile(), QStringLiteral("-f"), file});
    QCOMPARE(s.status, 1);
    QCOMPARE(s.out, QStringLiteral("A\n1\n"));
    QVERIFY2(s.err.contains(QStringLiteral("fail.sql:2")), qPrintable(s.err));
}

// The main job's script: pallets and boxes per chamber, checked against the file itself.
void TestHostCli::chamberCounts()
{
    const Run r = korvaHost({QStringLiteral("sql"), dbFile(), QStringLiteral("-f"),
                             QStringLiteral(KORVA_HOST_SQL_DIR "/pallets_por_camara.sql")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QStringList expected{QStringLiteral("Câmara\tDescrição\tPallets\tCaixas")};
    expected << direct(
        "SELECT c.codigo_camara, c.descricao, count(DISTINCT pa.id_pallet), count(l.id_lote_entrada)"
        "  FROM korva_mat__camara c LEFT JOIN korva_pcp__pallet pa ON pa.id_camara = c.id_camara"
        "  LEFT JOIN korva_pcp__lote_entrada l ON l.id_pallet = pa.id_pallet"
        " GROUP BY c.codigo_camara, c.descricao ORDER BY c.codigo_camara",
        "SELECT c.\"CODIGO_CAMARA\", c.\"DESCRICAO\", count(DISTINCT pa.\"ID_PALLET\"), count(l.\"ID_LOTE_ENTRADA\")"
        "  FROM korva_mat.camara c LEFT JOIN korva_pcp.pallet pa ON pa.\"ID_CAMARA\" = c.\"ID_CAMARA\""
        "  LEFT JOIN korva_pcp.lote_entrada l ON l.\"ID_PALLET\" = pa.\"ID_PALLET\""
        " GROUP BY c.\"CODIGO_CAMARA\", c.\"DESCRICAO\" ORDER BY c.\"CODIGO_CAMARA\"");
    QCOMPARE(r.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestHostCli::openReportUnattended()
{
    const QString png = m_dir.filePath(QStringLiteral("report.png"));
    Run r = korvaHost({QStringLiteral("open"), dbFile(), QStringLiteral("--screenshot"), png});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QImage shot(png);
    QCOMPARE(shot.size(), QSize(572, 536));
    // The white tool-bar strip with the navy captions of its buttons from the left.
    const QRect strip(0, 0, shot.width(), 34);
    const QRect captions = korva::testing::inkBox(shot, strip, korva::testing::isNavy);
    QVERIFY2(captions.left() < 15 && captions.right() > 150 && captions.bottom() < 30,
             qPrintable(QDebug::toString(captions)));
    QCOMPARE(korva::testing::inkBox(shot, strip.adjusted(captions.right() + 10, 0, 0, 0),
                                    [](const QColor &c) { return !korva::testing::isWhite(c); }),
             QRect());
    QVERIFY(!r.out.contains(QStringLiteral("dialog:")));

    // A server clock more than three hours off: the warning, and no window,
    // so no picture: the run fails rather than report a picture it has not.
    QCOMPARE(korvaHost({QStringLiteral("server-setting"), dbFile(), QStringLiteral("clock_offset_seconds"),
                        QStringLiteral("10801")})
                 .status,
             0);
    QFile::remove(png);
    r = korvaHost({QStringLiteral("open"), dbFile(), QStringLiteral("--screenshot"), png});
    QCOMPARE(korvaHost({QStringLiteral("server-setting"), dbFile(), QStringLiteral("clock_offset_seconds"),
                        QStringLiteral("0")})
                 .status,
             0);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QStringLiteral("dialog: warning: Data/hora do servidor é muito diferente do computador local.\n"));
    QVERIFY2(r.err.contains(QStringLiteral("não há imagem")), qPrintable(r.err));
    QVERIFY(!QFile::exists(png));

    r = korvaHost({QStringLiteral("open"), m_demo.missing(), QStringLiteral("--screenshot"), png});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("nao-existe.db")) || r.err.contains(QStringLiteral("\"nao_existe\"")),
             qPrintable(r.err));
}

// --raise: the error is raised inside the report window, so the module's own
// handler shows it; the screenshot is of the window that handler opened.
void TestHostCli::openRaisesAnError_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rows"); // inconsistencies recorded before the run
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("server error") << "ORA-01722: invalid number" << false << 0 << "dialog: error: Número inválido.\n"
                                  << QSize(479, 208);
    QTest::newRow("accounting error") << "ORA-20001: lote 15 CTB_ONLINE: conta sem saldo" << true << 0 << ""
                                      << QSize(885, 560);
    QTest::newRow("accounting error, nothing recorded")
        << "ORA-20001: lote 15 CTB_ONLINE: conta sem saldo" << false << 1 << "" << QSize();
}

void TestHostCli::openRaisesAnError()
{
    QFETCH(QString, text);
    QFETCH(bool, rows);
    QFETCH(int, status);
    QFETCH(QString, dialog);
    QFETCH(QSize, picture);
    if (rows) {
        const Run ins = korvaHost(
            {QStringLiteral("sql"), dbFile(),
             QStringLiteral(
                 "INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, "
                 "documento, descricao_erro)"
                 " VALUES (1, TO_DATE('04/03/2024','DD/MM/YYYY'), 12, 'Cheque', 'CH-5', 'Centro de custo inativo')")});
        QVERIFY2(ins.status == 0, qPrintable(ins.err));
    }
    const QString png = m_dir.filePath(QStringLiteral("raised.png"));
    QFile::remove(png);
    const Run r = korvaHost(
        {QStringLiteral("open"), dbFile(), QStringLiteral("--raise"), text, QStringLiteral("--screenshot"), png});
    QVERIFY2(r.status == status, qPrintable(r.err));
    QCOMPARE(r.out,
             dialog + (picture.isValid() ? QStringLiteral("screenshot: ") + png + QLatin1Char('\n') : QString()));
    if (picture.isValid()) QCOMPARE(QImage(png).size(), picture);
    else QVERIFY(!QFile::exists(png));
    QCOMPARE(direct("SELECT count(*) FROM korva_fis__inconsistencia_contabilizacao",
                    "SELECT count(*) FROM korva_fis.inconsistencia_contabilizacao"),
             QStringList{QStringLiteral("0")});
}

namespace {

QByteArray checksum(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<absent>");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

bool writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

void TestHostCli::badDatabaseFiles_data()
{
    if (korva::testing::DemoDatabase::isPostgres()) QSKIP("database files only");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("args"); // FILE stands for the file, PNG for a picture beside it
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // with the file's name in the one error line; empty when it works

    const QStringList sql{"sql", "FILE", "select count(*) from korva_pcp.pallet"};
    const QStringList open{"open", "FILE", "--screenshot", "PNG"};
    const QStringList setting{"server-setting", "FILE", "clock_offset_seconds", "60"};
    const QList<std::pair<const char *, QStringList>> commands{
        {"sql", sql}, {"open", open}, {"server-setting", setting}};
    const QList<std::pair<const char *, const char *>> bad{
        {"missing", "o banco de dados"},
        {"empty", "file holds no tables"},
        {"text", "file is not a database"},
        {"truncated in half", "ORA-01157"},
        {"last page cut", "file is truncated or damaged"},
        {"locked", "database is locked"},
    };
    for (const auto &[kind, message] : bad)
        for (const auto &[name, args] : commands) QTest::addRow("%s, %s", kind, name) << kind << args << 1 << message;

    // A read-only file is read and never written.
    QTest::newRow("read-only, sql select") << "read-only" << sql << 0 << "";
    QTest::newRow("read-only, sql delete") << "read-only" << QStringList{"sql", "FILE", "delete from korva_pcp.pallet"}
                                           << 1 << "ORA-16000: database open for read-only access";
    QTest::newRow("read-only, open") << "read-only" << open << 0 << "";
    QTest::newRow("read-only, server-setting")
        << "read-only" << setting << 1
        << "não foi possível gravar a configuração clock_offset_seconds em '%1': o arquivo do banco de dados é "
           "somente leitura";
    // A good file is not changed by reading it either.
    QTest::newRow("good, sql") << "good" << sql << 0 << "";
    QTest::newRow("good, open") << "good" << open << 0 << "";
}

// Files that are no usable database: one message naming the file, status 1, no
// crash, and the file exactly as it was.
void TestHostCli::badDatabaseFiles()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("base de dados.db"));
    const QString png = dir.filePath(QStringLiteral("janela.png"));
    QFile good(dbFile());
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray real = good.readAll();
    sqlite3 *locker = nullptr;
    if (kind == u"empty") {
        QVERIFY(writeFile(file, QByteArray()));
    } else if (kind == u"text") {
        QVERIFY(writeFile(file, "Relatório de Pallets e Produção\ncâmara;pallets;caixas\n1;10;200\n"));
    } else if (kind == u"truncated in half") {
        QVERIFY(writeFile(file, real.left(real.size() / 2)));
    } else if (kind == u"last page cut") {
        QVERIFY(writeFile(file, real.left(real.size() - 1000)));
    } else if (kind == u"read-only") {
        QVERIFY(writeFile(file, real));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (kind == u"good" || kind == u"locked") {
        QVERIFY(writeFile(file, real));
    } else {
        QCOMPARE(kind, QStringLiteral("missing"));
    }
    // Before the lock: closing any descriptor of the file would drop this process's locks on it.
    const QByteArray before = checksum(file);
    if (kind == u"locked") { // another process holds the file in a write transaction
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &locker), SQLITE_OK);
        QCOMPARE(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    for (QString &a : args) {
        if (a == u"FILE") a = file;
        else if (a == u"PNG") a = png;
    }
    const Run r = korvaHost(args);
    if (locker) {
        sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(locker);
    }

    QCOMPARE(r.status, status);
    QCOMPARE(checksum(file), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".db")),
             kind == u"missing" ? QStringList() : QStringList{QStringLiteral("base de dados.db")});
    if (status == 0) {
        QVERIFY2(!args.contains(png) || QImage(png).size() == QSize(572, 536), qPrintable(r.out + r.err));
        return;
    }
    QVERIFY(!QFile::exists(png));
    QCOMPARE(r.out, QString());
    const QStringList lines =
        r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^korva-host: ")));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(file)
                 && lines.first().contains(QString(message).replace(QStringLiteral("%1"), file)),
             qPrintable(r.err));
    // In words: no statement of the server's own.
    for (const char *sql : {"INSERT", "SELECT", "server_settings"})
        QVERIFY2(!r.err.contains(QLatin1String(sql)), qPrintable(r.err));
}

void TestHostCli::messagesInTheSessionsLanguage_data()
{
    QTest::addColumn<QStringList>("args"); // DB, CSV and MISSING stand for files of the test
    QTest::addColumn<QString>("language"); // KORVA_LANGUAGE; empty: unset
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("message");
    const QStringList command{"relatorio"};
    const QStringList date{"report", "DB", "--csv", "CSV", "--data", "31/02/2024", "01/03/2024"};
    const QStringList script{"sql", "DB", "-f", "MISSING"};
    const QStringList warned{"report", "DB", "--csv", "CSV", "--destino", "999"};
    const QStringList help{"report", "--help"};
    QTest::newRow("unknown command") << command << "" << 2 << false << "comando desconhecido 'relatorio'";
    QTest::newRow("unknown command, English") << command << "3" << 2 << true << "unknown command 'relatorio'";
    QTest::newRow("unknown command, Spanish session")
        << command << "2" << 2 << false << "comando desconhecido 'relatorio'";
    // Refused before the report's application object exists.
    QTest::newRow("impossible date") << date << "1" << 2 << false << "--data: '31/02/2024' não é uma data";
    QTest::newRow("impossible date, English") << date << "3" << 2 << true << "--data: '31/02/2024' is not a date";
    QTest::newRow("missing script") << script << "" << 2 << false << "não foi possível ler o arquivo de script";
    QTest::newRow("missing script, English") << script << "3" << 2 << true << "cannot read script file";
    // Stopped once the report runs; the module's own warning stays as the module words it.
    QTest::newRow("stopped report") << warned << "" << 1 << false << "korva-host: o relatório não foi gravado\n";
    QTest::newRow("stopped report, English")
        << warned << "3" << 1 << true << "korva-host: the report was not written\n";
    QTest::newRow("help") << help << "" << 0 << false << "grava a listagem num arquivo PDF";
    QTest::newRow("help, English") << help << "3" << 0 << true << "write the listing to a PDF file";
    // open's --language is the session's language.
    QTest::newRow("open --language 3") << QStringList{"open", "DB", "--language", "3", "--raise", ""} << "" << 2 << true
                                       << "--raise needs a text";
    QTest::newRow("open --language 1 over KORVA_LANGUAGE=3")
        << QStringList{"open", "DB", "--language", "1", "--raise", ""} << "3" << 2 << false
        << "--raise precisa de um texto";
    QTest::newRow("no such language") << QStringList{"sql", "DB", "select 1 from dual"} << "7" << 2 << false
                                      << "KORVA_LANGUAGE deve ser 1 (português), 2 (espanhol) ou 3 (inglês), não '7'";
}

// korva-host's own messages are Portuguese unless the session's language is
// English; the module's stay as it words them.
void TestHostCli::messagesInTheSessionsLanguage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, language);
    QFETCH(int, status);
    QFETCH(bool, english);
    QFETCH(QString, message);
    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("r.csv"));
    args.replaceInStrings(QRegularExpression(QStringLiteral("^DB$")), dbFile());
    args.replaceInStrings(QRegularExpression(QStringLiteral("^CSV$")), csv);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^MISSING$")), out.filePath(QStringLiteral("nada.sql")));
    const Run r = korva::testing::korvaHostIn(args, [&](QProcessEnvironment &env) {
        if (!language.isEmpty()) env.insert(QStringLiteral("KORVA_LANGUAGE"), language);
    });
    QCOMPARE(r.status, status);
    QVERIFY2((r.out + r.err).contains(message), qPrintable(r.out + r.err));
    // The usage that follows a refusal speaks the same language.
    QVERIFY2(!(r.out + r.err).contains(english ? QStringLiteral("uso:") : QStringLiteral("usage:")),
             qPrintable(r.out + r.err));
    if (status == 1)
        QVERIFY2(r.out.contains(QStringLiteral("dialog: warning: Destino não encontrado")), qPrintable(r.out));
    QVERIFY(!QFile::exists(csv));
}

QTEST_GUILESS_MAIN(TestHostCli)
#include "tst_host_cli.moc"
