// Generates the sample listing (page header, chamber and pallet groups with
// running sums, suppressed pallet numbers, grand totals, page footer) to a PDF
// file at 10000 and 100000 rows read from the embedded server. Prints the rows
// per second of each size, the 100k/10k time ratio (linear cost keeps it at
// about 10; at most 11 is the target), the time to PDF against the generation
// alone (at most 3 is the target) and the peak memory of a whole run at each
// size, measured in a process of its own. A run with --benchmark_filter skips
// the memory probes.
#include "SampleReport.h"
#include "core/Exceptions.h"
#include "reporting/Devices.h"
#include "reporting/ReportEngine.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

using namespace korva;
using namespace korva::reporting;

namespace {

const QString kAlias = QStringLiteral("Bench_Base");

QString pdfPath(int rows)
{
    return QStringLiteral(KORVA_BENCH_DIR "/bench_reporting_%1.pdf").arg(rows);
}

// The data set and the open query of one size, made once.
struct Fixture {
    explicit Fixture(int rows) : data(rows, kAlias), report(kAlias) { report.open(); }
    testing::SampleData data;
    testing::SampleReport report;
};

std::map<int, std::unique_ptr<Fixture>> &fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> all;
    return all;
}

// One data set at a time.
Fixture &fixture(int rows)
{
    auto &all = fixtures();
    if (!all.count(rows)) {
        all.clear();
        all[rows] = std::make_unique<Fixture>(rows);
    }
    return *all[rows];
}

int generateToPdf(Fixture &f, int rows)
{
    PdfDevice device(pdfPath(rows));
    ReportEngine(f.report.layout).generate(device);
    return device.pagesWritten();
}

void BM_SampleReportToPdf(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    Fixture &f = fixture(rows);
    int pages = 0;
    for (auto _ : state) pages = generateToPdf(f, rows);
    state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
}
// The engine alone: pages are generated and dropped, no device draws them.
class CountingSink : public PageSink {
public:
    int pages = 0;
    void addPage(Page &&) override { ++pages; }
};

void BM_SampleReportGenerate(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    Fixture &f = fixture(rows);
    int pages = 0;
    for (auto _ : state) {
        CountingSink sink;
        ReportEngine(f.report.layout).generate(sink);
        pages = sink.pages;
    }
    state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pages"] = pages;
}

double minimum(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// The machine is shared: the fastest of several runs is the least disturbed,
// and the ratio is taken on the thread's processor time.
void fastestOfRuns(benchmark::internal::Benchmark *b, int runs)
{
    b->Repetitions(runs)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", minimum)
        ->ReportAggregatesOnly(true);
}
void fastestOfFive(benchmark::internal::Benchmark *b)
{
    fastestOfRuns(b, 5);
}
void fastestOfThree(benchmark::internal::Benchmark *b)
{
    fastestOfRuns(b, 3);
}

BENCHMARK(BM_SampleReportToPdf)->Arg(10000)->Apply(fastestOfFive);
BENCHMARK(BM_SampleReportToPdf)->Arg(100000)->Apply(fastestOfThree);
BENCHMARK(BM_SampleReportGenerate)->Arg(10000)->Arg(100000)->Apply(fastestOfThree);

// Keeps the fastest run of each size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<long, double> cpuSeconds, realSeconds; // to PDF
    std::map<long, double> engineSeconds;           // generation alone
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
                const long rows = std::stol(r.run_name.args);
                const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
                if (r.run_name.function_name == "BM_SampleReportGenerate") {
                    engineSeconds[rows] = r.GetAdjustedCPUTime() / unit;
                    continue;
                }
                cpuSeconds[rows] = r.GetAdjustedCPUTime() / unit;
                realSeconds[rows] = r.GetAdjustedRealTime() / unit;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A line of /proc/self/status in kB (0 when unknown).
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<int>(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Starts the peak resident size afresh (Linux: writing 5 to clear_refs).
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// In a process of its own: load the rows, then generate once. Prints the
// resident size with the rows loaded, the peak during the generation (when
// the peak can be reset), the whole run's peak, the pages and the file size.
int memoryProbe(int rows)
{
    Fixture f(rows);
    const long loaded = statusKb("VmRSS:");
    const bool reset = resetPeak();
    const int pages = generateToPdf(f, rows);
    const long generationPeak = reset ? statusKb("VmHWM:") : 0;
    std::printf("%ld %ld %ld %d %lld\n", loaded, generationPeak, maxRssKb(), pages,
                static_cast<long long>(QFileInfo(pdfPath(rows)).size()));
    return 0;
}

void reportMemory(int rows)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe"), QString::number(rows)});
    p.waitForFinished(-1);
    const QStringList parts =
        QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.exitCode() != 0 || parts.size() != 5) {
        std::printf("memory: probe of %d rows failed: %s\n", rows, p.readAllStandardError().constData());
        return;
    }
    const double loaded = parts[0].toDouble() / 1024.0, genPeak = parts[1].toDouble() / 1024.0;
    std::printf("memory, %d rows: resident %.1f MB with the rows loaded; peak during the generation %s; "
                "peak of the whole run %.1f MB; %s pages, PDF of %.1f MB\n",
                rows, loaded,
                genPeak > 0 ? qPrintable(
                    QStringLiteral("%1 MB (+%2 MB)").arg(genPeak, 0, 'f', 1).arg(genPeak - loaded, 0, 'f', 1))
                            : "not measured",
                parts[2].toDouble() / 1024.0, qPrintable(parts[3]), parts[4].toDouble() / 1048576.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KORVA_LOCALE")) qputenv("KORVA_LOCALE", "pt_BR");
    QApplication app(argc, argv);
    try {
        if (argc > 2 && std::string(argv[1]) == "--memory-probe") return memoryProbe(std::atoi(argv[2]));

        // A filtered run (profiling one case) skips the memory probes.
        bool filtered = false;
        for (int i = 1; i < argc; ++i) filtered = filtered || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
        if (!filtered)
            for (int rows : {10000, 100000}) reportMemory(rows);
        std::fflush(stdout);

        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        fixtures().clear(); // before the application object goes
        if (reporter.cpuSeconds.count(10000) && reporter.cpuSeconds.count(100000)) {
            std::printf("rows per second (fastest run): %.0f at 10000 rows, %.0f at 100000 rows\n",
                        10000 / reporter.realSeconds[10000], 100000 / reporter.realSeconds[100000]);
            const double ratio = reporter.cpuSeconds[100000] / reporter.cpuSeconds[10000];
            std::printf("time ratio 100k/10k (processor time of the fastest runs): %.2f (target <= 11: %s); "
                        "wall-clock ratio %.2f\n",
                        ratio, ratio <= 11.0 ? "met" : "NOT MET",
                        reporter.realSeconds[100000] / reporter.realSeconds[10000]);
        } else {
            std::printf("time ratio 100k/10k: not measured (both sizes must run)\n");
        }
        if (reporter.engineSeconds.count(10000) && reporter.engineSeconds.count(100000))
            std::printf("generation alone (no device): %.0f ms at 10000 rows, %.0f ms at 100000 rows, ratio %.2f\n",
                        reporter.engineSeconds[10000] * 1e3, reporter.engineSeconds[100000] * 1e3,
                        reporter.engineSeconds[100000] / reporter.engineSeconds[10000]);
        // What the PDF file costs beside the generation it writes out.
        for (long rows : {10000L, 100000L}) {
            if (!reporter.engineSeconds.count(rows) || !reporter.cpuSeconds.count(rows)) continue;
            const double ratio = reporter.cpuSeconds[rows] / reporter.engineSeconds[rows];
            std::printf("to PDF at %ld rows: %.0f rows/s (processor time), PDF/generation time ratio %.2f "
                        "(target <= 3: %s)\n",
                        rows, rows / reporter.cpuSeconds[rows], ratio, ratio <= 3.0 ? "met" : "NOT MET");
        }
        std::fflush(stdout);
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench_reporting: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
