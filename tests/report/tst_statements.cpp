// Every statement the module sends runs verbatim on the embedded server: the
// session statements, the shared routines, the filter panel's checks and lookups
// (as the lookup dialog wraps them), the report's mix query and report texts, and
// the error dialog's and accounting listing's statements.
#include "ReportFixture.h"
#include "core/Exceptions.h"
#include "report/ReportQueries.h"
#include "sqlite/ServerSettings.h"
#include <QtTest>
#include <functional>
#include <vector>

using namespace korva;
using namespace korva::testing;

namespace {

using Params = std::vector<std::pair<QString, Variant>>;
using Check = std::function<void(db::Query &, ReportFixture &)>;
using Setup = std::function<void(ReportFixture &)>;

// One row of the table that runsVerbatim executes. Rows are filled by aggregate initialisation, so
// member order is part of the format: a new member belongs at the end, with a default. Setup comes
// last because few rows need it, yet it is the first thing to run; check runs last.
struct Statement {
    QString name;
    // Joined with a newline and compared with the query's own text, so how a statement is split
    // into entries matters as much as its wording.
    QStringList sql; // the lines as the module sends them
    // Bound by name before execution. A null or empty value is cleared on the parameter rather
    // than set.
    Params params;
    bool opens = true;   // a query (Open) or a command (ExecSQL)
    // Compared exactly, in order and in case: an unquoted alias such as NOME is expected in upper
    // case, a quoted one such as "Data" as written. An empty list skips the comparison.
    QStringList columns; // expected field names, when it opens
    // Gets the query still open, or just executed for a command, so it can read rows or
    // rowsAffected.
    Check check{};
    // Seeds the rows or session state the statement depends on. It runs on the shared fixture, and
    // what it leaves behind is still there for later rows.
    Setup setup{};
};

// Numeric parameters go through here as doubles, even whole codes such as a company number; i() is
// for those bound as integers.
Variant f(double v)
{
    return Variant::fromDouble(v);
}
Variant i(int v)
{
    return Variant::fromInt(v);
}
Variant s(const char *v)
{
    // Decodes as UTF-8 so that accented values such as "São Paulo" reach the server intact.
    return Variant::fromString(QString::fromUtf8(v));
}
QString u(const char *v)
{
    return QString::fromUtf8(v);
}

// The five lines the lookup dialog opens a caller's statement with, plus a WHERE
// line after a search and an ORDER BY line after a title click.
QStringList lookup(const QString &sql, const QString &where = {}, const QString &orderBy = {})
{
    // The caller's statement stays one list entry inside the parentheses, so an ORDER BY of its
    // own belongs to the inner query. Both marker comments are sent even when nothing follows
    // them: lookup(kPsqCamara) gives five lines, and a search plus a sort gives seven.
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"),
                      QStringLiteral("/* Clausula WHERE */")};
    // Placed between the two markers, outside the parentheses, so the condition can only name the
    // inner query's column aliases, in quotes and with their exact accents.
    if (!where.isEmpty()) lines << where;
    lines << QStringLiteral("/* Clausula ORDER BY */");
    if (!orderBy.isEmpty()) lines << orderBy;
    return lines;
}

// BuscaValorCampo's statement.
QStringList valorCampo(const char *table, const char *column, const char *key, const char *condition = nullptr)
{
    // Here :1 is the bind parameter's name and is left alone by arg(), which replaces only the %
    // markers. For the chamber check the result is "SELECT descricao FROM KORVA_MAT.CAMARA WHERE
    // codigo_CAMARA = :1".
    QStringList lines{u("SELECT %1 FROM %2 WHERE %3 = :1").arg(u(column), u(table), u(key))};
    // Goes on a line of its own. The parentheses keep an OR inside the condition from bypassing
    // the key comparison.
    if (condition) lines << u("AND (%1)").arg(u(condition));
    return lines;
}

// Compares one column's values as text, in row order, so it suits statements whose order is part
// of the expectation or that give at most one row. The lambda captures copies because it is called
// long after the table is built.
Check values(const QString &column, const QStringList &expected)
{
    return [column, expected](db::Query &q, ReportFixture &) { QCOMPARE(columnValues(q, column), expected); };
}

// For results whose order is not under test. Both sides are sorted as text, so "100" comes before
// "99"; duplicates still count, because the lists must match in length too.
Check sortedValues(const QString &column, QStringList expected)
{
    // Sorted once, while the table is built; expected is taken by value for this.
    expected.sort();
    return [column, expected](db::Query &q, ReportFixture &) {
        QStringList got = columnValues(q, column);
        got.sort();
        QCOMPARE(got, expected);
    };
}

// For commands, which return no rows: it ignores the statement's query and reads the effect back
// through the fixture. A null or empty result turns into "-", so it shows up clearly in the
// failure message.
Check scalarIs(const QString &expression, const QString &expected)
{
    return [expression, expected](db::Query &, ReportFixture &fx) {
        const Variant v = fx.scalar(expression);
        QCOMPARE(v.isNullOrEmpty() ? QStringLiteral("-") : v.toString(), expected);
    };
}

// Executes a command on the fixture's database outside the table. Database errors propagate as
// exceptions, which the SET ROLE check relies on to see a wrong password refused.
void run(const QStringList &sql, const Params &params = {})
{
    db::Query q;
    q.setDatabaseName(QString::fromLatin1(ReportFixture::alias()));
    q.setSql(sql);
    for (const auto &[n, v] : params) q.paramByName(n).setValue(v);
    q.execSQL();
}

const char *const kRolePassword = "K0KBI6WYLLWCKNFNEPX6MW4150904"; // 29 upper-case letters and digits

// The quoted aliases in these lookup texts become the dialog's column names, which searches and
// sorts then refer to. The trailing space lets a caller append a further condition directly.
const QString kPsqCamara =
    u("SELECT /*PRG #5264*/ c.codigo_camara \"Código\", c.descricao \"Câmara\"   FROM korva_mat.camara c ");
// The (+) keeps pallets that have no chamber, and nvl shows them as 'Nenhuma'. Appending a plain
// condition on c, such as c.codigo_camara = 12, drops those pallets again.
const QString kPsqPallet = u("SELECT /*PRG #5264*/ p.Id_Pallet \"Pallet\", nvl(c.descricao,'Nenhuma') \"Câmara\"   "
                             "FROM korva_pcp.pallet p       ,korva_mat.camara c  WHERE p.id_camara = c.id_camara(+) ");
// The code shown is busca when it is filled and the address id otherwise, the same rule the
// address checks use as their key. Two addresses can therefore show the same code.
const QString kPsqEndereco = u(" select nvl(e.busca, e.id_endereco_almoxarifado) \"Endereço Almoxarifado\"  "
                               ",e.descricao  \"Descrição Almoxarifado\"   from  korva_mat.endereco_almoxarifado e,    "
                               "    korva_mat.camara c  where e.id_camara = c.id_camara(+) ");
// The join to the items gives one row per item of an order, and DISTINCT folds them back into one
// row per order. The production line is outer-joined, so orders without one stay until a condition
// on lp is appended.
const QString kPsqOrdemProducao =
    u("SELECT /*PRG #5264*/ DISTINCT t.Id_Tabela_Pcp \"N° Ordem de Produção\", t.descricao \"Descrição\"   FROM "
      "korva_pcp.tabela_pcp t       ,korva_pcp.item_tabela_pcp it       ,korva_ven.produto p       "
      ",korva_pcp.linha_producao lp  WHERE t.id_tabela_pcp = it.id_tabela_pcp    AND it.sequencial_produto = "
      "p.sequencial_produto    AND t.id_linha_producao   = lp.id_linha_producao(+) ");
// Same joins as the production order lookup, seen from the product side: DISTINCT lists a product
// once however many orders contain it.
const QString kPsqProduto =
    u("SELECT /*PRG #5264*/ DISTINCT p.codigo_produto \"Código\", p.descricao \"Descrição\"   FROM "
      "korva_pcp.tabela_pcp t       ,korva_pcp.item_tabela_pcp it       ,korva_ven.produto p       "
      ",korva_pcp.linha_producao lp  WHERE t.id_tabela_pcp = it.id_tabela_pcp    AND it.sequencial_produto = "
      "p.sequencial_produto    AND t.id_linha_producao   = lp.id_linha_producao(+) ");
// Its ORDER BY ends up inside the dialog's parentheses, so the btnMix check compares the codes
// without regard to order.
const QString kBtnMix = u("SELECT pm.id_produto_mix \"Código\",        pm.descricao \"Descrição\"    FROM "
                          "korva_ven.produto_mix pm  ORDER BY pm.id_produto_mix ASC");
// Lists only countries that some sales order names as its destination. The check on a typed code
// has to apply the same restriction, through kDestinoCondition.
const QString kBtnDestino =
    u(" select p.codigo_pais \"Código\",           p.descricao  \"Descrição\"      from korva_fis.pais p             "
      "where exists (select 1                            from korva_ven.ordem_venda ov                where "
      "ov.pais_destino  = p.id_pais )   order by p.descricao     ");

const char *const kDestinoCondition = "exists (select 1                            from korva_ven.ordem_venda ov       "
                                      "         where ov.pais_destino  = p.id_pais )";

// Replaces the whole list with one value for each report parameter: 0 for numeric codes, "0" for
// codes kept as text, "N" for the flags, and null for both ends of each date range. The report
// rows expect 5 analytic and 4 synthetic records with these values.
void reportParamsNeutral(Params &params)
{
    params = {{"codigo_empresa", f(0)},
              {"id_pallet", f(0)},
              {"codigo_camara", f(0)},
              {"id_tabela_pcp", f(0)},
              {"codigo_produto", s("0")},
              {"numero_caixa", s("0")},
              {"ID_ENDERECO_ALMOXARIFADO", f(0)},
              {"data_producao_ini", Variant::null()},
              {"data_producao_fim", Variant::null()},
              {"data_alocacao_ini", Variant::null()},
              {"data_alocacao_fim", Variant::null()},
              {"data_producao", s("N")},
              {"data_etiqueta", s("N")},
              {"data_alocacao", s("N")},
              {"valida_palletizacao", f(0)},
              {"data_abate", s("N")},
              {"data_abate_ini", Variant::null()},
              {"data_abate_fim", Variant::null()},
              {"codigo_pais", f(0)},
              {"cabecalho_mix", s("0 - <Todos>")}};
}

// Builds the table without running any setup or check; those are closures for later. Rows execute
// in the order pushed, on one database session's worth of shared fixture state, so a row that
// needs particular data should set it up itself or stay directly behind the row that provides it.
std::vector<Statement> statements()
{
    std::vector<Statement> t;
    // Longer than the 250 characters the accounting listing cuts its description to, so the full
    // and the shortened column can be told apart.
    const QString longText = QString(300, QLatin1Char('x'));

    // --- session module
    t.push_back(
        {"SET ROLE",
         {u("SET ROLE KORVA_USER IDENTIFIED BY ") + u(kRolePassword)},
         {},
         false,
         {},
         [](db::Query &, ReportFixture &) {
             // Only the right password enables the role.
             QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                      run({u("SET ROLE KORVA_USER IDENTIFIED BY WRONGPASSWORD00000000000000000")}));
         },
         [](ReportFixture &fx) { fx.setServerSetting(u(oracle::ServerSettings::RolePassword), u(kRolePassword)); }});
    t.push_back({"SET_NLS_PARAMETERS",
                 {u("BEGIN KORVA.SET_NLS_PARAMETERS; END;")},
                 {},
                 false,
                 {},
                 [](db::Query &, ReportFixture &fx) {
                     // Joining a date to an empty string forces an implicit conversion, which uses
                     // the session's date format. Day, month and year in that order show that the
                     // procedure took effect; startsWith tolerates a time part after them.
                     const QString text = fx.scalar(u("TO_DATE('01/03/2026','DD/MM/YYYY') || ''")).toString();
                     QVERIFY2(text.startsWith(u("01/03/2026")), qPrintable(text));
                 }});
    // Bound as a double but read back as "7", without decimals. The company belongs to the session
    // and outlives this row, so later rows that depend on it set their own.
    t.push_back({"SET_EMPRESA",
                 {u("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;")},
                 {{"empresa", f(7)}},
                 false,
                 {},
                 scalarIs(u("KORVA.PKG_KORVA.GET_EMPRESA"), u("7"))});

    // --- shared routines
    t.push_back({"BuscaNomeEmpresa",
                 {u("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")},
                 {{"empresa", f(7)}},
                 true,
                 {"NOME"},
                 values(u("NOME"), {u("Carnes São João")})});
    // The statement takes no parameter and finds the company through the session, so setup must
    // select company 7 first.
    t.push_back(
        {"BuscaLogotipoEmpresa",
         {u("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"), u(" WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA")},
         {},
         true,
         {"LOGOTIPO"},
         [](db::Query &q, ReportFixture &) {
             QCOMPARE(q.recordCount(), 1);
             QCOMPARE(q.field(0).dataType(), db::FieldType::Blob);
             // The explicit length of 6 is needed because the expected bytes contain zeros, at the
             // first of which a plain C string would end.
             QCOMPARE(q.field(0).asBytes(), QByteArray("BM\x1e\0\0\0", 6));
         },
         [](ReportFixture &fx) { fx.exec(u("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(7); END;")); }});
    // Setup picks company 1 because the logo row before it leaves company 7 selected.
    t.push_back({"EmpresaAtual",
                 {u("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")},
                 {},
                 true,
                 {"EMPRESA"},
                 values(u("EMPRESA"), {u("1")}),
                 [](ReportFixture &fx) { fx.exec(u("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;")); }});
    t.push_back({"DataHoraServidor",
                 {u("SELECT SYSDATE \"Data\" FROM DUAL")},
                 {},
                 true,
                 {"Data"},
                 [](db::Query &q, ReportFixture &) {
                     db::Field &d = q.fieldByName(u("Data"));
                     QCOMPARE(d.dataType(), db::FieldType::DateTime);
                     // days() counts in days, so 5.0 / 1440 is five minutes: enough slack for a
                     // slow run, but far too little to hide a whole-hour offset between the two
                     // clocks.
                     const double diff = std::abs(d.asDateTime().days() - DateTime::now().days());
                     QVERIFY2(diff < 5.0 / 1440, qPrintable(QString::number(diff)));
                 }});
    // The product list stored by setup supplies the two rows under key 4. The extra row under key
    // 5 proves that the DELETE touches only the key it is given.
    t.push_back({"LimpaClausula",
                 {u("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave")},
                 {{"Chave", i(4)}},
                 false,
                 {},
                 [](db::Query &q, ReportFixture &fx) {
                     QCOMPARE(q.rowsAffected(), 2);
                     QCOMPARE(fx.scalar(u("(select count(*) from korva.clausula_in where chave = 4)")).toInt(), 0);
                     QCOMPARE(fx.scalar(u("(select count(*) from korva.clausula_in where chave = 5)")).toInt(), 1);
                 },
                 [](ReportFixture &fx) {
                     fx.setProductList({11, 12});
                     fx.exec(u("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (5, 1)"));
                 }});
    // The value is bound as text although it goes into the NUMERO column, so the server has to
    // convert it. Setup clears key 9 because the subquery in the check must find a single row.
    t.push_back({"GravaClausula NUMERO",
                 {u("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , "), u("NUMERO ) "), u("VALUES ( :CHAVE , :DADOS )")},
                 {{"CHAVE", i(9)}, {"DADOS", s("11")}},
                 false,
                 {},
                 scalarIs(u("(select numero from korva.clausula_in where chave = 9)"), u("11")),
                 [](ReportFixture &fx) { fx.exec(u("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 9")); }});
    // The date also travels as text, and its conversion depends on the session's date format.
    // Setup therefore runs SET_NLS_PARAMETERS, so 01/03/2026 is stored as 1 March and not 3
    // January.
    t.push_back({"GravaClausula DATA",
                 {u("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , "), u("DATA )"), u("VALUES ( :CHAVE , :DADOS )")},
                 {{"CHAVE", i(10)}, {"DADOS", s("01/03/2026")}},
                 false,
                 {},
                 [](db::Query &, ReportFixture &fx) {
                     const Variant v = fx.scalar(u("(select data from korva.clausula_in where chave = 10)"));
                     QVERIFY(v.isDate());
                     QCOMPARE(v.toDateTime(), day(1, 3));
                 },
                 [](ReportFixture &fx) { fx.exec(u("BEGIN KORVA.SET_NLS_PARAMETERS; END;")); }});
    // Uses an accented value to show that text survives the round trip through the bind and the
    // column.
    t.push_back({"GravaClausula CARACTER",
                 {u("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , "), u("CARACTER ) "), u("VALUES ( :CHAVE , :DADOS )")},
                 {{"CHAVE", i(11)}, {"DADOS", s("São Paulo")}},
                 false,
                 {},
                 scalarIs(u("(select caracter from korva.clausula_in where chave = 11)"), u("São Paulo"))});
    t.push_back(
        {"LeParametrosSessao select",
         {u("select * from korva.korva_session where name like '*BDE*%' order by n_value")},
         {},
         true,
         {"NAME", "C_VALUE", "N_VALUE"},
         values(u("NAME"), {u("*BDE*SERVER NAME"), u("*BDE*USER NAME")}),
         [](ReportFixture &fx) {
             // Empties the table so that the three rows below are its whole content. The two
             // matching names go in against their n_value order, so the expected result depends on
             // the ORDER BY.
             fx.exec(u("delete korva.korva_session"));
             fx.exec(
                 u("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*USER NAME', 'KORVA', 2)"));
             fx.exec(u(
                 "insert into korva.korva_session (name, c_value, n_value) values ('*BDE*SERVER NAME', 'demo.db', 1)"));
             // In LIKE the asterisk is an ordinary character, so a name starting with X must not
             // match '*BDE*%'. Its n_value of 0 would put it first if it did.
             fx.exec(u("insert into korva.korva_session (name, c_value, n_value) values ('XBDE*OUTRO', 'x', 0)"));
         }});
    // Has no setup: it works on the three rows left by the select row above and must stay behind
    // it. Two names match and are deleted; 'XBDE*OUTRO' remains.
    t.push_back({"LeParametrosSessao delete",
                 {u("delete korva.korva_session where name like '*BDE*%'")},
                 {},
                 false,
                 {},
                 [](db::Query &q, ReportFixture &fx) {
                     QCOMPARE(q.rowsAffected(), 2);
                     QCOMPARE(fx.scalar(u("(select count(*) from korva.korva_session)")).toInt(), 1);
                 }});

    // --- filter panel
    t.push_back(
        {"Q_Empresa",
         {u(" SELECT E.CODIGO_EMPRESA,"),
          u("        to_char(codigo_empresa,'900')||' - '||razao_social \"RAZAO_SOCIAL\""),
          u("   FROM KORVA_FIS.EMPRESA  E"),
          u("  WHERE codigo_empresa IN (SELECT ep.codigo_empresa FROM korva.empresas_permitidas ep)"), u(""),
          u(" UNION ALL"), u(""), u("  SELECT 0,'<Todas>'"), u("    FROM dual"), u(""), u("ORDER BY 1")},
         {},
         true,
         {"CODIGO_EMPRESA", "RAZAO_SOCIAL"},
         values(u("RAZAO_SOCIAL"), {u("<Todas>"), u("  01 - Frigorífico Korva Ltda"), u("  07 - Carnes São João")})});
    // In these checks the key is bound as text, even for numeric-looking codes such as 12.
    t.push_back({"check camara",
                 valorCampo("KORVA_MAT.CAMARA", "descricao", "codigo_CAMARA"),
                 {{"1", s("12")}},
                 true,
                 {"DESCRICAO"},
                 values(u("DESCRICAO"), {u("Câmara Fria 12")})});
    // Selects the key itself, so the answer tells only whether the pallet exists.
    t.push_back({"check pallet",
                 valorCampo("KORVA_PCP.PALLET", "id_pallet", "ID_PALLET"),
                 {{"1", s("99")}},
                 true,
                 {"ID_PALLET"},
                 values(u("ID_PALLET"), {u("99")})});
    t.push_back({"check ordem de producao",
                 valorCampo("KORVA_PCP.TABELA_PCP", "descricao", "ID_TABELA_PCP"),
                 {{"1", s("50")}},
                 true,
                 {"DESCRICAO"},
                 values(u("DESCRICAO"), {u("OP Cortes Março")})});
    t.push_back({"check produto",
                 valorCampo("KORVA_VEN.PRODUTO", "descricao", "CODIGO_PRODUTO"),
                 {{"1", s("1001")}},
                 true,
                 {"DESCRICAO"},
                 values(u("DESCRICAO"), {u("Picanha Bovina")})});
    // The key is an expression, not a column: an address is found by busca, or by its id when
    // busca is null.
    t.push_back({"check endereco",
                 valorCampo("KORVA_MAT.ENDERECO_ALMOXARIFADO", "DESCRICAO", "NVL(BUSCA, ID_ENDERECO_ALMOXARIFADO)"),
                 {{"1", s("1")}},
                 true,
                 {"DESCRICAO"},
                 values(u("DESCRICAO"), {u("Rua A - Nível 1")})});
    // Code 5 belongs to two addresses, so the check returns two rows. The row "check endereco na
    // camara" shows how the chamber settles which one is meant.
    t.push_back({"check endereco busca",
                 valorCampo("KORVA_MAT.ENDERECO_ALMOXARIFADO", "DESCRICAO", "NVL(BUSCA, ID_ENDERECO_ALMOXARIFADO)"),
                 {{"1", s("5")}},
                 true,
                 {"DESCRICAO"},
                 sortedValues(u("DESCRICAO"), {u("Rua B - Nível 2"), u("Rua C - Nível 1")})});
    t.push_back({"check mix",
                 valorCampo("KORVA_VEN.PRODUTO_MIX", "DESCRICAO", "ID_PRODUTO_MIX"),
                 {{"1", s("7")}},
                 true,
                 {"DESCRICAO"},
                 values(u("DESCRICAO"), {u("Mix Churrasco")})});
    // The table text carries the alias p, which the column, the key and the added condition all
    // use.
    t.push_back({"check destino",
                 valorCampo("korva_fis.pais p ", "p.descricao", "p.codigo_pais", kDestinoCondition),
                 {{"1", s("249")}},
                 true,
                 {"DESCRICAO"},
                 values(u("DESCRICAO"), {u("Estados Unidos")})});
    // No row comes back for country 23 under the sales order condition. The column name is still
    // compared, since an empty result keeps its fields.
    t.push_back({"check destino sem ordem",
                 valorCampo("korva_fis.pais p ", "p.descricao", "p.codigo_pais", kDestinoCondition),
                 {{"1", s("23")}},
                 true,
                 {"DESCRICAO"},
                 values(u("DESCRICAO"), {})});
    // Adds the chamber to the ambiguous code 5: with chamber 13 only "Rua B - Nível 2" is left.
    // The plain condition on c.codigo_camara also excludes addresses without a chamber, whatever
    // the (+) in the join allows.
    t.push_back({"check endereco na camara",
                 {u("select e.descricao "), u(" from  korva_mat.endereco_almoxarifado e "),
                  u("      ,korva_mat.camara c "), u(" where nvl(e.busca, e.id_endereco_almoxarifado) = :endereco "),
                  u(" and c.codigo_camara  = :camara "), u(" and e.id_camara  = c.id_camara(+)")},
                 {{"endereco", f(5)}, {"camara", f(13)}},
                 true,
                 {"DESCRICAO"},
                 values(u("DESCRICAO"), {u("Rua B - Nível 2")})});

    // --- lookups, as the lookup dialog sends them
    t.push_back({"psqCamara",
                 lookup(kPsqCamara),
                 {},
                 true,
                 {u("Código"), u("Câmara")},
                 sortedValues(u("Código"), {u("12"), u("13")})});
    // Upper has to raise accented letters as well: "Câmara de Congelados" becomes "CÂMARA DE
    // CONGELADOS" and matches, while "Câmara Fria 12" lacks the "DE".
    t.push_back({"psqCamara search",
                 lookup(kPsqCamara, u("WHERE Upper(\"Câmara\") LIKE '%CÂMARA DE%' ")),
                 {},
                 true,
                 {u("Código"), u("Câmara")},
                 values(u("Câmara"), {u("Câmara de Congelados")})});
    // Four pallets are expected, including the one without a chamber, which appears as "Nenhuma"
    // thanks to the outer join.
    t.push_back(
        {"psqPallet",
         lookup(kPsqPallet, {}, u("ORDER BY \"Pallet\"")),
         {},
         true,
         {u("Pallet"), u("Câmara")},
         values(u("Câmara"), {u("Nenhuma"), u("Câmara Fria 12"), u("Câmara Fria 12"), u("Câmara de Congelados")})});
    // The appended condition goes inside the parentheses, where c is still visible, and removes
    // the pallet shown as "Nenhuma" above.
    t.push_back({"psqPallet camara",
                 lookup(kPsqPallet + u("   AND c.codigo_camara = 12")),
                 {},
                 true,
                 {u("Pallet"), u("Câmara")},
                 sortedValues(u("Pallet"), {u("100"), u("99")})});
    // The inner ORDER BY uses the table's id column, which the lookup does not select; it could
    // not be moved outside the parentheses.
    t.push_back({"psqEndereco camara",
                 lookup(kPsqEndereco + u("and c.codigo_camara = 12") + u(" order by id_endereco_almoxarifado ")),
                 {},
                 true,
                 {u("Endereço Almoxarifado"), u("Descrição Almoxarifado")},
                 values(u("Endereço Almoxarifado"), {u("1"), u("5")})});
    // Compares descriptions instead of codes, because code 5 appears twice and would not tell the
    // two addresses apart.
    t.push_back(
        {"psqEndereco",
         lookup(kPsqEndereco + u(" order by id_endereco_almoxarifado ")),
         {},
         true,
         {u("Endereço Almoxarifado"), u("Descrição Almoxarifado")},
         values(u("Descrição Almoxarifado"), {u("Rua A - Nível 1"), u("Rua B - Nível 2"), u("Rua C - Nível 1")})});
    // Both filters are appended to the same text, so their leading spaces separate them from what
    // precedes them. The company filter acts on the outer-joined production line and so leaves out
    // orders that have none.
    t.push_back(
        {"psqOrdemProducao",
         lookup(kPsqOrdemProducao + u("   AND p.codigo_produto      = '1001'") + u("   AND lp.codigo_empresa     = 1")),
         {},
         true,
         {u("N° Ordem de Produção"), u("Descrição")},
         values(u("N° Ordem de Produção"), {u("50")})});
    // Search and sort together, the longest form lookup() builds. The sort repeats the alias
    // exactly, degree sign included.
    t.push_back({"psqOrdemProducao search",
                 lookup(kPsqOrdemProducao, u("WHERE Upper(\"Descrição\") LIKE '%MIÚDOS%' "),
                        u("ORDER BY \"N° Ordem de Produção\"")),
                 {},
                 true,
                 {u("N° Ordem de Produção"), u("Descrição")},
                 values(u("N° Ordem de Produção"), {u("51")})});
    // The order filter narrows the list to the two products of order 50; product 2001, found by
    // the next search, is left out.
    t.push_back({"psqProduto",
                 lookup(kPsqProduto + u("   AND t.id_tabela_pcp     = 50") + u("   AND lp.codigo_empresa     = 1"), {},
                        u("ORDER BY \"Código\"")),
                 {},
                 true,
                 {u("Código"), u("Descrição")},
                 values(u("Código"), {u("1001"), u("1002")})});
    t.push_back({"psqProduto search",
                 lookup(kPsqProduto, u("WHERE Upper(\"Descrição\") LIKE '%FÍGADO%' "), u("ORDER BY \"Código\"")),
                 {},
                 true,
                 {u("Código"), u("Descrição")},
                 values(u("Código"), {u("2001")})});
    t.push_back({"btnMix",
                 lookup(kBtnMix),
                 {},
                 true,
                 {u("Código"), u("Descrição")},
                 sortedValues(u("Código"), {u("5"), u("7"), u("8")})});
    // Without a leading % the pattern matches only at the start of the description: "MIX
    // CHURRASCO" qualifies, and the other two mixes do not.
    t.push_back({"btnMix search",
                 lookup(kBtnMix, u("WHERE Upper(\"Descrição\") LIKE 'MIX C%' ")),
                 {},
                 true,
                 {u("Código"), u("Descrição")},
                 values(u("Código"), {u("7")})});
    t.push_back({"btnDestino",
                 lookup(kBtnDestino),
                 {},
                 true,
                 {u("Código"), u("Descrição")},
                 sortedValues(u("Código"), {u("105"), u("249")})});
    // The pattern has no closing %, so the text must end in "unidos"; Lower turns "Estados Unidos"
    // into a match.
    t.push_back({"btnDestino search lower, ending",
                 lookup(kBtnDestino, u("WHERE Lower(\"Descrição\") LIKE '%unidos' ")),
                 {},
                 true,
                 {u("Código"), u("Descrição")},
                 values(u("Código"), {u("249")})});
    // The exact search applies neither Upper nor Lower, so the case must match as well.
    t.push_back({"btnDestino search identical",
                 lookup(kBtnDestino, u("WHERE \"Descrição\" = 'Brasil' ")),
                 {},
                 true,
                 {u("Código"), u("Descrição")},
                 values(u("Código"), {u("105")})});

    // --- report
    const QStringList mixItems{
        u("SELECT SEQUENCIAL_PRODUTO "), u("  FROM KORVA_VEN.PRODUTO_MIX_ITEM "),
        u(" WHERE ID_PRODUTO_MIX = DECODE(:ID_PRODUTO_MIX, 0, ID_PRODUTO_MIX, :ID_PRODUTO_MIX)")};
    // With 7 bound, DECODE returns 7 and only that mix's items qualify. The parameter occurs twice
    // in the text but is given once.
    t.push_back({"mix items",
                 mixItems,
                 {{"ID_PRODUTO_MIX", f(7)}},
                 true,
                 {"SEQUENCIAL_PRODUTO"},
                 sortedValues(u("SEQUENCIAL_PRODUTO"), {u("11"), u("12")})});
    // With 0 bound, DECODE returns the row's own ID_PRODUTO_MIX, so the column is compared with
    // itself and each mix passes. There is no DISTINCT: a product placed in two mixes would be
    // listed twice and change the expected list.
    t.push_back({"mix items of every mix",
                 mixItems,
                 {{"ID_PRODUTO_MIX", f(0)}},
                 true,
                 {"SEQUENCIAL_PRODUTO"},
                 sortedValues(u("SEQUENCIAL_PRODUTO"), {u("11"), u("12"), u("13")})});
    {
        Params p;
        reportParamsNeutral(p);
        // Both report rows start from an empty product list, so entries stored by earlier rows
        // cannot change their record counts.
        auto list0 = [](ReportFixture &fx) { fx.setProductList({}); };
        // The column list is left empty, which skips the full name comparison. The check instead
        // pins the field count and the first and last names, indexes 0 and 37 of 38.
        t.push_back({"Q_RelatorioAna",
                     report::Q_RelatorioAnaText(),
                     p,
                     true,
                     {},
                     [](db::Query &q, ReportFixture &) {
                         QCOMPARE(q.fieldCount(), 38);
                         QCOMPARE(q.field(0).fieldName(), u("P_USUARIO"));
                         QCOMPARE(q.field(37).fieldName(), u("CODIGO_RASTREABILIDADE"));
                         QCOMPARE(q.recordCount(), 5);
                     },
                     list0});
        // Takes the same parameters as the analytic text but returns 28 fields and 4 records.
        t.push_back({"Q_RelatorioSint",
                     report::Q_RelatorioSintText(),
                     p,
                     true,
                     {},
                     [](db::Query &q, ReportFixture &) {
                         QCOMPARE(q.fieldCount(), 28);
                         QCOMPARE(q.field(24).fieldName(), u("QUANTIDADE_CAIXA_PALLET"));
                         QCOMPARE(q.recordCount(), 4);
                     },
                     list0});
    }

    // --- error dialog and accounting listing
    t.push_back({"mensagem_erro",
                 {u("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual")},
                 {{"1", s("ORA-00942: table or view does not exist")}},
                 true,
                 {"MENSAGEM"},
                 [](db::Query &q, ReportFixture &) {
                     // A server error must be replaced by some other, non-empty message; the exact
                     // wording is deliberately not tied down. The field is looked up in lower case
                     // although its name comes back as MENSAGEM.
                     const QString m = q.fieldByName(u("mensagem")).asString();
                     QVERIFY(!m.isEmpty());
                     QVERIFY2(m != u("ORA-00942: table or view does not exist"), qPrintable(m));
                 }});
    // Text without an ORA code must come back unchanged, accents included.
    t.push_back({"mensagem_erro other text",
                 {u("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual")},
                 {{"1", s("Falha ao gravar: registro bloqueado pelo usuário")}},
                 true,
                 {"MENSAGEM"},
                 values(u("MENSAGEM"), {u("Falha ao gravar: registro bloqueado pelo usuário")})});
    // The pieces are joined with +, so the block is sent as one single line and not as three.
    t.push_back(
        {"grava_inconsistencia",
         {u("BEGIN") + u("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") + u("END;")},
         {},
         false,
         {},
         [](db::Query &, ReportFixture &fx) {
             // Recording never removes what is already there.
             QVERIFY(
                 fx.scalar(u("(select count(*) from korva_fis.inconsistencia_contabilizacao where chave = 77)")).toInt()
                 == 1);
         },
         [](ReportFixture &fx) {
             fx.exec(u("INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, "
                       "documento, descricao_erro)"
                       " VALUES (1, TO_DATE('04/03/2026','DD/MM/YYYY'), 77, 'NF', '77', 'Lançamento sem conta')"));
         }});
    // The check counts the entire table, so the entry with key 77 left by the row above must be
    // gone too.
    t.push_back({"zera_inconsistencia",
                 {u("BEGIN") + u("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
                  + u("  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;") + u("END;")},
                 {},
                 false,
                 {},
                 scalarIs(u("(select count(*) from korva_fis.inconsistencia_contabilizacao)"), u("0")),
                 [](ReportFixture &fx) {
                     // Puts in at least one entry, so that a count of 0 afterwards really shows a
                     // deletion.
                     fx.exec(
                         u("INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, "
                           "documento, descricao_erro)"
                           " VALUES (1, TO_DATE('05/03/2026','DD/MM/YYYY'), 1, 'NF', '123', 'Conta não cadastrada')"));
                 }});
    t.push_back({"Q_Inconsistencia",
                 {u("select i.*,"), u("       substr(i.descricao_erro, 1, 250) descricao"),
                  u("  from korva_fis.inconsistencia_contabilizacao i"), u("order by i.data,"), u("         i.especie"),
                  u(" ")},
                 {},
                 true,
                 {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO", "DESCRICAO"},
                 [](db::Query &q, ReportFixture &) {
                     // The 1 March entry comes first; the two of 5 March follow by especie, "CT-e"
                     // before "NF".
                     QCOMPARE(columnValues(q, u("ESPECIE")), (QStringList{u("NF"), u("CT-e"), u("NF")}));
                     // Returns to the 1 March record after the column has been read through; it is
                     // the one holding the 300-character text the next comparisons need.
                     q.first();
                     QCOMPARE(q.fieldByName(u("DATA")).asDateTime(), day(1, 3));
                     QCOMPARE(q.fieldByName(u("DESCRICAO_ERRO")).dataType(), db::FieldType::Memo);
                     QCOMPARE(q.fieldByName(u("DESCRICAO_ERRO")).asString().size(), 300);
                     // substr keeps 250 of the 300 characters, while DESCRICAO_ERRO, checked
                     // above, keeps them all.
                     QCOMPARE(q.fieldByName(u("DESCRICAO")).asString(), QString(250, QLatin1Char('x')));
                 },
                 [longText](ReportFixture &fx) {
                     // Clears what earlier rows left, since the check expects exactly three
                     // records.
                     fx.exec(u("DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
                     // The values are pasted between quotes instead of being bound, so none of
                     // them may contain an apostrophe.
                     const QString ins = u("INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, "
                                           "chave, especie, documento, descricao_erro)"
                                           " VALUES (1, TO_DATE('%1','DD/MM/YYYY'), %2, '%3', 'DOC', '%4')");
                     // Inserted with keys 3, 1, 2 while the expected order is 1, 2, 3, so the
                     // result depends on the ORDER BY and not on insertion order.
                     fx.exec(ins.arg(u("05/03/2026"), u("3"), u("NF"), u("Conta sem centro de custo")));
                     fx.exec(ins.arg(u("01/03/2026"), u("1"), u("NF"), longText));
                     fx.exec(ins.arg(u("05/03/2026"), u("2"), u("CT-e"), u("Histórico padrão ausente")));
                 }});
    return t;
}

} // namespace

// Runs the table row by row on one fixture, then compares the report's header query with the
// report itself. The fixture is created once, so database changes carry over from one test to the
// next.
class TestStatements : public QObject {
    Q_OBJECT

private:
    // Filled by initTestCase and empty until then; the closures in the table receive it by
    // reference when they are called.
    std::unique_ptr<ReportFixture> fx;
    // Built along with the test object and not changed afterwards, so the row indexes handed out
    // by runsVerbatim_data stay valid.
    std::vector<Statement> table = statements();

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_REPORT_BACKEND();
        try {
            // Any failure to build the fixture is turned into a test failure with its message,
            // instead of an exception escaping into Qt Test.
            fx = std::make_unique<ReportFixture>();
        } catch (const Exception &e) {
            QFAIL(qPrintable(u("fixture: ") + e.message()));
        }
    }
    void cleanupTestCase() { fx.reset(); }

    void runsVerbatim_data()
    {
        // Only the index travels through Qt Test's data table, which spares registering Statement
        // as a metatype. The statement's name becomes the row's tag, so keep names distinct to
        // tell failures apart.
        QTest::addColumn<int>("index");
        for (int n = 0; n < static_cast<int>(table.size()); ++n)
            QTest::newRow(qPrintable(table[static_cast<std::size_t>(n)].name)) << n;
    }

    // Setup, binding, text comparison, execution and check follow in this order. A failed
    // comparison inside a check returns only from that lambda, so nothing that relies on its
    // success may be added after the call.
    void runsVerbatim()
    {
        QFETCH(int, index);
        const Statement &st = table[static_cast<std::size_t>(index)];
        try {
            if (st.setup) st.setup(*fx);
            db::Query q;
            q.setDatabaseName(QString::fromLatin1(ReportFixture::alias()));
            q.setSql(st.sql);
            for (const auto &[n, v] : st.params) {
                // The open date ranges of the reports arrive here as nulls. An empty string would
                // be cleared in the same way.
                if (v.isNullOrEmpty()) q.paramByName(n).clear();
                else q.paramByName(n).setValue(v);
            }
            // Compared after binding and before execution: neither setting the lines nor filling
            // the parameters may have altered the text.
            QCOMPARE(q.text(), st.sql.join(QLatin1Char('\n')));
            if (st.opens) {
                q.open();
                if (!st.columns.isEmpty()) QCOMPARE(q.fieldNames(), st.columns);
            } else {
                q.execSQL();
            }
            // q is still in scope and open here, which the checks on columns, field types and
            // rowsAffected need.
            if (st.check) st.check(q, *fx);
        } catch (const Exception &e) {
            // The exception's class name goes first, so a database error can be told from other
            // failures.
            QFAIL(qPrintable(e.className() + u(": ") + e.message()));
        }
    }

    // The header's values without the boxes: the same P_ columns, the same
    // values as the report query's rows give for the same parameters.
    void headerValuesMatchTheReport_data()
    {
        QTest::addColumn<bool>("analytic");
        QTest::addColumn<bool>("filtered");
        QTest::newRow("analytic, all") << true << false;
        QTest::newRow("analytic, filtered") << true << true;
        QTest::newRow("synthetic, all") << false << false;
        QTest::newRow("synthetic, filtered") << false << true;
    }
    void headerValuesMatchTheReport()
    {
        QFETCH(bool, analytic);
        QFETCH(bool, filtered);
        const QStringList &text = analytic ? report::Q_RelatorioAnaText() : report::Q_RelatorioSintText();
        // Hides the helper f() within this function. Left at its defaults for the "all" rows.
        ReportFilters f;
        if (filtered) {
            // Company, product, destination and the March production range are combined, yet must
            // still select something, because the header is compared with an actual report row.
            f.codigo_empresa = 1;
            f.codigo_produto = QStringLiteral("1001");
            f.codigo_pais = 249;
            f.producao(day(1, 3), day(31, 3));
        }
        try {
            const auto rows = fx->openReport(text, f);
            // Without a record there would be nothing to compare the header's values with at the
            // end.
            QVERIFY(rows->recordCount() > 0);
            db::Query header;
            header.setDatabaseName(QString::fromLatin1(ReportFixture::alias()));
            header.setSql(report::headerValuesText(text));
            // Walks the header's own parameters and copies each value by name from the report
            // query, so both run with identical input and any parameter the header text does not
            // use is simply passed over.
            for (int i = 0; i < header.paramCount(); ++i) {
                db::Param &p = header.params().at(i);
                p.setValue(rows->params().paramByName(p.name()).value());
            }
            header.open();
            // The header repeats nothing per box: a single record carries all its values.
            QCOMPARE(header.recordCount(), 1);
            QStringList expected;
            for (const QString &name : rows->fieldNames())
                if (name.startsWith(QLatin1String("P_"), Qt::CaseInsensitive)) expected << name.toUpper();
            // Fixes the number of P_ columns, so one added to or removed from both texts at once
            // is noticed too.
            QCOMPARE(header.fieldNames().size(), 13);
            QStringList seen;
            for (const QString &name : header.fieldNames()) seen << name.toUpper();
            // Both lists are in upper case and sorted, so the header may return its columns in a
            // different order or case.
            std::sort(expected.begin(), expected.end());
            std::sort(seen.begin(), seen.end());
            QCOMPARE(seen, expected);
            // Values are compared as text with the report's current record, since the P_ columns
            // are also present in its rows.
            for (const QString &name : header.fieldNames())
                QCOMPARE(header.fieldByName(name).asString(), rows->fieldByName(name).asString());
        } catch (const Exception &e) {
            QFAIL(qPrintable(e.className() + u(": ") + e.message()));
        }
    }

    // Guards the table itself: a row with neither a check nor expected columns would pass merely
    // by executing. It needs no database access.
    void everyStatementHasACheck()
    {
        for (const Statement &st : table) QVERIFY2(st.check || !st.columns.isEmpty(), qPrintable(st.name));
    }
};

// The GUI-less main creates only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
