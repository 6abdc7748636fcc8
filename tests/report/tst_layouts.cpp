// The pallet report's two listings over the report queries of a small plant:
// the generated document (positions, formats, suppressed repeats, footers and
// totals per filter combination, the packing-date option, an empty result, the
// logo) and the PDF as poppler reads it.
#include "DrawnText.h"
#include "ReadBack.h"
#include "ReportFixture.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "db/StatementLog.h"
#include "print/ReportExports.h"
#include "report/PalletReport.h"
#include "report/PalletReportLayouts.h"
#include "report/ReportQueries.h"
#include "reporting/Devices.h"
#include "reporting/PageViewer.h"
#include "reporting/ReportEngine.h"
#include "reporting/TextFit.h"
#include "reporting/TextMetrics.h"
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace korva;
using namespace korva::reporting;
using namespace korva::testing;
using korva::report::PalletReportLayouts;

namespace {

// Expected positions in these tests are written as designed, in millimetres from the printable
// area's corner, while a document's items carry page coordinates. Adding kMargin converts one to
// the other: a designed left of 27.252 is expected at 33.602 on the page. It has to agree with the
// marginLeft and marginTop checked in pageSetupAndNames.
constexpr double kMargin = 6.35; // left and top margin of both layouts

// Renders a layout over whatever query its pipeline currently holds, so open() has to come first
// when rows matter. The document is returned by value and the TextItem pointers that the helpers
// below hand out point into it, so a caller keeps the document in a variable for as long as it
// uses them.
ReportDocument generate(ReportLayout &layout)
{
    // The print moment is fixed at 15/03/2026 14:30 rather than read from the clock; emptyResult
    // and pdfReadsLikeTheListing look for exactly that text in the footer.
    ReportEngine engine(layout);
    engine.setPrintDateTime(at(15, 3, 14, 30));
    return engine.generate();
}

// Every text the named element printed, page after page.
QStringList textsOf(const ReportDocument &doc, const QString &elementName)
{
    // A suppressed repeat leaves no item and therefore no entry, while a printed but empty value
    // gives an empty string. The result can thus be shorter than the number of lines: six boxes
    // yield only four pallet numbers.
    QStringList out;
    for (const Page &p : doc.pages)
        for (const TextItem *t : p.textsByName(elementName)) out << t->text;
    return out;
}

// The texts on the line that holds `anchor` (its first occurrence), by element.
QHash<QString, const TextItem *> lineOf(const ReportDocument &doc, const QString &anchor)
{
    // Items count as being on the anchor's line when the tops of their boxes differ by less than
    // 0.5 mm. Equality would be too strict, because 7 and 8 point texts share a baseline and so
    // start at slightly different heights; the next detail line, over 3 mm further down, stays
    // out.
    QHash<QString, const TextItem *> line;
    for (const Page &p : doc.pages) {
        const TextItem *a = p.findText(anchor);
        // A page without the anchor is passed over, and the first page that has it ends the
        // search. If no page has it, the hash comes back empty and value() gives a null pointer,
        // which the callers test for or, in analyticDetailLines, expect.
        if (!a) continue;
        for (const PageItem &item : p.items)
            if (const auto *t = std::get_if<TextItem>(&item); t && qAbs(t->box.top() - a->box.top()) < 0.5)
                line.insert(t->name, t);
        return line;
    }
    return line;
}

// The totals in print order as "Caixas<Level>=value" / "Peso<Level>=value".
QStringList totals(const ReportDocument &doc)
{
    QStringList out;
    for (const Page &p : doc.pages)
        for (const PageItem &item : p.items)
            if (const auto *t = std::get_if<TextItem>(&item); t && t->name.startsWith(QLatin1String("ppDBCalc"))) {
                // The eight characters of "ppDBCalc" go from the front and the layout suffix from
                // the end, so both listings share one notation: ppDBCalcCaixasEnderecoAna holding
                // 4 becomes "CaixasEndereco=4", and ppDBCalcCaixasPalletSint holding 3 becomes
                // "CaixasPallet=3".
                QString name = t->name.mid(8);
                name.chop(name.endsWith(QLatin1String("Sint")) ? 4 : 3);
                out << name + QLatin1Char('=') + t->text;
            }
    return out;
}

// The 64 by 32 size matters: the logo tests recognise the picture by it, and its 2:1 proportion is
// what logoFetchedOncePerLayout measures on the page.
QImage logoPicture()
{
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(QColor(0, 70, 140));
    return img;
}

} // namespace

// Tests of the two listings on one shared plant. The fixture lives for the whole run, while init()
// builds new layouts for each test and data row. A test usually sets the ticks, calls open() to
// run a report query and hand it to the pipeline, then generates a document and inspects its
// items. Changes to the database, the current company or the statement log outlive a test, so the
// tests that make them also undo them.
class TestLayouts : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReportFixture> fx;
    std::unique_ptr<db::Query> query;
    // Both layouts refer to this pipeline by address, as pageSetupAndNames confirms, so it stays
    // one member that is reused while the query behind it is exchanged.
    DataPipeline pp_Relatorio;
    std::unique_ptr<PalletReportLayouts> layouts;
    int logoFetches = 0;

    void open(bool analytic, const ReportFilters &filters)
    {
        // The assignment destroys the previous query once the new one is open, and the pipeline is
        // given a bare pointer. The setQuery call therefore has to follow at once, before anything
        // reads through the pipeline.
        query = fx->openReport(analytic ? report::Q_RelatorioAnaText() : report::Q_RelatorioSintText(), filters);
        pp_Relatorio.setQuery(query.get());
    }
    ReportLayout &layout(bool analytic) { return analytic ? layouts->ppRelatorioAna : layouts->ppRelatorioSint; }
    void tick(bool chamber, bool pallet, bool product)
    {
        // The ticks are separate from the bound filters: they steer which group footers print,
        // while the filters choose the rows. A test that wants the form's real behaviour sets both
        // alike. The values are captured by copy because the layouts call these functions later,
        // during generation.
        layouts->chamberTicked = [chamber] { return chamber; };
        layouts->palletTicked = [pallet] { return pallet; };
        layouts->productTicked = [product] { return product; };
    }
    // Company 7's logo stored as the bitmap the suite keeps, and made current.
    void storeLogo()
    {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(logoPicture().save(&buffer, "BMP"));
        fx->storeLogo(7, bmp);
        // The company stays current on the shared session after this helper returns, so the
        // calling test has to switch back to company 1 when it is done.
        fx->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(7); END;"));
    }

private slots:
    void initTestCase()
    {
        // Skipping here, before any fixture is made, skips the whole program where the chosen
        // backend is missing, instead of failing each test on its own.
        KORVA_REQUIRE_REPORT_BACKEND();
        try {
            fx = std::make_unique<ReportFixture>();
            // A second address of chamber 12 in use: pallet 200 on address 5 with one box.
            fx->exec(
                QStringLiteral("INSERT INTO korva_pcp.pallet (id_pallet, data_alocacao, usuario_alocacao, id_camara,"
                               " id_endereco_almoxarifado, sequencial_produto)"
                               " VALUES (200, TO_DATE('04/03/2026 09:00','DD/MM/YYYY HH24:MI'), 'ANA', 1, 5, 12)"));
            // Box 000301 is neither shipped nor cancelled, so the listings include it. It gives
            // chamber 12 a second address group with one box of 18,750, which the expected totals
            // and the synthetic listing's repeated chamber name depend on.
            fx->exec(QStringLiteral(
                "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, data_impressa,"
                " data_etiqueta, data_abate, codigo_sif, peso, tara_total, quantidade, expedido, cancelado,"
                " id_pallet, id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, sequencial_produto,"
                " codigo_almoxarifado) VALUES (14, '000301', TO_DATE('04/03/2026','DD/MM/YYYY'), NULL,"
                " TO_DATE('04/03/2026 14:00','DD/MM/YYYY HH24:MI'), NULL, 1234, 18.75, 1, 1, 0, 0, 200, 50, 501, 1,"
                " 12, 1)"));
        } catch (const Exception &e) {
            // A failure while the plant is built is turned into a test failure that carries the
            // server's message, rather than an exception leaving the test function.
            QFAIL(qPrintable(QStringLiteral("fixture: ") + e.message()));
        }
    }
    void cleanupTestCase()
    {
        // The order follows the dependencies: the layouts refer to the pipeline that was given the
        // query, and the query runs on the fixture's connection, so the fixture goes last.
        layouts.reset();
        query.reset();
        fx.reset();
    }
    void init()
    {
        // New layouts for each test keep one test's changed captions, hidden elements, pictures
        // and packing-date option from reaching the next, and also forget a logo that was already
        // fetched. Some tests call init() again halfway through for the same reason; pointers to
        // elements of the earlier layouts are then no longer valid.
        layouts = std::make_unique<PalletReportLayouts>(pp_Relatorio);
        logoFetches = 0;
        // Returns a null image, which stands for a company without a logo, and needs no server. A
        // test that wants the real fetch replaces the layouts, and one that wants a failure
        // replaces this function.
        layouts->companyLogo = [this] {
            ++logoFetches;
            return QImage();
        };
    }

    void pageSetupAndNames_data();
    void pageSetupAndNames();
    void pageHeader_data();
    void pageHeader();
    void dateCaptionSetByName();
    void analyticDetailLines();
    void syntheticDetailLines();
    void packingDateOption_data();
    void packingDateOption();
    void runOptionsLeaveTheListingsAsBuilt_data();
    void runOptionsLeaveTheListingsAsBuilt();
    void footersByFilter_data();
    void footersByFilter();
    void emptyResult_data();
    void emptyResult();
    void logoFetchedOncePerLayout();
    void failingLogoSwallowed();
    void pdfReadsLikeTheListing_data();
    void pdfReadsLikeTheListing();
    void pdfCutsTextsWiderThanTheirColumn();
    void streamedRunWritesTheSameFiles_data();
    void streamedRunWritesTheSameFiles();
    void totalsHoldTheLargestFigures();
    void largeTotalsReadWhole_data();
    void largeTotalsReadWhole();
};

void TestLayouts::pageSetupAndNames_data()
{
    QTest::addColumn<bool>("analytic");
    // The row's tag is also test data: pageSetupAndNames compares it with the layout's own name,
    // so renaming a row breaks the check.
    QTest::newRow("ppRelatorioAna") << true;
    QTest::newRow("ppRelatorioSint") << false;
}

void TestLayouts::pageSetupAndNames()
{
    QFETCH(bool, analytic);
    const ReportLayout &r = layout(analytic);
    QCOMPARE(r.name, QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(r.dataPipeline(), &pp_Relatorio);
    QCOMPARE(r.pageSetup.paperWidth, 210.079);
    QCOMPARE(r.pageSetup.paperHeight, 296.863);
    QCOMPARE(r.pageSetup.orientation, Orientation::Portrait);
    QCOMPARE(r.pageSetup.marginTop, 6.35);
    QCOMPARE(r.pageSetup.marginLeft, 6.35);
    QCOMPARE(r.pageSetup.marginRight, 6.35);
    QCOMPARE(r.pageSetup.marginBottom, 8.89);
    QVERIFY(qAbs(r.pageSetup.printableWidth() - 197.38) < 0.001);
    QCOMPARE(r.pageSetup.documentName, QStringLiteral("Report"));
    QCOMPARE(r.output.deviceType, DeviceType::Screen);
    QVERIFY(r.output.showPrintDialog);
    QVERIFY(r.output.allowPrintToFile);

    // The names the window and the rules use, and every group kept together.
    const QStringList names =
        analytic ? QStringList{"ppLogoAnalitico",        "ppLabel23",
                               "ppLabelEmbalagem",       "ppDBTextEmbalagem",
                               "ppLabelRastreabilidade", "ppDBTextRastreabilidade"}
                 : QStringList{"ppLogoSintetico", "ppLabel40", "ppLabelEmbalagemSint", "ppDBTextEmbalagemSint"};
    // The window and the rules look these elements up by text, so a renamed element would not be
    // noticed by the compiler. This check catches it.
    for (const QString &n : names) QVERIFY2(r.findElement(n), qPrintable(n));
    const QStringList footers = analytic ? QStringList{"ppRodapeCamaraAna", "ppRodapePalletAna", "ppRodapeProdutoAna"}
                                         : QStringList{"ppRodapeCamaraSint", "ppRodapePalletSint"};
    for (const QString &n : footers) {
        Band *b = r.findBand(n);
        // Each of these footers needs a beforePrint handler, since the decision to print it is
        // taken while the report runs. The synthetic listing has no product footer because it has
        // no product group.
        QVERIFY2(b && b->kind() == BandKind::GroupFooter && b->beforePrint, qPrintable(n));
    }
    QVERIFY(r.beforePrint);
    // Names are unique over both layouts, as over one window.
    QSet<QString> seen;
    for (const ReportLayout *l : {&layouts->ppRelatorioAna, &layouts->ppRelatorioSint})
        for (Band *b : l->bands()) {
            // Names are compared in upper case, so two that differ only in case count as a clash.
            // Bands and elements share the one set across both layouts.
            QVERIFY(!b->name.isEmpty() && !seen.contains(b->name.toUpper()));
            seen.insert(b->name.toUpper());
            for (const auto &e : b->elements()) {
                QVERIFY2(!e->name.isEmpty() && !seen.contains(e->name.toUpper()), qPrintable(e->name));
                seen.insert(e->name.toUpper());
            }
        }
    QStringList breaks;
    for (const auto &g : r.groups()) {
        QVERIFY(g->keepTogether);
        breaks << g->breakField;
    }
    // The groups run from the outermost to the innermost, and a change in an outer field also
    // closes the groups inside it. The synthetic listing stops at the pallet because its detail
    // line already stands for one product of a pallet with a box count.
    QStringList expectedBreaks{"DESCRICAO_CAMARA", "ID_ENDERECO_ALMOXARIFADO", "ID_PALLET"};
    if (analytic) expectedBreaks << QStringLiteral("DESCRICAO_PRODUTO");
    QCOMPARE(breaks, expectedBreaks);
    QCOMPARE(r.pageHeaderBand()->height, analytic ? 51.858 : 53.711);
    QCOMPARE(r.detailBand()->height, analytic ? 3.175 : 3.44);
    QCOMPARE(r.pageFooterBand()->height, 5.027);
    // The summary band belongs to the analytic listing alone, which matches footersByFilter and
    // emptyResult expecting the "Geral" totals there and none in the synthetic listing.
    QCOMPARE(r.summaryBand() != nullptr, analytic);
}

void TestLayouts::pageHeader_data()
{
    QTest::addColumn<bool>("analytic");
    QTest::addColumn<QString>("name"); // the filter line's element name without prefix and suffix
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("x"); // the value's left edge
    QTest::addColumn<double>("captionY");
    QTest::addColumn<double>("y");
    // Pallet 99 of company 1, the production days 01/03 to 05/03, the mix 7.
    const QString todas = QStringLiteral("Todas"), todos = QStringLiteral("Todos");
    QTest::newRow("ana empresa") << true << "Empresa"
                                 << "Empresa:"
                                 << "1 - Frigorífico Korva Ltda" << 27.252 << 21.431 << 21.431;
    QTest::newRow("ana ordem") << true << "OrdemProducao"
                               << "Ordem de Produção:" << todas << 27.252 << 25.665 << 25.665;
    QTest::newRow("ana produto") << true << "Produto"
                                 << "Produto:" << todos << 27.252 << 29.898 << 29.898;
    QTest::newRow("ana linhas") << true << "LinhasProduto"
                                << "Linhas Produto:" << todas << 27.252 << 34.131 << 34.131;
    QTest::newRow("ana mix") << true << "Mix"
                             << "Mix Produto:"
                             << "7 - Mix Churrasco" << 27.252 << 38.365 << 38.365;
    QTest::newRow("ana destino") << true << "Destino"
                                 << "Destino:" << todos << 27.252 << 42.333 << 42.333;
    QTest::newRow("ana endereco") << true << "Endereco"
                                  << "Endereço Almoxarifado:" << todos << 159.015 << 21.431 << 21.431;
    QTest::newRow("ana data") << true << "DataProducao"
                              << "Data de Produção:"
                              << "01/03/2026 à 05/03/2026" << 159.015 << 25.665 << 25.665;
    QTest::newRow("ana alocacao") << true << "DataAlocacao"
                                  << "Data de Alocação:" << todas << 159.015 << 29.898 << 29.898;
    QTest::newRow("ana abate") << true << "DataAbate"
                               << "Data Abate:" << todas << 159.015 << 34.131 << 34.131;
    QTest::newRow("ana pallet") << true << "Pallet"
                                << "Pallet:"
                                << "99" << 159.015 << 38.365 << 38.365;
    QTest::newRow("sint empresa") << false << "Empresa"
                                  << "Empresa:"
                                  << "1 - Frigorífico Korva Ltda" << 28.046 << 20.902 << 20.902;
    QTest::newRow("sint ordem") << false << "OrdemProducao"
                                << "Ordem de Produção:" << todas << 28.046 << 25.135 << 25.135;
    QTest::newRow("sint linhas") << false << "LinhasProduto"
                                 << "Linhas Produto:" << todas << 28.046 << 33.867 << 33.867;
    QTest::newRow("sint destino") << false << "Destino"
                                  << "Destino:" << todos << 28.046 << 42.333 << 42.333;
    // The one row where caption and value differ in height, 24.871 against 25.135; this is why
    // captionY and y are separate columns.
    QTest::newRow("sint data") << false << "DataProducao"
                               << "Data de Produção:"
                               << "01/03/2026 à 05/03/2026" << 159.809 << 24.871 << 25.135;
    QTest::newRow("sint abate") << false << "DataAbate"
                                << "Data Abate:" << todas << 159.809 << 33.602 << 33.602;
    QTest::newRow("sint pallet") << false << "Pallet"
                                 << "Pallet:"
                                 << "99" << 159.809 << 37.571 << 37.571;
}

void TestLayouts::pageHeader()
{
    QFETCH(bool, analytic);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(double, x);
    QFETCH(double, captionY);
    QFETCH(double, y);
    ReportFilters f;
    f.codigo_empresa = 1;
    f.id_pallet = 99;
    f.producao(day(1, 3), day(5, 3));
    // The product list and the mix caption are bound independently. The header shows the caption
    // text, "7 - Mix Churrasco", whatever the list holds, so a test has to set the two to match.
    f.mix = {11, 12};
    f.cabecalho_mix = QStringLiteral("7 - Mix Churrasco");
    open(analytic, f);
    const ReportDocument doc = generate(layout(analytic));
    QVERIFY(doc.pageCount() >= 1);
    const Page &page = doc.pages[0];

    // The italic caption ends just before its value.
    const QString suffix = analytic ? QStringLiteral("Ana") : QStringLiteral("Sint");
    // The production date's caption does not follow the naming pattern of the others, because the
    // window addresses it as ppLabel23 or ppLabel40. The rest are composed: "Empresa" in the
    // analytic listing gives ppLabelFiltroEmpresaAna.
    const QString captionName = name == QLatin1String("DataProducao")
                                    ? (analytic ? QStringLiteral("ppLabel23") : QStringLiteral("ppLabel40"))
                                    : QStringLiteral("ppLabelFiltro") + name + suffix;
    const TextItem *c = page.findByName(captionName);
    QVERIFY2(c, qPrintable(captionName));
    QCOMPARE(c->text, caption);
    QVERIFY(c->font.italic);
    QCOMPARE(c->font.size, 8.0);
    QCOMPARE(c->alignment, Alignment::Right);
    const TextItem *v = page.findByName(QStringLiteral("ppDBTextFiltro") + name + suffix);
    QVERIFY(v);
    QCOMPARE(v->text, value);
    QVERIFY(!v->font.italic);
    QCOMPARE(v->font.size, 8.0);
    QVERIFY(qAbs(v->box.left() - (kMargin + x)) < 0.001);
    QVERIFY(qAbs(v->box.top() - (kMargin + y)) < 0.001);
    QVERIFY(qAbs(c->box.top() - (kMargin + captionY)) < 0.001);
    // The caption is right-aligned against its value: it may touch the value's left edge but not
    // cross it, and may leave a gap of less than 1.5 mm. This holds however long the caption is.
    QVERIFY2(c->box.right() <= v->box.left() && c->box.right() > v->box.left() - 1.5,
             qPrintable(QStringLiteral("%1 .. %2").arg(c->box.right()).arg(v->box.left())));

    // Title, report code in its grey box, the lines around the headings.
    const TextItem *title = page.findText(QStringLiteral("Relação de Pallets e Produção"));
    QVERIFY(title && title->font.bold && title->font.size == 14.0 && title->alignment == Alignment::Right);
    // The title is right-aligned, so its right edge is the fixed one: 6.35 + 119.327 + 76.729 =
    // 202.406 mm on the page.
    QVERIFY(qAbs(title->box.right() - (kMargin + 119.327 + 76.729)) < 0.001);
    const TextItem *code = page.findText(QStringLiteral("RPL07"));
    QVERIFY(code && code->font.bold && code->font.size == 10.0);
    QVERIFY(qAbs(code->box.top() - (kMargin + (analytic ? 42.598 : 42.863))) < 0.001);
    bool greyBox = false;
    QList<double> lines; // tops of the full-width lines, as designed
    for (const PageItem &item : page.items) {
        if (const auto *r = std::get_if<RectItem>(&item))
            greyBox =
                greyBox
                || (r->fill == QColor(215, 215, 215) && !r->border && qAbs(r->box.left() - (kMargin + 183.092)) < 0.001
                    && qAbs(r->box.width() - 14.552) < 0.001);
        // The limit of 55 mm below the margin takes in the whole page header, which is at most
        // 53.711 mm high, and leaves out lines drawn further down the page.
        if (const auto *l = std::get_if<LineItem>(&item); l && l->from.y() < kMargin + 55) {
            QVERIFY(qAbs(l->from.x() - kMargin) < 0.001 && qAbs(l->to.x() - l->from.x() - 197.38) < 0.001);
            // A line item lies on the middle of its stroke, so half the weight, converted from
            // points to millimetres, is taken off to get back to the designed top. Rounding to
            // three decimals removes the arithmetic's residue, so the list can be compared as a
            // whole with the designed numbers.
            lines << std::round((l->from.y() - kMargin - l->weight * kMmPerPoint / 2) * 1000) / 1000;
        }
    }
    QVERIFY(greyBox);
    const QList<double> expectedLines =
        analytic ? QList<double>{19.844, 47.361, 51.858} : QList<double>{19.844, 47.096, 51.594};
    QCOMPARE(lines, expectedLines);
}

void TestLayouts::dateCaptionSetByName()
{
    // The window names the date line of each header after the date filter.
    open(true, ReportFilters{}.producao(day(1, 3), day(5, 3), true));
    auto *label = layouts->ppRelatorioAna.element<Label>(QStringLiteral("ppLabel23"));
    QVERIFY(label);
    QCOMPARE(label->text, QStringLiteral("Data de Produção:"));
    // The temporary document lives until the end of this statement, which is enough because only a
    // number is taken from it. Below, a pointer into the document is kept, and so the document
    // needs a name.
    const double before =
        generate(layouts->ppRelatorioAna).pages[0].findByName(QStringLiteral("ppLabel23"))->box.right();
    label->text = QStringLiteral("Data da Etiqueta:");
    const ReportDocument renamed = generate(layouts->ppRelatorioAna); // holds the item t points into
    const TextItem *t = renamed.pages[0].findByName(QStringLiteral("ppLabel23"));
    QCOMPARE(t->text, QStringLiteral("Data da Etiqueta:"));
    // The label's right edge must stay where it was although the new text has another width;
    // otherwise a renamed caption would run into the date beside it or drift away from it.
    QVERIFY(qAbs(t->box.right() - before) < 1e-9);
    // The two listings have separate date labels. Renaming one leaves the other as it was, so a
    // caller that wants both changed has to set both.
    QCOMPARE(layouts->ppRelatorioSint.element<Label>(QStringLiteral("ppLabel40"))->text,
             QStringLiteral("Data de Produção:"));
}

void TestLayouts::analyticDetailLines()
{
    open(true, ReportFilters{});
    const ReportDocument doc = generate(layouts->ppRelatorioAna);
    QCOMPARE(doc.pageCount(), 1);

    // Box 000101, first of pallet 99: every column at its place and in its format.
    QVERIFY(locate(*query, QStringLiteral("NUMERO_CAIXA"), QStringLiteral("000101")));
    // The code is read from the row and not spelled out, so the test checks that the listing
    // prints the server's value without repeating how it is formed. The cursor is moved only after
    // the document has been generated.
    const QString code = query->fieldByName(QStringLiteral("CODIGO_RASTREABILIDADE")).asString();
    QVERIFY(!code.isEmpty());
    // Left and width are in millimetres, with left counted from the margin; size is in points. The
    // name is the element's, which is also the key in lineOf's result.
    struct Cell {
        const char *name;
        QString text;
        double left;
        double width;
        Alignment alignment;
        double size;
    };
    const Cell cells[] = {
        {"ppDBTextPalletAna", "99", 0, 10.583, Alignment::Right, 7},
        {"ppDBTextAlocacaoAna", "02/03/2026", 11.377, 12.965, Alignment::Left, 7},
        {"ppDBTextDesossaAna", "01/03/2026", 25.135, 12.965, Alignment::Left, 7},
        {"ppDBTextEmbalagem", "01/03 08:00", 38.894, 14.552, Alignment::Left, 7},
        {"ppDBTextRastreabilidade", code, 54.24, 25.135, Alignment::Left, 7},
        {"ppDBTextOrdemProducaoAna", "50-OP Cortes Março", 80.433, 28.575, Alignment::Left, 7},
        {"ppDBTextOrdemVendaAna", "500", 109.273, 15.08, Alignment::Right, 7},
        {"ppDBTextProdutoAna", "1001-Picanha Bovina", 125.413, 32.279, Alignment::Left, 7},
        {"ppDBTextCaixaAna", "000101", 158.221, 21.696, Alignment::Left, 7},
        {"ppDBTextPesoAna", "10,500", 180.183, 16.139, Alignment::Right, 8},
    };
    const auto line = lineOf(doc, QStringLiteral("000101"));
    TextMetrics tm;
    const TextItem *weight = line.value(QStringLiteral("ppDBTextPesoAna"));
    QVERIFY(weight);
    // The weight is set in 8 points and the other columns in 7, so their boxes cannot share a top.
    // Adding each font's ascent to the box top gives the baseline, and that is what has to agree
    // within 0.001 mm across the line.
    const double baseline = weight->box.top() + tm.ascent(weight->font);
    for (const Cell &c : cells) {
        const TextItem *t = line.value(QString::fromLatin1(c.name));
        QVERIFY2(t, c.name);
        QCOMPARE(t->text, c.text);
        QVERIFY2(qAbs(t->box.top() + tm.ascent(t->font) - baseline) < 0.001, c.name); // one baseline
        QVERIFY2(qAbs(t->box.left() - (kMargin + c.left)) < 0.001 && qAbs(t->box.width() - c.width) < 0.001, c.name);
        QCOMPARE(t->alignment, c.alignment);
        QCOMPARE(t->font.size, c.size);
    }
    const TextItem *heading = doc.pages[0].findByName(QStringLiteral("ppLabelPesoAna"));
    QCOMPARE(heading->alignment, Alignment::Right);
    QVERIFY(qAbs(heading->box.top() - (kMargin + 48.419)) < 0.001 && heading->font.size == 7.0);

    // Pallet and allocation date print once per pallet; the other columns on every line.
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextCaixaAna")),
             QStringList({"000103", "000101", "000108", "000102", "000301", "000107"}));
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextPalletAna")), QStringList({"100", "99", "200", "17"}));
    // Pallet 17 has no allocation date. Its entry is an empty string, because the element did
    // print on the pallet's first line, unlike a suppressed repeat, which would leave no entry at
    // all.
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextAlocacaoAna")),
             QStringList({"10/03/2026", "02/03/2026", "04/03/2026", ""}));
    // These weights are the basis of the totals expected in footersByFilter: the first four add up
    // to 52,750 for the first address, 18,750 brings chamber 12 to 71,500, and 8,000 brings the
    // whole listing to 79,500.
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextPesoAna")),
             QStringList({"12,250", "10,500", "10,000", "20,000", "18,750", "8,000"}));
    // Box 000108 is the second line of pallet 99, so the pallet element must be absent from its
    // line, not merely empty.
    QVERIFY(lineOf(doc, QStringLiteral("000108")).value(QStringLiteral("ppDBTextPalletAna")) == nullptr);

    // Chamber bars and address headers.
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextCamaraAna")), QStringList({"12-Câmara Fria 12", "-"}));
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextEnderecoAna")),
             QStringList({"Rua A - Nível 1", "Rua C - Nível 1", "Sem Endereçamento do Almoxarifado"}));
    int bars = 0;
    for (const PageItem &item : doc.pages[0].items)
        if (const auto *r = std::get_if<RectItem>(&item); r && r->fill == QColor(238, 238, 238)) ++bars;
    QCOMPARE(bars, 2); // the chamber headers; their footers are off without the chamber filter
}

void TestLayouts::syntheticDetailLines()
{
    open(false, ReportFilters{});
    const ReportDocument doc = generate(layouts->ppRelatorioSint);
    QCOMPARE(doc.pageCount(), 1);

    QVERIFY(locate(*query, QStringLiteral("ID_PALLET"), QStringLiteral("99")));
    // The period is taken from the row for pallet 99 and then serves twice: as the anchor that
    // finds the printed line, and as the expected text of its own column.
    const QString period = query->fieldByName(QStringLiteral("PERIODO_PRODUCAO")).asString();
    QVERIFY(period.contains(QStringLiteral(" à ")));
    const auto line = lineOf(doc, period);
    struct Cell {
        const char *name;
        QString text;
        double left;
        double width;
        Alignment alignment;
    };
    // The count of 2 comes from boxes 000101 and 000108, which are both product 1001 on pallet 99.
    // The third box on that pallet is product 1002 and has a line of its own.
    const Cell cells[] = {
        {"ppDBTextPalletSint", "99", 38.894, 21.431, Alignment::Right},
        {"ppDBTextEmbalagemSint", period, 64.029, 34.396, Alignment::Left},
        {"ppDBTextOrdemVendaSint", "500", 103.98, 17.483, Alignment::Right},
        {"ppDBTextProdutoSint", "1001-Picanha Bovina", 124.354, 52.917, Alignment::Left},
        {"ppDBTextQtdeCaixasSint", "2", 179.652, 11.642, Alignment::Right},
    };
    for (const Cell &c : cells) {
        const TextItem *t = line.value(QString::fromLatin1(c.name));
        QVERIFY2(t, c.name);
        QCOMPARE(t->text, c.text);
        QVERIFY2(qAbs(t->box.left() - (kMargin + c.left)) < 0.001 && qAbs(t->box.width() - c.width) < 0.001, c.name);
        QCOMPARE(t->alignment, c.alignment);
        QCOMPARE(t->font.size, 8.0);
    }

    // The chamber prints once, and again on the first line of each address;
    // pallets print once.
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextProdutoSint")),
             QStringList(
                 {"1001-Picanha Bovina", "1001-Picanha Bovina", "1002-Alcatra", "1002-Alcatra", "2001-Fígado Bovino"}));
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextPalletSint")), QStringList({"100", "99", "200", "17"}));
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextCamaraSint")),
             QStringList({"12-Câmara Fria 12", "12-Câmara Fria 12", "-"}));
    QCOMPARE(lineOf(doc, QStringLiteral("200")).value(QStringLiteral("ppDBTextCamaraSint"))->text,
             QStringLiteral("12-Câmara Fria 12"));
    const TextItem *camara = doc.pages[0].findByName(QStringLiteral("ppDBTextCamaraSint"));
    QVERIFY(qAbs(camara->box.left() - (kMargin + 1.058)) < 0.001);
    // The pallet number is right-aligned in a box that ends at 66.675 mm. The chamber text may
    // reach into the empty left part of that box but has to end 3 mm before its right edge, at
    // 63.675 mm.
    QVERIFY(camara->box.right() < kMargin + 38.894 + 21.431 - 3); // clear of the pallet number
    QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextEnderecoSint")),
             QStringList({"Rua A - Nível 1", "Rua C - Nível 1", "Sem Endereçamento do Almoxarifado"}));
    const TextItem *qtde = doc.pages[0].findText(QStringLiteral("Qtde Caixas"));
    QVERIFY(qtde && qAbs(qtde->box.left() - (kMargin + 174.361)) < 0.001
            && qAbs(qtde->box.top() - (kMargin + 47.625)) < 0.001);
}

void TestLayouts::packingDateOption_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("with packing date") << true;
    QTest::newRow("without packing date") << false;
}

void TestLayouts::packingDateOption()
{
    QFETCH(bool, shown);
    // Off, then as chosen: the option is undone as well as done.
    layouts->setPackingDateShown(false);
    layouts->setPackingDateShown(shown);

    open(true, ReportFilters{});
    const ReportDocument ana = generate(layouts->ppRelatorioAna);
    QCOMPARE(ana.pages[0].findText(QStringLiteral("Embalagem")) != nullptr, shown);
    // One packing date for each of the analytic listing's six boxes; the synthetic listing below
    // has five product lines and so five periods.
    QCOMPARE(textsOf(ana, QStringLiteral("ppDBTextEmbalagem")).size(), shown ? 6 : 0);
    // Without the packing date the traceability column moves 13.6 mm to the left, from 54.24 to
    // 40.64, into the space that has become free. Heading and value have to move together.
    const double left = kMargin + (shown ? 54.24 : 40.64);
    const TextItem *heading = ana.pages[0].findByName(QStringLiteral("ppLabelRastreabilidade"));
    QVERIFY(heading && qAbs(heading->box.left() - left) < 0.001);
    const TextItem *code = ana.pages[0].findByName(QStringLiteral("ppDBTextRastreabilidade"));
    QVERIFY(code && qAbs(code->box.left() - left) < 0.001);
    // The column that follows keeps its place.
    QVERIFY(qAbs(ana.pages[0].findByName(QStringLiteral("ppDBTextOrdemProducaoAna"))->box.left() - (kMargin + 80.433))
            < 0.001);

    open(false, ReportFilters{});
    const ReportDocument sint = generate(layouts->ppRelatorioSint);
    QCOMPARE(sint.pages[0].findText(QStringLiteral("Período Desossa/Embalagem")) != nullptr, shown);
    QCOMPARE(textsOf(sint, QStringLiteral("ppDBTextEmbalagemSint")).size(), shown ? 5 : 0);
    QVERIFY(qAbs(sint.pages[0].findByName(QStringLiteral("ppDBTextOrdemVendaSint"))->box.left() - (kMargin + 103.98))
            < 0.001);
    QVERIFY(qAbs(sint.pages[0].findByName(QStringLiteral("ppDBTextPalletSint"))->box.left() - (kMargin + 38.894))
            < 0.001);
}

// A run's date caption and packing-date option reach its pages through the
// run's setup; the listings themselves stay as built, for the next run and
// for any other generation of them.
void TestLayouts::runOptionsLeaveTheListingsAsBuilt_data()
{
    QTest::addColumn<bool>("analytic");
    QTest::newRow("analytic") << true;
    QTest::newRow("synthetic") << false;
}

void TestLayouts::runOptionsLeaveTheListingsAsBuilt()
{
    QFETCH(bool, analytic);
    // This test drives a PalletReport with a request, the way a run does, rather than the test's
    // own layouts and pipeline, since the run's setup is what applies the options.
    report::PalletReport report;
    report::PalletReportRequest request;
    request.filters.sintetico = !analytic;
    request.filters.date(report::DateFilter::Producao) = {true, day(1, 3), day(6, 3)};
    // tipoEmbalagem makes the date range count by label date, which is why the generated caption
    // is expected to read "Data da Etiqueta:". The next option takes the packing date off the
    // page.
    request.filters.tipoEmbalagem = true;
    request.filters.exibirDataEmbalagem = false;
    ReportLayout &listing = report.open(request);
    const ReportDocument doc = generate(listing);
    // The document holds its own items, so it can be read after the report has been closed. The
    // listing belongs to the report object, which is still alive here.
    report.close();

    const QString caption = analytic ? QStringLiteral("ppLabel23") : QStringLiteral("ppLabel40");
    const QString packing = analytic ? QStringLiteral("ppLabelEmbalagem") : QStringLiteral("ppLabelEmbalagemSint");
    const Page &page = doc.pages.at(0);
    QCOMPARE(page.findByName(caption)->text, QStringLiteral("Data da Etiqueta:"));
    QVERIFY(!page.findByName(packing));
    if (analytic)
        QVERIFY(qAbs(page.findByName(QStringLiteral("ppLabelRastreabilidade"))->box.left() - (kMargin + 40.64))
                < 0.001);

    // The same elements are now read from the layout and not from the page: caption, visibility
    // and left edge must still have their designed values. Otherwise the next run would start from
    // this run's options.
    QCOMPARE(listing.element<Label>(caption)->text, QStringLiteral("Data de Produção:"));
    QVERIFY(listing.findElement(packing)->visible);
    if (analytic) QCOMPARE(listing.findElement(QStringLiteral("ppLabelRastreabilidade"))->left, 54.24);
}

void TestLayouts::footersByFilter_data()
{
    QTest::addColumn<bool>("analytic");
    QTest::addColumn<bool>("chamber");
    QTest::addColumn<bool>("pallet");
    QTest::addColumn<bool>("product");
    QTest::addColumn<ReportFilters>("filters");
    QTest::addColumn<QStringList>("expected");

    // These filters only restrict the rows. The three flags in each row go to tick() and decide
    // the footers, so each flag is paired here with the filter that belongs to it.
    ReportFilters camara;
    camara.codigo_camara = 12;
    ReportFilters pallet;
    pallet.id_pallet = 99;
    ReportFilters produto;
    produto.codigo_produto = QStringLiteral("1001");
    ReportFilters tudo = camara;
    tudo.id_pallet = 99;
    tudo.codigo_produto = QStringLiteral("1001");

    // Analytic: the address totals and the grand totals always; the chamber,
    // pallet and product totals with their filter.
    QTest::newRow("ana none") << true << false << false << false << ReportFilters{}
                              << QStringList{"CaixasEndereco=4",    "PesoEndereco=52,750", "CaixasEndereco=1",
                                             "PesoEndereco=18,750", "CaixasEndereco=1",    "PesoEndereco=8,000",
                                             "CaixasGeral=6",       "PesoGeral=79,500"};
    // Choosing chamber 12 drops pallet 17, which has no chamber, so the grand total falls to the
    // chamber's own 5 boxes and 71,500.
    QTest::newRow("ana chamber") << true << true << false << false << camara
                                 << QStringList{"CaixasEndereco=4",    "PesoEndereco=52,750", "CaixasEndereco=1",
                                                "PesoEndereco=18,750", "CaixasCamara=5",      "PesoCamara=71,500",
                                                "CaixasGeral=5",       "PesoGeral=71,500"};
    QTest::newRow("ana pallet") << true << false << true << false << pallet
                                << QStringList{"CaixasPallet=3",      "PesoPallet=40,500", "CaixasEndereco=3",
                                               "PesoEndereco=40,500", "CaixasGeral=3",     "PesoGeral=40,500"};
    // Product 1001 gives two product totals and not one, because the product group lies inside the
    // pallet: 12,250 on pallet 100 and 10,500 + 10,000 = 20,500 on pallet 99. Together they make
    // the 32,750 of the address.
    QTest::newRow("ana product") << true << false << false << true << produto
                                 << QStringList{"CaixasProduto=1",    "PesoProduto=12,250", "CaixasProduto=2",
                                                "PesoProduto=20,500", "CaixasEndereco=3",   "PesoEndereco=32,750",
                                                "CaixasGeral=3",      "PesoGeral=32,750"};
    // The filters leave boxes 000101 and 000108, so each level repeats 2 boxes and 20,500. What
    // this row checks is the order in which the footers print, from the innermost group outwards.
    QTest::newRow("ana all three") << true << true << true << true << tudo
                                   << QStringList{"CaixasProduto=2",   "PesoProduto=20,500", "CaixasPallet=2",
                                                  "PesoPallet=20,500", "CaixasEndereco=2",   "PesoEndereco=20,500",
                                                  "CaixasCamara=2",    "PesoCamara=20,500",  "CaixasGeral=2",
                                                  "PesoGeral=20,500"};

    // Synthetic: no grand total; without the pallet filter every pallet that
    // holds boxes still gets its total, a pallet without boxes does not.
    ReportFilters endereco;
    endereco.id_endereco_almoxarifado = 5; // address 5, and address 2 by its search code
    ReportFilters vazio;
    vazio.id_pallet = 123;
    QTest::newRow("sint none") << false << false << false << false << ReportFilters{}
                               << QStringList{"CaixasPallet=1",  "CaixasPallet=3",   "CaixasEndereco=4",
                                              "CaixasPallet=1",  "CaixasEndereco=1", "CaixasPallet=1",
                                              "CaixasEndereco=1"};
    // The value 5 selects two addresses. Address 5 holds pallet 200 with one box; address 2 holds
    // pallet 123 without boxes, which gives an address total of 0 but no pallet total.
    QTest::newRow("sint address, empty pallet")
        << false << false << false << false << endereco
        << QStringList{"CaixasPallet=1", "CaixasEndereco=1", "CaixasEndereco=0"};
    // The same empty pallet, now with the pallet filter ticked: its total does print, as 0.
    // Together with the row above this pins down both sides of the rule.
    QTest::newRow("sint pallet ticked, empty")
        << false << false << true << false << vazio << QStringList{"CaixasPallet=0", "CaixasEndereco=0"};
    QTest::newRow("sint chamber") << false << true << false << false << camara
                                  << QStringList{"CaixasPallet=1", "CaixasPallet=3",   "CaixasEndereco=4",
                                                 "CaixasPallet=1", "CaixasEndereco=1", "CaixasCamara=5"};
}

void TestLayouts::footersByFilter()
{
    QFETCH(bool, analytic);
    QFETCH(bool, chamber);
    QFETCH(bool, pallet);
    QFETCH(bool, product);
    QFETCH(ReportFilters, filters);
    QFETCH(QStringList, expected);
    tick(chamber, pallet, product);
    open(analytic, filters);
    const ReportDocument doc = generate(layout(analytic));
    // The whole list is compared, in print order, so a footer that prints when it should not fails
    // the test just as a missing or wrong one does.
    QCOMPARE(totals(doc), expected);

    // Each total stands after its bold caption, right-aligned at its place.
    if (analytic) {
        // The grand total is printed whatever the filter, so this caption is a usable anchor in
        // each analytic row. The synthetic branch relies on the address total in the same way.
        const auto line = lineOf(doc, QStringLiteral("Total Geral de caixas:"));
        const TextItem *count = line.value(QStringLiteral("ppDBCalcCaixasGeralAna"));
        QVERIFY(count && count->alignment == Alignment::Right);
        QVERIFY(qAbs(count->box.right() - (kMargin + 125.942 + 10.583)) < 0.001);
        const TextItem *weight = line.value(QStringLiteral("ppDBCalcPesoGeralAna"));
        QVERIFY(weight && qAbs(weight->box.right() - (kMargin + 179.652 + 16.404)) < 0.001);
        const TextItem *caption = line.value(QStringLiteral("ppLabelPesoGeralAna"));
        QVERIFY(caption && caption->font.bold && caption->text == QStringLiteral("Peso Total Geral:"));
        // The caption has to end before the weight's box begins, at 179.652 mm from the margin,
        // and so cannot run into a total that fills its box.
        QVERIFY(caption->box.right() <= kMargin + 179.652);
    } else {
        const auto line = lineOf(doc, QStringLiteral("Total de caixas por Endereço almoxarifado"));
        const TextItem *count = line.value(QStringLiteral("ppDBCalcCaixasEnderecoSint"));
        QVERIFY(count && qAbs(count->box.right() - (kMargin + 179.917 + 11.377)) < 0.001);
    }
}

void TestLayouts::emptyResult_data()
{
    QTest::addColumn<bool>("analytic");
    QTest::newRow("analytic") << true;
    QTest::newRow("synthetic") << false;
}

void TestLayouts::emptyResult()
{
    QFETCH(bool, analytic);
    // With all three ticked, the footers would print if there were any group to close. Without
    // rows there is none, so the expected totals below hold no chamber, pallet or product entry.
    tick(true, true, true);
    ReportFilters none;
    none.id_pallet = 999;
    open(analytic, none);
    QCOMPARE(query->recordCount(), 0);
    const ReportDocument doc = generate(layout(analytic));
    // No rows still make one full page: header, column headings, page footer and the message that
    // nothing was found, not an empty document.
    QCOMPARE(doc.pageCount(), 1);
    const Page &page = doc.pages[0];
    for (const char *text : {"Relação de Pallets e Produção", "Empresa:", "Endereço Almoxarifado:", "Destino:", "RPL07",
                             "Pallet", "Produto", "TAVREL Software", "Usuário:", "Emissão:", "15/03/2026 14:30",
                             "Página:", "Nenhum registro foi encontrado para os filtros informados."})
        QVERIFY2(page.findText(QString::fromUtf8(text)), text);
    QCOMPARE(textsOf(doc, analytic ? QStringLiteral("ppDBTextCaixaAna") : QStringLiteral("ppDBTextProdutoSint")),
             QStringList());
    // The grand totals read zero; the synthetic listing has none.
    const QStringList zero = analytic ? QStringList{"CaixasGeral=0", "PesoGeral=0,000"} : QStringList{};
    QCOMPARE(totals(doc), zero);
}

void TestLayouts::logoFetchedOncePerLayout()
{
    // The real fetch: the current company's logo from the server.
    layouts = std::make_unique<PalletReportLayouts>(pp_Relatorio);
    storeLogo();
    open(true, ReportFilters{});
    // The log is switched on only after the logo has been stored and the report opened, and is
    // then cleared, so that the count covers what generation itself sends to the server.
    db::StatementLog::setEnabled(true);
    db::StatementLog::clear();
    auto fetches = [] {
        int n = 0;
        for (const auto &s : db::StatementLog::entries()) n += s.sql.contains(QStringLiteral("LOGOTIPO")) ? 1 : 0;
        return n;
    };
    // Two runs of the same layout: the logo has to appear in both documents, although the count
    // afterwards allows a single fetch.
    for (int run = 0; run < 2; ++run) {
        const ReportDocument doc = generate(layouts->ppRelatorioAna);
        const ImageItem *logo = nullptr;
        for (const PageItem &item : doc.pages[0].items)
            if (const auto *i = std::get_if<ImageItem>(&item); i && i->name == QStringLiteral("ppLogoAnalitico"))
                logo = i;
        QVERIFY(logo);
        QCOMPARE(logo->image.size(), QSize(64, 32));
        // Stretched into its box with its proportions, centred.
        QVERIFY(qAbs(logo->box.height() - 18.521) < 0.001 || qAbs(logo->box.width() - 41.54) < 0.001);
        QVERIFY(qAbs(logo->box.center().x() - (kMargin + 41.54 / 2)) < 0.001);
        QVERIFY(qAbs(logo->box.width() / logo->box.height() - 2.0) < 0.001);
    }
    QCOMPARE(fetches(), 1);
    // The logo is the runs': the layout's image stays as designed.
    QVERIFY(layouts->ppRelatorioAna.element<Image>(QStringLiteral("ppLogoAnalitico"))->picture.isNull());

    open(false, ReportFilters{});
    generate(layouts->ppRelatorioSint);
    generate(layouts->ppRelatorioSint);
    // The log was not cleared in between, so this count includes the analytic layout's fetch: one
    // for each layout over four runs.
    QCOMPARE(fetches(), 2); // the synthetic layout fetches its own, once
    // The log is shared by the whole program and the current company by the fixture's session, so
    // both are put back before later tests run.
    db::StatementLog::setEnabled(false);
    fx->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));

    // A hidden logo is left alone.
    init();
    layouts->ppRelatorioAna.findElement(QStringLiteral("ppLogoAnalitico"))->visible = false;
    open(true, ReportFilters{});
    generate(layouts->ppRelatorioAna);
    QCOMPARE(logoFetches, 0);
}

void TestLayouts::failingLogoSwallowed()
{
    // Counts first and throws afterwards, so the failed attempt itself shows in the counter.
    layouts->companyLogo = [this]() -> QImage {
        ++logoFetches;
        throw EDatabaseError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    };
    open(true, ReportFilters{});
    auto *logo = layouts->ppRelatorioAna.element<Image>(QStringLiteral("ppLogoAnalitico"));
    // The layout is given a picture beforehand so that a failed fetch can be seen to leave it
    // alone; with an empty picture the last check could not tell the difference.
    logo->picture = logoPicture(); // as it was before the fetch
    for (int run = 0; run < 2; ++run) {
        const ReportDocument doc = generate(layouts->ppRelatorioAna);
        QCOMPARE(textsOf(doc, QStringLiteral("ppDBTextCaixaAna")).size(), 6);
    }
    // A failed fetch counts as done. Without that, each run over an unreachable server would wait
    // for and swallow the same error again.
    QCOMPARE(logoFetches, 1); // not retried
    QCOMPARE(logo->picture.size(), QSize(64, 32));

    // A company without a logo empties the picture.
    init();
    logo = layouts->ppRelatorioSint.element<Image>(QStringLiteral("ppLogoSintetico"));
    logo->picture = logoPicture();
    open(false, ReportFilters{});
    const ReportDocument doc = generate(layouts->ppRelatorioSint);
    QCOMPARE(logoFetches, 1);
    // The fetch gave a null image, so the page must not carry the logo element at all, even though
    // the layout has a picture of its own. The page follows the fetch, the layout its design.
    for (const PageItem &item : doc.pages[0].items) {
        const auto *i = std::get_if<ImageItem>(&item);
        QVERIFY(!i || i->name != QStringLiteral("ppLogoSintetico"));
    }
    QCOMPARE(logo->picture.size(), QSize(64, 32)); // the layout as designed
}

void TestLayouts::pdfReadsLikeTheListing_data()
{
    // The expected texts need not be complete: missingInOrder is used to check that they occur one
    // after another, so a list may skip texts, such as the second address's lines, but must not
    // change their order.
    QTest::addColumn<bool>("analytic");
    QTest::addColumn<QStringList>("expected"); // in reading order
    QTest::newRow("analitico") << true
                               << QStringList{"Relação de Pallets e Produção",
                                              "Empresa:",
                                              "Todas",
                                              "Endereço Almoxarifado:",
                                              "Todos",
                                              "Mix Produto:",
                                              "0 - <Todos>",
                                              "Destino:",
                                              "RPL07",
                                              "Pallet",
                                              "Alocação",
                                              "Desossa",
                                              "Embalagem",
                                              "Rastreabilidade",
                                              "Ordem Produção",
                                              "Ordem Venda",
                                              "Produto",
                                              "Caixa",
                                              "Peso",
                                              "Câmara:",
                                              "12-Câmara Fria 12",
                                              "Endereço:",
                                              "Rua A - Nível 1",
                                              "100",
                                              "10/03/2026",
                                              "05/03/2026",
                                              "05/03 23:00",
                                              "50-OP Cortes Março",
                                              "500",
                                              "1001-Picanha Bovina",
                                              "000103",
                                              "12,250",
                                              "Total de caixas do Almoxarifado:",
                                              "4",
                                              "Peso Total do Almoxarifado:",
                                              "52,750",
                                              "Total de caixas:",
                                              "5",
                                              "Peso Total:",
                                              "71,500",
                                              "Total Geral de caixas:",
                                              "5",
                                              "Peso Total Geral:",
                                              "71,500",
                                              "TAVREL Software",
                                              "Usuário:",
                                              "Emissão:",
                                              "15/03/2026 14:30",
                                              "Página:",
                                              "1"};
    QTest::newRow("sintetico") << false
                               << QStringList{"Relação de Pallets e Produção",
                                              "Empresa:",
                                              "Todas",
                                              "RPL07",
                                              "Câmara",
                                              "Pallet",
                                              "Período Desossa/Embalagem",
                                              "Ordem Venda",
                                              "Produto",
                                              "Qtde Caixas",
                                              "Endereço:",
                                              "Rua A - Nível 1",
                                              "12-Câmara Fria 12",
                                              "100",
                                              "500",
                                              "1001-Picanha Bovina",
                                              "1",
                                              "Total de caixas do pallet",
                                              "1",
                                              "99",
                                              "1001-Picanha Bovina",
                                              "2",
                                              "1002-Alcatra",
                                              "1",
                                              "Total de caixas do pallet",
                                              "3",
                                              "Total de caixas por Endereço almoxarifado",
                                              "4",
                                              "Total de caixas da câmara",
                                              "5",
                                              "TAVREL Software",
                                              "Usuário:",
                                              "Emissão:",
                                              "15/03/2026 14:30",
                                              "Página:",
                                              "1"};
}

void TestLayouts::pdfReadsLikeTheListing()
{
    QFETCH(bool, analytic);
    QFETCH(QStringList, expected);
    // Chamber 12 chosen: its total shows on both listings.
    tick(true, false, false);
    // With chamber 12 chosen, the grand total equals the chamber's total, 5 boxes and 71,500,
    // which is why these figures appear twice in the analytic list.
    ReportFilters f;
    f.codigo_camara = 12;
    open(analytic, f);
    // The user's name depends on the session, so it cannot stand in the data rows. It is read from
    // the query here and put into the expected texts below.
    const QString user = query->fieldByName(QStringLiteral("P_USUARIO")).asString();
    QVERIFY(!user.isEmpty());

    const ReportDocument doc = generate(layout(analytic));
    // Beside the test program, for a person to look at; one file for each of
    // the program's ctest entries, which run at the same time.
    const QString pdf = QDir(QCoreApplication::applicationDirPath())
                            .filePath(QStringLiteral("relatorio-%1-%2%3.pdf")
                                          .arg(analytic ? QStringLiteral("analitico") : QStringLiteral("sintetico"),
                                               QGuiApplication::platformName(),
                                               ReportFixture::isPostgres() ? QStringLiteral("-pg") : QString()));
    // A file left by an earlier run is removed first, so that a failed write cannot pass by having
    // the old file read.
    QFile::remove(pdf);
    PdfDevice::write(doc, pdf);
    const QString text = runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The user is printed between "Usuário:" and "Emissão:", so the name goes in just before the
    // latter to keep the list in reading order.
    expected.insert(expected.indexOf(QStringLiteral("Emissão:")), user);
    const QString missing = missingInOrder(text, expected);
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("missing in order: ") + missing + QStringLiteral("\n") + text));
}

void TestLayouts::pdfCutsTextsWiderThanTheirColumn()
{
    // A production order whose name is far wider than its column.
    fx->exec(
        QStringLiteral("UPDATE korva_pcp.tabela_pcp SET descricao = 'OP Miúdos e Vísceras Congeladas para Exportação'"
                       " WHERE id_tabela_pcp = 51"));
    open(true, ReportFilters{});
    const ReportDocument doc = generate(layouts->ppRelatorioAna);
    // The short name goes back as soon as the document exists, before any check that could end the
    // test early. The document already holds the long text, so writing the PDF afterwards is not
    // affected.
    fx->exec(QStringLiteral("UPDATE korva_pcp.tabela_pcp SET descricao = 'OP Miúdos' WHERE id_tabela_pcp = 51"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ana.pdf"));
    PdfDevice::write(doc, pdf);
    const QString text = runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});

    // The reader gets what shows: the start of the name, and the rest of the
    // line in its columns on the same line.
    QString line;
    // Box 000107 belongs to production order 51, so its line is the one with the long name.
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("000107"))) line = l;
    // The pattern fixes the part of the name that has to be readable, up to "V", and lets the cut
    // fall anywhere in the word after it, since the exact place depends on the font's widths. The
    // columns after it have to follow on the same line.
    static const QRegularExpression columns(
        QStringLiteral("06/03 08:00 +51-OP Miúdos e V\\S* .*2001-Fígado Bovino +000107 +8,000"));
    QVERIFY2(columns.match(line).hasMatch(), qPrintable(line + QLatin1Char('\n') + text));
    // The end of the name must be missing from the extracted text too, not just hidden on the
    // page; otherwise a reader would find it mixed into the neighbouring columns.
    QVERIFY2(!line.contains(QStringLiteral("Exportação")), qPrintable(line));
}

void TestLayouts::streamedRunWritesTheSameFiles_data()
{
    QTest::addColumn<bool>("analytic");
    QTest::newRow("analytic") << true;
    QTest::newRow("synthetic") << false;
}

// A run for one file reads the rows once, two at a time here, holding only
// a window of them; its file is the one a run that holds every row writes.
void TestLayouts::streamedRunWritesTheSameFiles()
{
    QFETCH(bool, analytic);
    QTemporaryDir dir;
    auto path = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    // Runs one report from opening to closing with its own PalletReport. The fetch window has to
    // be set before open(), and the outputs are written between open() and close(). The streamed
    // argument is the expected behaviour and is not passed on to the report.
    auto run = [&](const report::ReportOutputs &outputs, int window, bool streamed) {
        report::PalletReport report;
        report.Q_Relatorio->setFetchWindow(window);
        report::PalletReportRequest request;
        request.filters.sintetico = !analytic;
        request.outputs = outputs;
        ReportExporter exporter;
        ReportLayout &listing = report.open(request);
        QCOMPARE(report.Q_Relatorio->isUniDirectional(), streamed);
        // The pipeline streams for a PDF or a spreadsheet, which are made from the layout. A CSV
        // run reads its query in one direction as well, yet its pipeline is not set to stream.
        QCOMPARE(report.pp_Relatorio.isStreaming(), streamed && (!outputs.pdf.isEmpty() || !outputs.xlsx.isEmpty()));
        report.writeOutputs(request, listing, exporter);
        report.close();
    };
    // With a window of two rows, groups and totals run across window borders, which is where a
    // streamed run could differ from one that holds all its rows.
    run({path("s.pdf"), {}, {}, {}}, 2, true);
    run({{}, path("s.xlsx"), {}, {}}, 2, true);
    run({{}, {}, {}, path("s.csv")}, 2, true);
    run({path("w.pdf"), path("w.xlsx"), {}, path("w.csv")}, 1000, false); // three files: every row held
    // The moment of printing aside, the same pages.
    auto pdfText = [](const QString &pdf) {
        QStringList lines =
            runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(u'\n');
        // These runs take the print moment from the clock, so the line that carries it may differ
        // between two files and is left out of the comparison.
        lines.removeIf([](const QString &l) { return l.contains(QStringLiteral("Emissão:")); });
        return lines;
    };
    const QStringList whole = pdfText(path("w.pdf"));
    // Makes sure the reference text has real content; otherwise two empty extracts would compare
    // as equal.
    QVERIFY(whole.join(u'\n').contains(QStringLiteral("Total de caixas")));
    QCOMPARE(pdfText(path("s.pdf")), whole);
    QCOMPARE(readAll(path("s.csv")), readAll(path("w.csv")));

    // The preview reads its rows once as well, and its pages are the file's.
    {
        report::PalletReport report;
        report.Q_Relatorio->setFetchWindow(2);
        report::PalletReportRequest request;
        request.filters.sintetico = !analytic;
        ReportLayout &listing = report.open(request);
        // No output is named in this request, and that makes it a preview; it is expected to
        // stream like a run for a single file.
        QVERIFY(report.Q_Relatorio->isUniDirectional());
        QVERIFY(report.pp_Relatorio.isStreaming());
        reporting::PageViewer viewer;
        viewer.setReport(&listing);
        viewer.startGeneration();
        // Finishing the generation ahead of reading the document makes sure all pages are there
        // before they are written and compared.
        viewer.finishGeneration();
        PdfDevice::write(viewer.document(), path("p.pdf"));
        report.close();
        QCOMPARE(pdfText(path("p.pdf")), whole);
    }
    // The spreadsheets are compared by content and not by bytes: for each row its first cell, its
    // outline level and its formulas. The sizes are checked first, since the loop uses one index
    // for both.
    const testing::Sheet a = testing::readSheet(path("s.xlsx")), b = testing::readSheet(path("w.xlsx"));
    QVERIFY2(a.wrong.isEmpty(), qPrintable(a.wrong.join(u'\n')));
    QCOMPARE(a.rows.size(), b.rows.size());
    for (qsizetype i = 0; i < a.rows.size(); ++i) {
        QCOMPARE(a.rows[i].first, b.rows[i].first);
        QCOMPARE(a.rows[i].level, b.rows[i].level);
        QCOMPARE(a.rows[i].formulas, b.rows[i].formulas);
    }
}

// Every total of both listings holds the largest figure a plant reaches
// (999.999.999,999 kg, 99.999.999 boxes) at its size, and, that wide, runs
// into no other text of its band: its caption included.
void TestLayouts::totalsHoldTheLargestFigures()
{
    // This test needs no rows. It works on the layouts as designed and measures texts with the
    // fonts they are drawn in, so it covers each band, including footers that a given filter would
    // not print.
    TextMetrics tm;
    const QString weightFormat = QStringLiteral("#,0.000;-#,0.000");
    int checked = 0;
    for (ReportLayout *r : {&layouts->ppRelatorioAna, &layouts->ppRelatorioSint}) {
        for (Band *band : r->bands()) {
            // Where each text of the band may print: a total over its whole
            // box, a caption that takes its text's width over its text.
            struct Extent {
                QString name;
                double left, right, top, bottom;
            };
            std::vector<Extent> extents;
            for (const auto &e : band->elements()) {
                const auto *t = dynamic_cast<const TextElement *>(e.get());
                if (!t || !t->visible || t->continuationOnly) continue;
                double left = t->left, right = t->left + t->width;
                if (const auto *sum = dynamic_cast<const RunningSum *>(t)) {
                    const bool weight = sum->displayFormat == weightFormat;
                    // The largest value is formatted with the total's own format, because the
                    // separators take width too. A count without a format is measured as plain
                    // digits.
                    const QString largest =
                        weight ? formatFloat(weightFormat, 999999999.999)
                               : (sum->displayFormat.isEmpty() ? QStringLiteral("99999999")
                                                               : formatFloat(sum->displayFormat, 99999999));
                    const double needed = tm.width(drawFont(sum->font), largest);
                    QVERIFY2(needed <= sum->width, qPrintable(QStringLiteral("%1: %2 mm for %3 in %4 mm")
                                                                  .arg(sum->name)
                                                                  .arg(needed)
                                                                  .arg(largest)
                                                                  .arg(sum->width)));
                    ++checked;
                } else if (const auto *l = dynamic_cast<const Label *>(t); l && l->autoSize) {
                    // A caption that sizes itself grows away from its aligned side: a
                    // right-aligned one keeps its right edge and extends to the left, others keep
                    // the left edge. The designed width says nothing about where such a text
                    // prints.
                    const double w = tm.width(drawFont(l->font), l->text);
                    if (l->alignment == Alignment::Right) left = right - w;
                    else right = left + w;
                } else if (t->autoSize) {
                    continue; // its width is its value's
                }
                const double h = tm.lineHeight(drawFont(t->font));
                extents.push_back({t->name, left, right, t->top, t->top + h});
            }
            for (std::size_t i = 0; i < extents.size(); ++i)
                for (std::size_t j = i + 1; j < extents.size(); ++j) {
                    const Extent &a = extents[i], &b = extents[j];
                    // Two rectangles overlap when they do so both across and down. The 0.01 mm of
                    // slack lets texts touch: a caption ending at 179.652 beside a total starting
                    // there is accepted.
                    const bool overlap = a.left < b.right - 0.01 && b.left < a.right - 0.01 && a.top < b.bottom - 0.01
                                         && b.top < a.bottom - 0.01;
                    // Only pairs with at least one total in them are judged; two captions or
                    // values that overlap each other are not this test's concern.
                    QVERIFY2(!overlap
                                 || !(a.name.startsWith(QLatin1String("ppDBCalc"))
                                      || b.name.startsWith(QLatin1String("ppDBCalc"))),
                             qPrintable(QStringLiteral("%1 (%2..%3) and %4 (%5..%6) in %7")
                                            .arg(a.name)
                                            .arg(a.left)
                                            .arg(a.right)
                                            .arg(b.name)
                                            .arg(b.left)
                                            .arg(b.right)
                                            .arg(band->name)));
                }
        }
    }
    // Guards against passing for nothing: if the totals were no longer found as RunningSum
    // elements, the loops above would have nothing to check.
    QVERIFY(checked >= 10);
}

void TestLayouts::largeTotalsReadWhole_data()
{
    QTest::addColumn<double>("weight");
    QTest::newRow("four thousand tonnes") << 4088565.708;
    // Leaves room for the rest of the chamber: the other four boxes weigh 61 kg together, so the
    // total becomes 999.999.061,000 and stays below the 999.999.999,999 that the totals are
    // designed to hold.
    QTest::newRow("the largest") << 999999000.0;
}

// A cold store of thousands of tonnes: its chamber's total and the grand total
// read whole in the document, on the PDF's rendered page and where the page
// painter draws it; no total was shrunk and no figure cut.
void TestLayouts::largeTotalsReadWhole()
{
    QFETCH(double, weight);
    tick(true, false, false);
    fx->exec(QStringLiteral("UPDATE korva_pcp.lote_entrada SET peso = %1 WHERE numero_caixa = '000101'")
                 .arg(weight, 0, 'f', 3));
    // Any failing check below leaves the function at once, so the box's weight is put back by a
    // guard that runs on each way out and not by a last statement.
    const auto restore = qScopeGuard([this] {
        fx->exec(QStringLiteral("UPDATE korva_pcp.lote_entrada SET peso = 10.5 WHERE numero_caixa = '000101'"));
    });
    ReportFilters f;
    f.codigo_camara = 12;
    open(true, f);
    const QString weightFormat = QStringLiteral("#,0.000;-#,0.000");
    // The expected total is added up from the query's rows, independently of the layout's running
    // sums. In the first data row it comes to 4088565.708 + 61, printed as 4.088.626,708.
    double sum = 0;
    for (query->first(); !query->eof(); query->next())
        sum += query->fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat();
    const QString total = formatFloat(weightFormat, sum);
    // Confirms that the changed weight reached the rows; with the usual weights the test would
    // pass without showing anything about large totals.
    QVERIFY2(sum >= 1e6, qPrintable(total));

    QStringList notices;
    // A box of thousands of kilograms may print smaller in its line; a total
    // prints at its size, and no figure is ever cut.
    const TextFitObserver before = setTextFitObserver([&notices](const TextFitNotice &n) {
        // A notice is kept when a figure was cut in any element, or when a total had to be fitted
        // in any way. A box's own weight may therefore be shrunk, but not cut.
        if (n.figure && (n.kind == TextFitNotice::Kind::Cut || n.element.startsWith(QLatin1String("ppDBCalc"))))
            notices << describe(n);
    });
    const ReportDocument doc = generate(layouts->ppRelatorioAna);
    setTextFitObserver(before);
    QVERIFY2(notices.isEmpty(), qPrintable(notices.join(u'\n')));

    // The chamber's footer and the summary close the listing, so both totals are looked for on the
    // last page.
    const Page &last = doc.pages.back();
    for (const char *name : {"ppDBCalcPesoCamaraAna", "ppDBCalcPesoGeralAna"}) {
        const TextItem *t = last.findByName(QString::fromLatin1(name));
        QVERIFY2(t, name);
        QCOMPARE(t->text, total);
        // The item's text alone does not prove that it can be seen. This call and the PDF check
        // below look at the drawn result; each returns an empty text when the total is whole and
        // otherwise a message for the failure.
        const QString painted = testing::paintedWhole(last, *t);
        QVERIFY2(painted.isEmpty(), qPrintable(painted));
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ana.pdf"));
    PdfDevice::write(doc, pdf);
    const QString drawn = testing::pdfWordDrawnWhole(pdf, doc.pageCount(), total);
    QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
}

// The test class is declared in a source file and uses Q_OBJECT, so its generated meta-object code
// is included at the end, after the class is complete.
QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
