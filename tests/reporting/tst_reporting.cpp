// The report engine on small fixtures of the embedded server: the generated
// document (bands, groups, sums, formats, pages), the PDF file as poppler
// reads it, the printer device with its dialog, and the page viewer.
#include "DrawnText.h"
#include "OneTextPage.h"
#include "ReadBack.h"
#include "SampleReport.h"
#include "TestSupport.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "db/DataSource.h"
#include "reporting/Devices.h"
#include "reporting/PackedDocument.h"
#include "reporting/PageViewer.h"
#include "reporting/PrinterDevice.h"
#include "reporting/ReportEngine.h"
#include "reporting/SheetDevice.h"
#include "reporting/TextFit.h"
#include "reporting/TextMetrics.h"
#include "ui/DialogService.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <optional>
#include <set>
#include <string_view>

using namespace korva;
using namespace korva::reporting;

namespace {

const QString kAlias = QStringLiteral("Data_Base");

struct Row {
    Row(const QString &grupo, int sub, const QString &nome, double valor, std::optional<DateTime> dt = std::nullopt,
        const QString &texto = QString())
        : grupo(grupo), sub(sub), nome(nome), valor(valor), dt(dt), texto(texto)
    {}
    QString grupo;
    int sub = 0;
    QString nome;
    double valor = 0;
    std::optional<DateTime> dt;
    QString texto;
};

// Every text of the document in order, page by page.
QStringList allTexts(const ReportDocument &doc)
{
    QStringList out;
    for (const Page &p : doc.pages) out << p.texts();
    return out;
}

// The page (1-based) that holds the text, 0 when none does.
int pageOf(const ReportDocument &doc, const QString &text)
{
    for (const Page &p : doc.pages)
        if (p.findText(text)) return p.number;
    return 0;
}

// Every text the named element printed, page after page.
QStringList textsOf(const ReportDocument &doc, const QString &elementName)
{
    QStringList out;
    for (const Page &p : doc.pages)
        for (const TextItem *t : p.textsByName(elementName)) out << t->text;
    return out;
}

// The text the named element printed on the line of `anchor`, or "<none>".
QString besides(const ReportDocument &doc, const QString &anchor, const QString &elementName)
{
    for (const Page &p : doc.pages) {
        const TextItem *a = p.findText(anchor);
        if (!a) continue;
        for (const TextItem *t : p.textsByName(elementName))
            if (qAbs(t->box.top() - a->box.top()) < 0.01) return t->text;
        return QStringLiteral("<none>");
    }
    return QStringLiteral("<anchor missing>");
}

using korva::testing::FilePrintResponder;
using korva::testing::missingInOrder;
using korva::testing::pdfBookmarks;
using korva::testing::readerComplaints;
using korva::testing::runReader;

} // namespace

class TestReporting : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<testing::TestServer> server;
    std::unique_ptr<db::Query> query;
    DataPipeline pipeline;
    std::unique_ptr<ReportLayout> layout;
    std::shared_ptr<ui::ScriptedResponder> responder;

    void load(const std::vector<Row> &rows)
    {
        db::Query ins;
        ins.setDatabaseName(kAlias);
        ins.setSqlText(QStringLiteral("INSERT INTO T_ROW (ID, GRUPO, SUB, NOME, VALOR, DT, TEXTO)\n"
                                      "VALUES (:id, :grupo, :sub, :nome, :valor, :dt, :texto)"));
        int id = 0;
        for (const Row &r : rows) {
            ins.paramByName(QStringLiteral("id")).setAsInteger(++id);
            ins.paramByName(QStringLiteral("grupo")).setAsString(r.grupo);
            ins.paramByName(QStringLiteral("sub")).setAsInteger(r.sub);
            ins.paramByName(QStringLiteral("nome")).setAsString(r.nome);
            ins.paramByName(QStringLiteral("valor")).setAsFloat(r.valor);
            if (r.dt) ins.paramByName(QStringLiteral("dt")).setAsDateTime(*r.dt);
            else ins.paramByName(QStringLiteral("dt")).clear();
            ins.paramByName(QStringLiteral("texto")).setAsString(r.texto);
            ins.execSQL();
        }
        query->open();
    }
    // A detail band with the name printed at the left.
    Band &nameDetail(double height = 4.0)
    {
        Band &d = layout->detail();
        d.height = height;
        d.addDataText(QStringLiteral("nome"), QStringLiteral("NOME"), 0, 0, 40);
        return d;
    }
    // A small page: 50 mm of printable height, 5 mm header and footer.
    void smallPage()
    {
        layout->pageSetup.paperHeight = 60;
        layout->pageSetup.marginTop = layout->pageSetup.marginBottom = 5;
        Band &h = layout->pageHeader();
        h.height = 5;
        h.addLabel(QStringLiteral("ph"), QStringLiteral("PH"), 0, 0);
        Band &f = layout->pageFooter();
        f.height = 5;
        f.addSystemVariable(QStringLiteral("pageNo"), SystemVariable::Variable::PageNumber, 100, 0, 20);
    }

private slots:
    void init();
    void cleanup();

    void groupBreaksFootersAndSums();
    void keepTogetherMovesGroup_data();
    void keepTogetherMovesGroup();
    void groupHeaderNotLeftAlone();
    void suppressRepeatedAndReprint_data();
    void suppressRepeatedAndReprint();
    void reprintOnNewPage_data();
    void reprintOnNewPage();
    void continuingGroupHeadsTheNextPage_data();
    void continuingGroupHeadsTheNextPage();
    void memoStretchesBand();
    void hiddenElementsAndBands();
    void runSetupKeepsTheLayout();
    void keptGroupMeasuredWithItsOwnDecisions();
    void streamingGivesTheSameReport_data();
    void streamingGivesTheSameReport();
    void displayFormats_data();
    void displayFormats();
    void pageNumberAndPrintDate();
    void autoSizeKeepsAlignedEdge();
    void imageFitting_data();
    void imageFitting();
    void pipelineDoesNotOpenItsQuery();
    void pipelineThroughDataSourceAndUnknownField();
    void deviceTypeNames();
    void pipelineFollowsItsQuerysNewStatement();
    void figureWiderThanItsBoxDrawnWhole();
    void screenShowsThePdfsCut_data();
    void screenShowsThePdfsCut();

    void sampleReportListing();
    void packedPagesReadBackWhole_data();
    void packedPagesReadBackWhole();
    void pdfSameFromOneThreadOrTwo();
    void interleavedGenerationsOfOneLayout();
    void pdfTextAndFonts();
    void pdfKeepsEveryCharacter_data();
    void pdfKeepsEveryCharacter();
    void pdfTakesOddItems();
    void pdfBlendsTranslucentColours();
    void pdfDeviceRefusesUnwritableFile();
    void outlineOfGroups();
    void sheetKeepsGroups();
    void sheetLabelsFollowTheColumns();
    void pdfEmbedsPostScriptOutlines_data();
    void pdfEmbedsPostScriptOutlines();
    void pdfFileCompleteOrAbsent();
    void printerDeviceCancelled();
    void printerDevicePrintsChosenPages();
    void reportPrintFollowsDeviceType();

    void viewerPagingAndStatus();
    void viewerZoom();
    void viewerPrintsShownReport();
};

void TestReporting::init()
{
    server = std::make_unique<testing::TestServer>(testing::ServerSetup().named(kAlias).run(
        {QStringLiteral("CREATE TABLE T_ROW (ID NUMBER, GRUPO VARCHAR2(20), SUB NUMBER, NOME VARCHAR2(40),\n"
                        "  VALOR NUMBER, DT DATE, TEXTO VARCHAR2(4000))")}));
    query = std::make_unique<db::Query>();
    query->setDatabaseName(kAlias);
    query->setSqlText(QStringLiteral("SELECT * FROM T_ROW ORDER BY ID"));
    pipeline.setQuery(query.get());
    pipeline.setStreaming(false);
    layout = std::make_unique<ReportLayout>();
    layout->setDataPipeline(&pipeline);
    responder = std::make_shared<ui::ScriptedResponder>();
    ui::DialogService::instance().setResponder(responder);
}

void TestReporting::cleanup()
{
    layout.reset();
    query.reset();
    server.reset();
    ui::DialogService::instance().setResponder(nullptr);
}

void TestReporting::groupBreaksFootersAndSums()
{
    Group &g = layout->addGroup(QStringLiteral("gGrupo"), QStringLiteral("grupo"));
    Group &s = layout->addGroup(QStringLiteral("gSub"), QStringLiteral("SUB"));
    g.header().height = 4;
    g.header().addLabel(QStringLiteral("hg"), QStringLiteral("HG"), 0, 0);
    g.header().addDataText(QStringLiteral("hgv"), QStringLiteral("GRUPO"), 20, 0, 20);
    s.header().height = 4;
    s.header().addLabel(QStringLiteral("hs"), QStringLiteral("HS"), 0, 0);
    s.header().addDataText(QStringLiteral("hsv"), QStringLiteral("SUB"), 20, 0, 20);
    Band &d = nameDetail();
    d.addRunningSum(QStringLiteral("run"), QStringLiteral("VALOR"), nullptr, 50, 0, 20);
    s.footer().height = 4;
    s.footer().addLabel(QStringLiteral("fs"), QStringLiteral("FS"), 0, 0);
    s.footer().addDataText(QStringLiteral("fsLast"), QStringLiteral("nome"), 20, 0, 20);
    s.footer().addRunningSum(QStringLiteral("fsSum"), QStringLiteral("VALOR"), &s, 50, 0, 20);
    g.footer().height = 4;
    g.footer().addLabel(QStringLiteral("fg"), QStringLiteral("FG"), 0, 0);
    g.footer().addRunningSum(QStringLiteral("fgSum"), QStringLiteral("VALOR"), &g, 50, 0, 20);
    layout->summary().height = 4;
    layout->summary().addLabel(QStringLiteral("tot"), QStringLiteral("TOTAL"), 0, 0);
    layout->summary().addRunningSum(QStringLiteral("totSum"), QStringLiteral("VALOR"), nullptr, 50, 0, 20);
    // The footer's handler sees the query on the group's last record.
    QStringList footerRecords;
    s.footer().beforePrint = [&](const Band &) {
        footerRecords << query->fieldByName(QStringLiteral("NOME")).asString();
        return true;
    };

    load({{"A", 1, "a1", 1}, {"A", 1, "a2", 2}, {"A", 2, "a3", 4}, {"B", 1, "b1", 8}, {"B", 1, "b2", 16.5}});
    const ReportDocument doc = ReportEngine(*layout).generate();

    QCOMPARE(doc.pageCount(), 1);
    const QStringList expected = {"HG", "A",  "HS", "1",    "a1", "1",  "a2",   "3",  "FS",   "a2",    "3",   "HS",
                                  "2",  "a3", "7",  "FS",   "a3", "4",  "FG",   "7",  "HG",   "B",     "HS",  "1",
                                  "b1", "15", "b2", "31,5", "FS", "b2", "24,5", "FG", "24,5", "TOTAL", "31,5"};
    QCOMPARE(allTexts(doc), expected);
    QCOMPARE(footerRecords, QStringList({"a2", "a3", "b2"}));
    // Bands follow each other down the page.
    double lastTop = -1;
    for (const PageItem &item : doc.pages[0].items) {
        const auto &t = std::get<TextItem>(item);
        QVERIFY(t.box.top() >= lastTop - 1e-9);
        lastTop = t.box.top();
    }
    QCOMPARE(doc.pages[0].findText(QStringLiteral("TOTAL"))->box.top(), layout->pageSetup.marginTop + 15 * 4.0);
}

void TestReporting::keepTogetherMovesGroup_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("pageB1");
    QTest::addColumn<int>("pageB3");
    QTest::addColumn<int>("pageC1");
    QTest::addColumn<int>("pages");
    // Group B (20 mm) does not fit in the 15 mm left under group A; group C
    // (65 mm) is taller than a page and is never moved.
    QTest::newRow("kept together") << true << 2 << 2 << 2 << 4;
    QTest::newRow("split") << false << 1 << 2 << 2 << 3;
}

void TestReporting::keepTogetherMovesGroup()
{
    QFETCH(bool, keep);
    smallPage();
    Group &g = layout->addGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
    g.keepTogether = keep;
    g.header().height = 5;
    g.header().addDataText(QStringLiteral("hg"), QStringLiteral("GRUPO"), 0, 0, 20);
    nameDetail(5);
    std::vector<Row> rows;
    for (int i = 1; i <= 4; ++i) rows.push_back({"A", 0, QStringLiteral("a%1").arg(i), 0});
    for (int i = 1; i <= 3; ++i) rows.push_back({"B", 0, QStringLiteral("b%1").arg(i), 0});
    for (int i = 1; i <= 12; ++i) rows.push_back({"C", 0, QStringLiteral("c%1").arg(i), 0});
    load(rows);
    const ReportDocument doc = ReportEngine(*layout).generate();

    QTEST(pageOf(doc, QStringLiteral("b1")), "pageB1");
    QTEST(pageOf(doc, QStringLiteral("B")), "pageB1"); // the header goes with its first line
    QTEST(pageOf(doc, QStringLiteral("b3")), "pageB3");
    QTEST(pageOf(doc, QStringLiteral("c1")), "pageC1");
    QTEST(doc.pageCount(), "pages");
    QCOMPARE(pageOf(doc, QStringLiteral("a4")), 1);
    // Every page has its header and footer, the footer at the page's foot.
    for (const Page &p : doc.pages) {
        QCOMPARE(p.texts().first(), QStringLiteral("PH"));
        QCOMPARE(p.texts().last(), QString::number(p.number));
        QCOMPARE(p.findByName(QStringLiteral("pageNo"))->box.top(), 5.0 + 50.0 - 5.0);
        for (const TextItem *t : p.textsByName(QStringLiteral("nome"))) QVERIFY(t->box.bottom() <= 50.0 + 1e-6);
    }
}

void TestReporting::groupHeaderNotLeftAlone()
{
    // After group A the page has room for B's header but not for its first line.
    smallPage();
    Group &g = layout->addGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
    g.header().height = 5;
    g.header().addDataText(QStringLiteral("hg"), QStringLiteral("GRUPO"), 0, 0, 20);
    nameDetail(5);
    std::vector<Row> rows;
    for (int i = 1; i <= 6; ++i) rows.push_back({"A", 0, QStringLiteral("a%1").arg(i), 0});
    rows.push_back({"B", 0, QStringLiteral("b1"), 0});
    load(rows);
    const ReportDocument doc = ReportEngine(*layout).generate();
    QCOMPARE(pageOf(doc, QStringLiteral("a6")), 1);
    QCOMPARE(pageOf(doc, QStringLiteral("B")), 2);
    QCOMPARE(pageOf(doc, QStringLiteral("b1")), 2);
}

void TestReporting::suppressRepeatedAndReprint_data()
{
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("reprint after group break") << true << QStringList{"10", "<none>", "11", "11", "<none>"};
    QTest::newRow("suppressed across the break") << false << QStringList{"10", "<none>", "11", "<none>", "<none>"};
}

void TestReporting::suppressRepeatedAndReprint()
{
    QFETCH(bool, reprint);
    QFETCH(QStringList, printed);
    Group &g = layout->addGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
    Band &d = nameDetail();
    DataText &sub = d.addDataText(QStringLiteral("sub"), QStringLiteral("SUB"), 50, 0, 10);
    sub.suppressRepeatedValues = true;
    if (reprint) sub.reprintOnGroupBreak = &g;
    load({{"A", 10, "n1", 0}, {"A", 10, "n2", 0}, {"A", 11, "n3", 0}, {"B", 11, "n4", 0}, {"B", 11, "n5", 0}});
    const ReportDocument doc = ReportEngine(*layout).generate();
    QStringList got;
    for (int i = 1; i <= 5; ++i) got << besides(doc, QStringLiteral("n%1").arg(i), QStringLiteral("sub"));
    QCOMPARE(got, printed);
    // A second generation starts afresh.
    const ReportDocument again = ReportEngine(*layout).generate();
    QCOMPARE(besides(again, QStringLiteral("n1"), QStringLiteral("sub")), QStringLiteral("10"));
}

void TestReporting::reprintOnNewPage_data()
{
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<QString>("firstOnPage2");
    QTest::newRow("reprinted on a new page") << true << QStringLiteral("7");
    QTest::newRow("suppressed on a new page") << false << QStringLiteral("<none>");
}

void TestReporting::reprintOnNewPage()
{
    QFETCH(bool, reprint);
    smallPage();
    Band &d = nameDetail(5);
    DataText &sub = d.addDataText(QStringLiteral("sub"), QStringLiteral("SUB"), 50, 0, 10);
    sub.suppressRepeatedValues = true;
    sub.reprintOnNewPage = reprint;
    std::vector<Row> rows;
    for (int i = 1; i <= 10; ++i) rows.push_back({"A", 7, QStringLiteral("n%1").arg(i), 0});
    load(rows);
    const ReportDocument doc = ReportEngine(*layout).generate();
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(pageOf(doc, QStringLiteral("n8")), 1);
    QCOMPARE(pageOf(doc, QStringLiteral("n9")), 2);
    QCOMPARE(besides(doc, QStringLiteral("n1"), QStringLiteral("sub")), QStringLiteral("7"));
    QCOMPARE(besides(doc, QStringLiteral("n2"), QStringLiteral("sub")), QStringLiteral("<none>"));
    QTEST(besides(doc, QStringLiteral("n9"), QStringLiteral("sub")), "firstOnPage2");
    QCOMPARE(besides(doc, QStringLiteral("n10"), QStringLiteral("sub")), QStringLiteral("<none>"));
}

// A group that runs onto the next page has its header printed again at the
// top of that page, below the page header, with its continuation-only
// elements; a group that starts on a page has its header once, without them.
// Sums count each record once.
void TestReporting::continuingGroupHeadsTheNextPage_data()
{
    QTest::addColumn<bool>("reprint");
    QTest::newRow("reprinted") << true;
    QTest::newRow("not asked for") << false;
}

void TestReporting::continuingGroupHeadsTheNextPage()
{
    QFETCH(bool, reprint);
    smallPage();
    nameDetail(5);
    Group &g = layout->addGroup(QStringLiteral("grupo"), QStringLiteral("GRUPO"));
    g.reprintHeaderOnNewPage = reprint;
    Band &h = g.header();
    h.height = 5;
    h.addDataText(QStringLiteral("grupoNome"), QStringLiteral("GRUPO"), 0, 0, 30);
    h.addLabel(QStringLiteral("continua"), QStringLiteral("(continuação)"), 40, 0).continuationOnly = true;
    Band &f = g.footer();
    f.height = 5;
    f.addRunningSum(QStringLiteral("soma"), QStringLiteral("VALOR"), &g, 60, 0, 20);
    // Group A: 12 rows over two pages; group B: 2 rows, starting on page 2.
    std::vector<Row> rows;
    for (int i = 1; i <= 12; ++i) rows.push_back({"A", 0, QStringLiteral("a%1").arg(i), 1});
    for (int i = 1; i <= 2; ++i) rows.push_back({"B", 0, QStringLiteral("b%1").arg(i), 10});
    load(rows);
    const ReportDocument doc = ReportEngine(*layout).generate();
    QVERIFY(doc.pageCount() >= 2);
    const int page2 = pageOf(doc, QStringLiteral("a12"));
    QVERIFY(page2 > 1);
    const Page &p = doc.pages.at(std::size_t(page2 - 1));
    const auto headers = p.textsByName(QStringLiteral("grupoNome"));
    const auto continued = p.textsByName(QStringLiteral("continua"));
    if (reprint) {
        // Right under the page header (5 mm), before the first detail line of the page.
        QVERIFY(!headers.empty() && headers.front()->text == u"A");
        QCOMPARE(continued.size(), std::size_t(1));
        QCOMPARE(continued.front()->box.top(), headers.front()->box.top());
        QVERIFY(headers.front()->box.top() < p.textsByName(QStringLiteral("nome")).front()->box.top());
    } else {
        QVERIFY(continued.empty());
    }
    // Once for each page A continues on; group B, which starts after A, has
    // its header once and is never said to continue.
    QCOMPARE(textsOf(doc, QStringLiteral("continua")).size(), reprint ? page2 - 1 : 0);
    QCOMPARE(textsOf(doc, QStringLiteral("grupoNome")).count(QStringLiteral("B")), 1);
    QCOMPARE(textsOf(doc, QStringLiteral("grupoNome")).count(QStringLiteral("A")), reprint ? page2 : 1);
    QCOMPARE(textsOf(doc, QStringLiteral("soma")), (QStringList{QStringLiteral("12"), QStringLiteral("20")}));
}

void TestReporting::memoStretchesBand()
{
    Band &d = nameDetail(4.0);
    Memo &memo = d.add<Memo>(QStringLiteral("memo"));
    memo.fieldName = QStringLiteral("TEXTO");
    memo.setBounds(50, 0.5, 40, 3.5);
    memo.font = Font::arial(8);
    const QString longText =
        QStringLiteral("Lançamento contábil sem contrapartida: a conta 1.1.2.01 não aceita lançamentos a crédito "
                       "no período 03/2026, verifique o plano de contas e o cadastro do evento antes de reprocessar "
                       "o documento de origem número 123456.");
    load({{"A", 0, "first", 0, std::nullopt, longText}, {"A", 0, "second", 0, std::nullopt, QStringLiteral("curto")}});
    const ReportDocument doc = ReportEngine(*layout).generate();
    const Page &page = doc.pages.at(0);
    const auto lines = page.textsByName(QStringLiteral("memo"));
    TextMetrics tm;
    const DrawFont font = drawFont(memo.font);
    QVERIFY(lines.size() >= 5);
    QStringList firstMemo;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const TextItem *t = lines[i];
        QVERIFY2(tm.width(font, t->text) <= 40.0 + 1e-6, qPrintable(t->text));
        firstMemo << t->text;
    }
    // Wrapped at blanks: joined again with one blank the lines give the text
    // back, so nothing was lost and no word was broken.
    QCOMPARE(firstMemo.join(QLatin1Char(' ')), longText);
    // Each line took every word that fits: the next line's first word would not.
    for (qsizetype i = 0; i + 1 < firstMemo.size(); ++i) {
        QVERIFY2(!firstMemo[i].startsWith(QLatin1Char(' ')) && !firstMemo[i].endsWith(QLatin1Char(' ')),
                 qPrintable(firstMemo[i]));
        const QString longer = firstMemo[i] + QLatin1Char(' ') + firstMemo[i + 1].section(QLatin1Char(' '), 0, 0);
        QVERIFY2(tm.width(font, longer) > 40.0, qPrintable(longer));
    }
    QCOMPARE(lines.back()->text, QStringLiteral("curto"));
    // The band grew to hold every line; the next record starts below it.
    const double lh = tm.lineHeight(font);
    const double top1 = page.findText(QStringLiteral("first"))->box.top();
    const double top2 = page.findText(QStringLiteral("second"))->box.top();
    QVERIFY(qAbs(top2 - top1 - (0.5 + (lines.size() - 1) * lh)) < 1e-6);
    QVERIFY(top2 - top1 > 4.0 * 3);
    // A short memo keeps the band's own height.
    QCOMPARE(page.findText(QStringLiteral("curto"))->box.top(), top2 + 0.5);
}

void TestReporting::hiddenElementsAndBands()
{
    layout->pageHeader().height = 5;
    layout->pageHeader().addLabel(QStringLiteral("ph"), QStringLiteral("PAGE HEADER"), 0, 0);
    layout->pageHeader().visible = false;
    Group &g = layout->addGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
    Band &d = nameDetail();
    d.addLabel(QStringLiteral("hidden"), QStringLiteral("HIDDEN"), 50, 0).visible = false;
    d.addDataText(QStringLiteral("valor"), QStringLiteral("VALOR"), 80, 0, 20);
    Band &f = g.footer();
    f.height = 4;
    f.addLabel(QStringLiteral("fg"), QStringLiteral("FOOTER"), 0, 0);
    f.addRunningSum(QStringLiteral("fgSum"), QStringLiteral("VALOR"), &g, 50, 0, 20);
    // The footer prints only for groups whose last value is positive; the
    // detail of the second record does not print.
    f.beforePrint = [&](const Band &) { return query->fieldByName(QStringLiteral("VALOR")).asFloat() > 0; };
    d.beforePrint = [&](const Band &) { return query->recNo() != 2; };
    load({{"A", 0, "a1", 1}, {"A", 0, "a2", 2}, {"B", 0, "b1", -3}, {"C", 0, "c1", 5}});
    const ReportDocument doc = ReportEngine(*layout).generate();
    QCOMPARE(allTexts(doc), QStringList({"a1", "1", "FOOTER", "3", "b1", "-3", "c1", "5", "FOOTER", "5"}));
    // The layout is as designed after the run.
    QVERIFY(f.visible && d.visible);
    // Hidden bands take no room: the first line is at the top of the page.
    QCOMPARE(doc.pages[0].findText(QStringLiteral("a1"))->box.top(), layout->pageSetup.marginTop);
}

void TestReporting::runSetupKeepsTheLayout()
{
    nameDetail();
    Label &l = layout->pageHeader().addLabel(QStringLiteral("lbl"), QStringLiteral("Período"), 0, 0);
    Image &logo = layout->pageHeader().add<Image>(QStringLiteral("logo"));
    logo.setBounds(50, 0, 10, 5);
    layout->pageHeader().height = 5;
    layout->info.title = QStringLiteral("Desenho");
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    layout->beforePrint = [&](const ReportLayout &r, RunSetup &run) {
        run.setText(*r.element<Label>(QStringLiteral("lbl")), QStringLiteral("01/03/2024 a 05/03/2024"));
        run.setPicture(logo, picture);
        run.info.title = QStringLiteral("Esta execução");
    };
    load({{"A", 0, "a1", 1}});
    ReportDocument doc = ReportEngine(*layout).generate();
    QCOMPARE(doc.pages[0].findByName(QStringLiteral("lbl"))->text, QStringLiteral("01/03/2024 a 05/03/2024"));
    auto logoDrawn = [](const Page &page) {
        for (const PageItem &item : page.items)
            if (const auto *i = std::get_if<ImageItem>(&item); i && i->name == u"logo") return i->image.size();
        return QSize();
    };
    QCOMPARE(logoDrawn(doc.pages[0]), QSize(8, 4));
    QCOMPARE(doc.info.title, QStringLiteral("Esta execução"));
    // The run's texts, picture and description were the run's: the layout is as designed.
    QCOMPARE(l.text, QStringLiteral("Período"));
    QVERIFY(logo.picture.isNull());
    QCOMPARE(layout->info.title, QStringLiteral("Desenho"));
    layout->beforePrint = nullptr;
    doc = ReportEngine(*layout).generate();
    QCOMPARE(doc.pages[0].findByName(QStringLiteral("lbl"))->text, QStringLiteral("Período"));
    QVERIFY(logoDrawn(doc.pages[0]).isEmpty());
}

// A group kept together is measured with the decisions its own records give
// its bands, not with what the last band printed decided.
void TestReporting::keptGroupMeasuredWithItsOwnDecisions()
{
    smallPage(); // 40 mm of body
    nameDetail(4);
    Group &g = layout->addGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
    g.keepTogether = true;
    Band &f = g.footer();
    f.height = 8;
    f.addLabel(QStringLiteral("fg"), QStringLiteral("FG"), 0, 0);
    f.beforePrint = [&](const Band &) { return query->fieldByName(QStringLiteral("GRUPO")).asString() == u"B"; };
    std::vector<Row> rows;
    for (int i = 1; i <= 5; ++i) rows.push_back({"A", 0, QStringLiteral("a%1").arg(i), 0}); // 20 mm, no footer
    for (int i = 1; i <= 4; ++i) rows.push_back({"B", 0, QStringLiteral("b%1").arg(i), 0}); // 16 mm + 8 mm footer
    load(rows);
    const ReportDocument doc = ReportEngine(*layout).generate();
    QCOMPARE(doc.pageCount(), 2);
    // B and its footer do not fit the 20 mm left under A: all of B starts the next page.
    QVERIFY(!doc.pages[0].findText(QStringLiteral("b1")));
    QVERIFY(!doc.pages[0].findText(QStringLiteral("FG")));
    for (const char *text : {"b1", "b4", "FG"}) QVERIFY2(doc.pages[1].findText(QString::fromLatin1(text)), text);
}

void TestReporting::streamingGivesTheSameReport_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("perGroup");
    QTest::newRow("3000 rows in groups kept together") << 300 << 10;
    QTest::newRow("groups longer than a page") << 3 << 45;
}

// Streaming, the pipeline reads the rows once and holds only what the page
// being made needs, and the document is the one the rows held whole give:
// groups kept together, their footers decided record by record, suppressed
// repeats, running sums and continuation headings alike.
void TestReporting::streamingGivesTheSameReport()
{
    QFETCH(int, groups);
    QFETCH(int, perGroup);
    smallPage(); // 40 mm of body: 10 lines
    Band &d = nameDetail(4);
    d.addDataText(QStringLiteral("sub"), QStringLiteral("SUB"), 45, 0, 10).suppressRepeatedValues = true;
    d.addRunningSum(QStringLiteral("run"), QStringLiteral("VALOR"), nullptr, 60, 0, 20);
    Group &g = layout->addGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
    g.keepTogether = true;
    g.reprintHeaderOnNewPage = true;
    g.header().height = 4;
    g.header().addDataText(QStringLiteral("hg"), QStringLiteral("GRUPO"), 0, 0, 30);
    g.header().addLabel(QStringLiteral("cont"), QStringLiteral("(continuação)"), 40, 0).continuationOnly = true;
    Band &f = g.footer();
    f.height = 6;
    f.addRunningSum(QStringLiteral("fgSum"), QStringLiteral("VALOR"), &g, 50, 0, 20);
    // Only groups whose last value is odd get a footer.
    f.beforePrint = [&](const Band &) { return int(pipeline.value(QStringLiteral("VALOR")).toDouble()) % 2 == 1; };
    int mostHeld = 0;
    d.beforePrint = [&](const Band &) {
        mostHeld = std::max(mostHeld, pipeline.heldRecords());
        return true;
    };
    std::vector<Row> rows;
    for (int k = 0; k < groups; ++k)
        for (int i = 0; i < perGroup + k % 3; ++i)
            rows.push_back({QStringLiteral("G%1").arg(k, 4, 10, QLatin1Char('0')), i / 4,
                            QStringLiteral("n%1-%2").arg(k).arg(i), double(k + i)});
    load(rows);
    const ReportDocument whole = ReportEngine(*layout).generate();

    QVERIFY(whole.pageCount() > groups * perGroup / 10);

    // Over the rows held (the cursor left at the end by the run above), then
    // over the query read forward a few rows a window, twice: a report made
    // again from a forward-only query runs its statement again.
    pipeline.setStreaming(true);
    for (const char *run : {"held rows", "forward-only", "forward-only again"}) {
        if (run == std::string_view("forward-only")) {
            query->close();
            query->setUniDirectional(true);
            query->setFetchWindow(7);
            query->open();
        }
        const ReportDocument streamed = ReportEngine(*layout).generate();
        QVERIFY2(streamed.pageCount() == whole.pageCount(), run);
        for (int p = 0; p < whole.pageCount(); ++p) {
            const std::vector<PageItem> &a = whole.pages[std::size_t(p)].items,
                                        &b = streamed.pages[std::size_t(p)].items;
            QVERIFY2(b.size() == a.size(), run);
            for (std::size_t i = 0; i < a.size(); ++i) {
                const auto *ta = std::get_if<TextItem>(&a[i]), *tb = std::get_if<TextItem>(&b[i]);
                QCOMPARE(bool(tb), bool(ta));
                if (!ta) continue;
                QCOMPARE(tb->text, ta->text);
                QCOMPARE(tb->box, ta->box);
            }
        }
    }
    // A page's worth of records and the group measured ahead, not the report.
    QVERIFY2(mostHeld > 0 && mostHeld <= 30, qPrintable(QString::number(mostHeld)));
}

void TestReporting::displayFormats_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("expected");
    const QString w = QStringLiteral("#,0.000;-#,0.000");
    QTest::newRow("weight") << "VALOR" << w << 1234.5 << "1.234,500";
    QTest::newRow("negative weight") << "VALOR" << w << -1.0 << "-1,000";
    QTest::newRow("zero weight") << "VALOR" << w << 0.0 << "0,000";
    QTest::newRow("millions, rounded") << "VALOR" << w << 1234567.8915 << "1.234.567,892";
    QTest::newRow("count") << "VALOR"
                           << "0;-0" << 3.0 << "3";
    QTest::newRow("negative count") << "VALOR"
                                    << "0;-0" << -3.0 << "-3";
    QTest::newRow("count rounded") << "VALOR"
                                   << "0;-0" << 2.5 << "3";
    QTest::newRow("negative rounding to zero") << "VALOR"
                                               << "0;-0" << -0.4 << "0";
    QTest::newRow("plain number") << "VALOR"
                                  << "" << 12.5 << "12,5";
    // Dates: the day is 05/03/2026 14:07:09.
    QTest::newRow("day and time") << "DT"
                                  << "dd/mm hh:mm" << 0.0 << "05/03 14:07";
    QTest::newRow("date") << "DT"
                          << "dd/mm/yyyy" << 0.0 << "05/03/2026";
    QTest::newRow("date and time") << "DT"
                                   << "dd/mm/yyyy hh:mm" << 0.0 << "05/03/2026 14:07";
    QTest::newRow("plain date-time") << "DT"
                                     << "" << 0.0 << "05/03/2026 14:07:09";
    QTest::newRow("text ignores format") << "NOME"
                                         << "0;-0" << 0.0 << "Caixa 1";
}

void TestReporting::displayFormats()
{
    QFETCH(QString, field);
    QFETCH(QString, format);
    QFETCH(double, number);
    layout->detail().height = 4;
    layout->detail().addDataText(QStringLiteral("v"), field, 0, 0, 30, Font(), Alignment::Right, format);
    layout->detail().addRunningSum(QStringLiteral("sum"), QStringLiteral("VALOR"), nullptr, 40, 0, 30, Font(),
                                   Alignment::Right, format);
    load(
        {{"A", 0, "Caixa 1", number, DateTime::fromDateTime(2026, 3, 5, 14, 7, 9)}, {"A", 0, "Nulo", 0, std::nullopt}});
    const ReportDocument doc = ReportEngine(*layout).generate();
    const auto texts = doc.pages[0].textsByName(QStringLiteral("v"));
    QCOMPARE(int(texts.size()), 2);
    QTEST(texts[0]->text, "expected");
    if (field == QLatin1String("VALOR")) QCOMPARE(doc.pages[0].findByName(QStringLiteral("sum"))->text, texts[0]->text);
    if (field == QLatin1String("DT")) QCOMPARE(texts[1]->text, QString()); // null prints nothing
}

void TestReporting::pageNumberAndPrintDate()
{
    smallPage();
    Band &f = layout->pageFooter();
    f.addSystemVariable(QStringLiteral("issued"), SystemVariable::Variable::DateTime, 0, 0, 40);
    nameDetail(5);
    std::vector<Row> rows;
    for (int i = 1; i <= 20; ++i) rows.push_back({"A", 0, QStringLiteral("n%1").arg(i), 0});
    load(rows);
    ReportEngine engine(*layout);
    engine.setPrintDateTime(DateTime::fromDateTime(2026, 3, 5, 14, 7, 0));
    const ReportDocument doc = engine.generate();
    QCOMPARE(doc.pageCount(), 3); // 8 lines a page
    for (const Page &p : doc.pages) {
        QCOMPARE(p.findByName(QStringLiteral("pageNo"))->text, QString::number(p.number));
        QCOMPARE(p.findByName(QStringLiteral("issued"))->text, QStringLiteral("05/03/2026 14:07"));
    }
    QCOMPARE(pageOf(doc, QStringLiteral("n17")), 3);
    // Without a fixed moment the clock is printed.
    const QString before = formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm"), DateTime::now());
    const ReportDocument live = ReportEngine(*layout).generate();
    const QString after = formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm"), DateTime::now());
    const QString issued = live.pages[0].findByName(QStringLiteral("issued"))->text;
    QVERIFY2(issued == before || issued == after, qPrintable(issued));
}

void TestReporting::autoSizeKeepsAlignedEdge()
{
    Band &d = layout->detail();
    d.height = 4;
    Label &right = d.addLabel(QStringLiteral("right"), QStringLiteral("Total de caixas:"), 100, 0, Font::arial(8, true),
                              Alignment::Right, 30);
    right.autoSize = true;
    d.addLabel(QStringLiteral("grow"), QStringLiteral("Câmara"), 1.058, 0, Font::arial(8)); // no width: grows
    d.addLabel(QStringLiteral("fixed"), QStringLiteral("Peso"), 150, 0, Font::arial(8), Alignment::Right, 16.139);
    const ReportDocument doc = ReportEngine(*layout).generate(); // no data: the bands without records
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.pages[0].texts().isEmpty()); // no records: no detail

    load({{"A", 0, "x", 0}});
    const ReportDocument one = ReportEngine(*layout).generate();
    TextMetrics tm;
    const double m = layout->pageSetup.marginLeft;
    const TextItem *r = one.pages[0].findByName(QStringLiteral("right"));
    QVERIFY(qAbs(r->box.right() - (m + 130)) < 1e-9);
    QVERIFY(qAbs(r->box.width() - tm.width(r->font, r->text)) < 1e-9);
    const TextItem *g = one.pages[0].findByName(QStringLiteral("grow"));
    QCOMPARE(g->box.left(), m + 1.058);
    QVERIFY(qAbs(g->box.width() - tm.width(g->font, QStringLiteral("Câmara"))) < 1e-9);
    const TextItem *f = one.pages[0].findByName(QStringLiteral("fixed"));
    QCOMPARE(f->box, QRectF(m + 150, layout->pageSetup.marginTop, 16.139, f->box.height()));
    QCOMPARE(f->alignment, Alignment::Right);
    QCOMPARE(f->font.family, QStringLiteral("Liberation Sans"));
}

void TestReporting::imageFitting_data()
{
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<bool>("center");
    QTest::addColumn<QRectF>("box"); // relative to the element, mm
    // A 10 x 5 mm picture in a 40 x 10 mm box.
    QTest::newRow("natural size") << false << false << false << QRectF(0, 0, 10, 5);
    QTest::newRow("natural size, centred") << false << false << true << QRectF(15, 2.5, 10, 5);
    QTest::newRow("stretched") << true << false << false << QRectF(0, 0, 40, 10);
    QTest::newRow("stretched, aspect kept") << true << true << false << QRectF(0, 0, 20, 10);
    QTest::newRow("stretched, aspect kept, centred") << true << true << true << QRectF(10, 0, 20, 10);
}

void TestReporting::imageFitting()
{
    QFETCH(bool, stretch);
    QFETCH(bool, keepAspect);
    QFETCH(bool, center);
    QFETCH(QRectF, box);
    QImage pic(100, 50, QImage::Format_RGB32);
    pic.fill(Qt::red);
    pic.setDotsPerMeterX(10000); // 10 dots a millimetre
    pic.setDotsPerMeterY(10000);
    Band &h = layout->pageHeader();
    h.height = 12;
    Image &img = h.add<Image>(QStringLiteral("logo"));
    img.setBounds(2, 1, 40, 10);
    img.picture = pic;
    img.stretch = stretch;
    img.keepAspect = keepAspect;
    img.center = center;
    const ReportDocument doc = ReportEngine(*layout).generate();
    const auto *item = std::get_if<ImageItem>(&doc.pages[0].items.at(0));
    QVERIFY(item);
    const QPointF origin(layout->pageSetup.marginLeft + 2, layout->pageSetup.marginTop + 1);
    const QRectF got = item->box.translated(-origin);
    QVERIFY2(
        qAbs(got.left() - box.left()) < 1e-9 && qAbs(got.top() - box.top()) < 1e-9
            && qAbs(got.width() - box.width()) < 1e-9 && qAbs(got.height() - box.height()) < 1e-9,
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
    QCOMPARE(item->clip, QRectF(origin, QSizeF(40, 10)));
}

void TestReporting::pipelineDoesNotOpenItsQuery()
{
    Group &g = layout->addGroup(QStringLiteral("g"), QStringLiteral("GRUPO"));
    g.header().height = 4;
    g.header().addDataText(QStringLiteral("hg"), QStringLiteral("GRUPO"), 0, 0, 20);
    nameDetail();
    layout->pageHeader().height = 5;
    layout->pageHeader().addLabel(QStringLiteral("ph"), QStringLiteral("Cabeçalho"), 0, 0);
    load({{"A", 0, "a1", 1}});
    query->close();
    QCOMPARE(pipeline.recordCount(), 0);
    const ReportDocument doc = ReportEngine(*layout).generate();
    QVERIFY(!query->isActive());
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.pages[0].texts(), QStringList{QStringLiteral("Cabeçalho")});
}

void TestReporting::pipelineThroughDataSourceAndUnknownField()
{
    db::DataSource source;
    source.setDataSet(query.get());
    DataPipeline viaSource(&source);
    layout->setDataPipeline(&viaSource);
    Band &d = layout->detail();
    d.height = 4;
    d.addDataText(QStringLiteral("n"), QStringLiteral("nOmE"), 0, 0, 30); // any case
    load({{"A", 0, "a1", 1}, {"A", 0, "a2", 2}});
    QCOMPARE(viaSource.recordCount(), 2);
    const ReportDocument doc = ReportEngine(*layout).generate();
    QCOMPARE(doc.pages[0].texts(), QStringList({"a1", "a2"}));
    QCOMPARE(viaSource.value(QStringLiteral("Valor")).toDouble(), 2.0); // left on the last record

    d.addDataText(QStringLiteral("bad"), QStringLiteral("NAO_EXISTE"), 40, 0, 30);
    try {
        ReportEngine(*layout).generate();
        QFAIL("an unknown field must raise");
    } catch (const EDatabaseError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("NAO_EXISTE")), qPrintable(e.message()));
    }
}

void TestReporting::deviceTypeNames()
{
    QCOMPARE(deviceTypeFromName(QStringLiteral("Screen")), DeviceType::Screen);
    QCOMPARE(deviceTypeFromName(QStringLiteral("printer")), DeviceType::Printer);
    QCOMPARE(deviceTypeFromName(QStringLiteral("PDFFile")), DeviceType::PdfFile);
    QCOMPARE(deviceTypeName(DeviceType::PdfFile), QStringLiteral("PDFFile"));
    QVERIFY_THROWS_EXCEPTION(Exception, deviceTypeFromName(QStringLiteral("Fax")));
    layout->setDeviceType(QStringLiteral("PRINTER"));
    QCOMPARE(layout->output.deviceType, DeviceType::Printer);
}

// One query given another statement between two runs, as a window that
// switches listings does: the second run reads its fields by the new
// statement's columns.
void TestReporting::pipelineFollowsItsQuerysNewStatement()
{
    load(
        {Row(QStringLiteral("A"), 1, QStringLiteral("Ana"), 5), Row(QStringLiteral("B"), 2, QStringLiteral("Bia"), 7)});
    Band &d = nameDetail();
    d.addDataText(QStringLiteral("valor"), QStringLiteral("VALOR"), 50, 0, 20);
    QCOMPARE(textsOf(ReportEngine(*layout).generate(), QStringLiteral("nome")), QStringList({"Ana", "Bia"}));
    query->close();
    query->setSqlText(QStringLiteral("SELECT VALOR, NOME, GRUPO FROM T_ROW ORDER BY ID"));
    query->open();
    const ReportDocument doc = ReportEngine(*layout).generate();
    QCOMPARE(textsOf(doc, QStringLiteral("nome")), QStringList({"Ana", "Bia"}));
    QCOMPARE(textsOf(doc, QStringLiteral("valor")), QStringList({"5", "7"}));
}

// A number wider than its box is drawn whole, smaller, on the PDF and where
// the page painter draws it (screen, printer); a text is cut at its box. Both
// are told to the fit observer.
void TestReporting::figureWiderThanItsBoxDrawnWhole()
{
    load({Row(QStringLiteral("A"), 1, QStringLiteral("Frigorífico Central do Vale"), 4088565.708)});
    const QString weight = QStringLiteral("#,0.000;-#,0.000");
    Band &d = nameDetail();
    static_cast<DataText &>(*d.elements().front()).width = 8;
    d.addDataText(QStringLiteral("valor"), QStringLiteral("VALOR"), 50, 0, 12, Font::arial(8), Alignment::Right,
                  weight);
    layout->summary().height = 5;
    layout->summary().addRunningSum(QStringLiteral("total"), QStringLiteral("VALOR"), nullptr, 50, 0, 12,
                                    Font::arial(8, true), Alignment::Right, weight);
    QStringList notices;
    const TextFitObserver before = setTextFitObserver([&notices](const TextFitNotice &n) {
        notices << QStringLiteral("%1 %2 %3")
                       .arg(n.element,
                            n.kind == TextFitNotice::Kind::Cut ? QStringLiteral("cut") : QStringLiteral("shrunk"),
                            n.figure ? QStringLiteral("figure") : QStringLiteral("text"));
    });
    const ReportDocument doc = ReportEngine(*layout).generate();
    setTextFitObserver(before);
    QCOMPARE(notices, QStringList({"nome cut text", "valor shrunk figure", "total shrunk figure"}));

    const QString figure = formatFloat(weight, 4088565.708);
    const Page &page = doc.pages.at(0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("figura.pdf"));
    PdfDevice::write(doc, pdf);
    for (const char *name : {"valor", "total"}) {
        const TextItem *t = page.findByName(QString::fromLatin1(name));
        QVERIFY(t);
        QCOMPARE(t->text, figure);
        QVERIFY2(t->font.size < 8 && TextMetrics().width(t->font, t->text) <= t->box.width(),
                 qPrintable(QString::number(t->font.size)));
        const QString painted = testing::paintedWhole(page, *t);
        QVERIFY2(painted.isEmpty(), qPrintable(painted));
    }
    const QString drawn = testing::pdfWordDrawnWhole(pdf, 1, figure);
    QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
}

// How a text wider than its box is drawn is decided once, as the page is
// made: the screen (the page painter, which the printer uses too) shows the
// same characters of it as the PDF, where the PDF shows them. A text is cut
// (its box ends three quarters into the character after the cut, so a screen
// that drew more of it would show it), a figure is shrunk.
void TestReporting::screenShowsThePdfsCut_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("width"); // mm; 0: the text's cut box
    const QString weight = QStringLiteral("#,0.000;-#,0.000");
    QTest::newRow("text cut") << "NOME" << QString() << int(Alignment::Left) << 0.0;
    QTest::newRow("figure shrunk, right") << "VALOR" << weight << int(Alignment::Right) << 12.0;
    QTest::newRow("figure shrunk, centred") << "VALOR" << weight << int(Alignment::Center) << 10.0;
    QTest::newRow("date shrunk") << "DT" << QStringLiteral("dd/mm/yyyy hh:mm") << int(Alignment::Left) << 15.0;
}

void TestReporting::screenShowsThePdfsCut()
{
    QFETCH(QString, field);
    QFETCH(QString, format);
    QFETCH(int, alignment);
    QFETCH(double, width);
    const QString name = QStringLiteral("Frigorífico Central do Vale");
    constexpr int kept = 14; // "Frigorífico Ce"
    if (width == 0) {
        TextMetrics tm;
        const DrawFont font = drawFont(Font());
        width = tm.width(font, name.left(kept)) + 0.75 * tm.width(font, name.mid(kept, 1));
    }
    load({Row(QStringLiteral("A"), 1, name, 4088565.708, DateTime::fromDateTime(2026, 3, 5, 14, 7, 0))});
    layout->pageSetup.paperWidth = 100;
    layout->pageSetup.paperHeight = 30;
    Band &d = layout->detail();
    d.height = 5;
    d.addDataText(QStringLiteral("alvo"), field, 20, 0, width, Font(), Alignment(alignment), format);
    const ReportDocument doc = ReportEngine(*layout).generate();
    const Page &page = doc.pages.at(0);
    const TextItem *t = page.findByName(QStringLiteral("alvo"));
    QVERIFY(t && t->cut);
    const bool figure = field != u"NOME";
    // Decided as the page was made: the figure whole in a smaller size, the text cut.
    QCOMPARE(t->cut->clipped, !figure);
    QCOMPARE(t->cut->length, figure ? t->text.size() : qsizetype(kept));
    QCOMPARE(t->font.size < Font().size, figure);
    const QString shown = t->text.left(t->cut->length);

    // The PDF: its text is what is shown, and where.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("corte.pdf"));
    PdfDevice::write(doc, pdf);
    QStringList words;
    QRectF drawn; // in points
    for (const testing::PdfWord &w : testing::pdfWords(pdf)) {
        words << w.text;
        drawn |= w.box;
    }
    QCOMPARE(words.join(u' '), shown.simplified());

    // The screen: the ink on the text's line begins and ends where the PDF's
    // characters do, within half a character; the line is looked at well
    // beyond the box, so that nothing drawn past it goes unseen.
    const double dotsPerMm = 300 / 25.4;
    const QImage image = testing::paintedPage(page, dotsPerMm);
    const double perPoint = dotsPerMm * kMmPerPoint;
    const QRectF word(drawn.topLeft() * perPoint, drawn.size() * perPoint);
    const QRect line = QRectF(QPointF(0, word.top() + word.height() * 0.2),
                              QPointF(image.width() - 1, word.bottom() - word.height() * 0.2))
                           .toAlignedRect();
    const QRect ink = testing::inkBox(image, line, testing::isDark);
    QVERIFY(!ink.isEmpty());
    const double character = word.width() / shown.size();
    const QString where = QStringLiteral("ink %1..%2, the PDF's \"%3\" %4..%5 (px)")
                              .arg(ink.left())
                              .arg(ink.right())
                              .arg(shown)
                              .arg(word.left())
                              .arg(word.right());
    QVERIFY2(qAbs(ink.left() - word.left()) <= character / 2, qPrintable(where));
    QVERIFY2(qAbs(ink.right() - word.right()) <= character / 2, qPrintable(where));
}

// The sample listing: page header, chamber and pallet groups with running
// sums, the pallet printed once per pallet, grand totals and page footers.
void TestReporting::sampleReportListing()
{
    testing::SampleData data(160, QStringLiteral("Amostra"));
    testing::SampleReport sample(QStringLiteral("Amostra"));
    sample.open();
    ReportEngine engine(sample.layout);
    engine.setPrintDateTime(DateTime::fromDateTime(2026, 3, 5, 14, 7, 0));
    const ReportDocument doc = engine.generate();
    QVERIFY(doc.pageCount() >= 2);

    // Every page carries the header and the footer with its number.
    for (const Page &p : doc.pages) {
        QVERIFY(p.findText(QStringLiteral("Relação de Caixas por Câmara e Pallet")));
        QCOMPARE(p.findByName(QStringLiteral("ppPagina"))->text, QString::number(p.number));
        QCOMPARE(p.findByName(QStringLiteral("ppEmissao"))->text, QStringLiteral("05/03/2026 14:07"));
    }
    // Walk the rows: pallet sums and chamber sums as the listing prints them,
    // chambers in the order the query returns them.
    db::Query &q = sample.query;
    std::map<double, std::pair<int, double>> pallets;
    std::vector<std::pair<QString, std::pair<int, double>>> chambers;
    int rows = 0;
    for (q.first(); !q.eof(); q.next()) {
        ++rows;
        auto &p = pallets[q.fieldByName(QStringLiteral("ID_PALLET")).asFloat()];
        const QString chamber = q.fieldByName(QStringLiteral("CAMARA")).asString();
        if (chambers.empty() || chambers.back().first != chamber) chambers.push_back({chamber, {0, 0.0}});
        auto &c = chambers.back().second;
        const int n = q.fieldByName(QStringLiteral("QUANTIDADE_CAIXA")).asInteger();
        const double w = q.fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat();
        p.first += n;
        p.second += w;
        c.first += n;
        c.second += w;
    }
    QCOMPARE(rows, 160);
    QVERIFY(chambers.size() >= 2);
    QStringList palletTotals, palletCounts, chamberTotals, chamberCounts, palletNumbers;
    int details = 0;
    for (const Page &p : doc.pages) {
        for (const TextItem *t : p.textsByName(QStringLiteral("ppPesoPallet"))) palletTotals << t->text;
        for (const TextItem *t : p.textsByName(QStringLiteral("ppQtdePallet"))) palletCounts << t->text;
        for (const TextItem *t : p.textsByName(QStringLiteral("ppPesoCamara"))) chamberTotals << t->text;
        for (const TextItem *t : p.textsByName(QStringLiteral("ppQtdeCamara"))) chamberCounts << t->text;
        for (const TextItem *t : p.textsByName(QStringLiteral("ppPallet"))) palletNumbers << t->text;
        details += int(p.textsByName(QStringLiteral("ppCaixa")).size());
    }
    QCOMPARE(details, 160);
    const QString weight = QStringLiteral("#,0.000;-#,0.000");
    QStringList expectedPallets, expectedPalletCounts, expectedChambers, expectedChamberCounts;
    for (const auto &[id, sum] : pallets) {
        expectedPallets << formatFloat(weight, sum.second);
        expectedPalletCounts << QString::number(sum.first);
    }
    for (const auto &[name, sum] : chambers) {
        expectedChambers << formatFloat(weight, sum.second);
        expectedChamberCounts << QString::number(sum.first);
    }
    QCOMPARE(palletTotals, expectedPallets);
    QCOMPARE(palletCounts, expectedPalletCounts);
    QCOMPARE(chamberTotals, expectedChambers);
    QCOMPARE(chamberCounts, expectedChamberCounts);
    // The pallet number is printed once per pallet, and again at the top of a page.
    QStringList collapsed;
    for (const QString &n : palletNumbers)
        if (collapsed.isEmpty() || collapsed.last() != n) collapsed << n;
    QStringList expectedIds;
    for (const auto &[id, sum] : pallets) expectedIds << QString::number(id);
    QCOMPARE(collapsed, expectedIds);
    QVERIFY(palletNumbers.size() - collapsed.size() < doc.pageCount());
    const Page &last = doc.pages.back();
    QCOMPARE(last.findByName(QStringLiteral("ppQtdeGeral"))->text, QString::number(data.totalBoxes()));
    QCOMPARE(last.findByName(QStringLiteral("ppPesoGeral"))->text,
             formatFloat(QStringLiteral("#,0.000;-#,0.000"), data.totalWeight()));
    // Pallets are kept together: each one's boxes stand on a single page.
    std::map<QString, std::set<int>> palletPages;
    for (const Page &p : doc.pages) {
        QString current;
        for (const PageItem &item : p.items) {
            const auto *t = std::get_if<TextItem>(&item);
            if (t && t->name == QLatin1String("ppPallet")) current = t->text;
            if (t && t->name == QLatin1String("ppCaixa")) {
                QVERIFY(!current.isEmpty());
                palletPages[current].insert(p.number);
            }
        }
    }
    QCOMPARE(int(palletPages.size()), int(pallets.size()));
    for (const auto &[id, pages] : palletPages) QVERIFY2(pages.size() == 1, qPrintable(id));

    // Rendered to PDF and PNG pages beside the test program, for a person to look at.
    // One folder a platform: the off-screen and the X server runs go in parallel.
    const QString dir = QStringLiteral(KORVA_REPORTING_OUT_DIR "/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    const QString pdf = dir + QStringLiteral("/sample_report.pdf");
    QFile::remove(pdf);
    PdfDevice::write(doc, pdf);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    for (const QString &old : QDir(dir).entryList({QStringLiteral("sample_report-*.png")}))
        QFile::remove(dir + QLatin1Char('/') + old);
    runReader(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-png"), pdf,
                                           dir + QStringLiteral("/sample_report")});
    QCOMPARE(QDir(dir).entryList({QStringLiteral("sample_report-*.png")}).size(), doc.pageCount());
}

// Two runs of one layout under way at once (a preview generated in slices and
// an export), stepped in turn: each gives the pages of a run on its own, and
// handlers see their own run's sums and records.
// Everything an item holds, to compare items of two documents.
static QString describe(const PageItem &item)
{
    auto rect = [](const QRectF &r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    auto color = [](const QColor &c) { return c.isValid() ? c.name(QColor::HexArgb) : QStringLiteral("none"); };
    if (const auto *t = std::get_if<TextItem>(&item))
        return QStringLiteral("T %1 [%2] %3 %4 %5%6 %7 %8 %9")
            .arg(rect(t->box), t->text, t->font.family)
            .arg(t->font.size)
            .arg(t->font.bold)
            .arg(t->font.italic)
            .arg(color(t->color))
            .arg(int(t->alignment))
            .arg(t->name);
    if (const auto *l = std::get_if<LineItem>(&item))
        return QStringLiteral("L %1,%2 %3,%4 %5 %6 %7")
            .arg(l->from.x())
            .arg(l->from.y())
            .arg(l->to.x())
            .arg(l->to.y())
            .arg(l->weight)
            .arg(color(l->color), l->name);
    if (const auto *r = std::get_if<RectItem>(&item))
        return QStringLiteral("R %1 %2 %3 %4 %5 %6")
            .arg(rect(r->box), color(r->fill))
            .arg(r->border)
            .arg(color(r->borderColor))
            .arg(r->borderWeight)
            .arg(r->name);
    const auto &i = std::get<ImageItem>(item);
    return QStringLiteral("I %1 %2 %3 %4").arg(rect(i.box), rect(i.clip)).arg(i.image.cacheKey()).arg(i.name);
}

// The preview keeps its pages packed: read back, in any order, each page is
// the page the engine made, item for item.
// Held in memory, moved to the file page by page, or a few pages at a time.
void TestReporting::packedPagesReadBackWhole_data()
{
    QTest::addColumn<int>("memoryLimit");
    QTest::addColumn<bool>("inFile");
    QTest::newRow("in memory") << (64 << 20) << false;
    QTest::newRow("every page to the file") << 0 << true;
    QTest::newRow("a few pages a write") << 6000 << true;
}

void TestReporting::packedPagesReadBackWhole()
{
    QFETCH(int, memoryLimit);
    QFETCH(bool, inFile);
    testing::SampleData data(1200, QStringLiteral("Amostra"));
    testing::SampleReport sample(QStringLiteral("Amostra"));
    sample.open();
    // Items of every kind: a picture, a shape without fill, texts the packing must keep.
    Band &header = sample.layout.pageHeader();
    QImage picture(6, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    Image &logo = header.add<Image>(QStringLiteral("logo"));
    logo.setBounds(150, 0, 10, 5);
    logo.picture = picture;
    header.addShape(QStringLiteral("frame"), 100, 0, 20, 5, QColor(), true);
    header.addLabel(QStringLiteral("odd"), QStringLiteral("Ação ✓ 😀 \"x\""), 0, 0);
    header.addLabel(QStringLiteral("empty"), QString(), 60, 0);
    ReportEngine engine(sample.layout);
    engine.setPrintDateTime(DateTime::fromDateTime(2026, 3, 5, 14, 7, 0));
    const ReportDocument whole = engine.generate();
    PackedDocument packed;
    packed.setMemoryLimit(std::size_t(memoryLimit));
    engine.generate(packed);
    QVERIFY(packed.pages.empty());
    QCOMPARE(packed.bytesInFile() > 0, inFile);
    if (inFile) QVERIFY(packed.packedBytes() < std::size_t(memoryLimit) + 8000 + packed.pageCount() * 200);
    QCOMPARE(packed.pageCount(), whole.pageCount());
    QVERIFY(whole.pageCount() > 10); // more than the pages kept unpacked
    QCOMPARE(packed.outline, whole.outline);
    QCOMPARE(packed.info.title, whole.info.title);
    std::vector<int> order;
    for (int i = 0; i < whole.pageCount(); ++i) order.push_back(i);
    for (int i = whole.pageCount(); i-- > 0;) order.push_back(i);
    for (const int i : order) {
        const Page &a = whole.pages[std::size_t(i)];
        const Page &b = packed.pageAt(i);
        QCOMPARE(b.number, a.number);
        QCOMPARE(b.width, a.width);
        QCOMPARE(b.height, a.height);
        QCOMPARE(b.items.size(), a.items.size());
        for (std::size_t k = 0; k < a.items.size(); ++k) QCOMPARE(describe(b.items[k]), describe(a.items[k]));
    }
    QVERIFY(packed.pageAt(0).findText(QStringLiteral("Ação ✓ 😀 \"x\"")));
}

// The PDF file is the same, byte for byte but for the moment it was made,
// whether its pages are written while the next are made or after them.
void TestReporting::pdfSameFromOneThreadOrTwo()
{
    testing::SampleData data(600, QStringLiteral("Amostra"));
    testing::SampleReport sample(QStringLiteral("Amostra"));
    sample.open();
    QTemporaryDir tmp;
    auto write = [&](bool background) {
        const QString file = tmp.filePath(background ? QStringLiteral("two.pdf") : QStringLiteral("one.pdf"));
        ReportEngine engine(sample.layout);
        engine.setPrintDateTime(DateTime::fromDateTime(2026, 3, 5, 14, 7, 0));
        PdfDevice device(file);
        device.setWritesInBackground(background);
        engine.generate(device);
        QByteArray bytes = testing::readAll(file);
        const qsizetype at = bytes.indexOf("/CreationDate (D:");
        if (at >= 0) bytes.remove(at, 31); // the name and its 14 digits
        return bytes;
    };
    const QByteArray one = write(false), two = write(true);
    QVERIFY(one.size() > 20000);
    QVERIFY(one == two);
    QVERIFY(runReader(QStringLiteral("pdfinfo"), {tmp.filePath(QStringLiteral("two.pdf"))})
                .contains(QStringLiteral("Pages:")));
}

void TestReporting::interleavedGenerationsOfOneLayout()
{
    testing::SampleData data(160, QStringLiteral("Amostra"));
    testing::SampleReport sample(QStringLiteral("Amostra"));
    sample.open();
    const auto *palletWeight = sample.layout.element<RunningSum>(QStringLiteral("ppPesoPallet"));
    QVERIFY(palletWeight);
    // What the pallet footer's handler sees, per run.
    std::map<const ReportGeneration *, QStringList> seen;
    const ReportGeneration *outside = ReportGeneration::current();
    sample.pallet->footer().beforePrint = [&](const Band &) {
        const ReportGeneration *g = ReportGeneration::current();
        seen[g] << QStringLiteral("%1=%2").arg(
            sample.query.fieldByName(QStringLiteral("ID_PALLET")).asString(),
            formatFloat(QStringLiteral("#,0.000;-#,0.000"), g ? g->runningSum(*palletWeight) : -1));
        return true;
    };
    ReportEngine engine(sample.layout);
    engine.setPrintDateTime(DateTime::fromDateTime(2026, 3, 5, 14, 7, 0));
    const ReportDocument alone = engine.generate();
    QVERIFY(alone.pageCount() >= 4);
    const QStringList aloneSeen = seen.begin()->second;
    QCOMPARE(int(seen.size()), 1);
    seen.clear();

    ReportDocument a, b;
    const auto runA = engine.start(a);
    QVERIFY(runA->nextPage()); // A is a page ahead
    const auto runB = engine.start(b);
    QCOMPARE(runA->pagesFinished(), 1);
    QCOMPARE(runB->pagesFinished(), 0);
    while (!runA->finished() || !runB->finished()) {
        if (!runB->finished()) runB->nextPage();
        if (!runA->finished()) runA->nextPage();
    }
    QCOMPARE(runA->recordsRead(), 160);
    QCOMPARE(runB->recordsRead(), 160);
    QCOMPARE(runA->pagesFinished(), alone.pageCount());
    for (const ReportDocument *doc : {&a, &b}) {
        QCOMPARE(doc->pageCount(), alone.pageCount());
        for (int i = 0; i < alone.pageCount(); ++i) QCOMPARE(doc->pages[i].texts(), alone.pages[i].texts());
    }
    QCOMPARE(seen[runA.get()], aloneSeen);
    QCOMPARE(seen[runB.get()], aloneSeen);
    QCOMPARE(ReportGeneration::current(), outside);
    QVERIFY(!outside);
    // The running sums of the finished runs: the grand totals.
    const auto *grand = sample.layout.element<RunningSum>(QStringLiteral("ppQtdeGeral"));
    QCOMPARE(runB->runningSum(*grand), double(data.totalBoxes()));
}

void TestReporting::pdfTextAndFonts()
{
    testing::SampleData data(40, QStringLiteral("Amostra"));
    testing::SampleReport sample(QStringLiteral("Amostra"));
    sample.open();
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("listagem.pdf"));
    sample.layout.setDeviceType(DeviceType::PdfFile);
    sample.layout.output.outputFileName = pdf;
    QVERIFY(sample.layout.print());
    QVERIFY(responder->records.empty());

    const QString text = runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    sample.query.first();
    const QString firstChamber = sample.query.fieldByName(QStringLiteral("CAMARA")).asString();
    const QString firstProduct = sample.query.fieldByName(QStringLiteral("PRODUTO")).asString();
    const QString firstWeight = formatFloat(QStringLiteral("#,0.000;-#,0.000"),
                                            sample.query.fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat());
    const QString missing = missingInOrder(
        text, {QStringLiteral("Relação de Caixas por Câmara e Pallet"), QStringLiteral("Empresa:"),
               QStringLiteral("Frigorífico Korva Ltda"), QStringLiteral("Pallet"), QStringLiteral("Produto"),
               QStringLiteral("Peso Líquido"), QStringLiteral("Câmara:"), firstChamber, firstProduct, firstWeight,
               QStringLiteral("Total do pallet:"), QStringLiteral("Total da câmara:"), QStringLiteral("Total Geral:"),
               QString::number(data.totalBoxes()), formatFloat(QStringLiteral("#,0.000;-#,0.000"), data.totalWeight()),
               QStringLiteral("KORVA Sistemas Corporativos"), QStringLiteral("Página:")});
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("missing in order: ") + missing + QStringLiteral("\n") + text.left(3000)));

    // Every face is embedded; Arial was drawn in Liberation Sans.
    const QStringList fonts = runReader(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(fonts.size() >= 3, qPrintable(fonts.join('\n')));
    bool liberation = false;
    for (const QString &line : fonts.mid(2)) {
        liberation = liberation || line.contains(QStringLiteral("LiberationSans"));
        // columns: name type encoding emb sub uni object ID
        const QStringList cols = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QVERIFY2(cols.size() >= 6 && cols.at(cols.size() - 5) == QLatin1String("yes"), qPrintable(line));
    }
    QVERIFY2(liberation, qPrintable(fonts.join('\n')));

    // The logo keeps its transparency: an image with its soft mask.
    const QString images = runReader(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY2(images.contains(QRegularExpression(QStringLiteral("\\bimage\\b"))), qPrintable(images));
    QVERIFY2(images.contains(QRegularExpression(QStringLiteral("\\bsmask\\b"))), qPrintable(images));
    QCOMPARE(readerComplaints(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("30"), pdf, tmp.filePath(QStringLiteral("page"))}),
             QString());
}

// Texts come back from the file as they were written, whatever the face and
// style, through the map from glyphs to characters each embedded subset holds.
void TestReporting::pdfKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("text");
    // In Liberation Sans, E, F, y and * are glyphs 0x28, 0x29, 0x5C and 0x0D,
    // bytes a PDF string must escape.
    QTest::newRow("accents") << "Liberation Sans" << false << false << "Câmara Fria — Ação, Coxão (Embalagem *y*)";
    QTest::newRow("bold symbols") << "Liberation Sans" << true << false << "Peso: 1.234,567 kg € ½ ° “ok”";
    QTest::newRow("italic") << "Liberation Serif" << false << true << "Produção São João ü ß Ω";
    QTest::newRow("bold italic mono") << "Liberation Mono" << true << true << "PALLET-0042 [x] {y} <z>";
    QTest::newRow("face lacking the style") << "DejaVu Sans Mono" << false << true << "Oblíqua quando falta";
    QTest::newRow("outside the basic plane") << "DejaVu Sans" << false << false << "Etiqueta 𝔸 fim";
}

void TestReporting::pdfKeepsEveryCharacter()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, text);
    ReportDocument doc;
    doc.documentName = QStringLiteral("Caracteres");
    Page page;
    page.number = 1;
    page.width = 210;
    page.height = 297;
    TextItem item;
    item.box = QRectF(10, 10, 190, 8);
    item.text = text;
    item.font = DrawFont{family, 10, bold, italic};
    page.items.push_back(item);
    // The same text once more, cut to a narrow box, and in another colour.
    item.box = QRectF(10, 30, 15, 8);
    item.color = QColor(0, 45, 98);
    page.items.push_back(item);
    doc.pages.push_back(page);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("caracteres.pdf"));
    PdfDevice::write(doc, pdf);

    QCOMPARE(readerComplaints(QStringLiteral("pdfinfo"), {pdf}), QString());
    const QStringList lines =
        runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join('\n')));
    QCOMPARE(lines.at(0).trimmed(), text);
    // The cut copy: a start of the text, at least its first letter.
    const QString cut = lines.at(1).trimmed();
    QVERIFY2(!cut.isEmpty() && text.startsWith(cut) && cut.size() < text.size(), qPrintable(cut));
    // One face, embedded as a subset of the glyphs drawn: far smaller than the font.
    const QStringList fonts = runReader(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(fonts.size(), 3);
    QVERIFY2(fonts.at(2).contains(
                 QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+ +CID TrueType +Identity-H +yes yes yes"))),
             qPrintable(fonts.at(2)));
    QVERIFY2(QFileInfo(pdf).size() < 40000, qPrintable(QString::number(QFileInfo(pdf).size())));
    QVERIFY(runReader(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Caracteres")));
}

// Items no layout should make still give a file every reader takes.
void TestReporting::pdfTakesOddItems()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ReportDocument doc;
    Page page;
    page.number = 1;
    page.width = 210;
    page.height = 297;
    const DrawFont font{QStringLiteral("Liberation Sans"), 9, false, false};
    page.items.push_back(TextItem{QRectF(nan, 10, 50, 5), QStringLiteral("sem posição"), font, {}, {}, {}});
    page.items.push_back(TextItem{QRectF(10, 1e300, 50, 5), QStringLiteral("longe"), font, {}, {}, {}});
    page.items.push_back(TextItem{QRectF(10, 20, 50, 5), QString(), font, {}, {}, {}});
    page.items.push_back(TextItem{QRectF(10, 30, 50, 5), QStringLiteral("日本"), font, {}, {}, {}}); // no such glyphs
    page.items.push_back(LineItem{QPointF(0, inf), QPointF(nan, 5), nan, QColor(), {}});
    page.items.push_back(RectItem{QRectF(10, 40, -5, 0), QColor(255, 0, 0, 128), true, QColor(), -1, {}});
    page.items.push_back(ImageItem{QRectF(10, 50, 0, 0), QRectF(), QImage(), {}});
    page.items.push_back(TextItem{QRectF(10, 60, 50, 5), QStringLiteral("legível"), font, {}, {}, {}});
    doc.pages.push_back(page);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("estranho.pdf"));
    PdfDevice::write(doc, pdf);
    QCOMPARE(readerComplaints(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("20"), pdf, tmp.filePath(QStringLiteral("page"))}),
             QString());
    QVERIFY(runReader(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("legível")));
}

// A translucent fill lets the page show through, and the next opaque one does not.
void TestReporting::pdfBlendsTranslucentColours()
{
    ReportDocument doc;
    Page page;
    page.number = 1;
    page.width = 100;
    page.height = 100;
    page.items.push_back(RectItem{QRectF(10, 10, 30, 30), QColor(255, 0, 0, 128), false, QColor(), 0, {}});
    page.items.push_back(RectItem{QRectF(60, 10, 30, 30), QColor(0, 0, 255), false, QColor(), 0, {}});
    doc.pages.push_back(page);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("cores.pdf"));
    PdfDevice::write(doc, pdf);
    // 25.4 dots a inch: one pixel a millimetre.
    QCOMPARE(readerComplaints(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("25.4"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), pdf, tmp.filePath(QStringLiteral("cores"))}),
             QString());
    const QImage picture(tmp.filePath(QStringLiteral("cores.png")));
    QVERIFY(picture.width() >= 100 && picture.height() >= 100);
    const QColor translucent = picture.pixelColor(25, 25);
    QCOMPARE(translucent.red(), 255);
    QVERIFY2(qAbs(translucent.green() - 127) <= 2 && qAbs(translucent.blue() - 127) <= 2,
             qPrintable(translucent.name()));
    QCOMPARE(picture.pixelColor(75, 25), QColor(0, 0, 255));
    QCOMPARE(picture.pixelColor(50, 70), QColor(Qt::white));
}

void TestReporting::pdfDeviceRefusesUnwritableFile()
{
    nameDetail();
    load({{"A", 0, "a1", 1}});
    PdfDevice device(QStringLiteral("/nonexistent-folder/x/out.pdf"));
    QVERIFY_THROWS_EXCEPTION(Exception, ReportEngine(*layout).generate(device));
    PdfDevice unnamed{QString()};
    QVERIFY_THROWS_EXCEPTION(Exception, ReportEngine(*layout).generate(unnamed));
}

// The file appears only whole: a generation that fails on a later page leaves
// no file and no temporary file, and an older file of that name untouched.
// Groups that name an outline entry: one entry each time they start, nested
// by group, pointing at the heading (or, for a group without one, at its
// first line), on whatever page that went to. The PDF file carries them as
// bookmarks that qpdf reads back, and says what the report is.
void TestReporting::outlineOfGroups()
{
    smallPage();
    Group &g = layout->addGroup(QStringLiteral("gGrupo"), QStringLiteral("GRUPO"));
    Group &s = layout->addGroup(QStringLiteral("gSub"), QStringLiteral("SUB"));
    layout->addGroup(QStringLiteral("gNome"), QStringLiteral("NOME")); // makes no entries
    g.outlineField = QStringLiteral("grupo");
    g.outlineTitle = QStringLiteral("Grupo %1");
    s.outlineField = QStringLiteral("SUB");
    g.header().height = 6;
    g.header().addDataText(QStringLiteral("hgv"), QStringLiteral("GRUPO"), 0, 1, 20);
    nameDetail(4);
    std::vector<Row> rows;
    const std::pair<const char *, int> subs[] = {{"A", 1}, {"A", 2}, {"B", 1}, {"B", 3}, {"C", 7}};
    for (const auto &[grupo, sub] : subs)
        for (int i = 1; i <= 4; ++i)
            rows.push_back({QString::fromLatin1(grupo), sub, QStringLiteral("%1%2-%3").arg(grupo).arg(sub).arg(i), 1});
    load(rows);
    layout->info = {QStringLiteral("Relação de Teste"), QStringLiteral("MARIA"), QStringLiteral("Grupo: A a C")};
    const ReportDocument doc = ReportEngine(*layout).generate();
    QVERIFY(doc.pageCount() >= 3);

    // Where the band of each heading and first line went: its text's place
    // less the text's offset in the band.
    auto place = [&](const QString &elementName, const QString &text, double offset) -> std::pair<int, double> {
        for (const Page &p : doc.pages)
            for (const TextItem *t : p.textsByName(elementName))
                if (t->text == text) return {p.number, t->box.top() - offset};
        return {0, 0};
    };
    std::vector<OutlineEntry> expected;
    QString lastGroup;
    for (const auto &[grupo, sub] : subs) {
        const QString name = QString::fromLatin1(grupo);
        if (name != lastGroup) {
            const auto [page, top] = place(QStringLiteral("hgv"), name, 1);
            expected.push_back({0, QStringLiteral("Grupo ") + name, page, top});
            lastGroup = name;
        }
        const auto [page, top] = place(QStringLiteral("nome"), QStringLiteral("%1%2-1").arg(name).arg(sub), 0);
        expected.push_back({1, QString::number(sub), page, top});
    }
    QCOMPARE(doc.outline.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(doc.outline[i].level, expected[i].level);
        QCOMPARE(doc.outline[i].title, expected[i].title);
        QCOMPARE(doc.outline[i].page, expected[i].page);
        QVERIFY2(qAbs(doc.outline[i].top - expected[i].top) < 1e-6, qPrintable(expected[i].title));
    }
    QVERIFY(std::any_of(doc.outline.begin(), doc.outline.end(), [](const OutlineEntry &e) { return e.page > 1; }));

    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("marcadores.pdf"));
    layout->setDeviceType(DeviceType::PdfFile);
    layout->output.outputFileName = pdf;
    QVERIFY(layout->print());
    QCOMPARE(readerComplaints(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}), QString());
    const std::vector<testing::PdfBookmark> marks = pdfBookmarks(pdf);
    QCOMPARE(marks.size(), expected.size());
    const double pageHeight = layout->pageSetup.pageHeight() * 72 / 25.4;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(marks[i].level, expected[i].level);
        QCOMPARE(marks[i].title, expected[i].title);
        QCOMPARE(marks[i].page, expected[i].page);
        QVERIFY2(qAbs(marks[i].top - (pageHeight - expected[i].top * 72 / 25.4)) < 0.01, qPrintable(marks[i].title));
    }
    const QString info = runReader(QStringLiteral("pdfinfo"), {pdf});
    for (const char *line : {"Title:\\s+Relação de Teste", "Author:\\s+MARIA", "Subject:\\s+Grupo: A a C"})
        QVERIFY2(info.contains(QRegularExpression(QString::fromUtf8(line))), qPrintable(info));

    // Without the outline the file has no bookmarks.
    layout->output.pdfOutline = false;
    QVERIFY(layout->print());
    QVERIFY(pdfBookmarks(pdf).empty());
}

// The sheet device follows the bands as they print: a heading row for each
// group header (or outline title), the detail lines, a SUBTOTAL row for each
// footer printed (not for one its handler hides), the grand total; each at
// its group's outline level. openpyxl reads it back.
void TestReporting::sheetKeepsGroups()
{
    Group &g = layout->addGroup(QStringLiteral("gGrupo"), QStringLiteral("GRUPO"));
    Group &s = layout->addGroup(QStringLiteral("gSub"), QStringLiteral("SUB"));
    s.outlineField = QStringLiteral("SUB");
    s.outlineTitle = QStringLiteral("Sub %1");
    g.header().height = 4;
    g.header().addLabel(QStringLiteral("hg"), QStringLiteral("HG"), 0, 0);
    g.header().addDataText(QStringLiteral("hgv"), QStringLiteral("GRUPO"), 20, 0, 20);
    Band &d = nameDetail();
    d.addDataText(QStringLiteral("valor"), QStringLiteral("VALOR"), 50, 0, 20).displayFormat =
        QStringLiteral("#,0.000;-#,0.000");
    s.footer().height = 4;
    s.footer().addLabel(QStringLiteral("fs"), QStringLiteral("FS"), 0, 0);
    s.footer().addRunningSum(QStringLiteral("fsSum"), QStringLiteral("VALOR"), &s, 50, 0, 20);
    g.footer().height = 4;
    g.footer().addLabel(QStringLiteral("fg"), QStringLiteral("FG"), 0, 0);
    g.footer().addRunningSum(QStringLiteral("fgSum"), QStringLiteral("VALOR"), &g, 50, 0, 20);
    g.footer().beforePrint = [&](const Band &) {
        return query->fieldByName(QStringLiteral("GRUPO")).asString() == u"A";
    };
    layout->summary().height = 4;
    layout->summary().addLabel(QStringLiteral("tot"), QStringLiteral("TOTAL"), 0, 0);
    layout->summary().addRunningSum(QStringLiteral("totSum"), QStringLiteral("VALOR"), nullptr, 50, 0, 20);
    load({{"A", 1, "a1", 1}, {"A", 1, "a2", 2}, {"A", 2, "a3", 4}, {"B", 1, "b1", 8}, {"B", 1, "b2", 16.5}});

    QTemporaryDir tmp;
    const QString xlsx = tmp.filePath(QStringLiteral("grupos.xlsx"));
    SheetDevice sheet(xlsx, QStringLiteral("Lista"), {{QStringLiteral("nome"), QStringLiteral("Nome")}});
    ReportEngine(*layout).generate(sheet);
    const testing::Sheet read = testing::readSheet(xlsx);
    QVERIFY2(read.wrong.isEmpty(), qPrintable(read.wrong.join('\n')));
    QCOMPARE(read.freeze, QStringLiteral("A2"));
    QCOMPARE(read.filter, QStringLiteral("A1:B16"));
    // level, first cell, second cell (formula or value), the value it shows
    const QStringList expected = {
        "0|Nome|VALOR|nan",
        "0|HG A||nan",
        "1|Sub 1||nan",
        "2|a1|1|1",
        "2|a2|2|2",
        "1|FS|=SUBTOTAL(9,B4:B5)|3",
        "1|Sub 2||nan",
        "2|a3|4|4",
        "1|FS|=SUBTOTAL(9,B8:B8)|4",
        "0|FG|=SUBTOTAL(9,B3:B9)|7",
        "0|HG B||nan",
        "1|Sub 1||nan",
        "2|b1|8|8",
        "2|b2|16.5|16.5",
        "1|FS|=SUBTOTAL(9,B13:B14)|24.5",
        "0|TOTAL|=SUBTOTAL(9,B2:B15)|31.5",
    };
    QStringList rows;
    for (const testing::SheetRow &r : read.rows)
        rows << QStringLiteral("%1|%2|%3|%4").arg(r.level).arg(r.first, r.formulas.value(1)).arg(r.shown.value(1));
    QCOMPARE(rows, expected);
}

// A subtotal or total row is labelled by its band's captions in the order of
// the columns of the sums they stand before, not in their order on the page:
// the first caption's sum (of a field no detail column shows) has its column
// at the right. As in the listings, each caption is right-aligned in a wide
// box that ends just before its sum, the second's reaching back over the
// first sum.
void TestReporting::sheetLabelsFollowTheColumns()
{
    Group &g = layout->addGroup(QStringLiteral("gGrupo"), QStringLiteral("GRUPO"));
    nameDetail().addDataText(QStringLiteral("valor"), QStringLiteral("VALOR"), 80, 0, 20);
    auto totals = [](Band &band, const QString &of, Group *group) {
        band.height = 4;
        band.addLabel(QStringLiteral("lSub") + of, QStringLiteral("Sub ") + of + QLatin1Char(':'), 0, 0, Font(),
                      Alignment::Right, 25);
        band.addRunningSum(QStringLiteral("sSub") + of, QStringLiteral("SUB"), group, 27, 0, 10);
        band.addLabel(QStringLiteral("lValor") + of, QStringLiteral("Valor ") + of + QLatin1Char(':'), 8, 0, Font(),
                      Alignment::Right, 70);
        band.addRunningSum(QStringLiteral("sValor") + of, QStringLiteral("VALOR"), group, 80, 0, 20);
    };
    totals(g.footer(), QStringLiteral("do grupo"), &g);
    totals(layout->summary(), QStringLiteral("geral"), nullptr);
    load({{"A", 1, "a1", 1}, {"A", 2, "a2", 2}, {"B", 3, "b1", 4}});

    QTemporaryDir tmp;
    const QString xlsx = tmp.filePath(QStringLiteral("rotulos.xlsx"));
    SheetDevice sheet(
        xlsx, QStringLiteral("Lista"),
        {{QStringLiteral("NOME"), QStringLiteral("Nome")}, {QStringLiteral("VALOR"), QStringLiteral("Valor")}});
    ReportEngine(*layout).generate(sheet);
    const testing::Sheet read = testing::readSheet(xlsx);
    QVERIFY2(read.wrong.isEmpty(), qPrintable(read.wrong.join('\n')));
    QStringList rows;
    for (const testing::SheetRow &r : read.rows) rows << r.formulas.join(QLatin1Char('|'));
    const QStringList expected = {
        "Nome|Valor|SUB",
        "a1|1|1",
        "a2|2|2",
        "Valor do grupo: / Sub do grupo:|=SUBTOTAL(9,B2:B3)|=SUBTOTAL(9,C2:C3)",
        "b1|4|3",
        "Valor do grupo: / Sub do grupo:|=SUBTOTAL(9,B5:B5)|=SUBTOTAL(9,C5:C5)",
        "Valor geral: / Sub geral:|=SUBTOTAL(9,B2:B6)|=SUBTOTAL(9,C2:C6)",
    };
    QCOMPARE(rows, expected);
}

// Faces with PostScript outlines (what "Courier" and "Times" are drawn in
// where the URW faces are installed) go in as OpenType programs, in a file
// that says it is PDF 1.6; TrueType faces keep the file at 1.4. Every reader
// takes the file without a word and gives the text back.
void TestReporting::pdfEmbedsPostScriptOutlines_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("fontType");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("Courier") << "Courier" << false << "CID Type 0C (OT)" << QByteArray("%PDF-1.6");
    QTest::newRow("Times bold") << "Times" << true << "CID Type 0C (OT)" << QByteArray("%PDF-1.6");
    QTest::newRow("Arial") << "Arial" << false << "CID TrueType" << QByteArray("%PDF-1.4");
}

void TestReporting::pdfEmbedsPostScriptOutlines()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, fontType);
    QFETCH(QByteArray, header);
    const QString text = QStringLiteral("Câmara Fria — Pallet 0042 (Coxão) 1.234,567 kg");
    const ReportDocument doc = testing::oneTextPage(text, DrawFont{family, 10, bold, false});
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("fonte.pdf"));
    PdfDevice::write(doc, pdf);

    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(8), header);
    QCOMPARE(readerComplaints(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}), QString());
    QCOMPARE(readerComplaints(QStringLiteral("pdffonts"), {pdf}), QString());
    QCOMPARE(readerComplaints(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}), QString());
    const QStringList fonts = runReader(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(fonts.size(), 3);
    QVERIFY2(fonts.at(2).contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+ +")
                                                     + QRegularExpression::escape(fontType)
                                                     + QStringLiteral(" +Identity-H +yes yes yes"))),
             qPrintable(fonts.at(2)));
    QCOMPARE(runReader(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed(), text);
    QCOMPARE(readerComplaints(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("30"), pdf, tmp.filePath(QStringLiteral("page"))}),
             QString());
}

void TestReporting::pdfFileCompleteOrAbsent()
{
    smallPage();
    nameDetail(5);
    std::vector<Row> rows;
    for (int i = 1; i <= 40; ++i) rows.push_back({"A", 0, QStringLiteral("linha %1").arg(i), 0});
    load(rows);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("relatorio.pdf"));
    layout->detail().beforePrint = [&](const Band &) {
        if (query->recNo() == 30) throw EDatabaseError(QStringLiteral("ORA-01722: invalid number"), 1722);
        return true;
    };
    PdfDevice failing(pdf);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ReportEngine(*layout).generate(failing));
    QCOMPARE(failing.pagesWritten(), 3); // pages were on their way
    QVERIFY(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    {
        PdfDevice again(pdf);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ReportEngine(*layout).generate(again));
    }
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("relatorio.pdf")});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older file"));
    old.close();

    layout->detail().beforePrint = nullptr;
    PdfDevice device(pdf);
    ReportEngine(*layout).generate(device);
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("relatorio.pdf")});
    QVERIFY(runReader(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+5"))));
    QVERIFY(runReader(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("linha 40")));
}

void TestReporting::printerDeviceCancelled()
{
    auto r = std::make_shared<FilePrintResponder>();
    QTemporaryDir tmp;
    r->file = tmp.filePath(QStringLiteral("printed.pdf"));
    r->accept = false;
    ui::DialogService::instance().setResponder(r);
    nameDetail();
    load({{"A", 0, "a1", 1}});
    bool generated = false;
    layout->beforePrint = [&](const ReportLayout &, RunSetup &) { generated = true; };
    layout->setDeviceType(DeviceType::Printer);
    QVERIFY(!layout->print());
    QVERIFY(!QFile::exists(r->file));
    QVERIFY(!generated);
    // One dialog: the print dialog, no message after it.
    QCOMPARE(int(r->records.size()), 1);
    QCOMPARE(r->records[0].kind, QStringLiteral("print"));
}

void TestReporting::printerDevicePrintsChosenPages()
{
    auto r = std::make_shared<FilePrintResponder>();
    QTemporaryDir tmp;
    r->file = tmp.filePath(QStringLiteral("printed.pdf"));
    r->from = r->to = 2;
    ui::DialogService::instance().setResponder(r);
    smallPage();
    nameDetail(5);
    std::vector<Row> rows;
    for (int i = 1; i <= 20; ++i) rows.push_back({"A", 0, QStringLiteral("linha %1").arg(i), 0});
    load(rows);
    PrinterDevice printer(*layout);
    QList<int> printedPages;
    printer.onPrintPage = [&](int n) { printedPages << n; };
    QVERIFY(printer.print(*layout));
    QCOMPARE(printedPages, QList<int>{2});
    QCOMPARE(int(r->records.size()), 1);
    const QString text = runReader(QStringLiteral("pdftotext"), {r->file, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("linha 9")) && text.contains(QStringLiteral("linha 16")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("linha 8\n")) && !text.contains(QStringLiteral("linha 17")));
    // Without the dialog the report goes straight to the printer's output.
    layout->output.showPrintDialog = false;
    PrinterDevice direct(*layout);
    direct.printer().setOutputFormat(QPrinter::PdfFormat);
    const QString file2 = tmp.filePath(QStringLiteral("direct.pdf"));
    direct.printer().setOutputFileName(file2);
    QVERIFY(direct.print(ReportEngine(*layout).generate()));
    QCOMPARE(int(r->records.size()), 1);
    QVERIFY(runReader(QStringLiteral("pdfinfo"), {file2}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3"))));
}

void TestReporting::reportPrintFollowsDeviceType()
{
    nameDetail();
    load({{"A", 0, "a1", 1}, {"A", 0, "a2", 2}});
    // Screen: a modal preview window of the viewer, already filled.
    layout->setDeviceType(DeviceType::Screen);
    int pagesShown = -1;
    const bool printed = testing::runInModalWindow(
        nullptr,
        [&] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            if (auto *v = dlg->findChild<PageViewer *>())
                pagesShown = v->pageCount() > 0 ? v->document().pageAt(0).texts().size() : 0;
            dlg->reject();
        },
        [&] { return layout->print(); });
    QVERIFY(printed);
    QCOMPARE(pagesShown, 2);
}

void TestReporting::viewerPagingAndStatus()
{
    smallPage();
    nameDetail(5);
    std::vector<Row> rows;
    for (int i = 1; i <= 20; ++i) rows.push_back({"A", 0, QStringLiteral("n%1").arg(i), 0});
    load(rows);
    PageViewer viewer;
    viewer.resize(700, 500);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QSignalSpy pageSpy(&viewer, &PageViewer::pageChanged);
    QSignalSpy statusSpy(&viewer, &PageViewer::statusChanged);
    viewer.setReport(layout.get());
    QCOMPARE(viewer.pageCount(), 0);
    viewer.generate();
    QCOMPARE(viewer.pageCount(), 3);
    QCOMPARE(viewer.navigator().current(), 1);
    QCOMPARE(pageSpy.count(), 1);
    QVERIFY(statusSpy.count() >= 2); // generating, then the page
    QCOMPARE(viewer.statusText(), QStringLiteral("Página 1 de 3"));

    pageSpy.clear();
    for (int bad : {0, -1, 4, 99}) viewer.navigator().gotoPage(bad);
    QCOMPARE(viewer.navigator().current(), 1);
    QCOMPARE(pageSpy.count(), 0);
    viewer.navigator().priorPage();
    QCOMPARE(pageSpy.count(), 0);
    viewer.navigator().gotoPage(3);
    QCOMPARE(viewer.navigator().current(), 3);
    QCOMPARE(viewer.statusText(), QStringLiteral("Página 3 de 3"));
    viewer.navigator().nextPage();
    QCOMPARE(viewer.navigator().current(), 3);
    viewer.navigator().firstPage();
    viewer.navigator().nextPage();
    QCOMPARE(viewer.navigator().current(), 2);
    viewer.navigator().lastPage();
    QCOMPARE(viewer.navigator().current(), 3);
    QCOMPARE(pageSpy.count(), 4);

    // A failing generation empties the viewer and lets the error through.
    layout->detail().addDataText(QStringLiteral("bad"), QStringLiteral("NAO_EXISTE"), 50, 0, 10);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, viewer.generate());
    QCOMPARE(viewer.pageCount(), 0);
    QCOMPARE(viewer.navigator().current(), 0);
}

void TestReporting::viewerZoom()
{
    nameDetail();
    load({{"A", 0, "a1", 1}});
    PageViewer viewer;
    viewer.resize(800, 600);
    viewer.setReport(layout.get());
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.generate();
    QCOMPARE(viewer.zoomSetting(), PageViewer::ZoomSetting::PageWidth);
    QCOMPARE(viewer.deadSpace(), 30);
    QScrollArea *box = viewer.scrollBox();
    QWidget *canvas = viewer.canvas();
    // Page width: the page and its dead space fill the width; the page is taller than the window.
    QVERIFY(qAbs(canvas->width() - box->viewport()->width()) <= 1);
    QVERIFY(box->verticalScrollBar()->maximum() > 0);
    QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
    // At any window width the page fits across without a horizontal scroll bar.
    for (int w : {640, 777, 1000, 1234, 800}) {
        viewer.resize(w, 600);
        QCoreApplication::processEvents();
        QVERIFY2(canvas->width() <= box->viewport()->width(), qPrintable(QString::number(w)));
        QVERIFY2(canvas->width() >= box->viewport()->width() - 1, qPrintable(QString::number(w)));
        QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
    }
    // Dead space in the button-shadow colour, the page in the window colour.
    const QImage shot = canvas->grab().toImage();
    QCOMPARE(shot.pixel(10, 10), viewer.palette().color(QPalette::Dark).rgb());
    QCOMPARE(shot.pixel(canvas->width() - 10, 200), viewer.palette().color(QPalette::Dark).rgb());
    QCOMPARE(shot.pixel(35, 35), viewer.palette().color(QPalette::Base).rgb());
    QVERIFY(viewer.palette().color(QPalette::Dark) != viewer.palette().color(QPalette::Base));

    viewer.setZoomSetting(PageViewer::ZoomSetting::WholePage);
    QVERIFY(canvas->width() <= box->viewport()->width() && canvas->height() <= box->viewport()->height());
    QVERIFY(qAbs(canvas->height() - box->viewport()->height()) <= 1
            || qAbs(canvas->width() - box->viewport()->width()) <= 1);
    QCOMPARE(box->verticalScrollBar()->maximum(), 0);

    viewer.setZoomPercentage(100);
    QCOMPARE(viewer.zoomSetting(), PageViewer::ZoomSetting::Percentage);
    QVERIFY(qAbs(viewer.dotsPerMm() - viewer.logicalDpiX() / 25.4) < 1e-9);
    QCOMPARE(canvas->width(), int(std::floor(layout->pageSetup.pageWidth() * viewer.dotsPerMm() + 1e-6)) + 60);
    const QSize at100 = canvas->size();
    viewer.setZoomPercentage(50);
    QVERIFY(qAbs(canvas->width() - 60 - (at100.width() - 60) / 2) <= 1);
    // The scroll bars can be moved from outside.
    viewer.setZoomPercentage(150);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    QVERIFY(box->verticalScrollBar()->value() > 0);
    QCOMPARE(box->widget()->mapTo(box->viewport(), QPoint(0, 0)).y(), -box->verticalScrollBar()->value());
}

void TestReporting::viewerPrintsShownReport()
{
    auto r = std::make_shared<FilePrintResponder>();
    QTemporaryDir tmp;
    r->file = tmp.filePath(QStringLiteral("viewer.pdf"));
    ui::DialogService::instance().setResponder(r);
    nameDetail();
    load({{"A", 0, "Linha impressa", 1}});
    PageViewer viewer;
    QVERIFY(!viewer.print()); // nothing attached
    viewer.setReport(layout.get());
    viewer.generate();
    QStringList statuses;
    connect(&viewer, &PageViewer::statusChanged, &viewer, [&] { statuses << viewer.statusText(); });
    QVERIFY(viewer.print());
    QCOMPARE(statuses, QStringList({"Imprimindo página 1...", "Página 1 de 1"}));
    QVERIFY(runReader(QStringLiteral("pdftotext"), {r->file, QStringLiteral("-")})
                .contains(QStringLiteral("Linha impressa")));
    r->accept = false;
    QFile::remove(r->file);
    QVERIFY(!viewer.print());
    QVERIFY(!QFile::exists(r->file));
    QCOMPARE(int(r->records.size()), 2); // two print dialogs, no message
}

QTEST_MAIN(TestReporting)
#include "tst_reporting.moc"
