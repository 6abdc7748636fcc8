// Times the two report queries on a 200000-box demo database: the Oracle texts
// through the embedded server beside the same queries written by hand for
// SQLite on the same file, all filters neutral and with the production date
// filter on. Also shows that a text is translated once (first run against later
// runs) and measures the peak memory of opening the analytic result in a Query,
// and of reading it through a uni-directional one.
//
// The database is made once with the demo data and kept beside the program
// (KORVA_BENCH_DB names another file).
#include "BenchDatabase.h"
#include "HandWrittenQueries.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RowSet.h"
#include "demo/DemoData.h"
#include "report/ReportQueries.h"
#include "sql/DateCodec.h"
#include "sqlite/OracleConnection.h"
#include "sqlite/Schema.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

using namespace korva;

namespace {

using bench::databasePath;
using bench::ensureDatabase;
constexpr const char *kAlias = "Data_Base";

// ------------------------------------------------------------------ filters

// One case of the bench: all filters neutral, or "Data" ticked with "Produção"
// from 01/03/2024 to 05/03/2024.
bench::ReportFilters filters(bool producao)
{
    bench::ReportFilters f;
    if (producao) {
        f.data = bench::ReportFilters::Dates::Producao;
        f.producaoIni = DateTime::fromDate(2024, 3, 1);
        f.producaoFim = DateTime::fromDate(2024, 3, 5);
    }
    return f;
}

// ------------------------------------------------------------------ shared state

struct Bench {
    std::unique_ptr<oracle::OracleConnection> conn;
    QString user;
    std::unique_ptr<bench::HandWrittenQuery> handAna, handSint;
};
Bench *g = nullptr;

void fillProductList(oracle::OracleConnection &conn)
{
    conn.execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"),
                 {{QStringLiteral("CHAVE"), Variant::fromInt(4)}});
    conn.execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
                 {{QStringLiteral("CHAVE"), Variant::fromInt(4)},
                  {QStringLiteral("DADOS"), Variant::fromString(QStringLiteral("0"))}});
}

QString oracleText(bool analytic)
{
    return (analytic ? report::Q_RelatorioAnaText() : report::Q_RelatorioSintText()).join(QLatin1Char('\n'));
}

std::unique_ptr<db::RowSet> runTranslated(bool analytic, bool producao)
{
    return std::move(g->conn->execute(oracleText(analytic), bench::oracleParams(filters(producao))).rows);
}

std::unique_ptr<db::RowSet> runHand(bool analytic, bool producao)
{
    return (analytic ? g->handAna : g->handSint)->run(filters(producao), g->user);
}

void openBench(Bench &bench, const QString &path)
{
    bench.conn = oracle::OracleConnection::open(path, oracle::OracleConnection::OpenMode::Existing);
    bench.user = bench.conn->execute(QStringLiteral("SELECT USER FROM DUAL"), {}).rows->value(0, 0).toString();
    bench.handAna = std::make_unique<bench::HandWrittenQuery>(bench.conn->handle(), bench::kHandAnalytic);
    bench.handSint = std::make_unique<bench::HandWrittenQuery>(bench.conn->handle(), bench::kHandSynthetic);
    fillProductList(*bench.conn);
}

// ------------------------------------------------------------------ benchmarks

void BM_Query(benchmark::State &state, bool analytic, bool producao, bool translated)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        auto r = translated ? runTranslated(analytic, producao) : runHand(analytic, producao);
        rows = static_cast<std::size_t>(r->rowCount());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Collects the median times of each benchmark so the ratios can be printed at
// the end: wall-clock time, and the process's CPU time, which other work on a
// shared machine disturbs less.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0, cpu = 0; // seconds per iteration
    };
    std::map<std::string, Times> medians;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
            medians[r.run_name.function_name] = {r.GetAdjustedRealTime() / unit, r.GetAdjustedCPUTime() / unit};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// ------------------------------------------------------------------ memory probe

long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Peak resident size of this process image in kB, from /proc (0 when unknown).
long vmHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Run in a process of its own, so nothing else this program did counts.
// Buffered, the Query holds the whole result; uni-directional (streaming), a
// window of 1000 rows, read to the end.
int memoryProbe(const QString &path, bool streaming)
{
    auto conn = oracle::OracleConnection::open(path, oracle::OracleConnection::OpenMode::Existing);
    db::Database database;
    database.setDatabaseName(QString::fromLatin1(kAlias));
    database.adoptHandle(conn.get());
    fillProductList(*conn);
    db::Query q;
    q.setDatabaseName(QString::fromLatin1(kAlias));
    q.setSql(report::Q_RelatorioAnaText());
    const db::ParamValues values = bench::oracleParams(filters(false));
    for (int i = 0; i < q.paramCount(); ++i) {
        db::Param &p = q.params().at(i);
        const Variant &v = values.at(p.name().toUpper());
        if (v.isNullOrEmpty()) p.clear();
        else if (v.isDate()) p.setAsDate(v.toDateTime());
        else if (v.isString()) p.setAsString(v.toString());
        else p.setAsFloat(v.toDouble());
    }
    q.setUniDirectional(streaming);
    q.setFetchWindow(1000);
    const long before = maxRssKb();
    q.open();
    std::size_t held = q.rowSet()->approximateBytes();
    if (streaming)
        for (; !q.eof(); q.next()) held = std::max(held, q.rowSet()->approximateBytes());
    const long after = maxRssKb();
    std::printf("%d %ld %ld %zu %ld\n", q.recordCount(), before, after, held, vmHwmKb());
    q.close();
    database.detachHandle();
    return 0;
}

void reportMemory(const QString &path, bool streaming)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--memory-probe"), streaming ? QStringLiteral("streaming") : QStringLiteral("buffered")});
    p.waitForFinished(-1);
    const QStringList parts =
        QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.exitCode() != 0 || parts.size() != 5) {
        std::printf("memory: probe failed on %s: %s\n", qPrintable(path), p.readAllStandardError().constData());
        return;
    }
    const double peakMb = parts[2].toDouble() / 1024.0;
    std::printf("memory: analytic result of %s rows %s: peak RSS (ru_maxrss) %.1f MB, %.1f MB before"
                " opening (VmHWM %.1f MB; rows held %.1f MB) - target < 400 MB: %s\n",
                qPrintable(parts[0]),
                streaming ? "read through a uni-directional Query (windows of 1000)" : "opened in a Query", peakMb,
                parts[1].toDouble() / 1024.0, parts[4].toDouble() / 1024.0, parts[3].toDouble() / 1048576.0,
                peakMb < 400 ? "met" : "NOT MET");
}

// ------------------------------------------------------------------ translation cache

// On an empty schema the statements cost almost nothing to run, so the first
// run of a text shows its parsing and translation and the later ones show that
// the translation is reused.
void reportTranslationCache()
{
    for (bool analytic : {true, false}) {
        auto conn =
            oracle::OracleConnection::open(QStringLiteral(":memory:"), oracle::OracleConnection::OpenMode::Create);
        oracle::Schema::create(conn->handle());
        fillProductList(*conn);
        const QString text = oracleText(analytic);
        const db::ParamValues params = bench::oracleParams(filters(false));
        QElapsedTimer t;
        t.start();
        conn->execute(text, params);
        const double first = t.nsecsElapsed() / 1e6;
        std::vector<double> later;
        for (int i = 0; i < 50; ++i) {
            t.restart();
            conn->execute(text, params);
            later.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(later.begin(), later.end());
        std::printf(
            "translation cache, %s text (%lld characters): first run %.3f ms, later runs %.3f ms (median of 50)\n",
            analytic ? "analytic" : "synthetic", static_cast<long long>(text.size()), first, later[later.size() / 2]);
    }
}

// ------------------------------------------------------------------ query plans

void printPlan(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray explain = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(db, explain.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::printf("  (no plan: %s)\n", sqlite3_errmsg(db));
        return;
    }
    std::map<int, int> depth;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int id = sqlite3_column_int(st, 0), parent = sqlite3_column_int(st, 1);
        depth[id] = depth.count(parent) ? depth[parent] + 1 : 0;
        std::printf("  %*s%s\n", 2 * depth[id], "", reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    }
    sqlite3_finalize(st);
}

// "--plans": the SQLite text of each translated report query and the plans of it
// and of the hand-written one, to read side by side.
int printPlans(const QString &path)
{
    auto conn = oracle::OracleConnection::open(path, oracle::OracleConnection::OpenMode::Existing);
    for (bool analytic : {true, false}) {
        const QByteArray translated = conn->sqliteText(oracleText(analytic)).toUtf8();
        std::printf("==== %s, translated:\n%s\n\n---- plan of the translated text:\n",
                    analytic ? "analytic" : "synthetic", translated.constData());
        printPlan(conn->handle(), translated);
        std::printf("\n---- plan of the hand-written text:\n");
        printPlan(conn->handle(), analytic ? bench::kHandAnalytic : bench::kHandSynthetic);
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = databasePath();
    try {
        if (argc > 1 && std::string(argv[1]) == "--memory-probe")
            return memoryProbe(path, argc > 2 && std::string(argv[2]) == "streaming");
        if (argc > 1 && std::string(argv[1]) == "--seed") {
            ensureDatabase(path);
            return 0;
        }
        if (argc > 1 && std::string(argv[1]) == "--plans") return printPlans(path);
        if (argc > 4 && std::string(argv[1]) == "--profile") {
            // "--profile Ana|Sint Neutral|Producao Translated|HandWritten [N]": one
            // case run N times (10) and nothing else, for a profiler.
            Bench bench;
            g = &bench;
            openBench(bench, path);
            const bool analytic = std::string(argv[2]) == "Ana", producao = std::string(argv[3]) == "Producao";
            const bool translated = std::string(argv[4]) == "Translated";
            const int n = argc > 5 ? std::atoi(argv[5]) : 10;
            for (int i = 0; i < n; ++i) translated ? runTranslated(analytic, producao) : runHand(analytic, producao);
            return 0;
        }

        // Seeding and the memory probe run in processes of their own, before this
        // one has grown: a child's peak RSS starts from its parent's.
        if (!QFileInfo::exists(path)
            && QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--seed")}) != 0)
            throw Exception(QStringLiteral("could not create %1").arg(path));
        reportMemory(path, false);
        reportMemory(path, true);

        Bench bench;
        g = &bench;
        openBench(bench, path);

        std::printf("database: %s\n", qPrintable(path));
        for (bool analytic : {true, false})
            for (bool producao : {false, true}) {
                QString why;
                const bool same =
                    bench::sameRows(*runTranslated(analytic, producao), *runHand(analytic, producao), &why);
                std::printf("check %s/%s: translated and hand-written results %s%s\n", analytic ? "Ana" : "Sint",
                            producao ? "Producao" : "Neutral", same ? "agree" : "DIFFER: ", qPrintable(why));
            }
        std::fflush(stdout);

        for (bool analytic : {true, false})
            for (bool producao : {false, true})
                for (bool translated : {true, false}) {
                    const std::string name = std::string(analytic ? "Ana" : "Sint")
                                             + (producao ? "/Producao" : "/Neutral")
                                             + (translated ? "/Translated" : "/HandWritten");
                    benchmark::RegisterBenchmark(name.c_str(), BM_Query, analytic, producao, translated)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->MinTime(1.0)
                        ->Repetitions(5)
                        ->DisplayAggregatesOnly(true);
                }
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        std::printf("\n");
        for (const char *q : {"Ana", "Sint"})
            for (const char *f : {"Neutral", "Producao"}) {
                const std::string base = std::string(q) + "/" + f;
                auto tr = reporter.medians.find(base + "/Translated");
                auto hw = reporter.medians.find(base + "/HandWritten");
                if (tr == reporter.medians.end() || hw == reporter.medians.end()) continue;
                const double real = tr->second.real / hw->second.real, cpu = tr->second.cpu / hw->second.cpu;
                std::printf(
                    "ratio %-14s translated/hand-written = %.2f wall-clock (median %.1f ms / %.1f ms), %.2f CPU time "
                    "(median %.1f ms / %.1f ms) - target <= 1.2: %s\n",
                    base.c_str(), real, tr->second.real * 1e3, hw->second.real * 1e3, cpu, tr->second.cpu * 1e3,
                    hw->second.cpu * 1e3, real <= 1.2 ? "met" : "NOT MET");
            }
        bench.handAna.reset();
        bench.handSint.reset();
        bench.conn.reset();
        g = nullptr;

        reportTranslationCache();
        benchmark::Shutdown();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
