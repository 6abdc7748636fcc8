// korva-host's building blocks: script splitting, result formats, option parsing,
// and the server-side pieces it drives (schema, demo data, server settings).
#include "CommandLine.h"
#include "ResultPrinter.h"
#include "SqlOptions.h"
#include "SqlScript.h"
#include "core/Exceptions.h"
#include "demo/DemoData.h"
#include "sql/DateCodec.h"
#include "sqlite/Schema.h"
#include "sqlite/ServerSettings.h"
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <sqlite3.h>

using namespace korva;
using namespace korva::host;
using korva::oracle::DemoData;
using korva::oracle::Schema;
using korva::oracle::ServerSettings;

// QTest carries the cells of a data table through Qt's meta-type system, so the two project types
// used as columns are registered here. The macro specialises a Qt template, which is why it stands
// at global scope with qualified names, ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(QList<korva::host::ScriptStatement>)
Q_DECLARE_METATYPE(korva::Variant)

namespace {

// An in-memory database closed at the end of the scope.
struct MemoryDb {
    // Null until the constructor has run sqlite3_open. The struct owns the handle: tests pass db
    // on to the code they exercise but leave the closing to the destructor.
    sqlite3 *db = nullptr;
    // Each open of ":memory:" makes a separate, empty database, so two MemoryDb objects in one
    // test share nothing.
    MemoryDb() { sqlite3_open(":memory:", &db); }
    // sqlite3_close refuses to close a connection that still has unfinalized statements. Code that
    // prepares a statement on db therefore has to finalize it before the scope ends, as rows()
    // does.
    ~MemoryDb() { sqlite3_close(db); }
    // A copy would hold the same handle and close it a second time.
    MemoryDb(const MemoryDb &) = delete;
    MemoryDb &operator=(const MemoryDb &) = delete;

    // All rows of a statement, one line each, every value with its storage class.
    QStringList rows(const char *sql) const
    {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        // The length -1 tells SQLite to read the text up to its terminating zero. When the
        // statement doesn't compile, SQLite's message goes to the test log and a single "<error>"
        // line is returned, which carries none of the type prefixes used below.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            qWarning() << sqlite3_errmsg(db);
            return {QStringLiteral("<error>")};
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The prefix keeps values apart that would print alike: the integer 1 gives "i:1"
                // and the text '1' gives "t:1". The storage class is asked for before a value is
                // read, because reading a column as another type can convert it and make the
                // reported class meaningless.
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_NULL: cells << QStringLiteral("NULL"); break;
                case SQLITE_INTEGER:
                    cells << QStringLiteral("i:") + QString::number(sqlite3_column_int64(st, i));
                    break;
                case SQLITE_FLOAT:
                    // Seventeen significant digits are enough to tell any two doubles apart, so
                    // dumps that compare equal hold the same numbers. The price is that 0.1 shows
                    // as f:0.10000000000000001.
                    cells << QStringLiteral("f:") + QString::number(sqlite3_column_double(st, i), 'g', 17);
                    break;
                case SQLITE_TEXT:
                    cells << QStringLiteral("t:")
                                 + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
                    break;
                default:
                    // The explicit length keeps zero bytes inside the blob. The bytes 42 4D come
                    // out as "b:424d", a form the date check in seedHasTheRowsTheDemoNeeds turns
                    // back into raw bytes.
                    cells << QStringLiteral("b:")
                                 + QString::fromLatin1(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)),
                                                                  sqlite3_column_bytes(st, i))
                                                           .toHex());
                }
            }
            // A row with the text 'a' and the integer 1 becomes "t:a|i:1". The separator isn't
            // escaped, so this form is meant for comparing, not for parsing cells back out.
            out << cells.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        return out;
    }
    QString value(const char *sql) const
    {
        // Gives the whole first row, so a statement with several columns comes back joined by '|'.
        // No rows gives a null string, while a NULL cell gives "NULL".
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }
    // For statements whose single value is an integer, such as count(*): "i:400" loses its
    // two-character prefix and is read as 400.
    qint64 count(const QByteArray &sql) const { return value(sql.constData()).mid(2).toLongLong(); }

    // Every table's rows in key order.
    QString dump() const
    {
        // Text form of the whole database, used to compare two of them. Sorting the tables by name
        // and the rows by rowid makes it independent of the order in which tables were created.
        // Temporary tables don't appear, since sqlite_master lists only the main database.
        QString out;
        for (const QString &t : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            // Strips the "t:" that rows() puts before a text. The name then goes into the SELECT
            // unquoted, which suits plain identifiers only.
            const QString name = t.mid(2);
            out += name + QLatin1Char('\n');
            // The UTF-8 bytes are a temporary that lives until the end of the full statement, long
            // enough for rows() to use the pointer. ORDER BY rowid needs tables that have a rowid,
            // so a WITHOUT ROWID table in the schema would need another order here.
            out += rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(name).toUtf8().constData())
                       .join(QLatin1Char('\n'));
            out += QLatin1Char('\n');
        }
        return out;
    }
};

} // namespace

// Qt Test runs each private slot as a test, in the order declared, and calls a slot named like the
// test plus _data first to fill its table; the test body then runs once per row and reads the
// cells with QFETCH. The tests build their own databases, streams and command lines, so they can
// run singly. What they share is the process environment, where KORVA_ROLE_PASSWORD matters:
// Schema::create stores a password it finds there.
class TestHost : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. A password inherited from the shell would be stored by
    // Schema::create, and rolePasswordIsStoredHashed, which expects a new schema to have none,
    // would then depend on who runs the tests.
    void initTestCase() { qunsetenv("KORVA_ROLE_PASSWORD"); }
    void scriptSplit_data();
    void scriptSplit();
    void singleStatement();
    void returnsRows_data();
    void returnsRows();

    void formatNumber_data();
    void formatNumber();
    void formatValue_data();
    void formatValue();
    void printerOutput();

    void paramOption_data();
    void paramOption();
    void sqlOptions_data();
    void sqlOptions();
    void commandLine_data();
    void commandLine();
    void typedOptions_data();
    void typedOptions();
    void catalogIsComplete();

    void schemaTables();
    void sessionTablesArePrivate();
    void seedIsDeterministic();
    void seedHasTheRowsTheDemoNeeds();

    void rolePasswordIsStoredHashed();
    void rolePasswordFromEnvironment();
    void clockOffset();
    void badSettingsAreRejected_data();
    void badSettingsAreRejected();
};

// ---------------------------------------------------------------- scripts

void TestHost::scriptSplit_data()
{
    // An expected statement is its text, the line it starts on, counted from 1, and whether it is
    // a PL/SQL block. The rows fix which semicolons end a statement and which belong to its text.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<ScriptStatement>>("expected");
    using L = QList<ScriptStatement>;

    QTest::newRow("two statements") << "select 1 from dual;\nselect 2 from dual;"
                                    << L{{"select 1 from dual", 1, false}, {"select 2 from dual", 2, false}};
    QTest::newRow("multi-line, ; inside a literal") << "select 'a;b' x\n  from dual\n where 1 = 1;\n"
                                                    << L{{"select 'a;b' x\n  from dual\n where 1 = 1", 1, false}};
    QTest::newRow("literal over two lines ending in ;")
        << "insert into t values ('a;\nb');" << L{{"insert into t values ('a;\nb')", 1, false}};
    QTest::newRow("; inside a line comment does not end") << "-- header\n\nselect 1 -- one;\n  from dual;\n"
                                                          << L{{"select 1 -- one;\n  from dual", 3, false}};
    QTest::newRow("block ends at /") << "BEGIN\n  KORVA.PKG_KORVA.SET_EMPRESA(7);\nEND;\n/\nselect 1 from dual;\n"
                                     << L{{"BEGIN\n  KORVA.PKG_KORVA.SET_EMPRESA(7);\nEND;", 1, true},
                                          {"select 1 from dual", 5, false}};
    QTest::newRow("declare block, lower case, indented /")
        << "\ndeclare\n  v number;\nbegin\n  null;\nend;\n  /  \n"
        << L{{"declare\n  v number;\nbegin\n  null;\nend;", 2, true}};
    QTest::newRow("/ ends a statement without ;") << "select 1 from dual\n/\n" << L{{"select 1 from dual", 1, false}};
    QTest::newRow("last statement without terminator")
        << "select 1 from dual;\nselect 2\n  from dual"
        << L{{"select 1 from dual", 1, false}, {"select 2\n  from dual", 2, false}};
    // Comments alone make no statement, so a script without SQL gives an empty list rather than
    // one blank entry.
    QTest::newRow("only comments") << "-- nothing\n/* really;\n nothing */\n\n" << L{};
    // Unlike the leading line comment above, a leading block comment stays in the statement's text
    // and sets its line, here 1. The semicolon within it is ignored.
    QTest::newRow("block comment before statement")
        << "/* a; */\nselect 1 from dual;" << L{{"/* a; */\nselect 1 from dual", 1, false}};
    // The carriage return must not end up in the text of either statement, and a CR LF pair counts
    // as one line.
    QTest::newRow("CR LF line ends") << "select 1 from dual;\r\nselect 2 from dual;\r\n"
                                     << L{{"select 1 from dual", 1, false}, {"select 2 from dual", 2, false}};
    QTest::newRow("quoted alias with ;") << "select 1 \"a;\"\n from dual;"
                                         << L{{"select 1 \"a;\"\n from dual", 1, false}};
}

void TestHost::scriptSplit()
{
    QFETCH(QString, script);
    QFETCH(QList<ScriptStatement>, expected);
    // The sizes are compared first because a failing QCOMPARE leaves the function. The loop can
    // then index expected with positions taken from got without running past its end.
    const QList<ScriptStatement> got = SqlScript::split(script);
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].text, expected[i].text);
        QCOMPARE(got[i].line, expected[i].line);
        QCOMPARE(got[i].block, expected[i].block);
    }
}

void TestHost::singleStatement()
{
    // For a text that holds one statement: the closing semicolon and the blank after it are
    // removed, and a text without a semicolon passes through unchanged.
    QCOMPARE(SqlScript::single(QStringLiteral("select 1 from dual; ")).text, QStringLiteral("select 1 from dual"));
    QCOMPARE(SqlScript::single(QStringLiteral("select 1 from dual")).text, QStringLiteral("select 1 from dual"));
    // A block on one line, without a slash, is still recognised as a block. Its last semicolon has
    // to survive, since END without it isn't valid PL/SQL.
    const ScriptStatement b = SqlScript::single(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
    QVERIFY(b.block);
    QCOMPARE(b.text, QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
}

void TestHost::returnsRows_data()
{
    // The answer depends on the kind of statement, not on whether rows would be found: queries are
    // true, while data changes, blocks and SET ROLE are false.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("rows");
    QTest::newRow("select") << "select 1 from dual" << true;
    // A comment ahead of the first keyword must not hide it. Neither may the opening parenthesis
    // of a union, two rows further down.
    QTest::newRow("comment first") << "/*PRG #5264*/ SELECT 1 FROM DUAL" << true;
    QTest::newRow("line comment first") << "-- x\nselect 1 from dual" << true;
    QTest::newRow("parenthesis") << "(select 1 from dual) union all (select 2 from dual)" << true;
    QTest::newRow("with") << "WITH x AS (select 1 a from dual) select a from x" << true;
    QTest::newRow("insert") << "insert into t values (1)" << false;
    QTest::newRow("delete") << "DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 4" << false;
    QTest::newRow("block") << "BEGIN null; END;" << false;
    QTest::newRow("set role") << "SET ROLE KORVA_USER IDENTIFIED BY x" << false;
}

void TestHost::returnsRows()
{
    QFETCH(QString, sql);
    QFETCH(bool, rows);
    QCOMPARE(SqlScript::returnsRows(sql), rows);
}

// ---------------------------------------------------------------- printer

void TestHost::formatNumber_data()
{
    // The expected texts follow from 15 significant digits without trailing zeros. 0.1 + 0.2 is
    // stored as 0.30000000000000004 and prints as 0.3, and 123456789012345.6 is rounded to
    // 123456789012346.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 12.0 << "12";
    QTest::newRow("one decimal") << 12.5 << "12.5";
    QTest::newRow("fraction") << 0.5 << "0.5";
    QTest::newRow("negative") << -3.0 << "-3";
    QTest::newRow("1e14") << 1e14 << "100000000000000";
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero compares equal to zero but would print as "-0" if its sign were kept.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("third") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("15 digits") << 123456789012345.6 << "123456789012346";
    // The usual short format changes to an exponent for numbers this small and would give 1e-05.
    // The printer has to write the zeros out instead, for negative values too.
    QTest::newRow("small, no exponent") << 0.00001 << "0.00001";
    QTest::newRow("negative small") << -0.00000025 << "-0.00000025";
    QTest::newRow("weight") << 18.452 << "18.452";
    // 1e14 has 15 digits and prints in full; 1e15 has 16, one more than the precision, so the
    // exponent form appears.
    QTest::newRow("1e15 may use an exponent") << 1e15 << "1e+15";
}

void TestHost::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ResultPrinter::formatNumber(value), text);
}

void TestHost::formatValue_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("text");
    // A null and a default-constructed Variant both print as backslash N, which keeps them apart
    // from an empty text cell.
    QTest::newRow("null") << Variant::null() << "\\N";
    QTest::newRow("empty") << Variant() << "\\N";
    QTest::newRow("integer") << Variant::fromInt(-42) << "-42";
    QTest::newRow("double") << Variant::fromDouble(12.5) << "12.5";
    QTest::newRow("text") << Variant::fromString(QStringLiteral("Carnes São João")) << "Carnes São João";
    // Tabs separate cells and line breaks separate rows in the output, so both are escaped inside
    // a value. The backslash is doubled so that the escapes stay unambiguous.
    QTest::newRow("escapes") << Variant::fromString(QStringLiteral("a\tb\nc\\d")) << "a\\tb\\nc\\\\d";
    // Doubling the backslash is what lets a reader tell the two-character text \N from a null,
    // which prints with a single one.
    QTest::newRow("literal \\N text") << Variant::fromString(QStringLiteral("\\N")) << "\\\\N";
    QTest::newRow("date") << Variant::fromDateTime(DateTime::fromDate(2024, 3, 5)) << "2024-03-05 00:00:00";
    QTest::newRow("date-time") << Variant::fromDateTime(DateTime::fromDateTime(2024, 3, 5, 14, 30, 15))
                               << "2024-03-05 14:30:15";
    // 0.99999 of a day is 86399.136 seconds, and 86399 seconds is 23:59:59. The fraction of a
    // second has to go without carrying the value into the next day.
    QTest::newRow("end of day") << Variant::fromDateTime(DateTime(DateTime::fromDate(2024, 3, 5).days() + 0.99999))
                                << "2024-03-05 23:59:59";
    // The array is built with an explicit length of 3, and the bytes 42, 4D and 01 print as two
    // lower-case hex digits each after the \x prefix.
    QTest::newRow("blob") << Variant::fromBytes(QByteArray("BM\x01", 3)) << "\\x424d01";
}

void TestHost::formatValue()
{
    QFETCH(Variant, value);
    QFETCH(QString, text);
    QCOMPARE(ResultPrinter::formatValue(value), text);
}

void TestHost::printerOutput()
{
    // The buffer writes into bytes, and the text stream sits on top of the buffer. The three
    // objects must outlive the printer, which is given the stream.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream out(&buffer);
    ResultPrinter printer(out, true);
    printer.beginResult({QStringLiteral("CODIGO"), QStringLiteral("Câmara")},
                        {db::FieldType::Float, db::FieldType::String});
    printer.row({Variant::fromDouble(1), Variant::fromString(QStringLiteral("Câmara Fria 01 - Congelados"))});
    printer.row({Variant::fromDouble(2.5), Variant::null()});
    // This result gets no rows. Its header and type line are expected all the same, followed by
    // the blank line that separates it from the next result.
    printer.beginResult({QStringLiteral("Data")}, {db::FieldType::DateTime});
    printer.beginResult({QStringLiteral("N")}, {db::FieldType::Memo});
    printer.row({Variant::fromString(QStringLiteral("x"))});
    // QTextStream holds text back in its own buffer. Without the flush, the bytes compared below
    // could be incomplete.
    out.flush();
    QCOMPARE(QString::fromUtf8(bytes),
             QStringLiteral("CODIGO\tCâmara\nftFloat\tftString\n1\tCâmara Fria 01 - Congelados\n2.5\t\\N\n"
                            "\nData\nftDateTime\n"
                            "\nN\nftMemo\nx\n"));

    // Second pass with the type line switched off: the header is followed directly by the data.
    // The column name contains a tab, which shows that names are escaped the same way as values.
    QByteArray plain;
    QBuffer b2(&plain);
    b2.open(QIODevice::WriteOnly);
    QTextStream out2(&b2);
    ResultPrinter noTypes(out2, false);
    noTypes.beginResult({QStringLiteral("A\tB")}, {db::FieldType::String});
    noTypes.row({Variant::fromString(QStringLiteral("1"))});
    out2.flush();
    QCOMPARE(QString::fromUtf8(plain), QStringLiteral("A\\tB\n1\n"));
}

// ---------------------------------------------------------------- options

void TestHost::paramOption_data()
{
    // An argument has the form NAME=TEXT, with :n or :d after the name for a number or a date.
    // Refused rows carry placeholders in name, kind and value, because the test returns before it
    // fetches them.
    QTest::addColumn<QString>("arg");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("error"); // for a refused argument: what the message says
    using K = ParamOption::Kind;
    // Without a suffix the value stays text even when it looks like a number, so 1001 is passed as
    // a string.
    QTest::newRow("text") << "codigo_produto=1001" << true << "codigo_produto" << int(K::Text)
                          << Variant::fromString(QStringLiteral("1001")) << "";
    // Only the first equals sign separates name and value; later ones belong to the value.
    QTest::newRow("text with =") << "t=a=b" << true << "t" << int(K::Text) << Variant::fromString(QStringLiteral("a=b"))
                                 << "";
    QTest::newRow("empty text") << "t=" << true << "t" << int(K::Text) << Variant::fromString(QString()) << "";
    QTest::newRow("number") << "id_pallet:n=12.5" << true << "id_pallet" << int(K::Number) << Variant::fromDouble(12.5)
                            << "";
    QTest::newRow("negative number") << "x:n=-3" << true << "x" << int(K::Number) << Variant::fromDouble(-3) << "";
    QTest::newRow("positional") << "1:n=7" << true << "1" << int(K::Number) << Variant::fromDouble(7) << "";
    QTest::newRow("date") << "ini:d=05/03/2024" << true << "ini" << int(K::Date)
                          << Variant::fromDateTime(DateTime::fromDate(2024, 3, 5)) << "";
    // The same :d suffix serves both kinds. A time after the date makes the kind DateTime instead
    // of Date.
    QTest::newRow("date-time") << "fim:d=05/03/2024 23:59:59" << true << "fim" << int(K::DateTime)
                               << Variant::fromDateTime(DateTime::fromDateTime(2024, 3, 5, 23, 59, 59)) << "";
    QTest::newRow("no =") << "codigo" << false << "" << 0 << Variant() << "--param precisa de NAME=TEXT";
    QTest::newRow("no name") << "=1" << false << "" << 0 << Variant() << "--param precisa de NAME=TEXT";
    QTest::newRow("bad name") << "a b=1" << false << "" << 0 << Variant() << "nome de parâmetro inválido 'a b'";
    QTest::newRow("not a number") << "x:n=abc" << false << "" << 0 << Variant() << "parâmetro x: 'abc' não é um número";
    // Numbers are written with a decimal point, although the messages are in Portuguese, where the
    // comma is usual. 1,5 has to be refused rather than read as 1 or 15.
    QTest::newRow("decimal comma") << "x:n=1,5" << false << "" << 0 << Variant()
                                   << "parâmetro x: '1,5' não é um número";
    // The form is right but February has no 31st day. The calendar is checked too, and the date
    // must not roll over into March.
    QTest::newRow("impossible date") << "x:d=31/02/2024" << false << "" << 0 << Variant()
                                     << "parâmetro x: '31/02/2024' não é uma data";
    QTest::newRow("iso date") << "x:d=2024-03-05" << false << "" << 0 << Variant()
                              << "parâmetro x: '2024-03-05' não é uma data";
    QTest::newRow("bad time") << "x:d=05/03/2024 25:00:00" << false << "" << 0 << Variant()
                              << "parâmetro x: '05/03/2024 25:00:00' não é uma data";
}

void TestHost::paramOption()
{
    QFETCH(QString, arg);
    QFETCH(bool, ok);
    QString errorText;
    const auto p = ParamOption::parse(arg, &errorText);
    QCOMPARE(p.has_value(), ok);
    // A refused argument has no result to look at, so only its message is checked before
    // returning. The code below may then dereference p.
    if (!ok) {
        QFETCH(QString, error);
        // A text always contains the empty string, so a refused row that forgot its expected
        // message would pass with any error. The first condition rules that out.
        QVERIFY2(!error.isEmpty() && errorText.contains(error), qPrintable(errorText));
        return;
    }
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(Variant, value);
    QCOMPARE(p->name, name);
    QCOMPARE(int(p->kind), kind);
    // The type is compared on its own, so the test doesn't depend on how Variant's == treats
    // values of different types.
    QCOMPARE(p->value.type(), value.type());
    QVERIFY2(p->value == value, qPrintable(p->value.debugString()));
}

void TestHost::sqlOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    // A good call names a database and exactly one source of SQL, either a statement or a file
    // given with -f. The refused rows break one rule each: a part is missing, a part is there
    // twice, or an option is wrong.
    QTest::newRow("statement") << QStringList{"db", "select 1 from dual"} << true;
    QTest::newRow("all options") << QStringList{"db", "--company", "7", "--types", "--param", "a=1", "-f", "x.sql"}
                                 << true;
    QTest::newRow("options before db") << QStringList{"--types", "db", "select 1 from dual"} << true;
    // After a bare -- everything is positional. This is how a statement that begins with a dash
    // can be given.
    QTest::newRow("-- ends options") << QStringList{"db", "--", "-1"} << true;
    QTest::newRow("no db") << QStringList{} << false;
    QTest::newRow("no statement") << QStringList{"db"} << false;
    QTest::newRow("statement and file") << QStringList{"db", "select 1 from dual", "-f", "x.sql"} << false;
    QTest::newRow("two statements") << QStringList{"db", "select 1 from dual", "select 2 from dual"} << false;
    QTest::newRow("company not a number") << QStringList{"db", "--company", "x", "select 1 from dual"} << false;
    QTest::newRow("param missing value") << QStringList{"db", "select 1 from dual", "--param"} << false;
    QTest::newRow("unknown option") << QStringList{"db", "--verbose", "select 1 from dual"} << false;
    // A statement of blanks counts as missing and is refused here, at the command line.
    QTest::newRow("empty statement") << QStringList{"db", "  "} << false;
}

void TestHost::sqlOptions()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QString error;
    const auto o = SqlOptions::parse(args, &error);
    QCOMPARE(o.has_value(), ok);
    // The message is set exactly when parsing fails, so a successful parse must leave it empty.
    QCOMPARE(error.isEmpty(), ok);
    // The remaining checks read the parsed values of two named rows. Renaming a row in the table
    // without changing the name here would silently skip its checks.
    if (QByteArray(QTest::currentDataTag()) == "all options") {
        QCOMPARE(o->database, QStringLiteral("db"));
        // value_or gives 0 when the company was lost, so the comparison with 7 fails cleanly
        // instead of reading an empty optional.
        QCOMPARE(o->company.value_or(0), 7.0);
        QVERIFY(o->types);
        QCOMPARE(o->params.size(), 1);
        QCOMPARE(o->file, QStringLiteral("x.sql"));
        QVERIFY(o->statement.isEmpty());
    }
    if (QByteArray(QTest::currentDataTag()) == "-- ends options") QCOMPARE(o->statement, QStringLiteral("-1"));
}

namespace {

// A command with the kinds of options korva-host's commands take.
void declareSample(CommandLine &line)
{
    // Names are declared without dashes. As the arguments and the help text show, a single letter
    // is used as -f and a longer name as --company. Both tests that use this sample declare it
    // before they call parse.
    line.addOption({QStringLiteral("company")}, QStringLiteral("N"), QStringLiteral("company"));
    line.addFlag({QStringLiteral("sintetico")}, QStringLiteral("synthetic layout"));
    line.addPairOption(QStringLiteral("data"), QStringLiteral("FROM"), QStringLiteral("TO"),
                       QStringLiteral("date range"));
    line.addOption({QStringLiteral("f")}, QStringLiteral("FILE"), QStringLiteral("script"));
}

} // namespace

void TestHost::commandLine_data()
{
    // Rows with an error fill the columns after it with placeholders, since the test stops at the
    // exception. Good rows must give every column, because all of them are compared.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error"); // part of the message; empty when the arguments are good
    QTest::addColumn<QStringList>("positional");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("data"); // "FROM|TO", empty when not given
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("help");

    QTest::newRow("options anywhere") << QStringList{"--company", "7", "db", "--sintetico", "x"} << ""
                                      << QStringList{"db", "x"} << "7"
                                      << "" << true << false;
    QTest::newRow("option=value") << QStringList{"db", "--company=7"} << "" << QStringList{"db"} << "7"
                                  << "" << false << false;
    // A dash followed by digits isn't taken for an option, so a negative number can be given
    // without -- before it.
    QTest::newRow("negative number is an argument")
        << QStringList{"db", "-3600"} << "" << QStringList{"db", "-3600"} << ""
        << "" << false << false;
    // An option that needs a value takes the next argument whatever it looks like. Here
    // --sintetico becomes the company, and the flag stays unset.
    QTest::newRow("a value is never an option")
        << QStringList{"--company", "--sintetico", "db"} << "" << QStringList{"db"} << "--sintetico"
        << "" << false << false;
    QTest::newRow("short option with value") << QStringList{"db", "-f", "x.sql"} << "" << QStringList{"db"} << ""
                                             << "" << false << false;
    QTest::newRow("two values") << QStringList{"db", "--data", "01/03/2024", "05/03/2024", "--sintetico"} << ""
                                << QStringList{"db"} << ""
                                << "01/03/2024|05/03/2024" << true << false;
    // The equals form holds only the first value of a pair; the second is still the next argument.
    QTest::newRow("two values, first with =")
        << QStringList{"--data=01/03/2024", "05/03/2024", "db"} << "" << QStringList{"db"} << ""
        << "01/03/2024|05/03/2024" << false << false;
    // Both values are taken as they stand, even when they look like options. The company therefore
    // stays empty although --company appears on the line.
    QTest::newRow("two values that look like options")
        << QStringList{"--data", "--company", "-1", "db"} << "" << QStringList{"db"} << ""
        << "--company|-1" << false << false;
    QTest::newRow("-- ends the options") << QStringList{"db", "--", "--data", "-x"} << ""
                                         << QStringList{"db", "--data", "-x"} << ""
                                         << "" << false << false;
    QTest::newRow("help") << QStringList{"db", "--help"} << "" << QStringList{"db"} << ""
                          << "" << false << true;
    // Asking for help is accepted with no database given, so parsing must not insist on the
    // positional arguments itself.
    QTest::newRow("short help") << QStringList{"-h"} << "" << QStringList{} << ""
                                << "" << false << true;
    QTest::newRow("one value of two") << QStringList{"db", "--data", "01/03/2024"} << "--data precisa de dois valores"
                                      << QStringList{} << ""
                                      << "" << false << false;
    // A repeated pair is refused rather than letting the last one win, so a contradictory date
    // range doesn't go through unnoticed.
    QTest::newRow("two values twice") << QStringList{"--data", "a", "b", "--data", "c", "d"}
                                      << "--data foi informado duas vezes" << QStringList{} << ""
                                      << "" << false << false;
    QTest::newRow("unknown option") << QStringList{"db", "--verbose"} << "opção desconhecida '--verbose'"
                                    << QStringList{} << ""
                                    << "" << false << false;
    QTest::newRow("missing value") << QStringList{"db", "--company"} << "--company precisa de um valor" << QStringList{}
                                   << ""
                                   << "" << false << false;
    QTest::newRow("flag with a value") << QStringList{"db", "--sintetico=1"} << "--sintetico não recebe valor"
                                       << QStringList{} << ""
                                       << "" << false << false;
}

void TestHost::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    CommandLine line(QStringLiteral("sample"), QStringLiteral("sample DB [--data FROM TO]"));
    declareSample(line);
    try {
        // Parsing reports bad arguments by throwing. The handler checks the status and the message
        // and then returns, so what follows the try block runs only for accepted arguments.
        line.parse(args);
    } catch (const CommandError &e) {
        QCOMPARE(e.status(), BadArguments);
        QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
        return;
    }
    // Catches the opposite failure: a row that expects an error reached this point because nothing
    // was thrown.
    QVERIFY2(error.isEmpty(), "the arguments were taken");
    QFETCH(QStringList, positional);
    QFETCH(QString, company);
    QFETCH(QString, data);
    QFETCH(bool, flag);
    QFETCH(bool, help);
    // No argument is required by name, and the limit of 10 lets the longest list in the table,
    // three entries, pass. The check is then about the contents and not about the count.
    QCOMPARE(line.arguments({}, 10), positional);
    QCOMPARE(line.value(QStringLiteral("company"), QString()), company);
    const auto pair = line.pair(QStringLiteral("data"));
    // The pair is joined in the notation of the data column. When it wasn't given, the null string
    // compares equal to the column's empty text.
    QCOMPARE(pair ? pair->first + QLatin1Char('|') + pair->second : QString(), data);
    QCOMPARE(line.isSet(QStringLiteral("data")), !data.isEmpty());
    QCOMPARE(line.isSet(QStringLiteral("sintetico")), flag);
    QCOMPARE(line.helpRequested(), help);
    // The help lists every option, the two-value one with both values.
    QVERIFY(line.help().startsWith(QStringLiteral("uso: korva-host sample DB [--data FROM TO]\n")));
    // Each option must appear together with the placeholders it was declared with. The option's
    // text is also the failure message, so the log shows which one is missing.
    for (const char *option : {"-h, --help", "--company N", "--sintetico", "--data FROM TO", "-f FILE"})
        QVERIFY2(line.help().contains(QLatin1String(option)), option);
}

void TestHost::typedOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error"); // empty: all values read
    // Blanks around the number are allowed. They reach the reader only because the argument
    // arrives as one quoted word.
    QTest::newRow("all good") << QStringList{"db", "--company", " 7 "} << "";
    QTest::newRow("not a whole number") << QStringList{"db", "--company", "7.5"}
                                        << "--company precisa de um número inteiro a partir de 0, não '7.5'";
    // The minimum of 0 is itself allowed, as the message says. -1 is taken as the option's value
    // by parse and refused later, when it is read as a number.
    QTest::newRow("below the minimum") << QStringList{"db", "--company", "-1"}
                                       << "--company precisa de um número inteiro a partir de 0, não '-1'";
    QTest::newRow("no file") << QStringList{"--company", "7"} << "sample precisa de DB";
    QTest::newRow("one file too many") << QStringList{"db", "x.db", "--company", "7"} << "argumento inesperado 'x.db'";
}

// The typed readers refuse a value with a message that names the option.
void TestHost::typedOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    CommandLine line(QStringLiteral("sample"), QStringLiteral("sample DB"));
    declareSample(line);
    try {
        line.parse(args);
        // The arguments are the name, the default and the minimum. Every row gives a company, so a
        // result of 7 rather than 1 shows that the default wasn't used. The order of these calls
        // matters: the last two rows pass here and fail in arguments().
        QCOMPARE(line.integer(QStringLiteral("company"), 1, 0), 7);
        QCOMPARE(line.arguments({QStringLiteral("DB")}), QStringList{QStringLiteral("db")});
        // The sample doesn't declare an option called absent. The readers fall back to the default
        // or to an empty optional instead of throwing.
        QCOMPARE(line.integer(QStringLiteral("absent"), 42), 42);
        QVERIFY(!line.number(QStringLiteral("absent")).has_value());
        QVERIFY(!line.pair(QStringLiteral("data")).has_value());
        // Reached only if no reader threw, so a row that expects an error fails here.
        QVERIFY2(error.isEmpty(), "the values were taken");
    } catch (const CommandError &e) {
        QCOMPARE(e.status(), BadArguments);
        // The whole message is compared, not just a part of it. If the good row throws, it fails
        // here as well, because its expected text is empty.
        QCOMPARE(e.message(), error);
    }
}

namespace {

// A catalog's messages, "CONTEXT|SOURCE" → the translation, "<unfinished>"
// for one lupdate found without its translation.
QMap<QString, QString> catalogMessages(const QString &file)
{
    QFile f(file);
    // The single marker entry keeps an unreadable catalog from looking like an empty one, and the
    // path in it shows up when the result is printed.
    if (!f.open(QIODevice::ReadOnly)) return {{QStringLiteral("<no file>"), file}};
    QXmlStreamReader xml(&f);
    QMap<QString, QString> out;
    // Both keep their values from one loop step to the next. In a catalog a context's name comes
    // before its messages, and a message's source before its translation, so they are current when
    // the translation is reached.
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The attributes have to be read first: readElementText moves the reader to the end of
            // the element, where they are no longer available.
            const bool unfinished = xml.attributes().value(QStringLiteral("type")) == u"unfinished";
            const QString text = xml.readElementText();
            // An empty translation counts as unfinished even without the mark. Inserting the same
            // context and source again replaces the earlier entry, so such messages share one key.
            out.insert(context + u'|' + source, unfinished || text.isEmpty() ? QStringLiteral("<unfinished>") : text);
        }
    }
    return out;
}

} // namespace

// Every text of korva-host has its Portuguese: the catalog holds what lupdate
// finds in the code, each translated, and no text the code no longer has.
void TestHost::catalogIsComplete()
{
    // lupdate rewrites the catalog it is given, so it works on a copy. The original stays
    // unchanged for the comparison at the end, and the directory is deleted when the object leaves
    // scope.
    QTemporaryDir dir;
    const QString updated = dir.filePath(QStringLiteral("korva-host_pt_BR.ts"));
    QVERIFY(QFile::copy(QStringLiteral(KORVA_HOST_TS), updated));
    // QFile::copy takes over the permissions too. From a read-only source tree the copy would be
    // read-only, and lupdate couldn't write to it.
    QFile::setPermissions(updated, QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    // Options are separated by blanks and source files by '|', so a source path may contain a
    // blank but an option may not. The build has to define both macros in this form.
    lupdate.start(QStringLiteral(KORVA_LUPDATE),
                  QString::fromUtf8(KORVA_HOST_LUPDATE_OPTIONS).split(u' ', Qt::SkipEmptyParts)
                      + QString::fromUtf8(KORVA_HOST_SOURCES).split(u'|', Qt::SkipEmptyParts)
                      + QStringList{QStringLiteral("-ts"), updated});
    // False both when lupdate couldn't be started and when it takes longer than two minutes.
    QVERIFY(lupdate.waitForFinished(120000));
    // The exit code means something only after a normal exit, so the exit status is checked first.
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAllStandardError().constData());

    const QMap<QString, QString> current = catalogMessages(updated);
    // An almost empty catalog would pass both checks below. The lower bound shows that lupdate was
    // given the real sources and found their texts.
    QVERIFY(current.size() > 50);
    // All missing translations are collected before the check, so one run lists every text that
    // still needs work.
    QStringList untranslated;
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        if (it.value() == u"<unfinished>") untranslated << it.key();
    QVERIFY2(untranslated.isEmpty(), qPrintable(QStringLiteral("no Portuguese for: ") + untranslated.join(u'\n')));
    // Compares keys only. A text that lupdate added to the copy is absent from the original and
    // breaks the equality, which means the stored catalog has to be updated.
    QCOMPARE(current.keys(), catalogMessages(QStringLiteral(KORVA_HOST_TS)).keys());
}

// ---------------------------------------------------------------- schema and demo data

void TestHost::schemaTables()
{
    // Starts from a database without tables. Running create twice must not fail and must leave
    // dual with its single row: a second insert would show up as two lines in the comparison.
    MemoryDb m;
    Schema::create(m.db);
    Schema::create(m.db); // a second run keeps what is there
    QCOMPARE(m.rows("SELECT dummy FROM dual"), QStringList{"t:X"});
    // Tables the statements name, with the columns they read.
    const char *probes[] = {
        "SELECT codigo_empresa, razao_social, logotipo FROM korva_fis__empresa",
        "SELECT codigo_empresa FROM korva__empresas_permitidas",
        "SELECT id_lote_entrada, numero_caixa, data_producao, data_impressa, data_etiqueta, data_abate, codigo_sif, "
        "peso,"
        " tara_total, quantidade, expedido, cancelado, id_pallet, id_tabela_pcp, id_item_tabela_pcp, id_linha_producao,"
        " sequencial_produto, codigo_almoxarifado FROM korva_pcp__lote_entrada",
        "SELECT id_pallet, data_alocacao, usuario_alocacao, id_camara, id_endereco_almoxarifado, sequencial_produto "
        "FROM korva_pcp__pallet",
        "SELECT id_tabela_pcp, descricao, codigo_empresa, id_linha_producao FROM korva_pcp__tabela_pcp",
        "SELECT id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_ordem_venda, rastreabilidade, codigo_empresa "
        "FROM korva_pcp__item_tabela_pcp",
        "SELECT id_linha_producao, codigo_empresa FROM korva_pcp__linha_producao",
        "SELECT id_camara, codigo_camara, descricao FROM korva_mat__camara",
        "SELECT id_endereco_almoxarifado, busca, descricao, codigo_almoxarifado, id_camara FROM "
        "korva_mat__endereco_almoxarifado",
        "SELECT codigo_almoxarifado, codigo_empresa FROM korva_mat__almoxarifado",
        "SELECT sequencial_produto, codigo_produto, descricao, sequencial_linha FROM korva_ven__produto",
        "SELECT sequencial_linha, valida_palletizacao_expedicao FROM korva_ven__linha",
        "SELECT id_produto_mix, descricao FROM korva_ven__produto_mix",
        "SELECT id_produto_mix, sequencial_produto FROM korva_ven__produto_mix_item",
        "SELECT id_ordem_venda, pais_destino FROM korva_ven__ordem_venda",
        "SELECT id_pais, codigo_pais, descricao FROM korva_fis__pais",
        "SELECT codigo_empresa, data, chave, especie, documento, descricao_erro FROM "
        "korva_fis__inconsistencia_contabilizacao",
        "SELECT key, value FROM server_settings",
    };
    // Preparing is enough for this check: SQLite resolves every table and column name while
    // compiling, so a missing one fails without any rows being present. The statement text and
    // SQLite's own message appear in the failure.
    for (const char *sql : probes) {
        sqlite3_stmt *st = nullptr;
        QVERIFY2(sqlite3_prepare_v2(m.db, sql, -1, &st, nullptr) == SQLITE_OK, sqlite3_errmsg(m.db));
        sqlite3_finalize(st);
    }
    // Column types are declared with the server's type names.
    QCOMPARE(m.value("SELECT type FROM pragma_table_info('korva_pcp__lote_entrada') WHERE name = 'data_producao'"),
             QStringLiteral("t:DATE"));
    // SQLite stores declared type names as written, so code reading the schema can tell column
    // kinds apart. Changing a name such as BLOB or DATE in the schema changes what such code sees.
    QCOMPARE(m.value("SELECT type FROM pragma_table_info('korva_fis__empresa') WHERE name = 'logotipo'"),
             QStringLiteral("t:BLOB"));
    QCOMPARE(m.value("SELECT type FROM pragma_table_info('korva_fis__inconsistencia_contabilizacao') WHERE name = "
                     "'descricao_erro'"),
             QStringLiteral("t:CLOB"));
    // Join columns are indexed.
    QVERIFY(m.count("SELECT count(*) FROM pragma_index_list('korva_pcp__lote_entrada')") >= 4);
    // This index is looked up by its exact name in sqlite_master, in addition to the lower bound
    // of four indexes above, so renaming it breaks the test.
    QCOMPARE(m.value("SELECT count(*) FROM sqlite_master WHERE name = 'korva_pcp__lote_entrada_pallet'"),
             QStringLiteral("i:1"));
}

void TestHost::sessionTablesArePrivate()
{
    // Two connections have to open the same database, which separate in-memory ones can't do. The
    // process id in the name keeps test runs going on at the same time out of each other's file.
    const QString file =
        QDir::temp().filePath(QStringLiteral("korva_host_session_%1.db").arg(QCoreApplication::applicationPid()));
    // Process ids are reused, so a file left by an earlier run that broke off could still be
    // there.
    QFile::remove(file);
    sqlite3 *a = nullptr;
    sqlite3 *b = nullptr;
    QCOMPARE(sqlite3_open(file.toUtf8().constData(), &a), SQLITE_OK);
    QCOMPARE(sqlite3_open(file.toUtf8().constData(), &b), SQLITE_OK);
    // The permanent tables are created once, through a, while each connection makes its own
    // session tables. Rows are written through a alone, and the counts below show that b doesn't
    // see them.
    Schema::create(a);
    Schema::createSessionTables(a);
    Schema::createSessionTables(b);
    Schema::createSessionTables(b); // again: harmless
    QCOMPARE(
        sqlite3_exec(a, "INSERT INTO korva__clausula_in (chave, numero) VALUES (4, 11)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    QCOMPARE(sqlite3_exec(a,
                          "INSERT INTO korva__korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '1', 1)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    auto count = [](sqlite3 *db, const char *sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // Stays -1 when the statement gives no row. A query that fails, for instance on a missing
        // table, can then not pass for a count of 0.
        qint64 n = -1;
        if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    // Row 11 is visible to the connection that wrote it, and b finds the same table empty. Since
    // b's query must give 0 and not -1, the table itself has to exist there.
    QCOMPARE(count(a, "SELECT count(*) FROM korva__clausula_in"), 1);
    QCOMPARE(count(b, "SELECT count(*) FROM korva__clausula_in"), 0);
    QCOMPARE(count(b, "SELECT count(*) FROM korva__korva_session"), 0);
    QCOMPARE(count(a, "SELECT count(*) FROM sqlite_master WHERE name = 'korva__clausula_in'"), 0); // not in the file
    // Both connections are closed before the file is removed, since some platforms won't delete a
    // file that is still open.
    sqlite3_close(a);
    sqlite3_close(b);
    QFile::remove(file);
}

void TestHost::seedIsDeterministic()
{
    // None of the three gets Schema::create first: seed works on an empty database and makes the
    // tables it fills.
    MemoryDb a, b, c;
    DemoData::seed(a.db, 400, 42);
    DemoData::seed(b.db, 400, 42);
    DemoData::seed(c.db, 400, 43);
    const QString da = a.dump();
    // Two empty databases would also give equal dumps. The minimum size shows that there is data
    // to compare.
    QVERIFY(da.size() > 10000);
    QCOMPARE(da, b.dump());
    // The third database differs only in its seed, 43 instead of 42, so the seed must really have
    // an effect on the rows.
    QVERIFY(da != c.dump());
    QCOMPARE(a.count("SELECT count(*) FROM korva_pcp__lote_entrada"), 400);
    // Seeding twice into the same database fails and leaves the first data.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, DemoData::seed(a.db, 10, 1));
    // The refused second call asked for other sizes and another seed. An unchanged dump shows that
    // it left nothing half done behind.
    QCOMPARE(a.dump(), da);
}

void TestHost::seedHasTheRowsTheDemoNeeds()
{
    MemoryDb m;
    // Uses the default box count and seed, so the fixed ids and names below hold for these
    // defaults. A change in the generator that shifts its rows has to be matched here.
    DemoData::seed(m.db, DemoData::DefaultBoxes, DemoData::DefaultSeed);
    QCOMPARE(m.count("SELECT count(*) FROM korva_pcp__lote_entrada"), DemoData::DefaultBoxes);

    // Companies: "Carnes São João" with a logo that reads as a bitmap; one company not permitted.
    QCOMPARE(m.value("SELECT razao_social FROM korva_fis__empresa WHERE codigo_empresa = 7"),
             QStringLiteral("t:Carnes São João"));
    QVERIFY(m.count("SELECT count(*) FROM korva_fis__empresa") >= 3);
    // NOT IN gives no rows at all if the inner list contains a NULL. The expected 1 therefore also
    // fails if a permitted company has no code.
    QCOMPARE(m.count("SELECT count(*) FROM korva_fis__empresa WHERE codigo_empresa NOT IN (SELECT codigo_empresa FROM "
                     "korva__empresas_permitidas)"),
             1);
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m.db, "SELECT logotipo FROM korva_fis__empresa WHERE codigo_empresa = 7", -1, &st, nullptr);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        // The QByteArray copies the bytes at once, because SQLite's pointer is no longer valid
        // after the finalize on the next line.
        const QByteArray logo(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
        // A bitmap file begins with the letters BM. Decoding it with the format named shows that
        // the rest of the file is sound as well.
        QVERIFY(logo.startsWith("BM"));
        const QImage img = QImage::fromData(logo, "BMP");
        QVERIFY(!img.isNull());
        QVERIFY(img.width() > 0 && img.height() > 0);
    }
    QCOMPARE(m.count("SELECT count(*) FROM korva_mat__almoxarifado WHERE codigo_empresa IS NULL"), 1);

    // Pallets: 123 without boxes; 99 and 100 share an address; one without chamber.
    QCOMPARE(m.count("SELECT count(*) FROM korva_pcp__pallet WHERE id_pallet = 123"), 1);
    QCOMPARE(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE id_pallet = 123"), 0);
    // The self-join gives its one row only when both pallets exist and their addresses are equal.
    // Two missing addresses wouldn't do, since NULL = NULL isn't true in SQL.
    QCOMPARE(
        m.count(
            "SELECT count(*) FROM korva_pcp__pallet a, korva_pcp__pallet b WHERE a.id_pallet = 99 AND b.id_pallet = 100"
            " AND a.id_endereco_almoxarifado = b.id_endereco_almoxarifado"),
        1);
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE id_pallet IN (99, 100)") > 0);
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__pallet WHERE id_camara IS NULL") > 0);

    // Boxes: without pallet, shipped, cancelled, only a printed date, no slaughter date.
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE id_pallet IS NULL") > 20);
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE expedido = 1") > 0);
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE cancelado = 1") > 0);
    QVERIFY(
        m.count(
            "SELECT count(*) FROM korva_pcp__lote_entrada WHERE data_producao IS NULL AND data_impressa IS NOT NULL")
        > 0);
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE data_abate IS NULL") > 0);
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE id_tabela_pcp IS NULL") > 0);
    QCOMPARE(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE codigo_almoxarifado IS NULL OR "
                     "sequencial_produto IS NULL"),
             0);

    // Dates are stored in the server's DATE encoding, never as text; label dates carry a time of day.
    QCOMPARE(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE typeof(data_etiqueta) <> 'blob'"
                     " OR typeof(data_impressa) <> 'blob' OR typeof(coalesce(data_producao, x'')) <> 'blob'"),
             0);
    // Counts the label dates that aren't at midnight, among the boxes with ids up to 50. More than
    // 40 are required, so a few may fall on midnight by chance.
    int withTime = 0;
    for (const QString &r : m.rows("SELECT data_etiqueta FROM korva_pcp__lote_entrada WHERE id_lote_entrada <= 50")) {
        // Undoes the form made by rows(): the "b:" prefix is cut off and the hex digits become the
        // stored bytes again, ready for the decoder.
        const QByteArray raw = QByteArray::fromHex(r.mid(2).toLatin1());
        const auto days = oracle::datecodec::decode(raw.constData(), static_cast<int>(raw.size()));
        QVERIFY(days.has_value());
        const QDate d = DateTime(*days).date();
        // Both ends are included. The decoder accepting the bytes isn't enough; a shifted or
        // swapped field would put the date outside this month.
        QVERIFY(d >= QDate(2024, 2, 15) && d <= QDate(2024, 3, 15));
        if (DateTime(*days).time() != QTime(0, 0)) ++withTime;
    }
    QVERIFY(withTime > 40);
    // Boxes without pallet fall in the first days of March too.
    const QByteArray from = oracle::datecodec::encode(DateTime::fromDate(2024, 3, 1).days()).toHex();
    const QByteArray to = oracle::datecodec::encode(DateTime::fromDate(2024, 3, 5).days()).toHex();
    // The bounds are written as blob literals, and SQLite compares blobs byte by byte. The range
    // works because the encoding sorts in time order. The upper bound is midnight at the start of
    // 5 March, so later times on that day are outside it.
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE id_pallet IS NULL AND data_impressa BETWEEN x'"
                    + from + "' AND x'" + to + "'")
            > 0);

    // Products, lines and mixes.
    QCOMPARE(m.rows("SELECT sequencial_produto FROM korva_ven__produto_mix_item WHERE id_produto_mix = 7 ORDER BY 1"),
             (QStringList{"i:11", "i:12"}));
    // Exactly one mix has no products, which gives the demo a case where a filter by mix finds
    // nothing.
    QCOMPARE(m.count("SELECT count(*) FROM korva_ven__produto_mix m WHERE NOT EXISTS (SELECT 1 FROM "
                     "korva_ven__produto_mix_item i"
                     " WHERE i.id_produto_mix = m.id_produto_mix)"),
             1);
    QVERIFY(m.count("SELECT count(*) FROM korva_ven__linha WHERE valida_palletizacao_expedicao = 1") > 0);
    // A missing flag counts as off, the same as 0.
    QVERIFY(m.count("SELECT count(*) FROM korva_ven__linha WHERE coalesce(valida_palletizacao_expedicao, 0) = 0") > 0);
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__lote_entrada WHERE sequencial_produto IN (11, 12) AND id_pallet "
                    "IS NOT NULL")
            > 0);
    QCOMPARE(m.value("SELECT descricao FROM korva_ven__produto WHERE sequencial_produto = 1"),
             QStringLiteral("t:Picanha Bovina Resfriada"));

    // Production order items with and without traceability text.
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__item_tabela_pcp WHERE rastreabilidade IS NULL") > 0);
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__item_tabela_pcp WHERE rastreabilidade IS NOT NULL") > 0);

    // Addresses: with and without search code; the code 5 names addresses in two chambers.
    QVERIFY(m.count("SELECT count(*) FROM korva_mat__endereco_almoxarifado WHERE busca IS NULL") > 0);
    QVERIFY(m.count("SELECT count(*) FROM korva_mat__endereco_almoxarifado WHERE busca IS NOT NULL") > 0);
    // The search code is busca when there is one and the address id otherwise, hence the coalesce.
    // Code 5 alone is ambiguous because it occurs in two chambers; together with chamber 3, in the
    // next check, it names one address.
    QCOMPARE(m.count("SELECT count(DISTINCT id_camara) FROM korva_mat__endereco_almoxarifado WHERE coalesce(busca, "
                     "id_endereco_almoxarifado) = 5"),
             2);
    QCOMPARE(m.count("SELECT count(*) FROM korva_mat__endereco_almoxarifado e, korva_mat__camara c WHERE e.id_camara = "
                     "c.id_camara"
                     " AND c.codigo_camara = 3 AND coalesce(e.busca, e.id_endereco_almoxarifado) = 5"),
             1);
    QCOMPARE(m.value("SELECT descricao FROM korva_mat__camara WHERE codigo_camara = 1"),
             QStringLiteral("t:Câmara Fria 01 - Congelados"));

    // Countries: destinations of sales orders, and some that are none.
    QCOMPARE(m.rows("SELECT descricao FROM korva_fis__pais WHERE descricao IN ('Brasil', 'Japão', 'Alemanha', "
                    "'Emirados Árabes Unidos') ORDER BY 1"),
             (QStringList{"t:Alemanha", "t:Brasil", "t:Emirados Árabes Unidos", "t:Japão"}));
    // Exactly two countries are no order's destination, so a list limited to destinations differs
    // from the full list of countries.
    QCOMPARE(m.count("SELECT count(*) FROM korva_fis__pais p WHERE NOT EXISTS (SELECT 1 FROM korva_ven__ordem_venda ov "
                     "WHERE ov.pais_destino = p.id_pais)"),
             2);
    QVERIFY(m.count("SELECT count(*) FROM korva_pcp__item_tabela_pcp WHERE id_ordem_venda IS NOT NULL") > 0);

    // Empty text is never stored.
    QCOMPARE(m.count("SELECT count(*) FROM korva_ven__produto WHERE codigo_produto = '' OR descricao = ''"), 0);
}

// ---------------------------------------------------------------- server settings

void TestHost::rolePasswordIsStoredHashed()
{
    MemoryDb m;
    Schema::create(m.db);
    QVERIFY(!ServerSettings::verifyRolePassword(m.db, QStringLiteral("anything"))); // none set

    const QString password = QStringLiteral("Senha-Ção-42");
    ServerSettings::set(m.db, QStringLiteral("role_password"), password);
    // Read straight from the table, past ServerSettings, to see what is really stored. The "t:"
    // prefix is removed before the format check.
    const QString stored = m.value("SELECT value FROM server_settings WHERE key = 'role_password'").mid(2);
    QVERIFY(!stored.contains(password));
    // A fragment is looked for too, so a form that changes only part of the password wouldn't
    // pass.
    QVERIFY(!stored.contains(QStringLiteral("Senha")));
    // The form is 32 hex digits, a dollar sign and 64 hex digits, that is 16 and 32 bytes. Values
    // already stored depend on it, so a change of format needs a way to read the old one.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\$[0-9a-f]{64}$")).match(stored).hasMatch());

    QVERIFY(ServerSettings::verifyRolePassword(m.db, password));
    // The same letters in lower case, accented ones included, must not match, and the trailing
    // blank two lines down must not be trimmed away. The password is compared exactly.
    QVERIFY(!ServerSettings::verifyRolePassword(m.db, QStringLiteral("senha-ção-42")));
    QVERIFY(!ServerSettings::verifyRolePassword(m.db, QString()));
    QVERIFY(!ServerSettings::verifyRolePassword(m.db, password + QLatin1Char(' ')));

    // A new salt each time: the same password gives another stored value.
    ServerSettings::set(m.db, QStringLiteral("role_password"), password);
    QVERIFY(m.value("SELECT value FROM server_settings WHERE key = 'role_password'").mid(2) != stored);
    QVERIFY(ServerSettings::verifyRolePassword(m.db, password));
}

void TestHost::rolePasswordFromEnvironment()
{
    // Set before Schema::create, which picks the password up while making the settings table.
    qputenv("KORVA_ROLE_PASSWORD", "do-ambiente");
    {
        // The inner scope closes this database before the variable is removed, and lets the second
        // half use the name m for a new one.
        MemoryDb m;
        Schema::create(m.db);
        QVERIFY(ServerSettings::verifyRolePassword(m.db, QStringLiteral("do-ambiente")));
        QVERIFY(!m.value("SELECT value FROM server_settings WHERE key = 'role_password'")
                     .contains(QStringLiteral("ambiente")));
        // An existing password is not replaced by the environment's.
        ServerSettings::set(m.db, QStringLiteral("role_password"), QStringLiteral("outra"));
        Schema::create(m.db);
        QVERIFY(ServerSettings::verifyRolePassword(m.db, QStringLiteral("outra")));
    }
    // Removed again for the check below, which expects no password row in a new schema, and for
    // the tests that run after this one.
    qunsetenv("KORVA_ROLE_PASSWORD");
    MemoryDb m;
    Schema::create(m.db);
    QCOMPARE(m.count("SELECT count(*) FROM server_settings WHERE key = 'role_password'"), 0);
}

void TestHost::clockOffset()
{
    // A database that never saw Schema::create: the missing settings table reads as offset 0, not
    // as an error.
    MemoryDb bare;
    QCOMPARE(ServerSettings::clockOffsetSeconds(bare.db), 0); // no table at all
    MemoryDb m;
    Schema::create(m.db);
    QCOMPARE(ServerSettings::clockOffsetSeconds(m.db), 0);
    // Negative offsets are allowed; -14400 seconds is four hours. The second set replaces the
    // first value, and the blanks around 3600 are accepted.
    ServerSettings::set(m.db, QStringLiteral("clock_offset_seconds"), QStringLiteral("-14400"));
    QCOMPARE(ServerSettings::clockOffsetSeconds(m.db), -14400);
    ServerSettings::set(m.db, QStringLiteral("clock_offset_seconds"), QStringLiteral(" 3600 "));
    QCOMPARE(ServerSettings::clockOffsetSeconds(m.db), 3600);
}

void TestHost::badSettingsAreRejected_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The rows cover keys that aren't known, including a known one in the wrong case, and values
    // that don't fit their key. An empty offset is refused, not read as 0.
    QTest::newRow("unknown key") << "sysdate"
                                 << "1";
    QTest::newRow("key case") << "ROLE_PASSWORD"
                              << "x";
    QTest::newRow("empty password") << "role_password"
                                    << "";
    QTest::newRow("offset text") << "clock_offset_seconds"
                                 << "abc";
    QTest::newRow("offset fraction") << "clock_offset_seconds"
                                     << "1.5";
    QTest::newRow("offset empty") << "clock_offset_seconds"
                                  << "";
}

void TestHost::badSettingsAreRejected()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    MemoryDb m;
    Schema::create(m.db);
    // Both settings get good values first, so that a refused call has something it could damage.
    ServerSettings::set(m.db, QStringLiteral("clock_offset_seconds"), QStringLiteral("60"));
    ServerSettings::set(m.db, QStringLiteral("role_password"), QStringLiteral("boa"));
    // The snapshot includes the stored password form. Since each set makes a new salt, even
    // storing the same password again would change it and be noticed.
    const QStringList before = m.rows("SELECT key, value FROM server_settings ORDER BY key");
    // The base class is named, so any exception type derived from it is accepted for the different
    // kinds of refusal.
    QVERIFY_THROWS_EXCEPTION(Exception, ServerSettings::set(m.db, key, value));
    QCOMPARE(m.rows("SELECT key, value FROM server_settings ORDER BY key"), before);
    QCOMPARE(ServerSettings::clockOffsetSeconds(m.db), 60);
    QVERIFY(ServerSettings::verifyRolePassword(m.db, QStringLiteral("boa")));
}

// Runs the tests with a QCoreApplication, so no display is needed; QImage works without a GUI
// application. The moc file is included at the end because the Q_OBJECT class is defined in this
// source file and its generated code needs the full definition.
QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"
