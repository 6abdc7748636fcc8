/*
 * Puts the pallet report window together and runs the report from it. The constructor creates the
 * report object, then the filter panel, and publishes the controls and datasets of both as the
 * window's own members. A run goes from the panel's values to a request, through the date check
 * and the opening of the report, and ends in one of three outputs: printer, files or preview. The
 * report stays open while its listing is being put out and is closed at the end.
 */
#include "report/U_RPalletProducao.h"
#include "controls/NumEdit.h"
#include "core/Exceptions.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "report/PalletFilterPanel.h"
#include "report/PalletReportLayouts.h"
#include "session/U_Library.h"
#include "ui/Application.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/DialogService.h"
#include "ui/LongQueryWatch.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"

namespace korva::report {

TF_RPalletProducao::TF_RPalletProducao(QWidget *parent)
    : TF_Print_Form5(parent), m_report(std::make_unique<PalletReport>(this)), pp_Relatorio(m_report->pp_Relatorio)
{
    setObjectName(QStringLiteral("F_RPalletProducao"));
    setWindowTitle(QStringLiteral("Relatório de Pallets e Produção"));
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(572, 536);

    Q_Empresa = new db::Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setDatabaseName(session::DataBaseAlias());
    Q_Empresa->setSql(companyListText());
    DS_Empresa = new db::DataSource(this);
    DS_Empresa->setObjectName(QStringLiteral("DS_Empresa"));
    DS_Empresa->setDataSet(Q_Empresa);

    Q_Relatorio = m_report->Q_Relatorio;
    Q_RelatorioAna = m_report->Q_RelatorioAna;
    Q_RelatorioSint = m_report->Q_RelatorioSint;
    Q_Cabecalho = m_report->Q_Cabecalho;
    DS_Relatorio = m_report->DS_Relatorio;

    // The panel is handed DS_Empresa, so the company query and its source must exist by now.
    // nameControls follows because it copies pointers out of the finished panel.
    m_panel = std::make_unique<PalletFilterPanel>(*this, clientArea(), DS_Empresa);
    nameControls();
    buildFilterSetTools();
    m_panel->connectHandlers();
    // Both buttons share one handler, which tells them apart by comparing Sender with B_Imprime.
    B_Visualiza->OnClick = [this](QObject *s) { VisualizaImprime(s); };
    B_Imprime->OnClick = [this](QObject *s) { VisualizaImprime(s); };
    FormCreate(this);
}

// Defined here because the header only declares PalletFilterPanel, and destroying the unique_ptr
// needs the complete type.
TF_RPalletProducao::~TF_RPalletProducao() = default;

reporting::ReportLayout &TF_RPalletProducao::ppRelatorioAna()
{
    return m_report->layouts().ppRelatorioAna;
}

reporting::ReportLayout &TF_RPalletProducao::ppRelatorioSint()
{
    return m_report->layouts().ppRelatorioSint;
}

PalletReportLayouts &TF_RPalletProducao::layouts()
{
    return m_report->layouts();
}

// The panel's controls under the window's names.
void TF_RPalletProducao::nameControls()
{
    const PalletFilterPanel &p = *m_panel;
    Label1 = p.companyCaption;
    dblEmpresa = p.company;
    // Copies one code row into the window's members. The button and label are optional: the
    // Etiqueta row passes neither, so its call ends at the field.
    auto code = [&p](CodeFilter f, QCheckBox *&box, auto *&field, ui::SpeedButton **button = nullptr,
                     QLabel **label = nullptr) {
        const PalletFilterPanel::CodeControls &c = p.code(f);
        box = c.box;
        // The member's type picks the source: a TNumEdit pointer takes c.number, any other takes
        // c.field. edtDestino is a TNumEdit, so it gets the number despite its prefix. The test is
        // made at compile time, so the branch not taken need not convert.
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, TNumEdit *>) field = c.number;
        else field = c.field;
        if (button) *button = c.button;
        if (label) *label = c.label;
    };
    code(CodeFilter::Camara, cbCamara, nedtCamara, &psqCamara, &lblCamara);
    code(CodeFilter::Pallet, cbPallet, nedtPallet, &psqPallet, &lblPallet);
    code(CodeFilter::Endereco, chEndereco, nedEndereco, &psqEndereco, &LblEndereco);
    code(CodeFilter::OrdemProducao, cbOrdemProducao, nedtOrdemProducao, &psqOrdemProducao, &lblOrdemProducao);
    code(CodeFilter::Produto, cbProduto, edtProduto, &psqProduto, &lblProduto);
    code(CodeFilter::Mix, cbMix, edtMixProduto, &btnMix, &lblMixProduto);
    code(CodeFilter::Destino, cbDestinoAbate, edtDestino, &btnDestino, &lblDestino);
    code(CodeFilter::Etiqueta, cbEtiqueta, edtEtiqueta);
    auto dates = [&p](DateFilter f, QCheckBox *&box, ui::DateEdit *&ini, ui::DateEdit *&fim) {
        box = p.date(f).box;
        ini = p.date(f).ini;
        fim = p.date(f).fim;
    };
    dates(DateFilter::Producao, cbDataProducao, dtProducaoIni, dtProducaoFim);
    dates(DateFilter::Alocacao, cbDataAlocacao, dtAlocacaoIni, dtAlocacaoFim);
    dates(DateFilter::Abate, cbDataAbate, edtDataAbateIni, edtDataAbateFim);
    rdgTipoData = p.tipoData;
    cbExibirDataEmb = p.exibirDataEmbalagem;
    cbValidaPalletizacao = p.validaPalletizacao;
    rgTipoImpressao = p.tipoImpressao;
}

void TF_RPalletProducao::FormShow()
{
    TF_Print_Form5::FormShow();
    // Reopened on each show so that the list is read afresh, and before the key is set, which has
    // to find its row in it.
    Q_Empresa->close();
    Q_Empresa->open();
    dblEmpresa->setKeyValue(session::EmpresaAtual());
    if (!m_filtersRestored) {
        // Set before the restore, so a restore that throws is not tried again on the next show.
        m_filtersRestored = true;
        restoreLastFilters();
    }
}

// ---------------------------------------------------------------------------
// The report run.

PalletReportRequest TF_RPalletProducao::request() const
{
    // Filled by position: PDF, grouped xlsx, flat xlsx, CSV. All four are strings, so a swapped
    // pair would still compile.
    return {m_panel->values(), {pdfOutputFile, xlsxOutputFile, xlsxPlanoOutputFile, csvOutputFile}};
}

void TF_RPalletProducao::VisualizaImprime(QObject *Sender)
{
    PalletReportRequest r = request();
    // A ticked date filter that cannot run stops here, with the focus in its field.
    if (const std::optional<DateProblem> problem = PalletFilterChecks::dates(r.filters)) {
        ui::DialogService::instance().warning(problem->warning, this);
        const PalletFilterPanel::DateControls &d = m_panel->date(problem->filter);
        setActiveControl(problem->atStart ? d.ini : d.fim);
        // Leaves before anything is opened or remembered; the warning above has already told the
        // user why.
        throw EAbort();
    }
    if (edtMixProduto->text().isEmpty()) edtMixProduto->setText(neutralCode());
    // The report calls back with the opening work, so the watch covers just that part and not the
    // output that follows.
    reporting::ReportLayout &listing = m_report->open(r, [this](const std::function<void()> &open) {
        // A long query shows its time and can be cancelled; a cancel ends the run silently.
        ui::LongQueryWatch watch(this);
        watch.run(open);
    });
    // Comes after the open, so a run that throws there does not replace the remembered filters.
    rememberFilters();
    // Printed or previewed as built, whatever an export of the listing left behind.
    m_report->layouts().resetOutputs();
    // Printing is tested first: Imprime prints even when output files are set.
    if (Sender == B_Imprime) {
        listing.output.allowPrintToFile = true;
        listing.setDeviceType(reporting::DeviceType::Printer);
        listing.print(this); // a cancelled print dialog prints nothing and says nothing
    } else if (r.outputs.any()) {
        m_report->writeOutputs(r, listing, exporter(), this);
    } else {
        listing.setDeviceType(reporting::DeviceType::Screen);
        Preview(Sender, listing);
    }
    m_report->close();
}

} // namespace korva::report
