#pragma once
#include "CommandLine.h"
#include "pg/PgServer.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

namespace korva::host {

struct SqlOptions;

// One subcommand of korva-host: its usage, its options and what it does.
struct Subcommand {
    QString name;
    QString synopsis;                            // usage after "korva-host "; continuation lines indented
    const char *summary = nullptr;               // for --help: English, marked with QT_TRANSLATE_NOOP("KorvaHost", ...)
    bool widgets = false;                        // shows windows: creates its QApplication once its arguments are read
    std::function<void(CommandLine &)> declare;  // adds the options
    std::function<int(const CommandLine &)> run; // throws CommandError; returns the status
};

// The command-line tools of korva-host. Built in:
//   seed [--boxes N] [--seed S] DB          create a demo database
//   setup-server URL                        the server's objects on PostgreSQL
//   server-setting DB KEY VALUE             set role_password or clock_offset_seconds
//   sql DB [--company N] [--types] [--param ...]... (STATEMENT | -f FILE)
// DB is an embedded database file or a PostgreSQL URL (postgresql://user@host:port/db);
// more are added with add() ("open" by the executable, which loads windows).
// Exit status: 0 done, 1 the database or a statement failed, 2 bad arguments.
// Every message is in the session's language (Language.h): KORVA_LANGUAGE,
// read when a command starts.
class HostCommands {
public:
    HostCommands(QTextStream &out, QTextStream &err);
    Q_DISABLE_COPY_MOVE(HostCommands) // the commands hold this

    void add(Subcommand command);
    const Subcommand *find(const QString &name) const;

    // args: the arguments after the program name. Returns the exit status.
    int run(const QStringList &args);
    // The program's argv as the system gives it. An argument that is not
    // UTF-8 is refused (status 2), never changed: a changed name would name
    // another file, or none.
    int run(int argc, const char *const argv[]);

    QString usage() const;
    // korva-host(1), for `korva-host --man`.
    int printManualPage();

private:
    int run(const QStringList &args, const QByteArray *undecodable);
    int seed(const CommandLine &line);
    int setupServer(const CommandLine &line);
    int serverSetting(const CommandLine &line);
    int sql(const SqlOptions &options);
    void tellKeptPassword(pg::RolePasswordSetup password, const QString &url);

    QTextStream &m_out;
    QTextStream &m_err;
    QList<Subcommand> m_commands;
};

} // namespace korva::host
