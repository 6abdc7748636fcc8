// Times the spreadsheet and CSV exports over the analytic report of a
// 200000-box demo database (all filters neutral): exportar_excel2 beside raw
// libxlsxwriter writing the same cells in one loop, with the writer's
// constant-memory mode (the one exportar_excel2 uses) and its default mode;
// the CSV export's rows per second; and the peak memory of each, measured in
// a process of its own.
//
// The database is the one bench_report makes, kept beside the program
// (KORVA_BENCH_DB names another file); it is made here when missing.
#include "BenchDatabase.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RowSet.h"
#include "print/C_Print_Form5.h"
#include "report/ReportQueries.h"
#include "sqlite/OracleConnection.h"
#include "ui/DialogService.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace korva;

namespace {

using bench::databasePath;
using bench::ensureDatabase;
// The Database and the Query of a Report are both given this name. It must stay the same in the
// two places, since the name is what ties the query to the connection lent to the database.
const QString kAlias = QStringLiteral("Data_Base");

// The analytic report's rows, as the report form opens them with every filter neutral.
struct Report {
    // Owns the connection, while database holds a plain pointer to it. Members are destroyed in
    // reverse order, so being declared first keeps the connection alive until query and database
    // are gone.
    std::unique_ptr<oracle::OracleConnection> conn;
    db::Database database;
    db::Query query;

    explicit Report(const QString &path)
    {
        conn = oracle::OracleConnection::open(path, oracle::OracleConnection::OpenMode::Existing);
        database.setDatabaseName(kAlias);
        database.adoptHandle(conn.get());
        // Value list 4 must hold just the neutral entry 0 before the query opens. Deleting first
        // keeps rows already under that key from acting as a filter or doubling the entry.
        conn->execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 4"), {});
        conn->execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (4, 0)"), {});
        query.setDatabaseName(kAlias);
        query.setSql(report::Q_RelatorioAnaText());
        // Neutral values: "0" for text codes, "N" for the option flags, null dates, 0 otherwise.
        static const std::map<QString, QString> texts{{QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("0")},
                                                      {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("0")},
                                                      {QStringLiteral("DATA_PRODUCAO"), QStringLiteral("N")},
                                                      {QStringLiteral("DATA_ETIQUETA"), QStringLiteral("N")},
                                                      {QStringLiteral("DATA_ALOCACAO"), QStringLiteral("N")},
                                                      {QStringLiteral("DATA_ABATE"), QStringLiteral("N")},
                                                      {QStringLiteral("CABECALHO_MIX"), QStringLiteral("0 - <Todos>")}};
        // The map is searched by exact name and before the _INI/_FIM test. DATA_PRODUCAO therefore
        // gets "N", while a name such as DATA_PRODUCAO_INI misses the map and is cleared to null.
        // The upper-casing is needed because the map's keys are upper case and the comparison is
        // case-sensitive.
        for (int i = 0; i < query.paramCount(); ++i) {
            db::Param &p = query.params().at(i);
            const QString name = p.name().toUpper();
            if (auto it = texts.find(name); it != texts.end()) p.setAsString(it->second);
            else if (name.contains(QLatin1String("_INI")) || name.contains(QLatin1String("_FIM"))) p.clear();
            else p.setAsFloat(0);
        }
        query.open();
    }
    ~Report()
    {
        // The query is closed while its connection still works. The handle is then detached so
        // that the Database no longer refers to it when conn is destroyed after this body.
        query.close();
        database.detachHandle();
    }
    // Data cells without the header row, nulls included. The row count is widened before the
    // multiplication so that the product is formed in long and not in int.
    long cells() const { return static_cast<long>(query.recordCount()) * query.fieldCount(); }
};

// The benchmark functions reach the open report and the output directory through these two
// pointers. main points them at its own locals before the benchmarks run; a memory probe leaves
// them null and works with its own objects.
Report *g = nullptr;
QTemporaryDir *g_dir = nullptr;

// Builds the column selection the CSV export takes as its third argument: a compact JSON array
// with one object per field, in field order, holding the field's name and its display label.
QString every(db::Query &q)
{
    QJsonArray columns;
    for (int i = 0; i < q.fieldCount(); ++i)
        columns.append(QJsonObject{{QStringLiteral("campo"), q.field(i).fieldName()},
                                   {QStringLiteral("descricao"), q.field(i).displayLabel()}});
    return QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact));
}

// Raw libxlsxwriter: the same cells as exportar_excel2, straight from the rows held.
void rawXlsx(const db::Query &q, const QString &file, bool constantMemory)
{
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter keeps just the current row and writes it out when a
    // later one begins. Cells must then arrive row by row, which is why the loop below has rows
    // outside and columns inside.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Relatório");
    const db::RowSet &rows = *q.rowSet();
    const auto &cols = rows.columns();
    // The column names take sheet row 0, so data row r lands on sheet row r + 1.
    for (int c = 0; c < rows.columnCount(); ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c),
                               cols[static_cast<std::size_t>(c)].name.toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int c = 0; c < rows.columnCount(); ++c) {
            const Variant v = rows.value(r, c);
            const auto row = static_cast<lxw_row_t>(r + 1);
            const auto col = static_cast<lxw_col_t>(c);
            switch (cols[static_cast<std::size_t>(c)].type) {
            case db::FieldType::Float:
                // A null number is written as 0 and not left blank, so it costs a cell write like
                // the others. Null text, in contrast, writes no cell, although cells() counts it.
                worksheet_write_number(ws, row, col, v.isNullOrEmpty() ? 0.0 : v.toDouble(), nullptr);
                break;
            case db::FieldType::DateTime: {
                // The date's raw number goes out as a spreadsheet serial: whole days before the
                // point, time of day after it. A value equal to its whole part has no time and
                // gets the short format. For example, 45352.0 shows as 01/03/2024 and 45352.5 as
                // 01/03/2024 12:00. A null date becomes 0.0 and so takes the short format too.
                const double d = v.isNullOrEmpty() ? 0.0 : v.rawDouble();
                worksheet_write_number(ws, row, col, d,
                                       d == static_cast<double>(static_cast<long long>(d)) ? date : dateTime);
                break;
            }
            default:
                if (!v.isNullOrEmpty())
                    worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
    // Adds a second sheet without cells; with a null name the library picks one itself.
    workbook_add_worksheet(wb, nullptr);
    // Closing is what assembles the file, so write errors surface here. It also frees the workbook
    // with its sheets and formats, on failure as well, so nothing is left to release before the
    // throw.
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw Exception(QStringLiteral("libxlsxwriter could not write %1").arg(file));
}

// One iteration covers creating the form and exporting the whole result over the same file.
// Counting cells as items yields the items_per_second counter that TimeReporter collects and main
// compares with the raw writer's.
void BM_Excel2(benchmark::State &state)
{
    const QString file = g_dir->filePath(QStringLiteral("excel2.xlsx"));
    for (auto _ : state) {
        TF_Print_Form5 form;
        if (!form.exporter().exportar_excel2(g->query, file)) state.SkipWithError("exportar_excel2 failed");
    }
    state.SetItemsProcessed(state.iterations() * g->cells());
}

// Reads the held rows by index, so the query's cursor stays where it is. Items are cells, as in
// BM_Excel2; the two rates could not be divided otherwise.
void BM_RawLibxlsxwriter(benchmark::State &state, bool constantMemory)
{
    const QString file = g_dir->filePath(QStringLiteral("raw.xlsx"));
    for (auto _ : state) rawXlsx(g->query, file, constantMemory);
    state.SetItemsProcessed(state.iterations() * g->cells());
}

void BM_Csv(benchmark::State &state)
{
    const QString file = g_dir->filePath(QStringLiteral("dados.csv"));
    // Built before the loop so that its cost stays out of the measured time.
    const QString columns = every(g->query);
    for (auto _ : state) {
        TF_Print_Form5 form;
        // The passes share one query, so the cursor is put back on the first record in case an
        // earlier export has moved it.
        g->query.first();
        form.exporter().exportar_csv_filtro_fields(g->query, file, columns);
    }
    // Items are rows here, not cells, so this rate cannot be set against those of the spreadsheet
    // cases.
    state.SetItemsProcessed(state.iterations() * g->query.recordCount());
}

// Keeps one rate per benchmark for the summary in main and still prints the usual console table.
// The key is the bare registered name, without the suffixes for iterations and repetitions, so
// main can look it up by the name it registered.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> itemsPerSecond;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Of the aggregates just the median counts; mean and deviation are passed over. A plain
        // run is taken only while its name has no value yet, which serves a benchmark reported
        // without aggregates. With rates of 10, 12 and 11 M the map ends up with 11 M.
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median"
                                                : !itemsPerSecond.count(r.run_name.function_name))
                if (auto it = r.counters.find("items_per_second"); it != r.counters.end())
                    itemsPerSecond[r.run_name.function_name] = it->second;
        ConsoleReporter::ReportRuns(runs);
    }
};

// A line of /proc/self/status in kB (0 when unknown).
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The key must include its colon. From "VmRSS:   51200 kB" the key is cut off, the rest
    // trimmed and the part before the next space read, giving 51200. With the colon left in, the
    // number would not parse and the result would be 0.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Starts the peak (VmHWM) again from the present size, so that the export's
// own peak shows and not the one of opening the report.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // The write is buffered and reaches the kernel when f closes at the end of this function, thus
    // before the export starts. If the file cannot be opened, the peak keeps including the opening
    // of the report.
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// In a process of its own: the peak before and after one export.
int memoryProbe(const QString &what)
{
    QTemporaryDir dir;
    Report report(databasePath());
    // Taken with the report already open and before the reset, so the difference to the later peak
    // is what the export adds.
    const long before = statusKb("VmRSS:");
    resetPeak();
    // The names must match the arguments listed in reportMemory; any other word runs the CSV
    // export.
    if (what == u"excel2") {
        TF_Print_Form5 form;
        form.exporter().exportar_excel2(report.query, dir.filePath(QStringLiteral("m.xlsx")));
    } else if (what == u"raw") {
        rawXlsx(report.query, dir.filePath(QStringLiteral("m.xlsx")), true);
    } else if (what == u"rawDefault") {
        rawXlsx(report.query, dir.filePath(QStringLiteral("m.xlsx")), false);
    } else {
        TF_Print_Form5 form;
        report.query.first();
        form.exporter().exportar_csv_filtro_fields(report.query, dir.filePath(QStringLiteral("m.csv")),
                                                   every(report.query));
    }
    // reportMemory expects exactly two numbers separated by a space on standard output. Any
    // further word printed there by this process would make it report the probe as failed.
    std::printf("%ld %ld\n", before, statusKb("VmHWM:"));
    return 0;
}

void reportMemory()
{
    const std::pair<const char *, const char *> probes[] = {{"excel2", "exportar_excel2"},
                                                            {"raw", "raw libxlsxwriter, constant memory"},
                                                            {"rawDefault", "raw libxlsxwriter, default mode"},
                                                            {"csv", "exportar_csv_filtro_fields"}};
    for (const auto &[arg, label] : probes) {
        QProcess p;
        // Runs this same program again with the probe switch, which main handles before it seeds
        // or benchmarks anything.
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe"), QString::fromLatin1(arg)});
        // Waits without a limit, because the default of 30 seconds could run out while a probe
        // opens the report and exports it.
        p.waitForFinished(-1);
        const QStringList parts =
            QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A probe that ends with an error, or prints something other than two words, costs just
        // its own line; the remaining probes still run.
        if (p.exitCode() != 0 || parts.size() != 2) {
            std::printf("memory %-36s: probe failed: %s\n", label, p.readAllStandardError().constData());
            continue;
        }
        // The probe's figures are in kB. An answer of "51200 81920" prints a peak of 80.0 MB, 50.0
        // MB before it and +30.0 MB.
        std::printf(
            "memory %-36s: peak RSS %.1f MB during the export, %.1f MB with the report open before it (+%.1f MB)\n",
            label, parts[1].toDouble() / 1024.0, parts[0].toDouble() / 1024.0,
            (parts[1].toDouble() - parts[0].toDouble()) / 1024.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which chooses its platform plugin when constructed. Offscreen
    // lets the forms be created without a display; a value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The closing question of the spreadsheet export is answered with its default (No).
    ui::DialogService::instance().setResponder(std::make_shared<ui::ScriptedResponder>());
    try {
        const QString path = databasePath();
        // Comes after the responder is set, since the probe's export needs it too, and inside the
        // try, so that a failure ends the child with status 1 and its message on standard error,
        // where reportMemory picks it up.
        if (argc >= 3 && std::string(argv[1]) == "--memory-probe") return memoryProbe(QString::fromLatin1(argv[2]));
        ensureDatabase(path);
        QTemporaryDir dir;
        g_dir = &dir;
        QElapsedTimer t;
        t.start();
        // Built after dir and so destroyed before it. The timer started just above covers the
        // connection, the value list and the opening of the query.
        Report report(path);
        g = &report;
        std::printf("database: %s; analytic report: %d rows x %d fields = %ld cells, opened in %.1f s\n",
                    qPrintable(path), report.query.recordCount(), report.query.fieldCount(), report.cells(),
                    t.elapsed() / 1000.0);
        std::fflush(stdout);

        // One iteration per repetition means one whole export per measurement, and the three
        // repetitions supply the median that TimeReporter keeps.
        auto setUp = [](benchmark::internal::Benchmark *b) {
            // Cells per second from the process's CPU time: the machine is shared,
            // and waiting for it would blur the ratio.
            b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);
        };
        // These names are repeated as lookup keys in the summary below and must be changed
        // together with them: a key that matches nothing gives 0, not an error.
        setUp(benchmark::RegisterBenchmark("Xlsx/exportar_excel2", BM_Excel2));
        setUp(benchmark::RegisterBenchmark("Xlsx/RawLibxlsxwriter/ConstantMemory", BM_RawLibxlsxwriter, true));
        setUp(benchmark::RegisterBenchmark("Xlsx/RawLibxlsxwriter/Default", BM_RawLibxlsxwriter, false));
        setUp(benchmark::RegisterBenchmark("Csv/exportar_csv_filtro_fields", BM_Csv));
        benchmark::Initialize(&argc, argv);
        TimeReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        std::printf("\n");
        const double ours = reporter.itemsPerSecond["Xlsx/exportar_excel2"];
        for (const char *raw : {"Xlsx/RawLibxlsxwriter/ConstantMemory", "Xlsx/RawLibxlsxwriter/Default"}) {
            const double base = reporter.itemsPerSecond[raw];
            // A rate is 0 when its benchmark did not run, for example because --benchmark_filter
            // left it out. Skipping the pair avoids a division by zero and a meaningless verdict.
            if (base <= 0 || ours <= 0) continue;
            // Rates of 1.8 M against 2.0 M give 0.90 and "met"; 1.5 M against 2.0 M give 0.75 and
            // "NOT MET". Adding 5 to the name skips its "Xlsx/" prefix.
            std::printf("ratio exportar_excel2 / %s = %.2f of its cells per second (%.2f M against %.2f M) - target >= "
                        "0.8: %s\n",
                        raw + 5, ours / base, ours / 1e6, base / 1e6, ours / base >= 0.8 ? "met" : "NOT MET");
        }
        std::printf("csv: %.0f rows per second\n", reporter.itemsPerSecond["Csv/exportar_csv_filtro_fields"]);
        g = nullptr;
        std::fflush(stdout);
        // The probes open reports of their own, so the one still open in this process does not
        // enter their figures.
        reportMemory();
        benchmark::Shutdown();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
