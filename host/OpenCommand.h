#pragma once
#include "HostCommands.h"
#include <QString>
#include <functional>

namespace korva::host {

// `korva-host open`: plays the suite's host. Opens the database (a file or a
// PostgreSQL URL) as the host's own session, publishes its connection
// parameters for the module, loads the module and calls DBSync,
// Ex_F_RPalletProducao and LibExit.
struct OpenOptions {
    QString database;
    int company = 1;
    int language = 1; // also the language of korva-host's messages (Language.h)
    QString user = QStringLiteral("KORVA");
    bool modeless = false;
    QString screenshot; // unattended run: save the report window here and close it
    QString raise;      // support: an error with this text raised in the window's first event
};

// The command's line: its synopsis, options and their reading, apart from the
// window it opens (ReportHost, in korva-host-window), so that korva-host
// itself reads and explains it without widgets.
class OpenCommand {
public:
    // "korva-host open", run by `open` once its line is read.
    static Subcommand subcommand(std::function<int(const OpenOptions &)> open);
    static void declare(CommandLine &line);
    static OpenOptions read(const CommandLine &line);
};

// The message for a run that has no display to show a window on: names the
// variables that point to one, or says that none is set.
QString noDisplayMessage();
// Whether the environment names neither a display nor a Qt platform.
bool noDisplayGiven();

} // namespace korva::host
