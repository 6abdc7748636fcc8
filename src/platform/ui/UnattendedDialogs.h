#pragma once
#include "ui/DialogService.h"
#include <QList>
#include <QString>

namespace korva::ui {

// Something that would wait for a person: the caller words it.
struct UnattendedRequest {
    enum class Kind { Window, SaveDialog, PrintDialog };
    Kind kind;
    QString title; // the window's or the save dialog's; empty for the print dialog
    bool operator==(const UnattendedRequest &) const = default;
};

// What an unattended run met that would have waited for a person, in order:
// the run reports it instead of waiting forever.
class UnattendedRecord {
public:
    static UnattendedRecord &instance();

    void record(const UnattendedRequest &request) { m_requests << request; }
    const QList<UnattendedRequest> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    UnattendedRecord() = default;
    QList<UnattendedRequest> m_requests;
};

// Prints each message box as a "dialog: KIND: TEXT" line and answers it with
// its default button; refuses the save and print dialogs, which need a
// person, and records them.
class UnattendedResponder : public ScriptedResponder {
public:
    UnattendedResponder();
    QString saveFile(const SaveFileRequest &request, QWidget *parent) override;
    bool print(QPrinter &printer, QWidget *parent) override;
};

} // namespace korva::ui
