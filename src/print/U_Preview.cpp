/*
 * Shows a report in a maximised window with paging, zoom, thumbnails, text search and printing.
 * The page viewer holds the page, the zoom, the search and the generation; buttons, menu items and
 * keys send it commands, and its signals bring the page number, status, zoom item and hit count
 * back to the controls. Execute hands over the report and shows the window, but generation starts
 * only when the page field receives the focus. That is why the field comes first in the tab order,
 * and why a flag records that generation has begun. Hiding the window cancels a generation under
 * way.
 */
#include "print/U_Preview.h"
#include "core/Convert.h"
#include "ui/Application.h"
#include "ui/Look.h"
#include "ui/UserSettings.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

namespace {

// The page field: its frame and inner margins, and its width for short reports.
constexpr int kPageFieldFrame = 14;
constexpr int kPageFieldMinWidth = 34;
// Whether the user last left the thumbnails shown (the user's settings).
const QString kThumbnailsShown = QStringLiteral("preview/thumbnails");

// The tool bar: a strip with a line along its bottom edge.
class ToolBarFrame : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        // The frame paints first, so that the two lines lie on top of it.
        QFrame::paintEvent(e);
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        // A dark line with a light one right below it looks engraved. In the bar's height of 55
        // they lie at y = 53 and y = 54.
        p.drawLine(0, height() - 2, width() - 1, height() - 2);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
};

QFrame *loweredPanel(const QString &name, QWidget *parent, QSize size)
{
    // The parent owns the panel, as with the other widgets built here, so nothing deletes them by
    // hand.
    auto *p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setLineWidth(1);
    p->setFixedSize(size);
    return p;
}

ui::SpeedButton *glyphButton(const QString &name, const QString &hint, QStyle::StandardPixmap glyph, QWidget *parent)
{
    auto *b = new ui::SpeedButton(name, parent);
    b->setToolTip(hint);
    b->setFixedSize(25, 25);
    b->setIcon(parent->style()->standardIcon(glyph));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

ui::SpeedButton *bigButton(const QString &name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *b = new ui::SpeedButton(name, parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFixedSize(65, 50);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFont(ui::msSansSerif(11, true));
    ui::setNavy(b);
    return b;
}

// The zoom selector's items in order, each with the zoom it applies: a
// setting, or a percentage when one is given.
struct ZoomItem {
    // UTF-8 text, which lets the table be constexpr; it becomes a QString when the selector is
    // filled.
    const char *caption;
    reporting::PageViewer::ZoomSetting setting;
    // A value above 0 wins over a plain setting; 0 means that setting alone is applied.
    int percentage;
};
// The position in this table is the item's index in the selector, and both the change handler and
// showZoom rely on it. Item 0 must stay the page width, as the constructor gives the viewer that
// zoom and FormShow selects the item without applying it.
constexpr ZoomItem kZooms[] = {
    {"Largura da Página", reporting::PageViewer::ZoomSetting::PageWidth, 0},
    {"Página Inteira", reporting::PageViewer::ZoomSetting::WholePage, 0},
    {"Tamanho Normal", reporting::PageViewer::ZoomSetting::Percentage, 100},
    {"10%", reporting::PageViewer::ZoomSetting::Percentage, 10},
    {"25%", reporting::PageViewer::ZoomSetting::Percentage, 25},
    {"50%", reporting::PageViewer::ZoomSetting::Percentage, 50},
    {"75%", reporting::PageViewer::ZoomSetting::Percentage, 75},
    {"100%", reporting::PageViewer::ZoomSetting::Percentage, 100},
    {"150%", reporting::PageViewer::ZoomSetting::Percentage, 150},
};

} // namespace

TF_Preview::TF_Preview(QWidget *owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    // Qt::Window makes this a window of its own although it has an owner; a plain child widget
    // would be drawn inside its parent.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // The size the window returns to when restored, since Execute shows it maximised.
    resize(979, 692);
    setCentredOnScreen(true);
    setFont(ui::msSansSerif(11));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Tool bar.
    ToolBar1 = new ToolBarFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    auto *bar = new QHBoxLayout(ToolBar1);
    // The margins of 2 and 3 around buttons 50 high add up to the bar's 55. The bottom 3 also keep
    // the buttons clear of the lines ToolBarFrame paints, which they would cover.
    bar->setContentsMargins(2, 2, 2, 3);
    bar->setSpacing(0);
    B_Sair = bigButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), ToolBar1);
    B_Imprime = bigButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"), ToolBar1);
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFixedWidth(8);
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(ToolButton7);

    Panel4 = new QFrame(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    p4->setSpacing(2);

    // Paging.
    Panel2 = loweredPanel(QStringLiteral("Panel2"), Panel4, QSize(155, 49));
    auto *p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(3, 2, 3, 2);
    p2->setSpacing(1);
    Label2 = new QLabel(QStringLiteral("Paginação"), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    ui::setNavy(Label2);
    p2->addWidget(Label2);
    auto *paging = new QHBoxLayout();
    paging->setSpacing(0);
    SpeedButton3 = glyphButton(QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"),
                               QStyle::SP_MediaSkipBackward, Panel2);
    SpeedButton4 = glyphButton(QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"),
                               QStyle::SP_MediaSeekBackward, Panel2);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setFixedWidth(kPageFieldMinWidth);
    NumEdit1->setAlignment(taCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setFont(ui::msSansSerif(13, true));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setValue(1);
    SpeedButton5 = glyphButton(QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"),
                               QStyle::SP_MediaSeekForward, Panel2);
    SpeedButton6 = glyphButton(QStringLiteral("SpeedButton6"), QStringLiteral("Última página"),
                               QStyle::SP_MediaSkipForward, Panel2);
    paging->addWidget(SpeedButton3);
    paging->addWidget(SpeedButton4);
    paging->addWidget(NumEdit1);
    paging->addWidget(SpeedButton5);
    paging->addWidget(SpeedButton6);
    paging->addStretch();
    p2->addLayout(paging);
    p4->addWidget(Panel2);

    // Zoom.
    Panel3 = loweredPanel(QStringLiteral("Panel3"), Panel4, QSize(138, 49));
    auto *p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(3, 2, 3, 2);
    p3->setSpacing(1);
    Label3 = new QLabel(QStringLiteral("Zoom"), Panel3);
    Label3->setObjectName(QStringLiteral("Label3"));
    ui::setNavy(Label3);
    p3->addWidget(Label3);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setFixedWidth(124);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const ZoomItem &zoom : kZooms) AdrockComboBox1->addItem(QString::fromUtf8(zoom.caption));
    p3->addWidget(AdrockComboBox1);
    p4->addWidget(Panel3);
    bar->addWidget(Panel4);
    // Thumbnails and find.
    ToolButton8 = new QFrame(ToolBar1);
    ToolButton8->setObjectName(QStringLiteral("ToolButton8"));
    ToolButton8->setFixedWidth(8);
    bar->addWidget(ToolButton8);
    B_Miniaturas = bigButton(QStringLiteral("B_Miniaturas"), QStringLiteral("&Miniaturas"),
                             QStringLiteral("Mostrar ou ocultar as miniaturas das páginas"), ToolBar1);
    B_Miniaturas->setFixedWidth(75);
    B_Miniaturas->setCheckable(true);
    B_Localizar = bigButton(QStringLiteral("B_Localizar"), QStringLiteral("&Localizar"),
                            QStringLiteral("Localizar um texto no relatório (Ctrl+F)"), ToolBar1);
    B_Localizar->setFixedWidth(75);
    bar->addWidget(B_Miniaturas);
    bar->addWidget(B_Localizar);
    bar->addStretch();
    root->addWidget(ToolBar1);

    // Find bar, above the page while a find is open.
    findBar = new QFrame(this);
    findBar->setObjectName(QStringLiteral("findBar"));
    auto *fb = new QHBoxLayout(findBar);
    fb->setContentsMargins(4, 2, 4, 2);
    fb->addWidget(new QLabel(QStringLiteral("Localizar:"), findBar));
    findText = new QLineEdit(findBar);
    findText->setObjectName(QStringLiteral("findText"));
    findText->setMinimumWidth(200);
    fb->addWidget(findText);
    // Each call appends to the layout, so the order of the calls is the order on the bar.
    // findClose is made after the stretch and so ends up at the right edge.
    auto findButton = [&](const QString &name, const QString &caption, const QString &hint) {
        auto *b = new QToolButton(findBar);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        // Clicking a button leaves the focus in findText, so the user can go on typing and the
        // field's own keys keep working.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        fb->addWidget(b);
        return b;
    };
    QToolButton *findNextButton =
        findButton(QStringLiteral("findNext"), QStringLiteral("Próximo"), QStringLiteral("Próxima ocorrência (F3)"));
    QToolButton *findPriorButton = findButton(QStringLiteral("findPrevious"), QStringLiteral("Anterior"),
                                              QStringLiteral("Ocorrência anterior (Shift+F3)"));
    findIgnoreAccents = new QCheckBox(QStringLiteral("Ignorar acentos"), findBar);
    findIgnoreAccents->setObjectName(QStringLiteral("findIgnoreAccents"));
    findIgnoreAccents->setFocusPolicy(Qt::NoFocus);
    findIgnoreAccents->setChecked(true); // as a browser's find bar: "figado" finds "FÍGADO"
    fb->addWidget(findIgnoreAccents);
    findCount = new QLabel(findBar);
    findCount->setObjectName(QStringLiteral("findCount"));
    fb->addWidget(findCount);
    fb->addStretch();
    QToolButton *findCloseButton =
        findButton(QStringLiteral("findClose"), QStringLiteral("✕"), QStringLiteral("Fechar a busca (Esc)"));
    findBar->hide();
    root->addWidget(findBar);
    connect(findNextButton, &QToolButton::clicked, this, [this] { ui::guarded([this] { findNext(); }); });
    connect(findPriorButton, &QToolButton::clicked, this, [this] { ui::guarded([this] { findPrevious(); }); });
    connect(findCloseButton, &QToolButton::clicked, this, [this] { ui::guarded([this] { hideFindBar(); }); });
    // The search runs again with each change of the text, without waiting for Enter.
    connect(findText, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { runFind(); }); });
    connect(findIgnoreAccents, &QCheckBox::toggled, this, [this] { ui::guarded([this] { runFind(); }); });
    // The field's own keys win over the window's.
    auto *findKeys = new ui::PopupMenu(QStringLiteral("findMenu"), findText);
    findKeys->addItem(QStringLiteral("findNextEnter"), QStringLiteral("Próximo"), QKeySequence(Qt::Key_Return),
                      [this](QObject *) { findNext(); });
    findKeys->addItem(QStringLiteral("findNextF3"), QStringLiteral("Próximo"), QKeySequence(Qt::Key_F3),
                      [this](QObject *) { findNext(); });
    findKeys->addItem(QStringLiteral("findPreviousF3"), QStringLiteral("Anterior"),
                      QKeySequence(Qt::SHIFT | Qt::Key_F3), [this](QObject *) { findPrevious(); });
    // Escape here closes just the find bar. The window's own menu binds the same key to Sair1,
    // which closes the whole preview.
    findKeys->addItem(QStringLiteral("findCloseEsc"), QStringLiteral("Fechar"), QKeySequence(Qt::Key_Escape),
                      [this](QObject *) { hideFindBar(); });
    ui::setPopupMenu(findText, findKeys);

    // The viewer: page width at first, 100 per cent as the percentage.
    ppViewer1 = new reporting::PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setZoomSetting(reporting::PageViewer::ZoomSetting::PageWidth);
    // The stretch of 1 gives the viewer the height that the bars leave over.
    root->addWidget(ppViewer1, 1);

    // Status bar.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto *p1 = new QHBoxLayout(Panel1);
    p1->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFont(ui::msSansSerif(11, true));
    QPalette black = L_Status->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(black);
    p1->addWidget(L_Status, 1);
    root->addWidget(Panel1);

    // The window's popup menu.
    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    // The items carry the window's shortcuts as well as its popup menu, so removing one also takes
    // away its key.
    Imprime1 = PopupMenu1->addItem(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P), [this](QObject *s) { Imprime1Click(s); });
    N1 = PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    Irparapgina1 =
        PopupMenu1->addItem(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G), [this](QObject *s) { Irparapgina1Click(s); });
    Zoom1 = PopupMenu1->addItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                                [this](QObject *s) { Zoom1Click(s); });
    N2 = PopupMenu1->addSeparatorItem(QStringLiteral("N2"));
    Miniaturas1 = PopupMenu1->addItem(QStringLiteral("Miniaturas1"), QStringLiteral("Miniaturas"), QKeySequence(),
                                      [this](QObject *s) { Miniaturas1Click(s); });
    Miniaturas1->setCheckable(true);
    Localizar1 = PopupMenu1->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar ..."),
                                     QKeySequence(Qt::CTRL | Qt::Key_F), [this](QObject *s) { Localizar1Click(s); });
    LocalizarProximo1 = PopupMenu1->addItem(QStringLiteral("LocalizarProximo1"), QStringLiteral("Localizar próximo"),
                                            QKeySequence(Qt::Key_F3), [this](QObject *) { findNext(); });
    LocalizarAnterior1 =
        PopupMenu1->addItem(QStringLiteral("LocalizarAnterior1"), QStringLiteral("Localizar anterior"),
                            QKeySequence(Qt::SHIFT | Qt::Key_F3), [this](QObject *) { findPrevious(); });
    N3 = PopupMenu1->addSeparatorItem(QStringLiteral("N3"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
                                [this](QObject *s) { Sair1Click(s); });
    setPopupMenu(PopupMenu1);

    // Handlers.
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };
    B_Imprime->OnClick = [this](QObject *s) { B_ImprimeClick(s); };
    B_Miniaturas->OnClick = [this](QObject *s) { Miniaturas1Click(s); };
    B_Localizar->OnClick = [this](QObject *s) { Localizar1Click(s); };
    SpeedButton3->OnClick = [this](QObject *s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](QObject *s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](QObject *s) { SpeedButton5Click(s); };
    SpeedButton6->OnClick = [this](QObject *s) { SpeedButton6Click(s); };
    ui::ControlEvents &ne = ui::events(NumEdit1);
    // Entering the field is what starts the generation of the report, and leaving it is what moves
    // to the typed page.
    ne.OnEnter = [this](QObject *s) { NumEdit1Enter(s); };
    ne.OnExit = [this](QObject *s) { NumEdit1Exit(s); };
    ne.OnKeyDown = [this](QObject *s, int &key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(s, key, shift); };
    // activated is emitted for a choice by the user, not for setCurrentIndex. With
    // currentIndexChanged, the selection made by showZoom would be applied to the viewer again.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { ui::guarded([this] { AdrockComboBox1Change(AdrockComboBox1); }); });
    connect(ppViewer1, &reporting::PageViewer::pageChanged, this,
            [this] { ui::guarded([this] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &reporting::PageViewer::statusChanged, this,
            [this] { ui::guarded([this] { ppViewer1StatusChange(ppViewer1); }); });
    // A generation that fails later on is tried again at the next entry to the page field.
    connect(ppViewer1, &reporting::PageViewer::generationFailed, this, [this] { Executed = false; });
    // The button and the menu item take their check mark from the viewer, so they agree however
    // the thumbnails were switched. The connection is made before the stored choice is applied at
    // the end of the constructor, so that change can reach them too.
    connect(ppViewer1, &reporting::PageViewer::thumbnailsVisibleChanged, this, [this](bool on) {
        B_Miniaturas->setChecked(on);
        Miniaturas1->setChecked(on);
    });
    connect(ppViewer1, &reporting::PageViewer::zoomChanged, this, [this] { showZoom(); });
    connect(ppViewer1, &reporting::PageViewer::hitsChanged, this, [this] { showFindCount(); });

    // NumEdit1 is the first control that takes the focus.
    setTabOrder(NumEdit1, AdrockComboBox1);
    // Thumbnails are shown unless the user hid them the last time.
    ppViewer1->setThumbnailsVisible(ui::UserSettings::flag(kThumbnailsShown, true));
}

TF_Preview::~TF_Preview()
{
    // Called here because in the base destructor this class's members and overrides would already
    // be gone.
    destroying();
}

void TF_Preview::Execute(const reporting::ReportLayout &Report)
{
    // The viewer receives the address of the report, not a copy made here, so the report must stay
    // alive while the preview uses it. It is set before the window opens because showing the
    // window can start the generation.
    ppViewer1->setReport(&Report);
    // Adds the maximised state and keeps the other state flags.
    setWindowState(windowState() | Qt::WindowMaximized);
    ShowModal();
}

void TF_Preview::FormShow()
{
    // Each showing starts afresh, so the first entry to the page field generates the report again.
    Executed = false;
    const QSignalBlocker quiet(AdrockComboBox1); // selected, not applied
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::hideEvent(QHideEvent *e)
{
    // Closing the window ends the generation under way at once.
    ppViewer1->cancelGeneration();
    ui::Form::hideEvent(e);
    // A spontaneous hide comes from the window system, as when the window is minimised, and the
    // window is expected back. The focus manager forgets it only after a hide by the program
    // itself.
    if (!e->spontaneous()) ui::FocusManager::instance().forget(this);
}

void TF_Preview::NumEdit1Enter(QObject *)
{
    // The focus returns to this field after a zoom choice and through "Ir para página ...".
    // Without the flag each return would start the generation over.
    if (!Executed) {
        ppViewer1->startGeneration();
        // Set after the call, so that an exception from startGeneration leaves the flag false and
        // the next entry tries again.
        Executed = true;
    }
}

void TF_Preview::NumEdit1Exit(QObject *)
{
    // The field holds a floating-point value, which goes through its text to become an integer:
    // 12.0 gives "12" and then 12. The range is not checked here; gotoPage receives the number as
    // typed.
    const int page = static_cast<int>(strToInt(floatToStr(NumEdit1->Value())));
    ppViewer1->navigator().gotoPage(page);
}

void TF_Preview::NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    QScrollArea *box = ppViewer1->scrollBox();
    QScrollBar *v = box->verticalScrollBar();
    QScrollBar *h = box->horizontalScrollBar();
    // Range and visible height as the scroll box counts them: the bottom of the
    // page is the range less the visible height.
    const int range = v->maximum() + v->pageStep();
    const int visibleHeight = box->viewport()->height();
    // A page 1400 high in a viewport of 600 has a maximum of 800 and a page step of 600: the range
    // is 1400 and the bottom 800.
    const int bottom = range - visibleHeight;
    // Only these three modifiers are compared, so the keypad flag of a keypad key does not spoil
    // the match. Ctrl+Shift+Home is no match and acts as plain Home.
    const bool exactlyCtrl =
        (Shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: NumEdit1Exit(Sender); break;
    // A scroll bar limits its value to its own range, so steps past either end need no check here
    // or below.
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
    case Qt::Key_PageDown:
        // Scrolls ten steps at a time and turns the page only from the bottom. With a bottom of
        // 800 and a step of 20, four presses go from 0 to 800 and the fifth shows the next page
        // from its top. A page that fits the viewport has a bottom of 0, so the first press turns
        // it.
        if (v->value() == bottom) {
            ppViewer1->navigator().nextPage();
            v->setValue(0);
        } else {
            v->setValue(v->value() + 10 * v->singleStep());
        }
        break;
    case Qt::Key_PageUp:
        // The mirror of PageDown: from the top it goes to the page before and shows its lower end,
        // so reading continues upwards.
        if (v->value() == 0) {
            ppViewer1->navigator().priorPage();
            v->setValue(range - visibleHeight);
        } else {
            v->setValue(v->value() - 10 * v->singleStep());
        }
        break;
    case Qt::Key_Home:
        // With Ctrl the key moves through the report, without it within the page.
        if (exactlyCtrl) ppViewer1->navigator().firstPage();
        else v->setValue(0);
        break;
    case Qt::Key_End:
        if (exactlyCtrl) ppViewer1->navigator().lastPage();
        else v->setValue(range - visibleHeight);
        break;
    default: break;
    }
}

void TF_Preview::ppViewer1PageChange(QObject *)
{
    // Only displays the number. Moving to a page is left to NumEdit1Exit, so this update does not
    // send a command back to the viewer.
    NumEdit1->setValue(ppViewer1->navigator().current());
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    L_Status->setText(ppViewer1->statusText());
    // The page count may have changed along with the status, so the width is worked out again each
    // time.
    fitPageField();
}

// The page field is as wide as the largest page number it may show, with its
// thousands separator, so that no digit of a long report's page is hidden.
void TF_Preview::fitPageField()
{
    // Without pages yet, 1 is measured instead of 0. For 1234 pages the text includes a separator;
    // if it measures 40, the field becomes 40 + 14 = 54 wide, while a single digit measuring 8
    // gives 22 and is raised to 34.
    const QString largest = formatFloat(QStringLiteral("#,0"), std::max(1, ppViewer1->pageCount()));
    const int width = NumEdit1->fontMetrics().horizontalAdvance(largest) + kPageFieldFrame;
    NumEdit1->setFixedWidth(std::max(kPageFieldMinWidth, width));
}

void TF_Preview::SpeedButton3Click(QObject *)
{
    // The page field is not touched here: the viewer's pageChanged signal updates it, as for the
    // other three paging buttons.
    ppViewer1->navigator().firstPage();
}
void TF_Preview::SpeedButton4Click(QObject *)
{
    ppViewer1->navigator().priorPage();
}
void TF_Preview::SpeedButton5Click(QObject *)
{
    ppViewer1->navigator().nextPage();
}
void TF_Preview::SpeedButton6Click(QObject *)
{
    ppViewer1->navigator().lastPage();
}

void TF_Preview::AdrockComboBox1Change(QObject *)
{
    const int index = AdrockComboBox1->currentIndex();
    // The index is -1 when showZoom found no fitting item. Otherwise index 4 ("25%") applies the
    // percentage 25, while index 1 has percentage 0 and applies the setting WholePage.
    if (index >= 0 && index < int(std::size(kZooms))) {
        const ZoomItem &zoom = kZooms[index];
        if (zoom.percentage > 0) ppViewer1->setZoomPercentage(zoom.percentage);
        else ppViewer1->setZoomSetting(zoom.setting);
    }
    // The scrolling and paging keys are handled by the page field, so the focus goes back there to
    // keep them working.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// The selector shows the zoom the viewer has: the item chosen when it still
// describes it, another that does, or none (a zoom of the wheel).
void TF_Preview::showZoom()
{
    using Zoom = reporting::PageViewer::ZoomSetting;
    auto describes = [this](int index) {
        if (index < 0 || index >= int(std::size(kZooms))) return false;
        const ZoomItem &z = kZooms[index];
        // The percentage counts only while the viewer is in percentage mode; a page-width zoom
        // that happens to equal 100 must not select "100%".
        if (z.percentage > 0)
            return ppViewer1->zoomSetting() == Zoom::Percentage && ppViewer1->zoomPercentage() == z.percentage;
        return ppViewer1->zoomSetting() == z.setting;
    };
    // "Tamanho Normal" (index 2) and "100%" (index 7) describe the same zoom. Without this test,
    // choosing "100%" would make the selector jump to index 2, the first match.
    if (describes(AdrockComboBox1->currentIndex())) return;
    int match = -1;
    for (int i = 0; i < int(std::size(kZooms)) && match < 0; ++i)
        if (describes(i)) match = i;
    // When nothing matched, -1 leaves the selector without a selection, for example at 110 per
    // cent.
    AdrockComboBox1->setCurrentIndex(match);
}

void TF_Preview::Miniaturas1Click(QObject *)
{
    ppViewer1->setThumbnailsVisible(!ppViewer1->thumbnailsVisible());
    // Stores what the viewer reports after the switch, so the setting matches what is shown. The
    // tool bar button comes through here as well.
    ui::UserSettings::setFlag(kThumbnailsShown, ppViewer1->thumbnailsVisible());
}
void TF_Preview::Localizar1Click(QObject *)
{
    showFindBar();
}

// ---------------------------------------------------------------- find

bool TF_Preview::findBarVisible() const
{
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // whole window is not on screen.
    return !findBar->isHidden();
}

void TF_Preview::showFindBar()
{
    // Not recorded when the focus is already in the bar: a second Ctrl+F would otherwise store the
    // bar's own field, and closing the bar would send the focus to a hidden control.
    if (!findBar->isAncestorOf(QApplication::focusWidget())) m_focusBeforeFind = QApplication::focusWidget();
    // Shown before the focus is set, as a hidden widget cannot take the focus at once.
    findBar->show();
    findText->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it.
    findText->selectAll();
    showFindCount();
}

void TF_Preview::hideFindBar()
{
    // Asked before hiding, because hiding a focused widget moves the focus away and the answer
    // would be lost.
    const bool hadFocus = findBar->isAncestorOf(QApplication::focusWidget());
    findBar->hide();
    ppViewer1->find(QString(), false);
    // The focus goes back to where it was before the bar took it.
    if (hadFocus && m_focusBeforeFind) m_focusBeforeFind->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::runFind()
{
    // Serves both the text and the accent option. The count label follows through the viewer's
    // hitsChanged signal, so it is not set here.
    ppViewer1->find(findText->text(), findIgnoreAccents->isChecked());
}

void TF_Preview::findNext()
{
    // Without an active search there is nothing to step through, so F3 opens the find bar; if the
    // bar is already open, the key does nothing.
    if (!ppViewer1->search().isActive()) {
        if (!findBarVisible()) showFindBar();
        return;
    }
    ppViewer1->findNext();
}

void TF_Preview::findPrevious()
{
    // Works as findNext does, so Shift+F3 can also open the bar.
    if (!ppViewer1->search().isActive()) {
        if (!findBarVisible()) showFindBar();
        return;
    }
    ppViewer1->findPrevious();
}

// Which hit of how many is shown, while the bar is open.
void TF_Preview::showFindCount()
{
    // Hits count from 0 and the label from 1: hit 2 of 7 reads "3 de 7". A negative number means
    // no current hit and clears the label.
    const int hit = ppViewer1->currentHit();
    if (findBarVisible() && ppViewer1->search().isActive() && hit >= 0)
        findCount->setText(QStringLiteral("%1 de %2").arg(hit + 1).arg(ppViewer1->search().hits().size()));
    else findCount->clear();
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    ppViewer1->print();
}
void TF_Preview::B_SairClick(QObject *)
{
    // Closing hides the window, and hideEvent then cancels a generation still running.
    close();
}
void TF_Preview::Imprime1Click(QObject *)
{
    // Goes through the button, so menu, shortcut and button share one handler.
    B_Imprime->Click();
}
void TF_Preview::Irparapgina1Click(QObject *)
{
    // Taking the focus also runs NumEdit1Enter, which starts the generation again if the last one
    // failed.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}
void TF_Preview::Zoom1Click(QObject *)
{
    // If the page field had the focus, leaving it runs NumEdit1Exit, so a number typed there is
    // applied first.
    AdrockComboBox1->setFocus(Qt::OtherFocusReason);
}
void TF_Preview::Sair1Click(QObject *)
{
    B_Sair->Click();
}

} // namespace korva
