#pragma once
#include <QString>
#include <QStringList>

namespace korva::host {

class CommandLine;

// Saved filter sets of `korva-host report`: the report window's own sets
// (report::SavedFilters in the user's settings), one section a name,
// "[filtros.NAME]", one readable line a filter keyed by the option's name
// ("camara=3", "data=01/03/2024 31/03/2024", "sintetico=true").
class ReportPresets {
public:
    // The options a set holds, as they are given on a command line.
    static const QStringList &filterOptions();

    // Saves the filters given on the line under the name, replacing a set of
    // that name; raises CommandError::usage for a name that is no plain word.
    static void save(const QString &name, const CommandLine &line);
    // The set's filters that `given` does not name, as arguments to put
    // before it; raises CommandError::usage for an unknown set.
    static QStringList arguments(const QString &name, const CommandLine &given);
};

} // namespace korva::host
