#pragma once
#include "ui/DialogService.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace korva::ui {

// Something that would wait for a person: the caller words it.
struct UnattendedRequest {
    enum class Kind { Window, SaveDialog, PrintDialog };
    Kind kind;
    QString title; // the window's or the save dialog's; empty for the print dialog
    bool operator==(const UnattendedRequest &) const = default;
};

// An unattended run has nobody to answer a window. The watch records every
// request for a person (a print or save dialog asked of the dialog service, a
// window that would wait on the screen) and shuts such a window at once, so
// that the run ends and says what wanted a person instead of waiting forever.
class UnattendedWatch : public QObject {
public:
    static UnattendedWatch &instance();

    // Starts watching top-level windows; `allowed` (and what it holds) is the
    // run's own window. A window with the property "korvaInformational" set
    // shows progress and waits for nobody.
    void watchWindows(QWidget *allowed);
    void stopWatching();

    void record(const UnattendedRequest &request);
    const QList<UnattendedRequest> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UnattendedWatch() = default;
    QPointer<QWidget> m_allowed;
    bool m_watching = false;
    QList<UnattendedRequest> m_requests;
};

// Prints each message box as a "dialog: KIND: TEXT" line and answers it with
// its default button; refuses the save and print dialogs, which need a
// person, and records them with the watch.
class UnattendedResponder : public ScriptedResponder {
public:
    UnattendedResponder();
    QString saveFile(const SaveFileRequest &request, QWidget *parent) override;
    bool print(QPrinter &printer, QWidget *parent) override;
};

} // namespace korva::ui
