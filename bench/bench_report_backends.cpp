// `korva-host report --pdf` end to end on 200000 boxes, each run a process of
// its own as a user's: on the embedded file and on PostgreSQL (a throwaway
// cluster this program starts as the tests do), and eight runs at once on
// PostgreSQL as a plant's desks would start them. Prints the medians' ratios:
// PostgreSQL against the file, and eight at once against one alone.
#include "BenchDatabase.h"
#include "PgCluster.h"
#include "core/Exceptions.h"
#include "demo/DemoData.h"
#include "pg/PgServer.h"
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace korva;

namespace {

QString g_file, g_url;
QTemporaryDir *g_out = nullptr;

// Starts one report run writing the analytic listing to its own PDF.
std::unique_ptr<QProcess> startReport(const QString &database, int index)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVA_LOCALE"), QStringLiteral("pt_BR"));
    p->setProcessEnvironment(env);
    // Qt's notes on the off-screen platform would bury the figures: what the
    // run says is shown only when it fails.
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(QStringLiteral(KORVA_HOST_BIN), {QStringLiteral("report"), database, QStringLiteral("--pdf"),
                                              g_out->filePath(QStringLiteral("r%1.pdf").arg(index))});
    return p;
}

void finish(benchmark::State &state, QProcess &p)
{
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench: korva-host report failed:\n%s\n", p.readAllStandardError().constData());
        state.SkipWithError("korva-host report failed");
    }
}

void BM_Report(benchmark::State &state, bool server, int atOnce)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < atOnce; ++i) runs.push_back(startReport(server ? g_url : g_file, i));
        for (auto &p : runs) finish(state, *p);
    }
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians; // seconds
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::PgCluster cluster;
    if (!cluster.start() || !cluster.createDatabase(QStringLiteral("bench"))) {
        std::fprintf(stderr, "bench: no PostgreSQL cluster: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    QTemporaryDir out;
    g_out = &out;
    try {
        g_file = bench::databasePath();
        bench::ensureDatabase(g_file);
        g_url = cluster.url(QStringLiteral("bench"));
        pg::setupServer(g_url);
        pg::seedDemoData(g_url, bench::kBoxes, oracle::DemoData::DefaultSeed);
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    const struct {
        const char *name;
        bool server;
        int atOnce;
    } cases[] = {{"Pdf/Embedded", false, 1}, {"Pdf/PostgreSQL", true, 1}, {"Pdf/PostgreSQL/8AtOnce", true, 8}};
    for (const auto &c : cases)
        benchmark::RegisterBenchmark(c.name, BM_Report, c.server, c.atOnce)
            ->Unit(benchmark::kSecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto median = [&](const char *name) {
        const auto it = reporter.medians.find(name);
        return it == reporter.medians.end() ? 0.0 : it->second;
    };
    const double file = median("Pdf/Embedded"), server = median("Pdf/PostgreSQL"),
                 eight = median("Pdf/PostgreSQL/8AtOnce");
    if (file > 0 && server > 0)
        std::printf("\nratio PostgreSQL/embedded, one run: %.2f (median %.1f s / %.1f s)\n", server / file, server,
                    file);
    if (server > 0 && eight > 0)
        std::printf("ratio 8 runs at once / one run alone on PostgreSQL: %.2f (median %.1f s / %.1f s; %d cores)\n",
                    eight / server, eight, server, QThread::idealThreadCount());
    benchmark::Shutdown();
    return 0;
}
