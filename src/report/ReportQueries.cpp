/*
 * Holds two long Oracle queries on boxes and pallets in storage, one that lists single boxes and
 * one that counts them, and hands each out as a list of text lines. Two accessors split the
 * literals on first use and keep the lists for the rest of the run, so callers share the same
 * lines. A third function reads such a list, picks out the header columns and builds a one-row
 * query from them. It goes by the layout of the text, not by parsed SQL, so indentation and line
 * breaks in the literals matter. Both reports name the same binds.
 */
#include "report/ReportQueries.h"
#include <QRegularExpression>

namespace korva::report {

namespace {

// Analytic report: header values, the box rows grouped so that identical rows
// collapse, and the traceability code worked out by the server.
const char *const kRelatorioAna = R"SQL(SELECT /*PRG #5264*/
       USER p_usuario,
       decode(:codigo_empresa,0,'Todas', (select y.codigo_empresa || ' - ' || y.razao_social from korva_fis.empresa y where y.codigo_empresa = :codigo_empresa)) p_empresa,
       decode(:id_pallet,     0,'Todos',:id_pallet) p_pallet,
       decode(:codigo_camara,     0,'Todos',:codigo_camara) p_camara,
       decode(:ID_ENDERECO_ALMOXARIFADO,0,'Todos',:ID_ENDERECO_ALMOXARIFADO) P_ID_ENDERECO_ALMOXARIFADO,
       decode(:id_tabela_pcp, 0,'Todas',:id_tabela_pcp) p_ordem_producao,
       decode(:codigo_produto,'0','Todos', (select y.codigo_produto || ' - ' || y.descricao from korva_ven.produto y where y.codigo_produto = :codigo_produto)) p_produto,
       decode(:data_producao || :data_etiqueta,'NN','Todas', to_char(:data_producao_ini,'DD/MM/YYYY') || ' à ' || to_char(:data_producao_fim,'DD/MM/YYYY')) p_data_producao,
       decode(:data_alocacao,'N','Todas', to_char(:data_alocacao_ini,'DD/MM/YYYY') || ' à ' || to_char(:data_alocacao_fim,'DD/MM/YYYY')) p_data_alocacao,
       decode(:data_abate,'N','Todas', to_char(:data_abate_ini,'DD/MM/YYYY') || ' à ' || to_char(:data_abate_fim,'DD/MM/YYYY')) p_data_abate,
       decode(:codigo_pais,0,'Todos', (select codigo_pais || ' - ' || descricao from korva_fis.pais where codigo_pais = :codigo_pais) ) p_destino,
       :cabecalho_mix p_mix,
       decode(:valida_palletizacao, 0, 'Todas', 1, 'Linhas Palletizadas') p_valida_palletizacao,
       X.*,
       decode(X.rastreabilidade,null,decode(X.data_abate, NULL, NULL, korva_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(x.codigo_empresa, x.codigo_sif, x.data_abate)),korva_pcp.pkg_parametros.REFORMATA_COD_RASTREABILIDADE(x.codigo_empresa, X.rastreabilidade)) codigo_rastreabilidade
  FROM (SELECT id_pallet,
               data_alocacao,
               usuario_alocacao,
               codigo_camara,
               descricao_camara,
               id_tabela_pcp,
               descricao_tabela_pcp,
               codigo_produto,
               descricao_produto,
               produto,
               numero_caixa,
               data_producao,
               quantidade,
               peso_liquido,
               peso_bruto,
               quantidade_caixa,
               id_endereco_almoxarifado,
               descricao,
               data_abate,
               codigo_sif,
               id_ordem_venda,
               rastreabilidade,
               data_etiqueta,
               codigo_empresa
          FROM (
                /* Pallets e caixas relacionadas */
                SELECT to_char(pa.id_pallet) id_pallet,
                       pa.data_alocacao,
                       pa.usuario_alocacao,
                       c.codigo_camara,
                       (c.codigo_camara || '-' || c.descricao) descricao_camara,
                       t.id_tabela_pcp,
                       decode(t.descricao,null,'SEM O.P.', t.id_tabela_pcp || '-' || t.descricao) descricao_tabela_pcp,
                       p.codigo_produto,
                       p.descricao descricao_produto,
                       decode(p.codigo_produto,null,' ',p.codigo_produto || '-' || p.descricao) produto,
                       l.numero_caixa,
                       nvl(l.data_producao, l.data_impressa) data_producao,
                       l.quantidade,
                       l.peso peso_liquido,
                       l.peso + l.tara_total peso_bruto,
                       decode(l.id_lote_entrada,null,0,1) quantidade_caixa,
                       decode(e.id_endereco_almoxarifado,null,0,e.id_endereco_almoxarifado) id_endereco_almoxarifado,
                       decode(e.descricao,null,'Sem Endereçamento do Almoxarifado',e.descricao) descricao,
                       l.data_abate,
                       l.codigo_sif,
                       i.id_ordem_venda,
                       i.rastreabilidade,
                       l.data_etiqueta,
                       NVL(i.codigo_empresa, t.codigo_empresa) codigo_empresa
                  FROM korva_pcp.lote_entrada l,
                       korva_pcp.pallet pa,
                       korva_pcp.linha_producao lp,
                       korva_ven.produto p,
                       korva_ven.linha lh,
                       korva_mat.endereco_almoxarifado e,
                       korva_mat.almoxarifado al,
                       korva_pcp.tabela_pcp t,
                       korva_pcp.item_tabela_pcp i,
                       korva_mat.camara c,
                       korva_ven.ordem_venda ov,
                       korva_fis.pais pais
                 WHERE pa.id_pallet                = l.id_pallet
                   AND l.id_linha_producao         = lp.id_linha_producao(+)
                   AND l.sequencial_produto        = p.sequencial_produto(+)
                   AND pa.id_endereco_almoxarifado = e.id_endereco_almoxarifado(+)
                   AND p.sequencial_linha          = lh.sequencial_linha(+)
                   AND t.id_tabela_pcp(+)          = l.id_tabela_pcp
                   AND l.id_item_tabela_pcp        = i.id_item_tabela_pcp(+)
                   AND pa.id_camara                = c.id_camara(+)
                   AND ov.id_ordem_venda(+)        = i.id_ordem_venda
                   AND ov.pais_destino             = pais.id_pais (+)
                   AND l.codigo_almoxarifado       = al.codigo_almoxarifado(+)
                   AND l.expedido                  = 0
                   AND l.cancelado                 = 0
                   AND ((al.codigo_empresa IS NULL)OR(nvl(al.codigo_empresa,0)    = decode(:codigo_empresa,  0,nvl(al.codigo_empresa,0), :codigo_empresa)))
                   AND nvl(pa.id_pallet,0)         = decode(:id_pallet,       0,nvl(pa.id_pallet,0),      :id_pallet)
                   AND nvl(c.codigo_camara,0)      = decode(:codigo_camara,       0,nvl(c.codigo_camara,0),      :codigo_camara)
                   AND nvl(p.codigo_produto,'0')            = decode(:codigo_produto, '0',nvl(p.codigo_produto,'0'),        :codigo_produto)
                   AND nvl(l.numero_caixa,'0')     = decode(:numero_caixa,   '0',nvl(l.numero_caixa,'0'), :numero_caixa)
                   AND nvl(l.id_tabela_pcp,0)      = decode(:id_tabela_pcp,   0,nvl(l.id_tabela_pcp,0),   :id_tabela_pcp)
                   AND ( (:data_producao = 'N') OR (nvl(l.data_producao, l.data_impressa) BETWEEN :data_producao_ini AND :data_producao_fim))
                   AND ( (:data_etiqueta = 'N') OR (l.data_etiqueta  BETWEEN :data_producao_ini AND trunc(:data_producao_fim)+0.99999))
                   AND ( (:data_alocacao = 'N') OR (pa.data_alocacao BETWEEN :data_alocacao_ini AND trunc(:data_alocacao_fim)+0.99999))
                   AND ( (:data_abate    = 'N') OR (l.data_abate BETWEEN :data_abate_ini AND trunc(:data_abate_fim)+0.99999) )
                   AND nvl(lh.valida_palletizacao_expedicao,0) = decode(:valida_palletizacao, 0, nvl(lh.valida_palletizacao_expedicao,0),1)
                   AND nvl(nvl(e.busca, e.id_endereco_almoxarifado),0)  = decode(:ID_ENDERECO_ALMOXARIFADO,0,nvl(nvl(e.busca, e.id_endereco_almoxarifado),0),:ID_ENDERECO_ALMOXARIFADO)
                   AND nvl(pais.codigo_pais ,0)           = decode(:codigo_pais , 0 , nvl(pais.codigo_pais ,0) , :codigo_pais )
                   AND i.sequencial_produto           IN (select numero from korva.clausula_in where chave = 4
                                                          union all
                                                        select i.sequencial_produto from korva.clausula_in where chave = 4 and numero = 0   )
                UNION ALL
                /* Pallets sem caixas alocadas */
                SELECT to_char(pa.id_pallet) id_pallet,
                       pa.data_alocacao,
                       pa.usuario_alocacao,
                       c.codigo_camara,
                       (c.codigo_camara || '-' || c.descricao) descricao_camara,
                       null id_tabela_pcp,
                       'Pallet sem Etiquetas Alocadas' descricao_tabela_pcp,
                       p.codigo_produto,
                       p.descricao descricao_produto,
                       decode(p.codigo_produto,null,' ',p.codigo_produto || '-' || p.descricao) produto,
                       null numero_caixa,
                       null data_producao,
                       0 quantidade,
                       0 peso_liquido,
                       0 peso_bruto,
                       0 quantidade_caixa,
                       decode(e.id_endereco_almoxarifado,null,0,e.id_endereco_almoxarifado) id_endereco_almoxarifado,
                       decode(e.descricao,null,'Sem Endereçamento do Almoxarifado',e.descricao) descricao,
                       null data_abate,
                       null codigo_sif,
                       null id_ordem_venda,
                       null rastreabilidade,
                       null data_etiqueta,
                       al.codigo_empresa
                  FROM korva_pcp.pallet pa,
                       korva_ven.produto p,
                       korva_ven.linha lh,
                       korva_mat.camara c,
                       korva_mat.endereco_almoxarifado e,
                       korva_mat.almoxarifado al
                 WHERE pa.sequencial_produto = p.sequencial_produto (+)
                   AND pa.id_endereco_almoxarifado = e.id_endereco_almoxarifado(+)
                   AND p.sequencial_linha          = lh.sequencial_linha(+)
                   AND e.codigo_almoxarifado       = al.codigo_almoxarifado(+)
                   AND pa.id_camara                = c.id_camara (+)
                   AND ((al.codigo_empresa IS NULL)OR(nvl(al.codigo_empresa,0)    = decode(:codigo_empresa,  0,nvl(al.codigo_empresa,0), :codigo_empresa)))
                   AND nvl(pa.id_pallet,0)         = decode(:id_pallet,       0,nvl(pa.id_pallet,0),      :id_pallet)
                   AND nvl(c.codigo_camara,0)      = decode(:codigo_camara,       0,nvl(c.codigo_camara,0),      :codigo_camara)
                   AND nvl(p.codigo_produto,'0')            = decode(:codigo_produto, '0',nvl(p.codigo_produto,'0'),        :codigo_produto)
                   AND nvl(nvl(e.busca, e.id_endereco_almoxarifado),0)  = decode(:ID_ENDERECO_ALMOXARIFADO,0,nvl(nvl(e.busca, e.id_endereco_almoxarifado),0),:ID_ENDERECO_ALMOXARIFADO)
                   AND p.sequencial_produto           IN (select numero from korva.clausula_in where chave = 4
                                                          union all
                                                        select p.sequencial_produto from korva.clausula_in where chave = 4 and numero = 0   )
                   AND not exists (select 1 from korva_pcp.lote_entrada l where l.id_pallet = pa.id_pallet)
                   AND ((nvl(:id_pallet,0) > 0) or (nvl(:ID_ENDERECO_ALMOXARIFADO,0) > 0))
                UNION ALL
                /* Caixas sem Pallet Data Produção */
                SELECT 'SEM PALLET' id_pallet,
                       null data_alocacao,
                       null usuario_alocacao,
                       null codigo_camara,
                       'SEM CAMARA' descricao_camara,
                       t.id_tabela_pcp,
                       decode(t.descricao,null,'SEM O.P.', t.id_tabela_pcp || '-' || t.descricao) descricao_tabela_pcp,
                       p.codigo_produto,
                       p.descricao descricao_produto,
                       decode(p.codigo_produto,null,' ',p.codigo_produto || '-' || p.descricao) produto,
                       l.numero_caixa,
                       nvl(l.data_producao, l.data_impressa) data_producao,
                       l.quantidade,
                       l.peso peso_liquido,
                       l.peso + l.tara_total peso_bruto,
                       decode(l.id_lote_entrada,null,0,1) quantidade_caixa,
                       0 id_endereco_almoxarifado,
                       'Sem Endereçamento do Almoxarifado ' descricao,
                       l.data_abate,
                       l.codigo_sif,
                       i.id_ordem_venda,
                       i.rastreabilidade,
                       l.data_etiqueta,
                       NVL(i.codigo_empresa, t.codigo_empresa) codigo_empresa
                  FROM korva_pcp.linha_producao lp,
                       korva_pcp.lote_entrada l,
                       korva_ven.produto p,
                       korva_ven.linha lh,
                       korva_pcp.tabela_pcp t,
                       korva_pcp.item_tabela_pcp i,
                       korva_mat.almoxarifado al,
                       korva_ven.ordem_venda ov,
                       korva_fis.pais pais
                 WHERE l.id_pallet                 IS NULL
                   AND l.sequencial_produto        = p.sequencial_produto
                   AND l.codigo_almoxarifado       = al.codigo_almoxarifado
                   AND t.id_tabela_pcp             = l.id_tabela_pcp(+)
                   AND l.id_linha_producao         = lp.id_linha_producao(+)
                   AND p.sequencial_linha          = lh.sequencial_linha(+)
                   AND l.id_item_tabela_pcp        = i.id_item_tabela_pcp(+)
                   AND ov.id_ordem_venda(+)        = i.id_ordem_venda
                   AND ov.pais_destino             = pais.id_pais (+)
                   AND l.expedido                  = 0
                   AND l.cancelado                 = 0
                   AND ((al.codigo_empresa IS NULL)OR(nvl(al.codigo_empresa,0)    = decode(:codigo_empresa,  0,nvl(al.codigo_empresa,0), :codigo_empresa)))
                   AND :id_pallet                  = 0
                   AND p.codigo_produto            = decode(:codigo_produto, '0',p.codigo_produto,        :codigo_produto)
                   AND nvl(l.numero_caixa,0)       = decode(:numero_caixa,   '0',l.numero_caixa,          :numero_caixa)
                   AND nvl(l.id_tabela_pcp,0)      = decode(:id_tabela_pcp,   0,nvl(l.id_tabela_pcp,0),   :id_tabela_pcp)
                   AND :data_producao              = 'S'
                   AND nvl(l.data_producao, l.data_impressa) BETWEEN :data_producao_ini AND :data_producao_fim
                   AND ( (:data_abate    = 'N') OR (l.data_abate BETWEEN :data_abate_ini AND trunc(:data_abate_fim)+0.99999) )
                   AND nvl(lh.valida_palletizacao_expedicao,0) = decode(:valida_palletizacao, 0, nvl(lh.valida_palletizacao_expedicao,0),1)
                   AND nvl(pais.codigo_pais ,0)           = decode(:codigo_pais , 0 , nvl(pais.codigo_pais ,0) , :codigo_pais )
                   AND i.sequencial_produto           IN (select numero from korva.clausula_in where chave = 4
                                                          union all
                                                        select i.sequencial_produto from korva.clausula_in where chave = 4 and numero = 0   )
                UNION ALL
                /* Caixas sem Pallet Data Etiqueta */
                SELECT 'SEM PALLET' id_pallet,
                       null data_alocacao,
                       null usuario_alocacao,
                       null codigo_camara,
                       'SEM CAMARA' descricao_camara,
                       t.id_tabela_pcp,
                       decode(t.descricao,null,'SEM O.P.', t.id_tabela_pcp || '-' || t.descricao) descricao_tabela_pcp,
                       p.codigo_produto,
                       p.descricao descricao_produto,
                       decode(p.codigo_produto,null,' ',p.codigo_produto || '-' || p.descricao) produto,
                       l.numero_caixa,
                       nvl(l.data_producao, l.data_impressa) data_producao,
                       l.quantidade,
                       l.peso peso_liquido,
                       l.peso + l.tara_total peso_bruto,
                       decode(l.id_lote_entrada,null,0,1) quantidade_caixa,
                       0 id_endereco_almoxarifado,
                       'Sem Endereçamento do Almoxarifado ' descricao,
                       l.data_abate,
                       l.codigo_sif,
                       i.id_ordem_venda,
                       i.rastreabilidade,
                       l.data_etiqueta,
                       NVL(i.codigo_empresa, t.codigo_empresa) codigo_empresa
                  FROM korva_pcp.linha_producao lp,
                       korva_pcp.lote_entrada l,
                       korva_ven.produto p,
                       korva_ven.linha lh,
                       korva_pcp.tabela_pcp t,
                       korva_pcp.item_tabela_pcp i,
                       korva_mat.almoxarifado al,
                       korva_ven.ordem_venda ov,
                       korva_fis.pais pais
                 WHERE l.id_pallet                 IS NULL
                   AND l.sequencial_produto        = p.sequencial_produto
                   AND l.codigo_almoxarifado       = al.codigo_almoxarifado
                   AND t.id_tabela_pcp             = l.id_tabela_pcp(+)
                   AND l.id_linha_producao         = lp.id_linha_producao(+)
                   AND p.sequencial_linha          = lh.sequencial_linha(+)
                   AND l.id_item_tabela_pcp        = i.id_item_tabela_pcp(+)
                   AND ov.id_ordem_venda(+)        = i.id_ordem_venda
                   AND ov.pais_destino             = pais.id_pais (+)
                   AND l.expedido                  = 0
                   AND l.cancelado                 = 0
                   AND ((al.codigo_empresa IS NULL)OR(nvl(al.codigo_empresa,0)    = decode(:codigo_empresa,  0,nvl(al.codigo_empresa,0), :codigo_empresa)))
                   AND :id_pallet                  = 0
                   AND p.codigo_produto            = decode(:codigo_produto, '0',p.codigo_produto,        :codigo_produto)
                   AND nvl(l.numero_caixa,0)       = decode(:numero_caixa,   '0',l.numero_caixa,          :numero_caixa)
                   AND nvl(l.id_tabela_pcp,0)      = decode(:id_tabela_pcp,   0,nvl(l.id_tabela_pcp,0),   :id_tabela_pcp)
                   AND :data_etiqueta              = 'S'
                   AND l.data_etiqueta             BETWEEN :data_producao_ini AND trunc(:data_producao_fim)+0.99999
                   AND ( (:data_abate    = 'N') OR (l.data_abate BETWEEN :data_abate_ini AND trunc(:data_abate_fim)+0.99999) )
                   AND nvl(lh.valida_palletizacao_expedicao,0) = decode(:valida_palletizacao, 0, nvl(lh.valida_palletizacao_expedicao,0),1)
                   AND nvl(pais.codigo_pais ,0)           = decode(:codigo_pais , 0 , nvl(pais.codigo_pais ,0) , :codigo_pais )
                   AND i.sequencial_produto           IN (select numero from korva.clausula_in where chave = 4
                                                          union all
                                                        select i.sequencial_produto from korva.clausula_in where chave = 4 and numero = 0   )
               )
         GROUP BY id_pallet,
                  data_alocacao,
                  usuario_alocacao,
                  codigo_camara,
                  descricao_camara,
                  id_tabela_pcp,
                  descricao_tabela_pcp,
                  codigo_produto,
                  descricao_produto,
                  produto,
                  numero_caixa,
                  data_producao,
                  quantidade,
                  peso_liquido,
                  peso_bruto,
                  quantidade_caixa,
                  id_endereco_almoxarifado,
                  descricao,
                  data_abate,
                  codigo_sif,
                  id_ordem_venda,
                  rastreabilidade,
                  data_etiqueta,
                  codigo_empresa
       ) X
 ORDER BY codigo_camara,id_endereco_almoxarifado ,id_pallet, id_tabela_pcp, codigo_produto, numero_caixa)SQL";

// Synthetic report: boxes counted once each, totalled per pallet, address, product,
// sales order and order item, with the pallet's whole box count on each of its rows.
const char *const kRelatorioSint = R"SQL(SELECT /*PRG #5264*/
       USER p_usuario,
       decode(:codigo_empresa,0,'Todas', (select y.codigo_empresa || ' - ' || y.razao_social from korva_fis.empresa y where y.codigo_empresa = :codigo_empresa)) p_empresa,
       decode(:id_pallet,     0,'Todos',:id_pallet) p_pallet,
       decode(:codigo_camara,     0,'Todos',:codigo_camara) p_camara,
       decode(:id_tabela_pcp, 0,'Todas',:id_tabela_pcp) p_ordem_producao,
       decode(:ID_ENDERECO_ALMOXARIFADO,0,'Todos',:ID_ENDERECO_ALMOXARIFADO) P_ID_ENDERECO_ALMOXARIFADO,
       decode(:codigo_produto,'0','Todos', (select y.codigo_produto || ' - ' || y.descricao from korva_ven.produto y where y.codigo_produto = :codigo_produto)) p_produto,
       decode(:data_producao || :data_etiqueta,'NN','Todas', to_char(:data_producao_ini,'DD/MM/YYYY') || ' à ' || to_char(:data_producao_fim,'DD/MM/YYYY')) p_data_producao,
       decode(:data_alocacao,'N','Todas', to_char(:data_alocacao_ini,'DD/MM/YYYY') || ' à ' || to_char(:data_alocacao_fim,'DD/MM/YYYY')) p_data_alocacao,
       decode(:valida_palletizacao, 0, 'Todas', 1, 'Linhas Palletizadas') p_valida_palletizacao,
       x.*,
       SUM(x.quantidade_caixa) over(PARTITION BY id_pallet) quantidade_caixa_pallet,
       decode(:data_abate,'N','Todas', to_char(:data_abate_ini,'DD/MM/YYYY') || ' à ' || to_char(:data_abate_fim,'DD/MM/YYYY')) p_data_abate,
       decode(:codigo_pais,0,'Todos', (select codigo_pais || ' - ' || descricao from korva_fis.pais where codigo_pais = :codigo_pais) ) p_destino,
       :cabecalho_mix p_mix
  FROM (SELECT x.id_pallet,
               x.id_endereco_almoxarifado,
               x.descricao,
               x.codigo_camara,
               x.descricao_camara,
               x.codigo_produto,
               x.descricao_produto,
               x.produto,
               x.id_ordem_venda,
               x.id_item_tabela_pcp,
               decode(MIN(x.data_producao),NULL,' ', MIN(x.data_producao) || ' à ' || MAX(x.data_producao)) periodo_producao,
               MIN(x.data_producao) minima_data_producao,
               MAX(x.data_producao) maxima_data_producao,
               COUNT(x.id_lote_entrada) quantidade_caixa
          FROM (SELECT id_pallet,
                       codigo_camara,
                       id_endereco_almoxarifado,
                       descricao,
                       descricao_camara,
                       codigo_produto,
                       descricao_produto,
                       produto,
                       id_ordem_venda,
                       data_producao,
                       id_lote_entrada,
                       id_item_tabela_pcp
                  FROM (
                        /* Pallets e caixas relacionadas */
                        SELECT to_char(pa.id_pallet) id_pallet,
                               c.codigo_camara,
                               (c.codigo_camara || '-' || to_char(c.descricao)) descricao_camara,
                               p.codigo_produto,
                               p.descricao descricao_produto,
                               decode(p.codigo_produto,null,' ',p.codigo_produto || '-' || p.descricao) produto,
                               nvl(l.data_producao, l.data_impressa) data_producao,
                               l.id_lote_entrada,
                               decode(e.id_endereco_almoxarifado,null,0,e.id_endereco_almoxarifado) id_endereco_almoxarifado,
                               decode(e.descricao,null,'Sem Endereçamento do Almoxarifado',e.descricao) descricao,
                               i.id_ordem_venda,
                               i.id_item_tabela_pcp,
                               l.data_etiqueta
                          FROM korva_pcp.lote_entrada l,
                               korva_pcp.pallet pa,
                               korva_pcp.linha_producao lp,
                               korva_ven.produto p,
                               korva_ven.linha lh,
                               korva_mat.endereco_almoxarifado e,
                               korva_mat.almoxarifado al,
                               korva_pcp.tabela_pcp t,
                               korva_pcp.item_tabela_pcp i,
                               korva_mat.camara c,
                               korva_ven.ordem_venda ov,
                               korva_fis.pais pais
                         WHERE pa.id_pallet                = l.id_pallet
                           AND l.id_linha_producao         = lp.id_linha_producao(+)
                           AND l.sequencial_produto        = p.sequencial_produto(+)
                           AND pa.id_endereco_almoxarifado = e.id_endereco_almoxarifado(+)
                           AND p.sequencial_linha          = lh.sequencial_linha(+)
                           AND t.id_tabela_pcp(+)          = l.id_tabela_pcp
                           AND l.id_item_tabela_pcp        = i.id_item_tabela_pcp(+)
                           AND pa.id_camara                = c.id_camara(+)
                           AND ov.id_ordem_venda(+)        = i.id_ordem_venda
                           AND ov.pais_destino             = pais.id_pais (+)
                           AND e.codigo_almoxarifado       = al.codigo_almoxarifado(+)
                           AND l.expedido                  = 0
                           AND l.cancelado                 = 0
                           AND ((al.codigo_empresa IS NULL)OR(nvl(al.codigo_empresa,0)    = decode(:codigo_empresa,  0,nvl(al.codigo_empresa,0), :codigo_empresa)))
                           AND nvl(l.id_pallet,0)          = decode(:id_pallet,       0, nvl(l.id_pallet,0),       :id_pallet)
                           AND nvl(c.codigo_camara,0)      = decode(:codigo_camara,       0,nvl(c.codigo_camara,0),      :codigo_camara)
                           AND nvl(p.codigo_produto,'0')            = decode(:codigo_produto, '0',nvl(p.codigo_produto,'0'),        :codigo_produto)
                           AND nvl(l.numero_caixa,'0')     = decode(:numero_caixa,   '0',nvl(l.numero_caixa,'0'), :numero_caixa)
                           AND nvl(t.id_tabela_pcp,0)      = decode(:id_tabela_pcp,   0,nvl(t.id_tabela_pcp,0),    :id_tabela_pcp)
                           AND ( (:data_producao = 'N') OR (nvl(l.data_producao, l.data_impressa) BETWEEN :data_producao_ini AND :data_producao_fim))
                           AND ( (:data_etiqueta = 'N') OR (l.data_etiqueta  BETWEEN :data_producao_ini AND trunc(:data_producao_fim)+0.99999))
                           AND ( (:data_alocacao = 'N') OR (pa.data_alocacao BETWEEN :data_alocacao_ini AND trunc(:data_alocacao_fim)+0.99999))
                           AND ( (:data_abate    = 'N') OR (l.data_abate BETWEEN :data_abate_ini AND trunc(:data_abate_fim)+0.99999) )
                           AND nvl(lh.valida_palletizacao_expedicao,0) = decode(:valida_palletizacao, 0, nvl(lh.valida_palletizacao_expedicao,0),1)
                           AND nvl(nvl(e.busca, e.id_endereco_almoxarifado),0)  = decode(:ID_ENDERECO_ALMOXARIFADO,0,nvl(nvl(e.busca, e.id_endereco_almoxarifado),0),:ID_ENDERECO_ALMOXARIFADO)
                           AND nvl(pais.codigo_pais ,0)           = decode(:codigo_pais , 0 , nvl(pais.codigo_pais ,0) , :codigo_pais )
                           AND i.sequencial_produto           IN (select numero from korva.clausula_in where chave = 4
                                                                  union all
                                                                select i.sequencial_produto from korva.clausula_in where chave = 4 and numero = 0   )
                        UNION ALL
                        /* Pallets sem caixas alocadas */
                        SELECT to_char(pa.id_pallet) id_pallet,
                               c.codigo_camara,
                               (c.codigo_camara || '-' || c.descricao) descricao_camara,
                               p.codigo_produto,
                               p.descricao descricao_produto,
                               decode(p.codigo_produto,null,' ',p.codigo_produto || '-' || p.descricao) produto,
                               null data_producao,
                               null id_lote_entrada,
                               decode(e.id_endereco_almoxarifado,null,0,e.id_endereco_almoxarifado) id_endereco_almoxarifado,
                               decode(e.descricao,null,'Sem Endereçamento do Almoxarifado',e.descricao) descricao,
                               null id_ordem_venda,
                               null id_item_tabela_pcp,
                               null data_etiqueta
                          FROM korva_pcp.pallet pa,
                               korva_ven.produto p,
                               korva_ven.linha lh,
                               korva_mat.camara c,
                               korva_mat.endereco_almoxarifado e,
                               korva_mat.almoxarifado al
                         WHERE pa.sequencial_produto = p.sequencial_produto (+)
                           AND pa.id_endereco_almoxarifado = e.id_endereco_almoxarifado(+)
                           AND p.sequencial_linha          = lh.sequencial_linha(+)
                           AND e.codigo_almoxarifado       = al.codigo_almoxarifado(+)
                           AND pa.id_camara                = c.id_camara (+)
                           AND ((al.codigo_empresa IS NULL)OR(nvl(al.codigo_empresa,0)    = decode(:codigo_empresa,  0,nvl(al.codigo_empresa,0), :codigo_empresa)))
                           AND nvl(pa.id_pallet,0)         = decode(:id_pallet,       0,nvl(pa.id_pallet,0),      :id_pallet)
                           AND nvl(c.codigo_camara,0)      = decode(:codigo_camara,       0,nvl(c.codigo_camara,0),      :codigo_camara)
                           AND nvl(p.codigo_produto,'0')            = decode(:codigo_produto, '0',nvl(p.codigo_produto,'0'),        :codigo_produto)
                           AND nvl(nvl(e.busca, e.id_endereco_almoxarifado),0)  = decode(:ID_ENDERECO_ALMOXARIFADO,0,nvl(nvl(e.busca, e.id_endereco_almoxarifado),0),:ID_ENDERECO_ALMOXARIFADO)
                           AND p.sequencial_produto           IN (select numero from korva.clausula_in where chave = 4
                                                                  union all
                                                                select p.sequencial_produto from korva.clausula_in where chave = 4 and numero = 0   )
                           AND not exists (select 1 from korva_pcp.lote_entrada l where l.id_pallet = pa.id_pallet)
                           AND ((nvl(:id_pallet,0) > 0) or (nvl(:ID_ENDERECO_ALMOXARIFADO,0) > 0))
                        UNION ALL
                        /* Caixas sem Pallet data de produção */
                        SELECT 'SEM PALLET' id_pallet,
                               null codigo_camara,
                               'SEM CAMARA' descricao_camara,
                               p.codigo_produto,
                               p.descricao descricao_produto,
                               decode(p.codigo_produto,null,' ',p.codigo_produto || '-' || p.descricao) produto,
                               nvl(l.data_producao, l.data_impressa) data_producao,
                               l.id_lote_entrada,
                               0 id_endereco_almoxarifado,
                               'Sem Endereçamento do Almoxarifado' descricao,
                               i.id_ordem_venda,
                               i.id_item_tabela_pcp,
                               l.data_etiqueta
                          FROM korva_pcp.linha_producao lp,
                               korva_pcp.lote_entrada l,
                               korva_ven.produto p,
                               korva_ven.linha lh,
                               korva_pcp.tabela_pcp t,
                               korva_pcp.item_tabela_pcp i,
                               korva_mat.almoxarifado al,
                               korva_ven.ordem_venda ov,
                               korva_fis.pais pais
                         WHERE l.id_pallet                 IS NULL
                           AND l.sequencial_produto        = p.sequencial_produto
                           AND l.codigo_almoxarifado       = al.codigo_almoxarifado
                           AND t.id_tabela_pcp             = l.id_tabela_pcp(+)
                           AND l.id_linha_producao         = lp.id_linha_producao(+)
                           AND p.sequencial_linha          = lh.sequencial_linha(+)
                           AND l.id_item_tabela_pcp        = i.id_item_tabela_pcp(+)
                           AND ov.id_ordem_venda(+)        = i.id_ordem_venda
                           AND ov.pais_destino             = pais.id_pais (+)
                           AND l.expedido                  = 0
                           AND l.cancelado                 = 0
                           AND ((al.codigo_empresa IS NULL)OR(nvl(al.codigo_empresa,0)    = decode(:codigo_empresa,  0,nvl(al.codigo_empresa,0), :codigo_empresa)))
                           AND :id_pallet                  = 0
                           AND p.codigo_produto            = decode(:codigo_produto, '0',p.codigo_produto,        :codigo_produto)
                           AND nvl(l.numero_caixa,0)       = decode(:numero_caixa,   '0',nvl(l.numero_caixa,0),          :numero_caixa)
                           AND nvl(t.id_tabela_pcp,0)      = decode(:id_tabela_pcp,   0,nvl(t.id_tabela_pcp,0),    :id_tabela_pcp)
                           AND :data_producao              = 'S'
                           AND nvl(l.data_producao, l.data_impressa) BETWEEN trunc(:data_producao_ini) AND (trunc(:data_producao_fim))
                           AND ( (:data_abate    = 'N') OR (l.data_abate BETWEEN :data_abate_ini AND trunc(:data_abate_fim)+0.99999) )
                           AND nvl(lh.valida_palletizacao_expedicao,0) = decode(:valida_palletizacao, 0, nvl(lh.valida_palletizacao_expedicao,0),1)
                           AND nvl(pais.codigo_pais ,0)           = decode(:codigo_pais , 0 , nvl(pais.codigo_pais ,0) , :codigo_pais )
                           AND i.sequencial_produto           IN (select numero from korva.clausula_in where chave = 4
                                                                  union all
                                                                select i.sequencial_produto from korva.clausula_in where chave = 4 and numero = 0   )
                        UNION ALL
                        /* Caixas sem Pallet data de etiqueta */
                        SELECT 'SEM PALLET' id_pallet,
                               null codigo_camara,
                               'SEM CAMARA' descricao_camara,
                               p.codigo_produto,
                               p.descricao descricao_produto,
                               decode(p.codigo_produto,null,' ',p.codigo_produto || '-' || p.descricao) produto,
                               nvl(l.data_producao, l.data_impressa) data_producao,
                               l.id_lote_entrada,
                               0 id_endereco_almoxarifado,
                               'Sem Endereçamento do Almoxarifado' descricao,
                               i.id_ordem_venda,
                               i.id_item_tabela_pcp,
                               l.data_etiqueta
                          FROM korva_pcp.linha_producao lp,
                               korva_pcp.lote_entrada l,
                               korva_ven.produto p,
                               korva_ven.linha lh,
                               korva_pcp.tabela_pcp t,
                               korva_pcp.item_tabela_pcp i,
                               korva_mat.almoxarifado al,
                               korva_ven.ordem_venda ov,
                               korva_fis.pais pais
                         WHERE l.id_pallet                 IS NULL
                           AND l.sequencial_produto        = p.sequencial_produto
                           AND l.codigo_almoxarifado       = al.codigo_almoxarifado
                           AND t.id_tabela_pcp             = l.id_tabela_pcp(+)
                           AND l.id_linha_producao         = lp.id_linha_producao(+)
                           AND p.sequencial_linha          = lh.sequencial_linha(+)
                           AND l.id_item_tabela_pcp        = i.id_item_tabela_pcp(+)
                           AND ov.id_ordem_venda(+)        = i.id_ordem_venda
                           AND ov.pais_destino             = pais.id_pais (+)
                           AND l.expedido                  = 0
                           AND l.cancelado                 = 0
                           AND ((al.codigo_empresa IS NULL)OR(nvl(al.codigo_empresa,0)    = decode(:codigo_empresa,  0,nvl(al.codigo_empresa,0), :codigo_empresa)))
                           AND :id_pallet                  = 0
                           AND p.codigo_produto            = decode(:codigo_produto, '0',p.codigo_produto,        :codigo_produto)
                           AND nvl(l.numero_caixa,0)       = decode(:numero_caixa,   '0',l.numero_caixa,          :numero_caixa)
                           AND nvl(t.id_tabela_pcp,0)      = decode(:id_tabela_pcp,   0,nvl(t.id_tabela_pcp,0),    :id_tabela_pcp)
                           AND :data_etiqueta              = 'S'
                           AND l.data_etiqueta             BETWEEN trunc(:data_producao_ini) AND (trunc(:data_producao_fim)+0.99999)
                           AND ( (:data_abate    = 'N') OR (l.data_abate BETWEEN :data_abate_ini AND trunc(:data_abate_fim)+0.99999) )
                           AND nvl(lh.valida_palletizacao_expedicao,0) = decode(:valida_palletizacao, 0, nvl(lh.valida_palletizacao_expedicao,0),1)
                           AND nvl(pais.codigo_pais ,0)           = decode(:codigo_pais , 0 , nvl(pais.codigo_pais ,0) , :codigo_pais )
                           AND i.sequencial_produto           IN (select numero from korva.clausula_in where chave = 4
                                                                  union all
                                                                select i.sequencial_produto from korva.clausula_in where chave = 4 and numero = 0   )
                       )
                 GROUP BY id_pallet,
                          codigo_camara,
                          id_endereco_almoxarifado,
                          descricao,
                          descricao_camara,
                          codigo_produto,
                          descricao_produto,
                          produto,
                          id_ordem_venda,
                          data_producao,
                          id_lote_entrada,
                          id_item_tabela_pcp
               ) x
         GROUP BY id_pallet,
                  id_endereco_almoxarifado,
                  descricao,
                  codigo_camara,
                  descricao_camara,
                  codigo_produto,
                  descricao_produto,
                  produto,
                  id_ordem_venda,
                  id_item_tabela_pcp
       ) x
 ORDER BY x.codigo_camara,x.id_endereco_almoxarifado,x.id_pallet, x.codigo_produto, x.id_ordem_venda)SQL";

// Turns one SQL literal into a list with one item per line of the literal. Both literals open
// right behind the raw string's bracket, so item 0 is the SELECT line and no blank item stands
// before it; headerValuesText counts on this when it starts at item 1. They also end without a
// newline or a semicolon, so the last item is the ORDER BY line and not an empty string. Joining
// the items with a newline gives the same text back.
QStringList toLines(const char *text)
{
    // The queries hold accented letters inside quoted values, such as the a with grave accent
    // between the two dates of a range, so the bytes have to be read as UTF-8. Read as Latin-1,
    // that one letter would become two characters and reach the report that way. The split drops
    // the newline from each item but keeps the leading spaces. They must stay, since the depth of
    // indentation is how headerValuesText tells the outer FROM from those in the subqueries.
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

} // namespace

// Builds a small query that returns just the report's header values, without running the joins
// below them. It takes the lines of a report, keeps the outer columns whose alias starts with p_,
// and puts them between a new SELECT and FROM dual. Both report lists give 13 such columns under
// the same names, though in a different order, so callers should read them by name, not by
// position. The argument is not changed. At least one header column has to be there: with none,
// the result would be a SELECT with an empty column list, which Oracle rejects.
QStringList headerValuesText(const QStringList &reportText)
{
    // The outer select list ends where the outer FROM begins; each header
    // column stands on a line of its own, its alias last.
    static const QRegularExpression alias(QStringLiteral("\\s(p_\\w+),?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Columns are gathered first and joined afterwards, because which one is last is not known
    // until the scan ends. In the analytic text the last header column is p_valida_palletizacao,
    // but X.* and the traceability code still follow it; in the synthetic text p_mix is the last
    // column of all. Two passes treat both cases alike. The order of the source is kept.
    QStringList columns;
    // Starts at 1 because item 0 holds only SELECT and a comment. The stop test wants exactly two
    // spaces before FROM: the inner FROM lines are indented further, so their third character is a
    // blank and they don't match, and the lower-case from inside a column's subselect is never at
    // the start of a line. Reindenting the outer FROM would let the scan run on into the
    // subqueries. The size test comes first, so a list without such a line ends the loop at its
    // end, and an empty list never enters it.
    for (qsizetype i = 1; i < reportText.size() && !reportText[i].startsWith(QLatin1String("  FROM ")); ++i) {
        // Trimming works on a copy and leaves the report line as it was. It takes off the
        // indentation and also blanks at the end, so that a separating comma is surely the last
        // character when it is tested below. With the leading blanks gone, the whitespace that the
        // pattern wants before the alias has to be the one between expression and alias: "USER
        // p_usuario," matches, while a line made up of a bare p_ name would not.
        QString line = reportText[i].trimmed();
        // Only columns that can stand without the report's rows may pass. X.* needs the subquery
        // named X, and so do the traceability code and the SUM over the pallet; their lines end in
        // "X.*," or in an alias that doesn't start with p_, so they are skipped. Case is ignored
        // because one alias is written P_ID_ENDERECO_ALMOXARIFADO. A new outer column that reads
        // from the subquery must therefore not get a p_ alias, or the header query would name a
        // table that dual doesn't offer.
        if (!alias.match(line).hasMatch()) continue;
        // The source comma is dropped because it belongs to the old column list, where the next
        // line may be one that was skipped. In the analytic text p_valida_palletizacao ends in a
        // comma with X.* behind it; kept, that comma would stand right before FROM and break the
        // statement. In the synthetic text p_mix has no comma, so the test is needed to keep chop
        // from eating the last letter of the alias and turning it into p_mi.
        if (line.endsWith(QLatin1Char(','))) line.chop(1);
        columns << QStringLiteral("       ") + line;
    }
    // SELECT is written anew and not copied from item 0, so the comment that the report carries
    // there doesn't go along. The list then grows by one item per column and one for FROM: for
    // either report that is 1 + 13 + 1 = 15 lines.
    QStringList text{QStringLiteral("SELECT")};
    // Commas are set by position in the new list, after each column but the last. With 13 columns,
    // indexes 0 to 11 get one and index 12 gets an empty string, since 12 + 1 is not below 13.
    // With a single column no comma is written at all. This is why the source commas had to go
    // first: a column that still had its own would end up with two.
    for (qsizetype i = 0; i < columns.size(); ++i)
        text << columns[i] + (i + 1 < columns.size() ? QStringLiteral(",") : QString());
    // dual is Oracle's built-in table with a single row, so the header query gives one row
    // whatever the filters find. In the full report the same values are repeated on each row and
    // are gone when no box or pallet matches; this query still has them then. The subselects in
    // the columns go on reading the company, product and country tables, so rights on those are
    // still needed.
    text << QStringLiteral("  FROM dual");
    // The list is new on each call and belongs to the caller, who can change it without touching
    // the shared report lines. To run it, bind the same filter values as for the report, or the
    // header will describe another selection. One bind is not in this text: :numero_caixa occurs
    // only in the WHERE clauses of the subqueries, so the header neither shows nor needs it. Code
    // that sets binds from a fixed list has to allow for that difference.
    return text;
}

// The rows come from four selects joined by UNION ALL: boxes on a pallet, pallets without boxes,
// boxes without a pallet by production date, and the same by label date. Empty pallets take part
// only if :id_pallet or :ID_ENDERECO_ALMOXARIFADO is above 0, and only if no lote_entrada row
// names them, not even a shipped or cancelled one. Loose boxes need :id_pallet = 0, and each of
// their selects needs its own date flag set to 'S'. With both flags at 'N', boxes on pallets are
// still listed without a date limit, but loose boxes are left out.
const QStringList &Q_RelatorioAnaText()
{
    // Built on the first call and kept until the program ends; concurrent first calls still split
    // the text once. The middle SELECT has no aggregates, so its GROUP BY works as a DISTINCT. It
    // is needed when both date flags are 'S': a loose box in both ranges then comes out of two
    // selects and must become one row. That works only while those two selects give the same
    // values, down to the trailing blank in the address text. A new column must be added at the
    // same place in all four selects, in the middle list and in the GROUP BY.
    static const QStringList lines = toLines(kRelatorioAna);
    // Callers get a reference to the one shared list, with no copy made. Before the query is run,
    // korva.clausula_in must hold rows with chave = 4. Their numero values are the products
    // wanted; a row with numero = 0 lets every product through, because the second half of the IN
    // list then returns the row's own sequencial_produto. With numbers 10 and 12, only those two
    // products pass. With no chave = 4 row at all the list is empty and the report has no rows.
    // The synthetic query depends on the same table in the same way.
    return lines;
}

// Counting takes three steps. The inner GROUP BY includes id_lote_entrada, so a loose box found by
// both date selects shrinks to one row. The next level counts these ids per pallet, address,
// product, order and item; an empty pallet has a null id, which COUNT skips, so it shows 0. The
// outer SUM then adds the counts over the pallet without merging rows: two products with 30 and 12
// boxes both show 42. All loose boxes share the id 'SEM PALLET' and therefore one total. Dropping
// the inner grouping would count some loose boxes twice.
const QStringList &Q_RelatorioSintText()
{
    // Split once and kept, like the analytic list. In both queries a filter such as :codigo_camara
    // means no limit when it is 0: decode then returns the column's own value, so a row with code
    // 7 tests 7 = 7 and stays, while a bind of 5 tests 7 = 5 and drops it. The nvl around the
    // column turns null into 0, since null = null is not true in Oracle and such rows would vanish
    // even without a filter. :codigo_produto and :numero_caixa use the text '0' for no limit. A
    // null bind doesn't mean "all" here.
    static const QStringList lines = toLines(kRelatorioSint);
    // The date flags are 'N' or 'S', and :data_producao and :data_etiqueta share one pair of range
    // binds. The header tests both flags joined: 'NN' prints 'Todas', while 'SN', 'NS' and 'SS'
    // print the range. For label, allocation and data_abate ranges the end is trunc(end) +
    // 0.99999; a day has 86400 seconds, so this adds about 86399 and reaches 23:59:59 of the last
    // day, taking in times during that day. Bind the limits as dates, not text, since to_char and
    // trunc are applied to them directly.
    return lines;
}

} // namespace korva::report
