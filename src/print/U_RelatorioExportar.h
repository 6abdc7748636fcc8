#pragma once
#include "print/C_Consult_Form5.h"
#include "print/ReportExports.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace korva {

// The platform's save-file dialog as a component.
struct TSaveDialog {
    QString DefaultExt;
    QString Filter;
    QString FileName;
    // False when the user cancelled; FileName then stays as it was.
    bool Execute(QWidget *parent);
};

// The export dialog: the user picks a format (Excel or PDF) and a file path,
// and saves; the dialog's own exporter writes the query or the report.
// Opened by TF_Print_Form5::exportar_relatorio.
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    db::Query *Q_Registro = nullptr;                // exported as a spreadsheet
    reporting::ReportLayout *ppRelatorio = nullptr; // exported as PDF
    int NumeroTotalColunas = 0;                     // handed over; the spreadsheet export writes every field

    QLabel *Label1;
    QComboBox *cxComboFormaExportar;
    QLabel *Label11;
    QLineEdit *caminho;
    ui::SpeedButton *b_arquivo;
    TSaveDialog SaveDialog1;

    // Writes the files, its messages over the dialog. It lives as long as the
    // dialog: each Excel save adds one more empty sheet to its workbook.
    ReportExporter &exporter() { return m_exporter; }

    void b_arquivoClick(QObject *Sender);
    // "&Salvar".
    void B_LocalizaClick(QObject *Sender);

protected:
    void FormShow() override;

private:
    ReportExporter m_exporter;
};

} // namespace korva
