#pragma once
// One set of rules for a saved filter set wherever it is applied: the window
// leaves out what fails them with one warning, an unattended run stops. And
// the one way between a set and the panel's values, both directions.
#include "report/PalletFilters.h"
#include "report/SavedFilters.h"
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace korva::report {

// What of a saved set can no longer be applied, and the descriptions of the
// codes that can, as their labels show them.
struct SavedFilterCheck {
    struct Missing {
        QString option; // the filter's name in the set ("camara")
        QString value;  // as the set holds it
        bool operator==(const Missing &) const = default;
    };
    QList<Missing> missing; // in the panel's order
    QMap<QString, QString> descriptions;

    bool applies(const QString &option) const;
    // "--camara 99, --produto 1001": the filters left out as options of korva-host.
    QString missingAsOptions() const;
};

// Checks the filters of `values` named in `options` (every filter of `values`
// when empty) on the session's database: a code must be written as its field
// takes it and name something that still exists (a company the session is
// permitted, a chamber, a pallet, an address in the chamber chosen, a
// production order, a product, a mix, a destination some sales order goes
// to); a date range must be two real dates, dd/mm/yyyy; the date type
// "producao" or "embalagem". The other filters of `values` give the context
// (the chamber an address is looked for in). A label is any text typed and
// is not looked up. A server error propagates.
SavedFilterCheck checkSavedFilters(const FilterValues &values, const QStringList &options = {});

// A saved set (or the filters of korva-host's line, by the same names) as
// the panel's values: over `base`, each code that the check lets through
// ticked, typed into its field and described as the check found it, each date
// range ticked with its dates, the date type (with the production date only)
// and the flags as given. What the check left out stays as in `base`.
PalletFilterValues applySavedFilters(const FilterValues &values, const SavedFilterCheck &check,
                                     PalletFilterValues base);
// The other way: the filters as a set holds them. A code filter counts when
// ticked with a code other than neutral, a date range when ticked with both
// dates, the date type with the production date only; the company always.
FilterValues asSavedFilters(const PalletFilterValues &values);

} // namespace korva::report
