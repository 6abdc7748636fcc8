#pragma once
#include <QChar>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace korva::ui {

class PopupMenu;

// Event types of the window platform; sender is the control that raised the event.
using NotifyEvent = std::function<void(QObject *sender)>;
// key is a Qt::Key; setting it to 0 consumes the key.
using KeyEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;
// key is the typed character; a null character consumes it, another character replaces it.
using KeyPressEvent = std::function<void(QObject *sender, QChar &key)>;

// The events any control can carry in the focus and key model, and its popup menu.
struct ControlEvents {
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    KeyEvent OnKeyDown;
    KeyPressEvent OnKeyPress;
    QPointer<PopupMenu> popupMenu;
};

// The events of a control, created empty on first use; they live as long as the control.
ControlEvents &events(QWidget *control);
// nullptr when the control has none.
const ControlEvents *findEvents(const QWidget *control);

// A control that does its own processing when the focus enters or leaves it
// (instead of only firing OnEnter / OnExit). It fires the events itself with
// fireEnter / fireExit at the point its processing allows.
class FocusProcessing {
public:
    virtual ~FocusProcessing() = default;
    virtual void focusEntering() = 0;
    // Returns false to keep the focus in the control.
    virtual bool focusLeaving() = 0;
};

// Runs the control's OnEnter / OnExit directly; exceptions propagate.
void fireEnter(QWidget *control);
void fireExit(QWidget *control);
// The control's enter / exit processing (its own, or else its event), run
// directly: exceptions propagate. exitControl returns false when the control
// keeps the focus.
void enterControl(QWidget *control);
bool exitControl(QWidget *control);

// The character a key press types, as key-press events see it: the printable
// text, Enter 13, Esc 27, Backspace 8, Ctrl+A..Ctrl+Z 1..26. A null character
// for keys that type nothing (Tab, arrows, function keys, Alt combinations).
QChar keyChar(const QKeyEvent *event);

// Marks a control that does its own Enter handling (the data area of a grid
// of the grid pack): windows that turn Enter into "next control" leave it alone.
void setHandlesEnter(QWidget *control, bool on);
bool handlesEnter(const QWidget *control);

// The focus and key model of the library's windows, installed once on the
// application (instance() installs it):
//
// Focus. Every window remembers the control that has its focus. When the
// focus moves to another control of the same window, the old control's exit
// processing runs first and may keep the focus (it is then given back, and the
// new control's enter processing does not run); otherwise the new control's
// enter processing runs. A window losing or regaining activation changes
// neither. Handlers run through the application's guard here; an exception
// keeps the focus where it was.
//
// Keys. A key press meant for the focused control (or for the window when no
// control has the focus) goes, in order, to:
//   1. popup-menu shortcuts: the focused control's own popup menu, then those
//      of its parents up to the window's; the first enabled item with the key
//      as its shortcut is clicked and the key ends there;
//   2. the window's FormKeyDown when it has key preview, then the control's
//      OnKeyDown; either can consume the key;
//   3. for a typed character (see keyChar): the window's FormKeyPress when it
//      has key preview, then the control's OnKeyPress; either can consume or
//      replace the character;
//   4. the control itself.
// Tab and Shift+Tab are left to the platform's focus chain.
class FocusManager : public QObject {
    Q_OBJECT
public:
    static FocusManager &instance();

    // The control whose enter processing ran last in the window, while it holds the focus.
    QWidget *focusedControl(const QWidget *window) const;
    // The window no longer has a focused control ("active control none").
    void forget(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusManager();
    void focusChanged(QWidget *old, QWidget *now);
    bool routeKey(QWidget *target, QKeyEvent *event);

    QHash<const QWidget *, QPointer<QWidget>> m_focused; // window -> focused control
    bool m_busy = false;
    bool m_resending = false;
};

} // namespace korva::ui
