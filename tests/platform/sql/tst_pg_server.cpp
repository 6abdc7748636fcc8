// The PostgreSQL backend against the embedded server on the same demo data:
// the server objects it sets up, the rows the shared generator writes, the
// report's statements and the errors, each compared with what the embedded
// server gives for the same.
#include "HandWrittenQueries.h"
#include "PgCluster.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "demo/DemoData.h"
#include "pg/PgConnection.h"
#include "pg/PgServer.h"
#include "pg/PgUtil.h"
#include "report/ReportQueries.h"
#include "sql/ServerTables.h"
#include "sqlite/OracleConnection.h"
#include <QTemporaryDir>
#include <QTest>
#include <pg_config_manual.h>

using namespace korva;
using bench::ReportFilters;

Q_DECLARE_METATYPE(korva::bench::ReportFilters)

namespace {

// Names and field types of the columns, then one line per row; numbers to 9
// decimals, dates to the second, NULL as \N.
QString render(const db::RowSet &rs)
{
    QStringList lines, head;
    for (const db::ColumnInfo &c : rs.columns()) head << c.name + QLatin1Char(':') + db::fieldTypeName(c.type);
    lines << head.join(QLatin1Char('|'));
    FormatSettings dot;
    dot.decimalSeparator = QLatin1Char('.');
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.columnCount(); ++c) {
            const Variant v = rs.value(r, c);
            if (v.isNull()) cells << QStringLiteral("\\N");
            else if (v.isDate()) cells << formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v.toDateTime(), dot);
            else if (v.isNumeric()) cells << QString::number(v.toDouble(), 'f', 9);
            else if (v.isBytes()) cells << QString::fromLatin1(v.toBytes().toHex());
            else cells << v.toString();
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// The first line where two renderings differ, for the failure message.
QString firstDifference(const QString &a, const QString &b)
{
    const QStringList x = a.split(QLatin1Char('\n')), y = b.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        if (x.value(i) != y.value(i))
            return QStringLiteral("line %1:\n  embedded:   %2\n  PostgreSQL: %3")
                .arg(i + 1)
                .arg(x.value(i), y.value(i));
    return QString();
}

// An environment variable set for a scope (an empty value unsets it).
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isEmpty()) qunsetenv(name);
        else qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestPgServer : public QObject {
    Q_OBJECT

    testing::PgCluster m_cluster;
    QTemporaryDir m_dir;
    QString m_url;
    std::unique_ptr<oracle::OracleConnection> m_embedded;
    std::unique_ptr<pg::PgConnection> m_pg;

    // Both backends run the statement; the whole results must be the same.
    void compare(const QString &sql, const db::ParamValues &params = {})
    {
        QString a, b;
        try {
            a = render(*m_embedded->execute(sql, params).rows);
        } catch (const Exception &e) {
            QFAIL(qPrintable(QStringLiteral("embedded: ") + e.message()));
        }
        try {
            b = render(*m_pg->execute(sql, params).rows);
        } catch (const Exception &e) {
            QFAIL(qPrintable(QStringLiteral("PostgreSQL: ") + e.message()));
        }
        QVERIFY2(a == b, qPrintable(firstDifference(a, b)));
    }

    void bothRun(const QString &sql, const db::ParamValues &params = {})
    {
        m_embedded->execute(sql, params);
        m_pg->execute(sql, params);
    }

    void setProductList(const QList<double> &products)
    {
        bothRun(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"),
                {{QStringLiteral("CHAVE"), Variant::fromInt(4)}});
        for (double p : products.isEmpty() ? QList<double>{0} : products)
            bothRun(
                QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
                {{QStringLiteral("CHAVE"), Variant::fromInt(4)}, {QStringLiteral("DADOS"), Variant::fromDouble(p)}});
    }

    // A snapshot of the server objects' catalog rows: a rewritten row has a new xmin.
    QString catalogSnapshot(const QString &url)
    {
        auto c = pg::PgConnection::open(url);
        pg::Result r = pg::exec(
            c->handle(),
            QStringLiteral(
                "SELECT string_agg(x, ',' ORDER BY x) FROM ("
                "SELECT 'p' || p.oid || ':' || p.xmin AS x FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                "p.pronamespace "
                "WHERE n.nspname LIKE 'korva%' UNION ALL "
                "SELECT 'c' || c.oid || ':' || c.xmin FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE n.nspname LIKE 'korva%' UNION ALL "
                "SELECT 's' || key || ':' || xmin FROM korva_server.settings UNION ALL "
                "SELECT 'e' || error || ':' || xmin FROM korva_server.error_messages) y"));
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

private slots:
    void initTestCase()
    {
        KORVA_START_PG_CLUSTER(m_cluster);
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_cluster.createDatabase(QStringLiteral("korva_demo")), qPrintable(m_cluster.error()));
        m_url = m_cluster.url(QStringLiteral("korva_demo"));
        const QString file = m_dir.filePath(QStringLiteral("demo.db"));
        try {
            {
                auto seed = oracle::OracleConnection::open(file, oracle::OracleConnection::OpenMode::Create);
                oracle::DemoData::seed(seed->handle(), 1500, 7);
            }
            pg::setupServer(m_url);
            pg::seedDemoData(m_url, 1500, 7);
            m_embedded = oracle::OracleConnection::open(file);
            m_pg = pg::PgConnection::open(m_url);
        } catch (const Exception &e) {
            QFAIL(qPrintable(e.message()));
        }
        bothRun(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    }

    void cleanupTestCase()
    {
        m_pg.reset();
        m_embedded.reset();
    }

    // The shared generator writes the same rows into both stores.
    void sameDemoData_data()
    {
        QTest::addColumn<QString>("sql");
        for (const oracle::TableSpec &t : oracle::serverTables()) {
            QStringList key;
            for (const char *k : t.primaryKey) key << QString::fromLatin1(k);
            QTest::newRow(t.name) << QStringLiteral("SELECT * FROM %1%2")
                                         .arg(t.oracleName(), key.isEmpty() ? QString()
                                                                            : QStringLiteral(" ORDER BY ")
                                                                                  + key.join(QStringLiteral(", ")));
        }
    }

    void sameDemoData()
    {
        QFETCH(QString, sql);
        compare(sql);
    }

    void sameReport_data()
    {
        QTest::addColumn<ReportFilters>("filters");
        QTest::addColumn<QList<double>>("mix");
        const DateTime from = DateTime::fromDate(2024, 2, 20), to = DateTime::fromDate(2024, 2, 24);
        auto with = [](auto change) {
            ReportFilters f;
            change(f);
            return f;
        };
        const QList<double> all;
        QTest::newRow("neutral") << ReportFilters{} << all;
        QTest::newRow("production date") << with([&](ReportFilters &f) {
            f.data = ReportFilters::Dates::Producao;
            f.producaoIni = from;
            f.producaoFim = to;
        }) << all;
        QTest::newRow("label date") << with([&](ReportFilters &f) {
            f.data = ReportFilters::Dates::Etiqueta;
            f.producaoIni = from;
            f.producaoFim = to;
        }) << all;
        QTest::newRow("allocation and slaughter dates") << with([&](ReportFilters &f) {
            f.alocacao = std::make_pair(from, to);
            f.abate = std::make_pair(from, to);
        }) << all;
        QTest::newRow("pallet 123 without boxes") << with([](ReportFilters &f) { f.idPallet = 123; }) << all;
        QTest::newRow("chamber and address") << with([](ReportFilters &f) {
            f.codigoCamara = 3;
            f.endereco = 5;
        }) << all;
        QTest::newRow("company, product and destination") << with([](ReportFilters &f) {
            f.codigoEmpresa = 7;
            f.codigoProduto = QStringLiteral("2011");
            f.codigoPais = 1058;
        }) << all;
        QTest::newRow("mix and palletising lines") << with([](ReportFilters &f) {
            f.cabecalhoMix = QStringLiteral("7 - Suínos Exportação Ásia");
            f.validaPalletizacao = true;
        }) << QList<double>{11, 12};
    }

    // The report's two statements give the same rows, columns and field types.
    void sameReport()
    {
        QFETCH(ReportFilters, filters);
        QFETCH(QList<double>, mix);
        setProductList(mix);
        for (const QStringList *text : {&report::Q_RelatorioAnaText(), &report::Q_RelatorioSintText()}) {
            compare(text->join(QLatin1Char('\n')), bench::oracleParams(filters));
            if (QTest::currentTestFailed()) return;
        }
    }

    void sameError_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        QTest::newRow("unique key") << "INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao) "
                                       "VALUES (101, 99, 'x')"
                                    << "ORA-00001: unique constraint (KORVA_MAT__CAMARA.ID_CAMARA) violated";
        QTest::newRow("not null") << "INSERT INTO korva_mat.camara (id_camara, codigo_camara) VALUES (999, 99)"
                                  << "ORA-01400: cannot insert NULL into (KORVA_MAT__CAMARA.DESCRICAO)";
        QTest::newRow("invalid number") << "SELECT to_number('doze') FROM dual"
                                        << "ORA-01722: invalid number";
        QTest::newRow("text column read as number")
            << "SELECT count(*) FROM korva_ven.produto WHERE codigo_produto + 0 > 1"
            << "";
        QTest::newRow("missing table") << "SELECT * FROM korva_pcp.nada"
                                       << "ORA-00942: table or view does not exist";
        QTest::newRow("missing column") << "SELECT nada FROM korva_pcp.pallet"
                                        << "ORA-00904: \"NADA\": invalid identifier";
        QTest::newRow("divisor zero") << "SELECT 1 / (id_pallet - id_pallet) FROM korva_pcp.pallet"
                                      << "ORA-01476: divisor is equal to zero";
        QTest::newRow("bad date") << "SELECT to_date('30/02/2024', 'DD/MM/YYYY') FROM dual"
                                  << "ORA-01839: date not valid for month specified";
        QTest::newRow("scalar subquery of several rows")
            << "SELECT p.id_pallet, (SELECT l.id_lote_entrada FROM korva_pcp.lote_entrada l "
               "WHERE l.id_pallet = p.id_pallet) FROM korva_pcp.pallet p"
            << "ORA-01427: single-row subquery returns more than one row";
    }

    // The same fault gives the same text on both; the session goes on.
    void sameError()
    {
        QFETCH(QString, sql);
        QFETCH(QString, error);
        QString texts[2];
        db::Connection *connections[] = {m_embedded.get(), m_pg.get()};
        for (int i = 0; i < 2; ++i) {
            try {
                connections[i]->execute(sql, {});
            } catch (const EDatabaseError &e) {
                texts[i] = e.message();
            }
        }
        QCOMPARE(texts[1], texts[0]);
        QCOMPARE(texts[0], error);
        compare(QStringLiteral("SELECT count(*) FROM korva_mat.camara"));
    }

    // A second run writes nothing: no catalog or settings row is rewritten.
    void setupChangesNothingTheSecondTime()
    {
        const QString before = catalogSnapshot(m_url);
        QVERIFY(!before.isEmpty());
        pg::setupServer(m_url);
        QCOMPARE(catalogSnapshot(m_url), before);
        compare(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada"));
    }

    void setupRefusesAnotherShape_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("change"); // run before setup: makes the shape another
        QTest::addColumn<bool>("setUpBefore");
        QTest::addColumn<QString>("named");
        QTest::newRow("a table of its own") << "korva_outra"
                                            << "CREATE TABLE public.notas (x integer)" << false << "public.notas";
        QTest::newRow("a server table with other columns")
            << "korva_mudada"
            << "ALTER TABLE korva_pcp.pallet DROP COLUMN \"SEQUENCIAL_PRODUTO\"" << true << "korva_pcp.pallet";
    }

    void setupRefusesAnotherShape()
    {
        QFETCH(QString, database);
        QFETCH(QString, change);
        QFETCH(bool, setUpBefore);
        QFETCH(QString, named);
        QVERIFY2(m_cluster.createDatabase(database), qPrintable(m_cluster.error()));
        const QString url = m_cluster.url(database);
        if (setUpBefore) pg::setupServer(url);
        {
            QString name;
            PGconn *c = pg::connectTo(url, &name);
            pg::exec(c, change);
            PQfinish(c);
        }
        try {
            pg::setupServer(url);
            QFAIL("a database of another shape was set up");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains(QLatin1Char('"') + database + QLatin1Char('"'))
                         && e.message().contains(named),
                     qPrintable(e.message()));
        }
    }

    // Messages name a server on a Unix socket by its folder (the one libpq
    // takes when the URL names no host too), one on TCP as host:port; never
    // a password.
    void displayName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pghost"); // the environment's, empty: unset
        QTest::addColumn<QString>("expected");
        QTest::newRow("TCP host and port") << "postgresql://ana:segredo@db.example:5433/korva"
                                           << ""
                                           << "database \"korva\" on db.example:5433 as ana";
        QTest::newRow("TCP host") << "postgresql://db.example/korva"
                                  << ""
                                  << "database \"korva\" on db.example";
        QTest::newRow("socket folder in the URL") << "postgresql://ana@/korva?host=/srv/pg/sock&port=5433"
                                                  << ""
                                                  << "database \"korva\" on /srv/pg/sock (port 5433) as ana";
        QTest::newRow("socket folder, encoded") << "postgresql://%2Fsrv%2Fpg%2Fsock/korva"
                                                << ""
                                                << "database \"korva\" on /srv/pg/sock";
        QTest::newRow("socket folder as key=value") << "host=/srv/pg/sock dbname=korva password=segredo"
                                                    << ""
                                                    << "database \"korva\" on /srv/pg/sock";
        QTest::newRow("no host: libpq's socket folder") << "postgresql:///korva"
                                                        << ""
                                                        << "database \"korva\" on " DEFAULT_PGSOCKET_DIR;
        QTest::newRow("no host: the environment's folder") << "postgresql:///korva?port=5434"
                                                           << "/run/korva"
                                                           << "database \"korva\" on /run/korva (port 5434)";
        QTest::newRow("no host: the environment's host") << "postgresql:///korva"
                                                         << "pg.example"
                                                         << "database \"korva\" on pg.example";
        QTest::newRow("a service") << "service=korva dbname=korva"
                                   << ""
                                   << "database \"korva\" on the server of service \"korva\"";
    }
    void displayName()
    {
        QFETCH(QString, url);
        QFETCH(QString, pghost);
        QFETCH(QString, expected);
        const ScopedEnv host("PGHOST", pghost), hostaddr("PGHOSTADDR", {}), service("PGSERVICE", {});
        QCOMPARE(pg::displayName(url), expected);
    }

    // A password is libpq's business: one written into the URL is refused, and never repeated.
    void passwordInUrlRefused()
    {
        QString url = m_url;
        url.replace(QStringLiteral("://korva@"), QStringLiteral("://korva:segredo@"));
        try {
            pg::PgConnection::open(url);
            QFAIL("a URL with a password was taken");
        } catch (const EDatabaseError &e) {
            QVERIFY2(!e.message().contains(QStringLiteral("segredo"))
                         && e.message().contains(QStringLiteral("PGPASSFILE")),
                     qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestPgServer)
#include "tst_pg_server.moc"
