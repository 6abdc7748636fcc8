// The report queries as the server translates them, against the same queries
// written by hand for SQLite (the yardstick of bench_report), on a demo
// database: for every filter the two give the same rows with the same values.
// As tst_report_translation_pg the same on PostgreSQL, against the queries
// written by hand for it (bench_report_pg's yardstick); rows the ORDER BY
// leaves tied may come in either order there.
// The translation's rewrites (built-in expressions, typed parameters, IN
// sub-selects taken apart, GROUP BY as DISTINCT) must not change an answer.
#include "HandWrittenPgQueries.h"
#include "HandWrittenQueries.h"
#include "ServerBackend.h"
#include "core/Exceptions.h"
#include "demo/DemoData.h"
#include "pg/PgConnection.h"
#include "pg/PgServer.h"
#include "report/ReportQueries.h"
#include "sqlite/OracleConnection.h"
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using bench::ReportFilters;
using oracle::OracleConnection;

// Runs both report texts through the connection's translation and compares their rows with those
// of hand-written SQL on the same demo database. The backend is chosen once, while the suite is
// set up: it fills either the SQLite pair of hand-written queries or the PostgreSQL pair, and both
// pairs work on the handle of the one shared connection. The data function then reads filter
// values from that database and builds one test row per filter. For each of them the product list
// is stored first, then both reports run in both forms, so a test row depends on what the setup
// left open and on the list just written.
Q_DECLARE_METATYPE(korva::bench::ReportFilters)

class TestReportTranslation : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    korva::testing::PgCluster m_cluster;
    // Held by its base type, so the test body is the same for both backends. It owns the handle
    // the hand-written queries were built with and has to outlive them.
    std::unique_ptr<db::Connection> m_conn;
    // Set on the SQLite backend only; the pair below is set on PostgreSQL only. The unused pair
    // stays null.
    std::unique_ptr<bench::HandWrittenQuery> m_analytic, m_synthetic;
    std::unique_ptr<bench::HandWrittenPgQuery> m_pgAnalytic, m_pgSynthetic;
    QString m_user;

    // Picks the pair that initTestCase filled for this backend; calling it before that would
    // dereference a null pointer.
    std::unique_ptr<db::RowSet> hand(bool analytic, const ReportFilters &filters)
    {
        if (korva::testing::ServerBackend::isPostgres())
            return (analytic ? m_pgAnalytic : m_pgSynthetic)->run(filters, m_user);
        return (analytic ? m_analytic : m_synthetic)->run(filters, m_user);
    }

    // First column of the first row. The text goes through the same translation as the reports, so
    // Oracle forms such as DUAL and nvl can be used on either backend.
    Variant scalar(const QString &sql) { return m_conn->execute(sql, {}).rows->value(0, 0); }

    // Value list 4 as the report form fills it: the products of a mix, or 0.
    void setProductList(const QList<double> &products)
    {
        // The list stays in the database between test rows, so the old entries go first; otherwise
        // a mix would leak into the next filter.
        m_conn->execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"),
                        {{QStringLiteral("CHAVE"), Variant::fromInt(4)}});
        // An empty list is stored as the single number 0: {} writes one row with 0, {11, 12}
        // writes two rows.
        for (double p : products.isEmpty() ? QList<double>{0} : products)
            m_conn->execute(
                QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
                {{QStringLiteral("CHAVE"), Variant::fromInt(4)}, {QStringLiteral("DADOS"), Variant::fromDouble(p)}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (korva::testing::ServerBackend::isPostgres()) {
            KORVA_START_PG_CLUSTER(m_cluster);
            QVERIFY2(m_cluster.createDatabase(QStringLiteral("report")), qPrintable(m_cluster.error()));
            // The database has to exist before its URL is used for setup, seeding and the
            // connection, in that order.
            const QString url = m_cluster.url(QStringLiteral("report"));
            pg::setupServer(url);
            pg::seedDemoData(url, 1500, 7);
            // Kept in a local of the concrete type because the hand-written queries need its
            // handle. Moving the pointer into m_conn afterwards leaves the object where it is, so
            // that handle stays valid.
            auto conn = pg::PgConnection::open(url);
            m_pgAnalytic = std::make_unique<bench::HandWrittenPgQuery>(conn->handle(), bench::kPgHandAnalytic, "ana");
            m_pgSynthetic =
                std::make_unique<bench::HandWrittenPgQuery>(conn->handle(), bench::kPgHandSynthetic, "sint");
            m_conn = std::move(conn);
        } else {
            const QString path = m_dir.filePath(QStringLiteral("report.db"));
            {
                // The inner block closes the seeding connection before the file is opened again
                // for the tests. The seeding arguments are the same as on PostgreSQL.
                auto seed = OracleConnection::open(path, OracleConnection::OpenMode::Create);
                oracle::DemoData::seed(seed->handle(), 1500, 7);
            }
            auto conn = OracleConnection::open(path);
            m_analytic = std::make_unique<bench::HandWrittenQuery>(conn->handle(), bench::kHandAnalytic);
            m_synthetic = std::make_unique<bench::HandWrittenQuery>(conn->handle(), bench::kHandSynthetic);
            m_conn = std::move(conn);
        }
        // Run on the shared connection before anything else is read through it, so the filter
        // values and all report runs see the same session settings.
        m_conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"), {});
        m_user = scalar(QStringLiteral("SELECT USER FROM DUAL")).toString();
    }

    void cleanupTestCase()
    {
        // The queries go before the connection whose handle they use. Resetting the pair this
        // backend never filled does nothing.
        m_analytic.reset();
        m_synthetic.reset();
        m_pgAnalytic.reset();
        m_pgSynthetic.reset();
        m_conn.reset();
    }

    void sameRows_data()
    {
        QTest::addColumn<ReportFilters>("filters");
        QTest::addColumn<QList<double>>("mix");
        QTest::addColumn<bool>("empty"); // no row is expected

        // Filter values that the demo data holds, read from it.
        const QString onPallet = QStringLiteral(
            "FROM korva_pcp.lote_entrada l, korva_pcp.pallet pa, korva_mat.camara c "
            "WHERE l.id_pallet = pa.id_pallet AND pa.id_camara = c.id_camara AND l.expedido = 0 AND l.cancelado = 0");
        // Each value is picked on its own by min or max, so pallet, chamber, box and order need
        // not belong together; no test row combines them.
        const double pallet = scalar(QStringLiteral("SELECT min(pa.id_pallet) ") + onPallet).toDouble();
        const double chamber = scalar(QStringLiteral("SELECT max(c.codigo_camara) ") + onPallet).toDouble();
        const QString box = scalar(QStringLiteral("SELECT max(l.numero_caixa) ") + onPallet).toString();
        const double order = scalar(QStringLiteral("SELECT min(l.id_tabela_pcp) ") + onPallet).toDouble();
        const QString product =
            scalar(QStringLiteral("SELECT min(p.codigo_produto) FROM korva_ven.produto p, korva_pcp.lote_entrada l "
                                  "WHERE p.sequencial_produto = l.sequencial_produto"))
                .toString();
        // An address without a busca value is represented by its own id.
        const double address =
            scalar(QStringLiteral(
                       "SELECT min(nvl(e.busca, e.id_endereco_almoxarifado)) FROM korva_mat.endereco_almoxarifado e, "
                       "korva_pcp.pallet pa WHERE pa.id_endereco_almoxarifado = e.id_endereco_almoxarifado"))
                .toDouble();
        // A pallet that names a product but has no box at all; its test row still expects rows in
        // the report.
        const double emptyPallet =
            scalar(QStringLiteral(
                       "SELECT min(pa.id_pallet) FROM korva_pcp.pallet pa WHERE pa.sequencial_produto IS NOT NULL "
                       "AND NOT EXISTS (SELECT 1 FROM korva_pcp.lote_entrada l WHERE l.id_pallet = pa.id_pallet)"))
                .toDouble();
        const double country =
            scalar(QStringLiteral("SELECT min(p.codigo_pais) FROM korva_fis.pais p, korva_ven.ordem_venda ov "
                                  "WHERE ov.pais_destino = p.id_pais"))
                .toDouble();
        const double noDestination =
            scalar(QStringLiteral("SELECT min(p.codigo_pais) FROM korva_fis.pais p WHERE NOT EXISTS "
                                  "(SELECT 1 FROM korva_ven.ordem_venda ov WHERE ov.pais_destino = p.id_pais)"))
                .toDouble();
        // A min or max over no rows yields NULL, not a usable filter value. A failure here leaves
        // the function before any test row is added.
        QVERIFY(pallet > 0 && chamber > 0 && !box.isEmpty() && order > 0 && !product.isEmpty() && address > 0
                && emptyPallet > 0 && country > 0 && noDestination > 0);

        const DateTime from = DateTime::fromDate(2024, 2, 20), to = DateTime::fromDate(2024, 2, 24);
        // Starts from default filters and applies one change, so whatever a test row doesn't set
        // stays neutral.
        auto with = [](auto change) {
            ReportFilters f;
            change(f);
            return f;
        };
        const QList<double> all;
        QTest::newRow("neutral") << ReportFilters{} << all << false;
        QTest::newRow("production date") << with([&](ReportFilters &f) {
            f.data = ReportFilters::Dates::Producao;
            f.producaoIni = from;
            f.producaoFim = to;
        }) << all << false;
        // Uses the same two date fields as the production date; only the data member tells the two
        // apart.
        QTest::newRow("label date") << with([&](ReportFilters &f) {
            f.data = ReportFilters::Dates::Etiqueta;
            f.producaoIni = from;
            f.producaoFim = to;
        }) << all << false;
        QTest::newRow("allocation date") << with([&](ReportFilters &f) { f.alocacao = std::make_pair(from, to); })
                                         << all << false;
        QTest::newRow("slaughter date") << with([&](ReportFilters &f) { f.abate = std::make_pair(from, to); }) << all
                                        << false;
        QTest::newRow("pallet") << with([&](ReportFilters &f) { f.idPallet = pallet; }) << all << false;
        QTest::newRow("pallet without boxes")
            << with([&](ReportFilters &f) { f.idPallet = emptyPallet; }) << all << false;
        QTest::newRow("chamber") << with([&](ReportFilters &f) { f.codigoCamara = chamber; }) << all << false;
        QTest::newRow("address") << with([&](ReportFilters &f) { f.endereco = address; }) << all << false;
        QTest::newRow("production order") << with([&](ReportFilters &f) { f.idTabelaPcp = order; }) << all << false;
        QTest::newRow("product") << with([&](ReportFilters &f) { f.codigoProduto = product; }) << all << false;
        QTest::newRow("box label") << with([&](ReportFilters &f) { f.numeroCaixa = box; }) << all << false;
        QTest::newRow("company") << with([](ReportFilters &f) { f.codigoEmpresa = 7; }) << all << false;
        QTest::newRow("destination") << with([&](ReportFilters &f) { f.codigoPais = country; }) << all << false;
        // The one test row that expects an empty result.
        QTest::newRow("destination of no order")
            << with([&](ReportFilters &f) { f.codigoPais = noDestination; }) << all << true;
        QTest::newRow("palletising lines")
            << with([](ReportFilters &f) { f.validaPalletizacao = true; }) << all << false;
        QTest::newRow("mix") << with([](ReportFilters &f) { f.cabecalhoMix = QStringLiteral("7 - Mix"); })
                             << QList<double>{11, 12} << false;
        // Here cabecalhoMix keeps its default, so the stored product list is combined with the
        // dates without the mix heading.
        QTest::newRow("mix and production date") << with([&](ReportFilters &f) {
            f.data = ReportFilters::Dates::Producao;
            f.producaoIni = from;
            f.producaoFim = to;
        }) << QList<double>{11, 12} << false;
    }

    void sameRows()
    {
        QFETCH(ReportFilters, filters);
        QFETCH(QList<double>, mix);
        QFETCH(bool, empty);
        // Must come before either query runs, since both work on this connection.
        setProductList(mix);
        // A failed check returns from the function, so when the analytic report differs the
        // synthetic one isn't run for that filter.
        for (const bool analytic : {true, false}) {
            const QString text =
                (analytic ? report::Q_RelatorioAnaText() : report::Q_RelatorioSintText()).join(QLatin1Char('\n'));
            try {
                const auto translated = m_conn->execute(text, bench::oracleParams(filters)).rows;
                const auto written = hand(analytic, filters);
                QString why;
                // SQLite rows have to match in order as well; on PostgreSQL, tied rows may swap
                // places.
                const bool same = korva::testing::ServerBackend::isPostgres()
                                      ? bench::sameRowsAnyTieOrder(*translated, *written, &why)
                                      : bench::sameRows(*translated, *written, &why);
                QVERIFY2(same,
                         qPrintable((analytic ? QStringLiteral("analytic: ") : QStringLiteral("synthetic: ")) + why));
                // Two empty results would also count as the same, so a filter that wrongly removes
                // every row from both would pass without this check.
                QCOMPARE(translated->rowCount() == 0, empty);
            } catch (const korva::Exception &e) {
                // Turns a database error into a failure of this test row with its message, and the
                // remaining filters still run.
                QFAIL(qPrintable(e.message()));
            }
        }
    }
};

// Needs no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestReportTranslation)
#include "tst_report_translation.moc"
