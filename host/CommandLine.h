#pragma once
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

namespace korva::host {

// Exit statuses of korva-host.
enum Status { Ok = 0, Failed = 1, BadArguments = 2 };

// Why a subcommand stops: the message is printed as "korva-host: MESSAGE" and
// the status returned; a BadArguments error also prints the usage. Thrown from
// anywhere in a subcommand, it takes the one error path of HostCommands::run.
class CommandError : public std::exception {
public:
    CommandError(Status status, QString message, bool showUsage = true)
        : m_status(status), m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_showUsage(showUsage)
    {}
    static CommandError usage(const QString &message) { return {BadArguments, message}; }
    // Arguments well formed but unusable (a target that may not be written):
    // status 2 with the one message, no usage.
    static CommandError refused(const QString &message) { return {BadArguments, message, false}; }
    static CommandError failed(const QString &message) { return {Failed, message}; }

    Status status() const { return m_status; }
    bool showUsage() const { return m_status == BadArguments && m_showUsage; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    Status m_status;
    QString m_message;
    QByteArray m_utf8;
    bool m_showUsage = true;
};

// An argument as the system gave it, for a message: bytes that are not UTF-8,
// and control characters, shown as \xHH; the rest as it reads.
QString escapedArgument(QByteArrayView bytes);

// The arguments of one subcommand, on QCommandLineParser: options anywhere
// among the positional arguments, "--" ends the options, --help / -h on every
// subcommand. Adds what QCommandLineParser lacks: options that take two values
// (--data FROM TO) and typed readers that throw CommandError::usage with a
// message naming the option.
class CommandLine {
public:
    // command: the subcommand's name; synopsis: its usage after "korva-host "
    // (continuation lines indented); summary: one line on what it does.
    CommandLine(QString command, QString synopsis, QString summary = QString());

    // Declaring. names: {"company"} or {"f"}; valueName empty for a flag.
    void addFlag(const QStringList &names, const QString &description);
    // An option is given at most once, unless declared repeatable.
    enum class Repeat { Once, Many };
    void addOption(const QStringList &names, const QString &valueName, const QString &description,
                   Repeat repeat = Repeat::Once);
    // --name FIRST SECOND: an option with two values, given at most once.
    void addPairOption(const QString &name, const QString &firstValueName, const QString &secondValueName,
                       const QString &description);

    // Parses the arguments after the subcommand's name; throws CommandError::usage,
    // also for an option given twice that is not repeatable.
    void parse(const QStringList &args);

    bool helpRequested() const { return m_help; }
    const QStringList &given() const { return m_given; } // the arguments parse() read
    QString usage() const;                               // "usage: korva-host SYNOPSIS"
    QString help() const;                                // usage, summary and the options with their descriptions

    // One declared option as help shows it.
    struct OptionHelp {
        QString syntax; // "--company N"
        QString description;
    };
    const QList<OptionHelp> &options() const { return m_helpLines; }
    const QString &synopsis() const { return m_synopsis; }
    const QString &summary() const { return m_summary; }

    // Reading, after parse.
    bool isSet(const QString &name) const;
    QStringList values(const QString &name) const;           // every value of a repeated option
    std::optional<QString> value(const QString &name) const; // the last one given
    QString value(const QString &name, const QString &fallback) const;
    int integer(const QString &name, int fallback, int minimum = std::numeric_limits<int>::min()) const;
    quint32 unsignedInteger(const QString &name, quint32 fallback) const;
    std::optional<double> number(const QString &name) const; // "." as the decimal point
    // One of the allowed words, or fallback when the option is absent.
    QString choice(const QString &name, const QStringList &allowed, const QString &fallback) const;
    std::optional<std::pair<QString, QString>> pair(const QString &name) const;
    // The positional arguments: at least one for each required name (else "sql
    // needs DB"), at most optional more (else "unexpected argument").
    QStringList arguments(const QStringList &required, qsizetype optional = 0) const;

private:
    struct PairOption {
        QString name;
        std::optional<std::pair<QString, QString>> values;
    };
    void declare(const QCommandLineOption &option, const QString &syntax);
    QStringList prepare(const QStringList &args);
    bool takePair(const QStringList &args, int &i);
    bool takesValue(const QString &argument) const;
    bool isFlag(const QString &argument) const; // "--sintetico": an option without a value

    QString m_command;
    QString m_synopsis;
    QString m_summary;
    QCommandLineParser m_parser;
    QList<QCommandLineOption> m_options;
    QList<PairOption> m_pairs;
    QList<OptionHelp> m_helpLines;
    QStringList m_repeatable; // first names of the options that may be given more than once
    bool m_help = false;
    QStringList m_given;
};

} // namespace korva::host
