/*
 * Catches top-level windows as they are shown, through an event filter on the application object.
 * watchWindows installs the filter and stopWatching removes it; in between, a shown window that is
 * not exempt is noted in UnattendedRecord and then shut from the event loop. The filter returns
 * false throughout, so the events still reach their windows.
 */
#include "ui/Unattended.h"
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace korva::ui {

UnattendedWatch &UnattendedWatch::instance()
{
    static UnattendedWatch watch;
    return watch;
}

void UnattendedWatch::watchWindows(QWidget *allowed)
{
    m_allowed = allowed;
    if (!m_watching && qApp) qApp->installEventFilter(this);
    m_watching = true;
}

void UnattendedWatch::stopWatching()
{
    if (m_watching && qApp) qApp->removeEventFilter(this);
    m_watching = false;
    m_allowed = nullptr;
}

bool UnattendedWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto *w = static_cast<QWidget *>(watched);
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen: return false; // parts of a window, or gone by themselves
    default: break;
    }
    if (w == m_allowed || (m_allowed && m_allowed->isAncestorOf(w)) || w->property("korvaInformational").toBool())
        return false;
    const QString title = w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
    record(
        {UnattendedRequest::Kind::Window, title.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : title});
    // Shut once it is up: a modal window's own event loop then returns.
    QTimer::singleShot(0, w, [w] {
        if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
        else w->close();
    });
    return false;
}

} // namespace korva::ui
