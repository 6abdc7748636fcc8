// Times the two report queries on a 200000-box demo database: the Oracle texts
// through the embedded server beside the same queries written by hand for
// SQLite on the same file, all filters neutral and with the production date
// filter on. Also shows that a text is translated once (first run against later
// runs) and measures the peak memory of opening the analytic result in a Query.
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
#include "oracle/DateCodec.h"
#include "oracle/OracleConnection.h"
#include "oracle/schema/DemoData.h"
#include "oracle/schema/Schema.h"
#include "report/ReportQueries.h"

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
#include <set>

using namespace korva;

namespace {

using bench::databasePath;
using bench::ensureDatabase;
constexpr const char *kAlias = "Data_Base";

// ------------------------------------------------------------------ filters

struct Filters {
    bool producao = false;   // "Data" ticked, "Produção", 01/03/2024 to 05/03/2024
};

DateTime producaoIni() { return DateTime::fromDate(2024, 3, 1); }
DateTime producaoFim() { return DateTime::fromDate(2024, 3, 5); }

db::ParamValues oracleParams(const Filters &f)
{
    db::ParamValues p;
    auto num = [&](const char *n, double v) { p[QString::fromLatin1(n).toUpper()] = Variant::fromDouble(v); };
    auto text = [&](const char *n, const QString &v) { p[QString::fromLatin1(n).toUpper()] = Variant::fromString(v); };
    auto date = [&](const char *n, std::optional<DateTime> v) {
        p[QString::fromLatin1(n).toUpper()] = v ? Variant::fromDateTime(*v) : Variant::null();
    };
    num("codigo_empresa", 0);
    num("id_pallet", 0);
    num("codigo_camara", 0);
    num("id_tabela_pcp", 0);
    text("codigo_produto", QStringLiteral("0"));
    text("numero_caixa", QStringLiteral("0"));
    num("ID_ENDERECO_ALMOXARIFADO", 0);
    date("data_producao_ini", f.producao ? std::optional(producaoIni()) : std::nullopt);
    date("data_producao_fim", f.producao ? std::optional(producaoFim()) : std::nullopt);
    date("data_alocacao_ini", std::nullopt);
    date("data_alocacao_fim", std::nullopt);
    text("data_producao", f.producao ? QStringLiteral("S") : QStringLiteral("N"));
    text("data_etiqueta", QStringLiteral("N"));
    text("data_alocacao", QStringLiteral("N"));
    num("valida_palletizacao", 0);
    text("data_abate", QStringLiteral("N"));
    date("data_abate_ini", std::nullopt);
    date("data_abate_fim", std::nullopt);
    num("codigo_pais", 0);
    text("cabecalho_mix", QStringLiteral("0 - <Todos>"));
    return p;
}

// ------------------------------------------------------------------ hand-written runner

class HandWritten {
public:
    HandWritten(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("hand-written query: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~HandWritten() { sqlite3_finalize(m_st); }
    HandWritten(const HandWritten &) = delete;
    HandWritten &operator=(const HandWritten &) = delete;

    // Runs the statement and holds its rows the way the server hands them over.
    std::unique_ptr<db::RowSet> run(const Filters &f, const QString &user)
    {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        bindInt(":codigo_empresa", 0);
        bindInt(":id_pallet", 0);
        bindInt(":codigo_camara", 0);
        bindInt(":id_tabela_pcp", 0);
        bindInt(":endereco", 0);
        bindInt(":codigo_pais", 0);
        bindInt(":valida_palletizacao", 0);
        bindText(":codigo_produto", "0");
        bindText(":numero_caixa", "0");
        bindText(":data_producao", f.producao ? "S" : "N");
        bindText(":data_etiqueta", "N");
        bindText(":data_alocacao", "N");
        bindText(":data_abate", "N");
        if (f.producao) {
            bindDate(":producao_ini", producaoIni().days());
            bindDate(":producao_fim", producaoFim().days());
            bindDate(":producao_fim_dia", std::floor(producaoFim().days()) + 0.99999);
        }
        bindText(":usuario", user.toUtf8());
        bindText(":p_data_producao", f.producao ? QByteArray("01/03/2024 à 05/03/2024") : QByteArray("Todas"));
        bindText(":p_data_alocacao", "Todas");
        bindText(":p_data_abate", "Todas");
        bindText(":p_mix", "0 - <Todos>");

        const int n = sqlite3_column_count(m_st);
        std::vector<db::ColumnInfo> cols(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) cols[static_cast<size_t>(i)].name = QString::fromUtf8(sqlite3_column_name(m_st, i)).toUpper();
        auto rows = std::make_unique<db::RowSet>(std::move(cols));
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
            rows->beginRow();
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(m_st, i)) {
                case SQLITE_NULL: rows->appendNull(); break;
                case SQLITE_INTEGER: rows->appendDouble(static_cast<double>(sqlite3_column_int64(m_st, i))); break;
                case SQLITE_FLOAT: rows->appendDouble(sqlite3_column_double(m_st, i)); break;
                case SQLITE_TEXT:
                    rows->appendText(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_st, i)),
                                                       sqlite3_column_bytes(m_st, i)));
                    break;
                default: {
                    const void *b = sqlite3_column_blob(m_st, i);
                    const int size = sqlite3_column_bytes(m_st, i);
                    if (auto d = oracle::datecodec::decode(b, size)) rows->appendDate(*d);
                    else rows->appendBytes(QByteArray(static_cast<const char *>(b), size));
                }
                }
            }
        }
        if (rc != SQLITE_DONE)
            throw EDatabaseError(QStringLiteral("hand-written query: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        sqlite3_reset(m_st);
        return rows;
    }

private:
    int index(const char *name) { return sqlite3_bind_parameter_index(m_st, name); }
    void bindInt(const char *name, sqlite3_int64 v) { if (int i = index(name)) sqlite3_bind_int64(m_st, i, v); }
    void bindText(const char *name, const QByteArray &v)
    {
        if (int i = index(name)) sqlite3_bind_text(m_st, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void bindDate(const char *name, double days)
    {
        unsigned char buf[oracle::datecodec::kSize];
        oracle::datecodec::encode(days, buf);
        if (int i = index(name)) sqlite3_bind_blob(m_st, i, buf, sizeof buf, SQLITE_TRANSIENT);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
};

// ------------------------------------------------------------------ shared state

struct Bench {
    std::unique_ptr<oracle::OracleConnection> conn;
    QString user;
    std::unique_ptr<HandWritten> handAna, handSint;
};
Bench *g = nullptr;

void fillProductList(oracle::OracleConnection &conn)
{
    conn.execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"), {{QStringLiteral("CHAVE"), Variant::fromInt(4)}});
    conn.execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
                 {{QStringLiteral("CHAVE"), Variant::fromInt(4)}, {QStringLiteral("DADOS"), Variant::fromString(QStringLiteral("0"))}});
}

QString oracleText(bool analytic)
{
    return (analytic ? report::Q_RelatorioAnaText() : report::Q_RelatorioSintText()).join(QLatin1Char('\n'));
}

std::unique_ptr<db::RowSet> runTranslated(bool analytic, const Filters &f)
{
    return std::move(g->conn->execute(oracleText(analytic), oracleParams(f)).rows);
}

std::unique_ptr<db::RowSet> runHand(bool analytic, const Filters &f)
{
    return (analytic ? g->handAna : g->handSint)->run(f, g->user);
}

// Same rows, same values: the hand-written queries are only a fair yardstick if
// they answer the same.
bool sameResult(const db::RowSet &a, const db::RowSet &b, QString *why)
{
    if (a.rowCount() != b.rowCount()) { *why = QStringLiteral("%1 rows against %2").arg(a.rowCount()).arg(b.rowCount()); return false; }
    if (a.columnCount() != b.columnCount()) { *why = QStringLiteral("%1 columns against %2").arg(a.columnCount()).arg(b.columnCount()); return false; }
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.columnCount(); ++c) {
            const Variant x = a.value(r, c), y = b.value(r, c);
            bool same;
            if (x.isNullOrEmpty() || y.isNullOrEmpty()) same = x.isNullOrEmpty() == y.isNullOrEmpty();
            else if (x.isNumeric() && y.isNumeric()) same = std::abs(x.toDouble() - y.toDouble()) < 1e-9;
            else if (x.isDate() && y.isDate()) same = x.rawDouble() == y.rawDouble();
            else same = x.toString() == y.toString();
            if (!same) {
                *why = QStringLiteral("row %1 column %2 (%3): %4 against %5")
                           .arg(r + 1).arg(c + 1).arg(a.columns()[static_cast<size_t>(c)].name, x.debugString(), y.debugString());
                return false;
            }
        }
    return true;
}

// ------------------------------------------------------------------ benchmarks

void BM_Query(benchmark::State &state, bool analytic, bool producao, bool translated)
{
    const Filters f{producao};
    std::size_t rows = 0;
    for (auto _ : state) {
        auto r = translated ? runTranslated(analytic, f) : runHand(analytic, f);
        rows = static_cast<std::size_t>(r->rowCount());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Collects the time of each run so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> secondsPerIteration;
    std::set<std::string> medians;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The median of the repetitions when there are several, else the single run.
        for (const Run &r : runs) {
            const std::string &name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                secondsPerIteration[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !medians.count(name))
                secondsPerIteration[name] = r.real_accumulated_time / static_cast<double>(r.iterations);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians.insert(name);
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
int memoryProbe(const QString &path)
{
    auto conn = oracle::OracleConnection::open(path, oracle::OracleConnection::OpenMode::Existing);
    db::Database database;
    database.setDatabaseName(QString::fromLatin1(kAlias));
    database.adoptHandle(conn.get());
    fillProductList(*conn);
    db::Query q;
    q.setDatabaseName(QString::fromLatin1(kAlias));
    q.setSql(report::Q_RelatorioAnaText());
    const db::ParamValues values = oracleParams(Filters{});
    for (int i = 0; i < q.paramCount(); ++i) {
        db::Param &p = q.params().at(i);
        const Variant &v = values.at(p.name().toUpper());
        if (v.isNullOrEmpty()) p.clear();
        else if (v.isDate()) p.setAsDate(v.toDateTime());
        else if (v.isString()) p.setAsString(v.toString());
        else p.setAsFloat(v.toDouble());
    }
    const long before = maxRssKb();
    q.open();
    const long after = maxRssKb();
    std::printf("%d %ld %ld %zu %ld\n", q.recordCount(), before, after, q.rowSet()->approximateBytes(), vmHwmKb());
    q.close();
    database.detachHandle();
    return 0;
}

void reportMemory(const QString &path)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe")});
    p.waitForFinished(-1);
    const QStringList parts = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.exitCode() != 0 || parts.size() != 5) {
        std::printf("memory: probe failed on %s: %s\n", qPrintable(path), p.readAllStandardError().constData());
        return;
    }
    const double peakMb = parts[2].toDouble() / 1024.0;
    std::printf("memory: analytic result of %s rows opened in a Query: peak RSS (ru_maxrss) %.1f MB, %.1f MB before"
                " opening (VmHWM %.1f MB; rows held %.1f MB) - target < 400 MB: %s\n",
                qPrintable(parts[0]), peakMb, parts[1].toDouble() / 1024.0, parts[4].toDouble() / 1024.0,
                parts[3].toDouble() / 1048576.0, peakMb < 400 ? "met" : "NOT MET");
}

// ------------------------------------------------------------------ translation cache

// On an empty schema the statements cost almost nothing to run, so the first
// run of a text shows its parsing and translation and the later ones show that
// the translation is reused.
void reportTranslationCache()
{
    for (bool analytic : {true, false}) {
        auto conn = oracle::OracleConnection::open(QStringLiteral(":memory:"), oracle::OracleConnection::OpenMode::Create);
        oracle::Schema::create(conn->handle());
        fillProductList(*conn);
        const QString text = oracleText(analytic);
        const db::ParamValues params = oracleParams(Filters{});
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
        std::printf("translation cache, %s text (%lld characters): first run %.3f ms, later runs %.3f ms (median of 50)\n",
                    analytic ? "analytic" : "synthetic", static_cast<long long>(text.size()), first, later[later.size() / 2]);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = databasePath();
    try {
        if (argc > 1 && std::string(argv[1]) == "--memory-probe") return memoryProbe(path);
        if (argc > 1 && std::string(argv[1]) == "--seed") { ensureDatabase(path); return 0; }

        // Seeding and the memory probe run in processes of their own, before this
        // one has grown: a child's peak RSS starts from its parent's.
        if (!QFileInfo::exists(path) && QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--seed")}) != 0)
            throw Exception(QStringLiteral("could not create %1").arg(path));
        reportMemory(path);

        Bench bench;
        g = &bench;
        bench.conn = oracle::OracleConnection::open(path, oracle::OracleConnection::OpenMode::Existing);
        bench.user = bench.conn->execute(QStringLiteral("SELECT USER FROM DUAL"), {}).rows->value(0, 0).toString();
        bench.handAna = std::make_unique<HandWritten>(bench.conn->handle(), bench::kHandAnalytic);
        bench.handSint = std::make_unique<HandWritten>(bench.conn->handle(), bench::kHandSynthetic);
        fillProductList(*bench.conn);

        std::printf("database: %s\n", qPrintable(path));
        for (bool analytic : {true, false})
            for (bool producao : {false, true}) {
                QString why;
                const bool same = sameResult(*runTranslated(analytic, {producao}), *runHand(analytic, {producao}), &why);
                std::printf("check %s/%s: translated and hand-written results %s%s\n", analytic ? "Ana" : "Sint",
                            producao ? "Producao" : "Neutral", same ? "agree" : "DIFFER: ", qPrintable(why));
            }
        std::fflush(stdout);

        for (bool analytic : {true, false})
            for (bool producao : {false, true})
                for (bool translated : {true, false}) {
                    const std::string name = std::string(analytic ? "Ana" : "Sint") + (producao ? "/Producao" : "/Neutral") +
                                             (translated ? "/Translated" : "/HandWritten");
                    benchmark::RegisterBenchmark(name.c_str(), BM_Query, analytic, producao, translated)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->MinTime(1.0)
                        ->Repetitions(3)
                        ->DisplayAggregatesOnly(true);
                }
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        std::printf("\n");
        for (const char *q : {"Ana", "Sint"})
            for (const char *f : {"Neutral", "Producao"}) {
                const std::string base = std::string(q) + "/" + f;
                auto tr = reporter.secondsPerIteration.find(base + "/Translated");
                auto hw = reporter.secondsPerIteration.find(base + "/HandWritten");
                if (tr == reporter.secondsPerIteration.end() || hw == reporter.secondsPerIteration.end()) continue;
                const double ratio = tr->second / hw->second;
                std::printf("ratio %-14s translated/hand-written = %.2f (median %.1f ms / %.1f ms) - target <= 1.5: %s\n",
                            base.c_str(), ratio, tr->second * 1e3, hw->second * 1e3, ratio <= 1.5 ? "met" : "NOT MET");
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
