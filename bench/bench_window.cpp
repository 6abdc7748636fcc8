// The pallet report end to end, as `korva-host report` runs it: the real window
// off screen, Visualiza, the listing written to a PDF. The analytic and the
// synthetic listing of 20000 and 200000 boxes, each case in a process of its
// own so that its peak memory is its own. For each case: rows per second end to
// end, and the share of the query, the generation and the PDF output (timed
// apart on the same data); then the 200k/20k time ratios. Then Visualiza with
// the preview on screen: the time until page 1 is shown and until the last
// page is generated, against the query's own time, and the peak memory.
//
//   bench_window            all cases (seeds the databases on first use)
//   bench_window --case N analytic|synthetic [preview]   one case
#include "BenchDatabase.h"
#include "HostSession.h"
#include "ReportRun.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "demo/DemoData.h"
#include "library/Library.h"
#include "print/U_Preview.h"
#include "report/PalletReportLayouts.h"
#include "report/ReportQueries.h"
#include "report/U_RPalletProducao.h"
#include "reporting/Devices.h"
#include "reporting/PageViewer.h"
#include "reporting/ReportEngine.h"
#include "session/U_Library.h"
#include "sqlite/OracleConnection.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/resource.h>

using namespace korva;

namespace {

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

struct Phases {
    int rows = 0;
    double query = 0, generation = 0, pdf = 0;
};

// The three phases timed apart: the report query opened on the window's alias
// with the window's neutral values, the listing generated into a document, the
// document written to PDF.
Phases timePhases(int boxes, bool analytic, const QString &pdf)
{
    Phases p;
    auto conn =
        oracle::OracleConnection::open(bench::databasePath(boxes), oracle::OracleConnection::OpenMode::Existing);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"), {});
    db::Database database;
    database.setDatabaseName(session::DataBaseAlias());
    database.adoptHandle(static_cast<db::Connection *>(conn.get()));
    session::LimpaClausula(4);
    session::GravaClausula(4, Variant::fromByte(0));

    db::Query q;
    q.setDatabaseName(session::DataBaseAlias());
    q.setSql(analytic ? report::Q_RelatorioAnaText() : report::Q_RelatorioSintText());
    for (const char *name : {"codigo_empresa", "id_pallet", "codigo_camara", "id_tabela_pcp",
                             "ID_ENDERECO_ALMOXARIFADO", "valida_palletizacao", "codigo_pais"})
        q.paramByName(QString::fromLatin1(name)).setAsFloat(0);
    for (const char *name : {"codigo_produto", "numero_caixa"})
        q.paramByName(QString::fromLatin1(name)).setAsString(QStringLiteral("0"));
    for (const char *name : {"data_producao", "data_etiqueta", "data_alocacao", "data_abate"})
        q.paramByName(QString::fromLatin1(name)).setAsString(QStringLiteral("N"));
    for (const char *name : {"data_producao_ini", "data_producao_fim", "data_alocacao_ini", "data_alocacao_fim",
                             "data_abate_ini", "data_abate_fim"})
        q.paramByName(QString::fromLatin1(name)).clear();
    q.paramByName(QStringLiteral("cabecalho_mix")).setAsString(QStringLiteral("0 - <Todos>"));

    QElapsedTimer t;
    t.start();
    q.open();
    p.query = t.nsecsElapsed() / 1e9;
    p.rows = q.recordCount();

    reporting::DataPipeline pipeline(&q);
    report::PalletReportLayouts layouts(pipeline);
    layouts.chamberTicked = layouts.palletTicked = layouts.productTicked = [] { return false; };
    layouts.companyLogo = [] { return QImage(); };
    t.restart();
    reporting::ReportDocument doc =
        reporting::ReportEngine(analytic ? layouts.ppRelatorioAna : layouts.ppRelatorioSint).generate();
    p.generation = t.nsecsElapsed() / 1e9;
    t.restart();
    reporting::PdfDevice::write(doc, pdf);
    p.pdf = t.nsecsElapsed() / 1e9;
    return p;
}

int runCase(int argc, char **argv, int boxes, bool analytic)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QString name = QStringLiteral("Report/%1/%2").arg(analytic ? u"analytic" : u"synthetic").arg(boxes);
    Phases phases;
    benchmark::RegisterBenchmark(qPrintable(name),
                                 [&](benchmark::State &state) {
                                     for (auto _ : state) {
                                         QTextStream out(stdout);
                                         host::ReportRunOptions o;
                                         o.database = bench::databasePath(boxes);
                                         o.pdf = pdf;
                                         if (!analytic)
                                             o.filters.insert(QStringLiteral("sintetico"), QStringLiteral("true"));
                                         host::ReportRun run(out, {});
                                         run.run(o);
                                     }
                                 })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);

    // Captures the end-to-end time for the summary line the parent reads.
    struct Capture : benchmark::ConsoleReporter {
        double seconds = 0;
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &r : runs) seconds = r.real_accumulated_time / std::max<double>(1, r.iterations);
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The phases apart, after the timed run, on the same data.
    phases = timePhases(boxes, analytic, dir.filePath(QStringLiteral("phases.pdf")));
    const double parts = phases.query + phases.generation + phases.pdf;
    std::printf("result: %s boxes=%d rows=%d total_s=%.3f rows_per_s=%.0f query=%.0f%% generation=%.0f%% pdf=%.0f%% "
                "peak_rss_mb=%.0f\n",
                qPrintable(name), boxes, phases.rows, reporter.seconds, phases.rows / reporter.seconds,
                100 * phases.query / parts, 100 * phases.generation / parts, 100 * phases.pdf / parts, peakRssMb());
    return 0;
}

// Visualiza with the preview on screen: the clock starts at the click; page 1
// counts as shown once the modal preview is up with it, the last page once the
// background generation has ended (the preview is then closed).
int runPreviewCase(int boxes, bool analytic)
{
    qputenv("KORVA_DIALOGS", "stdout"); // a message box must not wait for a person
    auto conn = host::openHostSession(bench::databasePath(boxes), 1, QStringLiteral("KORVA"), 1);
    library::Startup();
    library::DBSync(static_cast<db::Connection *>(conn.get()));
    library::Ex_F_RPalletProducao(false);
    report::TF_RPalletProducao &form = *library::F_RPalletProducao;
    form.rgTipoImpressao->setItemIndex(analytic ? 0 : 1);
    QApplication::processEvents();

    double opened = 0, first = 0, last = 0;
    int pages = 0;
    QElapsedTimer t;
    // The report query's time in this same run: from the click to the query open.
    form.Q_Relatorio->setAfterOpen([&](db::Query &) { opened = t.nsecsElapsed() / 1e9; });
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible()) return;
        const reporting::PageViewer *viewer = preview->ppViewer1;
        if (first == 0 && viewer->navigator().current() == 1) first = t.nsecsElapsed() / 1e9;
        if (first > 0 && !viewer->isGenerating()) {
            last = t.nsecsElapsed() / 1e9;
            pages = viewer->pageCount();
            preview->close();
        }
    });
    watch.start();
    t.start();
    form.B_Visualiza->Click();
    watch.stop();
    library::LibExit();
    std::printf("preview: %s/%d pages=%d query_open_s=%.3f first_page_s=%.3f last_page_s=%.3f "
                "first_page_after_query_s=%.3f peak_rss_mb=%.0f\n",
                analytic ? "analytic" : "synthetic", boxes, pages, opened, first, last, first - opened, peakRssMb());
    return first > 0 && last > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KORVA_LOCALE")) qputenv("KORVA_LOCALE", "pt_BR");
    QApplication app(argc, argv);
    try {
        if (argc > 4 && std::string(argv[1]) == "--case" && std::string(argv[4]) == "preview")
            return runPreviewCase(std::atoi(argv[2]), std::string(argv[3]) == "analytic");
        if (argc > 3 && std::string(argv[1]) == "--case") {
            int gbArgc = 1;
            return runCase(gbArgc, argv, std::atoi(argv[2]), std::string(argv[3]) == "analytic");
        }
        for (int boxes : {20000, 200000}) bench::ensureDatabase(bench::databasePath(boxes), boxes);
        std::map<QString, double> seconds;
        for (const char *kind : {"analytic", "synthetic"})
            for (int boxes : {20000, 200000}) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--case"), QString::number(boxes), QString::fromLatin1(kind)});
                child.waitForFinished(-1);
                const QString out = QString::fromUtf8(child.readAllStandardOutput());
                std::fputs(qPrintable(out), stdout);
                const auto m = QRegularExpression(QStringLiteral("total_s=([0-9.]+)")).match(out);
                if (m.hasMatch())
                    seconds[QStringLiteral("%1/%2").arg(QLatin1String(kind)).arg(boxes)] = m.captured(1).toDouble();
            }
        for (int boxes : {20000, 200000}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--case"), QString::number(boxes), QStringLiteral("analytic"),
                         QStringLiteral("preview")});
            child.waitForFinished(-1);
        }
        for (const char *kind : {"analytic", "synthetic"}) {
            const double small = seconds[QStringLiteral("%1/20000").arg(QLatin1String(kind))];
            const double large = seconds[QStringLiteral("%1/200000").arg(QLatin1String(kind))];
            if (small > 0) std::printf("ratio: %s 200k/20k time %.2f (linear: 10)\n", kind, large / small);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_window: %s\n", e.what());
        return 1;
    }
    return 0;
}
