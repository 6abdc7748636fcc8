#pragma once
#include "print/C_Print_Form5.h"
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

class PalletReportLayouts;

// The production pallet report window: a filter panel over the pallets and
// boxes of the cold chambers, the analytic and the synthetic report query, and
// their two banded listings, previewed or printed.
//
// Each filter row is a check box, a code field, a lookup button and a
// description label; ticking the box enables the row, unticking it puts the
// filter back to its neutral value ("all"). Leaving a code field looks its
// description up on the server. The tool bar's Visualiza and Imprime run
// VisualizaImprime through the base window's guard, after the focused field's
// exit check.
class TF_RPalletProducao : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RPalletProducao(QWidget *parent = nullptr);
    ~TF_RPalletProducao() override;

    // Filter panel, top to bottom (also the tab order).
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

    // Datasets: the company list, the working report query and its two templates.
    db::Query *Q_Empresa;
    db::DataSource *DS_Empresa;
    db::Query *Q_Relatorio;
    db::Query *Q_RelatorioAna;
    db::Query *Q_RelatorioSint;
    db::Query *Q_Cabecalho; // the header's values when the report finds nothing
    db::DataSource *DS_Relatorio;
    reporting::DataPipeline pp_Relatorio;
    reporting::ReportLayout &ppRelatorioAna();
    reporting::ReportLayout &ppRelatorioSint();
    PalletReportLayouts &layouts() { return *m_layouts; }

    // Unattended runs (korva-host report): when any is set, Visualiza writes the
    // chosen listing to the PDF file and to the grouped xlsx file, and the report
    // query's rows, in the listing's detail columns under their headings, to the
    // flat xlsx and CSV files, instead of opening the preview. An export that fails shows its message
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

    // Event handlers.
    void cbCamaraClick(QObject *Sender);
    void cbPalletClick(QObject *Sender);
    void chEnderecoClick(QObject *Sender);
    void cbOrdemProducaoClick(QObject *Sender);
    void cbProdutoClick(QObject *Sender);
    void cbMixClick(QObject *Sender);
    void cbDestinoAbateClick(QObject *Sender);
    void cbEtiquetaClick(QObject *Sender);
    void cbDataProducaoClick(QObject *Sender);
    void cbDataAlocacaoClick(QObject *Sender);
    void cbDataAbateClick(QObject *Sender);

    void nedtCamaraExit(QObject *Sender);
    void nedtPalletExit(QObject *Sender);
    void nedEnderecoExit(QObject *Sender);
    void nedtOrdemProducaoExit(QObject *Sender);
    void edtProdutoExit(QObject *Sender);
    void edtMixProdutoExit(QObject *Sender);
    void edtDestinoExit(QObject *Sender);
    void edtEtiquetaExit(QObject *Sender);

    // F3 in a code field clicks its lookup button when that is enabled.
    void nedtCamaraKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void nedtPalletKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void nedEnderecoKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void nedtOrdemProducaoKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void edtProdutoKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void edtMixProdutoKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

    void psqCamaraClick(QObject *Sender);
    void psqPalletClick(QObject *Sender);
    void psqEnderecoClick(QObject *Sender);
    void psqOrdemProducaoClick(QObject *Sender);
    void psqProdutoClick(QObject *Sender);
    void btnMixClick(QObject *Sender);
    void btnDestinoClick(QObject *Sender);

    // Runs the report: the query half fills value list 4, binds the panel's
    // values and opens Q_Relatorio; the report half adapts the chosen listing and
    // previews it (B_Visualiza), prints it (B_Imprime) or writes pdfOutputFile.
    void VisualizaImprime(QObject *Sender);

protected:
    void FormShow() override;

private:
    struct CodeFilter;
    struct DateFilter {
        QString option;
        QCheckBox *box;
        ui::DateEdit *ini, *fim;
    };
    std::vector<CodeFilter> codeFilters() const;
    std::vector<DateFilter> dateFilters() const;
    // The description of a code filter's value as its label shows it, looked
    // up on the server; empty when the code does not exist.
    QString describeCode(const QString &option, const QString &code);
    void rememberFilters();

    void buildPanel();
    void buildFilterSetTools();
    void reloadFilterSetList(const QString &current = QString());
    QString sessionUser();
    void connectHandlers();
    void setRowEnabled(QCheckBox *box, std::initializer_list<QWidget *> controls);
    void lookupCode(QWidget *field, ui::SpeedButton *button, const QString &sql, int defaultOperator,
                    bool focusFieldFirst, bool asText = false);
    void f3(QWidget *field, ui::SpeedButton *button, int &key);
    bool companyChosen() const;
    QString companyText() const;

    // Query half.
    void fillProductList();
    void openHeaderValuesWhenEmpty();
    reporting::ReportLayout &chooseReport();
    void bindParameters();
    void checkDateFilters();
    void bindDateRange(const QString &iniName, const QString &fimName, ui::DateEdit *ini, ui::DateEdit *fim, bool read);
    // Report half.
    void printReport(QObject *Sender, reporting::ReportLayout &report);
    void writeOutputFiles(reporting::ReportLayout &report);

    std::unique_ptr<PalletReportLayouts> m_layouts;
    QString m_sessionUser;
    bool m_filtersRestored = false; // on the first show only
};

} // namespace korva::report
