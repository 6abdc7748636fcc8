/*
 * Writes a query's rows to xlsx and CSV files and a report to PDF, and opens a finished
 * spreadsheet in an installed office program. The three xlsx exports differ in how they choose
 * columns; each builds a list of fields with headings and hands it to one shared routine, which
 * turns failures into a message and a false result. The CSV, PDF and spreadsheet-application
 * exports let errors reach the caller instead. The row exports move the caller's own query cursor
 * and leave it at the end after a full run. The workbook and the opened automation objects are
 * members, so they carry over from one call to the next.
 */
#include "print/ReportExports.h"
#include "core/AtomicFile.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "db/Query.h"
#include "reporting/Devices.h"
#include "reporting/ReportLayout.h"
#include "ui/DialogService.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <utility>

namespace korva {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The window shows that it is busy while a long task runs, and stops also
// when the task fails.
class BusyWhile {
public:
    explicit BusyWhile(const std::function<void(bool)> &setBusy) : m_setBusy(setBusy)
    {
        // An empty callback means that no window shows the work; calling an empty std::function
        // would throw.
        if (m_setBusy) m_setBusy(true);
    }
    ~BusyWhile()
    {
        if (m_setBusy) m_setBusy(false);
    }
    // A copy would report the end of the work a second time, perhaps while it still runs.
    BusyWhile(const BusyWhile &) = delete;
    BusyWhile &operator=(const BusyWhile &) = delete;

private:
    // A reference, not a copy: the function passed in must outlive this object, as the exporter's
    // own m_window.setBusy does.
    const std::function<void(bool)> &m_setBusy;
};

// A spreadsheet application started for one export ends with it, also when
// the export fails.
class QuitOnExit {
public:
    explicit QuitOnExit(automation::SpreadsheetApplication &app) : m_app(app) {}
    ~QuitOnExit()
    {
        // After a successful export the application has already been told to quit, so this second
        // call may fail. An exception leaving a destructor would end the program, hence the catch
        // of everything.
        try {
            m_app.quit();
        } catch (...) {
            // Already gone.
        }
    }
    QuitOnExit(const QuitOnExit &) = delete;
    QuitOnExit &operator=(const QuitOnExit &) = delete;

private:
    automation::SpreadsheetApplication &m_app;
};

// A file, not a folder, is there.
bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

// A null number or date reads as 0 already.
void writeCell(xlsx::Sheet &sheet, int col, int row, const db::Field &f)
{
    // The cell's type follows the field's declared type and not the look of its text: a String
    // field holding "00123" is passed on as text. exportar_excel decides by the text instead.
    switch (f.dataType()) {
    case db::FieldType::Float: sheet.setNumber(col, row, f.asFloat()); break;
    case db::FieldType::Integer: sheet.setInteger(col, row, f.asInteger()); break;
    case db::FieldType::Date:
    case db::FieldType::DateTime: sheet.setDateTime(col, row, f.asDateTime()); break;
    case db::FieldType::String:
    case db::FieldType::Memo: sheet.setText(col, row, f.asString()); break; // what a text shows
    default: sheet.setText(col, row, f.displayText()); break;
    }
}

// The first field whose name is exactly the descriptor's (letter case included).
db::Field *campoExato(db::Query &q, const QString &campo)
{
    // Compares the field name, not the display label. With duplicate names the lowest index wins,
    // and null tells the caller that there is no such column.
    for (int i = 0; i < q.fieldCount(); ++i)
        if (q.field(i).fieldName() == campo) return &q.field(i);
    return nullptr;
}

// A value or a heading on one CSV line: without the separator, and a line
// break inside it would end the record early, so it becomes a blank.
QString valorCsv(const QString &text)
{
    QString v = text;
    // Values are not quoted, so the separator is dropped: "10;20" becomes "1020".
    v.remove(QLatin1Char(';'));
    // The pair goes first so that it gives one blank: "a\r\nb" becomes "a b", where replacing the
    // single characters first would leave two.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

void writeWhole(const QString &path, const QByteArray &data)
{
    AtomicFile out(path);
    // A short write counts as a failure. Throwing before commit keeps an incomplete file from
    // taking the target's place.
    if (out.device().write(data) != data.size()) throw Exception(out.writeError(out.deviceError()));
    out.commit();
}

} // namespace

ReportExporter::ReportExporter(Window window) : m_window(std::move(window)) {}

QWidget *ReportExporter::dialogParent() const
{
    return m_window.dialogParent ? m_window.dialogParent() : nullptr;
}

bool ReportExporter::perguntaSobrescrever(const QString &caminho)
{
    // True means go ahead, also when there is nothing to replace; an answer other than Yes counts
    // as a refusal.
    if (!fileExists(caminho)) return true;
    const ui::MessageRequest ask{ui::MessageKind::Warning,
                                 QString(),
                                 QStringLiteral("O Arquivo informado já existe. ") + kCrLf
                                     + QStringLiteral("Deseja sobrescrever o arquivo existente?"),
                                 {ui::DialogButton::Yes, ui::DialogButton::No},
                                 ui::DialogButton::Yes};
    return ui::DialogService::instance().message(ask, dialogParent()) == ui::DialogButton::Yes;
}

void ReportExporter::exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    // Asked before the application is started, so a refusal costs nothing.
    if (!perguntaSobrescrever(caminho)) return;
    auto app = automation::as<automation::SpreadsheetApplication>(
        automation::createOleObject(automation::CalcApplicationClass));
    // Declared after app and therefore destroyed before it, while the application object can still
    // be called.
    QuitOnExit quit(*app);
    automation::Workbooks &books = app->workbooks();
    // A workbook must exist before item(1) is asked for; workbooks and sheets count from 1 here.
    if (books.count() == 0) books.add(automation::xlWBATWorksheet);
    automation::Worksheet &sheet = books.item(1).worksheet(1);
    // 0 stands for the query's whole field count. Another number is used as given, so the caller
    // must keep it within that count.
    const int colunas = NumeroTotalColunas != 0 ? NumeroTotalColunas : Q_Registro.fieldCount();
    {
        // The inner block ends the busy state before the file is saved and the closing message
        // opens.
        BusyWhile busy(m_window.setBusy);
        Q_Registro.first();
        // r counts records from 1 and the sheet row is r + 1, so the first record lands in row 2.
        // The headings are written while that record is handled, so a query without rows leaves
        // the sheet without headings.
        for (int r = 1; !Q_Registro.eof(); ++r, Q_Registro.next()) {
            for (int c = 1; c <= colunas; ++c) {
                const db::Field &f = Q_Registro.field(c - 1);
                if (r == 1) {
                    const QString titulo = f.displayLabel();
                    // A heading of 20 characters over a column 10 wide sets the width to 23; a
                    // wider column stays as it is.
                    if (sheet.columnWidth(c) < titulo.size()) sheet.setColumnWidth(c, titulo.size() + 3);
                    sheet.setText(1, c, titulo);
                }
                const QString texto = f.asString();
                // Widths only grow. A value of 30 characters sets 40, and the slack spares a new
                // call for each slightly longer value.
                if (!f.isNull() && sheet.columnWidth(c) < texto.size()) sheet.setColumnWidth(c, texto.size() + 10);
                // The text decides the cell's type, whatever the field's type is: number first,
                // then date, and only what fails both tests stays text.
                if (tryStrToFloat(texto)) sheet.setNumber(r + 1, c, f.asFloat());
                else if (tryStrToDateTime(texto)) sheet.setDate(r + 1, c, f.asDateTime());
                else sheet.setText(r + 1, c, texto);
            }
        }
    }
    AtomicFile out(caminho);
    books.item(1).saveAs(out.tempPath());
    // The application must let go of the temporary file before commit renames it, as some
    // platforms refuse to rename an open file.
    app->quit();
    out.commit();
    ui::DialogService::instance().information(QStringLiteral("Relatório exportado com sucesso"), dialogParent());
}

bool ReportExporter::exportar_excel2(db::Query &Q_Registro, const QString &caminho)
{
    std::vector<ColunaPlanilha> colunas;
    for (int i = 0; i < Q_Registro.fieldCount(); ++i)
        colunas.push_back({&Q_Registro.field(i), Q_Registro.field(i).displayLabel()});
    return exportarPlanilha(Q_Registro, colunas, caminho);
}

bool ReportExporter::exportar_excel_filtro_fields(db::Query &Q_Registro, const QString &pFields, const QString &caminho)
{
    std::vector<ColunaPlanilha> colunas;
    for (int i = 0; i < Q_Registro.fieldCount(); ++i) {
        const QString nome = Q_Registro.field(i).displayLabel();
        // The commas on both sides keep a label from matching part of a longer one: "Nome" looks
        // for ",Nome," and does not match in ",Nome Completo,Idade,". The columns come out in the
        // query's field order, not in the order of pFields.
        if (pFields.contains(QLatin1Char(',') + nome + QLatin1Char(',')))
            colunas.push_back({&Q_Registro.field(i), nome});
    }
    return exportarPlanilha(Q_Registro, colunas, caminho);
}

bool ReportExporter::exportar_excel_colunas(db::Query &Q_Registro, const QList<TColunaExportacao> &colunas,
                                            const QString &caminho)
{
    std::vector<ColunaPlanilha> escolhidas;
    // The order is that of the list, and a field listed twice gives two columns.
    for (const TColunaExportacao &c : colunas)
        if (db::Field *f = campoExato(Q_Registro, c.campo)) escolhidas.push_back({f, c.descricao});
    return exportarPlanilha(Q_Registro, escolhidas, caminho);
}

bool ReportExporter::exportarPlanilha(db::Query &Q_Registro, const std::vector<ColunaPlanilha> &colunas,
                                      const QString &caminho)
{
    // A failed export ends as a message and false, not as an exception, so a caller has to look at
    // the result.
    try {
        xlsx::Sheet &planilha = XLS.sheet(0);
        // Sheet 0 is used again by each export; rows of a longer earlier result would otherwise
        // remain below the new ones.
        planilha.clear();
        XLS.fileName = caminho;
        XLS.addSheet();
        planilha.setName(QStringLiteral("Relatório"));
        Q_Registro.first();
        // Headings are written apart from the records, so a query without rows still gives a sheet
        // with its heading row.
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            planilha.setText(static_cast<int>(i), 0, colunas[i].titulo);
            planilha.column(static_cast<int>(i));
        }
        // Rows and columns count from 0 here, unlike in exportar_excel; row 0 holds the headings,
        // so the first record goes to row 1.
        for (int linha = 1; !Q_Registro.eof(); ++linha, Q_Registro.next())
            for (std::size_t i = 0; i < colunas.size(); ++i)
                writeCell(planilha, static_cast<int>(i), linha, *colunas[i].field);
        XLS.write();
        // The file is written by now, so the answer to the question below does not change the
        // result.
        if (m_unattended) return true;
        const ui::MessageRequest ask{ui::MessageKind::Confirmation,
                                     QStringLiteral(".:: Processo Concluído ::."),
                                     QStringLiteral("Exportação concluída! ") + kCrLf
                                         + QStringLiteral("Deseja visualizar a planilha?"),
                                     {ui::DialogButton::Yes, ui::DialogButton::No},
                                     ui::DialogButton::No};
        if (ui::DialogService::instance().message(ask, dialogParent()) == ui::DialogButton::Yes)
            AbrePlanilha(XLS.fileName);
        return true;
    } catch (const xlsx::WriteError &e) {
        // The file could not be written: its name and the reason say what to
        // mend, where the hint about an office program would mislead.
        ui::DialogService::instance().information(
            QStringLiteral("Erro ao Gerar Arquivo!") + QLatin1Char('\r') + e.message(), dialogParent());
        return false;
    } catch (const std::exception &) {
        // Failures other than a write error arrive here, for instance one raised while reading the
        // rows; the exception's own text is not shown.
        ui::DialogService::instance().information(
            QStringLiteral(
                "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."),
            dialogParent());
        return false;
    }
}

void ReportExporter::exportar_csv_filtro_fields(db::Query &DataSet, const QString &caminho,
                                                const QString &pJsonArrayStr)
{
    // Parsed ahead of the try block, so a malformed list is reported without the "Erro ao Gerar
    // Arquivo!" prefix.
    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(pJsonArrayStr.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isArray())
        throw Exception(QStringLiteral("As colunas do arquivo não formam uma lista JSON: %1")
                            .arg(parseError.error != QJsonParseError::NoError
                                     ? parseError.errorString()
                                     : QStringLiteral("o texto não é uma lista")));
    try {
        // Each descriptor's field and heading, in array order; those naming no field drop out.
        std::vector<db::Field *> campos;
        QString cabecalho;
        const QJsonArray descritores = json.array();
        for (qsizetype i = 0; i < descritores.size(); ++i) {
            const QJsonObject d = descritores.at(i).toObject();
            // toObject gives an empty object for a value of another kind, hence the separate
            // isObject test. The message counts from 1: the entry at index 2 is reported as column
            // 3.
            if (!descritores.at(i).isObject() || !d.contains(QStringLiteral("campo")))
                throw Exception(QStringLiteral("A coluna %1 não informa o \"campo\".").arg(i + 1));
            // Going through QVariant also accepts a number: a "campo" of 12 is looked up as "12".
            db::Field *f = campoExato(DataSet, d.value(QStringLiteral("campo")).toVariant().toString());
            // Skipped before the heading is checked, so an unknown field without a "descricao" is
            // no error.
            if (!f) continue;
            if (!d.contains(QStringLiteral("descricao")))
                throw Exception(QStringLiteral("A coluna %1 não informa a \"descricao\".").arg(i + 1));
            // Headings end with a separator just as values do, so two columns give "Nome;Idade;"
            // and the heading line matches the records.
            cabecalho += valorCsv(d.value(QStringLiteral("descricao")).toVariant().toString()) + QLatin1Char(';');
            campos.push_back(f);
        }
        // The byte order mark lets spreadsheet programs such as Excel recognise UTF-8; without it
        // accented letters may be misread.
        QByteArray dados("\xEF\xBB\xBF");
        dados += cabecalho.toUtf8() + "\r\n";
        QString linha;
        // There is no rewind here: the caller sets the starting record, and a query already at its
        // end gives the heading line alone.
        for (; !DataSet.eof(); DataSet.next()) {
            linha.clear();
            for (db::Field *f : campos) linha += valorCsv(f->asString()) + QLatin1Char(';');
            dados += linha.toUtf8() + "\r\n";
        }
        // The content is complete in memory before the file is touched, so a failure while reading
        // records leaves an existing file as it was.
        writeWhole(caminho, dados);
    } catch (const std::exception &e) {
        // Exception carries its text as a QString; for other exceptions what() is read as UTF-8.
        // The rethrown error is a plain Exception, so the original type is lost to the caller.
        const auto *k = dynamic_cast<const Exception *>(&e);
        throw Exception(QStringLiteral("Erro ao Gerar Arquivo!") + QLatin1Char('\r')
                        + (k ? k->message() : QString::fromUtf8(e.what())));
    }
}

void ReportExporter::exportar_csv_colunas(db::Query &DataSet, const QList<TColunaExportacao> &colunas,
                                          const QString &caminho)
{
    // A JSON array keeps the order of the list, and the encoder escapes quotes inside a heading.
    QJsonArray descritores;
    for (const TColunaExportacao &c : colunas)
        descritores.append(QJsonObject{{QStringLiteral("campo"), c.campo}, {QStringLiteral("descricao"), c.descricao}});
    // The JSON variant starts at the current record; without this rewind, records before it would
    // be missing from the file.
    DataSet.first();
    exportar_csv_filtro_fields(DataSet, caminho,
                               QString::fromUtf8(QJsonDocument(descritores).toJson(QJsonDocument::Compact)));
}

void ReportExporter::exportar_pdf(reporting::ReportLayout &ppRelatorio, const QString &caminho)
{
    if (!perguntaSobrescrever(caminho)) return;
    ppRelatorio.setDeviceType(reporting::DeviceType::PdfFile);
    ppRelatorio.output.showPrintDialog = false;
    // The writer replaces the file only once it is complete, and raises what stopped it.
    ppRelatorio.output.outputFileName = caminho;
    reporting::PdfDevice::generate(ppRelatorio, caminho);
    ui::DialogService::instance().information(QStringLiteral("Relatório exportado com sucesso"), dialogParent());
}

void ReportExporter::AbrePlanilha(const QString &arquivo)
{
    using namespace automation;
    // A running instance is used first and a new one is started only when that fails. If starting,
    // opening or showing fails too, the outer catch moves on to the office suite.
    try {
        try {
            ExcelApp = getActiveOleObject(ExcelApplicationClass);
        } catch (const EOleError &) {
            ExcelApp = createOleObject(ExcelApplicationClass);
        }
        auto excel = as<SpreadsheetApplication>(ExcelApp);
        excel->workbooks().open(arquivo);
        // An Excel started through automation stays hidden until it is made visible.
        excel->setVisible(true);
        return;
    } catch (const std::exception &) {
        // Not there: the office suite next.
    }
    try {
        try {
            OpenOffice = getActiveOleObject(OfficeServiceManagerClass);
        } catch (const EOleError &) {
            OpenOffice = createOleObject(OfficeServiceManagerClass);
        }
        try {
            OpenDesktop = getActiveOleObject(OfficeDesktopClass);
        } catch (const EOleError &) {
            OpenDesktop = as<OfficeServiceManager>(OpenOffice)->createInstance(OfficeDesktopClass);
        }
        // A file URL of the absolute path ("file:///" and the path with "/"
        // separators), its blanks and accents encoded.
        const QString url = QUrl::fromLocalFile(QFileInfo(QDir::fromNativeSeparators(arquivo)).absoluteFilePath())
                                .toString(QUrl::FullyEncoded);
        // "_blank" asks for a new window, so a document that is already open is not replaced.
        DocOpenOffice = as<OfficeDesktop>(OpenDesktop)->loadComponentFromURL(url, QStringLiteral("_blank"), 0, {});
    } catch (const std::exception &) {
        // Reached only after both programs have failed. The routine still returns normally, so
        // exportarPlanilha goes on to report the written file as a success.
        const ui::MessageRequest warn{ui::MessageKind::Warning,
                                      QStringLiteral(".:: Advertência ::."),
                                      QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.")
                                          + kCrLf
                                          + QStringLiteral("Verifique se algum destes softwares estão instalado!"),
                                      {ui::DialogButton::OK},
                                      ui::DialogButton::OK};
        ui::DialogService::instance().message(warn, dialogParent());
    }
}

} // namespace korva
