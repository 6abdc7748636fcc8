// The plans SQLite makes for the translated report queries on the demo data,
// read with EXPLAIN QUERY PLAN: every join reaches its table through an index,
// and only the tables a branch reads whole are scanned (all boxes, all pallets);
// the boxes without a pallet are found through the pallet index. Also the
// sorter's worker threads each connection opens with, which leave the rows
// and their order as they were.
#include "HandWrittenQueries.h"
#include "TestServer.h"
#include "report/ReportQueries.h"
#include "sqlite/OracleConnection.h"
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

using namespace korva;
using korva::oracle::OracleConnection;

namespace {

struct PlanRow {
    int depth;
    QString detail;
};

QList<PlanRow> planOf(sqlite3 *db, const QString &sql)
{
    QList<PlanRow> rows;
    sqlite3_stmt *st = nullptr;
    const QByteArray explain = "EXPLAIN QUERY PLAN " + sql.toUtf8();
    if (sqlite3_prepare_v2(db, explain.constData(), -1, &st, nullptr) != SQLITE_OK) {
        qWarning("no plan: %s", sqlite3_errmsg(db));
        return rows;
    }
    QHash<int, int> depth;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int id = sqlite3_column_int(st, 0), parent = sqlite3_column_int(st, 1);
        depth[id] = depth.contains(parent) ? depth[parent] + 1 : 0;
        rows.append({depth[id], QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)))});
    }
    sqlite3_finalize(st);
    return rows;
}

qint64 pragma(sqlite3 *db, const char *name)
{
    sqlite3_stmt *st = nullptr;
    qint64 value = -1;
    const QByteArray sql = QByteArray("PRAGMA ") + name;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

} // namespace

class TestQueryPlans : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<testing::TestServer> server;

private slots:
    void initTestCase();
    void reportQueryPlans_data();
    void reportQueryPlans();
    void sortThreadsSetOnOpen();
    void sortThreadsKeepTheResult_data();
    void sortThreadsKeepTheResult();
};

void TestQueryPlans::initTestCase()
{
    server = std::make_unique<testing::TestServer>(
        testing::ServerSetup().onFile().withDemoData(2000, oracle::DemoData::DefaultSeed).withoutDatabase());
}

void TestQueryPlans::reportQueryPlans_data()
{
    QTest::addColumn<QString>("oracleText");
    QTest::addColumn<QStringList>("scanned"); // tables read whole, by their aliases
    QTest::addColumn<int>("boxesByPallet");   // branches that find boxes through the pallet index
    QTest::newRow("analytic") << report::Q_RelatorioAnaText().join(QLatin1Char('\n'))
                              << QStringList{QStringLiteral("L"), QStringLiteral("PA")} << 2;
    QTest::newRow("synthetic") << report::Q_RelatorioSintText().join(QLatin1Char('\n'))
                               << QStringList{QStringLiteral("L"), QStringLiteral("PA")} << 2;
}

void TestQueryPlans::reportQueryPlans()
{
    QFETCH(QString, oracleText);
    QFETCH(QStringList, scanned);
    QFETCH(int, boxesByPallet);
    OracleConnection &conn = *server->connection;
    const QList<PlanRow> plan = planOf(conn.handle(), conn.sqliteText(oracleText));
    QVERIFY(!plan.isEmpty());

    // "SCAN X" of a view or a co-routine is no table read; "SCAN T" of a table is.
    static const QRegularExpression scan(QStringLiteral("^SCAN (\\w+)(?: |$)"));
    static const QRegularExpression search(QStringLiteral("^SEARCH (\\w+) USING "));
    static const QStringList views = {QStringLiteral("X"), QStringLiteral("__v1")};
    QStringList scans;
    int searches = 0, palletIndex = 0;
    for (const PlanRow &row : plan) {
        if (const auto m = scan.match(row.detail); m.hasMatch() && !views.contains(m.captured(1)))
            scans << m.captured(1);
        if (search.match(row.detail).hasMatch()) {
            ++searches;
            QVERIFY2(row.detail.contains(QLatin1String("INDEX")) || row.detail.contains(QLatin1String("PRIMARY KEY")),
                     qPrintable(row.detail));
        }
        if (row.detail.startsWith(u"SEARCH L USING") && row.detail.contains(u"lote_entrada_pallet (id_pallet=?)"))
            ++palletIndex;
    }
    scans.removeDuplicates();
    scans.sort();
    QCOMPARE(scans, scanned);
    QVERIFY2(searches >= 20, "the joins are searched through their keys");
    QVERIFY(palletIndex >= boxesByPallet);
    // A sort and a DISTINCT over the whole result; nothing else is built at run time.
    for (const PlanRow &row : plan)
        QVERIFY2(!row.detail.contains(u"AUTOMATIC"), qPrintable(QStringLiteral("index built per run: ") + row.detail));
}

void TestQueryPlans::sortThreadsSetOnOpen()
{
    // A new session on the file, as a report opens it.
    auto conn = server->openAgain();
    sqlite3 *db = conn->handle();
    QVERIFY(pragma(db, "threads") >= 1);
    QVERIFY(pragma(db, "threads") <= OracleConnection::kMaxSortThreads);
}

void TestQueryPlans::sortThreadsKeepTheResult_data()
{
    QTest::addColumn<bool>("analytic");
    QTest::addColumn<int>("atLeast"); // rows of the result on the test's demo data
    QTest::newRow("analytic") << true << 1000;
    QTest::newRow("synthetic") << false << 50;
}

// A sort that spills (a small page cache) merged by the worker threads gives
// the rows, ties included, in the order of the engine sorting alone.
void TestQueryPlans::sortThreadsKeepTheResult()
{
    QFETCH(bool, analytic);
    QFETCH(int, atLeast);
    auto conn = server->openAgain();
    sqlite3 *db = conn->handle();
    conn->execute(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (4, 0)"), {});
    const QString text = (analytic ? report::Q_RelatorioAnaText() : report::Q_RelatorioSintText()).join(u'\n');
    const db::ParamValues params = bench::oracleParams({});
    auto run = [&](const char *settings) {
        sqlite3_exec(db, settings, nullptr, nullptr, nullptr);
        return std::move(conn->execute(text, params).rows);
    };
    const auto alone = run("PRAGMA threads = 0; PRAGMA cache_size = -64;");
    const auto threaded = run("PRAGMA threads = 3; PRAGMA cache_size = -64;");
    QVERIFY(alone->rowCount() >= atLeast);
    QString why;
    QVERIFY2(bench::sameRows(*alone, *threaded, &why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestQueryPlans)
#include "tst_query_plans.moc"
