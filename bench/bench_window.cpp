// The pallet report end to end, as `korva-host report` runs it: the real window
// off screen, Visualiza, the listing written to a PDF. The analytic and the
// synthetic listing of 20000 and 200000 boxes, each case in a process of its
// own so that its peak memory is its own. For each case: rows per second end to
// end, and the share of the query, the generation and the PDF output (timed
// apart on the same data); then the 200k/20k time ratios.
//
//   bench_window            all four cases (seeds the databases on first use)
//   bench_window --case N analytic|synthetic   one case, Google Benchmark output
#include "ReportRun.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "oracle/OracleConnection.h"
#include "oracle/schema/DemoData.h"
#include "report/PalletReportLayouts.h"
#include "report/ReportQueries.h"
#include "reporting/Devices.h"
#include "reporting/ReportEngine.h"
#include "session/U_Library.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/resource.h>

using namespace korva;

namespace {

QString databasePath(int boxes)
{
    // The 200000-box file is the one bench_report makes (same generator, same seed).
    return QStringLiteral(KORVA_BENCH_DIR "/korva_bench_%1.db").arg(boxes);
}

void ensureDatabase(int boxes)
{
    const QString path = databasePath(boxes);
    if (QFileInfo::exists(path)) return;
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    std::fprintf(stderr, "bench: creating %d-box demo database ...\n", boxes);
    {
        auto conn = oracle::OracleConnection::open(tmp, oracle::OracleConnection::OpenMode::Create);
        oracle::DemoData::seed(conn->handle(), boxes);
    }
    if (!QFile::rename(tmp, path)) throw Exception(QStringLiteral("cannot rename %1").arg(tmp));
}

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
    auto conn = oracle::OracleConnection::open(databasePath(boxes), oracle::OracleConnection::OpenMode::Existing);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"), {});
    db::Database database;
    database.setDatabaseName(session::DataBaseAlias());
    database.adoptHandle(static_cast<db::Connection *>(conn.get()));
    session::LimpaClausula(4);
    session::GravaClausula(4, Variant::fromByte(0));

    db::Query q;
    q.setDatabaseName(session::DataBaseAlias());
    q.setSql(analytic ? report::Q_RelatorioAnaText() : report::Q_RelatorioSintText());
    for (const char *name : {"codigo_empresa", "id_pallet", "codigo_camara", "id_tabela_pcp", "ID_ENDERECO_ALMOXARIFADO",
                             "valida_palletizacao", "codigo_pais"})
        q.paramByName(QString::fromLatin1(name)).setAsFloat(0);
    for (const char *name : {"codigo_produto", "numero_caixa"}) q.paramByName(QString::fromLatin1(name)).setAsString(QStringLiteral("0"));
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
    reporting::ReportDocument doc = reporting::ReportEngine(analytic ? layouts.ppRelatorioAna : layouts.ppRelatorioSint).generate();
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
    benchmark::RegisterBenchmark(qPrintable(name), [&](benchmark::State &state) {
        for (auto _ : state) {
            QTextStream out(stdout);
            host::ReportRunOptions o;
            o.database = databasePath(boxes);
            o.pdf = pdf;
            o.sintetico = !analytic;
            host::ReportRun run(out, {});
            run.run(o);
        }
        state.PauseTiming();
        phases = timePhases(boxes, analytic, dir.filePath(QStringLiteral("phases.pdf")));
        state.ResumeTiming();
        state.counters["rows"] = phases.rows;
        state.counters["rows_per_s"] = benchmark::Counter(phases.rows, benchmark::Counter::kIsRate);
    })->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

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
    const double parts = phases.query + phases.generation + phases.pdf;
    std::printf("result: %s boxes=%d rows=%d total_s=%.3f rows_per_s=%.0f query=%.0f%% generation=%.0f%% pdf=%.0f%% "
                "peak_rss_mb=%.0f\n",
                qPrintable(name), boxes, phases.rows, reporter.seconds, phases.rows / reporter.seconds,
                100 * phases.query / parts, 100 * phases.generation / parts, 100 * phases.pdf / parts, peakRssMb());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KORVA_LOCALE")) qputenv("KORVA_LOCALE", "pt_BR");
    QApplication app(argc, argv);
    try {
        if (argc > 3 && std::string(argv[1]) == "--case") {
            int gbArgc = 1;
            return runCase(gbArgc, argv, std::atoi(argv[2]), std::string(argv[3]) == "analytic");
        }
        for (int boxes : {20000, 200000}) ensureDatabase(boxes);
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
                if (m.hasMatch()) seconds[QStringLiteral("%1/%2").arg(QLatin1String(kind)).arg(boxes)] = m.captured(1).toDouble();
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
