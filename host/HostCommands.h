#pragma once
#include "SqlOptions.h"
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace korva::host {

// The command-line tools of korva-host:
//   seed [--boxes N] [--seed S] DB          create a demo database
//   server-setting DB KEY VALUE             set role_password or clock_offset_seconds
//   sql DB [--company N] [--types] [--param ...]... (STATEMENT | -f FILE)
// Exit status: 0 done, 1 the database or a statement failed, 2 bad arguments.
class HostCommands {
public:
    enum Status { Ok = 0, Failed = 1, BadArguments = 2 };

    HostCommands(QTextStream &out, QTextStream &err);

    // args: the arguments after the program name. Returns the exit status.
    int run(const QStringList &args);

    static QString usage();
    static bool isCommand(const QString &name);

private:
    int seed(const QStringList &args);
    int serverSetting(const QStringList &args);
    int sql(const QStringList &args);
    int badArguments(const QString &reason);

    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace korva::host
