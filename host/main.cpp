// korva-host: the demo host of the KORVA suite and the project's command-line tools.
#include "HostCommands.h"
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    korva::host::HostCommands commands(out, err);
    return commands.run(QCoreApplication::arguments().mid(1));
}
