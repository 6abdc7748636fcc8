-- Pallets and boxes per cold chamber of the demo database.
SELECT c.codigo_camara "Câmara",
       c.descricao "Descrição",
       COUNT(DISTINCT pa.id_pallet) "Pallets",
       COUNT(l.id_lote_entrada) "Caixas"
  FROM korva_mat.camara c,
       korva_pcp.pallet pa,
       korva_pcp.lote_entrada l
 WHERE pa.id_camara(+) = c.id_camara
   AND l.id_pallet(+) = pa.id_pallet
 GROUP BY c.codigo_camara, c.descricao
 ORDER BY c.codigo_camara;
