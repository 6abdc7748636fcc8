// The two report queries on the embedded server, over a small plant.
#include "ReportFixture.h"
#include "core/Exceptions.h"
#include "report/ReportQueries.h"
#include <QtTest>

using namespace korva;
using namespace korva::testing;
using korva::report::Q_RelatorioAnaText;
using korva::report::Q_RelatorioSintText;

namespace {

ReportFilters neutral()
{
    return ReportFilters{};
}

// One synthetic row as "pallet|product|boxes|pallet's boxes".
QStringList syntheticRows(db::Query &q)
{
    // Each row becomes one string, so a test can compare row order, grouping and both counts in a
    // single QCOMPARE. A failure then shows the whole row instead of one field.
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(q.fieldByName(QStringLiteral("ID_PALLET")).asString(),
                        q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(),
                        q.fieldByName(QStringLiteral("QUANTIDADE_CAIXA")).asString(),
                        q.fieldByName(QStringLiteral("QUANTIDADE_CAIXA_PALLET")).asString());
    // The cursor goes back to the first row because callers go on reading fields from the same
    // query. palletWithoutBoxes reads PERIODO_PRODUCAO right after this call, and at end of data
    // there would be no current row to read.
    q.first();
    return out;
}

} // namespace

// Runs the analytic text (one row per box) and the synthetic text (one row per pallet and product)
// against the fixture's plant and compares complete results. Most tests fill a ReportFilters, open
// a query through ana() or sint(), and check either a whole column or one row found with locate().
// A slot ending in _data supplies the rows for the slot of the same name. The expected values
// depend on each other, so a change to the plant usually touches several tests.
class TestReportQueries : public QObject {
    Q_OBJECT

private:
    // Null until initTestCase has succeeded; every query opened through ana() or sint() goes
    // through it.
    std::unique_ptr<ReportFixture> fx;

    // ana() and sint() differ only in the SQL text they pass, so the same filters can be run
    // through both reports. The caller owns the returned query, which is closed when it leaves the
    // test's scope.
    std::unique_ptr<db::Query> ana(const ReportFilters &f) { return fx->openReport(Q_RelatorioAnaText(), f); }
    std::unique_ptr<db::Query> sint(const ReportFilters &f) { return fx->openReport(Q_RelatorioSintText(), f); }

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_REPORT_BACKEND();
        // The exception is turned into a QFAIL that carries its message. Qt Test runs no test
        // function after a failed initTestCase, which is why the tests use fx without checking it
        // for null.
        try {
            fx = std::make_unique<ReportFixture>();
        } catch (const Exception &e) {
            QFAIL(qPrintable(QStringLiteral("fixture: ") + e.message()));
        }
    }
    // Destroys the fixture while the test run is still active, not later when the test object
    // itself goes away. Resetting a null pointer does nothing, so this also holds when the setup
    // never completed.
    void cleanupTestCase() { fx.reset(); }

    void textsAreTheTemplates()
    {
        // Kept as references, not copies, because the storage check further down compares
        // addresses.
        const QStringList &a = Q_RelatorioAnaText();
        const QStringList &s = Q_RelatorioSintText();
        QVERIFY(a.size() > 100);
        QVERIFY(s.size() > 100);
        // Both texts open with the same line, so the first line cannot tell the two reports apart.
        QCOMPARE(a.first().trimmed(), QStringLiteral("SELECT /*PRG #5264*/"));
        QCOMPARE(s.first().trimmed(), QStringLiteral("SELECT /*PRG #5264*/"));
        // Same storage on every call: the form copies the lines, it never rebuilds them.
        QCOMPARE(&Q_RelatorioAnaText(), &a);
        // Each list entry has to be exactly one line of SQL. A line break hidden inside an entry
        // would make the entry count differ from the real line count.
        for (const QString &line : a + s)
            QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), qPrintable(line));
    }

    void analyticFilters_data()
    {
        QTest::addColumn<ReportFilters>("filters");
        QTest::addColumn<QStringList>("boxes"); // numero_caixa in report order, "-" for none

        // The order matters as much as the content: 000103 is on pallet 100, then 000101, 000108
        // and 000102 on pallet 99, then 000107 on pallet 17. The rows below are mostly subsets of
        // this list in the same order.
        const QStringList onPallets{"000103", "000101", "000108", "000102", "000107"};
        QTest::newRow("neutral") << neutral() << onPallets;
        {
            ReportFilters f;
            f.codigo_empresa = 7;
            QTest::newRow("company 7") << f << QStringList{"000107"};
        }
        {
            ReportFilters f;
            f.id_pallet = 99;
            QTest::newRow("pallet 99") << f << QStringList{"000101", "000108", "000102"};
        }
        {
            // 000107 drops out because its pallet has no chamber.
            ReportFilters f;
            f.codigo_camara = 12;
            QTest::newRow("chamber 12") << f << QStringList{"000103", "000101", "000108", "000102"};
        }
        {
            // Pallet 17 has no address and reports 0 for it, so 000107 is not listed here.
            ReportFilters f;
            f.id_endereco_almoxarifado = 1;
            QTest::newRow("address 1") << f << QStringList{"000103", "000101", "000108", "000102"};
        }
        {
            ReportFilters f;
            f.id_tabela_pcp = 51;
            QTest::newRow("order 51") << f << QStringList{"000107"};
        }
        {
            ReportFilters f;
            f.codigo_produto = QStringLiteral("1002");
            QTest::newRow("product 1002") << f << QStringList{"000102"};
        }
        {
            ReportFilters f;
            f.numero_caixa = QStringLiteral("000102");
            QTest::newRow("label 000102") << f << QStringList{"000102"};
        }
        {
            ReportFilters f;
            // day() takes the day first and then the month, so this is 1 to 5 March 2026. A
            // production range also brings in boxes that are on no pallet, here 000201 and 000203,
            // listed after the pallets. 000107 is outside the range.
            f.producao(day(1, 3), day(5, 3));
            // 000205 was made at noon of the last day: production dates compare as plain dates.
            QTest::newRow("Produção 01/03-05/03")
                << f << QStringList{"000103", "000101", "000108", "000102", "000201", "000203"};
        }
        {
            ReportFilters f;
            f.producao(day(1, 3), day(5, 3));
            // The four palletised boxes in the range are all in chamber 12 and disappear. The two
            // boxes without pallet stay, because the chamber filter does not apply to them.
            f.codigo_camara = 13;
            QTest::newRow("Produção, chamber 13") << f << QStringList{"000201", "000203"};
        }
        {
            ReportFilters f;
            f.producao(day(1, 3), day(5, 3));
            f.codigo_empresa = 7;
            QTest::newRow("Produção, company 7 (warehouse without company passes)") << f << QStringList{"000203"};
        }
        {
            ReportFilters f;
            // The third argument switches the range from the printed production date to the label
            // date. 000202 comes in, since it was labelled on 05/03 although its printed date is
            // 06/03, and 000201 goes out.
            f.producao(day(1, 3), day(5, 3), true);
            QTest::newRow("Embalagem 01/03-05/03")
                << f << QStringList{"000103", "000101", "000108", "000102", "000202", "000203"};
        }
        {
            ReportFilters f;
            // "S" turns the range on, and the two dates are its inclusive ends. 000103 was
            // allocated on 10/03 at 08:00, after the range, and 000107 has no allocation date at
            // all, so both are left out.
            f.data_alocacao = QStringLiteral("S");
            f.data_alocacao_ini = day(1, 3);
            f.data_alocacao_fim = day(2, 3);
            QTest::newRow("allocation to end of 02/03") << f << QStringList{"000101", "000108", "000102"};
        }
        {
            ReportFilters f;
            f.data_abate = QStringLiteral("S");
            f.data_abate_ini = day(1, 3);
            // 000103 was slaughtered on 04/03, so this row also proves that the last day belongs
            // to the range.
            f.data_abate_fim = day(4, 3);
            QTest::newRow("slaughter 01/03-04/03") << f << QStringList{"000103"};
        }
        {
            ReportFilters f;
            f.data_abate = QStringLiteral("S");
            // The same day at both ends must still match, which fails if either end is treated as
            // exclusive.
            f.data_abate_ini = day(28, 2);
            f.data_abate_fim = day(28, 2);
            QTest::newRow("slaughter 28/02") << f << QStringList{"000101", "000108"};
        }
        {
            ReportFilters f;
            // With the flag set, only 000107 is lost from the neutral list. The header column then
            // reads "Linhas Palletizadas" instead of "Todas".
            f.valida_palletizacao = 1;
            QTest::newRow("palletising lines") << f << QStringList{"000103", "000101", "000108", "000102"};
        }
        {
            ReportFilters f;
            f.codigo_pais = 249;
            QTest::newRow("destination 249") << f << QStringList{"000103", "000101", "000108"};
        }
        {
            ReportFilters f;
            // Mix entries are not product codes: 12 alone admits only the box of product 1002, and
            // adding 11 admits the boxes of product 1001. Product 2001 is in neither, so 000107 is
            // missing.
            f.mix = {11, 12};
            QTest::newRow("mix 11,12") << f << QStringList{"000103", "000101", "000108", "000102"};
        }
        {
            ReportFilters f;
            f.mix = {12};
            QTest::newRow("mix 12") << f << QStringList{"000102"};
        }
        {
            ReportFilters f;
            // Pallet 123 does not appear in the neutral report. When it is asked for by number, it
            // gives one row with a null box number, which the expected list shows as "-".
            f.id_pallet = 123;
            QTest::newRow("pallet 123 without boxes") << f << QStringList{"-"};
        }
        {
            ReportFilters f;
            f.id_endereco_almoxarifado = 5;
            QTest::newRow("address search code 5") << f << QStringList{"-"};
        }
        {
            ReportFilters f;
            f.id_pallet = 123;
            // The mix also applies to the row of a pallet without boxes: pallet 123 carries
            // product 2001, which entry 11 does not admit, so even the "-" row is gone.
            f.mix = {11};
            QTest::newRow("pallet 123, product outside the mix") << f << QStringList{};
        }
    }

    void analyticFilters()
    {
        QFETCH(ReportFilters, filters);
        QFETCH(QStringList, boxes);
        auto q = ana(filters);
        // Comparing the whole column catches a missing box, an extra one, a duplicate and a wrong
        // order alike.
        QCOMPARE(columnValues(*q, QStringLiteral("NUMERO_CAIXA")), boxes);
    }

    void analyticColumns()
    {
        auto q = ana(neutral());
        // Names and positions are both fixed: the P_ columns that echo the filters come first,
        // then the data columns.
        const QStringList expected{"P_USUARIO",
                                   "P_EMPRESA",
                                   "P_PALLET",
                                   "P_CAMARA",
                                   "P_ID_ENDERECO_ALMOXARIFADO",
                                   "P_ORDEM_PRODUCAO",
                                   "P_PRODUTO",
                                   "P_DATA_PRODUCAO",
                                   "P_DATA_ALOCACAO",
                                   "P_DATA_ABATE",
                                   "P_DESTINO",
                                   "P_MIX",
                                   "P_VALIDA_PALLETIZACAO",
                                   "ID_PALLET",
                                   "DATA_ALOCACAO",
                                   "USUARIO_ALOCACAO",
                                   "CODIGO_CAMARA",
                                   "DESCRICAO_CAMARA",
                                   "ID_TABELA_PCP",
                                   "DESCRICAO_TABELA_PCP",
                                   "CODIGO_PRODUTO",
                                   "DESCRICAO_PRODUTO",
                                   "PRODUTO",
                                   "NUMERO_CAIXA",
                                   "DATA_PRODUCAO",
                                   "QUANTIDADE",
                                   "PESO_LIQUIDO",
                                   "PESO_BRUTO",
                                   "QUANTIDADE_CAIXA",
                                   "ID_ENDERECO_ALMOXARIFADO",
                                   "DESCRICAO",
                                   "DATA_ABATE",
                                   "CODIGO_SIF",
                                   "ID_ORDEM_VENDA",
                                   "RASTREABILIDADE",
                                   "DATA_ETIQUETA",
                                   "CODIGO_EMPRESA",
                                   "CODIGO_RASTREABILIDADE"};
        QCOMPARE(q->fieldNames(), expected);
        // The pallet number has to be text, because the same column holds "SEM PALLET" for boxes
        // that are on no pallet.
        QCOMPARE(q->fieldByName(QStringLiteral("ID_PALLET")).dataType(), db::FieldType::String);
        QCOMPARE(q->fieldByName(QStringLiteral("DATA_PRODUCAO")).dataType(), db::FieldType::DateTime);
        QCOMPARE(q->fieldByName(QStringLiteral("DATA_ETIQUETA")).dataType(), db::FieldType::DateTime);
        QCOMPARE(q->fieldByName(QStringLiteral("PESO_BRUTO")).dataType(), db::FieldType::Float);
    }

    void analyticBoxRows()
    {
        auto q = ana(neutral());
        QVERIFY(locate(*q, QStringLiteral("NUMERO_CAIXA"), QStringLiteral("000103")));
        // Reads from whatever row the cursor is on, so after the second locate() the same lambda
        // returns the values of box 000107.
        auto f = [&](const char *name) -> db::Field & { return q->fieldByName(QString::fromLatin1(name)); };
        QCOMPARE(f("ID_PALLET").asString(), QStringLiteral("100"));
        QCOMPARE(f("DATA_ALOCACAO").asDateTime(), at(10, 3, 8, 0));
        QCOMPARE(f("USUARIO_ALOCACAO").asString(), QStringLiteral("MARIA"));
        QCOMPARE(f("CODIGO_CAMARA").asFloat(), 12.0);
        QCOMPARE(f("DESCRICAO_CAMARA").asString(), QStringLiteral("12-Câmara Fria 12"));
        QCOMPARE(f("ID_TABELA_PCP").asFloat(), 50.0);
        QCOMPARE(f("DESCRICAO_TABELA_PCP").asString(), QStringLiteral("50-OP Cortes Março"));
        QCOMPARE(f("CODIGO_PRODUTO").asString(), QStringLiteral("1001"));
        QCOMPARE(f("DESCRICAO_PRODUTO").asString(), QStringLiteral("Picanha Bovina"));
        QCOMPARE(f("PRODUTO").asString(), QStringLiteral("1001-Picanha Bovina"));
        // The production date carries no time of day, while DATA_ETIQUETA below keeps the
        // labelling time of 23:00 on the same day.
        QCOMPARE(f("DATA_PRODUCAO").asDateTime(), day(5, 3));
        QCOMPARE(f("QUANTIDADE").asFloat(), 1.0);
        QCOMPARE(f("PESO_LIQUIDO").asFloat(), 12.25);
        QCOMPARE(f("PESO_BRUTO").asFloat(), 13.0);
        QCOMPARE(f("QUANTIDADE_CAIXA").asFloat(), 1.0);
        QCOMPARE(f("ID_ENDERECO_ALMOXARIFADO").asFloat(), 1.0);
        QCOMPARE(f("DESCRICAO").asString(), QStringLiteral("Rua A - Nível 1"));
        QCOMPARE(f("DATA_ABATE").asDateTime(), day(4, 3));
        QCOMPARE(f("CODIGO_SIF").asFloat(), 1234.0);
        QCOMPARE(f("ID_ORDEM_VENDA").asFloat(), 500.0);
        QVERIFY(f("RASTREABILIDADE").isNull());
        QCOMPARE(f("DATA_ETIQUETA").asDateTime(), at(5, 3, 23, 0));
        QCOMPARE(f("CODIGO_EMPRESA").asFloat(), 1.0);

        // A pallet without chamber or address, whose order item belongs to company 7.
        QVERIFY(locate(*q, QStringLiteral("NUMERO_CAIXA"), QStringLiteral("000107")));
        QCOMPARE(f("ID_PALLET").asString(), QStringLiteral("17"));
        // The two missing places are reported differently: a missing chamber gives a null code
        // with "-" as its name, while a missing address gives the number 0 with a full sentence.
        QVERIFY(f("CODIGO_CAMARA").isNull());
        QCOMPARE(f("DESCRICAO_CAMARA").asString(), QStringLiteral("-"));
        QCOMPARE(f("ID_ENDERECO_ALMOXARIFADO").asFloat(), 0.0);
        QCOMPARE(f("DESCRICAO").asString(), QStringLiteral("Sem Endereçamento do Almoxarifado"));
        QVERIFY(f("DATA_ALOCACAO").isNull());
        QCOMPARE(f("CODIGO_EMPRESA").asFloat(), 7.0);
        QCOMPARE(f("DESCRICAO_TABELA_PCP").asString(), QStringLiteral("51-OP Miúdos"));
    }

    void palletOrderIsTextOrder()
    {
        // 100 stands before 99, as in an ascending text comparison, where "1" is below "9". Pallet
        // 17 comes last although its text falls between those two, so the pallet text alone does
        // not explain the order; 17 is the pallet without a chamber. The synthetic list is one row
        // shorter because the two boxes of product 1001 on pallet 99 share a row.
        auto a = ana(neutral());
        QCOMPARE(columnValues(*a, QStringLiteral("ID_PALLET")), (QStringList{"100", "99", "99", "99", "17"}));
        auto s = sint(neutral());
        QCOMPARE(columnValues(*s, QStringLiteral("ID_PALLET")), (QStringList{"100", "99", "99", "17"}));
    }

    void palletWithoutBoxes()
    {
        ReportFilters f;
        f.id_pallet = 123;
        auto q = ana(f);
        // An empty pallet must give exactly one row, with its place and product filled in and the
        // box fields null.
        QCOMPARE(q->recordCount(), 1);
        auto v = [&](const char *name) -> db::Field & { return q->fieldByName(QString::fromLatin1(name)); };
        QCOMPARE(v("ID_PALLET").asString(), QStringLiteral("123"));
        QCOMPARE(v("DESCRICAO_TABELA_PCP").asString(), QStringLiteral("Pallet sem Etiquetas Alocadas"));
        QVERIFY(v("ID_TABELA_PCP").isNull());
        QVERIFY(v("NUMERO_CAIXA").isNull());
        QVERIFY(v("DATA_PRODUCAO").isNull());
        for (const char *zero : {"QUANTIDADE", "PESO_LIQUIDO", "PESO_BRUTO", "QUANTIDADE_CAIXA"}) {
            // The null check comes first so that a missing value cannot pass for a zero in the
            // comparison that follows. The column name doubles as the failure message.
            QVERIFY2(!v(zero).isNull(), zero);
            QCOMPARE(v(zero).asFloat(), 0.0);
        }
        QCOMPARE(v("CODIGO_CAMARA").asFloat(), 13.0);
        QCOMPARE(v("DESCRICAO_CAMARA").asString(), QStringLiteral("13-Câmara de Congelados"));
        QCOMPARE(v("ID_ENDERECO_ALMOXARIFADO").asFloat(), 2.0);
        QCOMPARE(v("DESCRICAO").asString(), QStringLiteral("Rua B - Nível 2"));
        QCOMPARE(v("PRODUTO").asString(), QStringLiteral("2001-Fígado Bovino"));
        QCOMPARE(v("DATA_ALOCACAO").asDateTime(), day(3, 3));
        QCOMPARE(v("CODIGO_EMPRESA").asFloat(), 1.0); // the address's warehouse
        QVERIFY(v("CODIGO_RASTREABILIDADE").isNull());
        // The P_ column echoes the filter that was asked for, whereas ID_PALLET above comes from
        // the row itself.
        QCOMPARE(v("P_PALLET").asString(), QStringLiteral("123"));

        auto s = sint(f);
        QCOMPARE(syntheticRows(*s), QStringList{"123|2001|0|0"});
        // With no boxes there is no first or last date, and the period is a single space, neither
        // null nor empty.
        QCOMPARE(s->fieldByName(QStringLiteral("PERIODO_PRODUCAO")).asString(), QStringLiteral(" "));
        QVERIFY(s->fieldByName(QStringLiteral("MINIMA_DATA_PRODUCAO")).isNull());
        QVERIFY(s->fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull());
    }

    void boxesWithoutPallet_data()
    {
        QTest::addColumn<bool>("byLabel");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QDateTime>("made");
        // The box is found by its printed date of 02/03, and the time must come back as midnight.
        QTest::newRow("Produção: printed date only") << false << "000201" << QDateTime(QDate(2026, 3, 2), QTime(0, 0));
        // The reported date is 06/03, one day after the range ends. The box is listed only because
        // the range is compared with its label time, and 23:59 on 05/03 still counts as the last
        // day.
        QTest::newRow("Embalagem: labelled 23:59 of the last day")
            << true << "000202" << QDateTime(QDate(2026, 3, 6), QTime(0, 0));
    }

    void boxesWithoutPallet()
    {
        QFETCH(bool, byLabel);
        QFETCH(QString, box);
        QFETCH(QDateTime, made);
        ReportFilters f;
        f.producao(day(1, 3), day(5, 3), byLabel);
        f.codigo_camara = 12; // ignored by the boxes without pallet
        auto q = ana(f);
        QVERIFY(locate(*q, QStringLiteral("NUMERO_CAIXA"), box));
        auto v = [&](const char *name) -> db::Field & { return q->fieldByName(QString::fromLatin1(name)); };
        QCOMPARE(v("ID_PALLET").asString(), QStringLiteral("SEM PALLET"));
        QCOMPARE(v("DESCRICAO_CAMARA").asString(), QStringLiteral("SEM CAMARA"));
        QVERIFY(v("CODIGO_CAMARA").isNull());
        QVERIFY(v("DATA_ALOCACAO").isNull());
        QCOMPARE(v("ID_ENDERECO_ALMOXARIFADO").asFloat(), 0.0);
        // The trailing space is part of the expected text. The analytic report has it for boxes
        // without pallet, but not for a pallet without address, and the synthetic report below has
        // none. The comparison is exact, so trimming either side would break it.
        QCOMPARE(v("DESCRICAO").asString(), QStringLiteral("Sem Endereçamento do Almoxarifado "));
        QCOMPARE(v("DATA_PRODUCAO").asDateTime().toQDateTime(), made);
        QCOMPARE(v("ID_TABELA_PCP").asFloat(), 50.0);
        QCOMPARE(v("QUANTIDADE_CAIXA").asFloat(), 1.0);

        auto s = sint(f);
        // The synthetic report can hold several "SEM PALLET" rows, one per product. Any of them
        // will do, because the columns checked here do not depend on the product.
        QVERIFY(locate(*s, QStringLiteral("ID_PALLET"), QStringLiteral("SEM PALLET")));
        QCOMPARE(s->fieldByName(QStringLiteral("DESCRICAO_CAMARA")).asString(), QStringLiteral("SEM CAMARA"));
        QCOMPARE(s->fieldByName(QStringLiteral("DESCRICAO")).asString(),
                 QStringLiteral("Sem Endereçamento do Almoxarifado"));
        QCOMPARE(s->fieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat(), 0.0);
    }

    void traceability_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("expression"); // what the server builds for that box
        // A box with a slaughter date gets its code from FORMATA_COD_RASTREABILIDADE, and the date
        // is the argument that differs between this row and the next. A box with a stored text
        // goes through REFORMATA_COD_RASTREABILIDADE instead.
        QTest::newRow("slaughter date, no stored text")
            << "000101"
            << "korva_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(1, 1234, TO_DATE('28/02/2026','DD/MM/YYYY'))";
        QTest::newRow("other slaughter date")
            << "000103"
            << "korva_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(1, 1234, TO_DATE('04/03/2026','DD/MM/YYYY'))";
        QTest::newRow("stored text reformatted")
            << "000102"
            << "korva_pcp.pkg_parametros.REFORMATA_COD_RASTREABILIDADE(1, 'BR123ABC')";
        // An empty expression means that the report must return null for this box.
        QTest::newRow("neither") << "000107" << QString();
    }

    void traceability()
    {
        QFETCH(QString, box);
        QFETCH(QString, expression);
        auto q = ana(neutral());
        QVERIFY(locate(*q, QStringLiteral("NUMERO_CAIXA"), box));
        db::Field &code = q->fieldByName(QStringLiteral("CODIGO_RASTREABILIDADE"));
        if (expression.isEmpty()) {
            QVERIFY(code.isNull());
            return;
        }
        // The server evaluates the expression, so the test checks which function and arguments the
        // report uses, not the format the function produces. A change of format inside the package
        // leaves this test passing.
        const Variant expected = fx->scalar(expression);
        // Without this check, two empty results would compare as equal and the test would prove
        // nothing.
        QVERIFY(!expected.isNullOrEmpty());
        QVERIFY(!code.isNull());
        QCOMPARE(code.asString(), expected.toString());
    }

    void headerColumns_data()
    {
        QTest::addColumn<bool>("analytic");
        QTest::addColumn<ReportFilters>("filters");
        QTest::addColumn<QStringList>("header"); // p_empresa .. p_valida_palletizacao, see below

        const QStringList all{"Todas", "Todos", "Todos", "Todos", "Todas",       "Todos",
                              "Todas", "Todas", "Todas", "Todos", "0 - <Todos>", "Todas"};
        QTest::newRow("analytic, neutral") << true << neutral() << all;
        QTest::newRow("synthetic, neutral") << false << neutral() << all;

        // Every filter set, still matching box 000101.
        ReportFilters f;
        f.codigo_empresa = 1;
        f.id_pallet = 99;
        f.codigo_camara = 12;
        f.id_endereco_almoxarifado = 1;
        f.id_tabela_pcp = 50;
        f.codigo_produto = QStringLiteral("1001");
        // The label filter has no header column, so it narrows the rows without leaving a trace in
        // the expected header.
        f.numero_caixa = QStringLiteral("000101");
        f.producao(day(1, 3), day(5, 3));
        f.data_alocacao = QStringLiteral("S");
        f.data_alocacao_ini = day(1, 3);
        f.data_alocacao_fim = day(2, 3);
        f.valida_palletizacao = 1;
        f.data_abate = QStringLiteral("S");
        f.data_abate_ini = day(27, 2);
        f.data_abate_fim = day(28, 2);
        f.codigo_pais = 249;
        f.mix = {11, 12};
        // The mix header shows this text as it was passed in; the entries 11 and 12 do not appear
        // in it.
        f.cabecalho_mix = QStringLiteral("7 - Mix Churrasco");
        const QStringList set{"1 - Frigorífico Korva Ltda",
                              "99",
                              "12",
                              "1",
                              "50",
                              "1001 - Picanha Bovina",
                              "01/03/2026 à 05/03/2026",
                              "01/03/2026 à 02/03/2026",
                              "27/02/2026 à 28/02/2026",
                              "249 - Estados Unidos",
                              "7 - Mix Churrasco",
                              "Linhas Palletizadas"};
        QTest::newRow("analytic, every filter") << true << f << set;
        QTest::newRow("synthetic, every filter") << false << f << set;
        // Moves on to box 000103, labelled on 05/03 at 23:00. It was allocated on 10/03 and
        // slaughtered on 04/03, both outside the ranges set above, so those two filters have to be
        // switched off or no row would be left.
        ReportFilters byLabel = f;
        byLabel.producao(day(1, 3), day(5, 3), true);
        byLabel.numero_caixa = QStringLiteral("000103");
        byLabel.id_pallet = 100;
        // "N" disables the range even though its two dates are still filled in, and the header
        // goes back to "Todas".
        byLabel.data_alocacao = QStringLiteral("N");
        byLabel.data_abate = QStringLiteral("N");
        QStringList setByLabel = set;
        // Index 1 is the pallet, 7 the allocation range and 8 the slaughter range. Index 6 keeps
        // its text, since the production header reads the same for printed dates and label dates.
        setByLabel[1] = QStringLiteral("100");
        setByLabel[7] = setByLabel[8] = QStringLiteral("Todas");
        QTest::newRow("analytic, Embalagem") << true << byLabel << setByLabel;
    }

    void headerColumns()
    {
        QFETCH(bool, analytic);
        QFETCH(ReportFilters, filters);
        QFETCH(QStringList, header);
        auto q = analytic ? ana(filters) : sint(filters);
        // An empty result would skip the loop below and pass without comparing a single header.
        QVERIFY(!q->isEmpty());
        // Fields are read by name because the two reports place these columns differently.
        const QStringList names{"P_EMPRESA",        "P_PALLET",  "P_CAMARA",        "P_ID_ENDERECO_ALMOXARIFADO",
                                "P_ORDEM_PRODUCAO", "P_PRODUTO", "P_DATA_PRODUCAO", "P_DATA_ALOCACAO",
                                "P_DATA_ABATE",     "P_DESTINO", "P_MIX",           "P_VALIDA_PALLETIZACAO"};
        for (q->first(); !q->eof(); q->next()) {
            QStringList got;
            for (const QString &n : names) got << q->fieldByName(n).asString();
            QCOMPARE(got, header);
            QCOMPARE(q->fieldByName(QStringLiteral("P_USUARIO")).asString(),
                     fx->scalar(QStringLiteral("USER")).toString());
        }
        // Guards the comparison above against passing with an empty user name on both sides.
        QVERIFY(!fx->scalar(QStringLiteral("USER")).toString().isEmpty());
    }

    void syntheticColumns()
    {
        auto q = sint(neutral());
        // Not the analytic layout with fewer columns: P_ORDEM_PRODUCAO comes before the address
        // here, and the slaughter, destination and mix headers sit at the very end.
        const QStringList expected{"P_USUARIO",
                                   "P_EMPRESA",
                                   "P_PALLET",
                                   "P_CAMARA",
                                   "P_ORDEM_PRODUCAO",
                                   "P_ID_ENDERECO_ALMOXARIFADO",
                                   "P_PRODUTO",
                                   "P_DATA_PRODUCAO",
                                   "P_DATA_ALOCACAO",
                                   "P_VALIDA_PALLETIZACAO",
                                   "ID_PALLET",
                                   "ID_ENDERECO_ALMOXARIFADO",
                                   "DESCRICAO",
                                   "CODIGO_CAMARA",
                                   "DESCRICAO_CAMARA",
                                   "CODIGO_PRODUTO",
                                   "DESCRICAO_PRODUTO",
                                   "PRODUTO",
                                   "ID_ORDEM_VENDA",
                                   "ID_ITEM_TABELA_PCP",
                                   "PERIODO_PRODUCAO",
                                   "MINIMA_DATA_PRODUCAO",
                                   "MAXIMA_DATA_PRODUCAO",
                                   "QUANTIDADE_CAIXA",
                                   "QUANTIDADE_CAIXA_PALLET",
                                   "P_DATA_ABATE",
                                   "P_DESTINO",
                                   "P_MIX"};
        QCOMPARE(q->fieldNames(), expected);
        // The first and last dates stay real dates, while the period built from them is text.
        QCOMPARE(q->fieldByName(QStringLiteral("MINIMA_DATA_PRODUCAO")).dataType(), db::FieldType::DateTime);
        QCOMPARE(q->fieldByName(QStringLiteral("PERIODO_PRODUCAO")).dataType(), db::FieldType::String);
    }

    void syntheticTotals_data()
    {
        QTest::addColumn<ReportFilters>("filters");
        QTest::addColumn<QStringList>("rows"); // pallet|product|boxes|pallet's boxes
        // The third number counts the boxes of that product on the pallet, the fourth those of the
        // whole pallet. Pallet 99 holds 2 of product 1001 and 1 of 1002, so both of its rows
        // repeat the total 3.
        QTest::newRow("neutral") << neutral()
                                 << QStringList{"100|1001|1|1", "99|1001|2|3", "99|1002|1|3", "17|2001|1|1"};
        ReportFilters p;
        // Boxes without pallet are totalled as if they shared one pallet: one box of 1001 and one
        // of 2001 give 2 on both rows.
        p.producao(day(1, 3), day(5, 3));
        QTest::newRow("Produção") << p
                                  << QStringList{"100|1001|1|1", "99|1001|2|3", "99|1002|1|3", "SEM PALLET|1001|1|2",
                                                 "SEM PALLET|2001|1|2"};
        ReportFilters e;
        // By label date, 000202 of product 1002 takes the place of 000201 of product 1001, while
        // the total for "SEM PALLET" stays at 2.
        e.producao(day(1, 3), day(5, 3), true);
        QTest::newRow("Embalagem") << e
                                   << QStringList{"100|1001|1|1", "99|1001|2|3", "99|1002|1|3", "SEM PALLET|1002|1|2",
                                                  "SEM PALLET|2001|1|2"};
        ReportFilters m;
        m.mix = {12};
        QTest::newRow("mix 12: the pallet total counts listed products only") << m << QStringList{"99|1002|1|1"};
        ReportFilters b;
        // The label filter also lowers the pallet total: pallet 99 shows 1 instead of 3, because
        // only the matching box is counted.
        b.numero_caixa = QStringLiteral("000108");
        QTest::newRow("one label") << b << QStringList{"99|1001|1|1"};
    }

    void syntheticTotals()
    {
        QFETCH(ReportFilters, filters);
        QFETCH(QStringList, rows);
        auto q = sint(filters);
        QCOMPARE(syntheticRows(*q), rows);
    }

    void syntheticPeriod()
    {
        auto q = sint(neutral());
        // Pallet 99, product 1001: boxes made on 01/03 and 02/03.
        bool found = false;
        for (q->first(); !q->eof(); q->next()) {
            found = q->fieldByName(QStringLiteral("ID_PALLET")).asString() == QLatin1String("99")
                    && q->fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString() == QLatin1String("1001");
            // found is overwritten on every pass, so the loop must stop at the match. Leaving
            // before next() also keeps the cursor on the row that the checks below read.
            if (found) break;
        }
        QVERIFY(found);
        QCOMPARE(q->fieldByName(QStringLiteral("QUANTIDADE_CAIXA")).asFloat(), 2.0);
        QCOMPARE(q->fieldByName(QStringLiteral("MINIMA_DATA_PRODUCAO")).asDateTime(), day(1, 3));
        QCOMPARE(q->fieldByName(QStringLiteral("MAXIMA_DATA_PRODUCAO")).asDateTime(), day(2, 3));
        QCOMPARE(q->fieldByName(QStringLiteral("ID_ORDEM_VENDA")).asFloat(), 500.0);
        QCOMPARE(q->fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat(), 500.0);
        // The dates become text in the session's date format, as the server writes any date.
        const Variant expected =
            fx->scalar(QStringLiteral(":a || ' à ' || :b"), {{QStringLiteral("a"), Variant::fromDateTime(day(1, 3))},
                                                             {QStringLiteral("b"), Variant::fromDateTime(day(2, 3))}});
        const QString period = q->fieldByName(QStringLiteral("PERIODO_PRODUCAO")).asString();
        // The expected text is built on the server from the same two dates, so the test does not
        // fix a date format of its own.
        QCOMPARE(period, expected.toString());
        // The session's date format must write the year in four digits, otherwise this fails even
        // when both texts agree.
        QVERIFY2(period.contains(QStringLiteral(" à ")) && period.contains(QStringLiteral("2026")), qPrintable(period));
    }

    void emptyMixGivesNoRows()
    {
        // A mix without items leaves list 4 empty: nothing passes the product test.
        fx->setProductList({});
        // The list is emptied directly in the table and not refilled here, so a test added after
        // this one should not count on its content.
        db::Query clear;
        clear.setDatabaseName(QString::fromLatin1(ReportFixture::alias()));
        clear.setSql({QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave")});
        clear.paramByName(QStringLiteral("Chave")).setAsInteger(4);
        clear.execSQL();
        // Exactly one row must go: even a list set with no products leaves a row under key 4.
        QCOMPARE(clear.rowsAffected(), 1);

        // Both texts are opened without openReport(), so every parameter has to be given a value
        // by hand.
        for (const QStringList *text : {&Q_RelatorioAnaText(), &Q_RelatorioSintText()}) {
            db::Query q;
            q.setDatabaseName(QString::fromLatin1(ReportFixture::alias()));
            q.setSql(*text);
            for (int i = 0; i < q.paramCount(); ++i) {
                db::Param &p = q.params().at(i);
                const QString n = p.name().toLower();
                // This test must come before the "data_" one: a name such as data_abate_ini fits
                // both, and it needs an empty date rather than the "N" that switches a range off.
                if (n.endsWith(QLatin1String("_ini")) || n.endsWith(QLatin1String("_fim"))) p.clear();
                else if (n == QLatin1String("codigo_produto") || n == QLatin1String("numero_caixa"))
                    p.setAsString(QStringLiteral("0"));
                else if (n.startsWith(QLatin1String("data_"))) p.setAsString(QStringLiteral("N"));
                else if (n == QLatin1String("cabecalho_mix")) p.setAsString(QStringLiteral("5 - Mix Vazio"));
                else p.setAsFloat(0);
            }
            // Both texts must expose the same number of parameters. If one is added, the loop
            // above would give it a value by name pattern or 0 without notice, and this check
            // makes that visible.
            QCOMPARE(q.paramCount(), 20);
            q.open();
            QVERIFY(q.isEmpty());
        }
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestReportQueries)
#include "tst_report.moc"
