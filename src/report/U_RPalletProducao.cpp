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

    m_panel = std::make_unique<PalletFilterPanel>(*this, clientArea(), DS_Empresa);
    nameControls();
    buildFilterSetTools();
    connectHandlers();
    B_Visualiza->OnClick = [this](QObject *s) { VisualizaImprime(s); };
    B_Imprime->OnClick = [this](QObject *s) { VisualizaImprime(s); };
    FormCreate(this);
}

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
    auto code = [&p](CodeFilter f, QCheckBox *&box, auto *&field, ui::SpeedButton **button = nullptr,
                     QLabel **label = nullptr) {
        const PalletFilterPanel::CodeControls &c = p.code(f);
        box = c.box;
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

void TF_RPalletProducao::connectHandlers()
{
    // A check box's click handler runs whenever its state changes, by the
    // user's click or by code, through the application's guard.
    auto onClick = [this](QCheckBox *box, void (TF_RPalletProducao::*handler)(QObject *)) {
        connect(box, &QCheckBox::toggled, this, [this, box, handler] { ui::guarded([&] { (this->*handler)(box); }); });
    };
    onClick(cbCamara, &TF_RPalletProducao::cbCamaraClick);
    onClick(cbPallet, &TF_RPalletProducao::cbPalletClick);
    onClick(chEndereco, &TF_RPalletProducao::chEnderecoClick);
    onClick(cbOrdemProducao, &TF_RPalletProducao::cbOrdemProducaoClick);
    onClick(cbProduto, &TF_RPalletProducao::cbProdutoClick);
    onClick(cbMix, &TF_RPalletProducao::cbMixClick);
    onClick(cbDestinoAbate, &TF_RPalletProducao::cbDestinoAbateClick);
    onClick(cbEtiqueta, &TF_RPalletProducao::cbEtiquetaClick);
    onClick(cbDataProducao, &TF_RPalletProducao::cbDataProducaoClick);
    onClick(cbDataAbate, &TF_RPalletProducao::cbDataAbateClick);
    onClick(cbDataAlocacao, &TF_RPalletProducao::cbDataAlocacaoClick);
    onClick(cbExibirDataEmb, &TF_RPalletProducao::cbDataAlocacaoClick);
    onClick(cbValidaPalletizacao, &TF_RPalletProducao::cbDataAlocacaoClick);

    auto onExit = [this](QWidget *field, void (TF_RPalletProducao::*handler)(QObject *)) {
        ui::events(field).OnExit = [this, handler](QObject *s) { (this->*handler)(s); };
    };
    onExit(nedtCamara, &TF_RPalletProducao::nedtCamaraExit);
    onExit(nedtPallet, &TF_RPalletProducao::nedtPalletExit);
    onExit(nedEndereco, &TF_RPalletProducao::nedEnderecoExit);
    onExit(nedtOrdemProducao, &TF_RPalletProducao::nedtOrdemProducaoExit);
    onExit(edtProduto, &TF_RPalletProducao::edtProdutoExit);
    onExit(edtMixProduto, &TF_RPalletProducao::edtMixProdutoExit);
    onExit(edtDestino, &TF_RPalletProducao::edtDestinoExit);
    onExit(edtEtiqueta, &TF_RPalletProducao::edtEtiquetaExit);

    auto onKeyDown = [this](QWidget *field,
                            void (TF_RPalletProducao::*handler)(QObject *, int &, Qt::KeyboardModifiers)) {
        ui::events(field).OnKeyDown = [this, handler](QObject *s, int &key, Qt::KeyboardModifiers shift) {
            (this->*handler)(s, key, shift);
        };
    };
    onKeyDown(nedtCamara, &TF_RPalletProducao::nedtCamaraKeyDown);
    onKeyDown(nedtPallet, &TF_RPalletProducao::nedtPalletKeyDown);
    onKeyDown(nedEndereco, &TF_RPalletProducao::nedEnderecoKeyDown);
    onKeyDown(nedtOrdemProducao, &TF_RPalletProducao::nedtOrdemProducaoKeyDown);
    onKeyDown(edtProduto, &TF_RPalletProducao::edtProdutoKeyDown);
    onKeyDown(edtMixProduto, &TF_RPalletProducao::edtMixProdutoKeyDown);

    psqCamara->OnClick = [this](QObject *s) { psqCamaraClick(s); };
    psqPallet->OnClick = [this](QObject *s) { psqPalletClick(s); };
    psqEndereco->OnClick = [this](QObject *s) { psqEnderecoClick(s); };
    psqOrdemProducao->OnClick = [this](QObject *s) { psqOrdemProducaoClick(s); };
    psqProduto->OnClick = [this](QObject *s) { psqProdutoClick(s); };
    btnMix->OnClick = [this](QObject *s) { btnMixClick(s); };
    btnDestino->OnClick = [this](QObject *s) { btnDestinoClick(s); };
}

void TF_RPalletProducao::FormShow()
{
    TF_Print_Form5::FormShow();
    Q_Empresa->close();
    Q_Empresa->open();
    dblEmpresa->setKeyValue(session::EmpresaAtual());
    if (!m_filtersRestored) {
        m_filtersRestored = true;
        restoreLastFilters();
    }
}

// ---------------------------------------------------------------------------
// The rows' handlers, done by the panel.

void TF_RPalletProducao::cbCamaraClick(QObject *)
{
    m_panel->codeBoxClicked(CodeFilter::Camara);
}
void TF_RPalletProducao::cbPalletClick(QObject *)
{
    m_panel->codeBoxClicked(CodeFilter::Pallet);
}
void TF_RPalletProducao::chEnderecoClick(QObject *)
{
    m_panel->codeBoxClicked(CodeFilter::Endereco);
}
void TF_RPalletProducao::cbOrdemProducaoClick(QObject *)
{
    m_panel->codeBoxClicked(CodeFilter::OrdemProducao);
}
void TF_RPalletProducao::cbProdutoClick(QObject *)
{
    m_panel->codeBoxClicked(CodeFilter::Produto);
}
void TF_RPalletProducao::cbMixClick(QObject *)
{
    m_panel->codeBoxClicked(CodeFilter::Mix);
}
void TF_RPalletProducao::cbDestinoAbateClick(QObject *)
{
    m_panel->codeBoxClicked(CodeFilter::Destino);
}
void TF_RPalletProducao::cbEtiquetaClick(QObject *)
{
    m_panel->codeBoxClicked(CodeFilter::Etiqueta);
}
void TF_RPalletProducao::cbDataProducaoClick(QObject *)
{
    m_panel->dateBoxClicked(DateFilter::Producao);
}
// Shared by the two options, whose state is only read when the report runs.
void TF_RPalletProducao::cbDataAlocacaoClick(QObject *)
{
    m_panel->dateBoxClicked(DateFilter::Alocacao);
}
void TF_RPalletProducao::cbDataAbateClick(QObject *)
{
    m_panel->dateBoxClicked(DateFilter::Abate);
}

void TF_RPalletProducao::nedtCamaraExit(QObject *)
{
    m_panel->leave(CodeFilter::Camara);
}
void TF_RPalletProducao::nedtPalletExit(QObject *)
{
    m_panel->leave(CodeFilter::Pallet);
}
void TF_RPalletProducao::nedEnderecoExit(QObject *)
{
    m_panel->leave(CodeFilter::Endereco);
}
void TF_RPalletProducao::nedtOrdemProducaoExit(QObject *)
{
    m_panel->leave(CodeFilter::OrdemProducao);
}
void TF_RPalletProducao::edtProdutoExit(QObject *)
{
    m_panel->leave(CodeFilter::Produto);
}
void TF_RPalletProducao::edtMixProdutoExit(QObject *)
{
    m_panel->leave(CodeFilter::Mix);
}
void TF_RPalletProducao::edtDestinoExit(QObject *)
{
    m_panel->leave(CodeFilter::Destino);
}
void TF_RPalletProducao::edtEtiquetaExit(QObject *)
{
    m_panel->leave(CodeFilter::Etiqueta);
}

void TF_RPalletProducao::nedtCamaraKeyDown(QObject *, int &k, Qt::KeyboardModifiers)
{
    m_panel->f3(CodeFilter::Camara, k);
}
void TF_RPalletProducao::nedtPalletKeyDown(QObject *, int &k, Qt::KeyboardModifiers)
{
    m_panel->f3(CodeFilter::Pallet, k);
}
void TF_RPalletProducao::nedEnderecoKeyDown(QObject *, int &k, Qt::KeyboardModifiers)
{
    m_panel->f3(CodeFilter::Endereco, k);
}
void TF_RPalletProducao::nedtOrdemProducaoKeyDown(QObject *, int &k, Qt::KeyboardModifiers)
{
    m_panel->f3(CodeFilter::OrdemProducao, k);
}
void TF_RPalletProducao::edtProdutoKeyDown(QObject *, int &k, Qt::KeyboardModifiers)
{
    m_panel->f3(CodeFilter::Produto, k);
}
void TF_RPalletProducao::edtMixProdutoKeyDown(QObject *, int &k, Qt::KeyboardModifiers)
{
    m_panel->f3(CodeFilter::Mix, k);
}

void TF_RPalletProducao::psqCamaraClick(QObject *)
{
    m_panel->lookup(CodeFilter::Camara);
}
void TF_RPalletProducao::psqPalletClick(QObject *)
{
    m_panel->lookup(CodeFilter::Pallet);
}
void TF_RPalletProducao::psqEnderecoClick(QObject *)
{
    m_panel->lookup(CodeFilter::Endereco);
}
void TF_RPalletProducao::psqOrdemProducaoClick(QObject *)
{
    m_panel->lookup(CodeFilter::OrdemProducao);
}
void TF_RPalletProducao::psqProdutoClick(QObject *)
{
    m_panel->lookup(CodeFilter::Produto);
}
void TF_RPalletProducao::btnMixClick(QObject *)
{
    m_panel->lookup(CodeFilter::Mix);
}
void TF_RPalletProducao::btnDestinoClick(QObject *)
{
    m_panel->lookup(CodeFilter::Destino);
}

// ---------------------------------------------------------------------------
// The report run.

PalletReportRequest TF_RPalletProducao::request() const
{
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
        throw EAbort();
    }
    if (edtMixProduto->text().isEmpty()) edtMixProduto->setText(neutralCode());
    reporting::ReportLayout &listing = m_report->open(r, [this](const std::function<void()> &open) {
        // A long query shows its time and can be cancelled; a cancel ends the run silently.
        ui::LongQueryWatch watch(this);
        watch.run(open);
    });
    rememberFilters();
    // Printed or previewed as built, whatever an export of the listing left behind.
    m_report->layouts().resetOutputs();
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
