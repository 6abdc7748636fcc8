// Times `korva-host sql` with many bound parameters: the statement
// "select count(*) from dual where 5 in (:p0, :p1, ...)" with one --param for
// each, from 1,000 to 16,000. Binding is one lookup per parameter, so the time
// grows with the count; the fitted complexity printed at the end says so
// (BigO), with the time of each size beside it.
#include "HostCommands.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

namespace {

using korva::host::HostCommands;

// An empty database of the server, made once.
const QString &database()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("binds.db"));
        QString out, err;
        QTextStream o(&out), e(&err);
        HostCommands(o, e).run({QStringLiteral("seed"), QStringLiteral("--boxes"), QStringLiteral("0"), p});
        return p;
    }();
    return path;
}

void BM_SqlBinds(benchmark::State &state)
{
    const int n = int(state.range(0));
    QStringList args{QStringLiteral("sql"), database()};
    QStringList names;
    for (int i = 0; i < n; ++i) {
        args << QStringLiteral("--param") << QStringLiteral("p%1=%1").arg(i);
        names << QStringLiteral(":p%1").arg(i);
    }
    args << QStringLiteral("select count(*) from dual where 5 in (%1)").arg(names.join(QLatin1Char(',')));
    for (auto _ : state) {
        QString out, err;
        QTextStream o(&out), e(&err);
        if (HostCommands(o, e).run(args) != 0) state.SkipWithError(qPrintable(err));
        benchmark::DoNotOptimize(out);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SqlBinds)->RangeMultiplier(2)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
