/*
 * Works out the path of a benchmark database and, if no file is there yet, seeds one inside this
 * process through OracleConnection and DemoData.
 */
#include "BenchDatabase.h"
#include "core/Exceptions.h"
#include "demo/DemoData.h"
#include "sqlite/OracleConnection.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace korva::bench {

QString databasePath(int boxes)
{
    const QByteArray env = qgetenv("KORVA_BENCH_DB");
    // Other sizes ignore the variable, so a run with 1000 boxes does not land in the file meant
    // for 200000.
    if (!env.isEmpty() && boxes == kBoxes) return QString::fromLocal8Bit(env);
    return QStringLiteral(KORVA_BENCH_DIR "/korva_bench_%1.db").arg(boxes);
}

void ensureDatabase(const QString &path, int boxes)
{
    if (QFileInfo::exists(path)) return;
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    std::fprintf(stderr, "bench: creating %d-box demo database %s ...\n", boxes, qPrintable(path));
    QElapsedTimer t;
    t.start();
    {
        // The inner scope drops conn before the file is renamed.
        auto conn = oracle::OracleConnection::open(tmp, oracle::OracleConnection::OpenMode::Create);
        oracle::DemoData::seed(conn->handle(), boxes);
    }
    if (!QFile::rename(tmp, path)) throw Exception(QStringLiteral("cannot rename %1").arg(tmp));
    std::fprintf(stderr, "bench: database ready in %.1f s\n", t.elapsed() / 1000.0);
}

} // namespace korva::bench
