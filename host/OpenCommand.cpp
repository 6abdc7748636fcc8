/*
 * Defines the command line of open and turns a parsed line into the OpenOptions handed to the
 * callback. The declaring and the reading half share option names as plain strings, so a renamed
 * option must change in both. The two functions at the end look only at environment variables and
 * never try to reach a display.
 */
#include "OpenCommand.h"
#include "Language.h"
#include <QStringList>

namespace korva::host {

Subcommand OpenCommand::subcommand(std::function<int(const OpenOptions &)> open)
{
    // The summary is only marked for translation here and stays English in the table;
    // commandSection in ManualPage.cpp translates it when it is used, in the language set by then.
    return {QStringLiteral("open"),
            QStringLiteral(
                "open DB [--company N] [--language N] [--user NAME] [--modeless] [--screenshot FILE] [--raise TEXT]"),
            QT_TRANSLATE_NOOP("KorvaHost",
                              "Plays the suite's host: opens DB as its own session, loads the report module and opens\n"
                              "the window \"Relatório de Pallets e Produção\"."),
            true,
            &OpenCommand::declare,
            [open = std::move(open)](const CommandLine &line) { return open(read(line)); }};
}

void OpenCommand::declare(CommandLine &line)
{
    line.addOption({QStringLiteral("company")}, QStringLiteral("N"),
                   KorvaHost::tr("the session's company (default 1)"));
    line.addOption({QStringLiteral("language")}, QStringLiteral("N"),
                   KorvaHost::tr("the session's language: 1 Portuguese, 2 Spanish, 3 English (default\n"
                                 "KORVA_LANGUAGE, else 1); korva-host's messages follow it"));
    line.addOption({QStringLiteral("user")}, QStringLiteral("NAME"),
                   KorvaHost::tr("the session's user (default KORVA)"));
    line.addFlag({QStringLiteral("modeless")}, KorvaHost::tr("open the window modeless and wait until it is closed"));
    line.addOption(
        {QStringLiteral("screenshot")}, QStringLiteral("FILE"),
        KorvaHost::tr(
            "unattended: answer message boxes with their default button, save the window as a PNG, close it"));
    line.addOption(
        {QStringLiteral("raise")}, QStringLiteral("TEXT"),
        KorvaHost::tr("support: raise a database error with TEXT in the window's first event; with --screenshot\n"
                      "the window its handler opens is saved instead"));
}

OpenOptions OpenCommand::read(const CommandLine &line)
{
    // The member initializers serve as the defaults: company 1 and user KORVA are passed as
    // fallbacks below.
    OpenOptions o;
    o.company = line.integer(QStringLiteral("company"), o.company);
    // Falls back to the language already set for the run, not to the struct's own 1.
    o.language = line.integer(QStringLiteral("language"), language());
    // Checked before setLanguage, so this refusal still appears in the earlier language and a
    // value such as 4 never becomes the current one.
    if (o.language < Portuguese || o.language > English)
        throw CommandError::usage(KorvaHost::tr("--language needs 1, 2 or 3, not '%1'")
                                      .arg(line.value(QStringLiteral("language"), QString())));
    setLanguage(o.language); // the session's: korva-host's messages follow it from here on
    o.user = line.value(QStringLiteral("user"), o.user);
    o.modeless = line.isSet(QStringLiteral("modeless"));
    o.screenshot = line.value(QStringLiteral("screenshot"), QString());
    o.raise = line.value(QStringLiteral("raise"), QString());
    // An empty text is how OpenOptions says that no error is to be raised, so an empty --raise
    // would pass unnoticed without this check.
    if (line.isSet(QStringLiteral("raise")) && o.raise.isEmpty())
        throw CommandError::usage(KorvaHost::tr("--raise needs a text"));
    o.database = line.arguments({QStringLiteral("DB")}).first();
    return o;
}

QString noDisplayMessage()
{
    // Lists the variables that are set and not empty, as in DISPLAY=:0, so the message shows which
    // setting led nowhere.
    QStringList given;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            given << QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    return KorvaHost::tr("no display can be reached to show the window (%1); QT_QPA_PLATFORM=offscreen draws it "
                         "without one")
        .arg(given.isEmpty() ? KorvaHost::tr("DISPLAY and WAYLAND_DISPLAY are not set")
                             : given.join(QStringLiteral(", ")));
}

bool noDisplayGiven()
{
    // A Qt platform counts as well, since offscreen needs no display. ReportHost::open asks this
    // before it opens the session.
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
           && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace korva::host
