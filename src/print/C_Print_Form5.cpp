#include "print/C_Print_Form5.h"
#include "core/AtomicFile.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "db/Query.h"
#include "print/U_Preview.h"
#include "print/U_RelatorioExportar.h"
#include "ui/Application.h"
#include "ui/Bevel.h"
#include "ui/DBGrid.h"
#include "ui/DialogService.h"
#include "ui/Look.h"
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace korva {

namespace {

// The dispatchers installed on the two buttons, recognisable among click handlers.
struct Dispatcher {
    TF_Print_Form5 *form;
    bool print;
    void operator()(QObject *sender) const
    {
        if (print) form->DisparaImprime(sender);
        else form->DisparaVisualiza(sender);
    }
};

ui::DBGrid *enclosingGrid(QWidget *w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto *grid = qobject_cast<ui::DBGrid *>(w)) return grid;
    return nullptr;
}

bool isMultiLine(const QWidget *w)
{
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)) return true;
        if (ui::handlesEnter(w)) return true;
    }
    return false;
}

using Texts = ui::Translator::Texts;

} // namespace

bool TPrintDialog::Execute(QWidget *parent)
{
    return ui::DialogService::instance().print(*m_printer, parent);
}

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(481, 199);
    setCentredOnScreen(true);
    setKeyPreview(true);
    setFont(ui::msSansSerif());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(37);
    ui::fillWhite(Panel_ToolBar);
    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    ui::fillWhite(Panel_TopToolBar);
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    ui::fillWhite(ToolBar1);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    Bevel_Panel = new ui::BottomBevel(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));

    auto button = [this](const QString &name, const QString &caption, const QString &hint) {
        auto *b = new ui::SpeedButton(name, ToolBar1);
        b->setText(caption);
        b->setToolTip(hint);
        b->setFixedSize(65, 26);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFont(ui::msSansSerif(11, true));
        ui::setNavy(b);
        ToolBar1->addWidget(b);
        return b;
    };
    B_Visualiza = button(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                         QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = button(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_Exportar = button(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
    B_Envia = button(QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
    B_Sair = button(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    // Hidden tool-bar widgets go through their actions.
    for (QAction *a : ToolBar1->actions()) {
        QWidget *w = ToolBar1->widgetForAction(a);
        if (w == B_Exportar || w == B_Envia) a->setVisible(false);
    }
    ToolButton1 = new QWidget(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedSize(8, 26);
    ToolBar1->addWidget(ToolButton1);
    Panel_ToolBar->installEventFilter(this);
    layoutToolBar();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(Panel_ToolBar);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    root->addWidget(m_client, 1);

    B_Visualiza->OnClick = [this](QObject *s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject *s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };

    // Translations, linked to the library's language dispatcher.
    siLang_F_Print_Form5 = new ui::Translator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    auto prop = [this](const char *component, const char *property, const char *pt, const char *es, const char *en) {
        siLang_F_Print_Form5->addProperty(QString::fromLatin1(component), QString::fromLatin1(property),
                                          Texts{QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)});
    };
    prop("F_Print_Form5", "Caption", "Relatorio", "Reporte", "Report");
    prop("B_Visualiza", "Caption", "&Visualiza", "&Ver", "&View");
    prop("B_Imprime", "Caption", "&Imprime", "&Imprime", "&Print");
    prop("B_Envia", "Caption", "&Envia", "&Envia", "&Send");
    prop("B_Sair", "Caption", "&Sair", "&Salir", "E&xit");
    prop("B_Visualiza", "Hint", "Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video");
    prop("B_Imprime", "Hint", "Imprimir o relatório", "Imprimir el informe", "Print the report");
    prop("B_Envia", "Hint", "Enviar E-mail", "Enviar correo", "Send E-mail");
    prop("B_Sair", "Hint", "Fechar a janela", "Cierre la ventana", "Close the window");
    // The standard message dialogs' captions and buttons.
    struct DialogText {
        const char *key, *pt, *es, *en;
    };
    static const DialogText dialogTexts[] = {
        {"Warning", "Warning", "Advertencia", "Warning"},
        {"Error", "Error", "Error", "Error"},
        {"Information", "Information", "Información", "Information"},
        {"Confirm", "Confirm", "Confirmar", "Confirm"},
        {"Yes", "&Yes", "&Sí", "&Yes"},
        {"No", "&No", "&No", "&No"},
        {"OK", "OK", "OK", "OK"},
        {"Cancel", "Cancel", "Cancelar", "Cancel"},
        {"Abort", "&Abort", "&Abortar", "&Abort"},
        {"Retry", "&Retry", "&Reintente", "&Retry"},
        {"Ignore", "&Ignore", "&Pasar por alto", "&Ignore"},
        {"All", "&All", "&Todo", "&All"},
        {"No To All", "N&o to All", "N&o a todo", "N&o to All"},
        {"Yes To All", "Yes to &All", "Sí &a todo", "Yes to &All"},
        {"Help", "&Help", "&Ayudar", "&Help"},
    };
    for (const DialogText &t : dialogTexts)
        siLang_F_Print_Form5->addString(
            QString::fromLatin1(t.key),
            Texts{QString::fromUtf8(t.pt), QString::fromUtf8(t.es), QString::fromUtf8(t.en)});
    siLang_F_Print_Form5->setDispatcher(ui::LanguageDispatcher::current());

    ui::guarded([this] { FormCreate(this); });
}

TF_Print_Form5::~TF_Print_Form5()
{
    destroying();
}

bool TF_Print_Form5::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel_ToolBar && event->type() == QEvent::Resize) layoutToolBar();
    return ui::Form::eventFilter(watched, event);
}

// The spacer and the tool bar at the top of the strip, the bevel at its bottom.
void TF_Print_Form5::layoutToolBar()
{
    const int w = Panel_ToolBar->width();
    Panel_TopToolBar->setGeometry(0, 0, w, 5);
    ToolBar1->setGeometry(0, 5, w, 29);
    Bevel_Panel->setGeometry(0, 34, w, 3);
}

void TF_Print_Form5::FormCreate(QObject *)
{
    ui::Application::instance().processMessages();
    if (!B_Visualiza->OnClick.target<Dispatcher>()) EventoVisualizaFilho = B_Visualiza->OnClick;
    if (!B_Imprime->OnClick.target<Dispatcher>()) EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = Dispatcher{this, false};
    B_Imprime->OnClick = Dispatcher{this, true};
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow() {}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}
void TF_Print_Form5::B_ImprimeClick(QObject *) {}
void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}
void TF_Print_Form5::ToolButton6Click(QObject *)
{
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    PrintDialog1.Execute(this);
}

void TF_Print_Form5::Preview(QObject *, reporting::ReportLayout &Report)
{
    auto *preview = new TF_Preview(nullptr);
    ui::Application::instance().own(preview);
    try {
        preview->Execute(Report);
    } catch (...) {
        ui::Application::instance().release(preview);
        throw;
    }
    ui::Application::instance().release(preview);
}

void TF_Print_Form5::DisparaVisualiza(QObject *Sender)
{
    dispara(Sender, EventoVisualizaFilho);
}

void TF_Print_Form5::DisparaImprime(QObject *Sender)
{
    dispara(Sender, EventoImprimeFilho);
}

void TF_Print_Form5::dispara(QObject *sender, const ui::NotifyEvent &handler)
{
    // The focused field's exit check runs first; when it raises or keeps the
    // focus, the click ends here.
    if (!setActiveControl(nullptr)) throw EAbort();
    if (BotaoClicado) throw EAbort(); // a click while a handler runs
    BotaoClicado = true;
    try {
        if (handler) {
            const ui::NotifyEvent call = handler;
            call(sender);
        }
    } catch (...) {
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::FormKeyPress(QChar &Key)
{
    if (Key.unicode() != 13) return;
    QWidget *active = activeControl();
    if (ui::DBGrid *grid = enclosingGrid(active)) {
        // Enter moves to the next column, from the last back to the first.
        const int next = grid->selectedIndex() + 1;
        grid->setSelectedIndex(next >= grid->fieldCount() ? 0 : next);
        return;
    }
    if (isMultiLine(active)) return;
    Key = QChar();
    selectNext(true);
}

} // namespace korva

// ---------------------------------------------------------------- export

namespace korva {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The form's own cursor while a long task runs; the default comes back also
// when the task fails.
class FormCursor {
public:
    FormCursor(QWidget *form, Qt::CursorShape shape) : m_form(form) { m_form->setCursor(shape); }
    ~FormCursor() { m_form->unsetCursor(); }
    FormCursor(const FormCursor &) = delete;
    FormCursor &operator=(const FormCursor &) = delete;

private:
    QWidget *m_form;
};

// A spreadsheet application started for one export ends with it, also when
// the export fails.
class QuitOnExit {
public:
    explicit QuitOnExit(automation::SpreadsheetApplication &app) : m_app(app) {}
    ~QuitOnExit()
    {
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
    for (int i = 0; i < q.fieldCount(); ++i)
        if (q.field(i).fieldName() == campo) return &q.field(i);
    return nullptr;
}

// A value on one CSV line: without the separator, and a line break inside
// it would end the record early, so it becomes a blank.
QString valorCsv(const QString &text)
{
    QString v = text;
    v.remove(QLatin1Char(';'));
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

void writeWhole(const QString &path, const QByteArray &data)
{
    AtomicFile out(path);
    if (out.device().write(data) != data.size()) throw Exception(out.writeError(out.deviceError()));
    out.commit();
}

} // namespace

QWidget *TF_Print_Form5::dialogParent()
{
    return isVisible() ? this : QApplication::activeWindow();
}

bool TF_Print_Form5::perguntaSobrescrever(const QString &caminho)
{
    if (!fileExists(caminho)) return true;
    const ui::MessageRequest ask{ui::MessageKind::Warning,
                                 QString(),
                                 QStringLiteral("O Arquivo informado já existe. ") + kCrLf
                                     + QStringLiteral("Deseja sobrescrever o arquivo existente?"),
                                 {ui::DialogButton::Yes, ui::DialogButton::No},
                                 ui::DialogButton::Yes};
    return ui::DialogService::instance().message(ask, dialogParent()) == ui::DialogButton::Yes;
}

void TF_Print_Form5::exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!perguntaSobrescrever(caminho)) return;
    auto app = automation::as<automation::SpreadsheetApplication>(
        automation::createOleObject(automation::CalcApplicationClass));
    QuitOnExit quit(*app);
    automation::Workbooks &books = app->workbooks();
    if (books.count() == 0) books.add(automation::xlWBATWorksheet);
    automation::Worksheet &sheet = books.item(1).worksheet(1);
    const int colunas = NumeroTotalColunas != 0 ? NumeroTotalColunas : Q_Registro.fieldCount();
    {
        FormCursor wait(this, Qt::BusyCursor);
        Q_Registro.first();
        for (int r = 1; !Q_Registro.eof(); ++r, Q_Registro.next()) {
            for (int c = 1; c <= colunas; ++c) {
                const db::Field &f = Q_Registro.field(c - 1);
                if (r == 1) {
                    const QString titulo = f.displayLabel();
                    if (sheet.columnWidth(c) < titulo.size()) sheet.setColumnWidth(c, titulo.size() + 3);
                    sheet.setText(1, c, titulo);
                }
                const QString texto = f.asString();
                if (!f.isNull() && sheet.columnWidth(c) < texto.size()) sheet.setColumnWidth(c, texto.size() + 10);
                if (tryStrToFloat(texto)) sheet.setNumber(r + 1, c, f.asFloat());
                else if (tryStrToDateTime(texto)) sheet.setDate(r + 1, c, f.asDateTime());
                else sheet.setText(r + 1, c, texto);
            }
        }
    }
    AtomicFile out(caminho);
    books.item(1).saveAs(out.tempPath());
    app->quit();
    out.commit();
    ui::DialogService::instance().information(QStringLiteral("Relatório exportado com sucesso"), dialogParent());
}

bool TF_Print_Form5::exportar_excel2(db::Query &Q_Registro, const QString &caminho)
{
    std::vector<ColunaPlanilha> colunas;
    for (int i = 0; i < Q_Registro.fieldCount(); ++i)
        colunas.push_back({&Q_Registro.field(i), Q_Registro.field(i).displayLabel()});
    return exportarPlanilha(Q_Registro, colunas, caminho);
}

bool TF_Print_Form5::exportar_excel_filtro_fields(db::Query &Q_Registro, const QString &pFields, const QString &caminho)
{
    std::vector<ColunaPlanilha> colunas;
    for (int i = 0; i < Q_Registro.fieldCount(); ++i) {
        const QString nome = Q_Registro.field(i).displayLabel();
        if (pFields.contains(QLatin1Char(',') + nome + QLatin1Char(',')))
            colunas.push_back({&Q_Registro.field(i), nome});
    }
    return exportarPlanilha(Q_Registro, colunas, caminho);
}

bool TF_Print_Form5::exportar_excel_colunas(db::Query &Q_Registro, const QList<TColunaExportacao> &colunas,
                                            const QString &caminho)
{
    std::vector<ColunaPlanilha> escolhidas;
    for (const TColunaExportacao &c : colunas)
        if (db::Field *f = campoExato(Q_Registro, c.campo)) escolhidas.push_back({f, c.descricao});
    return exportarPlanilha(Q_Registro, escolhidas, caminho);
}

bool TF_Print_Form5::exportarPlanilha(db::Query &Q_Registro, const std::vector<ColunaPlanilha> &colunas,
                                      const QString &caminho)
{
    try {
        xlsx::Sheet &planilha = XLS.sheet(0);
        planilha.clear();
        XLS.fileName = caminho;
        XLS.addSheet();
        planilha.setName(QStringLiteral("Relatório"));
        Q_Registro.first();
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            planilha.setText(static_cast<int>(i), 0, colunas[i].titulo);
            planilha.column(static_cast<int>(i));
        }
        for (int linha = 1; !Q_Registro.eof(); ++linha, Q_Registro.next())
            for (std::size_t i = 0; i < colunas.size(); ++i)
                writeCell(planilha, static_cast<int>(i), linha, *colunas[i].field);
        XLS.write();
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
        ui::DialogService::instance().information(
            QStringLiteral(
                "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."),
            dialogParent());
        return false;
    }
}

void TF_Print_Form5::exportar_csv_filtro_fields(db::Query &DataSet, const QString &caminho,
                                                const QString &pJsonArrayStr)
{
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
            if (!descritores.at(i).isObject() || !d.contains(QStringLiteral("campo")))
                throw Exception(QStringLiteral("A coluna %1 não informa o \"campo\".").arg(i + 1));
            db::Field *f = campoExato(DataSet, d.value(QStringLiteral("campo")).toVariant().toString());
            if (!f) continue;
            if (!d.contains(QStringLiteral("descricao")))
                throw Exception(QStringLiteral("A coluna %1 não informa a \"descricao\".").arg(i + 1));
            cabecalho += d.value(QStringLiteral("descricao")).toVariant().toString() + QLatin1Char(';');
            campos.push_back(f);
        }
        QByteArray dados("\xEF\xBB\xBF");
        dados += cabecalho.toUtf8() + "\r\n";
        QString linha;
        for (; !DataSet.eof(); DataSet.next()) {
            linha.clear();
            for (db::Field *f : campos) linha += valorCsv(f->asString()) + QLatin1Char(';');
            dados += linha.toUtf8() + "\r\n";
        }
        writeWhole(caminho, dados);
    } catch (const std::exception &e) {
        const auto *k = dynamic_cast<const Exception *>(&e);
        throw Exception(QStringLiteral("Erro ao Gerar Arquivo!") + QLatin1Char('\r')
                        + (k ? k->message() : QString::fromUtf8(e.what())));
    }
}

void TF_Print_Form5::exportar_csv_colunas(db::Query &DataSet, const QList<TColunaExportacao> &colunas,
                                          const QString &caminho)
{
    QJsonArray descritores;
    for (const TColunaExportacao &c : colunas)
        descritores.append(QJsonObject{{QStringLiteral("campo"), c.campo}, {QStringLiteral("descricao"), c.descricao}});
    DataSet.first();
    exportar_csv_filtro_fields(DataSet, caminho,
                               QString::fromUtf8(QJsonDocument(descritores).toJson(QJsonDocument::Compact)));
}

void TF_Print_Form5::exportar_pdf(reporting::ReportLayout &ppRelatorio, const QString &caminho)
{
    if (!perguntaSobrescrever(caminho)) return;
    ppRelatorio.setDeviceType(reporting::DeviceType::PdfFile);
    ppRelatorio.output.showPrintDialog = false;
    // The writer replaces the file only once it is complete, and raises what stopped it.
    ppRelatorio.output.outputFileName = caminho;
    ppRelatorio.print(dialogParent());
    ui::DialogService::instance().information(QStringLiteral("Relatório exportado com sucesso"), dialogParent());
}

void TF_Print_Form5::AbrePlanilha(const QString &arquivo)
{
    using namespace automation;
    try {
        try {
            ExcelApp = getActiveOleObject(ExcelApplicationClass);
        } catch (const EOleError &) {
            ExcelApp = createOleObject(ExcelApplicationClass);
        }
        auto excel = as<SpreadsheetApplication>(ExcelApp);
        excel->workbooks().open(arquivo);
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
        DocOpenOffice = as<OfficeDesktop>(OpenDesktop)->loadComponentFromURL(url, QStringLiteral("_blank"), 0, {});
    } catch (const std::exception &) {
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

void TF_Print_Form5::exportar_relatorio(db::Query &Q_Registro, reporting::ReportLayout &ppRelatorio,
                                        int NumeroTotalColunas)
{
    auto *dialogo = new TF_RelatorioExportar(nullptr);
    ui::Application::instance().own(dialogo);
    dialogo->Q_Registro = &Q_Registro;
    dialogo->ppRelatorio = &ppRelatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    try {
        dialogo->ShowModal();
    } catch (...) {
        ui::Application::instance().release(dialogo);
        throw;
    }
    ui::Application::instance().release(dialogo);
}

} // namespace korva
