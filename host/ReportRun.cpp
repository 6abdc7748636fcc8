#include "ReportRun.h"
#include "HostSession.h"
#include "Language.h"
#include "OutputTargets.h"
#include "ReportPresets.h"
#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include "db/Connection.h"
#include "errors/ServerMessage.h"
#include "library/LibrarySession.h"
#include "print/ReportExports.h"
#include "report/PalletReport.h"
#include "report/SavedFilterCheck.h"
#include "report/SavedFilters.h"
#include "session/U_Library.h"
#include "ui/DialogService.h"
#include "ui/UnattendedDialogs.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace korva::host {

namespace {

using report::CodeFilter;
using report::PalletFilterValues;

// A run a check stopped: its warning or error has been printed already.
struct Stopped {};

// The options as a user sets them in the window's panel: each code given
// ticks its box and is typed into its field, whose exit check then runs; a
// check that refuses the code stops the run.
PalletFilterValues filtersFrom(const ReportRunOptions &o)
{
    PalletFilterValues f;
    f.empresa = session::EmpresaAtual();
    if (const auto empresa = o.filters.constFind(QStringLiteral("empresa")); empresa != o.filters.cend())
        if (!report::PalletFilterChecks::companyListed(empresa->toInt()))
            throw CommandError::usage(
                KorvaHost::tr("company %1 is not in the report window's list").arg(empresa->toInt()));
    f = report::applySavedFilters(o.filters, {}, f);
    for (const report::FilterRow &r : report::codeFilterRows()) {
        if (!o.filters.contains(r.option)) continue;
        const report::LeaveResult left = report::PalletFilterChecks::leave(r.code, f);
        if (!left.warning.isEmpty()) ui::DialogService::instance().warning(left.warning);
        // An unknown mix has been warned of and emptied: the run would list every mix.
        if (left.stop || (r.code == CodeFilter::Mix && f.code(r.code).text.isEmpty())) throw Stopped{};
    }
    if (const std::optional<report::DateProblem> problem = report::PalletFilterChecks::dates(f)) {
        ui::DialogService::instance().warning(problem->warning);
        throw Stopped{};
    }
    return f;
}

// What would have waited for a person, in words.
QString waitedFor(const QList<ui::UnattendedRequest> &requests)
{
    QStringList out;
    for (const ui::UnattendedRequest &r : requests) {
        switch (r.kind) {
        case ui::UnattendedRequest::Kind::Window: out << KorvaHost::tr("the window \"%1\"").arg(r.title); break;
        case ui::UnattendedRequest::Kind::SaveDialog:
            out << KorvaHost::tr("the save dialog \"%1\"").arg(r.title);
            break;
        case ui::UnattendedRequest::Kind::PrintDialog: out << KorvaHost::tr("the print dialog"); break;
        }
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

Subcommand ReportRun::reportCommand()
{
    return {QStringLiteral("report"),
            QStringLiteral("report DB (--pdf FILE | --xlsx FILE | --xlsx-plano FILE | --csv FILE)...\n"
                           "      [--company N] [--user NAME] [--empresa N]\n"
                           "      [--camara N] [--pallet N] [--endereco CODE] [--ordem-producao N]\n"
                           "      [--produto CODE] [--mix N] [--destino N] [--etiqueta CODE]\n"
                           "      [--data DD/MM/YYYY DD/MM/YYYY] [--tipo-data producao|embalagem]\n"
                           "      [--data-alocacao DD/MM/YYYY DD/MM/YYYY] [--data-abate DD/MM/YYYY DD/MM/YYYY]\n"
                           "      [--sem-data-embalagem] [--valida-palletizacao] [--sintetico] [--screenshot PNG]\n"
                           "      [--overwrite] [--preset NAME] [--save-preset NAME]\n"
                           "      [--lock-timeout SECONDS] [--statement-timeout SECONDS]"),
            QT_TRANSLATE_NOOP(
                "KorvaHost",
                "Runs the report window without a person: sets the filters as a user would and writes\n"
                "the analytic (or synthetic) listing to a PDF file (with bookmarks for its groups), to an\n"
                "xlsx file that keeps its groups and subtotals, and its rows, in the listing's columns under\n"
                "its headings, to a flat xlsx or a CSV file: at least one of them. Each file replaces its\n"
                "target only when the whole run is complete. Message boxes are printed as\n"
                "\"dialog: KIND: TEXT\" and answered with their default button. A file name may hold\n"
                "{data} (today, yyyy-mm-dd) and {hora} (hhmm); such a file that exists is refused\n"
                "unless --overwrite is given, also when another run creates it meanwhile. A saved\n"
                "set (--preset) that names what no longer exists stops the run. The session's language\n"
                "is KORVA_LANGUAGE (1 Portuguese, the default; 3 English), also for these messages."),
            true,
            &ReportRun::declare,
            [this](const CommandLine &line) { return runLine(line); }};
}

// A saved set's filters go before the line's own, which override them; a set
// to save is saved before the run, and alone it is the whole job.
int ReportRun::runLine(const CommandLine &line)
{
    // A picture needs the window: korva-host-window runs the whole line.
    if (!m_window && m_elsewhere && line.isSet(QStringLiteral("screenshot"))) return m_elsewhere();
    const auto preset = line.value(QStringLiteral("preset"));
    const auto saveAs = line.value(QStringLiteral("save-preset"));
    if (!preset && !saveAs) return run(read(line));
    const report::FilterValues fromSet = preset ? ReportPresets::load(*preset, line) : report::FilterValues();
    CommandLine merged(QStringLiteral("report"), reportCommand().synopsis);
    declare(merged);
    merged.parse(ReportPresets::arguments(fromSet) + line.given());
    const bool outputs = merged.isSet(QStringLiteral("pdf")) || merged.isSet(QStringLiteral("xlsx"))
                         || merged.isSet(QStringLiteral("csv"));
    if (saveAs) {
        read(merged); // refused values are not saved
        ReportPresets::save(*saveAs, merged);
        m_out << "preset: " << *saveAs << '\n';
        if (!outputs) return Ok;
    }
    ReportRunOptions options = read(merged);
    if (preset) {
        // The set's values as it holds them, those the line could not take included.
        report::FilterValues values = ReportPresets::values(merged);
        values.insert(fromSet);
        options.preset = ReportRunOptions::Preset{*preset, values, fromSet.keys()};
    }
    return run(options);
}

namespace {

// korva-host's words for the filter options, which report::filterRows() names
// and describes; they stay here, with the rest of its catalog's texts.
QString filterHelp(const report::FilterRow &r)
{
    // A filter row added without its words would show an option nobody can read about.
    if (!r.help) throw std::logic_error("korva-host has no help for --" + r.option.toStdString());
    return KorvaHost::tr(r.help);
}

} // namespace

void ReportRun::declare(CommandLine &line)
{
    line.addOption({QStringLiteral("pdf")}, QStringLiteral("FILE"), KorvaHost::tr("write the listing to a PDF file"));
    line.addOption({QStringLiteral("xlsx")}, QStringLiteral("FILE"),
                   KorvaHost::tr("write the listing to a spreadsheet with its groups, subtotals and outline"));
    line.addOption({QStringLiteral("xlsx-plano")}, QStringLiteral("FILE"),
                   KorvaHost::tr("write the listing's rows to a flat spreadsheet (sheet \"Relatório\")"));
    line.addOption({QStringLiteral("csv")}, QStringLiteral("FILE"),
                   KorvaHost::tr("write the listing's rows to a CSV file (UTF-8, \";\" after each value)"));
    ServerTimeouts::declare(line);
    line.addOption({QStringLiteral("company")}, QStringLiteral("N"),
                   KorvaHost::tr("the session's company (default 1)"));
    line.addOption({QStringLiteral("user")}, QStringLiteral("NAME"),
                   KorvaHost::tr("the session's user (default KORVA)"));
    for (const report::FilterRow &r : report::filterRows()) {
        const QString value = QString::fromLatin1(r.valueName);
        if (r.kind == report::FilterKind::Flag) line.addFlag({r.option}, filterHelp(r));
        else if (r.kind == report::FilterKind::DateRange) line.addPairOption(r.option, value, value, filterHelp(r));
        else line.addOption({r.option}, value, filterHelp(r));
    }
    line.addOption({QStringLiteral("screenshot")}, QStringLiteral("PNG"),
                   KorvaHost::tr("save a picture of the window with the filters set"));
    line.addOption({QStringLiteral("preset")}, QStringLiteral("NAME"),
                   KorvaHost::tr("run a saved filter set; the filters given beside it override its own"));
    line.addOption({QStringLiteral("save-preset")}, QStringLiteral("NAME"),
                   KorvaHost::tr("save the filters given (and those of --preset) as a set of that name"));
    line.addFlag({QStringLiteral("overwrite")},
                 KorvaHost::tr("replace an existing file whose name holds {data} or {hora}"));
}

namespace {

// Codes of the numeric fields: whole numbers of at most ten digits, what the
// window's code fields show (a field takes no more than it shows).
QString wholeNumber(const CommandLine &line, const QString &option)
{
    const QString text = line.value(option, QString());
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(text).hasMatch())
        throw CommandError::usage(
            KorvaHost::tr("--%1 needs a whole number from 0 to 9999999999, not '%2'").arg(option, text));
    return text;
}

// Codes of the text fields: any printable character, as typed on a keyboard;
// a control character or a byte that is no text (U+FFFD) cannot be typed. A
// code made only of blanks and invisible characters (U+00A0, U+200B, U+FEFF,
// ...) shows an empty field, which means every code: it is refused, as an
// empty code is, rather than run as "all".
QString textCode(const CommandLine &line, const QString &option)
{
    const QString text = line.value(option, QString());
    const auto hex = [](char32_t c) { return QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper(); };
    const QList<uint> characters = text.toUcs4();
    for (const char32_t c : characters)
        if (!report::SavedFilters::canBeTyped(c))
            throw CommandError::usage(
                KorvaHost::tr("--%1: the field cannot take the character U+%2 of '%3'").arg(option, hex(c), text));
    // An empty code (an unset variable in a script, say) would list every code too.
    if (characters.isEmpty())
        throw CommandError::usage(
            KorvaHost::tr("--%1 needs a code; an empty one would be taken as every code").arg(option));
    if (std::all_of(characters.begin(), characters.end(), &report::SavedFilters::isInvisible)) {
        QStringList shown;
        for (const char32_t c : characters)
            if (!shown.contains(QStringLiteral("U+") + hex(c))) shown << QStringLiteral("U+") + hex(c);
        throw CommandError::usage(KorvaHost::tr("--%1: the code holds only blank or invisible characters (%2), which "
                                                "the field shows as empty")
                                      .arg(option, shown.join(u' ')));
    }
    return text;
}

QString existsAlready(const QString &file)
{
    return KorvaHost::tr("Cannot write the file \"%1\": it exists already (--overwrite replaces it)").arg(file);
}

// A daily run's name: {data} becomes today (yyyy-mm-dd), {hora} the time
// (hhmm). Such a file that exists already is refused unless --overwrite, so
// that a run never replaces a day's report silently; the name then goes to
// createOnly, since another run may create it while this one writes.
QString datedName(const QString &name, const QDateTime &now, bool overwrite, QStringList &createOnly)
{
    if (!name.contains(QLatin1String("{data}")) && !name.contains(QLatin1String("{hora}"))) return name;
    QString dated = name;
    dated.replace(QLatin1String("{data}"), now.toString(QStringLiteral("yyyy-MM-dd")));
    dated.replace(QLatin1String("{hora}"), now.toString(QStringLiteral("HHmm")));
    if (overwrite) return dated;
    if (QFileInfo::exists(dated)) throw CommandError::refused(existsAlready(dated));
    createOnly << dated;
    return dated;
}

// A date range as the date fields take it: DD/MM/YYYY, real dates; as a set holds it.
QString dateRange(const CommandLine &line, const QString &option)
{
    const auto range = line.pair(option);
    static const QRegularExpression form(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
    for (const QString &date : {range->first, range->second}) {
        if (!form.match(date).hasMatch())
            throw CommandError::usage(KorvaHost::tr("--%1 needs dates as DD/MM/YYYY, not '%2'").arg(option, date));
        if (!QDate::fromString(date, QStringLiteral("dd/MM/yyyy")).isValid())
            throw CommandError::usage(KorvaHost::tr("--%1: '%2' is not a date").arg(option, date));
    }
    return range->first + u' ' + range->second;
}

// A filter given on the line, checked as its kind asks.
QString filterValue(const CommandLine &line, const report::FilterRow &r)
{
    switch (r.kind) {
    case report::FilterKind::Company: return QString::number(line.integer(r.option, 0, 0));
    case report::FilterKind::Number: return wholeNumber(line, r.option);
    case report::FilterKind::Text: return textCode(line, r.option);
    case report::FilterKind::DateRange: return dateRange(line, r.option);
    case report::FilterKind::Choice: return line.choice(r.option, r.choices, r.choices.first());
    case report::FilterKind::Flag: break;
    }
    return QStringLiteral("true");
}

} // namespace

ReportRunOptions ReportRun::read(const CommandLine &line)
{
    ReportRunOptions o;
    o.database = line.arguments({QStringLiteral("DB")}).first();
    o.overwrite = line.isSet(QStringLiteral("overwrite"));
    const QDateTime now = QDateTime::currentDateTime(); // one moment for every name of the run
    const std::pair<const char *, QString *> outputs[] = {{"pdf", &o.pdf},
                                                          {"xlsx", &o.xlsx},
                                                          {"xlsx-plano", &o.xlsxPlano},
                                                          {"csv", &o.csv},
                                                          {"screenshot", &o.screenshot}};
    for (const auto &[name, file] : outputs)
        *file = datedName(line.value(QString::fromLatin1(name), QString()), now, o.overwrite, o.createOnly);
    if (o.pdf.isEmpty() && o.xlsx.isEmpty() && o.xlsxPlano.isEmpty() && o.csv.isEmpty()
        && !line.isSet(QStringLiteral("save-preset")))
        throw CommandError::usage(
            KorvaHost::tr("report needs at least one of --pdf FILE, --xlsx FILE, --xlsx-plano FILE, --csv FILE"));
    o.company = line.integer(QStringLiteral("company"), o.company);
    o.timeouts = ServerTimeouts::read(line);
    o.user = line.value(QStringLiteral("user"), o.user);
    // Kind by kind, so that of several wrong values the same one is named first.
    for (const report::FilterKind kind :
         {report::FilterKind::Company, report::FilterKind::Number, report::FilterKind::Text,
          report::FilterKind::DateRange, report::FilterKind::Choice, report::FilterKind::Flag})
        for (const report::FilterRow &r : report::filterRows())
            if (r.kind == kind && line.isSet(r.option)) o.filters.insert(r.option, filterValue(line, r));
    return o;
}

int ReportRun::run(const ReportRunOptions &o)
{
    if (!o.screenshot.isEmpty() && !m_window)
        throw std::logic_error("korva-host report: a picture needs the report window (ReportRun::setWindow)");
    // Every target is checked before anything is opened.
    OutputTargets targets(o.database);
    const QStringList outputs = QStringList{o.pdf, o.xlsx, o.xlsxPlano, o.csv, o.screenshot};
    for (const QString &file : outputs)
        if (!file.isEmpty()) targets.add(file);
    qputenv("KORVA_DIALOGS", "stdout"); // message boxes are printed and answered
    std::unique_ptr<db::Connection> conn;
    try {
        conn = openHostSession(o.database, o.company, o.user, language());
        o.timeouts.apply(*conn);
    } catch (const korva::Exception &e) {
        throw CommandError::failed(e.message());
    }
    // Only a picture of the window needs widgets; the report itself is drawn without them.
    const bool picture = !o.screenshot.isEmpty();
    if (m_startApplication) m_startApplication(picture);

    std::optional<CommandError> failure;
    const QList<ui::UnattendedRequest> &waited = ui::UnattendedRecord::instance().requests();
    try {
        // Each file is written under a temporary name beside its target; they
        // replace their targets together once the whole run is complete.
        FileBatch batch;
        for (const QString &file : o.createOnly) batch.createOnly(file);
        if (picture) m_window->start(*conn);
        else library::StartWithoutWindows(conn.get());
        // A scheduled report must not quietly report something else than its set says.
        if (o.preset) {
            const report::SavedFilterCheck check = report::checkSavedFilters(o.preset->values, o.preset->fromSet);
            if (!check.missing.isEmpty())
                throw CommandError::failed(KorvaHost::tr("the filter set '%1' names filters that no longer exist in "
                                                         "the system: %2; the report was not written")
                                               .arg(o.preset->name, check.missingAsOptions()));
        }
        report::PalletReportRequest request{filtersFrom(o), {o.pdf, o.xlsx, o.xlsxPlano, o.csv}};
        if (picture) m_window->takePicture(request.filters, o.screenshot);

        report::PalletReport run;
        ReportExporter exporter;
        exporter.setUnattended(true); // nobody to open the spreadsheet for
        reporting::ReportLayout &listing = run.open(request);
        run.writeOutputs(request, listing, exporter);
        run.close();
        if (!waited.isEmpty())
            throw CommandError::failed(
                KorvaHost::tr("nobody is there to answer %1; the report was not written").arg(waitedFor(waited)));
        // A file not finished means a check stopped the run before writing it.
        for (const QString &file : outputs)
            if (!file.isEmpty() && !batch.holds(file)) throw Stopped{};
        try {
            batch.commit();
        } catch (const TargetExists &e) {
            // Another run made it meanwhile; its file stays as it is.
            throw CommandError::refused(existsAlready(e.target()));
        } catch (const korva::Exception &e) {
            throw CommandError::failed(e.message());
        }
        const std::pair<const char *, QString> written[] = {{"pdf", o.pdf},
                                                            {"xlsx", o.xlsx},
                                                            {"xlsx-plano", o.xlsxPlano},
                                                            {"csv", o.csv},
                                                            {"screenshot", o.screenshot}};
        for (const auto &[kind, file] : written)
            if (!file.isEmpty()) m_out << kind << ": " << file << '\n';
    } catch (const CommandError &e) {
        failure = e;
    } catch (const Stopped &) {
        failure = CommandError::failed(KorvaHost::tr("the report was not written"));
    } catch (const EAbort &) {
        // a warning stopped the run; it has been printed
        failure = CommandError::failed(KorvaHost::tr("the report was not written"));
    } catch (const std::exception &e) {
        // Printed as the error dialog words it; nobody is there to close a dialog.
        const auto *k = dynamic_cast<const korva::Exception *>(&e);
        QString text = k ? k->message() : QString::fromUtf8(e.what());
        try {
            text = errors::serverMessage(text);
        } catch (const std::exception &) {
            // the server cannot word it: the raw text
        }
        m_out << ui::dialogLine(QStringLiteral("error"), text) << '\n';
        failure = CommandError::failed(KorvaHost::tr("the report was not written"));
    }
    if (picture) m_window->end();
    else library::EndSession();
    m_out.flush();
    if (failure) throw *failure;
    return Ok;
}

} // namespace korva::host
