#include "ReportPresets.h"
#include "CommandLine.h"
#include "Language.h"
#include "report/SavedFilters.h"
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

void ReportPresets::save(const QString &name, const CommandLine &line)
{
    report::FilterValues values;
    for (const QString &option : filterOptions()) {
        if (!line.isSet(option)) continue;
        if (SavedFilters::isFlag(option)) values.insert(option, QStringLiteral("true"));
        else if (SavedFilters::isDateRange(option))
            values.insert(option, line.pair(option)->first + u' ' + line.pair(option)->second);
        else values.insert(option, *line.value(option));
    }
    auto settings = ui::UserSettings::open();
    if (!SavedFilters(*settings).save(checkedName(name), values))
        throw CommandError::failed(
            KorvaHost::tr("cannot save the filter set '%1' in %2").arg(name, settings->fileName()));
}

QStringList ReportPresets::arguments(const QString &name, const CommandLine &given)
{
    auto settings = ui::UserSettings::open();
    const SavedFilters sets(*settings);
    if (!sets.contains(checkedName(name)))
        throw CommandError::usage(KorvaHost::tr("there is no filter set '%1'").arg(name));
    const report::FilterValues values = sets.load(name);
    QStringList args;
    for (const QString &option : filterOptions()) {
        if (!values.contains(option) || given.isSet(option)) continue; // the line overrides the set
        const QString value = values.value(option);
        args << QStringLiteral("--") + option;
        if (SavedFilters::isFlag(option)) continue;
        if (SavedFilters::isDateRange(option)) args << value.section(u' ', 0, 0) << value.section(u' ', 1);
        else args << value;
    }
    return args;
}

} // namespace korva::host
