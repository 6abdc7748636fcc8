/*
 * Keeps the process's one text fit observer behind a mutex and words its notices for messages.
 */
#include "reporting/TextFit.h"
#include <QMutex>

namespace korva::reporting {

namespace {
QMutex observerLock;
TextFitObserver &observer()
{
    static TextFitObserver o;
    return o;
}
} // namespace

TextFitObserver setTextFitObserver(TextFitObserver o)
{
    QMutexLocker lock(&observerLock);
    std::swap(observer(), o);
    return o;
}

void notifyTextFit(const TextFitNotice &notice)
{
    // The lock is held while the observer runs, and QMutex is not recursive by default: an
    // observer must not set another observer or send a notice itself.
    QMutexLocker lock(&observerLock);
    if (observer()) observer()(notice);
}

QString describe(const TextFitNotice &n)
{
    return QStringLiteral("%1 on page %2: \"%3\" %4")
        .arg(n.element)
        .arg(n.page)
        .arg(n.text, n.kind == TextFitNotice::Kind::Cut ? QStringLiteral("cut at its box")
                                                        : QStringLiteral("drawn at %1 pt").arg(n.pointSize));
}

} // namespace korva::reporting
