// The access layer against the embedded server on a private in-memory database.
#include "TestServer.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Session.h"
#include "db/SqlParams.h"
#include "db/StatementLog.h"
#include "sqlite/OracleConnection.h"
#include <QSignalSpy>
#include <QTest>

// Lets VarType be a data-table column; paramBinding_data uses it for the expected kind of the
// logged value.
Q_DECLARE_METATYPE(korva::VarType)

using namespace korva;
using namespace korva::db;
using korva::oracle::OracleConnection;

namespace {

// The mixed case is deliberate test material: aliasCaseInsensitive looks the same database up in
// lower and upper case.
const QString kAlias = QStringLiteral("Data_Base");

// The rows every test starts from (ID 3 is null in every other column).
struct Item {
    int id;
    // UTF-8 bytes, so they are read with QString::fromUtf8; a Latin-1 reading would break the
    // accented name.
    const char *nome;
    double peso;
    DateTime dt;
};
// The values are picked so that conditions single out rows: only ID 4 has a negative PESO, and
// only ID 2 has a time of day other than midnight.
const Item kItems[] = {
    {1, "Alcatra", 12.5, DateTime::fromDate(2024, 3, 5)},
    {2, "Picanha", 1234.5, DateTime::fromDateTime(2024, 3, 6, 14, 7, 9)},
    {4, "São João", -3, DateTime::fromDate(2024, 3, 7)},
};

// Needs an open query. It rewinds first, so the result does not depend on the current row, and it
// leaves the query at its end. An empty result gives an empty list.
QList<int> ids(Query &q)
{
    QList<int> out;
    for (q.first(); !q.eof(); q.next()) out << q.field(0).asInteger();
    return out;
}

// A private in-memory server with the standard objects (DUAL among them).
std::unique_ptr<OracleConnection> newServer()
{
    // The caller owns the server, and freeing it ends the connection. The tests on lost
    // connections depend on this.
    return testing::openServer(testing::ServerSetup().withSchema());
}

using korva::testing::errorOf;

} // namespace

// Fixture for the whole access layer. Before each test, init opens a server, lets a Database adopt
// its connection under kAlias and fills T_ITEM; the tests then work through Query objects that
// find the database by that alias. The statement log is global and is emptied at the end of init,
// so a test can count exactly the statements it caused.
class TestDb : public QObject {
    Q_OBJECT
private:
    // Owns the connection that db only borrows. Being declared before db it is also destroyed
    // after it, the same order cleanup follows.
    std::unique_ptr<OracleConnection> conn;
    std::unique_ptr<Database> db;

    // A void pointer carries no type, so both sides must agree on the address of the Connection
    // base. A pointer to the derived class may hold a different address and must not be passed
    // directly.
    void *handleOf(OracleConnection *c) { return static_cast<Connection *>(c); }

    // Returns a closed query whose parameters are already parsed from the SQL text. The alias is
    // only a name at this point; it is looked up when the statement runs, so an unknown one does
    // not fail here.
    std::unique_ptr<Query> query(const QString &sql, const QString &alias = kAlias)
    {
        auto q = std::make_unique<Query>();
        q->setDatabaseName(alias);
        q->setSqlText(sql);
        return q;
    }
    // The temporary query lives until the end of the statement, and an error from the server
    // passes on to the caller.
    void exec(const QString &sql) { query(sql)->execSQL(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void paramNames_data();
    void paramNames();
    void repeatedAndCaseInsensitiveParams();
    void paramBinding_data();
    void paramBinding();
    void unboundAndUnknownParams();
    void sqlChangeReparsesParams();
    void navigation();
    void emptyResult();
    void fieldsAndTypes();
    void memoAndBlobTypes();
    void nullValues();
    void displayText_data();
    void displayText();
    void afterOpen();
    void cachedUpdatesStayLocal();
    void cachedUpdatesRefusedWithout();
    void statementLog();
    void passwordMasked_data();
    void passwordMasked();
    void passwordNeverLogged();
    void aliasCaseInsensitive_data();
    void aliasCaseInsensitive();
    void unknownAndDuplicateAlias();
    void adoptRefusesForeignHandles();
    void adoptedConnectionGoesAway();
    void adoptDetachAndParams();
    void afterConnectOnOwnConnectionOnly();
    void closeDataSets();
    void failingOpenLeavesQueryReusable();
    void openOfStatementWithoutRows();
    void execSqlRowsAffected();
    void dataSource();
};

void TestDb::initTestCase()
{
    // The switch is global and holds for the whole run, so a test that turns the log off has to
    // turn it on again.
    StatementLog::setEnabled(true);
}

void TestDb::init()
{
    conn = newServer();
    db = std::make_unique<Database>();
    db->setDatabaseName(kAlias);
    db->setDriverName(QStringLiteral("ORACLE"));
    db->setLoginPrompt(false);
    // Adopting leaves the ownership with conn. The name is set beforehand because the queries
    // below reach the database by it.
    db->adoptHandle(handleOf(conn.get()));
    exec(QStringLiteral("CREATE TABLE T_ITEM (ID NUMBER, NOME VARCHAR2(30), PESO NUMBER, DT DATE)"));
    // One query serves all the inserts: execSQL leaves it closed with its parameters intact, so
    // only the values change between runs.
    auto ins = query(QStringLiteral("INSERT INTO T_ITEM (ID, NOME, PESO, DT)\nVALUES (:id, :nome, :peso, :dt)"));
    for (const Item &it : kItems) {
        ins->paramByName("id").setAsInteger(it.id);
        ins->paramByName("nome").setAsString(QString::fromUtf8(it.nome));
        ins->paramByName("peso").setAsFloat(it.peso);
        ins->paramByName("dt").setAsDateTime(it.dt);
        ins->execSQL();
    }
    ins->paramByName("id").setAsInteger(3);
    // clear() binds a null, which is not the same as leaving a parameter unbound; an unbound one
    // would make execSQL refuse the statement.
    for (const char *p : {"nome", "peso", "dt"}) ins->paramByName(p).clear();
    ins->execSQL();
    // Drops the CREATE and the four INSERT entries, so a test starts with a log count of zero.
    StatementLog::clear();
}

void TestDb::cleanup()
{
    // The database goes first because it still refers to the connection it does not own.
    db.reset();
    conn.reset();
    // The factory is global, and one test installs a lambda that captures its local variables. A
    // failed check leaves a test early, so the reset belongs here and not only at the end of that
    // test.
    Database::setConnectionFactory({});
}

// ---------------------------------------------------------------- parameters

void TestDb::paramNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("named, repeated, any case")
        << "select * from t where a = :a and b = :Bee and c = :A" << QStringList{"A", "BEE"};
    QTest::newRow("positional") << "where x = :1 or y = :2 or z = :1" << QStringList{"1", "2"};
    QTest::newRow("string literal") << "where s = 'x:y' and t = :z" << QStringList{"Z"};
    // A doubled quote does not end the literal, so :no is still text and the scan resumes only
    // after the closing quote.
    QTest::newRow("doubled quote in literal") << "where s = 'it''s :no' and t = :yes" << QStringList{"YES"};
    QTest::newRow("quoted identifier") << "select \"A:B\" from t where c = :c" << QStringList{"C"};
    // The line comment hides :w but ends at the line break, so :v on the next line counts again.
    QTest::newRow("comments") << "/* :x */ select :y -- :w\n from t where v = :v" << QStringList{"Y", "V"};
    // Neither := nor :: starts a parameter, although a letter follows the second colon of the
    // cast.
    QTest::newRow("cast and assignment") << "begin a := b::date; c := :p; end;" << QStringList{"P"};
    QTest::newRow("time format in literal")
        << "select to_char(d, 'HH24:MI:SS') from t where e = :Empresa" << QStringList{"EMPRESA"};
    QTest::newRow("underscore and digits") << "values (:CHAVE, :dados_2)" << QStringList{"CHAVE", "DADOS_2"};
    // A colon followed by a blank names nothing, so the list stays empty.
    QTest::newRow("lone colon") << "select ': ' || x from t where a = : b" << QStringList{};
}

void TestDb::paramNames()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, keys);
    QStringList got;
    // The key is the folded form used for matching; the spelling written in the SQL is kept
    // separately, as the next test shows.
    for (const SqlParamName &p : sqlParamNames(sql)) got << p.key;
    QCOMPARE(got, keys);
}

void TestDb::repeatedAndCaseInsensitiveParams()
{
    // Two spellings of one name must give a single parameter. With the value 1 the first condition
    // finds ID 1, while the second looks for a PESO of 10, which no row has.
    auto q = query(QStringLiteral("select ID from T_ITEM where ID = :Id or PESO = :ID * 10 order by ID"));
    QCOMPARE(q->paramCount(), 1);
    QCOMPARE(q->params().at(0).name(), QStringLiteral("Id")); // spelled as first written
    q->paramByName(QStringLiteral("iD")).setAsInteger(1);
    // Compares addresses, so both lookups must return the same object and not just equal ones.
    QVERIFY(&q->paramByName(QStringLiteral("ID")) == &q->paramByName(QStringLiteral("id")));
    q->open();
    QCOMPARE(ids(*q), QList<int>{1});
    const auto log = StatementLog::entries();
    QCOMPARE(log.size(), std::size_t(1));
    // The log lists the parameter once, although it stands twice in the statement.
    QCOMPARE(log[0].params.size(), std::size_t(1));
}

// The kind column selects the setter and the type column states what the log must then hold.
// Numbers and dates are given as Brazilian text.
void TestDb::paramBinding_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<VarType>("type");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("float") << "PESO = :v"
                           << "float"
                           << "12,5" << VarType::Double << QList<int>{1};
    // Only ID 4 is below zero. The null PESO of ID 3 does not match either, since a comparison
    // with null is not true.
    QTest::newRow("negative float") << "PESO < :v"
                                    << "float"
                                    << "0" << VarType::Double << QList<int>{4};
    QTest::newRow("integer") << "ID = :v"
                             << "int"
                             << "2" << VarType::Integer << QList<int>{2};
    QTest::newRow("text") << "NOME = :v"
                          << "text"
                          << "Picanha" << VarType::UString << QList<int>{2};
    QTest::newRow("accented text") << "NOME = :v"
                                   << "text"
                                   << "São João" << VarType::UString << QList<int>{4};
    QTest::newRow("text compared with number") << "ID = :v"
                                               << "text"
                                               << "4" << VarType::UString << QList<int>{4};
    // The 10:30 must be dropped when bound, because DT of ID 1 is midnight and an equality test
    // would otherwise find nothing.
    QTest::newRow("date drops the time") << "DT = :v"
                                         << "date"
                                         << "05/03/2024 10:30" << VarType::Date << QList<int>{1};
    QTest::newRow("date-time keeps it") << "DT = :v"
                                        << "datetime"
                                        << "06/03/2024 14:07:09" << VarType::Date << QList<int>{2};
    // The bound is one second before the time of ID 2, so a value rounded to minutes would give a
    // different answer.
    QTest::newRow("date-time range") << "DT > :v"
                                     << "datetime"
                                     << "06/03/2024 14:07:08" << VarType::Date << QList<int>{2, 4};
    QTest::newRow("null matches nothing") << "NOME = :v"
                                          << "null"
                                          << "" << VarType::Null << QList<int>{};
}

void TestDb::paramBinding()
{
    QFETCH(QString, condition);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(VarType, type);
    QFETCH(QList<int>, expected);
    // The line breaks are there for the log check below, which expects the text unchanged, breaks
    // included.
    auto q = query(QStringLiteral("select ID from T_ITEM\nwhere ") + condition + QStringLiteral("\norder by ID"));
    Param &p = q->paramByName(QStringLiteral("V"));
    QVERIFY(!p.isBound());
    const FormatSettings br = FormatSettings::brazilian();
    if (kind == "float") p.setAsFloat(strToFloat(value, br));
    else if (kind == "int") p.setAsInteger(value.toInt());
    else if (kind == "text") p.setAsString(value);
    else if (kind == "date") p.setAsDate(strToDateTime(value, br));
    else if (kind == "datetime") p.setAsDateTime(strToDateTime(value, br));
    else p.clear();
    // Holds for the null row as well: a cleared parameter is bound, and the statement may be sent.
    QVERIFY(p.isBound());
    q->open();
    QCOMPARE(ids(*q), expected);

    const auto log = StatementLog::entries();
    QCOMPARE(log.size(), std::size_t(1));
    QCOMPARE(log[0].sql, q->text());
    QCOMPARE(log[0].params.size(), std::size_t(1));
    // The log uses the spelling from the SQL, v, and not the V used for the lookup above.
    QCOMPARE(log[0].params[0].name, QStringLiteral("v"));
    // Checks that the value was sent in its own kind, a date as a date, and not as text that the
    // server would have to convert.
    QCOMPARE(log[0].params[0].value.type(), type);
    // The time is already gone in the logged value, so setAsDate removes it and not the server.
    if (kind == "date") QCOMPARE(log[0].params[0].value.toDateTime(), DateTime::fromDate(2024, 3, 5));
}

void TestDb::unboundAndUnknownParams()
{
    auto q = query(QStringLiteral("select ID from T_ITEM where ID = :a or ID = :b"));
    q->paramByName(QStringLiteral("a")).setAsInteger(1);
    // The message has the form of a server error, but the empty log below shows that the query
    // raises it before sending anything. Opening and executing make the same check.
    QCOMPARE(errorOf([&] { q->open(); }), QStringLiteral("ORA-01008: not all variables bound"));
    QCOMPARE(errorOf([&] { q->execSQL(); }), QStringLiteral("ORA-01008: not all variables bound"));
    QVERIFY(!q->isActive());
    QCOMPARE(StatementLog::count(), 0); // nothing was sent

    QCOMPARE(errorOf([&] { q->paramByName(QStringLiteral("nada")); }), QStringLiteral("Parameter 'nada' not found"));
    // findParam answers a missing name with a null pointer, where paramByName throws.
    QVERIFY(q->params().findParam(QStringLiteral("nada")) == nullptr);

    // The refused attempts leave the query usable: a keeps its value, and binding b is enough to
    // open it.
    q->paramByName(QStringLiteral("B")).setAsInteger(2);
    q->open();
    QCOMPARE(q->recordCount(), 2);
}

void TestDb::sqlChangeReparsesParams()
{
    auto q = query(QStringLiteral("select ID from T_ITEM where ID = :id"));
    q->paramByName(QStringLiteral("id")).setAsInteger(2);
    q->open();
    // Created after the open, so it counts just the closing caused by the new text.
    QSignalSpy closed(q.get(), &Query::closed);

    // A new text closes the query; a parameter still present keeps its value.
    q->setSql({QStringLiteral("select ID from T_ITEM"), QStringLiteral("where ID >= :ID and NOME <> :nome")});
    QVERIFY(!q->isActive());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(q->text(), QStringLiteral("select ID from T_ITEM\nwhere ID >= :ID and NOME <> :nome"));
    QCOMPARE(q->paramCount(), 2);
    QVERIFY(q->paramByName(QStringLiteral("id")).isBound());
    QVERIFY(!q->paramByName(QStringLiteral("nome")).isBound());
    // Binding first and extending the text afterwards checks that addSql also keeps the values of
    // parameters that remain.
    q->paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("Picanha"));
    q->addSql(QStringLiteral("order by ID"));
    q->open();
    // ID 2 is excluded by its name, and ID 3 because a null NOME compared with <> is not true,
    // which leaves ID 4.
    QCOMPARE(ids(*q), (QList<int>{4}));

    // Clearing the text removes the parameters too, and opening then fails with its own message
    // instead of sending an empty statement.
    q->clearSql();
    QCOMPARE(q->paramCount(), 0);
    QCOMPARE(errorOf([&] { q->open(); }), QStringLiteral("No SQL statement available"));
}

// ---------------------------------------------------------------- navigation and fields

void TestDb::navigation()
{
    auto q = query(QStringLiteral("select ID from T_ITEM order by ID"));
    // Connected before the open, so the count of 3 further down also proves that opening does not
    // report a scroll.
    QSignalSpy scrolled(q.get(), &Query::scrolled);
    q->open();
    QVERIFY(q->bof());
    QVERIFY(!q->eof());
    QCOMPARE(q->recNo(), 1);
    QCOMPARE(q->recordCount(), 4);
    QVERIFY(!q->isEmpty());

    QList<int> seen;
    while (!q->eof()) {
        seen << q->fieldByName(QStringLiteral("id")).asInteger();
        q->next();
    }
    QCOMPARE(seen, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(q->recNo(), 4);
    // The loop calls next four times, but only three calls change the row. The fourth fails to
    // move and merely sets the end flag, which is why recNo stays at 4.
    QCOMPARE(scrolled.count(), 3);
    QCOMPARE(scrolled.last().at(0).toInt(), 4);

    q->next(); // at the end: stays
    QCOMPARE(q->recNo(), 4);
    QVERIFY(q->eof());
    // The current row was still 4, so stepping back from the end leads to 3 and clears the flag.
    q->prior();
    QCOMPARE(q->recNo(), 3);
    QVERIFY(!q->eof());
    QVERIFY(!q->bof());
    q->first();
    QVERIFY(q->bof());
    q->prior();
    QVERIFY(q->bof());
    QCOMPARE(q->recNo(), 1);
    // moveBy returns the rows actually moved, with a sign. From row 1 two steps are possible and
    // lead to ID 3.
    QCOMPARE(q->moveBy(2), 2);
    QCOMPARE(q->field(0).asInteger(), 3);
    // Only one row is left after row 3, so the result is 1 and the end flag is set.
    QCOMPARE(q->moveBy(10), 1);
    QVERIFY(q->eof());
    // Going back from row 4 stops at row 1, three rows away, hence -3.
    QCOMPARE(q->moveBy(-10), -3);
    QVERIFY(q->bof());
    q->last();
    // last sets the end flag at once, whereas stepping onto the last row with next does not.
    QVERIFY(q->eof());
    QCOMPARE(q->field(0).asInteger(), 4);
    q->setRecNo(2);
    QCOMPARE(q->field(0).asInteger(), 2);
    // Jumping to a row clears both flags, even though the query stood at its end.
    QVERIFY(!q->eof() && !q->bof());

    q->close();
    QVERIFY(!q->isActive());
    QCOMPARE(errorOf([&] { q->next(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));
    QCOMPARE(errorOf([&] { q->recordCount(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TestDb::emptyResult()
{
    auto q = query(QStringLiteral("select ID, NOME from T_ITEM where ID < 0"));
    q->open();
    QVERIFY(q->isActive());
    QVERIFY(q->isEmpty());
    QVERIFY(q->eof());
    // With no rows both ends are reached at the same time, so a loop on eof does not start.
    QVERIFY(q->bof());
    QCOMPARE(q->recordCount(), 0);
    // Record numbers start at 1, and 0 means that there is no current row.
    QCOMPARE(q->recNo(), 0);
    QCOMPARE(q->fieldCount(), 2);
    // The fields come from the columns, not from a row, so they exist here and read as null.
    QVERIFY(q->fieldByName(QStringLiteral("NOME")).isNull());
    QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QString());
    // Moving within an empty result is allowed and leaves it at both ends; the error is reserved
    // for a closed query.
    q->next();
    q->last();
    QVERIFY(q->eof() && q->bof());
}

void TestDb::fieldsAndTypes()
{
    auto q = query(
        QStringLiteral("select id, nome, Peso, dt, nome apelido, ID + 1 \"Próximo Nº\" from T_ITEM where ID = 2"));
    q->open();
    // Unquoted names and aliases come back in upper case however the statement writes them, while
    // the quoted alias keeps its case and accents.
    QCOMPARE(q->fieldNames(), (QStringList{"ID", "NOME", "PESO", "DT", "APELIDO", "Próximo Nº"}));
    struct Expect {
        const char *name;
        FieldType type;
    };
    // The lookups use other cases than the reported names on purpose. A computed number such as ID
    // + 1 has the same type as a plain NUMBER column.
    const Expect expect[] = {{"id", FieldType::Float},       {"nome", FieldType::String},
                             {"PESO", FieldType::Float},     {"Dt", FieldType::DateTime},
                             {"apelido", FieldType::String}, {"Próximo Nº", FieldType::Float}};
    for (int i = 0; i < 6; ++i) {
        Field &f = q->fieldByName(QString::fromUtf8(expect[i].name));
        QCOMPARE(f.index(), i);
        // Access by name and by index must give the same object, so a format or label set through
        // one is seen through the other.
        QCOMPARE(&f, &q->field(i));
        QCOMPARE(f.dataType(), expect[i].type);
        QCOMPARE(f.displayLabel(), f.fieldName());
        QVERIFY(f.isVisible());
    }
    // The server reports a text column's width; the display width follows it.
    QVERIFY(q->fieldByName(QStringLiteral("NOME")).size() >= 7);
    // At least 7, the length of Picanha, is required above; the exact width is left to the server.
    QCOMPARE(q->fieldByName(QStringLiteral("NOME")).displayWidth(), q->fieldByName(QStringLiteral("NOME")).size());
    // Numbers report no width.
    QCOMPARE(q->fieldByName(QStringLiteral("PESO")).size(), 0);

    Field &peso = q->fieldByName(QStringLiteral("peso"));
    QCOMPARE(peso.asFloat(), 1234.5);
    // Plain text has the decimal comma but no thousands separator; that appears only with a
    // display format.
    QCOMPARE(peso.asString(), QStringLiteral("1234,5"));
    QCOMPARE(peso.asInteger(), 1234); // rounds half to even
    QCOMPARE(peso.asVariant().type(), VarType::Double);
    QVERIFY_THROWS_EXCEPTION(EConvertError, q->fieldByName(QStringLiteral("NOME")).asFloat());

    Field &dt = q->fieldByName(QStringLiteral("DT"));
    QCOMPARE(dt.asDateTime(), DateTime::fromDateTime(2024, 3, 6, 14, 7, 9));
    QCOMPARE(dt.asString(), QStringLiteral("06/03/2024 14:07:09"));
    QCOMPARE(dt.asVariant().type(), VarType::Date);

    Field &nome = q->fieldByName(QStringLiteral("Nome"));
    QCOMPARE(nome.asString(), QStringLiteral("Picanha"));
    QCOMPARE(nome.asVariant().type(), VarType::UString);
    // ID comes back as a double although it was bound as an integer, because the column type
    // decides.
    QCOMPARE(q->fieldByName(QStringLiteral("ID")).asVariant().type(), VarType::Double);

    QCOMPARE(errorOf([&] { q->fieldByName(QStringLiteral("xyz")); }), QStringLiteral("Field 'xyz' not found"));
    // findField returns null for an unknown name, for callers that want to test a column without
    // an exception.
    QVERIFY(q->findField(QStringLiteral("xyz")) == nullptr);
    nome.setDisplayLabel(QStringLiteral("Nome do corte"));
    QCOMPARE(nome.displayLabel(), QStringLiteral("Nome do corte"));
}

void TestDb::memoAndBlobTypes()
{
    exec(QStringLiteral("CREATE TABLE T_DOC (ID NUMBER, TEXTO CLOB, FOTO BLOB)"));
    auto ins = query(QStringLiteral("INSERT INTO T_DOC (ID, TEXTO, FOTO) VALUES (1, :t, NULL)"));
    ins->paramByName(QStringLiteral("t")).setAsString(QStringLiteral("linha 1\nlinha 2"));
    ins->execSQL();
    auto q = query(QStringLiteral("select TEXTO, FOTO from T_DOC"));
    q->open();
    QCOMPARE(q->field(0).dataType(), FieldType::Memo);
    // The type is taken from the column, so FOTO is a blob although its only value is null.
    QCOMPARE(q->field(1).dataType(), FieldType::Blob);
    QCOMPARE(q->field(0).asString(), QStringLiteral("linha 1\nlinha 2"));
    QVERIFY(q->field(1).isNull());
    // A null blob reads as empty bytes, so isNull is needed to tell the two apart.
    QCOMPARE(q->field(1).asBytes(), QByteArray());
}

void TestDb::nullValues()
{
    auto q = query(QStringLiteral("select NOME, PESO, DT from T_ITEM where ID = 3"));
    q->open();
    // Covers text, number and date alike: a null reads as an empty text or as zero without raising
    // an error. Since 0 is also a real value, code that must know the difference has to ask
    // isNull.
    for (int i = 0; i < q->fieldCount(); ++i) {
        Field &f = q->field(i);
        QVERIFY(f.isNull());
        QVERIFY(f.asVariant().isNull());
        QCOMPARE(f.asString(), QString());
        QCOMPARE(f.displayText(), QString());
        QCOMPARE(f.asFloat(), 0.0);
        QCOMPARE(f.asInteger(), 0);
    }
}

void TestDb::displayText_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("number pattern") << "PESO" << 2 << "#,0.000;-#,0.000"
                                    << "1.234,500";
    QTest::newRow("negative section") << "PESO" << 4 << "#,0.000;-#,0.000"
                                      << "-3,000";
    // 12.5 becomes 13 because formats round ties away from zero, while asInteger rounds half to
    // even and turns 1234.5 into 1234.
    QTest::newRow("whole number pattern") << "PESO" << 1 << "0;-0"
                                          << "13";
    QTest::newRow("number without pattern") << "PESO" << 2 << ""
                                            << "1234,5";
    QTest::newRow("date pattern") << "DT" << 2 << "dd/mm/yyyy"
                                  << "06/03/2024";
    QTest::newRow("minutes after hours") << "DT" << 2 << "dd/mm hh:mm"
                                         << "06/03 14:07";
    QTest::newRow("date without pattern") << "DT" << 1 << ""
                                          << "05/03/2024";
    // A null shows as nothing; formatting it as a number would give a misleading 0,000.
    QTest::newRow("null with pattern") << "PESO" << 3 << "#,0.000"
                                       << "";
    // A number pattern on a text field is ignored and raises no error.
    QTest::newRow("text ignores pattern") << "NOME" << 4 << "0.00"
                                          << "São João";
}

void TestDb::displayText()
{
    QFETCH(QString, column);
    QFETCH(int, id);
    QFETCH(QString, format);
    QFETCH(QString, text);
    auto q = query(QStringLiteral("select * from T_ITEM where ID = :id"));
    q->paramByName(QStringLiteral("id")).setAsFloat(id);
    q->open();
    Field &f = q->fieldByName(column);
    // Set after the open, since the fields are there only while the query has a result. The format
    // changes the displayed text and not the stored value.
    f.setDisplayFormat(format);
    QCOMPARE(f.displayText(), text);
}

void TestDb::afterOpen()
{
    auto q = query(QStringLiteral("select PESO from T_ITEM order by ID"));
    QSignalSpy opened(q.get(), &Query::opened);
    int calls = 0;
    // The handler runs once the query is active and stands on its first row, so it may set up the
    // fields. A failed check in it returns from the lambda only, not from the test.
    q->setAfterOpen([&](Query &self) {
        ++calls;
        QVERIFY(self.isActive());
        QCOMPARE(self.recNo(), 1);
        self.fieldByName(QStringLiteral("PESO")).setDisplayFormat(QStringLiteral("0.00"));
    });
    q->open();
    q->open(); // already open: nothing happens
    QCOMPARE(calls, 1);
    QCOMPARE(opened.count(), 1);
    // The format set inside the handler is still in force after open returns.
    QCOMPARE(q->field(0).displayText(), QStringLiteral("12,50"));

    q->close();
    q->setSqlText(QStringLiteral("select PESO from NAO_EXISTE"));
    // The error must reach the caller, and neither the handler nor the signal may run, as the
    // counts below confirm.
    QCOMPARE(errorOf([&] { q->open(); }), QStringLiteral("ORA-00942: table or view does not exist"));
    QCOMPARE(calls, 1); // not after a failed open
    QCOMPARE(opened.count(), 1);
}

void TestDb::cachedUpdatesStayLocal()
{
    auto q = query(QStringLiteral("select ID, NOME, PESO, DT from T_ITEM order by ID"));
    // Without this, edit is refused; with it, changes are kept in the query and not written to the
    // server.
    q->setCachedUpdates(true);
    q->open();
    QSignalSpy changed(q.get(), &Query::dataChanged);
    // Removes the entry of the open, so the zero further down speaks for the edits alone.
    StatementLog::clear();

    q->setRecNo(2);
    q->edit();
    QCOMPARE(q->state(), Query::State::Edit);
    q->fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Fraldinha"));
    q->fieldByName(QStringLiteral("PESO")).setAsString(QStringLiteral("7,25")); // converted to the field's type
    q->fieldByName(QStringLiteral("DT")).clear();
    // Reading a field during an edit already gives the new value, before post.
    QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Fraldinha"));
    q->post();
    QCOMPARE(q->state(), Query::State::Browse);
    // Three fields changed but only one signal came, on post.
    QCOMPARE(changed.count(), 1);

    // Leaves the edited row and returns, so the values are read from the stored rows and not from
    // an edit in progress.
    q->first();
    q->next();
    QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Fraldinha"));
    QCOMPARE(q->fieldByName(QStringLiteral("PESO")).asVariant().type(), VarType::Double);
    QCOMPARE(q->fieldByName(QStringLiteral("PESO")).asFloat(), 7.25);
    QVERIFY(q->fieldByName(QStringLiteral("DT")).isNull());
    // Both indexes start at 0, row before column: row 1 is record 2 and column 1 is NOME.
    QCOMPARE(q->valueAt(1, 1).toString(), QStringLiteral("Fraldinha"));

    // Cancel throws the edit away.
    q->edit();
    q->fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Cupim"));
    // Goes back to the last posted value, Fraldinha, and not to the Picanha that the server sent.
    q->cancel();
    QCOMPARE(q->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Fraldinha"));

    // Moving away posts the pending edit, still locally.
    q->edit();
    q->fieldByName(QStringLiteral("PESO")).setAsFloat(8);
    // The edit is still open here, and moving to another row posts it implicitly; no call to post
    // is needed.
    q->next();
    q->prior();
    QCOMPARE(q->fieldByName(QStringLiteral("PESO")).asFloat(), 8.0);

    QCOMPARE(StatementLog::count(), 0); // nothing was sent
    // A second query reads the server's own data and finds the original row, which shows that the
    // edits stayed in the first query.
    auto check = query(QStringLiteral("select NOME, PESO from T_ITEM where ID = 2"));
    check->open();
    QCOMPARE(check->field(0).asString(), QStringLiteral("Picanha"));
    QCOMPARE(check->field(1).asFloat(), 1234.5);
}

void TestDb::cachedUpdatesRefusedWithout()
{
    auto q = query(QStringLiteral("select ID, NOME from T_ITEM order by ID"));
    q->open();
    QCOMPARE(errorOf([&] { q->edit(); }), QStringLiteral("Cannot modify a read-only dataset"));
    QCOMPARE(q->state(), Query::State::Browse);
    // Writing to a field demands an edit in progress, whatever the query allows, so the message
    // differs from the one for edit.
    QCOMPARE(errorOf([&] { q->field(1).setAsString(QStringLiteral("x")); }),
             QStringLiteral("Dataset not in edit or insert mode"));
    QCOMPARE(errorOf([&] { q->post(); }), QStringLiteral("Dataset not in edit or insert mode"));

    q->setCachedUpdates(true);
    q->edit();
    q->field(1).setAsString(QStringLiteral("x"));
    // Switched off in the middle of an edit. post checks the setting again and refuses, but the
    // edit remains open, so cancel can still restore Alcatra.
    q->setCachedUpdates(false);
    QCOMPARE(errorOf([&] { q->post(); }), QStringLiteral("Cannot modify a read-only dataset"));
    q->cancel();
    QCOMPARE(q->field(1).asString(), QStringLiteral("Alcatra"));
}

// ---------------------------------------------------------------- statement log

void TestDb::statementLog()
{
    auto q = query(QStringLiteral("select NOME\nfrom T_ITEM\nwhere ID = :id and DT < :dt"));
    // The lookup uses ID, but the log below must show id as written in the statement.
    q->paramByName(QStringLiteral("ID")).setAsFloat(1);
    q->paramByName(QStringLiteral("dt")).setAsDateTime(DateTime::fromDateTime(2030, 1, 1, 8, 0, 0));
    q->open();
    // Matches no row and is logged nevertheless.
    exec(QStringLiteral("DELETE FROM T_ITEM WHERE ID = -1"));
    auto bad = query(QStringLiteral("select * from NAO_EXISTE"));
    const QString err = errorOf([&] { bad->open(); });
    QCOMPARE(err, QStringLiteral("ORA-00942: table or view does not exist"));

    const auto log = StatementLog::entries();
    // One entry each for the open, the exec and the failed open: a statement is recorded even if
    // the server rejects it.
    QCOMPARE(log.size(), std::size_t(3));
    QCOMPARE(log[0].kind, LoggedStatement::Kind::Open);
    QCOMPARE(log[0].database, kAlias);
    QCOMPARE(log[0].sql, QStringLiteral("select NOME\nfrom T_ITEM\nwhere ID = :id and DT < :dt"));
    QCOMPARE(log[0].params.size(), std::size_t(2));
    QCOMPARE(log[0].params[0].name, QStringLiteral("id"));
    // The entry keeps the type set by the caller alongside the value, so a float stays a float
    // although 1 is whole.
    QCOMPARE(log[0].params[0].type, ParamType::Float);
    QCOMPARE(log[0].params[0].value.toDouble(), 1.0);
    QCOMPARE(log[0].params[1].type, ParamType::DateTime);
    QCOMPARE(log[0].params[1].value.toDateTime(), DateTime::fromDateTime(2030, 1, 1, 8, 0, 0));
    QVERIFY(log[0].error.isEmpty());
    QCOMPARE(log[1].kind, LoggedStatement::Kind::Exec);
    QCOMPARE(log[1].sql, QStringLiteral("DELETE FROM T_ITEM WHERE ID = -1"));
    // The entry carries the same message that the caller received.
    QCOMPARE(log[2].error, err);

    // Switching the log off stops new entries but keeps the old ones, so the count stays at 3
    // until clear.
    StatementLog::setEnabled(false);
    exec(QStringLiteral("DELETE FROM T_ITEM WHERE ID = -1"));
    StatementLog::setEnabled(true);
    QCOMPARE(StatementLog::count(), 3);
    StatementLog::clear();
    QCOMPARE(StatementLog::count(), 0);
}

void TestDb::passwordMasked_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("masked");
    QTest::newRow("plain") << "SET ROLE KORVA_USER IDENTIFIED BY ABC123"
                           << "SET ROLE KORVA_USER IDENTIFIED BY ********";
    // Only the password is replaced. Keywords match in any case, and the double blank and the
    // semicolon stay as they were.
    QTest::newRow("lower case, semicolon") << "set role r identified  by s3cr3t;"
                                           << "set role r identified  by ********;";
    // A line break may separate IDENTIFIED and BY, and each password in the list is masked, not
    // just the first.
    QTest::newRow("line break") << "SET ROLE R IDENTIFIED\nBY X9 , S IDENTIFIED BY Y8"
                                << "SET ROLE R IDENTIFIED\nBY ******** , S IDENTIFIED BY ********";
    // A quoted password ends at its closing quote and not at the blank inside; the quotes are
    // replaced along with it.
    QTest::newRow("quoted") << "SET ROLE R IDENTIFIED BY \"pa ss\""
                            << "SET ROLE R IDENTIFIED BY ********";
    QTest::newRow("nothing to hide") << "select 1 from dual"
                                     << "select 1 from dual";
}

void TestDb::passwordMasked()
{
    QFETCH(QString, sql);
    QFETCH(QString, masked);
    QCOMPARE(StatementLog::maskSecrets(sql), masked);
}

void TestDb::passwordNeverLogged()
{
    const QString secret = QStringLiteral("ZX9QW8ER7TY6UI5OP4AS3DF2GH1JK");
    const QString sql = QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + secret;
    errorOf([&] { exec(sql); }); // the server may refuse the password; the log must hide it either way
    // Here the password is a bound value, so masking the SQL text alone would not hide it.
    auto bound = query(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY :senha"));
    bound->paramByName(QStringLiteral("senha")).setAsString(secret);
    errorOf([&] { bound->execSQL(); });

    const auto log = StatementLog::entries();
    QCOMPARE(log.size(), std::size_t(2));
    QCOMPARE(log[0].sql, QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ********"));
    // The error text is checked too, since a message may quote the statement that failed.
    for (const LoggedStatement &e : log) {
        QVERIFY(!e.sql.contains(secret));
        QVERIFY(!e.error.contains(secret));
        for (const LoggedParam &p : e.params) QVERIFY(!p.value.toString().contains(secret));
    }
    QCOMPARE(log[1].params.size(), std::size_t(1));
    // The parameter remains listed, with the mask in place of its value, so the entry still shows
    // that something was bound.
    QCOMPARE(log[1].params[0].value.toString(), QStringLiteral("********"));
}

// ---------------------------------------------------------------- session and database

void TestDb::aliasCaseInsensitive_data()
{
    QTest::addColumn<QString>("alias");
    QTest::newRow("as registered") << "Data_Base";
    QTest::newRow("lower") << "data_base";
    QTest::newRow("upper") << "DATA_BASE";
}

void TestDb::aliasCaseInsensitive()
{
    QFETCH(QString, alias);
    // Compares pointers: each spelling must lead to the one registered database.
    QCOMPARE(Session::defaultSession().findDatabase(alias), db.get());
    auto q = query(QStringLiteral("select count(*) N from T_ITEM"), alias);
    q->open();
    QCOMPARE(q->fieldByName(QStringLiteral("n")).asInteger(), 4);
    QCOMPARE(q->database(), db.get());
    // The count covers queries that are open on the database, here just this one.
    QCOMPARE(db->dataSetCount(), 1);
}

void TestDb::unknownAndDuplicateAlias()
{
    auto q = query(QStringLiteral("select 1 from dual"), QStringLiteral("Outra_Base"));
    // The alias is resolved on open, so setting an unknown one raised nothing.
    QCOMPARE(errorOf([&] { q->open(); }), QStringLiteral("Database 'Outra_Base' not found"));
    QVERIFY(!q->isActive());

    Database other;
    // Names that differ only in case count as duplicates. The message quotes the refused spelling,
    // not the registered one.
    QCOMPARE(errorOf([&] { other.setDatabaseName(QStringLiteral("DATA_BASE")); }),
             QStringLiteral("Duplicate database name 'DATA_BASE'"));
    // The refused attempt must not replace the database that already holds the name.
    QCOMPARE(Session::defaultSession().findDatabase(kAlias), db.get());
    other.setDatabaseName(QStringLiteral("Outra_Base"));
    QCOMPARE(Session::defaultSession().findDatabase(QStringLiteral("outra_base")), &other);
    {
        // The inner block ends the object's life, and its destructor has to take the name out of
        // the session, or a later lookup would return a dangling pointer.
        Database gone;
        gone.setDatabaseName(QStringLiteral("Efemera"));
        QVERIFY(Session::defaultSession().findDatabase(QStringLiteral("efemera")));
    }
    QVERIFY(!Session::defaultSession().findDatabase(QStringLiteral("efemera")));
}

void TestDb::adoptRefusesForeignHandles()
{
    Database d;
    d.setDatabaseName(QStringLiteral("Outra"));
    QVERIFY(errorOf([&] { d.adoptHandle(nullptr); }).contains(QStringLiteral("null")));
    int notAConnection = 42;
    // The address is valid memory but holds an int, so the check has to work without using it as a
    // Connection.
    QVERIFY(errorOf([&] { d.adoptHandle(&notAConnection); }).contains(QStringLiteral("not an open connection")));
    QVERIFY(!d.isConnected());

    // A connection that was closed and freed is no longer accepted.
    auto shortLived = testing::openServer();
    // Taken while the connection is alive; after the reset the pointer has the value of a handle
    // that was once valid.
    void *stale = handleOf(shortLived.get());
    shortLived.reset();
    QCOMPARE(errorOf([&] { d.adoptHandle(stale); }),
             QStringLiteral("Cannot attach database 'Outra': the handle is not an open connection"));
    // A refused handle leaves nothing half attached: no connection, and a null handle.
    QVERIFY(!d.isConnected());
    QVERIFY(d.handle() == nullptr);
}

namespace {

// A backend connection that its owner can close, as a network connection drops.
class ClosableConnection : public Connection {
public:
    // Set from outside to simulate a lost connection while the object itself still exists.
    bool open = true;
    // Succeeds with an empty result, so a failure in the test can come only from the check on the
    // connection.
    StatementResult execute(const QString &, const ParamValues &) override { return {}; }
    QString description() const override { return QStringLiteral("closable"); }
    bool isOpen() const override { return open; }
};

} // namespace

// The owner of an adopted connection closes or frees it: the next statement says
// so by the database's name, and a closed connection is not adopted.
void TestDb::adoptedConnectionGoesAway()
{
    Database d;
    d.setDatabaseName(QStringLiteral("Adotada"));
    const QString gone = QStringLiteral("The connection attached to database 'Adotada' is no longer open");
    auto q = query(QStringLiteral("delete from t_item"), QStringLiteral("Adotada"));

    ClosableConnection closable;
    // Cast to the base first, for the same reason as in handleOf.
    void *handle = static_cast<Connection *>(&closable);
    d.adoptHandle(handle);
    q->execSQL();
    // First case: the object is alive but reports itself closed, so a check that the handle exists
    // is not enough.
    closable.open = false;
    QCOMPARE(errorOf([&] { q->execSQL(); }), gone);
    // Lets go of the closed connection, so the following adoptHandle is judged on the handle
    // alone.
    d.close();
    QCOMPARE(errorOf([&] { d.adoptHandle(handle); }),
             QStringLiteral("Cannot attach database 'Adotada': the handle is not an open connection"));
    QVERIFY(!d.isConnected());

    auto server = newServer();
    d.adoptHandle(handleOf(server.get()));
    // Second case: the connection is freed while attached, and the handle that d keeps now points
    // at released memory. The next statement must notice this without touching the object.
    server.reset();
    QCOMPARE(errorOf([&] { q->execSQL(); }), gone);
}

void TestDb::adoptDetachAndParams()
{
    int afterConnect = 0;
    db->setAfterConnect([&](Database &) { ++afterConnect; });
    void *h = handleOf(conn.get());
    // The handle comes back as the same address that was given in init.
    QCOMPARE(db->handle(), h);
    QVERIFY(db->isConnected());
    QVERIFY(!db->ownsConnection());

    // The parameters describe how to connect and have no effect on a connection made elsewhere, so
    // they are refused while a handle is attached.
    const QString err = errorOf([&] { db->setParams({QStringLiteral("LANGUAGE=2")}); });
    QCOMPARE(err, QStringLiteral(
                      "Cannot change the parameters of database 'Data_Base' while a connection handle is attached"));
    QVERIFY(db->params().isEmpty());

    auto q = query(QStringLiteral("select ID from T_ITEM"));
    q->open();
    // Returns the handle, so it can be attached again later.
    QCOMPARE(db->detachHandle(), h);
    QVERIFY(!q->isActive()); // detaching closes the datasets
    QVERIFY(!db->isConnected());
    db->setParamsText(QStringLiteral("SERVER NAME=demo\r\nDEFAULT COMPANY=7\r\nLanguage=3\r\n"));
    // Lines may end in a carriage return and line feed, and the last line break does not add an
    // empty entry.
    QCOMPARE(db->params(), (QStringList{"SERVER NAME=demo", "DEFAULT COMPANY=7", "Language=3"}));
    QCOMPARE(db->paramValue(QStringLiteral("language")), QStringLiteral("3"));
    QCOMPARE(db->paramValue(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("7"));
    // A missing key gives an empty text and no error.
    QCOMPARE(db->paramValue(QStringLiteral("USER NAME")), QString());
    db->adoptHandle(h);
    // The query finds the database by its alias again; it needs no new setup after the detach.
    q->open();
    QCOMPARE(q->recordCount(), 4);
    QCOMPARE(afterConnect, 0); // adopting never runs it

    // The adopted connection stays its owner's: closing lets it go without closing it.
    db->close();
    // db has let go, but the connection works on and its handle is still registered as live.
    QVERIFY(conn->isOpen());
    QVERIFY(Connection::isLiveHandle(h));
}

void TestDb::afterConnectOnOwnConnectionOnly()
{
    db.reset(); // frees the alias
    QStringList factoryParams;
    // Stands in for a real driver. The parameters are copied out so that the test can compare them
    // with those set on the database.
    Database::setConnectionFactory([&](const QStringList &params) -> std::unique_ptr<Connection> {
        factoryParams = params;
        return newServer();
    });
    Database own;
    // Registered in lower case, while the queries below ask for Data_Base.
    own.setDatabaseName(QStringLiteral("data_base"));
    own.setParams({QStringLiteral("USER NAME=KORVA"), QStringLiteral("DEFAULT COMPANY=7")});
    QStringList seen;
    own.setAfterConnect([&](Database &sender) {
        QCOMPARE(&sender, &own);
        QVERIFY(sender.isConnected());
        // Statements on the alias go through the connection just opened.
        auto q = query(QStringLiteral("select 1 + 1 X from dual"));
        // A query opened inside the handler must find the database already connected; otherwise it
        // would try to connect again and call the handler once more.
        q->open();
        seen << q->field(0).asString() << sender.paramValue(QStringLiteral("default company"));
    });

    // Opening a query on a closed database connects it first.
    auto q = query(QStringLiteral("select 3 Y from dual"));
    q->open();
    QVERIFY(own.isConnected());
    QVERIFY(own.ownsConnection());
    // Just two texts, the sum and the parameter, so the handler ran a single time although two
    // queries were opened.
    QCOMPARE(seen, (QStringList{"2", "7"}));
    QCOMPARE(factoryParams, own.params());
    QCOMPARE(q->field(0).asInteger(), 3);

    // A handler that fails passes its error to whoever opened the connection.
    own.close();
    QVERIFY(!q->isActive());
    own.setAfterConnect([](Database &) { throw EDatabaseError(QStringLiteral("ORA-01031: insufficient privileges")); });
    // The error appears at the query, because its open started the connection, and the query stays
    // closed.
    QCOMPARE(errorOf([&] { q->open(); }), QStringLiteral("ORA-01031: insufficient privileges"));
    QVERIFY(!q->isActive());

    // Without a connection factory nothing can connect.
    own.setAfterConnect({});
    // Brings the database back to a closed state whatever the failed handler left behind, so the
    // open below really has to connect.
    own.close();
    Database::setConnectionFactory({});
    // The quotes are empty because this database was never given a driver name.
    QCOMPARE(errorOf([&] { own.open(); }), QStringLiteral("No database driver available for ''"));
}

void TestDb::closeDataSets()
{
    auto a = query(QStringLiteral("select ID from T_ITEM"));
    auto b = query(QStringLiteral("select NOME from T_ITEM"));
    auto c = query(QStringLiteral("select PESO from T_ITEM"));
    a->open();
    b->open();
    c->open();
    c->close();
    QSignalSpy aClosed(a.get(), &Query::closed);
    // Three queries were opened, and c left the list when it was closed on its own.
    QCOMPARE(db->dataSetCount(), 2);
    db->closeDataSets();
    QVERIFY(!a->isActive());
    QVERIFY(!b->isActive());
    QCOMPARE(aClosed.count(), 1);
    QCOMPARE(db->dataSetCount(), 0);
    // Closing the datasets does not touch the connection, so a can be opened again at once.
    QVERIFY(db->isConnected());
    a->open();
    QCOMPARE(a->recordCount(), 4);

    // A database that goes away closes what is open on it.
    db.reset();
    QVERIFY(!a->isActive());
    // The query outlives its database and must forget it; a pointer kept here would dangle.
    QVERIFY(a->database() == nullptr);
}

void TestDb::failingOpenLeavesQueryReusable()
{
    // Three ways for the server to refuse a statement: an unknown table, an unknown column and a
    // syntax error.
    for (const char *sql : {"select * from NAO_EXISTE", "select NAO_EXISTE from T_ITEM", "select from where"}) {
        auto q = std::make_unique<Query>();
        q->setDatabaseName(kAlias);
        q->setSqlText(QString::fromLatin1(sql));
        QSignalSpy opened(q.get(), &Query::opened);
        bool raised = false;
        // Catches EDatabaseError by type, so an exception of an unrelated class is not taken for
        // the expected failure.
        try {
            q->open();
        } catch (const EDatabaseError &e) {
            raised = true;
            QVERIFY2(e.message().startsWith(QStringLiteral("ORA-")), qPrintable(e.message()));
        }
        QVERIFY2(raised, sql);
        QVERIFY(!q->isActive());
        QCOMPARE(q->fieldCount(), 0);
        // No partial result may remain: no fields, no rows, and no entry in the database's list of
        // open queries.
        QVERIFY(q->rowSet() == nullptr);
        QCOMPARE(opened.count(), 0);
        QCOMPARE(db->dataSetCount(), 0);
        // The same object runs the next statement.
        q->setSqlText(QStringLiteral("select ID from T_ITEM"));
        q->open();
        QCOMPARE(q->recordCount(), 4);
        // The destructor must sign the query off, or the database would keep a pointer to freed
        // memory; the count below confirms it.
        q.reset(); // freed while open
        QCOMPARE(db->dataSetCount(), 0);
    }
}

void TestDb::openOfStatementWithoutRows()
{
    auto q = query(QStringLiteral("DELETE FROM T_ITEM WHERE ID = -1"));
    // open expects rows. A statement that yields none fails with this message, and the query stays
    // closed; execSQL is the call for it.
    QCOMPARE(errorOf([&] { q->open(); }),
             QStringLiteral("Error creating cursor handle: the statement returns no rows"));
    QVERIFY(!q->isActive());
    QCOMPARE(db->dataSetCount(), 0);
}

void TestDb::execSqlRowsAffected()
{
    auto q = query(QStringLiteral("UPDATE T_ITEM SET PESO = PESO * 2 WHERE ID <= :max"));
    q->paramByName(QStringLiteral("max")).setAsInteger(2);
    q->execSQL();
    // IDs 1 and 2 satisfy the condition, so two rows are reported.
    QCOMPARE(q->rowsAffected(), 2);
    QVERIFY(!q->isActive());
    auto check = query(QStringLiteral("select PESO from T_ITEM where ID = 1"));
    check->open();
    // 12.5 doubled is 25, read back through another query on the same connection.
    QCOMPARE(check->field(0).asFloat(), 25.0);

    auto open = query(QStringLiteral("select ID from T_ITEM"));
    open->open();
    // The query must be closed first; execSQL does not close it by itself.
    QCOMPARE(errorOf([&] { open->execSQL(); }),
             QStringLiteral("Cannot perform this operation on an open dataset")); // not while open
}

void TestDb::dataSource()
{
    DataSource ds;
    QVERIFY(ds.isEnabled());
    QSignalSpy changed(&ds, &DataSource::dataSetChanged);
    {
        auto q = query(QStringLiteral("select ID from T_ITEM"));
        // The data source does not own the query, which is freed at the end of this block.
        ds.setDataSet(q.get());
        QCOMPARE(ds.dataSet(), q.get());
        QCOMPARE(changed.count(), 1);
    }
    // The link is cleared when the query is destroyed, so a view that asks later gets null and not
    // a dangling pointer.
    QVERIFY(ds.dataSet() == nullptr); // the query went away
    ds.setEnabled(false);
    QVERIFY(!ds.isEnabled());
}

// As in the core tests, no display is needed; the signals checked here arrive by direct calls.
QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
