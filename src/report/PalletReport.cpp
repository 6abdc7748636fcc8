#include "report/PalletReport.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "print/ReportExports.h"
#include "report/ReportQueries.h"
#include "reporting/Devices.h"
#include "reporting/ReportEngine.h"
#include "session/U_Library.h"
#include "ui/DialogService.h"

namespace korva::report {

PalletReport::PalletReport(QObject *owner)
{
    auto query = [owner](const char *name, const QStringList &sql) {
        auto *q = new db::Query(owner);
        q->setObjectName(QString::fromLatin1(name));
        q->setDatabaseName(session::DataBaseAlias());
        q->setSql(sql);
        return q;
    };
    Q_Relatorio = query("Q_Relatorio", {});
    Q_RelatorioAna = query("Q_RelatorioAna", Q_RelatorioAnaText());
    Q_RelatorioSint = query("Q_RelatorioSint", Q_RelatorioSintText());
    Q_Cabecalho = query("Q_Cabecalho", {});
    DS_Relatorio = new db::DataSource(owner);
    DS_Relatorio->setObjectName(QStringLiteral("DS_Relatorio"));
    DS_Relatorio->setDataSet(Q_Relatorio);
    pp_Relatorio.name = QStringLiteral("pp_Relatorio");
    pp_Relatorio.setDataSource(DS_Relatorio);
    pp_Relatorio.setValuesWhenEmpty(Q_Cabecalho);

    m_layouts = std::make_unique<PalletReportLayouts>(pp_Relatorio);
    m_layouts->chamberTicked = [this] { return m_filters.code(CodeFilter::Camara).ticked; };
    m_layouts->palletTicked = [this] { return m_filters.code(CodeFilter::Pallet).ticked; };
    m_layouts->productTicked = [this] { return m_filters.code(CodeFilter::Produto).ticked; };
}

PalletReport::~PalletReport()
{
    // Without an owner the datasets are this run's own.
    if (!Q_Relatorio->parent()) {
        delete DS_Relatorio;
        for (db::Query *q : {Q_Relatorio, Q_RelatorioAna, Q_RelatorioSint, Q_Cabecalho}) delete q;
    }
}

reporting::ReportLayout &PalletReport::open(const PalletReportRequest &request, const QueryWatch &watch)
{
    if (PalletFilterChecks::dates(request.filters)) throw EAbort();
    m_filters = request.filters;
    // An empty mix code lists every mix.
    if (m_filters.code(CodeFilter::Mix).text.isEmpty()) m_filters.setText(CodeFilter::Mix, neutralCode());
    const PalletFilterValues &f = m_filters;
    fillProductList(f);
    Q_Relatorio->close();
    // The preview, the printer and a run for one file read the rows once and
    // hold only a window of them; a run of several files holds them, so that
    // every file shows the same rows.
    const ReportOutputs &o = request.outputs;
    const int files =
        int(!o.pdf.isEmpty()) + int(!o.xlsx.isEmpty()) + int(!o.xlsxPlano.isEmpty()) + int(!o.csv.isEmpty());
    Q_Relatorio->setUniDirectional(files <= 1);
    pp_Relatorio.setStreaming(files == 0 || (files == 1 && (!o.pdf.isEmpty() || !o.xlsx.isEmpty())));
    Q_Relatorio->setSql(f.sintetico ? Q_RelatorioSint->sql() : Q_RelatorioAna->sql());
    bindParameters(f);
    if (watch) watch([this] { Q_Relatorio->open(); });
    else Q_Relatorio->open();
    m_foundNothing = Q_Relatorio->isEmpty();
    openHeaderValuesWhenEmpty();
    setUpListings(f);
    return f.sintetico ? m_layouts->ppRelatorioSint : m_layouts->ppRelatorioAna;
}

void PalletReport::close()
{
    Q_Relatorio->close();
    Q_Cabecalho->close();
}

void PalletReport::fillProductList(const PalletFilterValues &f)
{
    session::LimpaClausula(4);
    const PalletFilterValues::Code &mix = f.code(CodeFilter::Mix);
    if (mix.ticked && mix.text != neutralCode()) {
        db::Query items;
        items.setDatabaseName(session::DataBaseAlias());
        items.setSql(
            {QStringLiteral("SELECT SEQUENCIAL_PRODUTO "), QStringLiteral("  FROM KORVA_VEN.PRODUTO_MIX_ITEM "),
             QStringLiteral(" WHERE ID_PRODUTO_MIX = DECODE(:ID_PRODUTO_MIX, 0, ID_PRODUTO_MIX, :ID_PRODUTO_MIX)")});
        items.paramByName(QStringLiteral("ID_PRODUTO_MIX")).setAsFloat(strToFloat(mix.text));
        items.open();
        for (items.first(); !items.eof(); items.next())
            session::GravaClausula(
                4, Variant::fromDouble(items.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat()));
        return;
    }
    session::GravaClausula(4, Variant::fromByte(0));
}

void PalletReport::bindParameters(const PalletFilterValues &f)
{
    db::Query &q = *Q_Relatorio;
    auto param = [&q](const char *name) -> db::Param & { return q.paramByName(QString::fromLatin1(name)); };
    auto number = [&f](CodeFilter c) { return f.code(c).number; };
    // Dates go without time of day; those of an unticked filter are not read and go as null.
    auto dates = [&](const char *ini, const char *fim, DateFilter d) {
        const PalletFilterValues::Dates &range = f.date(d);
        for (const auto &[name, date] : {std::pair{ini, &range.ini}, std::pair{fim, &range.fim}}) {
            db::Param &p = param(name);
            if (range.ticked && *date) p.setAsDate(**date);
            else p.clear();
        }
    };
    auto yesNo = [](bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); };

    param("codigo_empresa").setAsFloat(f.empresa.isNullOrEmpty() ? 0 : f.empresa.toDouble());
    param("id_pallet").setAsFloat(number(CodeFilter::Pallet));
    param("codigo_camara").setAsFloat(number(CodeFilter::Camara));
    param("id_tabela_pcp").setAsFloat(number(CodeFilter::OrdemProducao));
    param("codigo_produto").setAsString(f.code(CodeFilter::Produto).text);
    param("numero_caixa").setAsString(f.code(CodeFilter::Etiqueta).text);
    param("ID_ENDERECO_ALMOXARIFADO").setAsFloat(number(CodeFilter::Endereco));
    dates("data_producao_ini", "data_producao_fim", DateFilter::Producao);
    dates("data_alocacao_ini", "data_alocacao_fim", DateFilter::Alocacao);
    const bool byDate = f.date(DateFilter::Producao).ticked;
    param("data_producao").setAsString(yesNo(byDate && !f.tipoEmbalagem));
    param("data_etiqueta").setAsString(yesNo(byDate && f.tipoEmbalagem));
    param("data_alocacao").setAsString(yesNo(f.date(DateFilter::Alocacao).ticked));
    param("valida_palletizacao").setAsFloat(f.validaPalletizacao ? 1 : 0);
    param("data_abate").setAsString(yesNo(f.date(DateFilter::Abate).ticked));
    dates("data_abate_ini", "data_abate_fim", DateFilter::Abate);
    param("codigo_pais").setAsFloat(number(CodeFilter::Destino));
    const PalletFilterValues::Code &mix = f.code(CodeFilter::Mix);
    param("cabecalho_mix").setAsString(mix.text + QStringLiteral(" - ") + mix.description);
}

// The date captions name the date the filter reads; the packing-date column
// follows its option. Both are set for every run from its own filters, so
// that a window gives what a fresh one gives whatever it ran before; the
// listings' handlers hand them to each generation.
void PalletReport::setUpListings(const PalletFilterValues &f)
{
    const QString unfiltered = QStringLiteral("Data de Produção:");
    const bool dated = f.date(DateFilter::Producao).ticked;
    const bool packing = f.tipoEmbalagem;
    m_layouts->setCaption(QStringLiteral("ppLabel23"), !dated    ? unfiltered
                                                       : packing ? QStringLiteral("Data da Etiqueta:")
                                                                 : QStringLiteral("Data da Produção:"));
    m_layouts->setCaption(QStringLiteral("ppLabel40"), !dated    ? unfiltered
                                                       : packing ? QStringLiteral("Data da Etiqueta:")
                                                                 : QStringLiteral("Data de Produção:"));
    m_layouts->setPackingDateShown(f.exibirDataEmbalagem);
}

// A report that finds nothing still heads its page with the filters as
// chosen: the header's values, computed from the same parameters.
void PalletReport::openHeaderValuesWhenEmpty()
{
    Q_Cabecalho->close();
    if (!m_foundNothing) return;
    Q_Cabecalho->setSql(headerValuesText(Q_Relatorio->sql()));
    for (int i = 0; i < Q_Cabecalho->paramCount(); ++i) {
        db::Param &p = Q_Cabecalho->params().at(i);
        if (const db::Param *given = Q_Relatorio->params().findParam(p.name())) p.setValue(given->value());
    }
    Q_Cabecalho->open();
}

void PalletReport::writeOutputs(const PalletReportRequest &request, const reporting::ReportLayout &listing,
                                ReportExporter &exporter, QWidget *dialogParent)
{
    const ReportOutputs &o = request.outputs;
    if (!o.pdf.isEmpty()) {
        reporting::PdfDevice device(o.pdf);
        reporting::ReportEngine(listing).generate(device);
    }
    if (!o.xlsx.isEmpty()) m_layouts->writeGroupedSheet(listing, o.xlsx);
    const QList<TColunaExportacao> colunas = m_layouts->colunasDetalhe(listing);
    // The spreadsheet export shows its own failure message.
    if (!o.xlsxPlano.isEmpty() && !exporter.exportar_excel_colunas(*Q_Relatorio, colunas, o.xlsxPlano)) throw EAbort();
    if (!o.csv.isEmpty()) exporter.exportar_csv_colunas(*Q_Relatorio, colunas, o.csv);
    // Nobody looks at the page: the files are written, and the run says so.
    if (m_foundNothing) ui::DialogService::instance().information(PalletReportLayouts::nothingFound(), dialogParent);
}

} // namespace korva::report
