/*
 * Describes the filters of the pallet listing in one table, where a row joins an option's name and
 * help with the controls that stand for the same filter in the window. The other functions give
 * views of that table: one row by option name, or the rows that pass a test. They hand out
 * pointers and references into it instead of copies, which stay valid because the table is a
 * function-local static. A new row therefore has to fit the size constants as well as the table.
 */
#include "report/FilterRows.h"
#include "report/PalletFilters.h"
#include "report/PalletLookups.h"

namespace korva::report {

namespace {

// The neutral texts agree with the gender of the caption: Câmara and Ordem de Produção take
// kTodas, Pallet and Produto take kTodos.
const QString kTodas = QStringLiteral("<Todas>");
const QString kTodos = QStringLiteral("<Todos>");
const QString kDate = QStringLiteral("DD/MM/YYYY");

using V = const PalletFilterValues &;

} // namespace

// A row fills in what its kind needs: a DateRange names its two date controls, a Choice its
// allowed words, and a Flag points at the member of PalletFilterValues it stands for, so a caller
// can reach that member without a switch on the option. The option sem-data-embalagem is worded as
// a negative, hence clears on exibirDataEmbalagem. Table order and position in the window are
// separate: tipo-data comes after data although its y is 306 against 317.
const std::array<FilterRow, kFilterCount> &filterRows()
{
    // Built on the first call and shared from then on. A lookupStatement takes the filter values
    // as an argument because some statements depend on other filters: pallet and endereco use the
    // chamber's number, ordem-producao uses the product and the company, and produto uses the
    // production order and the company. QT_TRANSLATE_NOOP just marks the help texts, so they stay
    // in English here and have to be translated under the context KorvaHost where they are
    // displayed. More rows than kFilterCount do not compile.
    static const std::array<FilterRow, kFilterCount> rows{{
        {.option = QStringLiteral("empresa"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "company N of the window's list; 0 = all"),
         .kind = FilterKind::Company,
         .valueName = "N",
         .caption = QStringLiteral("Empresa"),
         .control = QStringLiteral("dblEmpresa"),
         .y = 77},
        {.option = QStringLiteral("camara"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "filter on the cold chamber"),
         .kind = FilterKind::Number,
         .valueName = "N",
         .caption = QStringLiteral("Câmara"),
         .control = QStringLiteral("cbCamara"),
         .y = 103,
         .code = CodeFilter::Camara,
         .field = QStringLiteral("nedtCamara"),
         .numeric = true,
         .lookupButton = QStringLiteral("psqCamara"),
         .label = QStringLiteral("lblCamara"),
         .neutralLabel = kTodas,
         .f3 = true,
         .focusFieldBeforeLookup = true,
         .lookupOperator = kLookupContendo,
         .lookupStatement = [](V) { return PalletLookups::camara(); }},
        {.option = QStringLiteral("pallet"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "filter on the pallet"),
         .kind = FilterKind::Number,
         .valueName = "N",
         .caption = QStringLiteral("Pallet"),
         .control = QStringLiteral("cbPallet"),
         .y = 130,
         .code = CodeFilter::Pallet,
         .field = QStringLiteral("nedtPallet"),
         .numeric = true,
         .lookupButton = QStringLiteral("psqPallet"),
         .label = QStringLiteral("lblPallet"),
         .neutralLabel = kTodos,
         .f3 = true,
         .focusFieldBeforeLookup = true,
         .lookupOperator = kLookupContendo,
         .lookupStatement = [](V v) { return PalletLookups::pallet(v.code(CodeFilter::Camara).number); }},
        {.option = QStringLiteral("endereco"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "filter on the warehouse address"),
         .kind = FilterKind::Number,
         .valueName = "CODE",
         .caption = QStringLiteral("Endereço"),
         .control = QStringLiteral("chEndereco"),
         .y = 157,
         .code = CodeFilter::Endereco,
         .field = QStringLiteral("nedEndereco"),
         .numeric = true,
         .lookupButton = QStringLiteral("psqEndereco"),
         .label = QStringLiteral("LblEndereco"),
         .neutralLabel = kTodos,
         .f3 = true,
         .lookupOperator = kLookupContendo,
         .lookupIntoText = true,
         .lookupStatement = [](V v) { return PalletLookups::endereco(v.code(CodeFilter::Camara).number); }},
        {.option = QStringLiteral("ordem-producao"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "filter on the production order"),
         .kind = FilterKind::Number,
         .valueName = "N",
         .caption = QStringLiteral("Ordem de Produção"),
         .control = QStringLiteral("cbOrdemProducao"),
         .y = 183,
         .code = CodeFilter::OrdemProducao,
         .field = QStringLiteral("nedtOrdemProducao"),
         .numeric = true,
         .lookupButton = QStringLiteral("psqOrdemProducao"),
         .label = QStringLiteral("lblOrdemProducao"),
         .neutralLabel = kTodas,
         .f3 = true,
         .focusFieldBeforeLookup = true,
         .lookupOperator = kLookupContendo,
         .lookupStatement =
             [](V v) { return PalletLookups::ordemProducao(v.code(CodeFilter::Produto).text, v.empresa); }},
        {.option = QStringLiteral("produto"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "filter on the product"),
         .kind = FilterKind::Text,
         .valueName = "CODE",
         .caption = QStringLiteral("Produto"),
         .control = QStringLiteral("cbProduto"),
         .y = 210,
         .code = CodeFilter::Produto,
         .field = QStringLiteral("edtProduto"),
         .lookupButton = QStringLiteral("psqProduto"),
         .label = QStringLiteral("lblProduto"),
         .neutralLabel = kTodos,
         .f3 = true,
         .focusFieldBeforeLookup = true,
         .lookupOperator = kLookupContendo,
         .lookupStatement =
             [](V v) { return PalletLookups::produto(v.code(CodeFilter::OrdemProducao).number, v.empresa); }},
        {.option = QStringLiteral("mix"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "filter on the product mix"),
         .kind = FilterKind::Number,
         .valueName = "N",
         .caption = QStringLiteral("Mix de Produto"),
         .control = QStringLiteral("cbMix"),
         .y = 236,
         .code = CodeFilter::Mix,
         .field = QStringLiteral("edtMixProduto"),
         .lookupButton = QStringLiteral("btnMix"),
         .label = QStringLiteral("lblMixProduto"),
         .neutralLabel = kTodos,
         .f3 = true,
         .lookupOperator = kLookupIniciado,
         .lookupStatement = [](V) { return PalletLookups::mix(); }},
        {.option = QStringLiteral("destino"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "filter on the destination country"),
         .kind = FilterKind::Number,
         .valueName = "N",
         .caption = QStringLiteral("Destino"),
         .control = QStringLiteral("cbDestinoAbate"),
         .y = 263,
         .code = CodeFilter::Destino,
         .field = QStringLiteral("edtDestino"),
         .numeric = true,
         .lookupButton = QStringLiteral("btnDestino"),
         .label = QStringLiteral("lblDestino"),
         .neutralLabel = kTodos,
         .lookupOperator = kLookupIniciado,
         .lookupStatement = [](V) { return PalletLookups::destino(); }},
        {.option = QStringLiteral("etiqueta"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "filter on the box label"),
         .kind = FilterKind::Text,
         .valueName = "CODE",
         .caption = QStringLiteral("Etiqueta"),
         .control = QStringLiteral("cbEtiqueta"),
         .y = 290,
         .code = CodeFilter::Etiqueta,
         .field = QStringLiteral("edtEtiqueta")},
        {.option = QStringLiteral("data"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "production (or packing) date range"),
         .kind = FilterKind::DateRange,
         .valueName = "DD/MM/YYYY",
         .caption = QStringLiteral("Data"),
         .control = QStringLiteral("cbDataProducao"),
         .y = 317,
         .date = DateFilter::Producao,
         .ini = QStringLiteral("dtProducaoIni"),
         .fim = QStringLiteral("dtProducaoFim")},
        {.option = QStringLiteral("tipo-data"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "which date --data filters on (default producao)"),
         .kind = FilterKind::Choice,
         .valueName = "producao|embalagem",
         .choices = {QStringLiteral("producao"), QStringLiteral("embalagem")},
         .caption = QStringLiteral("Tipo de Data"),
         .control = QStringLiteral("rdgTipoData"),
         .y = 306},
        {.option = QStringLiteral("data-alocacao"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "allocation date range"),
         .kind = FilterKind::DateRange,
         .valueName = "DD/MM/YYYY",
         .caption = QStringLiteral("Data Alocação"),
         .control = QStringLiteral("cbDataAlocacao"),
         .y = 344,
         .date = DateFilter::Alocacao,
         .ini = QStringLiteral("dtAlocacaoIni"),
         .fim = QStringLiteral("dtAlocacaoFim")},
        {.option = QStringLiteral("data-abate"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "slaughter date range"),
         .kind = FilterKind::DateRange,
         .valueName = "DD/MM/YYYY",
         .caption = QStringLiteral("Data Abate"),
         .control = QStringLiteral("cbDataAbate"),
         .y = 371,
         .date = DateFilter::Abate,
         .ini = QStringLiteral("edtDataAbateIni"),
         .fim = QStringLiteral("edtDataAbateFim")},
        {.option = QStringLiteral("sem-data-embalagem"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "leave out the packing date column"),
         .kind = FilterKind::Flag,
         .caption = QStringLiteral("Exibir Data e Hora Embalagem"),
         .control = QStringLiteral("cbExibirDataEmb"),
         .y = 400,
         .flag = &PalletFilterValues::exibirDataEmbalagem,
         .clears = true},
        {.option = QStringLiteral("valida-palletizacao"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "only product lines that validate palletisation at shipping"),
         .kind = FilterKind::Flag,
         .caption = QStringLiteral("Listar somente Linhas de Produto que \"Validam Palletização na Expedição\""),
         .control = QStringLiteral("cbValidaPalletizacao"),
         .y = 425,
         .flag = &PalletFilterValues::validaPalletizacao},
        {.option = QStringLiteral("sintetico"),
         .help = QT_TRANSLATE_NOOP("KorvaHost", "the synthetic listing instead of the analytic one"),
         .kind = FilterKind::Flag,
         .caption = QStringLiteral("Tipo de Impressão"),
         .control = QStringLiteral("rgTipoImpressao"),
         .y = 455,
         .flag = &PalletFilterValues::sintetico},
    }};
    return rows;
}

// The match is on the whole name, case included and without leading dashes: "data" finds the
// production date row and not data-abate, while "--data" finds nothing and gives null. The pointer
// belongs to the table and must not be deleted.
const FilterRow *findFilterRow(const QString &option)
{
    // The loop variable has to be a reference, as the address returned must be that of the table's
    // row and not of a copy that ends with the loop.
    for (const FilterRow &r : filterRows())
        if (r.option == option) return &r;
    return nullptr;
}

namespace {

// The rows that pass, in the table's order.
template <std::size_t N>
std::array<std::reference_wrapper<const FilterRow>, N> rowsWhere(bool (FilterRow::*which)() const)
{
    // N must be exactly the number of rows that pass. With one row too many, at() throws
    // std::out_of_range; with one too few, a slot stays null and is dereferenced below. So a row
    // added for a new code or date needs its count constant raised along with kFilterCount.
    std::array<const FilterRow *, N> found{};
    std::size_t n = 0;
    for (const FilterRow &r : filterRows())
        if ((r.*which)()) found.at(n++) = &r;
    // A reference_wrapper has no default constructor, so the result cannot be made empty and
    // filled in the loop; the pointers are gathered first and the elements then given at once. The
    // index sequence passed at the end supplies I: for N = 3 it is 0, 1, 2, and the braces hold
    // cref(*found[0]), cref(*found[1]), cref(*found[2]).
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::array<std::reference_wrapper<const FilterRow>, N>{std::cref(*found[I])...};
    }
    (std::make_index_sequence<N>());
}

} // namespace

// The elements refer to the rows of filterRows() itself, so a row reached from here has the same
// address as the one findFilterRow returns for its option.
const std::array<std::reference_wrapper<const FilterRow>, kCodeFilterCount> &codeFilterRows()
{
    // The first call builds filterRows() too, if nothing has done so yet. Should rowsWhere throw,
    // the static stays unset and the next call tries again.
    static const auto rows = rowsWhere<kCodeFilterCount>(&FilterRow::isCode);
    return rows;
}

const std::array<std::reference_wrapper<const FilterRow>, kDateFilterCount> &dateFilterRows()
{
    // The table's order carries over: data, data-alocacao and data-abate are the rows that fill in
    // a date, and tipo-data between them has none, being a Choice.
    static const auto rows = rowsWhere<kDateFilterCount>(&FilterRow::isDate);
    return rows;
}

} // namespace korva::report
