// The server against Oracle's answers: each row of a table runs one statement
// on a small fixture and compares the whole result with Oracle's. The same
// cases run on the embedded server and, as tst_oracle_pg, on PostgreSQL.
#include "ServerBackend.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "sql/ErrorMessages.h"
#include "sqlite/OracleConnection.h"
#include "sqlite/ServerSession.h"
#include "sqlite/ServerSettings.h"
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <sqlite3.h>

using namespace korva;
using korva::oracle::OracleConnection;

namespace {

// One row per line, columns joined by '|'; numbers with '.', dates as
// YYYY-MM-DD HH:MM:SS, NULL as \N.
QString render(const db::RowSet &rs)
{
    // Lines and cells keep the order the server returned them in, and a result of no rows renders
    // as an empty text. A case that yields several rows therefore needs an ORDER BY to be
    // comparable.
    QStringList lines;
    // The separator is fixed here so that expected texts such as 3.5 hold whatever the locale of
    // the machine that runs the tests.
    FormatSettings dot;
    dot.decimalSeparator = QLatin1Char('.');
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.columnCount(); ++c) {
            const Variant v = rs.value(r, c);
            // NULL is tested first and gets a mark of its own, so that it cannot be mistaken for a
            // zero or an empty text in the comparison.
            if (v.isNull()) cells << QStringLiteral("\\N");
            else if (v.isDate()) cells << formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v.toDateTime(), dot);
            else if (v.isNumeric()) cells << floatToStr(v.toDouble(), dot);
            else cells << v.toString();
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// The C++ type of each value in the map decides the type it is bound with: "5" is bound as text,
// 5.0 as a double, 4 as an integer. Cases use this to run one statement with different types.
db::ParamValues params(const QVariantMap &m)
{
    db::ParamValues out;
    for (auto it = m.begin(); it != m.end(); ++it) {
        const QVariant &v = it.value();
        Variant x;
        // The type is tested before isNull(), so a QString() goes to the server as empty text and
        // not as a NULL. That lets the cases check that the server itself takes empty text for
        // NULL.
        if (v.typeId() == QMetaType::QString) x = Variant::fromString(v.toString());
        else if (v.typeId() == QMetaType::QDateTime) x = Variant::fromDateTime(DateTime::fromQDateTime(v.toDateTime()));
        else if (v.typeId() == QMetaType::Int) x = Variant::fromInt(v.toInt());
        else if (v.isNull()) x = Variant::null();
        else x = Variant::fromDouble(v.toDouble());
        // The keys are upper-cased, so a case may write its binds as the statement does: "a"
        // serves both :a and :A. Two keys that differ only in case would fall together, and the
        // later one in map order would win.
        out[it.key().toUpper()] = x;
    }
    return out;
}

// The expected values below are counted from these rows, so a changed or added row can break many
// cases. The gaps are deliberate material: pallet 3 has only NULLs beside its key, pallet 100
// names a camara 9 that does not exist, address 7 has no camara, and caixa 4 has an empty name and
// no pallet. Address 100 has busca 5 while address 5 has none, so nvl(busca, id_endereco) gives 5
// for both.
const char *const kFixture[] = {
    "CREATE TABLE korva_mat.camara (id_camara NUMBER PRIMARY KEY, codigo_camara NUMBER, descricao VARCHAR2(60))",
    "CREATE TABLE korva_mat.endereco (id_endereco NUMBER PRIMARY KEY, busca NUMBER, id_camara NUMBER, descricao "
    "VARCHAR2(60))",
    "CREATE TABLE korva_pcp.pallet (id_pallet NUMBER PRIMARY KEY, id_camara NUMBER, id_endereco NUMBER, data_alocacao "
    "DATE)",
    "CREATE TABLE korva_pcp.caixa (id_caixa NUMBER PRIMARY KEY, id_pallet NUMBER, peso NUMBER, nome VARCHAR2(40), "
    "data_etiqueta DATE)",
    "INSERT INTO korva_mat.camara VALUES (1, 10, 'Câmara Fria 01')",
    "INSERT INTO korva_mat.camara VALUES (2, 20, 'Túnel de Congelamento')",
    "INSERT INTO korva_mat.endereco VALUES (100, 5, 1, 'Rua A')",
    "INSERT INTO korva_mat.endereco VALUES (5, NULL, 2, 'Rua B')",
    "INSERT INTO korva_mat.endereco VALUES (7, NULL, NULL, 'Sem câmara')",
    "INSERT INTO korva_pcp.pallet VALUES (1, 1, 100, TO_DATE('01/03/2026 08:30:00','DD/MM/YYYY HH24:MI:SS'))",
    "INSERT INTO korva_pcp.pallet VALUES (2, 2, 5, TO_DATE('02/03/2026','DD/MM/YYYY'))",
    "INSERT INTO korva_pcp.pallet VALUES (3, NULL, NULL, NULL)",
    "INSERT INTO korva_pcp.pallet VALUES (99, 1, 7, TO_DATE('28/02/2026','DD/MM/YYYY'))",
    "INSERT INTO korva_pcp.pallet VALUES (100, 9, NULL, TO_DATE('03/03/2026','DD/MM/YYYY'))",
    "INSERT INTO korva_pcp.caixa VALUES (1, 1, 10.5, 'Picanha', TO_DATE('05/03/2026 23:59:59','DD/MM/YYYY "
    "HH24:MI:SS'))",
    "INSERT INTO korva_pcp.caixa VALUES (2, 1, 20, 'picanha', TO_DATE('05/03/2026 10:00:00','DD/MM/YYYY HH24:MI:SS'))",
    "INSERT INTO korva_pcp.caixa VALUES (3, 2, 7.25, 'Alcatra', TO_DATE('06/03/2026','DD/MM/YYYY'))",
    "INSERT INTO korva_pcp.caixa VALUES (4, NULL, 1, '', NULL)",
};

} // namespace

// Qt Test calls init() and cleanup() around each test and around each row of a data table. A test
// may therefore change or drop tables without disturbing the next, and none may count on what
// another left behind.
class TestOracle : public QObject {
    Q_OBJECT

    testing::ServerBackend backend;
    // Owned here from init() to cleanup(). Tests that need a second session open their own and
    // leave this one as it is.
    std::unique_ptr<db::Connection> conn;

    // Gives a text for either kind of statement: the rendered rows of a query, or the count of
    // affected rows, so that an UPDATE of two rows returns "2". Errors pass through to the caller
    // as exceptions.
    QString run(const QString &sql, const db::ParamValues &p = {})
    {
        db::StatementResult r = conn->execute(sql, p);
        return r.rows ? render(*r.rows) : QString::number(r.rowsAffected);
    }

private slots:
    // Runs once for the whole class, before the first init(), which needs the backend to be
    // running.
    void initTestCase() { KORVA_START_SERVER_BACKEND(backend); }

    // Builds the fixture through the same execute() that the tests use, so the Oracle DDL and the
    // TO_DATE calls in it are translated by the server under test too.
    void init()
    {
        // The connection must come from openFresh(): the CREATE TABLE and keyed INSERT statements
        // would fail on a database that already holds the fixture.
        conn = backend.openFresh();
        for (const char *s : kFixture) {
            try {
                conn->execute(QString::fromUtf8(s), {});
            } catch (const korva::Exception &e) {
                // The failing statement goes into the message, since the server's error alone
                // would not tell which fixture line caused it. A failure here makes Qt Test leave
                // out the test body.
                QFAIL(qPrintable(QString::fromUtf8(s) + QStringLiteral(": ") + e.message()));
            }
        }
    }
    // Lets go of the session before the next init() asks for a fresh one.
    void cleanup() { conn.reset(); }

    // Each row gives a statement, its binds by parameter name without the colon, and the result as
    // render() writes it: "1|2" is one row of two columns, and "1\n2" two rows of one.
    void semantics_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("binds");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        // empty text is NULL
        QTest::newRow("literal '' is null") << "select nvl('', 'x') from dual" << none << "x";
        // Both sides are NULL, so the comparison is unknown rather than true and the one row of
        // dual is filtered out.
        QTest::newRow("'' = '' is not true") << "select count(*) from dual where '' = ''" << none << "0";
        // The value arrives as a text of length zero, not as a NULL, and nvl must still replace
        // it.
        QTest::newRow("bound empty text is null")
            << "select nvl(:p, 'x') from dual" << QVariantMap{{"p", QString()}} << "x";
        // Position 5 lies past the end of the three characters, so substr yields empty text, which
        // counts as NULL.
        QTest::newRow("empty function result is null") << "select nvl(substr('abc', 5), 'x') from dual" << none << "x";
        // The name of caixa 4 was inserted as '' and must be found by IS NULL.
        QTest::newRow("stored '' is null") << "select count(*) from korva_pcp.caixa where nome is null" << none << "1";
        // concatenation
        QTest::newRow("|| skips null") << "select 'a' || null || 'b' from dual" << none << "ab";
        QTest::newRow("|| of number") << "select 'n' || 12.5 || '-' || 3 from dual" << none << "n12.5-3";
        // Oracle writes a fraction below one without the leading zero, so 0.5 becomes ".5".
        QTest::newRow("|| of fraction") << "select 'v' || 0.5 from dual" << none << "v.5";
        QTest::newRow("|| of date uses NLS")
            << "select 'd ' || to_date('05/03/2026','DD/MM/YYYY') from dual" << none << "d 05/03/2026";
        // Concatenation skips a NULL only while some other part has text. With nothing but NULLs
        // the result is itself NULL, and nvl gives 'z'.
        QTest::newRow("|| all null is null") << "select nvl(null || null, 'z') from dual" << none << "z";
        // Caixa 4 has no name but a peso of 1. The literal parts survive as "4-" and "p1", while
        // its name joined to itself stays NULL and becomes z.
        QTest::newRow("|| of columns") << "select id_caixa || '-' || nome, 'p' || peso, nvl(nome || nome, 'z') from "
                                          "korva_pcp.caixa where id_caixa in (1, 4) order by id_caixa"
                                       << none << "1-Picanha|p10.5|PicanhaPicanha\n4-|p1|z";
        // The three binds are a number, a text and a date, each turned into text by its own rule.
        // The date at midnight shows no time part, because the session's format is DD/MM/YYYY.
        QTest::newRow("|| of parameters")
            << "select :n || :t || :d from dual"
            << QVariantMap{{"n", 2.5}, {"t", "x"}, {"d", QDateTime(QDate(2026, 3, 5), QTime(0, 0))}}
            << "2.5x05/03/2026";
        // DECODE, NVL, CASE
        QTest::newRow("decode null matches null") << "select decode(null, null, 'y', 'n') from dual" << none << "y";
        // ... also when the NULLs are columns, or a bound empty text (which is NULL).
        QTest::newRow("decode of two null columns")
            << "select decode(p.id_camara, e.busca, 'y', 'n') from korva_pcp.pallet p, korva_mat.endereco e "
               "where p.id_pallet = 3 and e.id_endereco = 5"
            << none << "y";
        // Pallet 3 has no camara and caixa 4 has no name, so both columns are NULL and must match
        // the bound empty text. An ordinary "=" would be unknown here and give 'n'.
        QTest::newRow("decode of a null column and bound empty text")
            << "select decode(p.id_camara, :t, 'y', 'n'), decode(c.nome, :t, 'y', 'n') from korva_pcp.pallet p, "
               "korva_pcp.caixa c where p.id_pallet = 3 and c.id_caixa = 4"
            << QVariantMap{{"t", QString()}} << "y|y";
        QTest::newRow("decode of bound empty text and null")
            << "select decode(:t, null, 'y', 'n'), decode(:t, '', 'y', 'n'), decode(null, :t, 'y', 'n') from dual"
            << QVariantMap{{"t", QString()}} << "y|y|y";
        QTest::newRow("decode default") << "select decode(3, 1, 'um', 2, 'dois', 'outro') from dual" << none << "outro";
        // Without a default, a value that matches no search gives NULL, not an error or an empty
        // column.
        QTest::newRow("decode no default gives null") << "select decode(3, 1, 'um') from dual" << none << "\\N";
        QTest::newRow("decode number param vs 0")
            << "select decode(:p, 0, 'Todos', :p) from dual" << QVariantMap{{"p", 0.0}} << "Todos";
        QTest::newRow("decode number result as text")
            << "select decode(:p, 0, 'Todos', :p) from dual" << QVariantMap{{"p", 12.0}} << "12";
        QTest::newRow("decode text search")
            << "select decode(:p, '0', 'Todos', 'X') from dual" << QVariantMap{{"p", "0"}} << "Todos";
        // This is an optional filter. With :b at 0 the decode returns the left side again, so each
        // address equals itself and all three pass, including the two whose busca is NULL, because
        // nvl makes those 0.
        QTest::newRow("decode filter, neutral")
            << "select count(*) from korva_mat.endereco where nvl(busca, 0) = decode(:b, 0, nvl(busca, 0), :b)"
            << QVariantMap{{"b", 0.0}} << "3";
        // A value other than 0 falls to the default :b. Only address 100 has busca 5; the others
        // compare 0 with 5.
        QTest::newRow("decode filter, a value")
            << "select count(*) from korva_mat.endereco where nvl(busca, 0) = decode(:b, 0, nvl(busca, 0), :b)"
            << QVariantMap{{"b", 5.0}} << "1";
        // NULL does not match the search value 0, so the default returns the NULL itself. The
        // comparison is then unknown for each row, and no row is counted.
        QTest::newRow("decode filter, null")
            << "select count(*) from korva_mat.endereco where nvl(busca, 0) = decode(:b, 0, nvl(busca, 0), :b)"
            << QVariantMap{{"b", QVariant()}} << "0";
        // The same filter with "5" as text: it has to be compared with the number column as a
        // number, giving the same one row as the bound 5.0.
        QTest::newRow("decode filter, text")
            << "select count(*) from korva_mat.endereco where nvl(busca, 0) = decode(:b, 0, nvl(busca, 0), :b)"
            << QVariantMap{{"b", "5"}} << "1";
        QTest::newRow("nvl keeps first type") << "select nvl(null, 5) + 1 from dual" << none << "6";
        QTest::newRow("case searched") << "select case when 1 = 2 then 'a' else 'b' end from dual" << none << "b";
        QTest::newRow("case simple") << "select case 2 when 1 then 'a' when 2 then 'b' end from dual" << none << "b";
        // numbers
        QTest::newRow("division is not integer") << "select 7 / 2 from dual" << none << "3.5";
        // trunc cuts toward zero, so -2.5 gives -2 where a floor would give -3.
        QTest::newRow("trunc number") << "select trunc(12.789, 1), trunc(-2.5) from dual" << none << "12.7|-2";
        // A half rounds away from zero in decimal terms: 2.345 to two places is 2.35.
        QTest::newRow("round number") << "select round(2.345, 2) from dual" << none << "2.35";
        // The mask has three digit places plus one for the sign, so the results are four
        // characters wide. The 0 in the middle forces digits from that place on: 5 becomes two
        // blanks and "05", and 123 gets one blank for its sign.
        QTest::newRow("to_char 900") << "select to_char(5, '900'), to_char(123, '900') from dual" << none
                                     << "  05| 123";
        // 1234 needs four digits and the mask offers three. The field is filled with # over its
        // full width, sign place included, rather than showing a shortened number.
        QTest::newRow("to_char overflow") << "select to_char(1234, '900') from dual" << none << "####";
        QTest::newRow("to_char plain") << "select to_char(12.50), to_char(-3), to_char(0.5) from dual" << none
                                       << "12.5|-3|.5";
        // FM drops the padding that the mask would otherwise add on the left. G and D stand for
        // the session's group and decimal separators, and the two zeros after D keep the last
        // digit in 1,234.50.
        QTest::newRow("to_char decimals") << "select to_char(1234.5, 'FM9G990D00') from dual" << none << "1,234.50";
        QTest::newRow("to_number") << "select to_number('12.5') * 2 from dual" << none << "25";
        // The digits argument is far outside what an integer can hold and must act as "very many"
        // places. Rounding to that many changes nothing, while cutting that far left of the point,
        // or rounding 2.5 to hundreds, leaves 0.
        QTest::newRow("digits beyond a double")
            << "select round(1.5, 1e10), trunc(123.4, -1e10), round(2.5, -2) from dual" << none << "1.5|0|0";
        // -1e20 has 21 digits, beyond the roughly 9.2e18 that a 64-bit integer reaches, so
        // formatting by way of such an integer would spoil it. The number fills the mask exactly,
        // leaving no blank before the sign.
        QTest::newRow("to_char of a large negative")
            << "select to_char(-1e20, '999999999999999999999') from dual" << none << "-100000000000000000000";
        QTest::newRow("mod abs sign") << "select mod(7, 3), abs(-2), sign(-9) from dual" << none << "1|2|-1";
        // text
        QTest::newRow("upper accents") << "select upper('são joão'), lower('ÇÃO') from dual" << none << "SÃO JOÃO|ção";
        // A negative start counts from the end, so -3 takes the last three characters. The length
        // counts characters and not bytes: the accented letter takes two bytes in UTF-8 but counts
        // once, giving 6.
        QTest::newRow("substr") << "select substr('Picanha', 2, 3), substr('Picanha', -3), length('Câmara') from dual"
                                << none << "ica|nha|6";
        // SQLite's own LIKE ignores the case of ASCII letters and would count both 'Picanha' and
        // 'picanha'. Oracle counts only the second.
        QTest::newRow("like is case-sensitive")
            << "select count(*) from korva_pcp.caixa where nome like 'p%'" << none << "1";
        // SQLite's built-in upper() changes only ASCII letters, so the pattern is found only if
        // the server maps accented ones as well.
        QTest::newRow("like on accents")
            << "select descricao from korva_mat.camara where upper(descricao) like '%CÂMARA%'" << none
            << "Câmara Fria 01";
        // After the C++ escapes the pattern is a\_b with a backslash as the escape character, so
        // the underscore stands for itself and not for any one character.
        QTest::newRow("like escape") << "select count(*) from dual where 'a_b' like 'a\\_b' escape '\\'" << none << "1";
        // Both requested lengths are cut to 32767. Without the limit, the first call would try to
        // build a text of 1e12 characters.
        QTest::newRow("lpad stops at the longest text")
            << "select length(lpad('x', 1e12, 'y')), length(rpad('x', 40000)) from dual" << none << "32767|32767";
        // A negative position searches backwards from the end. The matches of 'a' are then at 3
        // and at 1, so the second is 1, and a fifth does not exist and gives 0.
        QTest::newRow("instr backwards past the start")
            << "select instr('aXa', 'a', -1, 5), instr('aXa', 'a', -1, 2) from dual" << none << "0|1";
        // 1e30 does not fit in a 64-bit integer. As a length it means "to the end", and as a start
        // it lies past the text, so the result is NULL and nvl gives x.
        QTest::newRow("substr of a huge length")
            << "select substr('abc', 2, 1e30), nvl(substr('abc', 1e30), 'x') from dual" << none << "bc|x";
        // replace without a third argument removes the matches. In 'banana' the text 'an' stands
        // at 2 and at 4, so its second occurrence is 4.
        QTest::newRow("replace instr lpad")
            << "select replace('a-b-c', '-'), instr('banana', 'an', 1, 2), lpad('7', 3, '0') from dual" << none
            << "abc|4|007";
        // comparisons between numbers and text
        QTest::newRow("nvl expression vs text param")
            << "select descricao from korva_mat.endereco where nvl(busca, id_endereco) = :1 order by 1"
            << QVariantMap{{"1", "5"}} << "Rua A\nRua B";
        QTest::newRow("number column vs text param")
            << "select descricao from korva_mat.camara where codigo_camara = :c" << QVariantMap{{"c", "20"}}
            << "Túnel de Congelamento";
        QTest::newRow("number column vs text literal")
            << "select count(*) from korva_mat.camara where codigo_camara = '10'" << none << "1";
        // The weights are 10.5, 20, 7.25 and 1, of which the first and third lie in the range.
        QTest::newRow("between") << "select count(*) from korva_pcp.caixa where peso between 7 and 11" << none << "2";
        // The text '3' among numbers is converted, so caixas 1 and 3 are found; there is no caixa
        // 9.
        QTest::newRow("in list") << "select count(*) from korva_pcp.caixa where id_caixa in (1, '3', 9)" << none << "2";
        QTest::newRow("in select") << "select count(*) from korva_pcp.pallet where id_camara in (select id_camara from "
                                      "korva_mat.camara where codigo_camara = 10)"
                                   << none << "2";
        // The second branch returns the outer row's own pallet, so caixas 1 to 3 each match
        // themselves. Caixa 4 has a NULL pallet, which equals nothing, and stays out.
        QTest::newRow("in union, one branch of the outer row")
            << "select count(*) from korva_pcp.caixa c where c.id_pallet in (select id_pallet from korva_pcp.pallet "
               "where id_camara = 2 union all select c.id_pallet from dual)"
            << none << "3";
        // The list is 2 and 99. Caixas 1 and 2, on pallet 1, are outside it. For caixa 4 the test
        // on its NULL pallet is unknown, so it is not counted either.
        QTest::newRow("not in union")
            << "select count(*) from korva_pcp.caixa c where c.id_pallet not in (select id_pallet from "
               "korva_pcp.pallet where id_camara = 2 union all select 99 from dual)"
            << none << "2";
        // One NULL in the list makes NOT IN unknown for each value that is not found, so no row
        // passes, although no caixa is on pallet 5.
        QTest::newRow("not in union holding null") << "select count(*) from korva_pcp.caixa c where c.id_pallet not in "
                                                      "(select 5 from dual union all select null from dual)"
                                                   << none << "0";
        QTest::newRow("exists") << "select id_pallet from korva_pcp.pallet p where exists (select 1 from "
                                   "korva_pcp.caixa c where c.id_pallet = p.id_pallet) order by 1"
                                << none << "1\n2";
        // Pallets 3, 99 and 100 carry no caixa.
        QTest::newRow("not exists") << "select count(*) from korva_pcp.pallet p where not exists (select 1 from "
                                       "korva_pcp.caixa c where c.id_pallet = p.id_pallet)"
                                    << none << "3";
        // ordering
        QTest::newRow("asc nulls last") << "select id_camara from korva_pcp.pallet order by id_camara, id_pallet"
                                        << none << "1\n1\n2\n9\n\\N";
        // Oracle treats NULL as the greatest value when sorting. SQLite treats it as the smallest,
        // so the order of NULLs has to be set for both directions.
        QTest::newRow("desc nulls first")
            << "select id_camara from korva_pcp.pallet order by id_camara desc, id_pallet" << none << "\\N\n9\n2\n1\n1";
        // The alias p names the text and not the number. As text "100" comes before "99", the
        // reverse of the numeric order.
        QTest::newRow("text order of numbers")
            << "select to_char(id_pallet) p from korva_pcp.pallet where id_pallet >= 99 order by p" << none
            << "100\n99";
        QTest::newRow("union order by position")
            << "select 2 from dual union all select 1 from dual order by 1" << none << "1\n2";
        // analytic, group, distinct
        QTest::newRow("sum over partition") << "select id_caixa, sum(peso) over (partition by id_pallet) t from "
                                               "korva_pcp.caixa where id_pallet is not null order by id_caixa"
                                            << none << "1|30.5\n2|30.5\n3|7.25";
        // Pallet 1 holds two caixas. Pallet 2 and the NULL group hold one each and are removed by
        // HAVING.
        QTest::newRow("group by having")
            << "select id_pallet, count(*) from korva_pcp.caixa group by id_pallet having count(*) > 1" << none
            << "1|2";
        // The second column sorts first, with its NULL group at the end. Within pallet 1 the
        // capital letter comes before the small one, so the two spellings stay separate groups in
        // a fixed order.
        QTest::newRow("group by without aggregates") << "select nvl(nome, '-') n, id_pallet from korva_pcp.caixa group "
                                                        "by id_pallet, nvl(nome, '-') order by 2, 1"
                                                     << none << "Picanha|1\npicanha|1\nAlcatra|2\n-|\\N";
        QTest::newRow("distinct")
            << "select distinct id_pallet from korva_pcp.caixa where id_pallet is not null order by 1" << none
            << "1\n2";
        // The NULL pallet of caixa 4 is not counted, which leaves pallets 1 and 2.
        QTest::newRow("count distinct") << "select count(distinct id_pallet) from korva_pcp.caixa" << none << "2";
        QTest::newRow("inline view") << "select x.n from (select count(*) n from korva_pcp.caixa) x" << none << "4";
        QTest::newRow("scalar subquery") << "select (select max(peso) from korva_pcp.caixa) from dual" << none << "20";
        // A scalar subquery of one row gives its value, of none NULL (several: ORA-01427, in errors).
        QTest::newRow("scalar subquery of one row")
            << "select (select descricao from korva_mat.camara where id_camara = 2), "
               "(select data_alocacao from korva_pcp.pallet where id_pallet = 2) from dual"
            << none << "Túnel de Congelamento|2026-03-02 00:00:00";
        QTest::newRow("scalar subquery of no row")
            << "select nvl((select descricao from korva_mat.camara where id_camara = 9), 'nenhuma') from dual" << none
            << "nenhuma";
        // The subquery runs against each outer row. Pallet 3 has no camara and pallet 100 points
        // to one that does not exist; both rows stay, with NULL in the second column.
        QTest::newRow("scalar subquery, one row or none per row")
            << "select p.id_pallet, (select c.descricao from korva_mat.camara c where c.id_camara = p.id_camara) "
               "from korva_pcp.pallet p order by p.id_pallet"
            << none << "1|Câmara Fria 01\n2|Túnel de Congelamento\n3|\\N\n99|Câmara Fria 01\n100|\\N";
        // Address 5 belongs to pallet 2, and pallet 2 holds only caixa 3.
        QTest::newRow("scalar subquery in a comparison")
            << "select id_caixa from korva_pcp.caixa where id_pallet = (select id_pallet from korva_pcp.pallet "
               "where id_endereco = :e)"
            << QVariantMap{{"e", 5.0}} << "3";
        // The subquery finds one camara but returns a value of the outer row. The NULL for pallet
        // 3 is thus the value of a row that was found, not the sign of an empty subquery.
        QTest::newRow("scalar subquery of one row of the outer row's value")
            << "select p.id_pallet, (select p.id_camara from korva_mat.camara c where c.codigo_camara = 10) "
               "from korva_pcp.pallet p order by p.id_pallet"
            << none << "1|1\n2|2\n3|\\N\n99|1\n100|9";
        // Two caixas stand on pallet 1, but DISTINCT merges them before the rows are counted, so
        // this is one row and no ORA-01427.
        QTest::newRow("scalar subquery of distinct equal rows")
            << "select (select distinct id_pallet from korva_pcp.caixa where id_pallet = 1) from dual" << none << "1";
        QTest::newRow("scalar subquery of one group")
            << "select (select count(*) from korva_pcp.caixa where id_pallet = 1 group by id_pallet) from dual" << none
            << "2";
        // dates
        QTest::newRow("date through nvl and decode")
            << "select nvl(data_alocacao, to_date('01/01/2000','DD/MM/YYYY')), decode(1, 1, data_alocacao) from "
               "korva_pcp.pallet where id_pallet = 1"
            << none << "2026-03-01 08:30:00|2026-03-01 08:30:00";
        QTest::newRow("date min max") << "select min(data_alocacao), max(data_alocacao) from korva_pcp.pallet" << none
                                      << "2026-02-28 00:00:00|2026-03-03 00:00:00";
        // A column's date type must survive the union and the inline view. render() writes the
        // date form only for a value the server returns as a date.
        QTest::newRow("date through union and view")
            << "select max(d) from (select data_alocacao d from korva_pcp.pallet union all select data_etiqueta from "
               "korva_pcp.caixa)"
            << none << "2026-03-06 00:00:00";
        // The ids are out of step with the dates: pallet 99 has the earliest, 28 February, and so
        // comes first.
        QTest::newRow("dates sort chronologically")
            << "select id_pallet from korva_pcp.pallet where data_alocacao is not null order by data_alocacao" << none
            << "99\n1\n2\n100";
        // trunc removes the time of day, so the caixas of 10:00:00 and 23:59:59 on 5 March fall
        // into one group.
        QTest::newRow("group by date") << "select trunc(data_etiqueta), count(*) from korva_pcp.caixa where "
                                          "data_etiqueta is not null group by trunc(data_etiqueta) order by 1"
                                       << none << "2026-03-05 00:00:00|2\n2026-03-06 00:00:00|1";
        // 0.99999 of a day is 86399.136 seconds, just past 23:59:59. The end of the range thus
        // takes in the last whole second, where caixa 1 stands.
        QTest::newRow("date + fraction")
            << "select count(*) from korva_pcp.caixa where data_etiqueta between :i and trunc(:f) + 0.99999"
            << QVariantMap{{"i", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
                           {"f", QDateTime(QDate(2026, 3, 5), QTime(0, 0))}}
            << "2";
        // Both bounds are midnight of 5 March, so the range is that single instant and the two
        // caixas labelled later that day fall outside.
        QTest::newRow("plain date range excludes the last day's hours")
            << "select count(*) from korva_pcp.caixa where data_etiqueta between :i and :f"
            << QVariantMap{{"i", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
                           {"f", QDateTime(QDate(2026, 3, 5), QTime(0, 0))}}
            << "0";
        // Dates subtract to days with a fraction: four days less the twelve hours of the second
        // date are 3.5.
        QTest::newRow("date - date")
            << "select to_date('05/03/2026','DD/MM/YYYY') - to_date('01/03/2026 12:00','DD/MM/YYYY HH24:MI') from dual"
            << none << "3.5";
        QTest::newRow("date + number") << "select to_date('28/02/2026','DD/MM/YYYY') + 1 from dual" << none
                                       << "2026-03-01 00:00:00";
        QTest::newRow("to_char date")
            << "select to_char(data_alocacao, 'DD/MM/YYYY HH24:MI') from korva_pcp.pallet where id_pallet = 1" << none
            << "01/03/2026 08:30";
        // The text is read by the session's date format as midnight of 1 March. Pallet 1, at 08:30
        // that day, is later than that and counts along with pallets 2 and 100.
        QTest::newRow("date vs text literal")
            << "select count(*) from korva_pcp.pallet where data_alocacao > '01/03/2026'" << none << "3";
        QTest::newRow("trunc month") << "select trunc(to_date('15/03/2026','DD/MM/YYYY'), 'MM') from dual" << none
                                     << "2026-03-01 00:00:00";
        // outer joins written with (+)
        QTest::newRow("outer join keeps unmatched")
            << "select p.id_pallet, nvl(c.descricao, 'Nenhuma') from korva_pcp.pallet p, korva_mat.camara c where "
               "p.id_camara = c.id_camara(+) order by 1"
            << none << "1|Câmara Fria 01\n2|Túnel de Congelamento\n3|Nenhuma\n99|Câmara Fria 01\n100|Nenhuma";
        // The (+) marks camara as the optional table whichever side of the "=" it is written on,
        // so the five pallets are all kept.
        QTest::newRow("(+) on the left side")
            << "select count(*) from korva_pcp.pallet p, korva_mat.camara c where c.id_camara(+) = p.id_camara" << none
            << "5";
        // This condition carries no (+) and is applied to the joined rows. Pallets 3 and 100 found
        // no camara, so nvl turns their missing code into 0 and only they remain.
        QTest::newRow("condition without (+) filters after join")
            << "select count(*) from korva_pcp.pallet p, korva_mat.camara c where p.id_camara = c.id_camara(+) and "
               "nvl(c.codigo_camara, 0) = 0"
            << none << "2";
        // With its (+) the condition on the code is part of the join and not a filter. Only pallet
        // 2 finds a camara that fits, and the other four stay with NULL instead of disappearing.
        QTest::newRow("constant condition with (+) joins")
            << "select p.id_pallet, c.descricao from korva_pcp.pallet p, korva_mat.camara c where p.id_camara = "
               "c.id_camara(+) and c.codigo_camara(+) = 20 order by 1"
            << none << "1|\\N\n2|Túnel de Congelamento\n3|\\N\n99|\\N\n100|\\N";
        // The second join hangs on the result of the first. Pallet 99 finds address 7, which has
        // no camara, while pallets 3 and 100 already find no address, so both later columns are
        // NULL.
        QTest::newRow("chain of optional tables")
            << "select p.id_pallet, e.descricao, c.descricao from korva_pcp.pallet p, korva_mat.endereco e, "
               "korva_mat.camara c "
               "where p.id_endereco = e.id_endereco(+) and e.id_camara = c.id_camara(+) order by 1"
            << none
            << "1|Rua A|Câmara Fria 01\n2|Rua B|Túnel de Congelamento\n3|\\N|\\N\n99|Sem câmara|\\N\n100|\\N|\\N";
        // The plain test on c.codigo_camara cannot be true for a row without a camara, which
        // undoes the effect of the (+). Addresses 100 and 5 both match :endereco, but only the
        // second belongs to the camara of code 20.
        QTest::newRow("plain comparison makes the join inner")
            << "select e.descricao from korva_mat.endereco e, korva_mat.camara c where nvl(e.busca, e.id_endereco) = "
               ":endereco and c.codigo_camara = :camara and e.id_camara = c.id_camara(+)"
            << QVariantMap{{"endereco", 5.0}, {"camara", 20.0}} << "Rua B";
        QTest::newRow("quoted aliases")
            << "select c.codigo_camara \"Código\", c.descricao \"Câmara\" from korva_mat.camara c where c.id_camara = 1"
            << none << "10|Câmara Fria 01";
        // The line comment must end at the newline, or FROM would be swallowed with it. The
        // parameter is a numbered one, so its key in the binds is the text "1".
        QTest::newRow("comments and positional")
            << "select /*PRG #5264*/ :1 + 1 -- note\n from dual" << QVariantMap{{"1", 1.0}} << "2";
        QTest::newRow("repeated parameter") << "select :a + :A from dual" << QVariantMap{{"a", 2.0}} << "4";
        QTest::newRow("rowid is returnable") << "select count(rowid) from korva_mat.camara" << none << "2";
        // The two sysdate values must fall on the same day for the difference to be 0. The user is
        // the session's Oracle user, KORVA.
        QTest::newRow("user and sysdate")
            << "select user, decode(trunc(sysdate) - trunc(sysdate), 0, 'ok') from dual" << none << "KORVA|ok";
        QTest::newRow("package function")
            << "select korva.pkg_erro.mensagem_erro('ORA-01722: invalid number') from dual" << none
            << "Número inválido.";
    }

    // The body of each semantics_data row. An exception is turned into a failure with the server's
    // message, which says more than Qt Test's report of an unexpected exception.
    void semantics()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, binds);
        QFETCH(QString, expected);
        try {
            QCOMPARE(run(sql, params(binds)), expected);
        } catch (const korva::Exception &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // A text is translated for the types of the values bound to it; run again
    // with values of other types, it must not reuse a translation made for others.
    void oneTextManyTypes()
    {
        // The text is one constant used for all the runs, and it uses :p both where text is wanted
        // and where it is compared with the number 5.
        const QString sql = QStringLiteral("select nvl(:p, 'x') || '!', decode(:p, 5, 'five', 'other') from dual");
        // The number 5 and the text "5" must both match the search value 5, and 0.5 must be
        // written as ".5". The first case comes back at the end to show that the runs with other
        // types in between did not change its answer.
        const QList<QPair<QVariant, QString>> cases = {{5.0, "5!|five"},   {"7", "7!|other"}, {QVariant(), "x!|other"},
                                                       {0.5, ".5!|other"}, {"5", "5!|five"},  {5.0, "5!|five"}};
        // The session stays the same from case to case, so whatever it remembers of the text after
        // one run is there for the next.
        for (const auto &[value, expected] : cases) {
            try {
                QCOMPARE(run(sql, params({{"p", value}})), expected);
            } catch (const korva::Exception &e) {
                QFAIL(qPrintable(value.toString() + QStringLiteral(": ") + e.message()));
            }
        }
    }

    void columnNamesAndTypes()
    {
        // The columns cover the ways a name arises: an unquoted column or alias is upper-cased, a
        // quoted alias keeps its case and accent, and an expression is named by its own text.
        db::StatementResult r = conn->execute(
            QStringLiteral("select c.codigo_camara, c.descricao \"Câmara\", p.data_alocacao alocado, 1+1, "
                           "to_char(1) from korva_mat.camara c, korva_pcp.pallet p where p.id_camara = c.id_camara"),
            {});
        // cols refers into r, so r has to stay alive as long as the names and types are read.
        const auto &cols = r.rows->columns();
        // A wrong count ends the test here, before the indexes below could read past the end.
        QCOMPARE(cols.size(), std::size_t(5));
        QCOMPARE(cols[0].name, QStringLiteral("CODIGO_CAMARA"));
        QCOMPARE(cols[1].name, QStringLiteral("Câmara"));
        QCOMPARE(cols[2].name, QStringLiteral("ALOCADO"));
        QCOMPARE(cols[3].name, QStringLiteral("1+1"));
        QCOMPARE(cols[0].type, db::FieldType::Float);
        QCOMPARE(cols[1].type, db::FieldType::String);
        QCOMPARE(cols[2].type, db::FieldType::DateTime);
        QCOMPARE(cols[4].type, db::FieldType::String);
        // types hold for an empty result too
        db::StatementResult e =
            conn->execute(QStringLiteral("select data_alocacao, id_pallet from korva_pcp.pallet where 1 = 0"), {});
        // With no row there is no value to take a type from, so the types checked below must come
        // from the statement and the catalog.
        QCOMPARE(e.rows->rowCount(), 0);
        QCOMPARE(e.rows->columns()[0].type, db::FieldType::DateTime);
        QCOMPARE(e.rows->columns()[1].type, db::FieldType::Float);
    }

    // The steps build on each other: each count and sum holds only for the rows that the steps
    // before it have left.
    void dml()
    {
        QCOMPARE(run(QStringLiteral("UPDATE korva_pcp.caixa c SET peso = peso * 2 WHERE c.id_pallet = :p"),
                     params({{"p", 1.0}})),
                 QStringLiteral("2"));
        // Caixas 1 and 2 weighed 10.5 and 20 and were doubled, so their sum is 21 + 40 = 61.
        QCOMPARE(run(QStringLiteral("select sum(peso) from korva_pcp.caixa where id_pallet = 1")),
                 QStringLiteral("61"));
        // Oracle allows DELETE without FROM. This removes caixa 4, the only one without a pallet,
        // and the next line removes caixa 3.
        QCOMPARE(run(QStringLiteral("DELETE korva_pcp.caixa WHERE id_pallet IS NULL")), QStringLiteral("1"));
        QCOMPARE(run(QStringLiteral("DELETE FROM korva_pcp.caixa x WHERE x.id_caixa = 3")), QStringLiteral("1"));
        // text converted to the column's type, as the value-list inserts bind it
        conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"), {});
        // The value is bound as text with a decimal comma and must reach the NUMBER column as
        // 12.5, as the query further down shows.
        run(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
            params({{"CHAVE", 4}, {"DADOS", "12,5"}}));
        // Also bound as text: it must be stored as a date, with the day read before the month, so
        // this is 5 March and not 3 May.
        run(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"),
            params({{"CHAVE", 4}, {"DADOS", "05/03/2026"}}));
        // Each insert filled one of the two columns. The row without a numero sorts last, since
        // NULLs come last in ascending order.
        QCOMPARE(run(QStringLiteral("select numero, data from korva.clausula_in where chave = 4 order by numero")),
                 QStringLiteral("12.5|\\N\n\\N|2026-03-05 00:00:00"));
        // Pallets 1 and 2 become caixas 1001 and 1002, so the new rows can be told from the
        // fixture by their ids.
        run(QStringLiteral("INSERT INTO korva_pcp.caixa (id_caixa, nome) SELECT id_pallet + 1000, 'P' || id_pallet "
                           "FROM korva_pcp.pallet WHERE id_pallet < 3"));
        QCOMPARE(run(QStringLiteral("select nome from korva_pcp.caixa where id_caixa > 1000 order by 1")),
                 QStringLiteral("P1\nP2"));
        // columns are taken by position, also when their names repeat
        run(QStringLiteral("INSERT INTO korva_pcp.caixa (id_caixa, id_pallet, peso, nome) SELECT 2001, 1, 1, 'a' FROM "
                           "DUAL UNION ALL SELECT 2002, 1, 2, 'b' FROM DUAL"));
        // The first SELECT of that insert gives the value 1 to two columns, id_pallet and peso.
        // Had values been matched by name, peso could not be told from id_pallet.
        QCOMPARE(
            run(QStringLiteral("select id_caixa, peso, nome from korva_pcp.caixa where id_caixa > 2000 order by 1")),
            QStringLiteral("2001|1|a\n2002|2|b"));
        QCOMPARE(run(QStringLiteral("DROP TABLE korva_pcp.caixa")), QStringLiteral("0"));
        // The table must be gone for statements that follow in the same session, not only report
        // that it was dropped.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, conn->execute(QStringLiteral("select * from korva_pcp.caixa"), {}));
    }

    void sessionTablesArePrivate()
    {
        // The row goes into a table whose name is the same for each session but whose rows belong
        // to the one that wrote them.
        run(QStringLiteral(
            "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)"));
        // The second session opens after the insert, so its count of 0 shows that the row is
        // hidden from it and not merely written later.
        auto other = backend.openAnother();
        QCOMPARE(render(*other->execute(QStringLiteral("select count(*) from korva.korva_session"), {}).rows),
                 QStringLiteral("0"));
        // The first session still sees its row. The asterisks are ordinary characters to LIKE, and
        // replace removes the prefix because it has no third argument.
        QCOMPARE(run(QStringLiteral("select replace(name, '*BDE*') || '=' || c_value from korva.korva_session where "
                                    "name like '*BDE*%' order by n_value")),
                 QStringLiteral("LANGUAGE=2"));
    }

    void blocksAndPackages()
    {
        // Before any SET_EMPRESA the package variable is NULL. The same query after the call gives
        // 7, so package state lasts from one statement to the next within a session.
        QCOMPARE(run(QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")), QStringLiteral("\\N"));
        run(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"), params({{"empresa", 7.0}}));
        QCOMPARE(run(QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")), QStringLiteral("7"));
        // The two statements of the block run in order. The count of 3 left from 4 caixas shows
        // that the DELETE after the procedure call was carried out too.
        run(QStringLiteral("BEGIN\n  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n  DELETE "
                           "korva_pcp.caixa WHERE id_caixa = 1;\nEND;"));
        QCOMPARE(run(QStringLiteral("select count(*) from korva_pcp.caixa")), QStringLiteral("3"));
        try {
            // The program's own text must come back with the ORA-20001 prefix. The code is
            // reported without its sign: -20001 is raised and 20001 is read.
            conn->execute(QStringLiteral("BEGIN RAISE_APPLICATION_ERROR(-20001, 'CTB_ONLINE: conta sem saldo'); END;"),
                          {});
            QFAIL("no error raised");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.message(), QStringLiteral("ORA-20001: CTB_ONLINE: conta sem saldo"));
            QCOMPARE(e.oracleCode(), 20001);
        }
    }

    // A dropped package's functions and procedures are unknown from then on,
    // also to statements translated before the drop; other sessions keep them.
    void droppedPackage()
    {
        // These texts are kept in variables because exactly the same ones must be run before and
        // after the drop.
        const QString translate = QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual");
        const QString accounting =
            QStringLiteral("BEGIN\n  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;\nEND;");
        const db::ParamValues text{
            {QStringLiteral("1"), Variant::fromString(QStringLiteral("ORA-01722: invalid number"))}};
        // Both statements have to succeed once before the drop; otherwise the later errors would
        // not show that a statement already translated is refused as well.
        QCOMPARE(run(translate, text), QStringLiteral("Número inválido."));
        run(accounting);
        run(QStringLiteral("DROP PACKAGE korva.pkg_erro"));
        // Dropping the body alone is enough to make the package's procedures unknown, as the
        // second call of fails() checks.
        run(QStringLiteral("DROP PACKAGE BODY KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL"));
        // Runs a statement that must be refused and compares the whole message. The test macros
        // return only from this lambda, so after a failed check the test is marked as failed but
        // goes on with the next line.
        auto fails = [&](const QString &sql, const db::ParamValues &p, const QString &message) {
            try {
                conn->execute(sql, p);
                QFAIL(qPrintable(sql + QStringLiteral(": no error")));
            } catch (const EDatabaseError &e) {
                QCOMPARE(e.message(), message);
            }
        };
        // A missing function inside a query is an unknown identifier, ORA-00904. A missing
        // procedure in a block is a PL/SQL error instead, ORA-06550 with PLS-00201.
        fails(translate, text,
              QStringLiteral("ORA-00904: \"KORVA\".\"PKG_ERRO\".\"MENSAGEM_ERRO\": invalid identifier"));
        fails(accounting, {},
              QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier "
                             "'KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA' must be declared"));
        // A second drop finds nothing and gives the same error as a package that never existed.
        fails(QStringLiteral("DROP PACKAGE korva.pkg_erro"), {},
              QStringLiteral("ORA-04043: object KORVA.PKG_ERRO does not exist"));
        fails(QStringLiteral("DROP PACKAGE korva.pkg_nenhum"), {},
              QStringLiteral("ORA-04043: object KORVA.PKG_NENHUM does not exist"));
        // A package that was not dropped keeps working in the same session.
        QCOMPARE(run(QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")), QStringLiteral("\\N"));
        // The drop counts only for the session that made it, so a session opened afterwards still
        // has the function.
        auto other = backend.openAnother();
        QCOMPARE(render(*other->execute(translate, text).rows), QStringLiteral("Número inválido."));
    }

    void roleNeedsItsPassword()
    {
        // The password has to be set before the first SET ROLE, as the wrong and the right attempt
        // are both judged against it.
        backend.setSetting(*conn, QStringLiteral("role_password"), QStringLiteral("SEGREDO123"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 conn->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ERRADO"), {}));
        // A refused attempt must leave no role enabled, not only raise an error.
        QVERIFY(backend.enabledRoles(*conn).isEmpty());
        conn->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY SEGREDO123"), {});
        QVERIFY(backend.enabledRoles(*conn).contains(QStringLiteral("KORVA_USER")));
    }

    void clockOffset()
    {
        backend.setSetting(*conn, QStringLiteral("clock_offset_seconds"), QStringLiteral("10801"));
        // Both values are dates counted in days, so the difference is a fraction of a day: 10801
        // seconds are about 0.125.
        const double diff = conn->execute(QStringLiteral("select sysdate from dual"), {}).rows->value(0, 0).toDouble()
                            - DateTime::now().days();
        // Times 86400 turns days back into seconds. The margin of five seconds allows for the time
        // that passes between reading the two clocks.
        QVERIFY2(qAbs(diff * 86400 - 10801) < 5, qPrintable(QString::number(diff * 86400)));
    }

    // Each row gives a statement that must fail and the complete message expected, not just its
    // code, because errors() compares the whole text.
    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("binds");
        QTest::addColumn<QString>("error");
        const QVariantMap none;
        QTest::newRow("missing table") << "select * from korva.nao_existe" << none
                                       << "ORA-00942: table or view does not exist";
        QTest::newRow("missing column") << "select xyz from korva_mat.camara" << none
                                        << "ORA-00904: \"XYZ\": invalid identifier";
        QTest::newRow("invalid number") << "select to_number('abc') from dual" << none << "ORA-01722: invalid number";
        // Comparing a NUMBER column with text converts the text, so "dez" is an error and not
        // merely a value that matches no row.
        QTest::newRow("text compared to number") << "select count(*) from korva_mat.camara where codigo_camara = :c"
                                                 << QVariantMap{{"c", "dez"}} << "ORA-01722: invalid number";
        QTest::newRow("missing parameter") << "select :x from dual" << none << "ORA-01008: not all variables bound";
        // A procedure's NUMBER argument given text, or a number beyond NUMBER's range (found by the fuzz test).
        const QString setEmpresa = QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
        const QString conversion =
            QStringLiteral("ORA-06502: PL/SQL: numeric or value error: character to number conversion error");
        QTest::newRow("procedure argument not a number")
            << setEmpresa << QVariantMap{{"empresa", "sete"}} << conversion;
        // 400 nines are digits throughout, but the value is near 1e400, beyond both NUMBER's range
        // and that of a double. It must fail like text that is no number.
        QTest::newRow("procedure argument beyond NUMBER")
            << setEmpresa << QVariantMap{{"empresa", QString(400, '9')}} << conversion;
        QTest::newRow("malformed") << "select from where" << none << "ORA-00936: missing expression";
        QTest::newRow("unterminated") << "select 'abc from dual" << none
                                      << "ORA-01756: quoted string not properly terminated";
        // The second statement must not run. errors() counts the camaras afterwards and would
        // notice if the table had been dropped.
        QTest::newRow("two statements") << "select 1 from dual; drop table korva_mat.camara" << none
                                        << "ORA-00933: SQL command not properly ended";
        // ATTACH is a real statement of SQLite. It has to be refused as Oracle would refuse it and
        // not be passed on to the engine.
        QTest::newRow("not a statement") << "ATTACH DATABASE 'x.db' AS x" << none << "ORA-00900: invalid SQL statement";
        // The name has 129 characters, one more than Oracle's limit of 128.
        QTest::newRow("name too long") << "select 1 from korva." + QString(129, 'X') << none
                                       << "ORA-00972: identifier is too long";
        // The function exists in SQLite itself but not in Oracle, so it must be unknown to the
        // server's callers.
        QTest::newRow("unknown function")
            << "select sqlite_version() from dual" << none << "ORA-00904: \"SQLITE_VERSION\": invalid identifier";
        // SQLite on its own answers a division by zero with NULL, so the error has to be raised by
        // the server's own rules.
        QTest::newRow("divide by zero") << "select 1 / 0 from dual" << none << "ORA-01476: divisor is equal to zero";
        QTest::newRow("unique key") << "insert into korva_mat.camara values (1, 1, 'x')" << none
                                    << "ORA-00001: unique constraint (KORVA_MAT__CAMARA.ID_CAMARA) violated";
        QTest::newRow("bad date") << "select to_date('31/02/2026','DD/MM/YYYY') from dual" << none
                                  << "ORA-01839: date not valid for month specified";
        // Twice: a format that cannot be read is refused each time it is given
        // (PostgreSQL's to_char takes what it does not know as text).
        if (!testing::ServerBackend::isPostgres())
            for (const char *row : {"unknown date format", "unknown date format again"})
                QTest::newRow(row) << "select to_char(sysdate, 'DD/QQ') from dual" << none
                                   << "ORA-01821: date format not recognized";
        // 31/12/9999 is itself a valid date. Adding one day carries it past the last year Oracle
        // can hold.
        QTest::newRow("date beyond year 9999")
            << "select to_date('31/12/9999','DD/MM/YYYY') + 1 from dual" << none
            << "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
        // Here the date comes in as a bind and not from arithmetic, so the range must be checked
        // on values that are bound as well.
        QTest::newRow("bound date beyond year 9999")
            << "select :d from dual" << QVariantMap{{"d", QDateTime(QDate(20000, 1, 1), QTime(0, 0))}}
            << "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
        // The name starts right after "BEGIN ", six characters, which gives column 7.
        QTest::newRow("unknown procedure")
            << "BEGIN korva.nao_existe; END;" << none
            << "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'KORVA.NAO_EXISTE' must be declared";
        // A scalar subquery of several rows, wherever it stands; rows of one value are rows all the same.
        const QString manyRows = QStringLiteral("ORA-01427: single-row subquery returns more than one row");
        QTest::newRow("scalar subquery of two rows")
            << "select (select peso from korva_pcp.caixa where id_pallet = 1) from dual" << none << manyRows;
        // Caixas 1 and 2 match the name and both stand on pallet 1. The two values are equal, but
        // without DISTINCT they are still two rows.
        QTest::newRow("scalar subquery of two equal rows in a comparison")
            << "select count(*) from korva_pcp.pallet where id_pallet = (select id_pallet from korva_pcp.caixa where "
               "upper(nome) = 'PICANHA')"
            << none << manyRows;
        // Only pallet 1 has two caixas; the others have one or none. One such outer row is enough
        // to fail the whole query.
        QTest::newRow("scalar subquery of two rows for one outer row")
            << "select p.id_pallet, (select c.id_caixa from korva_pcp.caixa c where c.id_pallet = p.id_pallet) from "
               "korva_pcp.pallet p"
            << none << manyRows;
        // Nothing in the subquery limits the camaras, so it gives two rows for each pallet, both
        // holding the pallet's own value.
        QTest::newRow("scalar subquery of two rows of the outer row's value")
            << "select p.id_pallet, (select p.id_camara from korva_mat.camara c) from korva_pcp.pallet p" << none
            << manyRows;
        QTest::newRow("scalar subquery of a union")
            << "select (select 1 from dual union all select 2 from dual) from dual" << none << manyRows;
        // Pallet 3 exists, so the UPDATE has a row to change and the subquery of two camaras is
        // evaluated.
        QTest::newRow("scalar subquery of two rows in an update")
            << "update korva_pcp.pallet set id_camara = (select id_camara from korva_mat.camara) where id_pallet = 3"
            << none << manyRows;
    }

    // The body of each errors_data row. After the error it runs an ordinary query on the same
    // session, so an error that left the session unusable would fail here as well.
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, binds);
        QFETCH(QString, error);
        try {
            // Refusal while the statement is being translated and refusal while it runs both
            // arrive here as EDatabaseError, and a case does not say which it expects.
            conn->execute(sql, params(binds));
            QFAIL("no error raised");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.message(), error);
            // The code is the text's number ("ORA-01427: ..." is 1427).
            QCOMPARE(e.oracleCode(), error.mid(4, 5).toInt());
        }
        // the session stays usable
        QCOMPARE(run(QStringLiteral("select count(*) from korva_mat.camara")), QStringLiteral("2"));
    }

    void openErrorsNameTheFile()
    {
        // On PostgreSQL there is no database file to open, so the test is skipped there rather
        // than counted as passed.
        if (testing::ServerBackend::isPostgres()) QSKIP("a database file of the embedded server");
        const QString missing = QDir::tempPath() + QStringLiteral("/korva-nao-existe.db");
        try {
            // Opening without a mode must not create the file. A name that does not exist is an
            // error, and the message has to give the path.
            OracleConnection::open(missing);
            QFAIL("opened a missing file");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
        }
        QTemporaryFile notDb;
        QVERIFY(notDb.open());
        // A SQLite file begins with a fixed header, which this text lacks, so the content and not
        // the file name must cause the refusal.
        notDb.write("this is not a database file at all, just text..........................................");
        // Closing writes the text out to disk. The file itself stays until notDb is destroyed, and
        // its name can still be asked for.
        notDb.close();
        try {
            OracleConnection::open(notDb.fileName());
            QFAIL("opened a file that is no database");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains(notDb.fileName()), qPrintable(e.message()));
        }
    }

    void lockedFileIsNamed()
    {
        if (testing::ServerBackend::isPostgres()) QSKIP("a database file of the embedded server");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.db"));
        // Kept open for the rest of the test, because the lock below belongs to this connection.
        // It is declared after dir, so it is closed before the directory is removed.
        auto owner = OracleConnection::open(path, OracleConnection::OpenMode::Create);
        // BEGIN EXCLUSIVE without a COMMIT keeps the file locked against other connections. The
        // result is checked because without the lock the open below would succeed for the wrong
        // reason.
        QCOMPARE(sqlite3_exec(owner->handle(), "CREATE TABLE t (x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        try {
            // The lock must be noticed while opening, not at the first statement that runs
            // afterwards.
            OracleConnection::open(path);
            QFAIL("opened a locked file");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains(path) && e.message().contains(QStringLiteral("locked")),
                     qPrintable(e.message()));
        }
        // Ends the open transaction, and with it the lock, before the owner closes.
        sqlite3_exec(owner->handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    }

    void mensagemErro_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("message");
        QTest::newRow("no data") << "ORA-01403: no data found"
                                 << "Nenhum registro encontrado.";
        // The constraint's name is dropped from what the user reads; only the error number decides
        // the message.
        QTest::newRow("unique") << "ORA-00001: unique constraint (X) violated"
                                << "Registro já cadastrado: a chave informada já existe.";
        QTest::newRow("locked") << "ORA-00054: resource busy"
                                << "Registro bloqueado por outro usuário. Tente novamente em instantes.";
        QTest::newRow("missing table") << "ORA-00942: table or view does not exist"
                                       << "Tabela ou visão inexistente no banco de dados.";
        // The application's own text is kept, without its ORA-20005 prefix and without the
        // ORA-06512 line that follows.
        QTest::newRow("application error") << "ORA-20005: Pallet já expedido\nORA-06512: at line 1"
                                           << "Pallet já expedido";
        // A text without an ORA number passes through unchanged.
        QTest::newRow("other text") << "Falha qualquer"
                                    << "Falha qualquer";
    }

    // Calls the C++ function directly and sends no statement of its own. The SQL route to such
    // messages is covered by the "package function" case of semantics_data.
    void mensagemErro()
    {
        QFETCH(QString, raw);
        QFETCH(QString, message);
        QCOMPARE(oracle::mensagemErro(raw), message);
    }
};

// This main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestOracle)
#include "tst_oracle.moc"
