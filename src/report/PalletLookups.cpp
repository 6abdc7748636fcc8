/*
 * Builds the SQL texts behind the lookup lists of the report's filters: each function returns one
 * SELECT as a string and runs nothing. Functions that take another filter's value append a
 * condition for it, and a value of 0 leaves that condition out. The order and product lookups
 * share one FROM and WHERE text, so its table aliases must stay in step with the conditions both
 * append.
 */
#include "report/PalletLookups.h"
#include "core/Convert.h"

namespace korva::report::PalletLookups {

namespace {

// The format "0" keeps decimals, and so a decimal separator, out of the SQL.
QString number(double v)
{
    return formatFloat(QStringLiteral("0"), v);
}

// A null, empty or zero company means all companies, so the callers add no condition for it.
bool chosen(const Variant &empresa)
{
    return !empresa.isNullOrEmpty() && empresa.toDouble() != 0;
}

} // namespace

QString quoted(const QString &text)
{
    QString s = text;
    // Doubling comes before the outer quotes are added, or those would be doubled too: D'Avila
    // becomes 'D''Avila'.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString camara()
{
    return QStringLiteral(
        "SELECT /*PRG #5264*/ c.codigo_camara \"Código\", c.descricao \"Câmara\"   FROM korva_mat.camara c ");
}

QString pallet(double codigoCamara)
{
    // The outer join keeps pallets without a chamber, listed as 'Nenhuma'. Once a chamber code is
    // added they drop out, since their codigo_camara is null.
    QString sql =
        QStringLiteral("SELECT /*PRG #5264*/ p.Id_Pallet \"Pallet\", nvl(c.descricao,'Nenhuma') \"Câmara\"   "
                       "FROM korva_pcp.pallet p       ,korva_mat.camara c  WHERE p.id_camara = c.id_camara(+) ");
    if (codigoCamara != 0) sql += QStringLiteral("   AND c.codigo_camara = ") + number(codigoCamara);
    return sql;
}

QString endereco(double codigoCamara)
{
    QString sql = QStringLiteral(" select nvl(e.busca, e.id_endereco_almoxarifado) \"Endereço Almoxarifado\"  ,"
                                 "e.descricao  \"Descrição Almoxarifado\"   from  korva_mat.endereco_almoxarifado e,"
                                 "        korva_mat.camara c  where e.id_camara = c.id_camara(+) ");
    if (codigoCamara != 0) sql += QStringLiteral("and c.codigo_camara = ") + number(codigoCamara);
    // The ordering must follow the optional condition, which still belongs to the WHERE clause.
    sql += QStringLiteral(" order by id_endereco_almoxarifado ");
    return sql;
}

namespace {
// The production-order and product lookups share their tables and joins.
const QString &ordersAndProducts()
{
    // Ends inside the WHERE clause, so callers can append "AND ..." directly.
    static const QString from = QStringLiteral(
        "   FROM korva_pcp.tabela_pcp t       ,korva_pcp.item_tabela_pcp it       ,korva_ven.produto p       "
        ",korva_pcp.linha_producao lp  WHERE t.id_tabela_pcp = it.id_tabela_pcp    AND it.sequencial_produto = "
        "p.sequencial_produto    AND t.id_linha_producao   = lp.id_linha_producao(+) ");
    return from;
}
} // namespace

QString ordemProducao(const QString &codigoProduto, const Variant &empresa)
{
    QString sql = QStringLiteral("SELECT /*PRG #5264*/ DISTINCT t.Id_Tabela_Pcp \"N° Ordem de Produção\", "
                                 "t.descricao \"Descrição\"")
                  + ordersAndProducts();
    // Trimmed first, so " 0 " also counts as the neutral code.
    const QString produto = codigoProduto.trimmed();
    if (produto != u"0") sql += QStringLiteral("   AND p.codigo_produto      = ") + quoted(produto);
    if (chosen(empresa)) sql += QStringLiteral("   AND lp.codigo_empresa     = ") + empresa.toString();
    return sql;
}

QString produto(double idTabelaPcp, const Variant &empresa)
{
    // DISTINCT is needed because one product can stand in many orders.
    QString sql = QStringLiteral("SELECT /*PRG #5264*/ DISTINCT p.codigo_produto \"Código\", p.descricao \"Descrição\"")
                  + ordersAndProducts();
    if (idTabelaPcp != 0) sql += QStringLiteral("   AND t.id_tabela_pcp     = ") + number(idTabelaPcp);
    if (chosen(empresa)) sql += QStringLiteral("   AND lp.codigo_empresa     = ") + empresa.toString();
    return sql;
}

QString mix()
{
    return QStringLiteral("SELECT pm.id_produto_mix \"Código\",        pm.descricao \"Descrição\"    "
                          "FROM korva_ven.produto_mix pm  ORDER BY pm.id_produto_mix ASC");
}

QString destino()
{
    // EXISTS limits the list to countries some sales order is bound for, and shows each country
    // row once however many orders it has.
    return QStringLiteral(" select p.codigo_pais \"Código\",           p.descricao  \"Descrição\"      "
                          "from korva_fis.pais p             where exists (select 1                            "
                          "from korva_ven.ordem_venda ov                where ov.pais_destino  = p.id_pais )   "
                          "order by p.descricao     ");
}

} // namespace korva::report::PalletLookups
