#pragma once

// The two report queries written by hand for SQLite, on the embedded server's
// storage (tables "schema__table", dates as 9-byte tagged blobs, value list 4 in
// the connection's temporary table). They give the same rows as the Oracle texts
// and serve as the yardstick for the translated ones.
//
// Parameters (bound by name):
//   :codigo_empresa :id_pallet :codigo_camara :id_tabela_pcp :endereco :codigo_pais
//   :valida_palletizacao                                   numbers, 0 = all
//   :codigo_produto :numero_caixa                          text, '0' = all
//   :data_producao :data_etiqueta :data_alocacao :data_abate   'S' / 'N'
//   :producao_ini :producao_fim                            date blobs (plain dates)
//   :producao_fim_dia :alocacao_ini :alocacao_fim_dia :abate_ini :abate_fim_dia
//                                                          date blobs, "_dia" = end of that day
//   :usuario :p_data_producao :p_data_alocacao :p_data_abate :p_mix   header texts
namespace korva::bench {

extern const char *const kHandAnalytic;
extern const char *const kHandSynthetic;

} // namespace korva::bench
