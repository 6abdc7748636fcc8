// Peak memory of whole `korva-host report` runs: the analytic listing to PDF
// and to xlsx at 200000 and at 2000000 boxes; and of the window's Visualiza,
// the preview generated to its last page (bench_window's preview case). Each
// run is a process of its own whose peak resident size wait4() reports.
// Prints the peaks as counters and, for each output, the 2M/200k ratio (goal:
// at most 1.5, and 2M under 400 MB).
//
// The databases are seeded with `korva-host seed` on first use and kept in the
// bench build folder; seeding 2000000 boxes takes minutes, so
//   bench_report_memory --benchmark_filter=/200000/
// runs the 200k cases alone.
#include "ChildRun.h"
#include "core/Exceptions.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace korva;

namespace {

QTemporaryDir *g_out = nullptr;
std::map<std::string, double> g_peakMb; // "pdf/200000" -> MB

void BM_ReportPeakRss(benchmark::State &state, const QString &format)
{
    const int boxes = static_cast<int>(state.range(0));
    QString database;
    try {
        database = bench::seededDatabase(boxes);
    } catch (const Exception &e) {
        state.SkipWithError(qPrintable(e.message()));
        return;
    }
    const QString out = g_out->filePath(QStringLiteral("listing.%1").arg(format));
    const bool preview = format == QLatin1String("preview");
    const QString program = preview ? QStringLiteral(KORVA_BENCH_WINDOW_BIN) : bench::hostProgram();
    const QStringList args = preview
                                 ? QStringList{QStringLiteral("--case"), QString::number(boxes),
                                               QStringLiteral("analytic"), QStringLiteral("preview")}
                                 : QStringList{QStringLiteral("report"), database, QStringLiteral("--") + format, out};
    double peak = 0;
    for (auto _ : state) {
        const bench::ChildRun run = bench::runChild(program, args);
        if (!run.ok()) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 failed (status %2)").arg(program).arg(run.status)));
            return;
        }
        peak = std::max(peak, run.peakRssMb);
    }
    state.counters["peak_rss_mb"] = peak;
    state.counters["boxes"] = boxes;
    g_peakMb[format.toStdString() + "/" + std::to_string(boxes)] = peak;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir out;
    g_out = &out;
    for (const char *format : {"pdf", "xlsx", "preview"})
        benchmark::RegisterBenchmark((std::string("ReportPeakRss/") + format).c_str(), BM_ReportPeakRss,
                                     QString::fromLatin1(format))
            ->Arg(200000)
            ->Arg(2000000)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char *format : {"pdf", "xlsx", "preview"}) {
        const double small = g_peakMb[std::string(format) + "/200000"];
        const double large = g_peakMb[std::string(format) + "/2000000"];
        if (small > 0 && large > 0)
            std::printf("ratio %s peak RSS 2000000/200000 boxes: %.2f (%.0f MB / %.0f MB) - goal <= 1.5 and < 400 MB: "
                        "%s\n",
                        format, large / small, large, small, large / small <= 1.5 && large < 400 ? "met" : "NOT MET");
    }
    benchmark::Shutdown();
    return 0;
}
