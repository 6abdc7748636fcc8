#include "ReportPresets.h"
#include "CommandLine.h"
#include "Language.h"
#include "report/FilterRows.h"
#include "ui/UserSettings.h"
#include <QFileInfo>

namespace korva::host {

using report::SavedFilters;

namespace {

QString checkedName(const QString &name)
{
    if (!SavedFilters::isValidName(name))
        throw CommandError::usage(
            KorvaHost::tr("a filter set's name is a word of letters, digits, '-' and '_', not '%1'").arg(name));
    return name;
}

// A set is a dozen short lines, so the sets of a user fit many times over in
// this; a bigger file was not written by the window or by korva-host, and
// QSettings reads it whole (a file of 135 MB took seconds and over a gigabyte).
constexpr qint64 kMostFileBytes = 1024 * 1024;
// The longest real value is a code typed into a field or a date range: a few
// dozen characters. This leaves room for any code and keeps a set from
// carrying a text no field shows.
constexpr qsizetype kMostValueCharacters = 4096;

// The user's settings, refused before they are read when a file is too big
// or is no settings file, naming the file and the set.
std::unique_ptr<QSettings> openSettings(const QString &set)
{
    for (const QString &file : ui::UserSettings::fileNames()) {
        const QFileInfo info(file);
        if (info.isFile() && info.size() > kMostFileBytes)
            throw CommandError::refused(
                KorvaHost::tr("the filter set '%1' is kept in '%2', which holds %3 bytes; a "
                              "file of filter sets may hold at most %4 bytes (1 MB)")
                    .arg(set, file, QString::number(info.size()), QString::number(kMostFileBytes)));
    }
    auto settings = ui::UserSettings::open();
    if (settings->status() == QSettings::FormatError)
        throw CommandError::refused(KorvaHost::tr("the filter set '%1' is kept in '%2', which cannot be read: it is "
                                                  "not written as a settings file ([section] and NAME=VALUE lines)")
                                        .arg(set, settings->fileName()));
    return settings;
}

} // namespace

report::FilterValues ReportPresets::values(const CommandLine &line)
{
    report::FilterValues values;
    for (const report::FilterRow &r : report::filterRows()) {
        if (!line.isSet(r.option)) continue;
        if (r.kind == report::FilterKind::Flag) values.insert(r.option, QStringLiteral("true"));
        else if (r.kind == report::FilterKind::DateRange)
            values.insert(r.option, line.pair(r.option)->first + u' ' + line.pair(r.option)->second);
        else values.insert(r.option, *line.value(r.option));
    }
    return values;
}

void ReportPresets::save(const QString &name, const CommandLine &line)
{
    auto settings = openSettings(checkedName(name));
    if (!SavedFilters(*settings).save(name, values(line)))
        throw CommandError::failed(
            KorvaHost::tr("cannot save the filter set '%1' in %2").arg(name, settings->fileName()));
}

report::FilterValues ReportPresets::load(const QString &name, const CommandLine &given)
{
    auto settings = openSettings(checkedName(name));
    const SavedFilters sets(*settings);
    if (!sets.contains(name)) throw CommandError::usage(KorvaHost::tr("there is no filter set '%1'").arg(name));
    report::FilterValues values = sets.load(name);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.value().size() > kMostValueCharacters)
            throw CommandError::refused(KorvaHost::tr("the filter set '%1' in '%2' holds %3 characters for --%4; a "
                                                      "filter's value may hold at most %5")
                                            .arg(name, settings->fileName(), QString::number(it.value().size()),
                                                 it.key(), QString::number(kMostValueCharacters)));
    for (const QString &option : SavedFilters::options())
        if (given.isSet(option)) values.remove(option); // the line overrides the set
    return values;
}

QStringList ReportPresets::arguments(const report::FilterValues &values)
{
    QStringList args;
    for (const report::FilterRow &r : report::filterRows()) {
        const QString value = values.value(r.option);
        if (!values.contains(r.option) || !SavedFilters::isWellFormed(r.option, value)) continue;
        args << QStringLiteral("--") + r.option;
        if (r.kind == report::FilterKind::Flag) continue;
        if (r.kind == report::FilterKind::DateRange) args << value.split(u' ', Qt::SkipEmptyParts);
        else args << value;
    }
    return args;
}

} // namespace korva::host
