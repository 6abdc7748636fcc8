#pragma once
#include "print/ReportExports.h"
#include "reporting/ReportLayout.h"
#include "ui/Form.h"
#include "ui/LanguageDispatcher.h"
#include "ui/SpeedButton.h"
#include <QFrame>
#include <QPrinter>
#include <QToolBar>
#include <memory>

namespace korva {

namespace db {
class Query;
} // namespace db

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
    ReportExporter m_exporter;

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
    void Preview(QObject *Sender, const reporting::ReportLayout &Report);

    void DisparaVisualiza(QObject *Sender);
    void DisparaImprime(QObject *Sender);

    // The exports of this window (ReportExports.h): their questions and
    // messages open over it (over the active window while it is hidden), and
    // it shows the busy cursor while they work. The exporter's spreadsheet
    // writer and what its AbrePlanilha opened live as long as the window.
    ReportExporter &exporter() { return m_exporter; }
    // Opens the export dialog for a query and a report; the dialog exports
    // with an exporter of its own.
    void exportar_relatorio(db::Query &Q_Registro, reporting::ReportLayout &ppRelatorio, int NumeroTotalColunas);

    // Where the base's form is placed below the tool bar.
    QWidget *clientArea() const { return m_client; }

protected:
    // A button at the end of the tool bar, in the look of the window's own.
    ui::SpeedButton *addToolBarButton(const QString &name, const QString &caption, const QString &hint);
    void FormShow() override;
    void FormKeyPress(QChar &Key) override;

private:
    QWidget *dialogParent();
    void dispara(QObject *sender, const ui::NotifyEvent &handler);
    void layoutToolBar();
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *m_client;
};

} // namespace korva
