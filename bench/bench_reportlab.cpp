// `korva-host report --pdf` (analytic, 200000 boxes) end to end against a
// ReportLab script (reportlab_listing.py beside this file) writing the same
// listing, page for page, from a CSV of the same rows. The script is handed
// the rows and their group keys for free: the CSV comes from
// `korva-host report --csv` and the keys from the report query, both made
// before anything is timed. Both run in the same bench run, a process per run;
// the peer's counter "peer_over_project" is each run's time over the
// project's median (goal: at least 2.5).
//
// Skipped with a message when no python3 with ReportLab is found
// (python3-reportlab; scripts/install-deps installs it for the bench build).
//
//   bench_reportlab [--out DIR] [benchmark options]   DIR keeps both PDFs and the
//   inputs, to compare the pages; KORVA_BENCH_DB names another database.
#include "BenchDatabase.h"
#include "ChildRun.h"
#include "HandWrittenQueries.h"
#include "core/Exceptions.h"
#include "db/RowSet.h"
#include "report/ReportQueries.h"
#include "sqlite/OracleConnection.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace korva;

namespace {

struct Setup {
    QString database, rowsCsv, keysCsv, python, script;
    QTemporaryDir temporary;
    QDir out{temporary.path()};
};
Setup *g = nullptr;
std::vector<double> g_project, g_peer; // seconds of each run

// A python3 that imports reportlab: the one on PATH, else the system's.
QString pythonWithReportLab()
{
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty()) candidates << onPath;
    candidates << QStringLiteral("/usr/bin/python3");
    for (const QString &python : candidates) {
        if (!QFileInfo(python).isExecutable()) continue;
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import reportlab")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return python;
    }
    return QString();
}

// One CSV value as the script's csv reader takes it back.
QString csvValue(const QString &s)
{
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))) return s;
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The page header's texts (first line), then each row's chamber, address,
// pallet and product, in the order of the report query.
void writeGroupKeys(const QString &database, const QString &path)
{
    auto conn = oracle::OracleConnection::open(database, oracle::OracleConnection::OpenMode::Existing);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"), {});
    conn->execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 4"), {});
    conn->execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (4, '0')"), {});
    // The window's filters as korva-host report leaves them: the session's company (1), all else open.
    bench::ReportFilters filters;
    filters.codigoEmpresa = 1;
    const auto rows = std::move(
        conn->execute(report::Q_RelatorioAnaText().join(QLatin1Char('\n')), bench::oracleParams(filters)).rows);
    auto column = [&](const char *name) {
        for (int i = 0; i < rows->columnCount(); ++i)
            if (rows->columns()[static_cast<std::size_t>(i)].name.compare(QLatin1String(name), Qt::CaseInsensitive)
                == 0)
                return i;
        throw Exception(QStringLiteral("the report query has no column %1").arg(QLatin1String(name)));
    };
    QStringList header;
    for (const char *name :
         {"P_EMPRESA", "P_ORDEM_PRODUCAO", "P_PRODUTO", "P_VALIDA_PALLETIZACAO", "P_MIX", "P_DESTINO",
          "P_ID_ENDERECO_ALMOXARIFADO", "P_DATA_PRODUCAO", "P_DATA_ALOCACAO", "P_DATA_ABATE", "P_PALLET", "P_USUARIO"})
        header << csvValue(rows->rowCount() ? rows->value(0, column(name)).toString() : QString());
    QByteArray text = header.join(QLatin1Char(';')).toUtf8() + '\n';
    const int keys[] = {column("DESCRICAO_CAMARA"), column("DESCRICAO"), column("ID_PALLET"),
                        column("DESCRICAO_PRODUTO"), column("QUANTIDADE_CAIXA")};
    for (int r = 0; r < rows->rowCount(); ++r) {
        QStringList line;
        for (int c : keys) line << csvValue(rows->value(r, c).toString());
        text += line.join(QLatin1Char(';')).toUtf8() + '\n';
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        throw Exception(QStringLiteral("cannot write %1").arg(path));
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Project(benchmark::State &state)
{
    for (auto _ : state) {
        const bench::ChildRun run =
            bench::runChild(bench::hostProgram(), {QStringLiteral("report"), g->database, QStringLiteral("--pdf"),
                                                   g->out.filePath(QStringLiteral("project.pdf"))});
        if (!run.ok()) {
            state.SkipWithError("korva-host report failed");
            return;
        }
        g_project.push_back(run.seconds);
        state.SetIterationTime(run.seconds);
    }
}

void BM_ReportLab(benchmark::State &state)
{
    if (g->python.isEmpty()) {
        state.SkipWithError("no python3 with ReportLab (install python3-reportlab)");
        return;
    }
    for (auto _ : state) {
        const bench::ChildRun run = bench::runChild(
            g->python, {g->script, g->rowsCsv, g->keysCsv, g->out.filePath(QStringLiteral("reportlab.pdf"))});
        if (!run.ok()) {
            state.SkipWithError("reportlab_listing.py failed");
            return;
        }
        g_peer.push_back(run.seconds);
        state.SetIterationTime(run.seconds);
        // This run against the project's median, so that the repetitions' median is the ratio of the medians.
        if (const double project = median(g_project); project > 0)
            state.counters["peer_over_project"] = run.seconds / project;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Setup setup;
    g = &setup;
    if (argc > 2 && std::string(argv[1]) == "--out") {
        setup.out.setPath(QString::fromLocal8Bit(argv[2]));
        setup.out.mkpath(QStringLiteral("."));
        argv[2] = argv[0]; // the program's name stays first for the benchmark's options
        argc -= 2;
        argv += 2;
    }
    try {
        setup.database = bench::seededDatabase(bench::kBoxes);
        setup.script = QStringLiteral(KORVA_BENCH_SOURCE_DIR "/reportlab_listing.py");
        setup.python = pythonWithReportLab();
        if (setup.python.isEmpty())
            std::fprintf(stderr, "bench: skipping the ReportLab peer: no python3 imports reportlab "
                                 "(install python3-reportlab)\n");
        setup.rowsCsv = setup.out.filePath(QStringLiteral("rows.csv"));
        setup.keysCsv = setup.out.filePath(QStringLiteral("keys.csv"));
        const bench::ChildRun csv = bench::runChild(
            bench::hostProgram(), {QStringLiteral("report"), setup.database, QStringLiteral("--csv"), setup.rowsCsv});
        if (!csv.ok()) throw Exception(QStringLiteral("korva-host report --csv failed (status %1)").arg(csv.status));
        writeGroupKeys(setup.database, setup.keysCsv);
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    benchmark::RegisterBenchmark("Pdf200k/Project", BM_Project)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Pdf200k/ReportLab", BM_ReportLab)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double project = median(g_project), peer = median(g_peer);
    if (project > 0 && peer > 0)
        std::printf("\nratio ReportLab/project: %.2f (median %.2f s / %.2f s) - goal >= 2.5: %s\n", peer / project,
                    peer, project, peer / project >= 2.5 ? "met" : "NOT MET");
    benchmark::Shutdown();
    return 0;
}
