#pragma once
#include "automation/Automation.h"
#include "reporting/ReportLayout.h"
#include "ui/Form.h"
#include "ui/LanguageDispatcher.h"
#include "ui/SpeedButton.h"
#include "xlsx/Workbook.h"
#include <QFrame>
#include <QList>
#include <QPrinter>
#include <QToolBar>
#include <memory>
#include <vector>

namespace korva {

namespace db {
class Field;
class Query;
} // namespace db

// A column of an export with a heading of its own: the field named campo
// (exactly, letter case included) under the heading descricao.
struct TColunaExportacao {
    QString campo;
    QString descricao;
};

// The platform's printer dialog as a component: a printer set up by the user
// through the dialog service, whose dialog offers the choice of pages.
class TPrintDialog {
public:
    QPrinter &printer() { return *m_printer; }
    // False when the user cancelled.
    bool Execute(QWidget *parent);

private:
    std::unique_ptr<QPrinter> m_printer = std::make_unique<QPrinter>();
};

// The base of report-parameter windows: a small fixed window with the
// visualise, print, export, e-mail and exit buttons, Enter as Tab, a guard
// around the derived window's visualise and print handlers, and a helper that
// previews a report.
//
// A derived window binds its own click handlers to B_Visualiza and B_Imprime
// in its definition (its constructor) and then calls FormCreate, as the
// creation handler runs once the whole definition is in place; FormCreate
// takes those handlers over and puts the guard in front of them.
class TF_Print_Form5 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    // True while a visualise or print handler runs.
    bool BotaoClicado = false;
    ui::NotifyEvent EventoVisualizaFilho;
    ui::NotifyEvent EventoImprimeFilho;

    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    QToolBar *ToolBar1;
    QWidget *Bevel_Panel;
    ui::SpeedButton *B_Visualiza;
    ui::SpeedButton *B_Imprime;
    ui::SpeedButton *B_Exportar;
    ui::SpeedButton *B_Envia;
    ui::SpeedButton *B_Sair;
    QWidget *ToolButton1;
    TPrintDialog PrintDialog1;
    ui::Translator *siLang_F_Print_Form5;
    // The spreadsheet writer: its workbook lives as long as the form, so each
    // spreadsheet export adds one more empty sheet to the file.
    xlsx::Workbook XLS;
    // What AbrePlanilha opened; they live as long as the form.
    automation::ObjectPtr ExcelApp;
    automation::ObjectPtr OpenOffice;
    automation::ObjectPtr OpenDesktop;
    automation::ObjectPtr DocOpenOffice;

    // Creation: takes over the click handlers bound to B_Visualiza and
    // B_Imprime and installs the guard (DisparaVisualiza, DisparaImprime).
    // Running it again takes over handlers bound since.
    void FormCreate(QObject *Sender);
    void B_VisualizaClick(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void ToolButton6Click(QObject *Sender);
    // Runs PrintDialog1; nothing reads the choice.
    void B_ConfiguraClick(QObject *Sender);
    // Opens the preview window for the report, owned by the application
    // object, and releases it when the preview ends, also when it fails.
    void Preview(QObject *Sender, reporting::ReportLayout &Report);

    void DisparaVisualiza(QObject *Sender);
    void DisparaImprime(QObject *Sender);

    // Export. Files are complete or absent: each is written under a temporary
    // name beside its target and renamed when complete.
    //
    // The first NumeroTotalColunas fields (0: all) of every record, through the
    // spreadsheet application, cell by cell; asks before replacing a file.
    // Errors propagate.
    void exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // Every field of every record to an xlsx file through XLS: the sheet
    // "Relatório" then the empty sheets of this and earlier calls. Replaces a
    // file without asking, offers to open it, and shows its own failure
    // message. True when the file was written.
    bool exportar_excel2(db::Query &Q_Registro, const QString &caminho);
    // As exportar_excel2, for the fields whose display name, enclosed in
    // commas, occurs in pFields (",A,B,").
    bool exportar_excel_filtro_fields(db::Query &Q_Registro, const QString &pFields, const QString &caminho);
    // The records from the current one on to a CSV file (UTF-8 with BOM, ";"
    // after every value, CR LF), with the columns of a JSON array of
    // {"campo", "descricao"}. Errors propagate as "Erro ao Gerar Arquivo!".
    void exportar_csv_filtro_fields(db::Query &DataSet, const QString &caminho, const QString &pJsonArrayStr);
    // The report to a PDF file; asks before replacing a file. The report keeps
    // the PDF device, the file name and the print dialog switched off.
    void exportar_pdf(reporting::ReportLayout &ppRelatorio, const QString &caminho);
    // Opens a spreadsheet file for the user: in Excel, else in LibreOffice;
    // warns when neither starts.
    void AbrePlanilha(const QString &arquivo);
    // Opens the export dialog for a query and a report.
    void exportar_relatorio(db::Query &Q_Registro, reporting::ReportLayout &ppRelatorio, int NumeroTotalColunas);

    // A query's rows with chosen columns and headings, in the given order, from
    // its first record: to an xlsx file as exportar_excel2 writes it, and to a
    // CSV file through exportar_csv_filtro_fields. A column naming no field is
    // left out.
    bool exportar_excel_colunas(db::Query &Q_Registro, const QList<TColunaExportacao> &colunas, const QString &caminho);
    void exportar_csv_colunas(db::Query &DataSet, const QList<TColunaExportacao> &colunas, const QString &caminho);

    // Where the base's form is placed below the tool bar.
    QWidget *clientArea() const { return m_client; }

protected:
    void FormShow() override;
    void FormKeyPress(QChar &Key) override;

private:
    struct ColunaPlanilha {
        db::Field *field;
        QString titulo;
    };
    bool exportarPlanilha(db::Query &Q_Registro, const std::vector<ColunaPlanilha> &colunas, const QString &caminho);
    bool perguntaSobrescrever(const QString &caminho);
    QWidget *dialogParent();
    void dispara(QObject *sender, const ui::NotifyEvent &handler);
    void layoutToolBar();
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *m_client;
};

} // namespace korva
