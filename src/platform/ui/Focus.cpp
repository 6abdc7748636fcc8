/*
 * Runs enter, exit and key handlers for the application's widgets from one event filter and one
 * focus signal. Each control's handlers sit in a hidden child object, found again by searching the
 * children. A focus change runs the old control's exit, looks again at where the focus is, then
 * runs the new control's enter. A key press passes through menus, window and control handlers in
 * routeKey, each of which can end it. Handlers may move the focus or destroy controls, so the code
 * holds weak pointers and checks them after such calls.
 */
#include "ui/Focus.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/PopupMenu.h"
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace korva::ui {

namespace {

// Carries a control's events as a child object, so that they go with it.
class EventsHolder : public QObject {
public:
    explicit EventsHolder(QObject *parent) : QObject(parent) {}
    ControlEvents events;
};

// Looks at direct children only. It uses dynamic_cast because EventsHolder lacks Q_OBJECT, which
// qobject_cast would need.
EventsHolder *holderOf(const QWidget *control)
{
    for (QObject *child : control->children())
        if (auto *h = dynamic_cast<EventsHolder *>(child)) return h;
    return nullptr;
}

// Name of the dynamic property shared by the setter and getter below; a control on which it was
// never set reads as false.
const char *const kHandlesEnter = "korvaHandlesEnter";

} // namespace

ControlEvents &events(QWidget *control)
{
    // Asking for a control's events also installs the manager, without which the focus and key
    // handlers would not be called.
    FocusManager::instance();
    EventsHolder *h = holderOf(control);
    if (!h) h = new EventsHolder(control);
    return h->events;
}

const ControlEvents *findEvents(const QWidget *control)
{
    const EventsHolder *h = holderOf(control);
    return h ? &h->events : nullptr;
}

void fireEnter(QWidget *control)
{
    if (const ControlEvents *ev = findEvents(control); ev && ev->OnEnter) {
        const NotifyEvent handler = ev->OnEnter; // the handler may replace itself
        handler(control);
    }
}

void fireExit(QWidget *control)
{
    if (const ControlEvents *ev = findEvents(control); ev && ev->OnExit) {
        // The copy keeps the function alive even if the handler replaces OnExit or deletes the
        // control that holds it.
        const NotifyEvent handler = ev->OnExit;
        handler(control);
    }
}

void enterControl(QWidget *control)
{
    // A control with its own processing decides when OnEnter fires, so firing it here too would
    // run the handler twice.
    if (auto *own = dynamic_cast<FocusProcessing *>(control)) own->focusEntering();
    else fireEnter(control);
}

bool exitControl(QWidget *control)
{
    if (auto *own = dynamic_cast<FocusProcessing *>(control)) return own->focusLeaving();
    fireExit(control);
    return true;
}

QChar keyChar(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar();
    default: break;
    }
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    if (ctrl && !alt) {
        // Ctrl+A gives 1 and Ctrl+C gives 3, the usual control codes.
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return QChar(e->key() - Qt::Key_A + 1);
        return QChar();
    }
    // Ctrl and Alt together pass on to the text below, because AltGr can arrive as that pair and
    // does type characters.
    if (alt && !ctrl) return QChar();
    const QString text = e->text();
    // Leaves out control codes and 127 (Delete), which some keys carry as their text.
    if (!text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127) return text.at(0);
    return QChar();
}

void setHandlesEnter(QWidget *control, bool on)
{
    control->setProperty(kHandlesEnter, on);
}

bool handlesEnter(const QWidget *control)
{
    return control->property(kHandlesEnter).toBool();
}

// ---------------------------------------------------------------- FocusManager

FocusManager &FocusManager::instance()
{
    // The manager is a child of the application object and dies with it; the weak pointer then
    // turns null, so a later application gets a new manager.
    static QPointer<FocusManager> manager;
    if (!manager) manager = new FocusManager();
    return *manager;
}

FocusManager::FocusManager() : QObject(QCoreApplication::instance())
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &FocusManager::focusChanged);
}

QWidget *FocusManager::focusedControl(const QWidget *window) const
{
    return m_focused.value(window).data();
}

void FocusManager::forget(const QWidget *window)
{
    m_focused.remove(window);
}

void FocusManager::focusChanged(QWidget *old, QWidget *now)
{
    Q_UNUSED(old)
    if (m_busy || !now) return; // a window losing activation keeps its control
    QWidget *window = now->window();
    // Menus and drop-downs take the focus for a while without counting as a move out of the
    // control below them.
    if (window->windowType() == Qt::Popup) return;
    QPointer<QWidget> prev = m_focused.value(window);
    if (prev == now) return; // the window regained activation
    QPointer<QWidget> target = now;
    if (prev && prev->window() == window) {
        bool left = false;
        // Focus changes caused while the exit runs, for instance by a warning dialog it opens,
        // return early at the top instead of starting a second exit.
        m_busy = true;
        const bool ok = guarded([&] { left = exitControl(prev); });
        m_busy = false;
        // The focus goes back after a refusal or an exception, but only to a control that still
        // exists and can take it. If the handler hid or disabled the control, the move goes on.
        if ((!ok || !left) && prev && prev->isVisible() && prev->isEnabled()) {
            m_busy = true;
            prev->setFocus(Qt::OtherFocusReason);
            m_busy = false;
            return;
        }
        // An exit handler may have moved the focus on its own.
        QWidget *current = QApplication::focusWidget();
        // The handler may have sent the focus elsewhere. In another window or nowhere: this window
        // forgets its control, whose exit has already run. Back on the old control: nothing is
        // entered and it stays the remembered one. On a third control: that one is entered
        // instead.
        if (current != target) {
            if (!current || current->window() != window) {
                m_focused.remove(window);
                return;
            }
            if (current == prev) return;
            target = current;
        }
    }
    if (!target) return;
    // Stored before the enter processing runs, so a handler that asks focusedControl() already
    // gets the new control.
    m_focused.insert(window, target);
    m_busy = true;
    guarded([&] { enterControl(target); });
    m_busy = false;
    // An enter handler that moves the focus makes a move of its own.
    QWidget *current = QApplication::focusWidget();
    // The change signal was ignored while m_busy was set, so the move is replayed here. If
    // entering B sends the focus to C, B's exit runs and then C's enter.
    if (target && current && current != target && current->window() == window) focusChanged(target, current);
}

bool FocusManager::eventFilter(QObject *watched, QEvent *event)
{
    // While a replaced character is being resent, the event must reach the control without going
    // through the handlers again.
    if (event->type() != QEvent::KeyPress || m_resending || !watched->isWidgetType()) return false;
    auto *w = static_cast<QWidget *>(watched);
    // Only the first delivery: a key the control ignores travels on to its parents.
    if (QWidget *focus = QApplication::focusWidget()) {
        // Parents see a key the focused control ignored; routing it there would run the handlers a
        // second time.
        if (w != focus) return false;
    } else if (!w->isWindow()) {
        return false;
    }
    if (QApplication::activePopupWidget()) return false; // an open menu handles its keys
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
    return routeKey(w, key);
}

namespace {

// A key press that types ch, for a character a handler put in place of another.
QKeyEvent keyEventFor(QChar ch)
{
    // 13, 27 and 8 are tested first because 8 and 13 also lie in 1 to 26, where they would become
    // Ctrl+H and Ctrl+M. A 3 becomes Ctrl+C.
    const ushort c = ch.unicode();
    if (c == 13) return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(ch));
    if (c == 27) return QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(ch));
    if (c == 8) return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(ch));
    if (c >= 1 && c <= 26) return QKeyEvent(QEvent::KeyPress, Qt::Key_A + c - 1, Qt::ControlModifier, QString(ch));
    // Qt's key codes equal the uppercase Latin-1 character, so "a" gives Key_A. Characters beyond
    // that range go as an unknown key and are typed through their text.
    const int key = ch.toUpper().unicode() <= 0xff ? ch.toUpper().unicode() : int(Qt::Key_unknown);
    return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
}

} // namespace

// Returns true when the key ends here and false when the control should get the original event.
bool FocusManager::routeKey(QWidget *target, QKeyEvent *e)
{
    // 1. Popup-menu shortcuts, nearest menu first.
    const QKeySequence shortcut = shortcutOf(e);
    // The walk stops after the window itself, so menus of an owner window are not searched.
    for (QWidget *p = target; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        if (PopupMenu *menu = popupMenuOf(p)) {
            if (MenuItem *item = menu->findShortcut(shortcut)) {
                guarded([item] { item->click(); });
                return true;
            }
        }
    }

    // Handlers may close the form or delete the control; both pointers then turn null and are
    // tested before further use.
    QPointer<QWidget> control = target;
    QPointer<Form> form = qobject_cast<Form *>(target->window());
    const bool preview = form && form->keyPreview();

    // 2. Key down: the window, then the control.
    const Qt::KeyboardModifiers shift = e->modifiers() & ~Qt::KeypadModifier;
    int key = e->key();
    // A handler that throws also ends the key. A changed key other than 0 is handed to the
    // control's OnKeyDown, but the character below still comes from the original event.
    if (preview && (!guarded([&] { form->FormKeyDown(key, shift); }) || key == 0)) return true;
    if (!control) return true;
    if (const ControlEvents *ev = findEvents(control); ev && ev->OnKeyDown) {
        const KeyEvent handler = ev->OnKeyDown;
        if (!guarded([&] { handler(control, key, shift); }) || key == 0) return true;
    }
    if (!control) return true;

    // 3. Key press of a typed character: the window, then the control.
    const QChar typed = keyChar(e);
    if (typed.isNull()) return false;
    QChar ch = typed;
    if (preview && form && (!guarded([&] { form->FormKeyPress(ch); }) || ch.isNull())) return true;
    if (!control) return true;
    if (const ControlEvents *ev = findEvents(control); ev && ev->OnKeyPress) {
        const KeyPressEvent handler = ev->OnKeyPress;
        if (!guarded([&] { handler(control, ch); }) || ch.isNull()) return true;
    }
    if (!control) return true;
    // The original event cannot carry the new character, so a fresh one is sent, for example when
    // a handler turns "." into ",". Returning true then drops the original, which would otherwise
    // type as well.
    if (ch != typed) {
        QKeyEvent replaced = keyEventFor(ch);
        m_resending = true;
        QCoreApplication::sendEvent(control, &replaced);
        m_resending = false;
        return true;
    }
    // 4. The control.
    return false;
}

} // namespace korva::ui
