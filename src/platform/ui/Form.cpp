#include "ui/Form.h"
#include "ui/Application.h"
#include "ui/PopupMenu.h"
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

namespace korva::ui {

Form::Form(QWidget *parent) : QDialog(parent)
{
    FocusManager::instance();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

Form::~Form() = default;

int Form::ShowModal()
{
    QPointer<Form> self = this;
    m_modalResult = mrNone;
    m_inModalLoop = true;
    const int result = exec();
    if (self) m_inModalLoop = false;
    return result;
}

void Form::Show()
{
    show();
    raise();
    activateWindow();
}

void Form::setModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_inModalLoop) done(result);
}

void Form::done(int result)
{
    m_modalResult = result;
    QDialog::done(result);
}

void Form::accept()
{
    done(mrOk);
}

void Form::reject()
{
    done(mrCancel);
}

PopupMenu *Form::popupMenu() const
{
    return popupMenuOf(this);
}

void Form::setPopupMenu(PopupMenu *menu)
{
    ui::setPopupMenu(this, menu);
}

bool Form::setActiveControl(QWidget *control)
{
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        return control->hasFocus() || !isActiveWindow();
    }
    QWidget *focused = focusWidget();
    if (!focused) return true;
    if (!exitControl(focused)) return false; // exceptions reach the caller
    FocusManager::instance().forget(this);
    focused->clearFocus();
    return true;
}

void Form::selectNext(bool forward)
{
    focusNextPrevChild(forward);
}

void Form::destroying()
{
    if (m_destroyed) return;
    m_destroyed = true;
    guarded([this] { FormDestroy(); });
}

bool Form::event(QEvent *e)
{
    if (e->type() == QEvent::DeferredDelete) destroying();
    return QDialog::event(e);
}

void Form::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous()) return; // restored by the window system, not shown
    if (m_centred && !m_shownOnce) {
        if (QScreen *s = screen()) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    m_shownOnce = true;
    // A window that is shown becomes the active one, as users expect; on an X
    // server without a window manager nothing else would activate it.
    if (isWindow()) activateWindow();
    guarded([this] { FormShow(); });
}

void Form::keyPressEvent(QKeyEvent *e)
{
    // Not QDialog's: Enter and Esc do nothing by themselves.
    QWidget::keyPressEvent(e);
}

} // namespace korva::ui
