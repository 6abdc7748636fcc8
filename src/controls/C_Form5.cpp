/*
 * Sets up a resizable window with an exit button and a popup menu, and makes Enter move between
 * its controls. Escape reaches the menu item, which clicks the button, whose handler closes the
 * window. The form also records its creation and its name in state shared through the session
 * functions.
 */
#include "controls/C_Form5.h"
#include "session/U_Library.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/Look.h"
#include <QPlainTextEdit>
#include <QTextEdit>

namespace korva {

namespace {

// Starts at w itself and stops below the window; null gives null.
ui::DBGrid *enclosingGrid(QWidget *w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto *grid = qobject_cast<ui::DBGrid *>(w)) return grid;
    return nullptr;
}

bool isMemo(const QWidget *w)
{
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool doesOwnEnter(const QWidget *w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (ui::handlesEnter(w)) return true;
    return false;
}

} // namespace

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    // Sizeable, with the system menu and the minimise button only.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    // Lifts any size limits set before, so that the window can be resized.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setKeyPreview(true);

    B_Sair = new ui::SpeedButton(QStringLiteral("B_Sair"), ToolBar1);
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a tela"));
    B_Sair->setFixedSize(65, 26);
    B_Sair->setFont(ui::msSansSerif(11, true));
    ui::setNavy(B_Sair);
    // Placed before the toolbar's first action; value(0) gives null on an empty toolbar.
    ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Sair);
    B_Sair->OnClick = [this](QObject *sender) { B_SairClick(sender); };

    PopupMenu3 = new ui::PopupMenu(QStringLiteral("PopupMenu3"), this);
    Sair1 = PopupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                                [this](QObject *sender) { Sair1Click(sender); });
    setPopupMenu(PopupMenu3);

    // Comes last, when the button and the menu already exist.
    ui::guarded([this] { FormCreate(); });
}

TF_Single_Form5::~TF_Single_Form5()
{
    // Called here because, once this destructor has ended, virtual calls no longer reach this
    // class's overrides.
    destroying();
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    B_Sair->Click();
}

void TF_Single_Form5::FormCreate()
{
    // Events already waiting are handled before the flag is set.
    ui::Application::instance().processMessages();
    session::FormCriado() = true;
}

void TF_Single_Form5::FormShow()
{
    session::NomeFormAtual() = objectName();
}

void TF_Single_Form5::FormDestroy()
{
    session::NomeFormAtual().clear();
}

// Clearing key marks the Enter as used; in the early returns it stays set for the control to
// handle. The grid test comes first, so a control inside a DBGrid changes column even if it
// handles Enter itself.
void TF_Single_Form5::FormKeyPress(QChar &key)
{
    if (key != QChar(13)) return;
    QWidget *control = activeControl();
    if (ui::DBGrid *grid = enclosingGrid(control)) {
        // Next column, wrapping to the first; the grid sees the Enter as well.
        const int i = grid->selectedIndex();
        // With four fields, index 1 moves to 2 and index 3 returns to 0. A grid without fields
        // also gets 0.
        grid->setSelectedIndex(i < grid->fieldCount() - 1 ? i + 1 : 0);
        return;
    }
    if (isMemo(control) || doesOwnEnter(control)) return; // a new line / the grid's own Enter
    key = QChar();
    selectNext();
}

} // namespace korva
