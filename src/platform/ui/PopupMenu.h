#pragma once
#include "ui/Focus.h"
#include <QAction>
#include <QMenu>

namespace korva::ui {

// An item of a popup menu: caption, shortcut and click handler. The shortcut
// is shown in the menu; it is honoured by the window's key routing
// (FocusManager), never by Qt's own shortcut map.
class MenuItem : public QAction {
    Q_OBJECT
public:
    MenuItem(const QString &name, const QString &caption, const QKeySequence &shortCut, QObject *parent);

    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    QKeySequence shortCut() const { return shortcut(); }
    void setShortCut(const QKeySequence &key) { setShortcut(key); }

    NotifyEvent OnClick;
    // Runs OnClick directly (exceptions propagate), as code that clicks the item does.
    void click();
};

// A popup menu assigned to a control or a window (setPopupMenu): right-click
// opens it; its shortcuts work while it is closed.
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(const QString &name, QWidget *owner);

    MenuItem *addItem(const QString &name, const QString &caption, const QKeySequence &shortCut = {},
                      NotifyEvent onClick = {});
    QAction *addSeparatorItem(const QString &name);
    MenuItem *item(const QString &name) const;
    // The first enabled, visible item with this shortcut (Enter and the keypad
    // Enter are the same key).
    MenuItem *findShortcut(const QKeySequence &key) const;
};

// The key sequence of a key press as menu shortcuts are compared.
QKeySequence shortcutOf(const QKeyEvent *event);

// Assigns (or with nullptr removes) a control's popup menu.
void setPopupMenu(QWidget *control, PopupMenu *menu);
PopupMenu *popupMenuOf(const QWidget *control);

} // namespace korva::ui
