/*
 * Builds the base report window and routes its view and print buttons through a common guard. The
 * constructor sets up the tool bar, the client area and the translations, and ends with
 * FormCreate(), which stores the buttons' handlers and installs Dispatchers instead. A click then
 * passes through DisparaVisualiza() or DisparaImprime() to dispara(), which checks the focused
 * field, refuses overlapping clicks through BotaoClicado and calls the stored handler. The preview
 * and export windows are registered with ui::Application while they run.
 */
#include "print/C_Print_Form5.h"
#include "core/Exceptions.h"
#include "print/U_Preview.h"
#include "print/U_RelatorioExportar.h"
#include "ui/Application.h"
#include "ui/Bevel.h"
#include "ui/DBGrid.h"
#include "ui/DialogService.h"
#include "ui/Look.h"
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace korva {

namespace {

// The dispatchers installed on the two buttons, recognisable among click handlers.
struct Dispatcher {
    TF_Print_Form5 *form;
    // True runs the stored print handler, false the view handler.
    bool print;
    void operator()(QObject *sender) const
    {
        if (print) form->DisparaImprime(sender);
        else form->DisparaVisualiza(sender);
    }
};

ui::DBGrid *enclosingGrid(QWidget *w)
{
    // The focus may sit on a child of the grid, such as a cell editor, so the search climbs
    // through the parents. It stops at the window, and a null w gives null.
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto *grid = qobject_cast<ui::DBGrid *>(w)) return grid;
    return nullptr;
}

bool isMultiLine(const QWidget *w)
{
    // Parents are checked too, because the focused widget can be a part inside the control that
    // takes Enter for itself.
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

TF_Print_Form5::TF_Print_Form5(QWidget *parent)
    : ui::Form(parent),
      m_exporter({[this] { return dialogParent(); },
                  [this](bool busy) {
                      // unsetCursor() goes back to the inherited cursor; a cursor set on this
                      // window before the busy phase is not restored.
                      if (busy) setCursor(Qt::BusyCursor);
                      else unsetCursor();
                  }})
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    // CustomizeWindowHint drops the default title bar controls, so only those listed here are
    // requested.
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

    // The buttons appear in the order in which they are added.
    B_Visualiza = addToolBarButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                   QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = addToolBarButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir o relatório"));
    B_Exportar =
        addToolBarButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), QStringLiteral("Exportar"));
    B_Envia = addToolBarButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
    B_Sair = addToolBarButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    // Hidden tool-bar widgets go through their actions.
    for (QAction *a : ToolBar1->actions()) {
        QWidget *w = ToolBar1->widgetForAction(a);
        // Both stay in the tool bar, so showing one later only takes making its action visible
        // again.
        if (w == B_Exportar || w == B_Envia) a->setVisible(false);
    }
    ToolButton1 = new QWidget(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedSize(8, 26);
    ToolBar1->addWidget(ToolButton1);
    // The strip's children are placed by hand rather than by a layout, so eventFilter() must see
    // its resizes to keep them at full width.
    Panel_ToolBar->installEventFilter(this);
    layoutToolBar();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(Panel_ToolBar);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    // The stretch gives this area all the height under the strip: 199 - 37 = 162 pixels at the
    // window's fixed size.
    root->addWidget(m_client, 1);

    // These must be set before FormCreate() runs, as it takes the first two as the handlers to
    // call behind the dispatchers.
    B_Visualiza->OnClick = [this](QObject *s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject *s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };

    // Translations, linked to the library's language dispatcher.
    siLang_F_Print_Form5 = new ui::Translator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    // Texts are given in the order Portuguese, Spanish, English. They are read as UTF-8 because of
    // the accents, while the component and property names are plain ASCII.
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
    // The table is static and shared, but every window adds the entries to its own translator.
    for (const DialogText &t : dialogTexts)
        siLang_F_Print_Form5->addString(
            QString::fromLatin1(t.key),
            Texts{QString::fromUtf8(t.pt), QString::fromUtf8(t.es), QString::fromUtf8(t.en)});
    siLang_F_Print_Form5->setDispatcher(ui::LanguageDispatcher::current());

    // Runs last because it needs the buttons and their handlers. Called from the constructor, it
    // reaches this class's FormCreate(), never a derived one.
    ui::guarded([this] { FormCreate(this); });
}

TF_Print_Form5::~TF_Print_Form5()
{
    destroying();
}

bool TF_Print_Form5::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it still goes on to the base filter, whose answer is returned.
    if (watched == Panel_ToolBar && event->type() == QEvent::Resize) layoutToolBar();
    return ui::Form::eventFilter(watched, event);
}

ui::SpeedButton *TF_Print_Form5::addToolBarButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new ui::SpeedButton(name, ToolBar1);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFixedSize(65, 26);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFont(ui::msSansSerif(11, true));
    ui::setNavy(b);
    ToolBar1->addWidget(b);
    return b;
}

// The spacer and the tool bar at the top of the strip, the bevel at its bottom.
void TF_Print_Form5::layoutToolBar()
{
    // The heights add up to the strip's fixed 37 pixels: 5 for the spacer, 29 for the tool bar and
    // 3 for the bevel, which starts at 34. Changing one means changing the others and the fixed
    // height.
    const int w = Panel_ToolBar->width();
    Panel_TopToolBar->setGeometry(0, 0, w, 5);
    ToolBar1->setGeometry(0, 5, w, 29);
    Bevel_Panel->setGeometry(0, 34, w, 3);
}

void TF_Print_Form5::FormCreate(QObject *)
{
    ui::Application::instance().processMessages();
    // target() gives null unless the button already holds a Dispatcher, so this can run again and
    // pick up a handler assigned in the meantime. Without the test, a second run would store the
    // dispatcher as its own handler, and a click would come back into dispara() and end in EAbort.
    if (!B_Visualiza->OnClick.target<Dispatcher>()) EventoVisualizaFilho = B_Visualiza->OnClick;
    if (!B_Imprime->OnClick.target<Dispatcher>()) EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = Dispatcher{this, false};
    B_Imprime->OnClick = Dispatcher{this, true};
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow() {}

// Empty by default: unless another handler is put in place, a click goes through the checks in
// dispara() and then does nothing.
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

void TF_Print_Form5::Preview(QObject *, const reporting::ReportLayout &Report)
{
    // Has no Qt parent, so no parent window will delete it; its lifetime is handled through the
    // own() and release() pair.
    auto *preview = new TF_Preview(nullptr);
    ui::Application::instance().own(preview);
    try {
        preview->Execute(Report);
    } catch (...) {
        // Releases on this path as well, so that each own() is matched by one release() whether
        // Execute() returns or throws.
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
    // Set only after both checks, so a refused click leaves the flag as the running handler needs
    // it.
    BotaoClicado = true;
    try {
        // Calling an empty std::function would throw, so a button without a stored handler just
        // ends here.
        if (handler) {
            // The parameter refers to the form's own member. The copy keeps the callable alive if
            // the handler replaces that member while it runs.
            const ui::NotifyEvent call = handler;
            call(sender);
        }
    } catch (...) {
        // Without this reset, one failed handler would make every later view or print click end in
        // EAbort.
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::FormKeyPress(QChar &Key)
{
    // 13 is the carriage return that Enter produces; other keys pass through unchanged.
    if (Key.unicode() != 13) return;
    QWidget *active = activeControl();
    if (ui::DBGrid *grid = enclosingGrid(active)) {
        // Enter moves to the next column, from the last back to the first.
        const int next = grid->selectedIndex() + 1;
        // With 5 fields, index 1 moves to 2, and index 4 gives 5 and wraps to 0. Key is left as it
        // is on this path.
        grid->setSelectedIndex(next >= grid->fieldCount() ? 0 : next);
        return;
    }
    if (isMultiLine(active)) return;
    // Key is a reference, so the caller sees a null character instead of Enter once the focus
    // moves on.
    Key = QChar();
    selectNext(true);
}

} // namespace korva

// ---------------------------------------------------------------- export

namespace korva {

QWidget *TF_Print_Form5::dialogParent()
{
    // While this window is hidden, the application's active window serves as the parent; that is
    // null when none is active.
    return isVisible() ? this : QApplication::activeWindow();
}

void TF_Print_Form5::exportar_relatorio(db::Query &Q_Registro, reporting::ReportLayout &ppRelatorio,
                                        int NumeroTotalColunas)
{
    auto *dialogo = new TF_RelatorioExportar(nullptr);
    ui::Application::instance().own(dialogo);
    // The dialog keeps pointers to the caller's query and layout, so both must stay alive until
    // ShowModal() returns.
    dialogo->Q_Registro = &Q_Registro;
    dialogo->ppRelatorio = &ppRelatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    try {
        dialogo->ShowModal();
    } catch (...) {
        // As in Preview(), the window is released on failure too before the exception goes on to
        // the caller.
        ui::Application::instance().release(dialogo);
        throw;
    }
    ui::Application::instance().release(dialogo);
}

} // namespace korva
