// The report queries on PostgreSQL: the Oracle texts as the backend translates
// them against the same queries written by hand for PostgreSQL, on a 200000-box
// demo database in a throwaway cluster this program starts (as the tests do)
// and stops. Prints the ratios of the medians (5 runs each); the goal is at
// most 1.2.
#include "BenchDatabase.h"
#include "HandWrittenPgQueries.h"
#include "HandWrittenQueries.h"
#include "PgCluster.h"
#include "core/Exceptions.h"
#include "demo/DemoData.h"
#include "pg/PgConnection.h"
#include "pg/PgServer.h"
#include "pg/PgUtil.h"
#include "report/ReportQueries.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

using namespace korva;

namespace {

// Both sides of a comparison take their filters from here, so they are asked for the same rows.
// False leaves the filters as constructed; true adds a production date range from 1 to 5 March
// 2024.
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

// The hand-written queries are built on the handle of conn, so conn must outlive them. Members are
// destroyed in reverse order of declaration, which keeps this true even when an exception unwinds
// main; keep conn first.
struct Bench {
    std::unique_ptr<pg::PgConnection> conn;
    QString user;
    std::unique_ptr<bench::HandWrittenPgQuery> handAna, handSint;
};
// Points to a local of main. It must be set before the first query runs and is cleared once the
// connection is gone.
Bench *g = nullptr;

QString oracleText(bool analytic)
{
    return (analytic ? report::Q_RelatorioAnaText() : report::Q_RelatorioSintText()).join(QLatin1Char('\n'));
}

// Joining the text and building the parameters happen on each call, so their cost counts in the
// translated time along with the translation itself.
std::unique_ptr<db::RowSet> runTranslated(bool analytic, bool producao)
{
    return std::move(g->conn->execute(oracleText(analytic), bench::oracleParams(filters(producao))).rows);
}

// Runs on the same connection as the translated text, but takes the user name as an argument, read
// once in main.
std::unique_ptr<db::RowSet> runHand(bool analytic, bool producao)
{
    return (analytic ? g->handAna : g->handSint)->run(filters(producao), g->user);
}

// The row set is destroyed inside the loop, so freeing it is timed too. The row counter keeps the
// count of the last iteration.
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

// The medians of each benchmark, for the ratios printed at the end. The
// server does the work, so wall-clock time is what counts.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the registered name alone, such as "Ana/Neutral/Translated", which main rebuilds to
    // find each pair.
    std::map<std::string, double> medians; // seconds per iteration
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The adjusted time is in the benchmark's own unit, so dividing by the multiplier gives
        // seconds: 250 ms / 1000 = 0.25. Single repetitions and other aggregates are passed over.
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
    // Declared outside the try block, so the cluster outlives the connections opened inside it,
    // also when an exception is caught.
    testing::PgCluster cluster;
    if (!cluster.start() || !cluster.createDatabase(QStringLiteral("bench"))) {
        std::fprintf(stderr, "bench: no PostgreSQL cluster: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    const QString url = cluster.url(QStringLiteral("bench"));
    try {
        QElapsedTimer seeding;
        seeding.start();
        pg::setupServer(url);
        pg::seedDemoData(url, bench::kBoxes, oracle::DemoData::DefaultSeed);
        std::printf("cluster: %d boxes seeded in %.1f s\n", bench::kBoxes, seeding.elapsed() / 1000.0);

        Bench bench;
        g = &bench;
        // A plant's user reads under row security: a login granted every company,
        // the role enabled with its password. KORVA_BENCH_OWNER=1 reads as the
        // owner instead, past the policies, for comparison.
        const bool owner = qEnvironmentVariable("KORVA_BENCH_OWNER") == u"1";
        QString readerUrl = url;
        if (!owner) {
            // The login has to exist before companies are granted to it and before the reader
            // connects with it. This connection as the owner is dropped once the role is made.
            auto admin = pg::PgConnection::open(url);
            pg::exec(admin->handle(), QStringLiteral("CREATE ROLE bench_user LOGIN"));
            admin.reset();
            pg::setServerSetting(url, QStringLiteral("role_password"), QStringLiteral("BENCH1"));
            pg::grantCompanies(url, QStringLiteral("bench_user"), {1, 2, 3, 7});
            // Only the user part of the URL changes. The pattern must match the way the cluster
            // writes its URL, since replace leaves the text as it is when nothing matches.
            readerUrl.replace(QStringLiteral("postgresql://%1@").arg(testing::PgCluster::user()),
                              QStringLiteral("postgresql://bench_user@"));
        }
        std::printf("reading as %s\n", owner ? "the owner (no row security)" : "a login under row security");
        bench.conn = pg::PgConnection::open(readerUrl);
        // The password must equal the role_password setting stored above. The role belongs to the
        // session, so it is enabled on the very connection that both kinds of query use.
        if (!owner) bench.conn->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY BENCH1"), {});
        bench.conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"), {});
        bench.conn->execute(
            QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
            {{QStringLiteral("CHAVE"), Variant::fromInt(4)},
             {QStringLiteral("DADOS"), Variant::fromString(QStringLiteral("0"))}});
        // Read after the login is settled, so the hand-written queries get the name that the
        // session itself reports.
        bench.user = bench.conn->execute(QStringLiteral("SELECT USER FROM DUAL"), {}).rows->value(0, 0).toString();
        bench.handAna =
            std::make_unique<bench::HandWrittenPgQuery>(bench.conn->handle(), bench::kPgHandAnalytic, "hand_ana");
        bench.handSint =
            std::make_unique<bench::HandWrittenPgQuery>(bench.conn->handle(), bench::kPgHandSynthetic, "hand_sint");

        for (bool analytic : {true, false})
            for (bool producao : {false, true}) {
                // All four combinations are compared before timing, because a ratio means little
                // if the two sides return different rows. A difference is only printed and the run
                // goes on. Each query also runs once here, outside the timed loops.
                QString why;
                const bool same =
                    bench::sameRowsAnyTieOrder(*runTranslated(analytic, producao), *runHand(analytic, producao), &why);
                std::printf("check %s/%s: translated and hand-written results %s%s\n", analytic ? "Ana" : "Sint",
                            producao ? "Producao" : "Neutral", same ? "agree" : "DIFFER: ", qPrintable(why));
            }
        // Puts the check results out before the long timed runs, even when the output goes to a
        // file or pipe.
        std::fflush(stdout);

        for (bool analytic : {true, false})
            for (bool producao : {false, true})
                for (bool translated : {true, false}) {
                    // Gives eight names, such as "Sint/Producao/HandWritten". The ratio loop below
                    // builds the same strings, so a change to either must be made in both.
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
                const auto tr = reporter.medians.find(base + "/Translated");
                const auto hw = reporter.medians.find(base + "/HandWritten");
                // A benchmark filter may leave out one side of a pair or both; no ratio is printed
                // then.
                if (tr == reporter.medians.end() || hw == reporter.medians.end()) continue;
                // Medians of 0.11 s and 0.10 s give 1.10, which meets the target; 0.13 s against
                // 0.10 s gives 1.30, which does not.
                const double ratio = tr->second / hw->second;
                std::printf(
                    "ratio %-14s translated/hand-written = %.2f (median %.1f ms / %.1f ms) - target <= 1.2: %s\n",
                    base.c_str(), ratio, tr->second * 1e3, hw->second * 1e3, ratio <= 1.2 ? "met" : "NOT MET");
            }
        // The queries go before the connection whose handle they were given, and the connection
        // goes before the cluster stops.
        bench.handAna.reset();
        bench.handSint.reset();
        bench.conn.reset();
        g = nullptr;
        benchmark::Shutdown();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
