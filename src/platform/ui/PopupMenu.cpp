/*
 * Popup menus whose shortcuts are matched here and not by Qt. A key press becomes a sequence in
 * shortcutOf, and findShortcut compares it with each item's shortcut after both have gone through
 * the same normalisation. setPopupMenu keeps the menu in the control's event record and hooks the
 * right-click signal once; the hook asks popupMenuOf for the menu at each click, so that the menu
 * can be swapped or removed later.
 */
#include "ui/PopupMenu.h"
#include "ui/Application.h"
#include <QAbstractScrollArea>
#include <QKeyEvent>

namespace korva::ui {

namespace {

// Enter and the keypad's Enter are one key; the keypad flag plays no part.
QKeyCombination normalised(QKeyCombination k)
{
    Qt::Key key = k.key();
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    // Masking drops the keypad flag: Ctrl with the keypad's Enter comes in as
    // Control+Keypad+Key_Enter and goes out as Control+Key_Return.
    const Qt::KeyboardModifiers mods =
        k.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return QKeyCombination(mods, key);
}

const char *const kMenuHooked = "korvaPopupMenuHooked";

} // namespace

MenuItem::MenuItem(const QString &name, const QString &caption, const QKeySequence &shortCut, QObject *parent)
    : QAction(caption, parent)
{
    setObjectName(name);
    setShortcut(shortCut);
    // Shown in the menu only: the window's key routing honours it.
    setShortcutContext(Qt::WidgetShortcut);
    setShortcutVisibleInContextMenu(true);
    connect(this, &QAction::triggered, this, [this] { guarded([this] { click(); }); });
}

void MenuItem::click()
{
    if (OnClick) {
        // A copy runs, so that a handler which assigns OnClick does not destroy the function it is
        // still executing.
        const NotifyEvent handler = OnClick;
        handler(this);
    }
}

PopupMenu::PopupMenu(const QString &name, QWidget *owner) : QMenu(owner)
{
    setObjectName(name);
}

MenuItem *PopupMenu::addItem(const QString &name, const QString &caption, const QKeySequence &shortCut,
                             NotifyEvent onClick)
{
    auto *item = new MenuItem(name, caption, shortCut, this);
    item->OnClick = std::move(onClick);
    addAction(item);
    return item;
}

QAction *PopupMenu::addSeparatorItem(const QString &name)
{
    QAction *a = addSeparator();
    a->setObjectName(name);
    return a;
}

MenuItem *PopupMenu::item(const QString &name) const
{
    // A separator's name also ends the search, but the cast then gives nullptr, as a separator is
    // a plain QAction.
    for (QAction *a : actions())
        if (a->objectName() == name) return qobject_cast<MenuItem *>(a);
    return nullptr;
}

MenuItem *PopupMenu::findShortcut(const QKeySequence &key) const
{
    if (key.isEmpty()) return nullptr;
    // Only the first stroke of a sequence is compared, here and for the items.
    const QKeyCombination wanted = normalised(key[0]);
    for (QAction *a : actions()) {
        auto *item = qobject_cast<MenuItem *>(a);
        if (!item || !item->isEnabled() || !item->isVisible() || item->shortcut().isEmpty()) continue;
        if (normalised(item->shortcut()[0]) == wanted) return item;
    }
    return nullptr;
}

QKeySequence shortcutOf(const QKeyEvent *event)
{
    return QKeySequence(normalised(event->keyCombination()));
}

void setPopupMenu(QWidget *control, PopupMenu *menu)
{
    events(control).popupMenu = menu;
    control->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    // The property marks a control already connected; a second connection would run the hook twice
    // for one click. Removing the menu leaves the hook in place, which then finds no menu and
    // returns.
    if (!menu || control->property(kMenuHooked).toBool()) return;
    control->setProperty(kMenuHooked, true);
    QObject::connect(control, &QWidget::customContextMenuRequested, control, [control](const QPoint &pos) {
        PopupMenu *m = popupMenuOf(control);
        if (!m) return;
        // Scroll areas report the position in their viewport.
        QWidget *origin = control;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(control)) origin = area->viewport();
        m->popup(origin->mapToGlobal(pos));
    });
}

PopupMenu *popupMenuOf(const QWidget *control)
{
    const ControlEvents *ev = findEvents(control);
    return ev ? ev->popupMenu.data() : nullptr;
}

} // namespace korva::ui
