/*
 * Fills the troff template held in the program's resources with text taken from the command table.
 * Each command declares its options on a temporary CommandLine, which is then read back for the
 * page's entries. Command text passes through troffText before a macro is put in front of it, so
 * the macros themselves stay unescaped.
 */
#include "ManualPage.h"
#include "CommandLine.h"
#include "Language.h"
#include <QFile>

namespace korva::host {

QString troffText(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        // One pass over the source text keeps an added backslash from being escaped again: a-b\c
        // becomes a\-b\ec.
        if (c == u'\\') out += QStringLiteral("\\e");
        else if (c == u'-') out += QStringLiteral("\\-");
        else out += c;
    }
    // A line that starts with "." or "'" would be read as a request.
    QStringList lines = out.split(u'\n');
    // Runs after the loop above, which would turn the backslash of this zero-width \& into \e.
    for (QString &line : lines)
        if (line.startsWith(u'.') || line.startsWith(u'\'')) line.prepend(QStringLiteral("\\&"));
    return lines.join(u'\n');
}

namespace {

// A usage as help prints it, its lines kept (their breaks are chosen for
// reading), in bold, unfilled.
QString synopsisLines(const QString &synopsis)
{
    QString text;
    const QStringList lines = synopsis.split(u'\n');
    // Quotes are replaced after troffText, which would otherwise escape the backslash of \(dq; a
    // bare quote would end the argument of .B early. Only the first line carries the program's
    // name.
    for (qsizetype i = 0; i < lines.size(); ++i)
        text += QStringLiteral(".B \"") + (i == 0 ? QStringLiteral("korva\\-host ") : QString())
                + troffText(lines[i]).replace(u'"', QStringLiteral("\\(dq")) + QStringLiteral("\"\n");
    return text;
}

QString commandSection(const Subcommand &command)
{
    CommandLine line(command.name, command.synopsis, command.summary ? KorvaHost::tr(command.summary) : QString());
    if (command.declare) command.declare(line);
    QString text = QStringLiteral(".SS ") + troffText(command.name) + u'\n';
    text += QStringLiteral(".nf\n") + synopsisLines(command.synopsis) + QStringLiteral(".fi\n");
    if (!line.summary().isEmpty()) {
        // Help wraps its summary for a terminal; man fills the paragraph itself.
        text += QStringLiteral(".PP\n") + troffText(line.summary()) + u'\n';
    }
    for (const CommandLine::OptionHelp &option : line.options()) {
        if (option.syntax.endsWith(QLatin1String("--help"))) continue; // every command has it
        text += QStringLiteral(".TP\n.B ") + troffText(option.syntax) + u'\n';
        text += troffText(option.description) + u'\n';
    }
    return text;
}

} // namespace

QString manualPage(const QList<Subcommand> &commands, const QString &version, QDate date)
{
    QFile file(QStringLiteral(":/manual/korva-host.1.in"));
    // An empty result means that the template could not be opened.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString page = QString::fromUtf8(file.readAll());
    QString synopsis, sections;
    for (const Subcommand &command : commands) {
        synopsis += synopsisLines(command.synopsis);
        sections += commandSection(command);
    }
    // The newline belongs to the placeholder because the inserted blocks end with their own.
    page.replace(QLatin1String("@SYNOPSIS@\n"), synopsis);
    page.replace(QLatin1String("@COMMANDS@\n"), sections);
    page.replace(QLatin1String("@VERSION@"), version);
    page.replace(QLatin1String("@DATE@"), date.toString(Qt::ISODate));
    return page;
}

} // namespace korva::host
