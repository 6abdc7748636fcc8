#pragma once
#include "print/C_Print_Form5.h"
#include "report/PalletReport.h"
#include "report/SavedFilters.h"
#include "reporting/DataPipeline.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <vector>

namespace korva {
class TNumEdit;
}
namespace korva::db {
class DataSource;
class Query;
} // namespace korva::db
namespace korva::ui {
class DateEdit;
class DBLookupComboBox;
class RadioGroup;
class SpeedButton;
} // namespace korva::ui

namespace korva::report {

class PalletFilterPanel;
class PalletReportLayouts;

// The production pallet report window: a filter panel over the pallets and
// boxes of the cold chambers, the analytic and the synthetic report query, and
// their two banded listings, previewed or printed.
//
// The panel's rows (a check box, a code field, a lookup button and a
// description label each) are built, wired and handled by PalletFilterPanel
// from the rows of FilterRows.h.
// The tool bar's Visualiza and Imprime run VisualizaImprime through the base
// window's guard, after the focused field's exit check: it builds the
// panel's request and runs it through PalletReport, as korva-host report does.
class TF_RPalletProducao : public TF_Print_Form5 {
    Q_OBJECT
    // First, so that the dataset members below can refer into it.
    std::unique_ptr<PalletReport> m_report;

public:
    explicit TF_RPalletProducao(QWidget *parent = nullptr);
    ~TF_RPalletProducao() override;

    // Filter panel, top to bottom (also the tab order); the controls of
    // PalletFilterPanel, under the names the window gives them.
    QLabel *Label1;
    ui::DBLookupComboBox *dblEmpresa;
    QCheckBox *cbCamara, *cbPallet, *chEndereco, *cbOrdemProducao, *cbProduto, *cbMix, *cbDestinoAbate, *cbEtiqueta,
        *cbDataProducao, *cbDataAlocacao, *cbDataAbate, *cbExibirDataEmb, *cbValidaPalletizacao;
    TNumEdit *nedtCamara, *nedtPallet, *nedEndereco, *nedtOrdemProducao, *edtDestino;
    QLineEdit *edtProduto, *edtMixProduto, *edtEtiqueta;
    ui::SpeedButton *psqCamara, *psqPallet, *psqEndereco, *psqOrdemProducao, *psqProduto, *btnMix, *btnDestino;
    QLabel *lblCamara, *lblPallet, *LblEndereco, *lblOrdemProducao, *lblProduto, *lblMixProduto, *lblDestino;
    ui::DateEdit *dtProducaoIni, *dtProducaoFim, *dtAlocacaoIni, *dtAlocacaoFim, *edtDataAbateIni, *edtDataAbateFim;
    ui::RadioGroup *rdgTipoData;
    ui::RadioGroup *rgTipoImpressao;

    // Datasets: the company list, and the report's own (PalletReport): the
    // working report query and its two templates.
    db::Query *Q_Empresa;
    db::DataSource *DS_Empresa;
    db::Query *Q_Relatorio;
    db::Query *Q_RelatorioAna;
    db::Query *Q_RelatorioSint;
    db::Query *Q_Cabecalho; // the header's values when the report finds nothing
    db::DataSource *DS_Relatorio;
    reporting::DataPipeline &pp_Relatorio;
    reporting::ReportLayout &ppRelatorioAna();
    reporting::ReportLayout &ppRelatorioSint();
    PalletReportLayouts &layouts();
    PalletFilterPanel &panel() { return *m_panel; }

    // When any is set, Visualiza writes the chosen listing to the PDF file and
    // to the grouped xlsx file, and the report query's rows, in the listing's
    // detail columns under their headings, to the flat xlsx and CSV files,
    // instead of opening the preview. An export that fails shows its message
    // and stops the run.
    QString pdfOutputFile;
    QString xlsxOutputFile;      // the listing with its groups and subtotals
    QString xlsxPlanoOutputFile; // one row per detail line
    QString csvOutputFile;

    // Saved filters (tool bar): "Limpar" puts every filter back to neutral;
    // the list applies a saved set; "Salvar Filtros" saves the panel's filters
    // under a name. When remembersFilters is set (a window opened for a
    // person), the window opens with the filters its user last ran, and each
    // run remembers them; unattended runs leave them alone.
    ui::SpeedButton *B_Limpar;
    QComboBox *cbFiltrosSalvos;
    ui::SpeedButton *B_SalvarFiltros;
    bool remembersFilters = false;

    // The panel's filters as korva-host's options name them.
    FilterValues currentFilters() const;
    // Puts every filter back to neutral, then applies the values. Codes that
    // no longer exist (and a company the session does not permit) are left
    // neutral and listed in one warning.
    void applyFilters(const FilterValues &values);
    // The filters this window's user last ran, when remembersFilters is set.
    void restoreLastFilters();
    void B_LimparClick(QObject *Sender);
    void B_SalvarFiltrosClick(QObject *Sender);
    void cbFiltrosSalvosChange(QObject *Sender);

    // Runs the report: the request the panel's filters make (PalletReport)
    // is checked, opened and previewed (B_Visualiza), printed (B_Imprime) or
    // written to the output files.
    void VisualizaImprime(QObject *Sender);
    // The request the panel's filters make, with the output files.
    PalletReportRequest request() const;

protected:
    void FormShow() override;

private:
    void rememberFilters();
    void buildFilterSetTools();
    void reloadFilterSetList(const QString &current = QString());
    QString sessionUser();
    void nameControls();

    std::unique_ptr<PalletFilterPanel> m_panel;
    QString m_sessionUser;
    bool m_filtersRestored = false; // on the first show only
};

} // namespace korva::report
