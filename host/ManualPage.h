#pragma once
#include "HostCommands.h"
#include <QDate>
#include <QList>
#include <QString>

namespace korva::host {

// korva-host(1) in troff: the commands' synopses, summaries and options as
// their declarations give them (so the page cannot drift from the program),
// inside the hand-written sections of host/manual/korva-host.1.in.
QString manualPage(const QList<Subcommand> &commands, const QString &version, QDate date);

// A text as troff prints it: backslashes, hyphens and a leading control
// character escaped.
QString troffText(const QString &text);

} // namespace korva::host
