// korva-host: the demo host of the KORVA suite and the project's command-line tools.
#include "HostCommands.h"
#include "ReportHost.h"
#include "ReportRun.h"
#include <QApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc > 1 && qstrcmp(argv[1], "open") == 0) {
        // The report window needs a widget application.
        QApplication app(argc, argv);
        korva::host::ReportHost host(out, err);
        return host.run(QCoreApplication::arguments().mid(2));
    }
    if (argc > 1 && qstrcmp(argv[1], "report") == 0) {
        QApplication app(argc, argv);
        korva::host::ReportRun report(out, err);
        return report.run(QCoreApplication::arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    korva::host::HostCommands commands(out, err);
    return commands.run(QCoreApplication::arguments().mid(1));
}
