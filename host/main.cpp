// korva-host: the demo host of the KORVA suite and the project's command-line tools.
// It links no widgets: the commands that show a window run in korva-host-window
// (WindowProgram.h), which it becomes once their arguments are read.
#include "HostCommands.h"
#include "OpenCommand.h"
#include "OutputTargets.h"
#include "ReportRun.h"
#include "WindowProgram.h"
#include <QCoreApplication>
#include <QTextStream>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    // As given: the application takes its own options out of argv.
    const std::vector<const char *> given(argv, argv + argc);
    korva::host::installExitCleanup();
    QTextStream out(stdout);
    QTextStream err(stderr);
    std::unique_ptr<QCoreApplication> app;
    korva::host::HostCommands commands(out, err);
    const korva::host::WindowProgram windows(given, out);
    commands.add(korva::host::OpenCommand::subcommand([&](const korva::host::OpenOptions &) { return windows.run(); }));
    // A report is drawn without widgets; only a picture of its window (--screenshot) needs them.
    korva::host::ReportRun report(out, [&](bool) { app = std::make_unique<QCoreApplication>(argc, argv); });
    report.setElsewhere([&] { return windows.run(); });
    commands.add(report.reportCommand());
    const korva::host::Subcommand *command = commands.find(argc > 1 ? QString::fromUtf8(given[1]) : QString());
    if (!command || !command->widgets) app = std::make_unique<QCoreApplication>(argc, argv);
    return commands.run(int(given.size()), given.data());
}
