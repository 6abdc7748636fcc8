// korva-host-window: korva-host with its windows. korva-host becomes it for the
// commands that show a window (open, report --screenshot), with the same arguments.
#include "HostCommands.h"
#include "OutputTargets.h"
#include "ReportHost.h"
#include "ReportPicture.h"
#include "ReportRun.h"
#include <QApplication>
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
    // A command that shows windows creates its widget application (and so needs a
    // display) only once its arguments are read; the others run in a core application.
    const auto startWidgets = [&] { app = korva::host::startWidgetApplication(argc, argv); };
    korva::host::ReportHost host(out, startWidgets);
    commands.add(host.openCommand());
    // A report needs widgets only for a picture of its window. A scheduled run
    // (cron, a timer, ssh) often has no display; the picture is then drawn off screen.
    const auto startReport = [&](bool widgets) {
        if (!widgets) {
            app = std::make_unique<QCoreApplication>(argc, argv);
            return;
        }
        if (korva::host::noDisplayGiven()) qputenv("QT_QPA_PLATFORM", "offscreen");
        startWidgets();
    };
    korva::host::ReportRun report(out, startReport);
    korva::host::ReportPicture window;
    report.setWindow(&window);
    commands.add(report.reportCommand());
    const korva::host::Subcommand *command = commands.find(argc > 1 ? QString::fromUtf8(given[1]) : QString());
    if (!command || !command->widgets) app = std::make_unique<QCoreApplication>(argc, argv);
    return commands.run(int(given.size()), given.data());
}
