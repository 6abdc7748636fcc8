/*
 * Creates the tables and indexes of the embedded database in two groups: permanent ones, and
 * temporary ones that belong to a single connection. The permanent group is made together with the
 * server settings inside one savepoint, so a failure leaves neither half done. Statements skip
 * what is already there, so both methods can run again on a database in use. A table's name
 * carries its Oracle schema as a prefix, since one SQLite database has no schemas inside it:
 * korva_pcp__pallet is pallet of korva_pcp.
 */
#include "oracle/schema/Schema.h"
#include "oracle/schema/ServerSettings.h"
#include "oracle/schema/SqliteUtil.h"

namespace korva::oracle {

namespace {

// Tables of the KORVA schemas, with the columns the module's statements use and a
// few more a plant's database carries. Keys and indexes sit on the join columns.
const char *const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS dual (
  dummy VARCHAR2(1)
);
INSERT INTO dual (dummy) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM dual);

CREATE TABLE IF NOT EXISTS korva_fis__empresa (
  codigo_empresa  NUMBER(4) NOT NULL PRIMARY KEY,
  razao_social    VARCHAR2(100) NOT NULL,
  nome_fantasia   VARCHAR2(60),
  cnpj            VARCHAR2(18),
  cidade          VARCHAR2(60),
  uf              VARCHAR2(2),
  logotipo        BLOB
);

CREATE TABLE IF NOT EXISTS korva__empresas_permitidas (
  codigo_empresa  NUMBER(4) NOT NULL PRIMARY KEY
);

CREATE TABLE IF NOT EXISTS korva_fis__pais (
  id_pais         NUMBER(10) NOT NULL PRIMARY KEY,
  codigo_pais     NUMBER(5) NOT NULL,
  descricao       VARCHAR2(60) NOT NULL,
  sigla           VARCHAR2(3)
);
CREATE UNIQUE INDEX IF NOT EXISTS korva_fis__pais_codigo ON korva_fis__pais (codigo_pais);

CREATE TABLE IF NOT EXISTS korva_fis__inconsistencia_contabilizacao (
  codigo_empresa  NUMBER(4),
  data            DATE,
  chave           NUMBER(15),
  especie         VARCHAR2(30),
  documento       VARCHAR2(30),
  descricao_erro  CLOB
);
CREATE INDEX IF NOT EXISTS korva_fis__inconsistencia_contabilizacao_data
  ON korva_fis__inconsistencia_contabilizacao (data, especie);

CREATE TABLE IF NOT EXISTS korva_mat__almoxarifado (
  codigo_almoxarifado NUMBER(6) NOT NULL PRIMARY KEY,
  descricao       VARCHAR2(60) NOT NULL,
  codigo_empresa  NUMBER(4)
);
CREATE INDEX IF NOT EXISTS korva_mat__almoxarifado_empresa ON korva_mat__almoxarifado (codigo_empresa);

CREATE TABLE IF NOT EXISTS korva_mat__camara (
  id_camara       NUMBER(10) NOT NULL PRIMARY KEY,
  codigo_camara   NUMBER(6) NOT NULL,
  descricao       VARCHAR2(60) NOT NULL,
  codigo_empresa  NUMBER(4),
  temperatura     NUMBER(5,1)
);
CREATE UNIQUE INDEX IF NOT EXISTS korva_mat__camara_codigo ON korva_mat__camara (codigo_camara);

CREATE TABLE IF NOT EXISTS korva_mat__endereco_almoxarifado (
  id_endereco_almoxarifado NUMBER(10) NOT NULL PRIMARY KEY,
  busca           NUMBER(10),
  descricao       VARCHAR2(60) NOT NULL,
  codigo_almoxarifado NUMBER(6),
  id_camara       NUMBER(10)
);
CREATE INDEX IF NOT EXISTS korva_mat__endereco_almoxarifado_busca ON korva_mat__endereco_almoxarifado (busca);
CREATE INDEX IF NOT EXISTS korva_mat__endereco_almoxarifado_camara ON korva_mat__endereco_almoxarifado (id_camara);
CREATE INDEX IF NOT EXISTS korva_mat__endereco_almoxarifado_almox ON korva_mat__endereco_almoxarifado (codigo_almoxarifado);

CREATE TABLE IF NOT EXISTS korva_ven__linha (
  sequencial_linha NUMBER(10) NOT NULL PRIMARY KEY,
  descricao       VARCHAR2(60) NOT NULL,
  valida_palletizacao_expedicao NUMBER(1)
);

CREATE TABLE IF NOT EXISTS korva_ven__produto (
  sequencial_produto NUMBER(10) NOT NULL PRIMARY KEY,
  codigo_produto  VARCHAR2(20) NOT NULL,
  descricao       VARCHAR2(100) NOT NULL,
  sequencial_linha NUMBER(10),
  unidade         VARCHAR2(3)
);
CREATE UNIQUE INDEX IF NOT EXISTS korva_ven__produto_codigo ON korva_ven__produto (codigo_produto);
CREATE INDEX IF NOT EXISTS korva_ven__produto_linha ON korva_ven__produto (sequencial_linha);

CREATE TABLE IF NOT EXISTS korva_ven__produto_mix (
  id_produto_mix  NUMBER(10) NOT NULL PRIMARY KEY,
  descricao       VARCHAR2(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS korva_ven__produto_mix_item (
  id_produto_mix  NUMBER(10) NOT NULL,
  sequencial_produto NUMBER(10) NOT NULL,
  PRIMARY KEY (id_produto_mix, sequencial_produto)
);
CREATE INDEX IF NOT EXISTS korva_ven__produto_mix_item_produto ON korva_ven__produto_mix_item (sequencial_produto);

CREATE TABLE IF NOT EXISTS korva_ven__ordem_venda (
  id_ordem_venda  NUMBER(10) NOT NULL PRIMARY KEY,
  codigo_empresa  NUMBER(4),
  cliente         VARCHAR2(100),
  data_emissao    DATE,
  pais_destino    NUMBER(10)
);
CREATE INDEX IF NOT EXISTS korva_ven__ordem_venda_pais ON korva_ven__ordem_venda (pais_destino);

CREATE TABLE IF NOT EXISTS korva_pcp__linha_producao (
  id_linha_producao NUMBER(10) NOT NULL PRIMARY KEY,
  descricao       VARCHAR2(60) NOT NULL,
  codigo_empresa  NUMBER(4)
);
CREATE INDEX IF NOT EXISTS korva_pcp__linha_producao_empresa ON korva_pcp__linha_producao (codigo_empresa);

CREATE TABLE IF NOT EXISTS korva_pcp__tabela_pcp (
  id_tabela_pcp   NUMBER(10) NOT NULL PRIMARY KEY,
  descricao       VARCHAR2(100),
  codigo_empresa  NUMBER(4),
  id_linha_producao NUMBER(10),
  data            DATE
);
CREATE INDEX IF NOT EXISTS korva_pcp__tabela_pcp_linha ON korva_pcp__tabela_pcp (id_linha_producao);

CREATE TABLE IF NOT EXISTS korva_pcp__item_tabela_pcp (
  id_item_tabela_pcp NUMBER(10) NOT NULL PRIMARY KEY,
  id_tabela_pcp   NUMBER(10) NOT NULL,
  sequencial_produto NUMBER(10),
  id_ordem_venda  NUMBER(10),
  rastreabilidade VARCHAR2(60),
  codigo_empresa  NUMBER(4),
  quantidade      NUMBER(12,3)
);
CREATE INDEX IF NOT EXISTS korva_pcp__item_tabela_pcp_tabela ON korva_pcp__item_tabela_pcp (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS korva_pcp__item_tabela_pcp_produto ON korva_pcp__item_tabela_pcp (sequencial_produto);
CREATE INDEX IF NOT EXISTS korva_pcp__item_tabela_pcp_ordem ON korva_pcp__item_tabela_pcp (id_ordem_venda);

CREATE TABLE IF NOT EXISTS korva_pcp__pallet (
  id_pallet       NUMBER(10) NOT NULL PRIMARY KEY,
  data_alocacao   DATE,
  usuario_alocacao VARCHAR2(30),
  id_camara       NUMBER(10),
  id_endereco_almoxarifado NUMBER(10),
  sequencial_produto NUMBER(10)
);
CREATE INDEX IF NOT EXISTS korva_pcp__pallet_camara ON korva_pcp__pallet (id_camara);
CREATE INDEX IF NOT EXISTS korva_pcp__pallet_endereco ON korva_pcp__pallet (id_endereco_almoxarifado);
CREATE INDEX IF NOT EXISTS korva_pcp__pallet_produto ON korva_pcp__pallet (sequencial_produto);

CREATE TABLE IF NOT EXISTS korva_pcp__lote_entrada (
  id_lote_entrada NUMBER(12) NOT NULL PRIMARY KEY,
  numero_caixa    VARCHAR2(20),
  data_producao   DATE,
  data_impressa   DATE,
  data_etiqueta   DATE,
  data_abate      DATE,
  codigo_sif      NUMBER(6),
  peso            NUMBER(12,3),
  tara_total      NUMBER(12,3),
  quantidade      NUMBER(12,3),
  expedido        NUMBER(1) DEFAULT 0 NOT NULL,
  cancelado       NUMBER(1) DEFAULT 0 NOT NULL,
  id_pallet       NUMBER(10),
  id_tabela_pcp   NUMBER(10),
  id_item_tabela_pcp NUMBER(10),
  id_linha_producao NUMBER(10),
  sequencial_produto NUMBER(10),
  codigo_almoxarifado NUMBER(6)
);
CREATE INDEX IF NOT EXISTS korva_pcp__lote_entrada_pallet ON korva_pcp__lote_entrada (id_pallet);
CREATE INDEX IF NOT EXISTS korva_pcp__lote_entrada_numero ON korva_pcp__lote_entrada (numero_caixa);
CREATE INDEX IF NOT EXISTS korva_pcp__lote_entrada_tabela ON korva_pcp__lote_entrada (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS korva_pcp__lote_entrada_item ON korva_pcp__lote_entrada (id_item_tabela_pcp);
CREATE INDEX IF NOT EXISTS korva_pcp__lote_entrada_produto ON korva_pcp__lote_entrada (sequencial_produto);
CREATE INDEX IF NOT EXISTS korva_pcp__lote_entrada_producao ON korva_pcp__lote_entrada (data_producao);
)SQL";

// Temporary tables live in the connection's own temp schema: other connections don't see their
// rows, and they vanish when the connection closes. The index is qualified with temp so that it
// sits beside its table. SQLite reads the Oracle type names only as affinities and doesn't enforce
// their lengths: VARCHAR2 keeps text, while NUMBER and DATE turn numeric text into numbers. So
// '007' stays '007' in caracter but becomes 7 in numero. The index on chave isn't unique, so many
// rows may share one key.
const char *const kSessionTables = R"SQL(
CREATE TEMP TABLE IF NOT EXISTS korva__clausula_in (
  chave           NUMBER,
  numero          NUMBER,
  data            DATE,
  caracter        VARCHAR2(4000)
);
CREATE INDEX IF NOT EXISTS temp.korva__clausula_in_chave ON korva__clausula_in (chave);
CREATE TEMP TABLE IF NOT EXISTS korva__korva_session (
  name            VARCHAR2(100),
  c_value         VARCHAR2(4000),
  n_value         NUMBER
);
)SQL";

} // namespace

// Adds what is missing and never alters a table that exists. A column added to kSchema therefore
// reaches new databases only; an index added on that column would fail on an older database, and
// the whole call would then be undone. The tables must come before their indexes in the text,
// because the statements run in order.
void Schema::create(sqlite3 *db)
{
    // A savepoint, unlike BEGIN, also works when the caller already has a transaction open. It is
    // taken before the try because there is nothing to undo if it fails.
    sqliteutil::exec(db, "SAVEPOINT korva_schema");
    try {
        sqliteutil::exec(db, kSchema);
        // Within the same savepoint, so a database never gets the tables without the settings and
        // their defaults.
        ServerSettings::createTable(db);
        // Commits when this savepoint is the outermost one; inside a caller's transaction the
        // changes still wait for that commit.
        sqliteutil::exec(db, "RELEASE korva_schema");
    } catch (...) {
        // ROLLBACK TO undoes the work but keeps the savepoint open, so RELEASE must follow to
        // close it. The plain SQLite call reports errors by return code, ignored here, so a
        // failing cleanup can't replace the exception being rethrown.
        sqlite3_exec(db, "ROLLBACK TO korva_schema; RELEASE korva_schema", nullptr, nullptr, nullptr);
        throw;
    }
}

// Needed once on each connection, since temporary tables aren't shared. There is no savepoint:
// outside a transaction, a failure keeps the statements already done, and calling again adds the
// rest.
void Schema::createSessionTables(sqlite3 *db)
{
    sqliteutil::exec(db, kSessionTables);
}

} // namespace korva::oracle
