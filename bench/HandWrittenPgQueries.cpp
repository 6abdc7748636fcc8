/*
 * Holds two PostgreSQL report statements and the class that prepares one of them on a libpq
 * connection and reads its result into a db::RowSet. Both statements take the same 25 parameters,
 * so one run() can serve either. The constructor prepares the text under a name; run() turns the
 * filters into text parameters, executes by that name and converts each column by its server type.
 * Both statements also read the session's table pg_temp.korva__clausula_in, which must exist on
 * the connection before the prepare and hold its rows for key 4 before the run.
 */
#include "HandWrittenPgQueries.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include <QDateTime>
#include <cmath>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

namespace korva::bench {

// Parameters: $1 codigo_empresa, $2 id_pallet, $3 codigo_camara, $4 id_tabela_pcp, $5 endereco,
// $6 codigo_pais, $7 valida_palletizacao, $8 codigo_produto, $9 numero_caixa, $10-$13 the flags
// data_producao, data_etiqueta, data_alocacao, data_abate (S/N), $14-$20 the dates producao_ini,
// producao_fim, producao_fim_dia, alocacao_ini, alocacao_fim_dia, abate_ini, abate_fim_dia, $21 the
// user, $22-$24 the header's periods (production, allocation, slaughter), $25 the mix's header.
const char *const kPgHandAnalytic = R"SQL(SELECT $21::text AS p_usuario,
       CASE WHEN $1::numeric = 0 THEN 'Todas' ELSE (SELECT y."CODIGO_EMPRESA" || ' - ' || y."RAZAO_SOCIAL"
            FROM korva_fis.empresa y WHERE y."CODIGO_EMPRESA" = $1::numeric) END AS p_empresa,
       CASE WHEN $2::numeric = 0 THEN 'Todos' ELSE CAST($2::numeric AS TEXT) END AS p_pallet,
       CASE WHEN $3::numeric = 0 THEN 'Todos' ELSE CAST($3::numeric AS TEXT) END AS p_camara,
       CASE WHEN $5::numeric = 0 THEN 'Todos' ELSE CAST($5::numeric AS TEXT) END AS p_id_endereco_almoxarifado,
       CASE WHEN $4::numeric = 0 THEN 'Todas' ELSE CAST($4::numeric AS TEXT) END AS p_ordem_producao,
       CASE WHEN $8::text = '0' THEN 'Todos' ELSE (SELECT y."CODIGO_PRODUTO" || ' - ' || y."DESCRICAO"
            FROM korva_ven.produto y WHERE y."CODIGO_PRODUTO" = $8::text) END AS p_produto,
       $22::text AS p_data_producao,
       $23::text AS p_data_alocacao,
       $24::text AS p_data_abate,
       CASE WHEN $6::numeric = 0 THEN 'Todos' ELSE (SELECT "CODIGO_PAIS" || ' - ' || "DESCRICAO"
            FROM korva_fis.pais WHERE "CODIGO_PAIS" = $6::numeric) END AS p_destino,
       $25::text AS p_mix,
       CASE $7::numeric WHEN 0 THEN 'Todas' WHEN 1 THEN 'Linhas Palletizadas' END AS p_valida_palletizacao,
       X.*,
       CASE WHEN X.rastreabilidade IS NULL
            THEN CASE WHEN X.data_abate IS NULL THEN NULL
                      ELSE korva_pcp.pkg_parametros__formata_cod_rastreabilidade(X.codigo_empresa, X.codigo_sif, X.data_abate) END
            ELSE korva_pcp.pkg_parametros__reformata_cod_rastreabilidade(X.codigo_empresa, X.rastreabilidade) END AS codigo_rastreabilidade
  FROM (SELECT id_pallet, data_alocacao, usuario_alocacao, codigo_camara, descricao_camara, id_tabela_pcp,
       descricao_tabela_pcp, codigo_produto, descricao_produto, produto, numero_caixa, data_producao, quantidade,
       peso_liquido, peso_bruto, quantidade_caixa, id_endereco_almoxarifado, descricao, data_abate, codigo_sif,
       id_ordem_venda, rastreabilidade, data_etiqueta, codigo_empresa
          FROM (
SELECT CAST(pa."ID_PALLET" AS TEXT) AS id_pallet,
       pa."DATA_ALOCACAO" AS data_alocacao,
       pa."USUARIO_ALOCACAO" AS usuario_alocacao,
       c."CODIGO_CAMARA" AS codigo_camara,
       coalesce(CAST(c."CODIGO_CAMARA" AS TEXT), '') || '-' || coalesce(c."DESCRICAO", '') AS descricao_camara,
       t."ID_TABELA_PCP" AS id_tabela_pcp,
       CASE WHEN t."DESCRICAO" IS NULL THEN 'SEM O.P.' ELSE t."ID_TABELA_PCP" || '-' || t."DESCRICAO" END AS descricao_tabela_pcp,
       p."CODIGO_PRODUTO" AS codigo_produto,
       p."DESCRICAO" AS descricao_produto,
       CASE WHEN p."CODIGO_PRODUTO" IS NULL THEN ' ' ELSE p."CODIGO_PRODUTO" || '-' || p."DESCRICAO" END AS produto,
       l."NUMERO_CAIXA" AS numero_caixa,
       coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") AS data_producao,
       l."QUANTIDADE" AS quantidade,
       l."PESO" AS peso_liquido,
       l."PESO" + l."TARA_TOTAL" AS peso_bruto,
       1 AS quantidade_caixa,
       coalesce(e."ID_ENDERECO_ALMOXARIFADO", 0) AS id_endereco_almoxarifado,
       coalesce(e."DESCRICAO", 'Sem Endereçamento do Almoxarifado') AS descricao,
       l."DATA_ABATE" AS data_abate,
       l."CODIGO_SIF" AS codigo_sif,
       i."ID_ORDEM_VENDA" AS id_ordem_venda,
       i."RASTREABILIDADE" AS rastreabilidade,
       l."DATA_ETIQUETA" AS data_etiqueta,
       coalesce(i."CODIGO_EMPRESA", t."CODIGO_EMPRESA") AS codigo_empresa
  FROM korva_pcp.lote_entrada l
  JOIN korva_pcp.pallet pa ON pa."ID_PALLET" = l."ID_PALLET"
  JOIN korva_pcp.item_tabela_pcp i ON i."ID_ITEM_TABELA_PCP" = l."ID_ITEM_TABELA_PCP"
  LEFT JOIN korva_ven.produto p ON p."SEQUENCIAL_PRODUTO" = l."SEQUENCIAL_PRODUTO"
  LEFT JOIN korva_ven.linha lh ON lh."SEQUENCIAL_LINHA" = p."SEQUENCIAL_LINHA"
  LEFT JOIN korva_mat.endereco_almoxarifado e ON e."ID_ENDERECO_ALMOXARIFADO" = pa."ID_ENDERECO_ALMOXARIFADO"
  LEFT JOIN korva_mat.almoxarifado al ON al."CODIGO_ALMOXARIFADO" = l."CODIGO_ALMOXARIFADO"
  LEFT JOIN korva_pcp.tabela_pcp t ON t."ID_TABELA_PCP" = l."ID_TABELA_PCP"
  LEFT JOIN korva_mat.camara c ON c."ID_CAMARA" = pa."ID_CAMARA"
  LEFT JOIN korva_ven.ordem_venda ov ON ov."ID_ORDEM_VENDA" = i."ID_ORDEM_VENDA"
  LEFT JOIN korva_fis.pais pais ON pais."ID_PAIS" = ov."PAIS_DESTINO"
 WHERE l."EXPEDIDO" = 0 AND l."CANCELADO" = 0
   AND (al."CODIGO_EMPRESA" IS NULL OR $1::numeric = 0 OR al."CODIGO_EMPRESA" = $1::numeric)
   AND ($2::numeric = 0 OR pa."ID_PALLET" = $2::numeric)
   AND ($4::numeric = 0 OR l."ID_TABELA_PCP" = $4::numeric)
   AND ($3::numeric = 0 OR c."CODIGO_CAMARA" = $3::numeric)
   AND ($8::text = '0' OR p."CODIGO_PRODUTO" = $8::text)
   AND ($9::text = '0' OR l."NUMERO_CAIXA" = $9::text)
   AND ($10::text = 'N' OR coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") BETWEEN $14::timestamp AND $15::timestamp)
   AND ($11::text = 'N' OR l."DATA_ETIQUETA" BETWEEN $14::timestamp AND $16::timestamp)
   AND ($12::text = 'N' OR pa."DATA_ALOCACAO" BETWEEN $17::timestamp AND $18::timestamp)
   AND ($13::text = 'N' OR l."DATA_ABATE" BETWEEN $19::timestamp AND $20::timestamp)
   AND ($7::numeric = 0 OR lh."VALIDA_PALLETIZACAO_EXPEDICAO" = 1)
   AND ($5::numeric = 0 OR coalesce(e."BUSCA", e."ID_ENDERECO_ALMOXARIFADO") = $5::numeric)
   AND ($6::numeric = 0 OR pais."CODIGO_PAIS" = $6::numeric)
   AND i."SEQUENCIAL_PRODUTO" IS NOT NULL
   AND (EXISTS (SELECT 1 FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4 AND "NUMERO" = 0)
        OR i."SEQUENCIAL_PRODUTO" IN (SELECT "NUMERO" FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4))
UNION ALL
SELECT CAST(pa."ID_PALLET" AS TEXT) AS id_pallet,
       pa."DATA_ALOCACAO" AS data_alocacao,
       pa."USUARIO_ALOCACAO" AS usuario_alocacao,
       c."CODIGO_CAMARA" AS codigo_camara,
       coalesce(CAST(c."CODIGO_CAMARA" AS TEXT), '') || '-' || coalesce(c."DESCRICAO", '') AS descricao_camara,
       NULL AS id_tabela_pcp, 'Pallet sem Etiquetas Alocadas' AS descricao_tabela_pcp,
       p."CODIGO_PRODUTO" AS codigo_produto,
       p."DESCRICAO" AS descricao_produto,
       CASE WHEN p."CODIGO_PRODUTO" IS NULL THEN ' ' ELSE p."CODIGO_PRODUTO" || '-' || p."DESCRICAO" END AS produto,
       NULL AS numero_caixa, NULL AS data_producao, 0 AS quantidade, 0 AS peso_liquido, 0 AS peso_bruto,
       0 AS quantidade_caixa,
       coalesce(e."ID_ENDERECO_ALMOXARIFADO", 0) AS id_endereco_almoxarifado,
       coalesce(e."DESCRICAO", 'Sem Endereçamento do Almoxarifado') AS descricao,
       NULL AS data_abate, NULL AS codigo_sif, NULL AS id_ordem_venda, NULL AS rastreabilidade,
       NULL AS data_etiqueta, al."CODIGO_EMPRESA" AS codigo_empresa
  FROM korva_pcp.pallet pa
  LEFT JOIN korva_ven.produto p ON p."SEQUENCIAL_PRODUTO" = pa."SEQUENCIAL_PRODUTO"
  LEFT JOIN korva_mat.camara c ON c."ID_CAMARA" = pa."ID_CAMARA"
  LEFT JOIN korva_mat.endereco_almoxarifado e ON e."ID_ENDERECO_ALMOXARIFADO" = pa."ID_ENDERECO_ALMOXARIFADO"
  LEFT JOIN korva_mat.almoxarifado al ON al."CODIGO_ALMOXARIFADO" = e."CODIGO_ALMOXARIFADO"
 WHERE ($2::numeric > 0 OR $5::numeric > 0)
   AND (al."CODIGO_EMPRESA" IS NULL OR $1::numeric = 0 OR al."CODIGO_EMPRESA" = $1::numeric)
   AND ($2::numeric = 0 OR pa."ID_PALLET" = $2::numeric)
   AND ($3::numeric = 0 OR c."CODIGO_CAMARA" = $3::numeric)
   AND ($8::text = '0' OR p."CODIGO_PRODUTO" = $8::text)
   AND ($5::numeric = 0 OR coalesce(e."BUSCA", e."ID_ENDERECO_ALMOXARIFADO") = $5::numeric)
   AND p."SEQUENCIAL_PRODUTO" IS NOT NULL
   AND (EXISTS (SELECT 1 FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4 AND "NUMERO" = 0)
        OR p."SEQUENCIAL_PRODUTO" IN (SELECT "NUMERO" FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4))
   AND NOT EXISTS (SELECT 1 FROM korva_pcp.lote_entrada l WHERE l."ID_PALLET" = pa."ID_PALLET")
UNION ALL
SELECT 'SEM PALLET' AS id_pallet, NULL AS data_alocacao, NULL AS usuario_alocacao, NULL AS codigo_camara,
       'SEM CAMARA' AS descricao_camara,
       t."ID_TABELA_PCP" AS id_tabela_pcp,
       CASE WHEN t."DESCRICAO" IS NULL THEN 'SEM O.P.' ELSE t."ID_TABELA_PCP" || '-' || t."DESCRICAO" END AS descricao_tabela_pcp,
       p."CODIGO_PRODUTO" AS codigo_produto,
       p."DESCRICAO" AS descricao_produto,
       CASE WHEN p."CODIGO_PRODUTO" IS NULL THEN ' ' ELSE p."CODIGO_PRODUTO" || '-' || p."DESCRICAO" END AS produto,
       l."NUMERO_CAIXA" AS numero_caixa,
       coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") AS data_producao,
       l."QUANTIDADE" AS quantidade,
       l."PESO" AS peso_liquido,
       l."PESO" + l."TARA_TOTAL" AS peso_bruto,
       1 AS quantidade_caixa,
       0 AS id_endereco_almoxarifado,
       'Sem Endereçamento do Almoxarifado ' AS descricao,
       l."DATA_ABATE" AS data_abate,
       l."CODIGO_SIF" AS codigo_sif,
       i."ID_ORDEM_VENDA" AS id_ordem_venda,
       i."RASTREABILIDADE" AS rastreabilidade,
       l."DATA_ETIQUETA" AS data_etiqueta,
       coalesce(i."CODIGO_EMPRESA", t."CODIGO_EMPRESA") AS codigo_empresa
  FROM korva_pcp.lote_entrada l
  JOIN korva_pcp.tabela_pcp t ON t."ID_TABELA_PCP" = l."ID_TABELA_PCP"
  JOIN korva_ven.produto p ON p."SEQUENCIAL_PRODUTO" = l."SEQUENCIAL_PRODUTO"
  JOIN korva_mat.almoxarifado al ON al."CODIGO_ALMOXARIFADO" = l."CODIGO_ALMOXARIFADO"
  JOIN korva_pcp.item_tabela_pcp i ON i."ID_ITEM_TABELA_PCP" = l."ID_ITEM_TABELA_PCP"
  LEFT JOIN korva_ven.linha lh ON lh."SEQUENCIAL_LINHA" = p."SEQUENCIAL_LINHA"
  LEFT JOIN korva_ven.ordem_venda ov ON ov."ID_ORDEM_VENDA" = i."ID_ORDEM_VENDA"
  LEFT JOIN korva_fis.pais pais ON pais."ID_PAIS" = ov."PAIS_DESTINO"
 WHERE $2::numeric = 0 AND l."ID_PALLET" IS NULL AND l."EXPEDIDO" = 0 AND l."CANCELADO" = 0
   AND (al."CODIGO_EMPRESA" IS NULL OR $1::numeric = 0 OR al."CODIGO_EMPRESA" = $1::numeric)
   AND ($8::text = '0' OR p."CODIGO_PRODUTO" = $8::text)
   AND ($4::numeric = 0 OR l."ID_TABELA_PCP" = $4::numeric)
   AND ($13::text = 'N' OR l."DATA_ABATE" BETWEEN $19::timestamp AND $20::timestamp)
   AND ($7::numeric = 0 OR lh."VALIDA_PALLETIZACAO_EXPEDICAO" = 1)
   AND ($6::numeric = 0 OR pais."CODIGO_PAIS" = $6::numeric)
   AND i."SEQUENCIAL_PRODUTO" IS NOT NULL
   AND (EXISTS (SELECT 1 FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4 AND "NUMERO" = 0)
        OR i."SEQUENCIAL_PRODUTO" IN (SELECT "NUMERO" FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4))
   AND l."NUMERO_CAIXA" IS NOT NULL AND ($9::text = '0' OR l."NUMERO_CAIXA" = $9::text)
   AND $10::text = 'S'
   AND coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") BETWEEN $14::timestamp AND $15::timestamp
UNION ALL
SELECT 'SEM PALLET' AS id_pallet, NULL AS data_alocacao, NULL AS usuario_alocacao, NULL AS codigo_camara,
       'SEM CAMARA' AS descricao_camara,
       t."ID_TABELA_PCP" AS id_tabela_pcp,
       CASE WHEN t."DESCRICAO" IS NULL THEN 'SEM O.P.' ELSE t."ID_TABELA_PCP" || '-' || t."DESCRICAO" END AS descricao_tabela_pcp,
       p."CODIGO_PRODUTO" AS codigo_produto,
       p."DESCRICAO" AS descricao_produto,
       CASE WHEN p."CODIGO_PRODUTO" IS NULL THEN ' ' ELSE p."CODIGO_PRODUTO" || '-' || p."DESCRICAO" END AS produto,
       l."NUMERO_CAIXA" AS numero_caixa,
       coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") AS data_producao,
       l."QUANTIDADE" AS quantidade,
       l."PESO" AS peso_liquido,
       l."PESO" + l."TARA_TOTAL" AS peso_bruto,
       1 AS quantidade_caixa,
       0 AS id_endereco_almoxarifado,
       'Sem Endereçamento do Almoxarifado ' AS descricao,
       l."DATA_ABATE" AS data_abate,
       l."CODIGO_SIF" AS codigo_sif,
       i."ID_ORDEM_VENDA" AS id_ordem_venda,
       i."RASTREABILIDADE" AS rastreabilidade,
       l."DATA_ETIQUETA" AS data_etiqueta,
       coalesce(i."CODIGO_EMPRESA", t."CODIGO_EMPRESA") AS codigo_empresa
  FROM korva_pcp.lote_entrada l
  JOIN korva_pcp.tabela_pcp t ON t."ID_TABELA_PCP" = l."ID_TABELA_PCP"
  JOIN korva_ven.produto p ON p."SEQUENCIAL_PRODUTO" = l."SEQUENCIAL_PRODUTO"
  JOIN korva_mat.almoxarifado al ON al."CODIGO_ALMOXARIFADO" = l."CODIGO_ALMOXARIFADO"
  JOIN korva_pcp.item_tabela_pcp i ON i."ID_ITEM_TABELA_PCP" = l."ID_ITEM_TABELA_PCP"
  LEFT JOIN korva_ven.linha lh ON lh."SEQUENCIAL_LINHA" = p."SEQUENCIAL_LINHA"
  LEFT JOIN korva_ven.ordem_venda ov ON ov."ID_ORDEM_VENDA" = i."ID_ORDEM_VENDA"
  LEFT JOIN korva_fis.pais pais ON pais."ID_PAIS" = ov."PAIS_DESTINO"
 WHERE $2::numeric = 0 AND l."ID_PALLET" IS NULL AND l."EXPEDIDO" = 0 AND l."CANCELADO" = 0
   AND (al."CODIGO_EMPRESA" IS NULL OR $1::numeric = 0 OR al."CODIGO_EMPRESA" = $1::numeric)
   AND ($8::text = '0' OR p."CODIGO_PRODUTO" = $8::text)
   AND ($4::numeric = 0 OR l."ID_TABELA_PCP" = $4::numeric)
   AND ($13::text = 'N' OR l."DATA_ABATE" BETWEEN $19::timestamp AND $20::timestamp)
   AND ($7::numeric = 0 OR lh."VALIDA_PALLETIZACAO_EXPEDICAO" = 1)
   AND ($6::numeric = 0 OR pais."CODIGO_PAIS" = $6::numeric)
   AND i."SEQUENCIAL_PRODUTO" IS NOT NULL
   AND (EXISTS (SELECT 1 FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4 AND "NUMERO" = 0)
        OR i."SEQUENCIAL_PRODUTO" IN (SELECT "NUMERO" FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4))
   AND l."NUMERO_CAIXA" IS NOT NULL AND ($9::text = '0' OR l."NUMERO_CAIXA" = $9::text)
   AND $11::text = 'S'
   AND l."DATA_ETIQUETA" BETWEEN $14::timestamp AND $16::timestamp
               ) u
         GROUP BY id_pallet, data_alocacao, usuario_alocacao, codigo_camara, descricao_camara, id_tabela_pcp,
       descricao_tabela_pcp, codigo_produto, descricao_produto, produto, numero_caixa, data_producao, quantidade,
       peso_liquido, peso_bruto, quantidade_caixa, id_endereco_almoxarifado, descricao, data_abate, codigo_sif,
       id_ordem_venda, rastreabilidade, data_etiqueta, codigo_empresa) X
 ORDER BY codigo_camara NULLS LAST, id_endereco_almoxarifado NULLS LAST, id_pallet NULLS LAST,
          id_tabela_pcp NULLS LAST, codigo_produto NULLS LAST, numero_caixa NULLS LAST)SQL";

// Counts boxes per pallet, address, chamber, product, sales order and plan item, where the
// analytic statement lists the boxes themselves. DISTINCT runs before the grouping and keeps
// id_lote_entrada, so two boxes of the same day still count as two. COUNT(id_lote_entrada) skips
// nulls, so a pallet without boxes comes out with 0 and a blank period. The window SUM then adds
// up the groups of one id_pallet: groups of 30 and 12 boxes both show 42. Boxes without a pallet
// share the id 'SEM PALLET' and therefore one total.
const char *const kPgHandSynthetic = R"SQL(SELECT $21::text AS p_usuario,
       CASE WHEN $1::numeric = 0 THEN 'Todas' ELSE (SELECT y."CODIGO_EMPRESA" || ' - ' || y."RAZAO_SOCIAL"
            FROM korva_fis.empresa y WHERE y."CODIGO_EMPRESA" = $1::numeric) END AS p_empresa,
       CASE WHEN $2::numeric = 0 THEN 'Todos' ELSE CAST($2::numeric AS TEXT) END AS p_pallet,
       CASE WHEN $3::numeric = 0 THEN 'Todos' ELSE CAST($3::numeric AS TEXT) END AS p_camara,
       CASE WHEN $4::numeric = 0 THEN 'Todas' ELSE CAST($4::numeric AS TEXT) END AS p_ordem_producao,
       CASE WHEN $5::numeric = 0 THEN 'Todos' ELSE CAST($5::numeric AS TEXT) END AS p_id_endereco_almoxarifado,
       CASE WHEN $8::text = '0' THEN 'Todos' ELSE (SELECT y."CODIGO_PRODUTO" || ' - ' || y."DESCRICAO"
            FROM korva_ven.produto y WHERE y."CODIGO_PRODUTO" = $8::text) END AS p_produto,
       $22::text AS p_data_producao,
       $23::text AS p_data_alocacao,
       CASE $7::numeric WHEN 0 THEN 'Todas' WHEN 1 THEN 'Linhas Palletizadas' END AS p_valida_palletizacao,
       x.*,
       SUM(x.quantidade_caixa) OVER (PARTITION BY x.id_pallet) AS quantidade_caixa_pallet,
       $24::text AS p_data_abate,
       CASE WHEN $6::numeric = 0 THEN 'Todos' ELSE (SELECT "CODIGO_PAIS" || ' - ' || "DESCRICAO"
            FROM korva_fis.pais WHERE "CODIGO_PAIS" = $6::numeric) END AS p_destino,
       $25::text AS p_mix
  FROM (SELECT id_pallet, id_endereco_almoxarifado, descricao, codigo_camara, descricao_camara, codigo_produto,
               descricao_produto, produto, id_ordem_venda, id_item_tabela_pcp,
               CASE WHEN MIN(data_producao) IS NULL THEN ' '
                    ELSE to_char(MIN(data_producao), 'DD/MM/YYYY') || ' à ' || to_char(MAX(data_producao), 'DD/MM/YYYY') END AS periodo_producao,
               MIN(data_producao) AS minima_data_producao,
               MAX(data_producao) AS maxima_data_producao,
               COUNT(id_lote_entrada) AS quantidade_caixa
          FROM (SELECT DISTINCT id_pallet, codigo_camara, id_endereco_almoxarifado, descricao, descricao_camara,
                       codigo_produto, descricao_produto, produto, id_ordem_venda, data_producao, id_lote_entrada,
                       id_item_tabela_pcp
                  FROM (
SELECT CAST(pa."ID_PALLET" AS TEXT) AS id_pallet,
       c."CODIGO_CAMARA" AS codigo_camara,
       coalesce(CAST(c."CODIGO_CAMARA" AS TEXT), '') || '-' || coalesce(c."DESCRICAO", '') AS descricao_camara,
       p."CODIGO_PRODUTO" AS codigo_produto,
       p."DESCRICAO" AS descricao_produto,
       CASE WHEN p."CODIGO_PRODUTO" IS NULL THEN ' ' ELSE p."CODIGO_PRODUTO" || '-' || p."DESCRICAO" END AS produto,
       coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") AS data_producao,
       l."ID_LOTE_ENTRADA" AS id_lote_entrada,
       coalesce(e."ID_ENDERECO_ALMOXARIFADO", 0) AS id_endereco_almoxarifado,
       coalesce(e."DESCRICAO", 'Sem Endereçamento do Almoxarifado') AS descricao,
       i."ID_ORDEM_VENDA" AS id_ordem_venda,
       i."ID_ITEM_TABELA_PCP" AS id_item_tabela_pcp,
       l."DATA_ETIQUETA" AS data_etiqueta
  FROM korva_pcp.lote_entrada l
  JOIN korva_pcp.pallet pa ON pa."ID_PALLET" = l."ID_PALLET"
  JOIN korva_pcp.item_tabela_pcp i ON i."ID_ITEM_TABELA_PCP" = l."ID_ITEM_TABELA_PCP"
  LEFT JOIN korva_ven.produto p ON p."SEQUENCIAL_PRODUTO" = l."SEQUENCIAL_PRODUTO"
  LEFT JOIN korva_ven.linha lh ON lh."SEQUENCIAL_LINHA" = p."SEQUENCIAL_LINHA"
  LEFT JOIN korva_mat.endereco_almoxarifado e ON e."ID_ENDERECO_ALMOXARIFADO" = pa."ID_ENDERECO_ALMOXARIFADO"
  LEFT JOIN korva_mat.almoxarifado al ON al."CODIGO_ALMOXARIFADO" = e."CODIGO_ALMOXARIFADO"
  LEFT JOIN korva_pcp.tabela_pcp t ON t."ID_TABELA_PCP" = l."ID_TABELA_PCP"
  LEFT JOIN korva_mat.camara c ON c."ID_CAMARA" = pa."ID_CAMARA"
  LEFT JOIN korva_ven.ordem_venda ov ON ov."ID_ORDEM_VENDA" = i."ID_ORDEM_VENDA"
  LEFT JOIN korva_fis.pais pais ON pais."ID_PAIS" = ov."PAIS_DESTINO"
 WHERE l."EXPEDIDO" = 0 AND l."CANCELADO" = 0
   AND (al."CODIGO_EMPRESA" IS NULL OR $1::numeric = 0 OR al."CODIGO_EMPRESA" = $1::numeric)
   AND ($2::numeric = 0 OR l."ID_PALLET" = $2::numeric)
   AND ($4::numeric = 0 OR t."ID_TABELA_PCP" = $4::numeric)
   AND ($3::numeric = 0 OR c."CODIGO_CAMARA" = $3::numeric)
   AND ($8::text = '0' OR p."CODIGO_PRODUTO" = $8::text)
   AND ($9::text = '0' OR l."NUMERO_CAIXA" = $9::text)
   AND ($10::text = 'N' OR coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") BETWEEN $14::timestamp AND $15::timestamp)
   AND ($11::text = 'N' OR l."DATA_ETIQUETA" BETWEEN $14::timestamp AND $16::timestamp)
   AND ($12::text = 'N' OR pa."DATA_ALOCACAO" BETWEEN $17::timestamp AND $18::timestamp)
   AND ($13::text = 'N' OR l."DATA_ABATE" BETWEEN $19::timestamp AND $20::timestamp)
   AND ($7::numeric = 0 OR lh."VALIDA_PALLETIZACAO_EXPEDICAO" = 1)
   AND ($5::numeric = 0 OR coalesce(e."BUSCA", e."ID_ENDERECO_ALMOXARIFADO") = $5::numeric)
   AND ($6::numeric = 0 OR pais."CODIGO_PAIS" = $6::numeric)
   AND i."SEQUENCIAL_PRODUTO" IS NOT NULL
   AND (EXISTS (SELECT 1 FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4 AND "NUMERO" = 0)
        OR i."SEQUENCIAL_PRODUTO" IN (SELECT "NUMERO" FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4))
UNION ALL
SELECT CAST(pa."ID_PALLET" AS TEXT) AS id_pallet,
       c."CODIGO_CAMARA" AS codigo_camara,
       coalesce(CAST(c."CODIGO_CAMARA" AS TEXT), '') || '-' || coalesce(c."DESCRICAO", '') AS descricao_camara,
       p."CODIGO_PRODUTO" AS codigo_produto,
       p."DESCRICAO" AS descricao_produto,
       CASE WHEN p."CODIGO_PRODUTO" IS NULL THEN ' ' ELSE p."CODIGO_PRODUTO" || '-' || p."DESCRICAO" END AS produto,
       NULL AS data_producao, NULL AS id_lote_entrada,
       coalesce(e."ID_ENDERECO_ALMOXARIFADO", 0) AS id_endereco_almoxarifado,
       coalesce(e."DESCRICAO", 'Sem Endereçamento do Almoxarifado') AS descricao,
       NULL AS id_ordem_venda, NULL AS id_item_tabela_pcp, NULL AS data_etiqueta
  FROM korva_pcp.pallet pa
  LEFT JOIN korva_ven.produto p ON p."SEQUENCIAL_PRODUTO" = pa."SEQUENCIAL_PRODUTO"
  LEFT JOIN korva_mat.camara c ON c."ID_CAMARA" = pa."ID_CAMARA"
  LEFT JOIN korva_mat.endereco_almoxarifado e ON e."ID_ENDERECO_ALMOXARIFADO" = pa."ID_ENDERECO_ALMOXARIFADO"
  LEFT JOIN korva_mat.almoxarifado al ON al."CODIGO_ALMOXARIFADO" = e."CODIGO_ALMOXARIFADO"
 WHERE ($2::numeric > 0 OR $5::numeric > 0)
   AND (al."CODIGO_EMPRESA" IS NULL OR $1::numeric = 0 OR al."CODIGO_EMPRESA" = $1::numeric)
   AND ($2::numeric = 0 OR pa."ID_PALLET" = $2::numeric)
   AND ($3::numeric = 0 OR c."CODIGO_CAMARA" = $3::numeric)
   AND ($8::text = '0' OR p."CODIGO_PRODUTO" = $8::text)
   AND ($5::numeric = 0 OR coalesce(e."BUSCA", e."ID_ENDERECO_ALMOXARIFADO") = $5::numeric)
   AND p."SEQUENCIAL_PRODUTO" IS NOT NULL
   AND (EXISTS (SELECT 1 FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4 AND "NUMERO" = 0)
        OR p."SEQUENCIAL_PRODUTO" IN (SELECT "NUMERO" FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4))
   AND NOT EXISTS (SELECT 1 FROM korva_pcp.lote_entrada l WHERE l."ID_PALLET" = pa."ID_PALLET")
UNION ALL
SELECT 'SEM PALLET' AS id_pallet, NULL AS codigo_camara, 'SEM CAMARA' AS descricao_camara,
       p."CODIGO_PRODUTO" AS codigo_produto,
       p."DESCRICAO" AS descricao_produto,
       CASE WHEN p."CODIGO_PRODUTO" IS NULL THEN ' ' ELSE p."CODIGO_PRODUTO" || '-' || p."DESCRICAO" END AS produto,
       coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") AS data_producao,
       l."ID_LOTE_ENTRADA" AS id_lote_entrada,
       0 AS id_endereco_almoxarifado,
       'Sem Endereçamento do Almoxarifado' AS descricao,
       i."ID_ORDEM_VENDA" AS id_ordem_venda,
       i."ID_ITEM_TABELA_PCP" AS id_item_tabela_pcp,
       l."DATA_ETIQUETA" AS data_etiqueta
  FROM korva_pcp.lote_entrada l
  JOIN korva_pcp.tabela_pcp t ON t."ID_TABELA_PCP" = l."ID_TABELA_PCP"
  JOIN korva_ven.produto p ON p."SEQUENCIAL_PRODUTO" = l."SEQUENCIAL_PRODUTO"
  JOIN korva_mat.almoxarifado al ON al."CODIGO_ALMOXARIFADO" = l."CODIGO_ALMOXARIFADO"
  JOIN korva_pcp.item_tabela_pcp i ON i."ID_ITEM_TABELA_PCP" = l."ID_ITEM_TABELA_PCP"
  LEFT JOIN korva_ven.linha lh ON lh."SEQUENCIAL_LINHA" = p."SEQUENCIAL_LINHA"
  LEFT JOIN korva_ven.ordem_venda ov ON ov."ID_ORDEM_VENDA" = i."ID_ORDEM_VENDA"
  LEFT JOIN korva_fis.pais pais ON pais."ID_PAIS" = ov."PAIS_DESTINO"
 WHERE $2::numeric = 0 AND l."ID_PALLET" IS NULL AND l."EXPEDIDO" = 0 AND l."CANCELADO" = 0
   AND (al."CODIGO_EMPRESA" IS NULL OR $1::numeric = 0 OR al."CODIGO_EMPRESA" = $1::numeric)
   AND ($8::text = '0' OR p."CODIGO_PRODUTO" = $8::text)
   AND ($4::numeric = 0 OR l."ID_TABELA_PCP" = $4::numeric)
   AND ($13::text = 'N' OR l."DATA_ABATE" BETWEEN $19::timestamp AND $20::timestamp)
   AND ($7::numeric = 0 OR lh."VALIDA_PALLETIZACAO_EXPEDICAO" = 1)
   AND ($6::numeric = 0 OR pais."CODIGO_PAIS" = $6::numeric)
   AND i."SEQUENCIAL_PRODUTO" IS NOT NULL
   AND (EXISTS (SELECT 1 FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4 AND "NUMERO" = 0)
        OR i."SEQUENCIAL_PRODUTO" IN (SELECT "NUMERO" FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4))
   AND ($9::text = '0' OR l."NUMERO_CAIXA" = $9::text)
   AND $10::text = 'S'
   AND coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") BETWEEN $14::timestamp AND $15::timestamp
UNION ALL
SELECT 'SEM PALLET' AS id_pallet, NULL AS codigo_camara, 'SEM CAMARA' AS descricao_camara,
       p."CODIGO_PRODUTO" AS codigo_produto,
       p."DESCRICAO" AS descricao_produto,
       CASE WHEN p."CODIGO_PRODUTO" IS NULL THEN ' ' ELSE p."CODIGO_PRODUTO" || '-' || p."DESCRICAO" END AS produto,
       coalesce(l."DATA_PRODUCAO", l."DATA_IMPRESSA") AS data_producao,
       l."ID_LOTE_ENTRADA" AS id_lote_entrada,
       0 AS id_endereco_almoxarifado,
       'Sem Endereçamento do Almoxarifado' AS descricao,
       i."ID_ORDEM_VENDA" AS id_ordem_venda,
       i."ID_ITEM_TABELA_PCP" AS id_item_tabela_pcp,
       l."DATA_ETIQUETA" AS data_etiqueta
  FROM korva_pcp.lote_entrada l
  JOIN korva_pcp.tabela_pcp t ON t."ID_TABELA_PCP" = l."ID_TABELA_PCP"
  JOIN korva_ven.produto p ON p."SEQUENCIAL_PRODUTO" = l."SEQUENCIAL_PRODUTO"
  JOIN korva_mat.almoxarifado al ON al."CODIGO_ALMOXARIFADO" = l."CODIGO_ALMOXARIFADO"
  JOIN korva_pcp.item_tabela_pcp i ON i."ID_ITEM_TABELA_PCP" = l."ID_ITEM_TABELA_PCP"
  LEFT JOIN korva_ven.linha lh ON lh."SEQUENCIAL_LINHA" = p."SEQUENCIAL_LINHA"
  LEFT JOIN korva_ven.ordem_venda ov ON ov."ID_ORDEM_VENDA" = i."ID_ORDEM_VENDA"
  LEFT JOIN korva_fis.pais pais ON pais."ID_PAIS" = ov."PAIS_DESTINO"
 WHERE $2::numeric = 0 AND l."ID_PALLET" IS NULL AND l."EXPEDIDO" = 0 AND l."CANCELADO" = 0
   AND (al."CODIGO_EMPRESA" IS NULL OR $1::numeric = 0 OR al."CODIGO_EMPRESA" = $1::numeric)
   AND ($8::text = '0' OR p."CODIGO_PRODUTO" = $8::text)
   AND ($4::numeric = 0 OR l."ID_TABELA_PCP" = $4::numeric)
   AND ($13::text = 'N' OR l."DATA_ABATE" BETWEEN $19::timestamp AND $20::timestamp)
   AND ($7::numeric = 0 OR lh."VALIDA_PALLETIZACAO_EXPEDICAO" = 1)
   AND ($6::numeric = 0 OR pais."CODIGO_PAIS" = $6::numeric)
   AND i."SEQUENCIAL_PRODUTO" IS NOT NULL
   AND (EXISTS (SELECT 1 FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4 AND "NUMERO" = 0)
        OR i."SEQUENCIAL_PRODUTO" IN (SELECT "NUMERO" FROM pg_temp.korva__clausula_in WHERE "CHAVE" = 4))
   AND l."NUMERO_CAIXA" IS NOT NULL AND ($9::text = '0' OR l."NUMERO_CAIXA" = $9::text)
   AND $11::text = 'S'
   AND l."DATA_ETIQUETA" BETWEEN $14::timestamp AND $16::timestamp
                       ) u) d
         GROUP BY id_pallet, id_endereco_almoxarifado, descricao, codigo_camara, descricao_camara, codigo_produto,
                  descricao_produto, produto, id_ordem_venda, id_item_tabela_pcp) x
 ORDER BY x.codigo_camara NULLS LAST, x.id_endereco_almoxarifado NULLS LAST, x.id_pallet NULLS LAST,
          x.codigo_produto NULLS LAST, x.id_ordem_venda NULLS LAST)SQL";

namespace {

// Keeps the date and drops the time of day, so a period that ends at 18:00 on a day is printed in
// the header as ending on that day.
QString dayText(DateTime d)
{
    // In Qt's format strings upper-case MM is the month, while lower-case mm stands for minutes.
    return d.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Builds the header texts passed as $22 to $24. They are for display alone and filter nothing; the
// matching bounds travel separately as timestamps. When on is false, from and to are not read,
// which is why run() can pass empty values for a period that was not asked for. A period of 1 to
// 31 March 2024 gives "01/03/2024 à 31/03/2024".
QString rangeText(bool on, DateTime from, DateTime to)
{
    // The separator is the one the synthetic statement puts between the two dates of
    // periodo_producao, so header and rows read alike.
    return on ? dayText(from) + QStringLiteral(" à ") + dayText(to) : QStringLiteral("Todas");
}

// Turns a day count into the text that the statements cast with ::timestamp. The year-first form
// is read the same way by PostgreSQL whatever the session's DateStyle is, whereas the dd/MM/yyyy
// of dayText() would depend on it. The text ends at whole seconds, so a fraction of a second in
// the filter does not reach the server.
QString timestamp(double days)
{
    // HH without an AM/PM mark is the 24-hour clock, so an evening bound keeps its real hour.
    return DateTime(days).toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Type numbers of PostgreSQL's built-in numeric, integer, bigint and timestamp without time zone.
// They are the same on every server, so PQftype() can be compared with them without a catalog
// query. The statements need all the number types: the literal 1 in the analytic quantidade_caixa
// is int4, the synthetic COUNT gives int8, and a SUM over int8 gives numeric. A column of another
// type falls to the text branch in run(), so a new result type that must stay a number needs an
// entry here and a case there.
constexpr Oid kNumeric = 1700, kInt4 = 23, kInt8 = 20, kTimestamp = 1114;

} // namespace

// Prepares the statement once, so that repeated runs do not send and parse its long text again. A
// prepared statement belongs to the session that made it, so run() has to use this same connection
// and the connection must stay open until the last run. Two objects on one connection need
// different names, because the server rejects a prepare under a non-empty name already in use. On
// failure the constructor throws, so no object exists whose name was never prepared.
HandWrittenPgQuery::HandWrittenPgQuery(pg_conn *conn, const char *sql, const char *name) : m_conn(conn), m_name(name)
{
    // The 0 and nullptr leave the parameter types to the server, which takes them from the casts
    // in the text, such as $1::numeric or $14::timestamp. A parameter added without a cast would
    // get whatever type its context suggests. The prepare also resolves table and column names, so
    // a missing schema or temporary table shows up here and not in the first run.
    PGresult *r = PQprepare(conn, name, sql, 0, nullptr);
    // A successful prepare returns no rows, hence COMMAND_OK and not TUPLES_OK. libpq reports a
    // null result as a fatal error, so that case ends in the throw as well.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The message text belongs to the result, so it has to be taken over into a QString before
    // PQclear() frees it.
    const QString why = QString::fromUtf8(PQresultErrorMessage(r));
    // Clearing before the test releases the result on both paths, including the one that throws.
    PQclear(r);
    if (!ok) throw EDatabaseError(QStringLiteral("hand-written query: %1").arg(why));
}

// Binds the filters, executes the prepared statement and moves the whole result into a new RowSet,
// in the order set by the statement's ORDER BY. No member is changed, so it can be called again
// with other filters. A result without rows gives a RowSet with its columns and no rows, not an
// error. The products are not taken from f but from the rows with CHAVE 4 in
// pg_temp.korva__clausula_in: a NUMERO of 0 lets all products pass, 12 and 15 let just those two
// pass, and no such row lets none pass.
std::unique_ptr<db::RowSet> HandWrittenPgQuery::run(const ReportFilters &f, const QString &user)
{
    // One range, producaoIni to producaoFim, serves production and label dates alike, and $10 and
    // $11 say which column it is tested against. With None both flags are N: the branch for boxes
    // on pallets skips both tests, while the two 'SEM PALLET' branches each demand an S and return
    // nothing. Boxes without a pallet therefore appear only when a production or label range is
    // chosen, and then only if no single pallet is asked for.
    const bool dates = f.data != ReportFilters::Dates::None;
    // The statements compare these letters literally. N makes a test such as $12 = 'N' OR ... true
    // for each row and so switches it off; S leaves the decision to the BETWEEN. Another letter
    // would match neither the 'N' tests nor the 'S' tests of the branches without a pallet.
    auto flag = [](bool on) { return on ? QStringLiteral("S") : QStringLiteral("N"); };
    // The format 'f' with no decimals writes all digits of an id. The default format keeps six
    // significant digits and would turn 1234567 into 1.23457e+06, which the cast to numeric
    // accepts as a different number.
    auto number = [](double v) { return QString::number(v, 'f', 0); };
    // Moves the end to the last second of its day, since BETWEEN includes its upper bound but a
    // bound at midnight would lose the rest of that day. floor() removes a time of day already
    // present, and 0.99999 of a day is 86399.136 seconds, printed as 23:59:59. An end of 45000.25
    // thus becomes 45000.99999. Only the label test uses it, as $16; the production test takes the
    // end as the filter gives it, as $15.
    const double endOfProducao = std::floor(f.producaoFim.days()) + 0.99999;
    // Position decides meaning: the first entry is $1 and the last is $25, so an entry added or
    // moved here requires the same change in both statements. For the numeric filters 0 means no
    // restriction, and for product and box number the text '0' does. Those two must not be null
    // strings, because a comparison with NULL is never true and would drop the rows. A date that
    // is not in use goes in as a null QString; its flag is N then, so the NULL bounds do no harm.
    // The optional periods are tested before they are dereferenced.
    const QStringList values{
        number(f.codigoEmpresa),
        number(f.idPallet),
        number(f.codigoCamara),
        number(f.idTabelaPcp),
        number(f.endereco),
        number(f.codigoPais),
        number(f.validaPalletizacao ? 1 : 0),
        f.codigoProduto,
        f.numeroCaixa,
        flag(f.data == ReportFilters::Dates::Producao),
        flag(f.data == ReportFilters::Dates::Etiqueta),
        flag(f.alocacao.has_value()),
        flag(f.abate.has_value()),
        dates ? timestamp(f.producaoIni.days()) : QString(),
        dates ? timestamp(f.producaoFim.days()) : QString(),
        dates ? timestamp(endOfProducao) : QString(),
        f.alocacao ? timestamp(f.alocacao->first.days()) : QString(),
        f.alocacao ? timestamp(std::floor(f.alocacao->second.days()) + 0.99999) : QString(),
        f.abate ? timestamp(f.abate->first.days()) : QString(),
        f.abate ? timestamp(std::floor(f.abate->second.days()) + 0.99999) : QString(),
        user,
        rangeText(dates, f.producaoIni, f.producaoFim),
        f.alocacao ? rangeText(true, f.alocacao->first, f.alocacao->second) : rangeText(false, {}, {}),
        f.abate ? rangeText(true, f.abate->first, f.abate->second) : rangeText(false, {}, {}),
        f.cabecalhoMix,
    };
    // Owns the UTF-8 bytes that pointers refers to, so it must outlive the PQexecPrepared() call.
    // A pointer taken from a temporary toUtf8() would dangle by then.
    std::vector<QByteArray> texts;
    // libpq takes the parameters as a plain array of C strings, in which a null pointer stands for
    // SQL NULL.
    std::vector<const char *> pointers;
    // With the space reserved, the vector does not reallocate while pointers to its elements'
    // bytes are being collected.
    texts.reserve(static_cast<std::size_t>(values.size()));
    for (const QString &v : values) {
        // The bytes go out as UTF-8 and the result is read back as UTF-8, so the connection's
        // client encoding has to be UTF-8 too; the statements themselves contain accented letters.
        texts.push_back(v.toUtf8());
        // isNull() and not isEmpty() makes the difference here. An unused date is a null string
        // and becomes SQL NULL, while an empty but non-null text is sent as ''. If an unused date
        // were sent as '', the cast to timestamp would fail and with it the whole statement, even
        // though the flag switches the test off.
        pointers.push_back(v.isNull() ? nullptr : texts.back().constData());
    }
    // The count has to match the 25 parameters of the prepared statement, or the server refuses
    // the call. The lengths may be null because text parameters end at their zero byte, and null
    // formats mean that all of them are text. The final 0 asks for the result as text too, which
    // the conversions below depend on. The call returns once the complete result is in client
    // memory.
    PGresult *r = PQexecPrepared(m_conn, m_name.constData(), static_cast<int>(pointers.size()), pointers.data(),
                                 nullptr, nullptr, 0);
    // A SELECT that finds nothing still reports TUPLES_OK, so this branch is for real failures,
    // such as a bad cast, a lost connection or a name unknown to the session. It frees the result
    // itself because the throw leaves before the PQclear() at the end.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString why = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        throw EDatabaseError(QStringLiteral("hand-written query: %1").arg(why));
    }
    const int n = PQnfields(r);
    // The column list must be complete before the RowSet is built from it, so names and types are
    // collected in a pass of their own before any row is read.
    std::vector<db::ColumnInfo> cols(static_cast<std::size_t>(n));
    // Kept apart from cols, which is moved into the RowSet, because the row loop still needs the
    // types.
    std::vector<Oid> types(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // PostgreSQL folds unquoted aliases to lower case, so p_usuario arrives that way and is
        // stored as P_USUARIO. Code that looks up a column by its exact name has to use the
        // upper-case form.
        cols[static_cast<std::size_t>(i)].name = QString::fromUtf8(PQfname(r, i)).toUpper();
        types[static_cast<std::size_t>(i)] = PQftype(r, i);
    }
    // cols is moved from here and must not be read afterwards; the loops below use n and types
    // instead.
    auto rows = std::make_unique<db::RowSet>(std::move(cols));
    for (int row = 0; row < PQntuples(r); ++row) {
        rows->beginRow();
        // Each pass appends exactly one cell, null or not, so the cells stay in step with the
        // column list. A path that appended nothing would shift the rest of the row by one column.
        for (int i = 0; i < n; ++i) {
            // This has to be asked before the value is read, because PQgetvalue() returns an empty
            // string for NULL. The box number of a pallet without boxes would otherwise become an
            // empty text, and its production date a date built from zeros.
            if (PQgetisnull(r, row, i)) {
                rows->appendNull();
                continue;
            }
            // Points into r and is valid only until PQclear().
            const char *v = PQgetvalue(r, row, i);
            // The choice follows the type the server reports, not the look of the value, so a text
            // column holding digits, such as a product code 00123, keeps its leading zeros.
            switch (types[static_cast<std::size_t>(i)]) {
            case kNumeric:
            case kInt4:
            // The three number types share a double, which holds whole numbers exactly up to 2^53;
            // a numeric with more digits than a double can carry is rounded. The server writes a
            // decimal point, and strtod() expects the mark of the process's LC_NUMERIC, so this
            // relies on a numeric locale that uses the point.
            case kInt8: rows->appendDouble(std::strtod(v, nullptr)); break;
            case kTimestamp: {
                // The zeros stand in for fields the scan does not reach, so a text with a date
                // alone would be read as midnight.
                int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
                // Expects the ISO form that PostgreSQL writes under DateStyle ISO. Seconds are
                // read as a whole number, so the fraction is left out: "2024-03-05 14:30:15.25"
                // gives 14:30:15.
                std::sscanf(v, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec);
                // Dates are stored as a day count, the same form in which the filters hand their
                // bounds to timestamp().
                rows->appendDate(DateTime::fromDateTime(y, mo, d, h, mi, sec).days());
                break;
            }
            // Receives the text columns and any type without a case above, in the server's own
            // spelling. Pallet ids arrive here as well, because the statements cast them to TEXT
            // so that they can share a column with 'SEM PALLET'. The length is the byte count from
            // libpq, not a number of characters: "à" counts as two.
            default: rows->appendTextUtf8(v, PQgetlength(r, row, i));
            }
        }
    }
    // Comes after the last cell has been read, since each v above points into this result.
    PQclear(r);
    return rows;
}

} // namespace korva::bench
