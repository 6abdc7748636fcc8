#include "ReportPresets.h"
#include "CommandLine.h"
#include "Language.h"
#include "ui/UserSettings.h"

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

} // namespace

const QStringList &ReportPresets::filterOptions()
{
    return SavedFilters::options();
}

report::FilterValues ReportPresets::values(const CommandLine &line)
{
    report::FilterValues values;
    for (const QString &option : filterOptions()) {
        if (!line.isSet(option)) continue;
        if (SavedFilters::isFlag(option)) values.insert(option, QStringLiteral("true"));
        else if (SavedFilters::isDateRange(option))
            values.insert(option, line.pair(option)->first + u' ' + line.pair(option)->second);
        else values.insert(option, *line.value(option));
    }
    return values;
}

void ReportPresets::save(const QString &name, const CommandLine &line)
{
    auto settings = ui::UserSettings::open();
    if (!SavedFilters(*settings).save(checkedName(name), values(line)))
        throw CommandError::failed(
            KorvaHost::tr("cannot save the filter set '%1' in %2").arg(name, settings->fileName()));
}

report::FilterValues ReportPresets::load(const QString &name, const CommandLine &given)
{
    auto settings = ui::UserSettings::open();
    const SavedFilters sets(*settings);
    if (!sets.contains(checkedName(name)))
        throw CommandError::usage(KorvaHost::tr("there is no filter set '%1'").arg(name));
    report::FilterValues values = sets.load(name);
    for (const QString &option : filterOptions())
        if (given.isSet(option)) values.remove(option); // the line overrides the set
    return values;
}

QStringList ReportPresets::arguments(const report::FilterValues &values)
{
    QStringList args;
    for (const QString &option : filterOptions()) {
        if (!values.contains(option) || !SavedFilters::isWellFormed(option, values.value(option))) continue;
        const QString value = values.value(option);
        args << QStringLiteral("--") + option;
        if (SavedFilters::isFlag(option)) continue;
        if (SavedFilters::isDateRange(option)) args << value.split(u' ', Qt::SkipEmptyParts);
        else args << value;
    }
    return args;
}

} // namespace korva::host
