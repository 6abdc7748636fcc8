#pragma once
#include "ui/UnattendedDialogs.h"
#include <QObject>
#include <QPointer>

class QWidget;

namespace korva::ui {

// An unattended run has nobody to answer a window. The watch records every
// window that would wait on the screen (with the dialogs the unattended
// responder refused, in UnattendedRecord) and shuts such a window at once, so
// that the run ends and says what wanted a person instead of waiting forever.
class UnattendedWatch : public QObject {
public:
    static UnattendedWatch &instance();

    // Starts watching top-level windows; `allowed` (and what it holds) is the
    // run's own window. A window with the property "korvaInformational" set
    // shows progress and waits for nobody.
    void watchWindows(QWidget *allowed);
    void stopWatching();

    void record(const UnattendedRequest &request) { UnattendedRecord::instance().record(request); }
    const QList<UnattendedRequest> &requests() const { return UnattendedRecord::instance().requests(); }
    void clear() { UnattendedRecord::instance().clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UnattendedWatch() = default;
    QPointer<QWidget> m_allowed;
    bool m_watching = false;
};

} // namespace korva::ui
