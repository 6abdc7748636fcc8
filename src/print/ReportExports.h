#pragma once
// The export routines of the report-parameter windows, apart from any window:
// a query's rows to xlsx and CSV files, a report to a PDF file, a query through
// the spreadsheet application, and the opening of a written spreadsheet.
// Questions and messages go through the dialog service; the window an export
// runs for only lends its place as their parent and shows that it is busy.
#include "automation/Automation.h"
#include "xlsx/Workbook.h"
#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace korva {

namespace db {
class Field;
class Query;
} // namespace db

namespace reporting {
class ReportLayout;
} // namespace reporting

// A column of an export with a heading of its own: the field named campo
// (exactly, letter case included) under the heading descricao.
struct TColunaExportacao {
    QString campo;
    QString descricao;
};

class ReportExporter {
public:
    // The window the exports run for; either part may be left empty (no
    // window: dialogs without a parent, nothing shows the work).
    struct Window {
        // The parent of each dialog, asked for as the dialog opens.
        std::function<QWidget *()> dialogParent;
        // True while a long stretch of work runs; false follows also when it fails.
        std::function<void(bool busy)> setBusy;
    };

    explicit ReportExporter(Window window = {});
    ReportExporter(const ReportExporter &) = delete;
    ReportExporter &operator=(const ReportExporter &) = delete;

    // A run without a person (the command line, a schedule): nobody is there
    // to look at a written spreadsheet, so the xlsx exports ask nothing once
    // the file is written. A person's export, the default, is offered it.
    void setUnattended(bool unattended) { m_unattended = unattended; }

    // The spreadsheet writer: its workbook lives as long as the exporter, so
    // each spreadsheet export adds one more empty sheet to the file.
    xlsx::Workbook XLS;
    // What AbrePlanilha opened; they live as long as the exporter.
    automation::ObjectPtr ExcelApp;
    automation::ObjectPtr OpenOffice;
    automation::ObjectPtr OpenDesktop;
    automation::ObjectPtr DocOpenOffice;

    // Files are complete or absent: each is written under a temporary name
    // beside its target and renamed when complete.
    //
    // The first NumeroTotalColunas fields (0: all) of every record, through the
    // spreadsheet application, cell by cell, busy meanwhile; asks before
    // replacing a file. Errors propagate.
    void exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // Every field of every record to an xlsx file through XLS: the sheet
    // "Relatório" then the empty sheets of this and earlier calls. Replaces a
    // file without asking, offers to open it (unless unattended), and shows
    // its own failure message. True when the file was written.
    bool exportar_excel2(db::Query &Q_Registro, const QString &caminho);
    // As exportar_excel2, for the fields whose display name, enclosed in
    // commas, occurs in pFields (",A,B,").
    bool exportar_excel_filtro_fields(db::Query &Q_Registro, const QString &pFields, const QString &caminho);
    // The records from the current one on to a CSV file (UTF-8 with BOM, ";"
    // after every value, CR LF), with the columns of a JSON array of
    // {"campo", "descricao"}. Headings and values alike lose any ";" and have
    // their line breaks turned into blanks, so every line holds one field per
    // column. Errors propagate as "Erro ao Gerar Arquivo!".
    void exportar_csv_filtro_fields(db::Query &DataSet, const QString &caminho, const QString &pJsonArrayStr);
    // The report to a PDF file; asks before replacing a file. The report keeps
    // the PDF device, the file name and the print dialog switched off.
    void exportar_pdf(reporting::ReportLayout &ppRelatorio, const QString &caminho);
    // Opens a spreadsheet file for the user: in Excel, else in LibreOffice;
    // warns when neither starts.
    void AbrePlanilha(const QString &arquivo);

    // A query's rows with chosen columns and headings, in the given order, from
    // its first record: to an xlsx file as exportar_excel2 writes it, and to a
    // CSV file through exportar_csv_filtro_fields. A column naming no field is
    // left out.
    bool exportar_excel_colunas(db::Query &Q_Registro, const QList<TColunaExportacao> &colunas, const QString &caminho);
    void exportar_csv_colunas(db::Query &DataSet, const QList<TColunaExportacao> &colunas, const QString &caminho);

private:
    struct ColunaPlanilha {
        db::Field *field;
        QString titulo;
    };
    bool exportarPlanilha(db::Query &Q_Registro, const std::vector<ColunaPlanilha> &colunas, const QString &caminho);
    bool perguntaSobrescrever(const QString &caminho);
    QWidget *dialogParent() const;

    Window m_window;
    bool m_unattended = false;
};

} // namespace korva
