#pragma once
#include "db/QueryProgress.h"
#include "ui/WaitCursor.h"
#include <QElapsedTimer>
#include <QPointer>
#include <functional>

class QDialog;
class QLabel;
class QWidget;

namespace korva::ui {

// Watches a long statement for the user: a wait cursor at once and, once it
// has run for a while (a second), a small window with the time spent, the
// rows read once they come, and a "Cancelar" button; Esc cancels too.
// Cancelling stops the server's work, and the action ends silently (EAbort):
// no error dialog, nothing written.
class LongQueryWatch {
public:
    explicit LongQueryWatch(QWidget *parent, int showAfterMs = 1000);
    ~LongQueryWatch();
    LongQueryWatch(const LongQueryWatch &) = delete;
    LongQueryWatch &operator=(const LongQueryWatch &) = delete;

    // Runs the work with the watch on its statements; raises EAbort when the
    // user cancelled it, and what the work raises otherwise.
    void run(const std::function<void()> &work);

    bool cancelled() const { return m_cancelled; }
    QDialog *window() const { return m_window; } // while it is shown
    void cancel() { m_cancelled = true; }

private:
    bool tick(qint64 rowsRead);
    void showWindow();
    void updateText();

    QWidget *m_parent;
    int m_showAfterMs;
    WaitCursor m_cursor;
    QElapsedTimer m_clock;
    qint64 m_lastLook = -1;
    qint64 m_rows = -1;
    bool m_cancelled = false;
    QPointer<QDialog> m_window;
    QPointer<QLabel> m_text;
};

} // namespace korva::ui
