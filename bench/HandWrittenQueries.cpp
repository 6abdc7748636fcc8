/*
 * Assembles two stock report queries as SQLite texts, runs them for a set of filters and compares
 * row sets cell by cell. The macros are string pieces that the preprocessor joins into
 * kHandAnalytic and kHandSynthetic, so each piece has to end where the next can start: a comma, a
 * WHERE or a complete condition. A HandWrittenQuery prepares one text once; each run() rebinds the
 * filters, steps the statement and copies the cells into a RowSet. A filter that is off is not cut
 * from the text but bound to a neutral value (0, '0' or 'N') that makes its condition true.
 * oracleParams() gives the same filters under the names of the Oracle texts, and the two
 * comparison functions at the end judge whether two results agree.
 */
#include "HandWrittenQueries.h"
#include "core/Exceptions.h"
#include "sql/DateCodec.h"
#include <cmath>
#include <sqlite3.h>

namespace korva::bench {

namespace {
// Opens the outer SELECT and ends in a comma, so another column has to follow. A code of 0 prints
// the word for "all"; any other company code is looked up, and one that is not in the table gives
// NULL. A named parameter used several times has one index in SQLite, so a single bind serves each
// place it appears in.
#define KORVA_HEADER_A                                                                                                 \
    "SELECT :usuario AS p_usuario,\n"                                                                                  \
    "       CASE WHEN :codigo_empresa = 0 THEN 'Todas' ELSE (SELECT y.codigo_empresa || ' - ' || y.razao_social\n"     \
    "            FROM korva_fis__empresa y WHERE y.codigo_empresa = :codigo_empresa) END AS p_empresa,\n"              \
    "       CASE WHEN :id_pallet = 0 THEN 'Todos' ELSE CAST(:id_pallet AS TEXT) END AS p_pallet,\n"                    \
    "       CASE WHEN :codigo_camara = 0 THEN 'Todos' ELSE CAST(:codigo_camara AS TEXT) END AS p_camara,\n"

#define KORVA_HEADER_ENDERECO                                                                                          \
    "       CASE WHEN :endereco = 0 THEN 'Todos' ELSE CAST(:endereco AS TEXT) END AS p_id_endereco_almoxarifado,\n"
#define KORVA_HEADER_ORDEM                                                                                             \
    "       CASE WHEN :id_tabela_pcp = 0 THEN 'Todas' ELSE CAST(:id_tabela_pcp AS TEXT) END AS p_ordem_producao,\n"
// Product codes are text, so the neutral value is the string '0' and not the number. SQLite does
// not take text '0' and integer 0 in two parameters or literals as equal, so bind and comparison
// must stay of the same type. The two date captions arrive ready-made from rangeText().
#define KORVA_HEADER_PRODUTO                                                                                           \
    "       CASE WHEN :codigo_produto = '0' THEN 'Todos' ELSE (SELECT y.codigo_produto || ' - ' || y.descricao\n"      \
    "            FROM korva_ven__produto y WHERE y.codigo_produto = :codigo_produto) END AS p_produto,\n"              \
    "       :p_data_producao AS p_data_producao,\n"                                                                    \
    "       :p_data_alocacao AS p_data_alocacao,\n"
#define KORVA_HEADER_ABATE "       :p_data_abate AS p_data_abate,\n"
// A country code that is not in the table leaves the caption NULL, as with the company.
#define KORVA_HEADER_DESTINO                                                                                           \
    "       CASE WHEN :codigo_pais = 0 THEN 'Todos' ELSE (SELECT codigo_pais || ' - ' || descricao\n"                  \
    "            FROM korva_fis__pais WHERE codigo_pais = :codigo_pais) END AS p_destino,\n"
// There is no ELSE, so a value other than 0 or 1 would give NULL; run() binds just these two.
#define KORVA_HEADER_VALIDA                                                                                            \
    "       CASE :valida_palletizacao WHEN 0 THEN 'Todas' WHEN 1 THEN 'Linhas Palletizadas' END AS "                   \
    "p_valida_palletizacao,\n"

// Keeps products named in value list 4 of korva__clausula_in, where a row with numero 0 stands for
// any product. With rows {7, 9} only products 7 and 9 pass; with {0} any product passes; with no
// rows for key 4 nothing does. The NOT NULL test holds even for the open list, so a row without a
// product is dropped. The list is read from the table when the query runs, so it must be filled
// before run(). The argument is a string literal, pasted between its neighbours.
#define KORVA_PRODUCT_LIST(col)                                                                                        \
    "   AND " col " IS NOT NULL\n"                                                                                     \
    "   AND (EXISTS (SELECT 1 FROM korva__clausula_in WHERE chave = 4 AND numero = 0)\n"                               \
    "        OR " col " IN (SELECT numero FROM korva__clausula_in WHERE chave = 4))\n"

// Needs a warehouse joined as al. A row whose warehouse is missing or has no company passes for
// whatever company is asked; the other rows must match the code unless it is 0.
#define KORVA_COMPANY                                                                                                  \
    "   AND (al.codigo_empresa IS NULL OR :codigo_empresa = 0 OR al.codigo_empresa = :codigo_empresa)\n"

// Conditions for boxes that stand on a pallet; each is true when its filter is off. While a date
// flag is 'N' its bounds may be unbound, because a true left side of OR settles the condition
// whatever NULL does on the right. Production dates stop at :producao_fim exactly as given, while
// the label, allocation and slaughter dates run to the end of the last day. An address is matched
// by its busca value first and by its own id only where busca is NULL. The production order and
// pallet number are not here: each query adds them itself.
#define KORVA_BOX_FILTERS_ON_PALLET                                                                                    \
    "   AND (:codigo_camara = 0 OR c.codigo_camara = :codigo_camara)\n"                                                \
    "   AND (:codigo_produto = '0' OR p.codigo_produto = :codigo_produto)\n"                                           \
    "   AND (:numero_caixa = '0' OR l.numero_caixa = :numero_caixa)\n"                                                 \
    "   AND (:data_producao = 'N' OR ifnull(l.data_producao, l.data_impressa) BETWEEN :producao_ini AND "              \
    ":producao_fim)\n"                                                                                                 \
    "   AND (:data_etiqueta = 'N' OR l.data_etiqueta BETWEEN :producao_ini AND :producao_fim_dia)\n"                   \
    "   AND (:data_alocacao = 'N' OR pa.data_alocacao BETWEEN :alocacao_ini AND :alocacao_fim_dia)\n"                  \
    "   AND (:data_abate = 'N' OR l.data_abate BETWEEN :abate_ini AND :abate_fim_dia)\n"                               \
    "   AND (:valida_palletizacao = 0 OR lh.valida_palletizacao_expedicao = 1)\n"                                      \
    "   AND (:endereco = 0 OR ifnull(e.busca, e.id_endereco_almoxarifado) = :endereco)\n"                              \
    "   AND (:codigo_pais = 0 OR pais.codigo_pais = :codigo_pais)\n"

// Chamber, address and allocation date belong to the pallet, so they are not tested for boxes
// without one. Box number and production or label date are left to the branches that use this,
// since each branch handles one kind of date.
#define KORVA_BOX_FILTERS_NO_PALLET                                                                                    \
    "   AND (:codigo_produto = '0' OR p.codigo_produto = :codigo_produto)\n"                                           \
    "   AND (:id_tabela_pcp = 0 OR l.id_tabela_pcp = :id_tabela_pcp)\n"                                                \
    "   AND (:data_abate = 'N' OR l.data_abate BETWEEN :abate_ini AND :abate_fim_dia)\n"                               \
    "   AND (:valida_palletizacao = 0 OR lh.valida_palletizacao_expedicao = 1)\n"                                      \
    "   AND (:codigo_pais = 0 OR pais.codigo_pais = :codigo_pais)\n"

// The argument is the alias, as a string literal, that supplies the warehouse: "l" takes the box's
// own, "e" that of the pallet's address. With "e", a pallet without an address finds no warehouse
// and so passes KORVA_COMPANY. The address join has to stay above the warehouse join, whose ON
// clause may refer to it. Pallet and order item are inner joins, so a box lacking either is
// dropped. The piece ends inside WHERE, and what follows must begin with AND.
#define KORVA_FROM_BOXES_ON_PALLET(warehouseOf)                                                                        \
    "  FROM korva_pcp__lote_entrada l\n"                                                                               \
    "  JOIN korva_pcp__pallet pa ON pa.id_pallet = l.id_pallet\n"                                                      \
    "  JOIN korva_pcp__item_tabela_pcp i ON i.id_item_tabela_pcp = l.id_item_tabela_pcp\n"                             \
    "  LEFT JOIN korva_ven__produto p ON p.sequencial_produto = l.sequencial_produto\n"                                \
    "  LEFT JOIN korva_ven__linha lh ON lh.sequencial_linha = p.sequencial_linha\n"                                    \
    "  LEFT JOIN korva_mat__endereco_almoxarifado e ON e.id_endereco_almoxarifado = pa.id_endereco_almoxarifado\n"     \
    "  LEFT JOIN korva_mat__almoxarifado al ON al.codigo_almoxarifado = " warehouseOf ".codigo_almoxarifado\n"         \
    "  LEFT JOIN korva_pcp__tabela_pcp t ON t.id_tabela_pcp = l.id_tabela_pcp\n"                                       \
    "  LEFT JOIN korva_mat__camara c ON c.id_camara = pa.id_camara\n"                                                  \
    "  LEFT JOIN korva_ven__ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda\n"                                  \
    "  LEFT JOIN korva_fis__pais pais ON pais.id_pais = ov.pais_destino\n"                                             \
    " WHERE l.expedido = 0 AND l.cancelado = 0\n"

// Runs only when a pallet or an address is asked for; otherwise the first condition is false and
// the branch is empty. NOT EXISTS looks at boxes in any state, so a pallet whose boxes are all
// shipped or cancelled shows up neither here nor among the boxes on pallets. The WHERE is
// complete, so UNION ALL can follow at once.
#define KORVA_FROM_PALLETS_ALONE                                                                                       \
    "  FROM korva_pcp__pallet pa\n"                                                                                    \
    "  LEFT JOIN korva_ven__produto p ON p.sequencial_produto = pa.sequencial_produto\n"                               \
    "  LEFT JOIN korva_mat__camara c ON c.id_camara = pa.id_camara\n"                                                  \
    "  LEFT JOIN korva_mat__endereco_almoxarifado e ON e.id_endereco_almoxarifado = pa.id_endereco_almoxarifado\n"     \
    "  LEFT JOIN korva_mat__almoxarifado al ON al.codigo_almoxarifado = e.codigo_almoxarifado\n"                       \
    " WHERE (:id_pallet > 0 OR :endereco > 0)\n" KORVA_COMPANY                                                         \
    "   AND (:id_pallet = 0 OR pa.id_pallet = :id_pallet)\n"                                                           \
    "   AND (:codigo_camara = 0 OR c.codigo_camara = :codigo_camara)\n"                                                \
    "   AND (:codigo_produto = '0' OR p.codigo_produto = :codigo_produto)\n"                                           \
    "   AND (:endereco = 0 OR ifnull(e.busca, e.id_endereco_almoxarifado) = :endereco)\n" KORVA_PRODUCT_LIST(          \
        "p.sequencial_produto") "   AND NOT EXISTS (SELECT 1 FROM korva_pcp__lote_entrada l WHERE l.id_pallet = "      \
                                "pa.id_pallet)\n"

// Asking for a pallet number switches this source off, since :id_pallet must be 0. Order, product,
// warehouse and order item are inner joins here, so a box missing one of them is left out; in
// KORVA_COMPANY a NULL company can then only mean a warehouse that has none. The caller still has
// to append the date condition.
#define KORVA_FROM_BOXES_NO_PALLET                                                                                     \
    "  FROM korva_pcp__lote_entrada l\n"                                                                               \
    "  JOIN korva_pcp__tabela_pcp t ON t.id_tabela_pcp = l.id_tabela_pcp\n"                                            \
    "  JOIN korva_ven__produto p ON p.sequencial_produto = l.sequencial_produto\n"                                     \
    "  JOIN korva_mat__almoxarifado al ON al.codigo_almoxarifado = l.codigo_almoxarifado\n"                            \
    "  JOIN korva_pcp__item_tabela_pcp i ON i.id_item_tabela_pcp = l.id_item_tabela_pcp\n"                             \
    "  LEFT JOIN korva_ven__linha lh ON lh.sequencial_linha = p.sequencial_linha\n"                                    \
    "  LEFT JOIN korva_ven__ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda\n"                                  \
    "  LEFT JOIN korva_fis__pais pais ON pais.id_pais = ov.pais_destino\n"                                             \
    " WHERE :id_pallet = 0 AND l.id_pallet IS NULL AND l.expedido = 0 AND l.cancelado = 0\n" KORVA_COMPANY             \
        KORVA_BOX_FILTERS_NO_PALLET KORVA_PRODUCT_LIST("i.sequencial_produto")

// A row without a product shows a single space. In the other case code and description are joined
// with '-', and a NULL description makes the whole text NULL, since || passes NULL on.
#define KORVA_PRODUCT_COLUMNS                                                                                          \
    "       p.codigo_produto AS codigo_produto,\n"                                                                     \
    "       p.descricao AS descricao_produto,\n"                                                                       \
    "       CASE WHEN p.codigo_produto IS NULL THEN ' ' ELSE p.codigo_produto || '-' || p.descricao END AS produto,\n"

// The test is on the description, not on the id: an order that exists without a description also
// reads 'SEM O.P.' while id_tabela_pcp still carries its number.
#define KORVA_ORDER_COLUMNS                                                                                            \
    "       t.id_tabela_pcp AS id_tabela_pcp,\n"                                                                       \
    "       CASE WHEN t.descricao IS NULL THEN 'SEM O.P.' ELSE t.id_tabela_pcp || '-' || t.descricao END AS "          \
    "descricao_tabela_pcp,\n"

// The production date falls back to the print date, the same expression that the filters test, so
// a row shows the date it was chosen by. The constant 1 makes a sum over quantidade_caixa count
// boxes. A NULL tare gives a NULL gross weight.
#define KORVA_BOX_COLUMNS                                                                                              \
    "       l.numero_caixa AS numero_caixa,\n"                                                                         \
    "       ifnull(l.data_producao, l.data_impressa) AS data_producao,\n"                                              \
    "       l.quantidade AS quantidade,\n"                                                                             \
    "       l.peso AS peso_liquido,\n"                                                                                 \
    "       l.peso + l.tara_total AS peso_bruto,\n"                                                                    \
    "       1 AS quantidade_caixa,\n"

// Closes the column list and has no trailing comma, so FROM must come next. The company is that of
// the order item, or the order's where the item has none; kHandAnalytic needs it, with codigo_sif
// and data_abate, to build the traceability code.
#define KORVA_BOX_TAIL                                                                                                 \
    "       l.data_abate AS data_abate,\n"                                                                             \
    "       l.codigo_sif AS codigo_sif,\n"                                                                             \
    "       i.id_ordem_venda AS id_ordem_venda,\n"                                                                     \
    "       i.rastreabilidade AS rastreabilidade,\n"                                                                   \
    "       l.data_etiqueta AS data_etiqueta,\n"                                                                       \
    "       ifnull(i.codigo_empresa, t.codigo_empresa) AS codigo_empresa\n"

// The pallet number is cast to text because the branches without a pallet put 'SEM PALLET' in the
// same column. Sorting is therefore textual too: '10' comes before '9'. A pallet without a chamber
// gets '-' as chamber description, from two empty strings around the dash.
#define KORVA_PALLET_COLUMNS                                                                                           \
    "SELECT CAST(pa.id_pallet AS TEXT) AS id_pallet,\n"                                                                \
    "       pa.data_alocacao AS data_alocacao,\n"                                                                      \
    "       pa.usuario_alocacao AS usuario_alocacao,\n"                                                                \
    "       c.codigo_camara AS codigo_camara,\n"                                                                       \
    "       ifnull(c.codigo_camara, '') || '-' || ifnull(c.descricao, '') AS descricao_camara,\n"

// A pallet without an address gets id 0, the same id as boxes without a pallet, so both fall
// together when the report sorts by address within a chamber.
#define KORVA_ADDRESS_COLUMNS                                                                                          \
    "       ifnull(e.id_endereco_almoxarifado, 0) AS id_endereco_almoxarifado,\n"                                      \
    "       ifnull(e.descricao, 'Sem Endereçamento do Almoxarifado') AS descricao,\n"

// UNION ALL pairs columns by position, not by name, so this order must stay that of the branches
// on pallets: pallet, order, product, box, address, tail. The address text ends in a space here,
// unlike the one in KORVA_ADDRESS_COLUMNS; sameRows() compares texts exactly, so the space counts.
#define KORVA_NO_PALLET_COLUMNS                                                                                        \
    "SELECT 'SEM PALLET' AS id_pallet, NULL AS data_alocacao, NULL AS usuario_alocacao, NULL AS codigo_camara,\n"      \
    "       'SEM CAMARA' AS descricao_camara,\n" KORVA_ORDER_COLUMNS KORVA_PRODUCT_COLUMNS KORVA_BOX_COLUMNS           \
    "       0 AS id_endereco_almoxarifado,\n"                                                                          \
    "       'Sem Endereçamento do Almoxarifado ' AS descricao,\n" KORVA_BOX_TAIL

// Serves as both the select list and the GROUP BY. With no aggregate, grouping by the 24 columns
// of the union acts as DISTINCT: rows that are equal in each of them come out once. A column added
// to the branches has to be added here as well, or it never reaches X.
#define KORVA_ANALYTIC_GROUP                                                                                           \
    "id_pallet, data_alocacao, usuario_alocacao, codigo_camara, descricao_camara, id_tabela_pcp,\n"                    \
    "       descricao_tabela_pcp, codigo_produto, descricao_produto, produto, numero_caixa, data_producao, "           \
    "quantidade,\n"                                                                                                    \
    "       peso_liquido, peso_bruto, quantidade_caixa, id_endereco_almoxarifado, descricao, data_abate, "             \
    "codigo_sif,\n"                                                                                                    \
    "       id_ordem_venda, rastreabilidade, data_etiqueta, codigo_empresa"

// Stops after the product columns with a comma. The branch goes on with production date, box id,
// address, sale order, order item and label date, in that order.
#define KORVA_SYNTH_PALLET_COLUMNS                                                                                     \
    "SELECT CAST(pa.id_pallet AS TEXT) AS id_pallet,\n"                                                                \
    "       c.codigo_camara AS codigo_camara,\n"                                                                       \
    "       ifnull(c.codigo_camara, '') || '-' || ifnull(c.descricao, '') AS "                                         \
    "descricao_camara,\n" KORVA_PRODUCT_COLUMNS

// The complete column list of a box without a pallet, in the same positions as the pallet branches
// of the synthetic query. Here the address text has no trailing space.
#define KORVA_SYNTH_NO_PALLET_COLUMNS                                                                                  \
    "SELECT 'SEM PALLET' AS id_pallet, NULL AS codigo_camara, 'SEM CAMARA' AS "                                        \
    "descricao_camara,\n" KORVA_PRODUCT_COLUMNS "       ifnull(l.data_producao, l.data_impressa) AS data_producao,\n"  \
    "       l.id_lote_entrada AS id_lote_entrada,\n"                                                                   \
    "       0 AS id_endereco_almoxarifado,\n"                                                                          \
    "       'Sem Endereçamento do Almoxarifado' AS descricao,\n"                                                      \
    "       i.id_ordem_venda AS id_ordem_venda,\n"                                                                     \
    "       i.id_item_tabela_pcp AS id_item_tabela_pcp,\n"                                                             \
    "       l.data_etiqueta AS data_etiqueta\n"
} // namespace

// One row per box, or per pallet without boxes, from four branches joined by UNION ALL. The last
// two are exclusive: run() sets at most one of :data_producao and :data_etiqueta to 'S', and with
// no date filter neither yields rows, so boxes without a pallet appear only when a production or
// label range is given. The traceability code is reformatted if the item has one, built from
// company, SIF and slaughter date if not, and NULL when that date is missing too. The ora_
// functions are not SQLite built-ins and must be registered on the connection before the text is
// prepared.
const char *const kHandAnalytic =
    KORVA_HEADER_A KORVA_HEADER_ENDERECO KORVA_HEADER_ORDEM KORVA_HEADER_PRODUTO KORVA_HEADER_ABATE KORVA_HEADER_DESTINO
    "       :p_mix AS p_mix,\n" KORVA_HEADER_VALIDA "       X.*,\n"
    "       CASE WHEN X.rastreabilidade IS NULL\n"
    "            THEN CASE WHEN X.data_abate IS NULL THEN NULL\n"
    "                      ELSE ora_formata_cod_rastreabilidade(X.codigo_empresa, X.codigo_sif, X.data_abate) END\n"
    "            ELSE ora_reformata_cod_rastreabilidade(X.codigo_empresa, X.rastreabilidade) END AS "
    "codigo_rastreabilidade\n"
    "  FROM (SELECT " KORVA_ANALYTIC_GROUP "\n"
    "          FROM (\n"
    // Boxes on pallets
    KORVA_PALLET_COLUMNS KORVA_ORDER_COLUMNS KORVA_PRODUCT_COLUMNS KORVA_BOX_COLUMNS KORVA_ADDRESS_COLUMNS
        KORVA_BOX_TAIL KORVA_FROM_BOXES_ON_PALLET("l") KORVA_COMPANY
    "   AND (:id_pallet = 0 OR pa.id_pallet = :id_pallet)\n"
    "   AND (:id_tabela_pcp = 0 OR l.id_tabela_pcp = :id_tabela_pcp)\n" KORVA_BOX_FILTERS_ON_PALLET KORVA_PRODUCT_LIST(
        "i.sequencial_produto") "UNION ALL\n"
    // Pallets without boxes
    KORVA_PALLET_COLUMNS "       NULL AS id_tabela_pcp, 'Pallet sem Etiquetas Alocadas' AS "
                                "descricao_tabela_pcp,\n" KORVA_PRODUCT_COLUMNS
                                "       NULL AS numero_caixa, NULL AS data_producao, 0 AS quantidade, 0 AS "
                                "peso_liquido, 0 AS peso_bruto,\n"
                                "       0 AS quantidade_caixa,\n" KORVA_ADDRESS_COLUMNS
                                "       NULL AS data_abate, NULL AS codigo_sif, NULL AS id_ordem_venda, NULL AS "
                                "rastreabilidade,\n"
                                "       NULL AS data_etiqueta, al.codigo_empresa AS "
                                "codigo_empresa\n" KORVA_FROM_PALLETS_ALONE "UNION ALL\n"
    // Boxes without pallet, production date
    KORVA_NO_PALLET_COLUMNS KORVA_FROM_BOXES_NO_PALLET "   AND l.numero_caixa IS NOT NULL AND (:numero_caixa = '0' OR "
                                "l.numero_caixa = :numero_caixa)\n"
                                "   AND :data_producao = 'S'\n"
                                "   AND ifnull(l.data_producao, l.data_impressa) BETWEEN :producao_ini AND "
                                ":producao_fim\n"
                                "UNION ALL\n"
    // Boxes without pallet, label date
    KORVA_NO_PALLET_COLUMNS KORVA_FROM_BOXES_NO_PALLET "   AND l.numero_caixa IS NOT NULL AND (:numero_caixa = '0' OR "
                                "l.numero_caixa = :numero_caixa)\n"
                                "   AND :data_etiqueta = 'S'\n"
                                "   AND l.data_etiqueta BETWEEN :producao_ini AND :producao_fim_dia\n"
                                "               )\n"
                                "         GROUP BY " KORVA_ANALYTIC_GROUP ") X\n"
                                " ORDER BY codigo_camara NULLS LAST, id_endereco_almoxarifado NULLS LAST, id_pallet "
                                "NULLS LAST,\n"
                                "          id_tabela_pcp NULLS LAST, codigo_produto NULLS LAST, numero_caixa NULLS "
                                "LAST";

// One row per pallet, address, chamber, product, sale order and order item, with a box count and
// the span of production dates. DISTINCT comes before the count so that a box repeated by the
// union counts once. COUNT skips NULL ids, so a pallet without boxes shows 0 and a period of ' '.
// The window sum then repeats the pallet's total on each of its rows: groups of 30 and 12 boxes on
// one pallet both show 42. Boxes without a pallet share the id 'SEM PALLET' and thus a single
// total.
const char *const kHandSynthetic =
    KORVA_HEADER_A KORVA_HEADER_ORDEM KORVA_HEADER_ENDERECO KORVA_HEADER_PRODUTO KORVA_HEADER_VALIDA
    "       x.*,\n"
    "       SUM(x.quantidade_caixa) OVER (PARTITION BY x.id_pallet) AS quantidade_caixa_pallet,\n" KORVA_HEADER_ABATE
        KORVA_HEADER_DESTINO "       :p_mix AS p_mix\n"
    "  FROM (SELECT id_pallet, id_endereco_almoxarifado, descricao, codigo_camara, descricao_camara, codigo_produto,\n"
    "               descricao_produto, produto, id_ordem_venda, id_item_tabela_pcp,\n"
    "               CASE WHEN MIN(data_producao) IS NULL THEN ' '\n"
    "                    ELSE ora_to_char(MIN(data_producao)) || ' à ' || ora_to_char(MAX(data_producao)) END AS "
    "periodo_producao,\n"
    "               MIN(data_producao) AS minima_data_producao,\n"
    "               MAX(data_producao) AS maxima_data_producao,\n"
    "               COUNT(id_lote_entrada) AS quantidade_caixa\n"
    "          FROM (SELECT DISTINCT id_pallet, codigo_camara, id_endereco_almoxarifado, descricao, descricao_camara,\n"
    "                       codigo_produto, descricao_produto, produto, id_ordem_venda, data_producao, "
    "id_lote_entrada,\n"
    "                       id_item_tabela_pcp\n"
    "                  FROM (\n"
    // Boxes on pallets
    KORVA_SYNTH_PALLET_COLUMNS "       ifnull(l.data_producao, l.data_impressa) AS data_producao,\n"
    "       l.id_lote_entrada AS id_lote_entrada,\n" KORVA_ADDRESS_COLUMNS
    "       i.id_ordem_venda AS id_ordem_venda,\n"
    "       i.id_item_tabela_pcp AS id_item_tabela_pcp,\n"
    "       l.data_etiqueta AS data_etiqueta\n" KORVA_FROM_BOXES_ON_PALLET("e") KORVA_COMPANY
    "   AND (:id_pallet = 0 OR l.id_pallet = :id_pallet)\n"
    "   AND (:id_tabela_pcp = 0 OR t.id_tabela_pcp = :id_tabela_pcp)\n" KORVA_BOX_FILTERS_ON_PALLET KORVA_PRODUCT_LIST(
        "i.sequencial_produto") "UNION ALL\n"
    // Pallets without boxes
    KORVA_SYNTH_PALLET_COLUMNS "       NULL AS data_producao, NULL AS id_lote_entrada,\n" KORVA_ADDRESS_COLUMNS
                                "       NULL AS id_ordem_venda, NULL AS id_item_tabela_pcp, NULL AS "
                                "data_etiqueta\n" KORVA_FROM_PALLETS_ALONE "UNION ALL\n"
    // Boxes without pallet, production date
    KORVA_SYNTH_NO_PALLET_COLUMNS KORVA_FROM_BOXES_NO_PALLET
                                "   AND (:numero_caixa = '0' OR l.numero_caixa = :numero_caixa)\n"
                                "   AND :data_producao = 'S'\n"
                                "   AND ifnull(l.data_producao, l.data_impressa) BETWEEN :producao_ini AND "
                                ":producao_fim\n"
                                "UNION ALL\n"
    // Boxes without pallet, label date
    KORVA_SYNTH_NO_PALLET_COLUMNS KORVA_FROM_BOXES_NO_PALLET "   AND l.numero_caixa IS NOT NULL AND (:numero_caixa = "
                                "'0' OR l.numero_caixa = :numero_caixa)\n"
                                "   AND :data_etiqueta = 'S'\n"
                                "   AND l.data_etiqueta BETWEEN :producao_ini AND :producao_fim_dia\n"
                                "                       ))\n"
                                "         GROUP BY id_pallet, id_endereco_almoxarifado, descricao, codigo_camara, "
                                "descricao_camara, codigo_produto,\n"
                                "                  descricao_produto, produto, id_ordem_venda, id_item_tabela_pcp) x\n"
                                " ORDER BY x.codigo_camara NULLS LAST, x.id_endereco_almoxarifado NULLS LAST, "
                                "x.id_pallet NULLS LAST,\n"
                                "          x.codigo_produto NULLS LAST, x.id_ordem_venda NULLS LAST";

// ------------------------------------------------------------------ running them

namespace {

// The time of day is dropped, so two bounds on the same day print alike.
QString dayText(DateTime d)
{
    return d.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// With on false the two dates are not read, which lets callers pass empty ones.
QString rangeText(bool on, DateTime from, DateTime to)
{
    return on ? dayText(from) + QStringLiteral(" à ") + dayText(to) : QStringLiteral("Todas");
}

// Puts the bound at the last second of its day, whatever time it had: 45000.75 becomes
// 45000.99999. The missing 0.00001 day is 0.864 s, so 23:59:59 is still inside and the next
// midnight is not.
double endOfDay(DateTime d)
{
    return std::floor(d.days()) + 0.99999;
}

} // namespace

// Keys are upper-cased, whatever case they are written in below. Unlike run(), this passes the
// date bounds as they stand, with no end-of-day step, and names the address
// ID_ENDERECO_ALMOXARIFADO instead of :endereco. The user name is not among the values.
db::ParamValues oracleParams(const ReportFilters &f)
{
    db::ParamValues p;
    auto num = [&](const char *n, double v) { p[QString::fromLatin1(n).toUpper()] = Variant::fromDouble(v); };
    auto text = [&](const char *n, const QString &v) { p[QString::fromLatin1(n).toUpper()] = Variant::fromString(v); };
    // An absent date still gets an entry, with a NULL value, so the set of names is the same
    // whatever filters are on.
    auto date = [&](const char *n, std::optional<DateTime> v) {
        p[QString::fromLatin1(n).toUpper()] = v ? Variant::fromDateTime(*v) : Variant::null();
    };
    auto flag = [](bool on) { return on ? QStringLiteral("S") : QStringLiteral("N"); };
    // Production and label date share one pair of bounds; the two flags below tell which column
    // the pair applies to, and at most one of them is 'S'.
    const bool dates = f.data != ReportFilters::Dates::None;
    num("codigo_empresa", f.codigoEmpresa);
    num("id_pallet", f.idPallet);
    num("codigo_camara", f.codigoCamara);
    num("id_tabela_pcp", f.idTabelaPcp);
    text("codigo_produto", f.codigoProduto);
    text("numero_caixa", f.numeroCaixa);
    num("ID_ENDERECO_ALMOXARIFADO", f.endereco);
    date("data_producao_ini", dates ? std::optional(f.producaoIni) : std::nullopt);
    date("data_producao_fim", dates ? std::optional(f.producaoFim) : std::nullopt);
    date("data_alocacao_ini", f.alocacao ? std::optional(f.alocacao->first) : std::nullopt);
    date("data_alocacao_fim", f.alocacao ? std::optional(f.alocacao->second) : std::nullopt);
    text("data_producao", flag(f.data == ReportFilters::Dates::Producao));
    text("data_etiqueta", flag(f.data == ReportFilters::Dates::Etiqueta));
    text("data_alocacao", flag(f.alocacao.has_value()));
    num("valida_palletizacao", f.validaPalletizacao ? 1 : 0);
    text("data_abate", flag(f.abate.has_value()));
    date("data_abate_ini", f.abate ? std::optional(f.abate->first) : std::nullopt);
    date("data_abate_fim", f.abate ? std::optional(f.abate->second) : std::nullopt);
    num("codigo_pais", f.codigoPais);
    text("cabecalho_mix", f.cabecalhoMix);
    return p;
}

// The length -1 makes SQLite read up to the terminating NUL, and the persistent flag tells it that
// the statement will be kept and reused. On failure SQLite leaves the statement null, so throwing
// here leaks nothing although the destructor will not run. The connection is borrowed and has to
// outlive this object.
HandWrittenQuery::HandWrittenQuery(sqlite3 *db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("hand-written query: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

// Must run before the connection is closed: sqlite3_close() refuses while a prepared statement is
// still open.
HandWrittenQuery::~HandWrittenQuery()
{
    sqlite3_finalize(m_st);
}

// Binds the filters, reads the whole result into memory and returns it, so the rows do not depend
// on the statement afterwards. The binds share one statement, so two runs on the same object must
// not overlap.
std::unique_ptr<db::RowSet> HandWrittenQuery::run(const ReportFilters &f, const QString &user)
{
    // Resetting first matters after a run that threw, which leaves the statement where it stopped;
    // SQLite refuses binds on a statement in mid-run. A reset keeps the old bindings, so they are
    // cleared separately, or the dates of an earlier run would stay in place when this one has
    // none.
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
    const bool dates = f.data != ReportFilters::Dates::None;
    bindInt(":codigo_empresa", f.codigoEmpresa);
    bindInt(":id_pallet", f.idPallet);
    bindInt(":codigo_camara", f.codigoCamara);
    bindInt(":id_tabela_pcp", f.idTabelaPcp);
    bindInt(":endereco", f.endereco);
    bindInt(":codigo_pais", f.codigoPais);
    bindInt(":valida_palletizacao", f.validaPalletizacao ? 1 : 0);
    bindText(":codigo_produto", f.codigoProduto);
    bindText(":numero_caixa", f.numeroCaixa);
    bindText(":data_producao", f.data == ReportFilters::Dates::Producao ? QStringLiteral("S") : QStringLiteral("N"));
    bindText(":data_etiqueta", f.data == ReportFilters::Dates::Etiqueta ? QStringLiteral("S") : QStringLiteral("N"));
    bindText(":data_alocacao", f.alocacao ? QStringLiteral("S") : QStringLiteral("N"));
    bindText(":data_abate", f.abate ? QStringLiteral("S") : QStringLiteral("N"));
    // Bounds not bound here stay NULL, which is harmless because the matching flag is 'N'.
    if (dates) {
        bindDate(":producao_ini", f.producaoIni.days());
        bindDate(":producao_fim", f.producaoFim.days());
        // Both forms of the end are needed: the production date is tested against the bound as
        // given, the label date against the end of its day.
        bindDate(":producao_fim_dia", endOfDay(f.producaoFim));
    }
    if (f.alocacao) {
        bindDate(":alocacao_ini", f.alocacao->first.days());
        bindDate(":alocacao_fim_dia", endOfDay(f.alocacao->second));
    }
    if (f.abate) {
        bindDate(":abate_ini", f.abate->first.days());
        bindDate(":abate_fim_dia", endOfDay(f.abate->second));
    }
    bindText(":usuario", user);
    // The caption shows the range for a label-date filter as well, since both kinds use the same
    // bounds.
    bindText(":p_data_producao", rangeText(dates, f.producaoIni, f.producaoFim));
    bindText(":p_data_alocacao",
             f.alocacao ? rangeText(true, f.alocacao->first, f.alocacao->second) : rangeText(false, {}, {}));
    bindText(":p_data_abate", f.abate ? rangeText(true, f.abate->first, f.abate->second) : rangeText(false, {}, {}));
    bindText(":p_mix", f.cabecalhoMix);

    const int n = sqlite3_column_count(m_st);
    std::vector<db::ColumnInfo> cols(static_cast<size_t>(n));
    // sameRows() does not compare column names; it only quotes those of its first argument when it
    // reports a difference.
    for (int i = 0; i < n; ++i)
        cols[static_cast<size_t>(i)].name = QString::fromUtf8(sqlite3_column_name(m_st, i)).toUpper();
    auto rows = std::make_unique<db::RowSet>(std::move(cols));
    int rc;
    while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
        rows->beginRow();
        for (int i = 0; i < n; ++i) {
            // SQLite types each cell and not the column, so the type is asked for on each row: one
            // column can hold a number in one row and NULL or text in the next.
            switch (sqlite3_column_type(m_st, i)) {
            case SQLITE_NULL: rows->appendNull(); break;
            // Integers are stored as doubles, which is exact up to 2^53. It also makes 5 and 5.0
            // the same kind of value for the comparison.
            case SQLITE_INTEGER: rows->appendDouble(static_cast<double>(sqlite3_column_int64(m_st, i))); break;
            case SQLITE_FLOAT: rows->appendDouble(sqlite3_column_double(m_st, i)); break;
            case SQLITE_TEXT:
                rows->appendTextUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_st, i)),
                                     sqlite3_column_bytes(m_st, i));
                break;
            // What remains is a blob, the form in which bindDate() writes dates. Bytes that the
            // codec accepts become a date; others are kept as raw bytes.
            default: {
                const void *b = sqlite3_column_blob(m_st, i);
                const int size = sqlite3_column_bytes(m_st, i);
                if (auto d = oracle::datecodec::decode(b, size)) rows->appendDate(*d);
                else rows->appendBytes(QByteArray(static_cast<const char *>(b), size));
            }
            }
        }
    }
    // The loop also ends on an error, and only SQLITE_DONE means the result is complete. Throwing
    // discards the rows read so far, so a partial result is never returned.
    if (rc != SQLITE_DONE)
        throw EDatabaseError(QStringLiteral("hand-written query: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    sqlite3_reset(m_st);
    return rows;
}

// A fraction is cut toward zero by the cast. Index 0 means that the text has no such parameter, in
// which case the bind is skipped; a misspelt name therefore goes unnoticed and leaves its
// parameter NULL.
void HandWrittenQuery::bindInt(const char *name, double v)
{
    if (int i = sqlite3_bind_parameter_index(m_st, name)) sqlite3_bind_int64(m_st, i, static_cast<sqlite3_int64>(v));
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the UTF-8 buffer dies
// when this returns. An empty string is bound as empty text, not as NULL.
void HandWrittenQuery::bindText(const char *name, const QString &v)
{
    const QByteArray u = v.toUtf8();
    if (int i = sqlite3_bind_parameter_index(m_st, name))
        sqlite3_bind_text(m_st, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

// Dates travel as blobs, which SQLite compares byte by byte. The BETWEEN filters thus depend on an
// encoding whose byte order follows time, and on columns stored in the same encoding. The buffer
// is on the stack, so the copy is needed here too.
void HandWrittenQuery::bindDate(const char *name, double days)
{
    unsigned char buf[oracle::datecodec::kSize];
    oracle::datecodec::encode(days, buf);
    if (int i = sqlite3_bind_parameter_index(m_st, name)) sqlite3_bind_blob(m_st, i, buf, sizeof buf, SQLITE_TRANSIENT);
}

// Compares by position and stops at the first difference, described in *why with row and column
// counted from 1. The pointer is written without a null check on a difference and left alone when
// the rows agree.
bool sameRows(const db::RowSet &a, const db::RowSet &b, QString *why)
{
    if (a.rowCount() != b.rowCount()) {
        *why = QStringLiteral("%1 rows against %2").arg(a.rowCount()).arg(b.rowCount());
        return false;
    }
    if (a.columnCount() != b.columnCount()) {
        *why = QStringLiteral("%1 columns against %2").arg(a.columnCount()).arg(b.columnCount());
        return false;
    }
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.columnCount(); ++c) {
            // The order of the tests matters. NULL and the empty string count as equal, as Oracle
            // does not tell them apart, and a missing value never equals a present one. Numbers
            // may differ by less than 1e-9, so 0.1 + 0.2 matches 0.3; the tolerance is absolute,
            // and near 1e9, where neighbouring doubles lie about 1e-7 apart, it amounts to exact
            // equality. Dates must match exactly, and mixed types are compared as text.
            const Variant x = a.value(r, c), y = b.value(r, c);
            bool same;
            if (x.isNullOrEmpty() || y.isNullOrEmpty()) same = x.isNullOrEmpty() == y.isNullOrEmpty();
            else if (x.isNumeric() && y.isNumeric()) same = std::abs(x.toDouble() - y.toDouble()) < 1e-9;
            else if (x.isDate() && y.isDate()) same = x.rawDouble() == y.rawDouble();
            else same = x.toString() == y.toString();
            if (!same) {
                *why = QStringLiteral("row %1 column %2 (%3): %4 against %5")
                           .arg(r + 1)
                           .arg(c + 1)
                           .arg(a.columns()[static_cast<size_t>(c)].name, x.debugString(), y.debugString());
                return false;
            }
        }
    return true;
}

// ORDER BY leaves rows with equal keys in no fixed order: in kHandSynthetic, two order items of
// the same pallet, product and sale order tie, as the item is not a sort key. When the strict
// comparison fails, both sides are therefore turned into one text per row, sorted and compared,
// and row order plays no part. Duplicates still count, because the lists keep them. This second
// pass has no 1e-9 tolerance: cells must give the same debug text. If it fails as well, *why keeps
// the difference found by sameRows(); if it succeeds, *why holds a remark although the result is
// true.
bool sameRowsAnyTieOrder(const db::RowSet &a, const db::RowSet &b, QString *why)
{
    if (sameRows(a, b, why)) return true;
    const auto texts = [](const db::RowSet &rows) {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows.columnCount(); ++c) cells << rows.value(r, c).debugString();
            // A control character as separator keeps cell borders apart: "ab" and "c" do not join
            // to the same text as "a" and "bc".
            out << cells.join(QChar(31));
        }
        out.sort();
        return out;
    };
    if (texts(a) != texts(b)) return false;
    *why = QStringLiteral(" (the same rows, ties in another order)");
    return true;
}

} // namespace korva::bench
