/*
 * Holds the rules for the filter values without touching any control: how a code is stored and
 * reset, how its description is looked up, and when a filter is refused. A code is kept both as
 * text and, for numeric rows, as a number, and setText is what keeps the two in step. leave picks
 * the case for a filter, asks describe for the words and changes the values it was given, while
 * its result carries only the warning and whether to stop. The date and company checks change
 * nothing and just report.
 */
#include "report/PalletFilters.h"
#include "core/Convert.h"
#include "db/Query.h"
#include "session/U_Library.h"

namespace korva::report {

// Each code filter starts with its row's neutral label, so fresh values already read like an
// untouched panel.
PalletFilterValues::PalletFilterValues()
{
    for (const FilterRow &r : codeFilterRows()) code(r.code).description = r.neutralLabel;
}

void PalletFilterValues::setText(CodeFilter f, const QString &text)
{
    Code &c = code(f);
    c.text = text;
    // The text is kept as given and only the number is taken from the trimmed form: " 12 " stays
    // as it is in text and gives 12. Blank text, or text that is no number, gives 0.
    if (row(f).numeric) c.number = text.trimmed().isEmpty() ? 0 : text.trimmed().toDouble();
}

void PalletFilterValues::setTicked(CodeFilter f, bool ticked)
{
    Code &c = code(f);
    c.ticked = ticked;
    // Ticking changes nothing else, so a code set beforehand survives it; only unticking resets
    // the row.
    if (ticked) return;
    setText(f, neutralCode());
    // The mix keeps its last description (its exit check does nothing while
    // unticked); the destination's exit check shows "<Todos>" for code 0.
    if (f != CodeFilter::Mix) c.description = row(f).neutralLabel;
}

namespace PalletFilterChecks {

namespace {

QString text(const Variant &v)
{
    // Null and empty both become an empty string, which the callers take as not found.
    return v.isNullOrEmpty() ? QString() : v.toString();
}

QString find(const QString &table, const QString &field, const QString &key, const Variant &value,
             const QString &condition = QString())
{
    // BuscaValorCampo takes the condition before the value, the reverse of this function's own
    // order.
    return text(session::BuscaValorCampo(table, field, key, condition, value));
}

QString wholeText(double value)
{
    // Fixed notation without decimals keeps every digit of a long code: 1234567890 stays
    // "1234567890", where Qt's default format would give "1.23457e+09".
    return QString::number(value, 'f', 0);
}

// The address inside a chamber.
QString addressInChamber(const QString &code, double camara)
{
    db::Query q;
    q.setDatabaseName(session::DataBaseAlias());
    // An address is matched by its search code, or by its identifier when it has no search code.
    // The condition on codigo_camara leaves out addresses that belong to no chamber, in spite of
    // the outer join.
    q.setSql({QStringLiteral("select e.descricao "), QStringLiteral(" from  korva_mat.endereco_almoxarifado e "),
              QStringLiteral("      ,korva_mat.camara c "),
              QStringLiteral(" where nvl(e.busca, e.id_endereco_almoxarifado) = :endereco "),
              QStringLiteral(" and c.codigo_camara  = :camara "),
              QStringLiteral(" and e.id_camara  = c.id_camara(+)")});
    q.paramByName(QStringLiteral("endereco")).setAsFloat(code.toDouble());
    q.paramByName(QStringLiteral("camara")).setAsFloat(camara);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("descricao")).asString();
}

// Blank text becomes the neutral code.
void blankIsNeutral(CodeFilter f, PalletFilterValues &values)
{
    // Text of spaces alone counts as blank. Going through setText keeps the number of a numeric
    // row in step.
    if (values.code(f).text.trimmed().isEmpty()) values.setText(f, neutralCode());
}

} // namespace

// Returns an empty string when nothing matches and leaves the warning to the caller. The chamber
// matters only for an address.
QString describe(CodeFilter f, const QString &code, double camara)
{
    switch (f) {
    case CodeFilter::Camara:
        return find(QStringLiteral("KORVA_MAT.CAMARA"), QStringLiteral("descricao"), QStringLiteral("codigo_CAMARA"),
                    Variant::fromDouble(code.toDouble()));
    case CodeFilter::Pallet:
        // A pallet has no words of its own, so its identifier is fetched as the description; an
        // empty result means there is no such pallet.
        return find(QStringLiteral("KORVA_PCP.PALLET"), QStringLiteral("id_pallet"), QStringLiteral("ID_PALLET"),
                    Variant::fromDouble(code.toDouble()));
    case CodeFilter::OrdemProducao:
        return find(QStringLiteral("KORVA_PCP.TABELA_PCP"), QStringLiteral("descricao"),
                    QStringLiteral("ID_TABELA_PCP"), Variant::fromDouble(code.toDouble()));
    case CodeFilter::Produto:
        // The product code is compared as text, unlike the numeric codes around it.
        return find(QStringLiteral("KORVA_VEN.PRODUTO"), QStringLiteral("descricao"), QStringLiteral("CODIGO_PRODUTO"),
                    Variant::fromString(code));
    case CodeFilter::Mix:
        // A text that is no number raises the conversion error.
        return find(QStringLiteral("KORVA_VEN.PRODUTO_MIX"), QStringLiteral("DESCRICAO"),
                    QStringLiteral("ID_PRODUTO_MIX"), Variant::fromDouble(strToFloat(code)));
    case CodeFilter::Destino:
        // Only a country that some sales order names as its destination is found. The alias p in
        // the table name is what the condition refers to.
        return find(QStringLiteral("korva_fis.pais p "), QStringLiteral("p.descricao"), QStringLiteral("p.codigo_pais"),
                    Variant::fromDouble(code.toDouble()),
                    QStringLiteral("exists (select 1                            from korva_ven.ordem_venda ov        "
                                   "        where ov.pais_destino  = p.id_pais )"));
    case CodeFilter::Endereco:
        // Any chamber: the first address whose search code (or identifier) it is.
        if (camara == 0)
            return find(QStringLiteral("KORVA_MAT.ENDERECO_ALMOXARIFADO"), QStringLiteral("DESCRICAO"),
                        QStringLiteral("NVL(BUSCA, ID_ENDERECO_ALMOXARIFADO)"), Variant::fromString(code));
        // With chamber 3 and code "120" only an address 120 inside chamber 3 is found; with
        // chamber 0 the search above takes a match from any chamber.
        return addressInChamber(code, camara);
    case CodeFilter::Etiqueta: break;
    }
    return QString();
}

LeaveResult leave(CodeFilter f, PalletFilterValues &values)
{
    // A reference into values, so changes made by setText and blankIsNeutral below show up in c at
    // once.
    PalletFilterValues::Code &c = values.code(f);
    const QString neutral = row(f).neutralLabel;
    // 0 stands for any chamber.
    const double camara = values.code(CodeFilter::Camara).number;
    switch (f) {
    case CodeFilter::Camara:
    case CodeFilter::Pallet:
    // An unknown code gets an empty description and no warning.
    case CodeFilter::OrdemProducao: c.description = c.number != 0 ? describe(f, wholeText(c.number)) : neutral; break;
    case CodeFilter::Produto:
    case CodeFilter::Endereco: {
        blankIsNeutral(f, values);
        const QString code = c.text.trimmed();
        // Compared after trimming, so spaces around the neutral code do not cause a search. An
        // unknown code empties the description without a warning.
        c.description = code != neutralCode() ? describe(f, code, camara) : neutral;
        break;
    }
    case CodeFilter::Etiqueta: blankIsNeutral(f, values); break;
    case CodeFilter::Mix: {
        if (!c.ticked) break;
        if (c.text.isEmpty()) {
            c.description.clear();
            break;
        }
        const QString found = describe(f, c.text);
        if (found.isEmpty()) {
            // The code becomes empty, not neutral, so leaving the field again takes the empty
            // branch above and does not repeat the warning. The false lets the user move on.
            values.setText(f, QString());
            c.description.clear();
            return {QStringLiteral("Mix de Produto não encontrado ou não cadastrado no sistema!"), false};
        }
        c.description = found;
        break;
    }
    case CodeFilter::Destino: {
        if (c.number == 0) {
            c.description = neutral;
            break;
        }
        const QString found = describe(f, wholeText(c.number));
        if (found.isEmpty()) {
            c.description.clear();
            values.setText(f, QString());
            // The true makes the panel put the focus back in the field and raise EAbort, which the
            // mix's warning does not do.
            return {QStringLiteral("Destino não encontrado no Sistema!"), true};
        }
        c.description = found;
        break;
    }
    }
    return {};
}

// A report over a missing or empty range is never what the user meant.
std::optional<DateProblem> dates(const PalletFilterValues &values)
{
    for (const FilterRow &r : dateFilterRows()) {
        const PalletFilterValues::Dates &d = values.date(r.date);
        if (!d.ticked) continue;
        // The start is looked at before the end, so with both missing the start is the one
        // reported. Only the first problem of the first faulty row is returned.
        for (const bool start : {true, false}) {
            if (start ? d.ini : d.fim) continue;
            return DateProblem{r.date, start,
                               QStringLiteral("Informe a data %1 do filtro \"%2\".")
                                   .arg(start ? QStringLiteral("inicial") : QStringLiteral("final"), r.caption)};
        }
        // Both dates are known to be present here, as a missing one has already returned. Equal
        // days pass, so 10/03 to 10/03 is a valid range of one day, while 11/03 to 10/03 is
        // refused.
        if (d.ini->days() > d.fim->days())
            return DateProblem{
                r.date, true,
                QStringLiteral("A data inicial do filtro \"%1\" é posterior à data final.").arg(r.caption)};
    }
    return std::nullopt;
}

bool companyListed(double codigoEmpresa)
{
    // 0 means every company and needs no query.
    if (codigoEmpresa == 0) return true;
    db::Query q;
    q.setDatabaseName(session::DataBaseAlias());
    // Uses the statement of the company list itself, so a code is accepted only if that list
    // offers it.
    q.setSql(companyListText());
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() == codigoEmpresa) return true;
    return false;
}

} // namespace PalletFilterChecks

const QStringList &companyListText()
{
    // Built once and shared by later calls. The column names are the ones the panel's company list
    // reads as key and caption, so they must change together. Ordering by the code puts the added
    // row 0, "<Todas>", ahead of the positive codes.
    static const QStringList text{
        QStringLiteral(" SELECT E.CODIGO_EMPRESA,"),
        QStringLiteral("        to_char(codigo_empresa,'900')||' - '||razao_social \"RAZAO_SOCIAL\""),
        QStringLiteral("   FROM KORVA_FIS.EMPRESA  E"),
        QStringLiteral("  WHERE codigo_empresa IN (SELECT ep.codigo_empresa FROM korva.empresas_permitidas ep)"),
        QString(),
        QStringLiteral(" UNION ALL"),
        QString(),
        QStringLiteral("  SELECT 0,'<Todas>'"),
        QStringLiteral("    FROM dual"),
        QString(),
        QStringLiteral("ORDER BY 1"),
    };
    return text;
}

} // namespace korva::report
