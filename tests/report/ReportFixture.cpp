/*
 * Gives report tests a database with a fixed meat plant: companies, products, production orders,
 * pallets and boxes. It runs on a PostgreSQL cluster shared by the whole test process or on an
 * in-memory SQLite database made for each fixture. Constructing a fixture resets or creates the
 * tables, inserts the plant through the raw connection, then hands that same connection to a named
 * database object. Queries reach it by setting the fixture's alias as their database name, so they
 * need a living fixture. The report path stores the product list first, binds the filters and
 * opens the query, whose rows the free functions at the end then read or search.
 */
#include "ReportFixture.h"
#include "ServerBackend.h"
#include "core/Exceptions.h"
#include "pg/PgConnection.h"
#include "pg/PgServer.h"
#include "pg/PgUtil.h"
#include "sqlite/OracleConnection.h"
#include "sqlite/Schema.h"
#include "sqlite/ServerSettings.h"

namespace korva::testing {

namespace {

// Rows run in this order, with the rows referred to placed before those that refer to them:
// countries before sales orders, products before mix items, addresses before pallets. Several rows
// exist for their gaps: company 3 is not among the permitted ones, warehouse 4 has no company, mix
// 5 has no products, order item 503 has neither product nor sales order, and pallet 17 was never
// allocated. Tests that count or list rows depend on these keys, so a new row can change their
// results.
const char *const kRows[] = {
    "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Korva Ltda')",
    "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (3, 'Empresa Três S.A.')",
    "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (7, 'Carnes São João')",
    "INSERT INTO korva.empresas_permitidas (codigo_empresa) VALUES (1)",
    "INSERT INTO korva.empresas_permitidas (codigo_empresa) VALUES (7)",

    "INSERT INTO korva_fis.pais (id_pais, codigo_pais, descricao) VALUES (10, 105, 'Brasil')",
    "INSERT INTO korva_fis.pais (id_pais, codigo_pais, descricao) VALUES (20, 249, 'Estados Unidos')",
    "INSERT INTO korva_fis.pais (id_pais, codigo_pais, descricao) VALUES (30, 23, 'Áustria')",
    "INSERT INTO korva_ven.ordem_venda (id_ordem_venda, codigo_empresa, pais_destino) VALUES (500, 1, 20)",
    "INSERT INTO korva_ven.ordem_venda (id_ordem_venda, codigo_empresa, pais_destino) VALUES (501, 1, 10)",

    "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (1, 'Almoxarifado "
    "Central', 1)",
    "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (2, 'Almoxarifado São "
    "João', 7)",
    "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (4, 'Almoxarifado de "
    "Terceiros', NULL)",
    "INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao) VALUES (1, 12, 'Câmara Fria 12')",
    "INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao) VALUES (2, 13, 'Câmara de Congelados')",
    "INSERT INTO korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, busca, descricao, codigo_almoxarifado, "
    "id_camara)"
    " VALUES (1, NULL, 'Rua A - Nível 1', 1, 1)",
    "INSERT INTO korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, busca, descricao, codigo_almoxarifado, "
    "id_camara)"
    " VALUES (2, 5, 'Rua B - Nível 2', 1, 2)",
    "INSERT INTO korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, busca, descricao, codigo_almoxarifado, "
    "id_camara)"
    " VALUES (5, NULL, 'Rua C - Nível 1', 1, 1)",

    "INSERT INTO korva_ven.linha (sequencial_linha, descricao, valida_palletizacao_expedicao) VALUES (1, 'Cortes', 1)",
    "INSERT INTO korva_ven.linha (sequencial_linha, descricao, valida_palletizacao_expedicao) VALUES (2, 'Miúdos', 0)",
    "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha) VALUES (11, "
    "'1001', 'Picanha Bovina', 1)",
    "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha) VALUES (12, "
    "'1002', 'Alcatra', 1)",
    "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha) VALUES (13, "
    "'2001', 'Fígado Bovino', 2)",
    "INSERT INTO korva_ven.produto_mix (id_produto_mix, descricao) VALUES (7, 'Mix Churrasco')",
    "INSERT INTO korva_ven.produto_mix (id_produto_mix, descricao) VALUES (5, 'Mix Vazio')",
    "INSERT INTO korva_ven.produto_mix_item (id_produto_mix, sequencial_produto) VALUES (7, 11)",
    "INSERT INTO korva_ven.produto_mix_item (id_produto_mix, sequencial_produto) VALUES (7, 12)",
    "INSERT INTO korva_ven.produto_mix (id_produto_mix, descricao) VALUES (8, 'Mix Miúdos')",
    "INSERT INTO korva_ven.produto_mix_item (id_produto_mix, sequencial_produto) VALUES (8, 13)",

    "INSERT INTO korva_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa) VALUES (1, 'Linha de Cortes', "
    "1)",
    "INSERT INTO korva_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa) VALUES (2, 'Linha de Miúdos', "
    "7)",
    "INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao) VALUES (50, 'OP "
    "Cortes Março', 1, 1)",
    "INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao) VALUES (51, 'OP "
    "Miúdos', 7, 2)",
    "INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_ordem_venda, "
    "rastreabilidade, codigo_empresa)"
    " VALUES (500, 50, 11, 500, NULL, 1)",
    "INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_ordem_venda, "
    "rastreabilidade, codigo_empresa)"
    " VALUES (501, 50, 12, 501, 'BR123ABC', 1)",
    "INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_ordem_venda, "
    "rastreabilidade, codigo_empresa)"
    " VALUES (502, 51, 13, NULL, NULL, 7)",
    "INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_ordem_venda, "
    "rastreabilidade, codigo_empresa)"
    " VALUES (503, 50, NULL, NULL, NULL, 1)",

    "INSERT INTO korva_pcp.pallet (id_pallet, data_alocacao, usuario_alocacao, id_camara, id_endereco_almoxarifado, "
    "sequencial_produto)"
    " VALUES (99, TO_DATE('02/03/2026 10:00','DD/MM/YYYY HH24:MI'), 'JOAO', 1, 1, 11)",
    "INSERT INTO korva_pcp.pallet (id_pallet, data_alocacao, usuario_alocacao, id_camara, id_endereco_almoxarifado, "
    "sequencial_produto)"
    " VALUES (100, TO_DATE('10/03/2026 08:00','DD/MM/YYYY HH24:MI'), 'MARIA', 1, 1, 12)",
    "INSERT INTO korva_pcp.pallet (id_pallet, data_alocacao, usuario_alocacao, id_camara, id_endereco_almoxarifado, "
    "sequencial_produto)"
    " VALUES (123, TO_DATE('03/03/2026','DD/MM/YYYY'), 'JOAO', 2, 2, 13)",
    "INSERT INTO korva_pcp.pallet (id_pallet, data_alocacao, usuario_alocacao, id_camara, id_endereco_almoxarifado, "
    "sequencial_produto)"
    " VALUES (17, NULL, NULL, NULL, NULL, 11)",
};

// id, label, production, printed, label date-time, slaughter, plant, weight, tare,
// quantity, shipped, cancelled, pallet, order, item, line, product, warehouse
const char *const kBoxes[] = {
    "1, '000101', TO_DATE('01/03/2026','DD/MM/YYYY'), NULL, TO_DATE('01/03/2026 08:00','DD/MM/YYYY HH24:MI'), "
    "TO_DATE('28/02/2026','DD/MM/YYYY'), 1234, 10.5, 0.5, 1, 0, 0, 99, 50, 500, 1, 11, 1",
    "2, '000102', TO_DATE('03/03/2026','DD/MM/YYYY'), NULL, TO_DATE('03/03/2026 10:00','DD/MM/YYYY HH24:MI'), NULL, "
    "1234, 20, 1, 2, 0, 0, 99, 50, 501, 1, 12, 1",
    "3, '000103', TO_DATE('05/03/2026','DD/MM/YYYY'), NULL, TO_DATE('05/03/2026 23:00','DD/MM/YYYY HH24:MI'), "
    "TO_DATE('04/03/2026','DD/MM/YYYY'), 1234, 12.25, 0.75, 1, 0, 0, 100, 50, 500, 1, 11, 1",
    "4, '000104', TO_DATE('04/03/2026','DD/MM/YYYY'), NULL, TO_DATE('04/03/2026 09:00','DD/MM/YYYY HH24:MI'), NULL, "
    "1234, 9, 0.5, 1, 1, 0, 100, 50, 500, 1, 11, 1",
    "5, '000105', TO_DATE('04/03/2026','DD/MM/YYYY'), NULL, TO_DATE('04/03/2026 09:30','DD/MM/YYYY HH24:MI'), NULL, "
    "1234, 9, 0.5, 1, 0, 1, 100, 50, 500, 1, 11, 1",
    "6, '000106', TO_DATE('02/03/2026','DD/MM/YYYY'), NULL, TO_DATE('02/03/2026 11:00','DD/MM/YYYY HH24:MI'), NULL, "
    "1234, 9, 0.5, 1, 0, 0, 99, 50, 503, 1, 11, 1",
    "7, '000107', TO_DATE('06/03/2026','DD/MM/YYYY'), NULL, TO_DATE('06/03/2026 08:00','DD/MM/YYYY HH24:MI'), NULL, "
    "4321, 8, 0.4, 1, 0, 0, 17, 51, 502, 2, 13, 2",
    "8, '000201', NULL, TO_DATE('02/03/2026','DD/MM/YYYY'), TO_DATE('06/03/2026','DD/MM/YYYY'), "
    "TO_DATE('28/02/2026','DD/MM/YYYY'), 1234, 11, 0.5, 1, 0, 0, NULL, 50, 500, 1, 11, 1",
    "9, '000202', TO_DATE('06/03/2026','DD/MM/YYYY'), NULL, TO_DATE('05/03/2026 23:59','DD/MM/YYYY HH24:MI'), NULL, "
    "1234, 15, 1, 1, 0, 0, NULL, 50, 501, 1, 12, 1",
    "10, '000203', TO_DATE('05/03/2026','DD/MM/YYYY'), NULL, TO_DATE('05/03/2026 10:00','DD/MM/YYYY HH24:MI'), NULL, "
    "4321, 7, 0.3, 1, 0, 0, NULL, 51, 502, 2, 13, 4",
    "11, '000204', TO_DATE('02/03/2026','DD/MM/YYYY'), NULL, TO_DATE('02/03/2026 07:00','DD/MM/YYYY HH24:MI'), NULL, "
    "1234, 9, 0.5, 1, 1, 0, NULL, 50, 500, 1, 11, 1",
    "12, '000205', TO_DATE('05/03/2026 12:00','DD/MM/YYYY HH24:MI'), NULL, TO_DATE('07/03/2026','DD/MM/YYYY'), NULL, "
    "1234, 9, 0.5, 1, 0, 0, NULL, 50, 500, 1, 11, 1",
    "13, '000108', TO_DATE('02/03/2026','DD/MM/YYYY'), NULL, TO_DATE('02/03/2026 09:00','DD/MM/YYYY HH24:MI'), "
    "TO_DATE('28/02/2026','DD/MM/YYYY'), 1234, 10, 0.5, 1, 0, 0, 99, 50, 500, 1, 11, 1",
};

} // namespace

// Stores the same range whichever date it is meant for and sets two opposite flags to tell which:
// with byLabel true, data_producao is "N" and data_etiqueta is "S"; with false, the reverse. Box 9
// shows why the choice matters: its production date is 06/03, but its label is from 05/03 at
// 23:59. The other filters stay as they were, and returning the object lets calls be chained.
ReportFilters &ReportFilters::producao(DateTime ini, DateTime fim, bool byLabel)
{
    data_producao_ini = ini;
    data_producao_fim = fim;
    data_producao = byLabel ? QStringLiteral("N") : QStringLiteral("S");
    data_etiqueta = byLabel ? QStringLiteral("S") : QStringLiteral("N");
    return *this;
}

// Takes the day first, as the plant's dates are written, and reorders for fromDate: day(2, 3,
// 2026) is 2 March 2026.
DateTime day(int d, int m, int y)
{
    return DateTime::fromDate(y, m, d);
}

// Like day(), but with a time whose seconds are fixed at zero, which matches the minute precision
// of the plant's TO_DATE texts. The year comes last, after the minutes.
DateTime at(int d, int m, int hh, int mi, int y)
{
    return DateTime::fromDateTime(y, m, d, hh, mi, 0);
}

namespace {

// The plant's rows, then its boxes.
QStringList plantStatements()
{
    // Boxes come after all the other rows because they name pallets, orders, items, products and
    // warehouses by key. Each box text must hold 18 SQL values in exactly the order of the column
    // list below, since it is pasted in whole; a value left out shifts the rest or makes the
    // insert fail.
    QStringList statements;
    // The literals contain accented letters, so they are decoded as UTF-8 explicitly.
    for (const char *sql : kRows) statements << QString::fromUtf8(sql);
    for (const char *values : kBoxes)
        statements
            << QStringLiteral(
                   "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, data_impressa,"
                   " data_etiqueta, data_abate, codigo_sif, peso, tara_total, quantidade, expedido, cancelado,"
                   " id_pallet, id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, sequencial_produto,"
                   " codigo_almoxarifado) VALUES (%1)")
                   .arg(QString::fromUtf8(values));
    return statements;
}

// The cluster the test process shares, started by its first fixture and
// stopped at exit; the report's tables are made once.
class SharedCluster {
public:
    // The static object is built on the first call and shared from then on. Building it does not
    // start the server; the first url() call does.
    static SharedCluster &instance()
    {
        static SharedCluster cluster;
        return cluster;
    }
    // Starts the cluster, creates the database and sets up the server on the first successful
    // call; later calls just return the stored address.
    const QString &url()
    {
        // A filled m_url doubles as the mark that setup is complete.
        if (m_url.isEmpty()) {
            // The database is created only if the start succeeded, and a failure of either step
            // ends in the same exception, carrying the cluster's own error text.
            if (!m_cluster.start() || !m_cluster.createDatabase(QStringLiteral("report")))
                throw Exception(QStringLiteral("no PostgreSQL cluster: ") + m_cluster.error());
            // The address stays in a local until setupServer returns. If that throws, m_url is
            // still empty and the next fixture goes through the setup again instead of using a
            // half-prepared database.
            const QString url = m_cluster.url(QStringLiteral("report"));
            pg::setupServer(url);
            m_url = url;
        }
        return m_url;
    }

private:
    PgCluster m_cluster;
    QString m_url;
};

} // namespace

bool ReportFixture::isPostgres()
{
    return ServerBackend::isPostgres();
}

// An empty string means the fixture can be tried; any other text is the reason for not running.
// Missing binaries are reported only when mustRun() is false. When it is true, the result is
// empty, so a test goes on to build the fixture and a failed start shows up as an exception rather
// than as an unavailable backend.
QString ReportFixture::unavailable()
{
    if (isPostgres() && PgCluster::binaries().isEmpty() && !PgCluster::mustRun())
        return QStringLiteral("PostgreSQL is not installed (scripts/install-deps installs it)");
    return QString();
}

// Leaves the fixture with one filled connection and a database object using it. The steps depend
// on their order: tables first, then plant rows, then the logo, and last the named database that
// queries look for.
ReportFixture::ReportFixture()
{
    if (isPostgres()) {
        // The PostgreSQL database outlives a single fixture, so rows from the previous one must be
        // removed before the plant is inserted, or the same keys would come in a second time.
        // CASCADE also empties tables that refer to the truncated ones through foreign keys.
        m_url = SharedCluster::instance().url();
        // The tables emptied and the settings back: each fixture starts from the same plant.
        pg::exec(pg::PgConnection::open(m_url)->handle(), resetTablesSql(QStringLiteral("TRUNCATE %I.%I CASCADE")));
        // Opened after the reset, which ran on a connection of its own.
        m_connection = pg::PgConnection::open(m_url);
    } else {
        // A SQLite ":memory:" database belongs to its connection, so each fixture starts with an
        // empty one and needs no truncation. m_url is not set on this path.
        auto embedded =
            oracle::OracleConnection::open(QStringLiteral(":memory:"), oracle::OracleConnection::OpenMode::Create);
        // The schema has to be made here, while the local pointer still holds the connection; the
        // next line moves it away.
        oracle::Schema::create(embedded->handle());
        m_connection = std::move(embedded);
    }
    for (const QString &sql : plantStatements()) exec(sql);
    // This is an UPDATE, so it must follow the insert of company 7. Without that row it would
    // match nothing and store no picture.
    storeLogo(7, QByteArray::fromHex("424D1E000000"));

    m_database = std::make_unique<db::Database>();
    // openReport, scalar and setProductList set this same alias on their queries, so the name here
    // and theirs must stay equal.
    m_database->setDatabaseName(QString::fromLatin1(alias()));
    m_database->setDriverName(QStringLiteral("ORACLE"));
    m_database->setLoginPrompt(false);
    // Sharing the connection, rather than opening another, is what lets queries see the plant: a
    // second ":memory:" connection would find an empty database. Only a raw pointer is passed and
    // m_connection keeps its own hold, so the connection must stay alive for as long as the
    // database object uses it.
    m_database->adoptHandle(static_cast<db::Connection *>(m_connection.get()));
}

ReportFixture::~ReportFixture() = default;

// Runs a statement straight on the connection with no parameters. It does not need m_database,
// which is why the constructor can use it before that object exists.
void ReportFixture::exec(const QString &sql)
{
    m_connection->execute(sql, {});
}

// Binds the picture as bytes instead of writing it into the SQL text. A company code with no row
// changes nothing.
void ReportFixture::storeLogo(int company, const QByteArray &picture)
{
    m_connection->execute(
        QStringLiteral("UPDATE korva_fis.empresa SET logotipo = :logo WHERE codigo_empresa = :empresa"),
        {{QStringLiteral("LOGO"), Variant::fromBytes(picture)},
         {QStringLiteral("EMPRESA"), Variant::fromInt(company)}});
}

void ReportFixture::setServerSetting(const QString &key, const QString &value)
{
    // The full qualification is needed: inside the class, the plain name would find this member
    // function and not the free function of the same name.
    korva::testing::setServerSetting(*m_connection, m_url, key, value);
}

// Replaces the rows stored under key 4 with the given product numbers. For {11, 12} it leaves two
// rows, (4, 11) and (4, 12).
void ReportFixture::setProductList(const QList<double> &products)
{
    // The old rows go first; otherwise the products of an earlier call would still be in the list.
    db::Query clear;
    clear.setDatabaseName(QString::fromLatin1(alias()));
    clear.setSql({QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave")});
    clear.paramByName(QStringLiteral("Chave")).setAsInteger(4);
    clear.execSQL();

    // An empty list is stored as the single number 0, so key 4 still has a row. None of the
    // plant's products is numbered 0; they run from 11 to 13.
    const QList<double> values = products.isEmpty() ? QList<double>{0} : products;
    for (double v : values) {
        db::Query insert;
        insert.setDatabaseName(QString::fromLatin1(alias()));
        insert.setSql({QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , "), QStringLiteral("NUMERO ) "),
                       QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
        insert.paramByName(QStringLiteral("CHAVE")).setAsInteger(4);
        // The number is bound as text. QString::number on a double keeps six significant digits by
        // default, so whole numbers up to 999999 come out digit for digit.
        insert.paramByName(QStringLiteral("DADOS")).setAsString(QString::number(v));
        insert.execSQL();
    }
}

// Returns an open query built from the given SQL lines, with the filters bound by name. The caller
// owns it and should drop it before the fixture, whose connection it reads from.
std::unique_ptr<db::Query> ReportFixture::openReport(const QStringList &text, const ReportFilters &f)
{
    // Done on each call, even with an empty mix, so that a text reading the key 4 rows sees this
    // filter's products and not those of the previous report.
    setProductList(f.mix);
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QString::fromLatin1(alias()));
    q->setSql(text);
    // A missing date clears its parameter instead of skipping it, so an unset bound reaches the
    // SQL as no value.
    auto date = [&](const char *name, const std::optional<DateTime> &v) {
        if (v) q->paramByName(QString::fromLatin1(name)).setAsDate(*v);
        else q->paramByName(QString::fromLatin1(name)).clear();
    };
    // Same order as the report form binds them.
    q->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(f.codigo_empresa);
    q->paramByName(QStringLiteral("id_pallet")).setAsFloat(f.id_pallet);
    q->paramByName(QStringLiteral("codigo_camara")).setAsFloat(f.codigo_camara);
    q->paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(f.id_tabela_pcp);
    q->paramByName(QStringLiteral("codigo_produto")).setAsString(f.codigo_produto);
    q->paramByName(QStringLiteral("numero_caixa")).setAsString(f.numero_caixa);
    q->paramByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).setAsFloat(f.id_endereco_almoxarifado);
    date("data_producao_ini", f.data_producao_ini);
    date("data_producao_fim", f.data_producao_fim);
    date("data_alocacao_ini", f.data_alocacao_ini);
    date("data_alocacao_fim", f.data_alocacao_fim);
    q->paramByName(QStringLiteral("data_producao")).setAsString(f.data_producao);
    q->paramByName(QStringLiteral("data_etiqueta")).setAsString(f.data_etiqueta);
    q->paramByName(QStringLiteral("data_alocacao")).setAsString(f.data_alocacao);
    q->paramByName(QStringLiteral("valida_palletizacao")).setAsFloat(f.valida_palletizacao);
    q->paramByName(QStringLiteral("data_abate")).setAsString(f.data_abate);
    date("data_abate_ini", f.data_abate_ini);
    date("data_abate_fim", f.data_abate_fim);
    q->paramByName(QStringLiteral("codigo_pais")).setAsFloat(f.codigo_pais);
    q->paramByName(QStringLiteral("cabecalho_mix")).setAsString(f.cabecalho_mix);
    // Opening comes last because the bound values are used when the statement runs.
    q->open();
    return q;
}

// Evaluates one SQL expression by selecting it from the one-row table dual: "1 + :a" becomes
// "SELECT 1 + :a v FROM dual". The expression is pasted in as text, so values belong in params,
// whose names must match the placeholders.
Variant ReportFixture::scalar(const QString &expression, const std::vector<std::pair<QString, Variant>> &params)
{
    db::Query q;
    q.setDatabaseName(QString::fromLatin1(alias()));
    q.setSql({QStringLiteral("SELECT %1 v FROM dual").arg(expression)});
    for (const auto &[name, value] : params) {
        // Dates go through setAsDateTime so that the time of day is passed too; other values keep
        // the type their Variant has.
        if (value.isDate()) q.paramByName(name).setAsDateTime(value.toDateTime());
        else q.paramByName(name).setValue(value);
    }
    q.open();
    // Read by position, so the alias v does not matter here. No check for an empty result is
    // needed, as dual yields one row.
    return q.field(0).asVariant();
}

// Lists a column from the first row to the last, in the query's order. Nulls become "-", which
// keeps them apart from empty strings: 1, null, 3 gives "1", "-", "3". A query without rows gives
// an empty list.
QStringList columnValues(db::Query &q, const QString &column)
{
    QStringList out;
    // The field is looked up once; the reference gives the current row's value as the cursor
    // moves.
    db::Field &f = q.fieldByName(column);
    for (q.first(); !q.eof(); q.next()) out << (f.isNull() ? QStringLiteral("-") : f.asString());
    // Goes back to the first row so the caller can go on reading as if the query had just been
    // opened.
    q.first();
    return out;
}

// Searches from the first row, wherever the cursor stood, and stops at the first match. On true
// the cursor stays on that row, so the caller can read its other columns; on false it has run past
// the end. The comparison is on the field's text form, and a null does not match even an empty
// value.
bool locate(db::Query &q, const QString &column, const QString &value)
{
    db::Field &f = q.fieldByName(column);
    for (q.first(); !q.eof(); q.next())
        if (!f.isNull() && f.asString() == value) return true;
    return false;
}

} // namespace korva::testing
