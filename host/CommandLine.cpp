/*
 * Declares one command's options, splits its raw arguments and hands them back as checked values.
 * Options are declared first, then parse() runs once, and the typed getters read its result.
 * Before QCommandLineParser sees the arguments, prepare() reorders them and takes out the
 * two-value options, which live only in m_pairs. Every rejected argument, in parsing or in a
 * getter, leaves as a CommandError::usage with a translated message. Names are passed to the
 * getters without dashes.
 */
#include "CommandLine.h"
#include "Language.h"
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace korva::host {

namespace {

const QString kHelp = QStringLiteral("help");

QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

} // namespace

// Turns raw bytes into printable text: whole UTF-8 sequences pass through, while control
// characters and stray bytes become \xNN. The bytes 41 E9 0A come out as A\xE9\x0A, since E9
// announces three bytes and only two are left.
QString escapedArgument(QByteArrayView bytes)
{
    QString out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uchar lead = uchar(bytes[i]);
        // The length a sequence starting here has when it is whole UTF-8.
        qsizetype length = lead < 0x80                    ? 1
                           : lead >= 0xC2 && lead <= 0xDF ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
        // The lead byte alone can't prove a sequence. This catches one cut off by the end, a bad
        // continuation byte, and forms such as E0 80 80 (overlong) or ED A0 80 (surrogate). Only
        // the lead byte is then escaped and the scan resumes at the next byte, so a valid
        // character right after it survives.
        if (length > 1 && (i + length > bytes.size() || !bytes.sliced(i, length).isValidUtf8())) length = 0;
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            out += QStringLiteral("\\x") + QStringLiteral("%1").arg(uint(lead), 2, 16, QLatin1Char('0')).toUpper();
            ++i;
            continue;
        }
        out += QString::fromUtf8(bytes.sliced(i, length));
        i += length;
    }
    return out;
}

CommandLine::CommandLine(QString command, QString synopsis, QString summary)
    : m_command(std::move(command)), m_synopsis(std::move(synopsis)), m_summary(std::move(summary))
{
    // Options may stand before, between and after the positional arguments.
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Makes -abc mean -a -b -c, which is why prepare() must keep negative numbers away from the
    // parser.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    addFlag({QStringLiteral("h"), kHelp}, KorvaHost::tr("show this help"));
}

// Keeps a copy of the option besides the parser's, because takesValue(), isFlag() and the
// duplicate check in parse() need the declared names and value names. Help lists options in the
// order of these calls.
void CommandLine::declare(const QCommandLineOption &option, const QString &syntax)
{
    m_parser.addOption(option);
    m_options << option;
    m_helpLines << OptionHelp{syntax, option.description()};
}

void CommandLine::addFlag(const QStringList &names, const QString &description)
{
    QStringList shown;
    for (const QString &n : names) shown << dashed(n);
    declare(QCommandLineOption(names, description), shown.join(QStringLiteral(", ")));
}

void CommandLine::addOption(const QStringList &names, const QString &valueName, const QString &description,
                            Repeat repeat)
{
    // Stored under the first name only; parse() maps any alias to that name before looking here.
    if (repeat == Repeat::Many) m_repeatable << names.first();
    QStringList shown;
    for (const QString &n : names) shown << dashed(n);
    declare(QCommandLineOption(names, description, valueName),
            shown.join(QStringLiteral(", ")) + QLatin1Char(' ') + valueName);
}

void CommandLine::addPairOption(const QString &name, const QString &firstValueName, const QString &secondValueName,
                                const QString &description)
{
    // Never declared to m_parser, so its values must be read with pair(), not value() or values().
    m_pairs << PairOption{name, std::nullopt};
    m_helpLines << OptionHelp{dashed(name) + QLatin1Char(' ') + firstValueName + QLatin1Char(' ') + secondValueName,
                              description};
}

// Matches the whole argument, so "--name=x", which already carries its value, gives false and
// prepare() doesn't take the next argument too.
bool CommandLine::takesValue(const QString &argument) const
{
    for (const QCommandLineOption &o : m_options) {
        if (o.valueName().isEmpty()) continue;
        for (const QString &n : o.names())
            if (argument == dashed(n)) return true;
    }
    return false;
}

bool CommandLine::isFlag(const QString &argument) const
{
    for (const QCommandLineOption &o : m_options) {
        if (!o.valueName().isEmpty()) continue;
        for (const QString &n : o.names())
            if (argument == dashed(n)) return true;
    }
    return false;
}

// Splits the arguments into options and positional arguments before the parser
// sees them: a negative number ("-3600") is an argument, not a cluster of short
// options, and a two-value option takes its two values here, since
// QCommandLineParser gives an option one value.
QStringList CommandLine::prepare(const QStringList &args)
{
    // Also matches "-.5". An option whose name starts with a digit would therefore be taken as
    // positional.
    static const QRegularExpression negativeNumber(QStringLiteral("^-[0-9.]"));
    QStringList options;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--")) {
            positional << args.mid(i + 1);
            break;
        }
        // Comes before the dash tests so that both values are consumed here, even when they begin
        // with a dash.
        if (takePair(args, i)) continue;
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-") || negativeNumber.match(a).hasMatch()) {
            positional << a;
            continue;
        }
        if (const qsizetype eq = a.indexOf(QLatin1Char('=')); eq > 0 && isFlag(a.left(eq)))
            throw CommandError::usage(KorvaHost::tr("%1 takes no value").arg(a.left(eq)));
        options << a;
        if (takesValue(a)) { // its value is never an option, whatever it looks like
            if (i + 1 == args.size()) throw CommandError::usage(KorvaHost::tr("%1 needs a value").arg(a));
            options << args[++i];
        }
    }
    // With a value option --out, "a -3600 --out f" becomes "--out f -- a -3600". The separator
    // stops the parser from reading -3600 as short options.
    return options + QStringList{QStringLiteral("--")} + positional;
}

// When args[i] is a two-value option, stores its values, moves i past them and
// returns true.
bool CommandLine::takePair(const QStringList &args, int &i)
{
    const QString &a = args[i];
    for (PairOption &p : m_pairs) {
        const QString option = dashed(p.name);
        if (a != option && !a.startsWith(option + QLatin1Char('='))) continue;
        if (p.values) throw CommandError::usage(KorvaHost::tr("%1 is given twice").arg(option));
        QStringList given;
        // The first value may be attached: "--name=a b" and "--name a b" both give a and b.
        // "--name=" supplies an empty first value, which still counts.
        if (a != option) given << a.mid(option.size() + 1);
        while (given.size() < 2 && i + 1 < args.size()) given << args[++i];
        if (given.size() < 2) throw CommandError::usage(KorvaHost::tr("%1 needs two values").arg(option));
        p.values = std::make_pair(given[0], given[1]);
        return true;
    }
    return false;
}

void CommandLine::parse(const QStringList &args)
{
    m_given = args;
    const QStringList rest = prepare(args);
    // The parser skips the first element as the program's name, so one has to be put in front.
    if (!m_parser.parse(QStringList{QStringLiteral("korva-host")} + rest)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            throw CommandError::usage(KorvaHost::tr("unknown option '%1'").arg(dashed(unknown.first())));
        throw CommandError::usage(m_parser.errorText());
    }
    // A value given twice would silently lose the first one.
    QSet<QString> seen;
    // optionNames() has an entry for each occurrence, spelled as typed. "-h --help" yields h and
    // help, both reduced to h, and is refused as a duplicate.
    for (const QString &given : m_parser.optionNames()) {
        const auto option = std::find_if(m_options.cbegin(), m_options.cend(),
                                         [&](const QCommandLineOption &o) { return o.names().contains(given); });
        const QString name = option == m_options.cend() ? given : option->names().first();
        if (m_repeatable.contains(name)) continue;
        if (seen.contains(name)) throw CommandError::usage(KorvaHost::tr("%1 is given twice").arg(dashed(name)));
        seen.insert(name);
    }
    // Set only once everything above has passed, so a bad option next to --help is still an error.
    m_help = m_parser.isSet(kHelp);
}

QString CommandLine::usage() const
{
    return KorvaHost::tr("usage: korva-host %1").arg(m_synopsis) + QLatin1Char('\n');
}

QString CommandLine::help() const
{
    QString text = usage();
    if (!m_summary.isEmpty()) text += QLatin1Char('\n') + m_summary + QLatin1Char('\n');
    // Descriptions in one column; an option too long for it has its own line.
    constexpr qsizetype kColumn = 24;
    text += QLatin1Char('\n') + KorvaHost::tr("options:") + QLatin1Char('\n');
    for (const OptionHelp &h : m_helpLines) {
        text += QStringLiteral("  ") + h.syntax;
        // A syntax of 10 characters gets 14 spaces; one of 24 or more wraps. Both ways the
        // description starts after 26 characters, counting the indent of two.
        text += h.syntax.size() < kColumn ? QString(kColumn - h.syntax.size(), QLatin1Char(' '))
                                          : QLatin1Char('\n') + QString(kColumn + 2, QLatin1Char(' '));
        text += h.description + QLatin1Char('\n');
    }
    return text;
}

bool CommandLine::isSet(const QString &name) const
{
    for (const PairOption &p : m_pairs)
        if (p.name == name) return p.values.has_value();
    return m_parser.isSet(name);
}

QStringList CommandLine::values(const QString &name) const
{
    return m_parser.values(name);
}

// Empty only when the option was not given; "--name=" gives an empty string. For a repeatable
// option the last value wins.
std::optional<QString> CommandLine::value(const QString &name) const
{
    const QStringList all = m_parser.values(name);
    if (all.isEmpty()) return std::nullopt;
    return all.last();
}

QString CommandLine::value(const QString &name, const QString &fallback) const
{
    return value(name).value_or(fallback);
}

// The fallback is returned without being held against minimum. Text beyond the int range, such as
// 3000000000, fails like any non-number.
int CommandLine::integer(const QString &name, int fallback, int minimum) const
{
    const auto text = value(name);
    if (!text) return fallback;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    if (!ok || v < minimum)
        throw CommandError::usage((minimum == 0 ? KorvaHost::tr("%1 needs a whole number from 0, not '%2'")
                                                : KorvaHost::tr("%1 needs a whole number, not '%2'"))
                                      .arg(dashed(name), *text));
    return v;
}

quint32 CommandLine::unsignedInteger(const QString &name, quint32 fallback) const
{
    const auto text = value(name);
    if (!text) return fallback;
    bool ok = false;
    const quint32 v = text->trimmed().toUInt(&ok);
    if (!ok)
        throw CommandError::usage(
            KorvaHost::tr("%1 needs an unsigned 32-bit number, not '%2'").arg(dashed(name), *text));
    return v;
}

std::optional<double> CommandLine::number(const QString &name) const
{
    const auto text = value(name);
    if (!text) return std::nullopt;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw CommandError::usage(KorvaHost::tr("%1 needs a number, not '%2'").arg(dashed(name), *text));
    return v;
}

// The comparison is exact, case included, and the text isn't trimmed as the numeric getters do.
// The fallback need not be among the allowed words.
QString CommandLine::choice(const QString &name, const QStringList &allowed, const QString &fallback) const
{
    const auto text = value(name);
    if (!text) return fallback;
    if (!allowed.contains(*text))
        throw CommandError::usage(
            KorvaHost::tr("%1 needs one of %2, not '%3'").arg(dashed(name), allowed.join(QLatin1Char('|')), *text));
    return *text;
}

// An undeclared name and an option not given both return nullopt.
std::optional<std::pair<QString, QString>> CommandLine::pair(const QString &name) const
{
    for (const PairOption &p : m_pairs)
        if (p.name == name) return p.values;
    return std::nullopt;
}

// The returned list holds at least the required arguments, so callers can index those directly.
// With IN and OUT required and one given, the message names OUT; with one optional as well and
// four given, it names the fourth.
QStringList CommandLine::arguments(const QStringList &required, qsizetype optional) const
{
    const QStringList given = m_parser.positionalArguments();
    if (given.size() < required.size())
        throw CommandError::usage(
            KorvaHost::tr("%1 needs %2").arg(m_command, required.mid(given.size()).join(QLatin1Char(' '))));
    if (given.size() > required.size() + optional)
        throw CommandError::usage(KorvaHost::tr("unexpected argument '%1'").arg(given[required.size() + optional]));
    return given;
}

} // namespace korva::host
