#pragma once
#include "report/SavedFilters.h"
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
    // The filters given on the line, as a set holds them.
    static report::FilterValues values(const CommandLine &line);
    // Saves the filters given on the line under the name, replacing a set of
    // that name; raises CommandError::usage for a name that is no plain word.
    static void save(const QString &name, const CommandLine &line);
    // The set's filters that `given` does not name; raises CommandError::usage
    // for an unknown set.
    static report::FilterValues load(const QString &name, const CommandLine &given);
    // The filters as arguments to put before the line's own. A value not
    // written as its filter takes it is left out: it cannot be given, and the
    // check of the set (report::checkSavedFilters) names it.
    static QStringList arguments(const report::FilterValues &values);
};

} // namespace korva::host
