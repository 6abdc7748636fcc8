#include "report/SavedFilterCheck.h"
#include "report/PalletFilters.h"

namespace korva::report {

namespace {

// The neutral code ("all") names nothing to look up; the mix has none, as its
// field is emptied rather than set to 0.
bool isNeutral(const CodeFilterRow &row, const QString &code)
{
    if (row.filter == CodeFilter::Mix) return false;
    return row.numeric ? code.toDouble() == 0 : code == neutralCode();
}

} // namespace

bool SavedFilterCheck::applies(const QString &option) const
{
    for (const Missing &m : missing)
        if (m.option == option) return false;
    return true;
}

QString SavedFilterCheck::missingAsOptions() const
{
    QStringList out;
    for (const Missing &m : missing) out << QStringLiteral("--%1 %2").arg(m.option, m.value);
    return out.join(QStringLiteral(", "));
}

SavedFilterCheck checkSavedFilters(const FilterValues &values, const QStringList &options)
{
    SavedFilterCheck check;
    const auto checked = [&](const QString &option) {
        return values.contains(option) && (options.isEmpty() || options.contains(option));
    };
    const auto leaveOut = [&](const QString &option) {
        check.missing << SavedFilterCheck::Missing{option, values.value(option)};
    };

    const QString empresa = QStringLiteral("empresa");
    if (checked(empresa)) {
        const QString code = values.value(empresa);
        if (!SavedFilters::isWellFormed(empresa, code) || !PalletFilterChecks::companyListed(code.toDouble()))
            leaveOut(empresa);
    }

    // The chamber an address is looked for in: the one chosen, unless it is
    // left out (the chamber row comes first).
    double camara = 0;
    for (const CodeFilterRow &r : codeFilterRows()) {
        const QString code = values.value(r.option);
        if (!checked(r.option)) {
            if (r.filter == CodeFilter::Camara && SavedFilters::isWellFormed(r.option, code)) camara = code.toDouble();
            continue;
        }
        if (!SavedFilters::isWellFormed(r.option, code)) {
            leaveOut(r.option);
            continue;
        }
        if (r.label.isEmpty()) continue; // a label is typed, not looked up
        if (isNeutral(r, code)) {
            check.descriptions.insert(r.option, r.neutralLabel);
            continue;
        }
        const QString description =
            PalletFilterChecks::describe(r.filter, code, r.filter == CodeFilter::Endereco ? camara : 0);
        if (description.isEmpty()) {
            leaveOut(r.option);
            continue;
        }
        check.descriptions.insert(r.option, description);
        if (r.filter == CodeFilter::Camara) camara = code.toDouble();
    }

    QStringList rest;
    for (const DateFilterRow &r : dateFilterRows()) rest << r.option;
    rest << QStringLiteral("tipo-data");
    for (const QString &option : rest)
        if (checked(option) && !SavedFilters::isWellFormed(option, values.value(option))) leaveOut(option);
    return check;
}

} // namespace korva::report
