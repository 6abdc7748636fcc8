// The Query's uni-directional mode against the buffered one: on the embedded
// server on a temporary database file, and (as tst_streaming_pg) on a
// throwaway PostgreSQL cluster. The same statement read with small windows
// gives the same fields and values in the same order; a move back raises.
#include "ServerBackend.h"
#include "TestServer.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "sqlite/OracleConnection.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace korva;
using namespace korva::db;
using korva::testing::ServerBackend;

namespace {

const QString kAlias = QStringLiteral("Data_Base");
constexpr int kRows = 5000;

// 5000 boxes: an id, a text that repeats in runs, a weight with fractions, a
// date with a time, and nulls in every column but the id on a stretch.
const QStringList kTableSql = {
    QStringLiteral("CREATE TABLE T_DIGITO (N NUMBER)"),
    QStringLiteral("CREATE TABLE T_CAIXA (ID NUMBER, NOME VARCHAR2(40), PESO NUMBER, DT DATE)"),
    QStringLiteral("INSERT INTO T_CAIXA (ID, NOME, PESO, DT)\n"
                   "SELECT a.N * 100 + b.N, 'Caixa ' || a.N, (a.N * 100 + b.N) / 8,\n"
                   "       TO_DATE('01/03/2024', 'DD/MM/YYYY') + b.N + a.N / 64\n"
                   "  FROM T_DIGITO a, T_DIGITO b\n"
                   " WHERE a.N < 50"),
    QStringLiteral("UPDATE T_CAIXA SET NOME = NULL, PESO = NULL, DT = NULL WHERE ID BETWEEN 1990 AND 2010"),
};
const QString kSelect = QStringLiteral("SELECT ID, NOME, PESO, DT FROM T_CAIXA ORDER BY ID");

using korva::testing::errorOf;

} // namespace

class TestStreaming : public QObject {
    Q_OBJECT
private:
    ServerBackend backend;
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<Database> db;

    std::unique_ptr<Query> query(const QString &sql, int window = 0)
    {
        auto q = std::make_unique<Query>();
        q->setDatabaseName(kAlias);
        q->setSqlText(sql);
        if (window > 0) {
            q->setUniDirectional(true);
            q->setFetchWindow(window);
        }
        return q;
    }
    void exec(const QString &sql) { conn->execute(sql, {}); }
    // Another session on the same database.
    std::unique_ptr<Connection> otherSession()
    {
        if (ServerBackend::isPostgres()) return backend.openAnother();
        return oracle::OracleConnection::open(dir.filePath(QStringLiteral("korva.db")));
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sameValuesAsBuffered_data();
    void sameValuesAsBuffered();
    void holdsOneWindowOnly();
    void backwardMovesRaise_data();
    void backwardMovesRaise();
    void forwardMovesAcrossWindows();
    void emptyResultAndFailingStatement();
    void sessionWorksWhileAndAfterReading();
    void readingStopsWhenTheConnectionGoes();
};

void TestStreaming::initTestCase()
{
    KORVA_START_SERVER_BACKEND(backend);
    QVERIFY(dir.isValid());
}

void TestStreaming::init()
{
    if (ServerBackend::isPostgres()) {
        conn = backend.openFresh();
    } else {
        const QString path = dir.filePath(QStringLiteral("korva.db"));
        QFile::remove(path);
        conn = oracle::OracleConnection::open(path, oracle::OracleConnection::OpenMode::Create);
    }
    for (const QString &sql : kTableSql) {
        exec(sql);
        if (sql.startsWith(u"CREATE TABLE T_DIGITO"))
            for (int n = 0; n < 100; ++n)
                conn->execute(QStringLiteral("INSERT INTO T_DIGITO (N) VALUES (:n)"),
                              {{QStringLiteral("N"), Variant::fromInt(n)}});
    }
    db = std::make_unique<Database>();
    db->setDatabaseName(kAlias);
    db->setDriverName(QStringLiteral("ORACLE"));
    db->setLoginPrompt(false);
    db->adoptHandle(static_cast<Connection *>(conn.get()));
}

void TestStreaming::cleanup()
{
    db.reset();
    conn.reset();
}

void TestStreaming::sameValuesAsBuffered_data()
{
    QTest::addColumn<int>("window");
    QTest::newRow("one row a window") << 1;
    QTest::newRow("7 rows, the null stretch across two windows") << 7;
    QTest::newRow("256 rows") << 256;
    QTest::newRow("one row short of the result") << kRows - 1;
    QTest::newRow("the whole result, exactly") << kRows;
    QTest::newRow("larger than the result") << kRows + 1;
}

void TestStreaming::sameValuesAsBuffered()
{
    QFETCH(int, window);
    auto buffered = query(kSelect);
    auto streamed = query(kSelect, window);
    buffered->open();
    streamed->open();
    QCOMPARE(streamed->fieldNames(), buffered->fieldNames());
    for (int f = 0; f < buffered->fieldCount(); ++f) {
        QCOMPARE(streamed->field(f).dataType(), buffered->field(f).dataType());
    }
    int rows = 0;
    for (; !buffered->eof(); buffered->next(), streamed->next()) {
        QVERIFY2(!streamed->eof(), qPrintable(QStringLiteral("streaming ended at row %1").arg(rows)));
        ++rows;
        QCOMPARE(streamed->recNo(), buffered->recNo());
        for (int f = 0; f < buffered->fieldCount(); ++f) {
            const Field &a = buffered->field(f), &b = streamed->field(f);
            if (a.isNull() != b.isNull() || a.asString() != b.asString()
                || a.asVariant().type() != b.asVariant().type())
                QFAIL(qPrintable(QStringLiteral("row %1, %2: buffered '%3', streamed '%4'")
                                     .arg(rows)
                                     .arg(a.fieldName(), a.asString(), b.asString())));
        }
    }
    QCOMPARE(rows, kRows);
    QVERIFY(streamed->eof());
    QCOMPARE(streamed->recNo(), kRows);
    QCOMPARE(streamed->recordCount(), kRows);
    // At the end the last record stays current, as in the buffered mode.
    QCOMPARE(streamed->field(0).asInteger(), kRows - 1);
}

void TestStreaming::holdsOneWindowOnly()
{
    constexpr int window = 64;
    auto q = query(kSelect, window);
    q->open();
    int largest = 0;
    for (; !q->eof(); q->next()) {
        largest = std::max(largest, q->rowSet()->rowCount());
        // The rows of the window are there; those before it are not held.
        QCOMPARE(q->valueAt(q->recNo() - 1, 0).toInt(), q->recNo() - 1);
        if (q->recNo() > window) QVERIFY(q->valueAt(0, 0).isNull());
    }
    QCOMPARE(largest, window);
    QCOMPARE(q->recordCount(), kRows);
}

void TestStreaming::backwardMovesRaise_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("move");
    for (int at : {1, 2, 300}) {
        for (const char *move : {"prior", "moveBy(-1)", "first", "setRecNo(1)"}) {
            if (at == 1 && (qstrcmp(move, "first") == 0 || qstrcmp(move, "setRecNo(1)") == 0))
                continue; // staying on the first record is no move back
            QTest::addRow("%s at record %d", move, at) << at << QString::fromLatin1(move);
        }
    }
}

void TestStreaming::backwardMovesRaise()
{
    QFETCH(int, at);
    QFETCH(QString, move);
    auto q = query(kSelect, 16);
    q->open();
    q->setRecNo(at);
    QCOMPARE(q->recNo(), at);
    const std::map<QString, std::function<void()>> moves = {
        {QStringLiteral("prior"), [&] { q->prior(); }},
        {QStringLiteral("moveBy(-1)"), [&] { q->moveBy(-1); }},
        {QStringLiteral("first"), [&] { q->first(); }},
        {QStringLiteral("setRecNo(1)"), [&] { q->setRecNo(1); }},
    };
    QCOMPARE(errorOf(moves.at(move)), QStringLiteral("Operation not allowed on a unidirectional dataset"));
    // The query stays where it was and still reads on.
    QCOMPARE(q->recNo(), at);
    QCOMPARE(q->field(0).asInteger(), at - 1);
    q->next();
    QCOMPARE(q->field(0).asInteger(), at);
}

void TestStreaming::forwardMovesAcrossWindows()
{
    auto q = query(kSelect, 10);
    QSignalSpy scrolled(q.get(), &Query::scrolled);
    q->open();
    q->first(); // on the first record: allowed, nothing moves
    QVERIFY(q->bof());
    QCOMPARE(q->moveBy(25), 25);
    QCOMPARE(q->recNo(), 26);
    QCOMPARE(q->field(0).asInteger(), 25);
    q->setRecNo(1001);
    QCOMPARE(q->field(0).asInteger(), 1000);
    QVERIFY(!q->eof() && !q->bof());
    QCOMPARE(q->moveBy(kRows), kRows - 1001);
    QVERIFY(q->eof());
    QCOMPARE(q->field(0).asInteger(), kRows - 1);
    QCOMPARE(scrolled.count(), 3);
    QCOMPARE(scrolled.last().at(0).toInt(), kRows);

    auto toEnd = query(kSelect, 10);
    toEnd->open();
    toEnd->last();
    QVERIFY(toEnd->eof());
    QCOMPARE(toEnd->recNo(), kRows);
    QCOMPARE(toEnd->field(3).isNull(), false);
    QCOMPARE(toEnd->field(0).asInteger(), kRows - 1);
    // Neither mode can change while open, and the rows cannot be edited.
    QCOMPARE(errorOf([&] { toEnd->setUniDirectional(false); }),
             QStringLiteral("Cannot perform this operation on an open dataset"));
    toEnd->setCachedUpdates(true);
    QCOMPARE(errorOf([&] { toEnd->edit(); }), QStringLiteral("Cannot modify a read-only dataset"));
}

void TestStreaming::emptyResultAndFailingStatement()
{
    auto empty = query(QStringLiteral("SELECT ID, NOME FROM T_CAIXA WHERE ID < 0"), 10);
    empty->open();
    QVERIFY(empty->isActive());
    QVERIFY(empty->isEmpty());
    QVERIFY(empty->eof() && empty->bof());
    QCOMPARE(empty->recordCount(), 0);
    QCOMPARE(empty->recNo(), 0);
    QCOMPARE(empty->fieldNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("NOME")}));
    empty->next();
    empty->last();
    QVERIFY(empty->eof());

    auto missing = query(QStringLiteral("SELECT ID FROM T_NAO_EXISTE"), 10);
    QVERIFY(errorOf([&] { missing->open(); }).startsWith(u"ORA-00942"));
    QVERIFY(!missing->isActive());
    // A statement that returns no rows is refused as in the buffered mode.
    auto update = query(QStringLiteral("UPDATE T_CAIXA SET PESO = 0 WHERE ID < 0"), 10);
    QVERIFY(errorOf([&] { update->open(); }).startsWith(u"Error creating cursor handle"));
    QVERIFY(!update->isActive());
}

void TestStreaming::sessionWorksWhileAndAfterReading()
{
    auto q = query(kSelect, 50);
    q->open();
    q->moveBy(120);
    // Other statements of the session run between two windows, the reading goes on.
    auto count = query(QStringLiteral("SELECT COUNT(*) FROM T_CAIXA"));
    count->open();
    QCOMPARE(count->field(0).asInteger(), kRows);
    exec(QStringLiteral("INSERT INTO T_DIGITO (N) VALUES (1000)"));
    q->moveBy(100);
    QCOMPARE(q->field(0).asInteger(), 220);
    // A statement the server refuses between two windows leaves the reading as it was.
    const QString refused =
        errorOf([&] { exec(QStringLiteral("INSERT INTO T_DIGITO (N) VALUES (TO_NUMBER('abc'))")); });
    QVERIFY2(refused.startsWith(u"ORA-01722"), qPrintable(refused));
    q->moveBy(100);
    QCOMPARE(q->field(0).asInteger(), 320);
    // Closed half-way: what the session wrote meanwhile is there for others.
    q->close();
    auto other = otherSession();
    const auto rows = std::move(other->execute(QStringLiteral("SELECT COUNT(*) FROM T_DIGITO"), {}).rows);
    QCOMPARE(rows->value(0, 0).toInt(), 101);
    // The query opens again from the start.
    q->open();
    QCOMPARE(q->field(0).asInteger(), 0);
    QCOMPARE(q->moveBy(kRows), kRows - 1);
}

void TestStreaming::readingStopsWhenTheConnectionGoes()
{
    auto q = query(kSelect, 10);
    q->open();
    q->moveBy(5);
    db->detachHandle(); // the query closes with the database's datasets
    QVERIFY(!q->isActive());

    // A cursor left open on a connection that goes says so, and does not crash.
    std::unique_ptr<RowCursor> cursor = conn->openCursor(kSelect, {});
    QCOMPARE(cursor->fetch(3)->rowCount(), 3);
    db.reset();
    conn.reset();
    QVERIFY(errorOf([&] { cursor->fetch(3); }).startsWith(u"ORA-03114"));
}

QTEST_GUILESS_MAIN(TestStreaming)
#include "tst_streaming.moc"
