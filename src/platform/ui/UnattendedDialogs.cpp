/*
 * Answers for the absent person: save requests get an empty path and print requests get false.
 * Each refusal goes into the responder's own records, is passed to onDialog if one is set, and is
 * added to UnattendedRecord, the list the window watch also fills.
 */
#include "ui/UnattendedDialogs.h"
#include <cstdio>

namespace korva::ui {

UnattendedRecord &UnattendedRecord::instance()
{
    static UnattendedRecord record;
    return record;
}

UnattendedResponder::UnattendedResponder()
{
    onDialog = [](const DialogRecord &r) {
        std::printf("%s\n", qUtf8Printable(dialogLine(r.kind, r.text)));
        // Flushed at each line, so that a reader on a pipe sees it at once.
        std::fflush(stdout);
    };
}

QString UnattendedResponder::saveFile(const SaveFileRequest &request, QWidget *)
{
    records.push_back(DialogRecord{QStringLiteral("save"), request.title, request.fileName, {}});
    if (onDialog) onDialog(records.back());
    UnattendedRecord::instance().record({UnattendedRequest::Kind::SaveDialog, request.title});
    return QString();
}

bool UnattendedResponder::print(QPrinter &, QWidget *)
{
    records.push_back(DialogRecord{QStringLiteral("print"), QString(), QString(), {}});
    if (onDialog) onDialog(records.back());
    UnattendedRecord::instance().record({UnattendedRequest::Kind::PrintDialog, QString()});
    return false;
}

} // namespace korva::ui
