/*
 * Builds a fixed-size window with a white strip across the top and an empty client layout below it
 * for descendants to fill. The strip's children are placed by hand in layoutToolBar, not by a
 * layout, so the constructor places them once and the event filter places them again whenever the
 * strip is resized. Buttons added through addToolButton join the tool bar after the one-pixel
 * separator that the constructor puts there.
 */
#include "controls/C_Global_Form5.h"
#include "ui/Bevel.h"
#include "ui/Look.h"
#include <QEvent>
#include <QPainter>

namespace korva {

namespace {

QFrame *whitePanel(const QString &name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    ui::fillWhite(f);
    return f;
}

constexpr int kToolBarPanelHeight = 37;
constexpr int kSpacerHeight = 5;
constexpr int kToolBarHeight = 30;
// The heights overlap by one pixel: the tool bar takes rows 5 to 34 of the 37-pixel strip and the
// bevel rows 34 to 36.
constexpr int kBevelHeight = 3;

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setFixedSize(398, 210);
    setCentredOnScreen(true);
    setFont(ui::msSansSerif());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    Panel_ToolBar = whitePanel(QStringLiteral("Panel_ToolBar"), this);
    Panel_ToolBar->setFixedHeight(kToolBarPanelHeight);
    Panel_TopToolBar = whitePanel(QStringLiteral("Panel_TopToolBar"), Panel_ToolBar);

    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    ui::fillWhite(ToolBar1);

    Panel_Separator_1 = whitePanel(QStringLiteral("Panel_Separator_1"), ToolBar1);
    Panel_Separator_1->setFixedSize(1, kToolButtonSize.height());
    ToolBar1->addWidget(Panel_Separator_1);

    Bevel_Panel = new ui::BottomBevel(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));

    // The strip is a plain QFrame, so this window learns of its resizes only through the filter.
    // Without it the children would keep the width they got from the first layoutToolBar call,
    // made before the root layout exists.
    Panel_ToolBar->installEventFilter(this);
    layoutToolBar();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(Panel_ToolBar);
    m_client = new QVBoxLayout();
    root->addLayout(m_client, 1);
    root->addStretch(0); // keeps the strip at the top while the client area is empty
}

ui::SpeedButton *TF_Global_Form5::addToolButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new ui::SpeedButton(name, ToolBar1);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFixedSize(kToolButtonSize);
    ToolBar1->addWidget(b);
    return b;
}

bool TF_Global_Form5::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: the base class still decides the result, so the strip gets its
    // own resize handling too.
    if (watched == Panel_ToolBar && event->type() == QEvent::Resize) layoutToolBar();
    return ui::Form::eventFilter(watched, event);
}

// The spacer and the tool bar are docked at the top of the strip, the bevel at its bottom.
void TF_Global_Form5::layoutToolBar()
{
    const int w = Panel_ToolBar->width();
    Panel_TopToolBar->setGeometry(0, 0, w, kSpacerHeight);
    ToolBar1->setGeometry(0, kSpacerHeight, w, kToolBarHeight);
    Bevel_Panel->setGeometry(0, kToolBarPanelHeight - kBevelHeight, w, kBevelHeight);
}

} // namespace korva
