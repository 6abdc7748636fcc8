/*
 * Tests a filter set against its written form and the session's database, then carries sets into
 * panel values and back. The three conversions walk filterRows(), so the row's kind decides how
 * each value is tested, applied or written out. checkSavedFilters comes first: its missing list
 * tells applySavedFilters what to pass over, and its descriptions supply the labels, so both calls
 * must be given the same values. asSavedFilters needs no check, since it starts from the panel's
 * values and keeps just the filters that narrow the report.
 */
#include "report/SavedFilterCheck.h"
#include "report/PalletFilters.h"
#include <QDate>

namespace korva::report {

namespace {

// The neutral code ("all") names nothing to look up; the mix has none, as its
// field is emptied rather than set to 0.
bool isNeutral(const FilterRow &row, const QString &code)
{
    if (row.code == CodeFilter::Mix) return false;
    // Numeric codes compare by value, so "000" is as neutral as "0"; text codes must equal the
    // neutral code exactly.
    return row.numeric ? code.toDouble() == 0 : code == neutralCode();
}

} // namespace

// True also for a filter that was not checked or is not in the set at all, so a caller must test
// its presence separately.
bool SavedFilterCheck::applies(const QString &option) const
{
    for (const Missing &m : missing)
        if (m.option == option) return false;
    return true;
}

QString SavedFilterCheck::missingAsOptions() const
{
    QStringList out;
    // The two-argument arg() fills both places in one pass, so a "%1" inside a value is not taken
    // for a place to fill.
    for (const Missing &m : missing) out << QStringLiteral("--%1 %2").arg(m.option, m.value);
    return out.join(QStringLiteral(", "));
}

SavedFilterCheck checkSavedFilters(const FilterValues &values, const QStringList &options)
{
    SavedFilterCheck check;
    // A filter absent from the set is not checked, even when named in options, and so is not
    // reported as missing.
    const auto checked = [&](const QString &option) {
        return values.contains(option) && (options.isEmpty() || options.contains(option));
    };
    const auto leaveOut = [&](const QString &option) {
        check.missing << SavedFilterCheck::Missing{option, values.value(option)};
    };

    // The chamber an address is looked for in: the one chosen, unless it is
    // left out (the chamber row comes first).
    double camara = 0;
    for (const FilterRow &r : filterRows()) {
        const QString code = values.value(r.option);
        if (r.kind == FilterKind::Company) {
            if (checked(r.option)
                && (!SavedFilters::isWellFormed(r.option, code) || !PalletFilterChecks::companyListed(code.toDouble())))
                leaveOut(r.option);
            continue;
        }
        if (!r.isCode()) continue;
        if (!checked(r.option)) {
            // A chamber outside the filters to check still serves as context, taken as written
            // without a lookup. With just the address named in options and "camara" at "12", the
            // address is looked for in chamber 12; an absent or malformed chamber leaves 0.
            if (r.code == CodeFilter::Camara && SavedFilters::isWellFormed(r.option, code)) camara = code.toDouble();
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
            PalletFilterChecks::describe(r.code, code, r.code == CodeFilter::Endereco ? camara : 0);
        if (description.isEmpty()) {
            leaveOut(r.option);
            continue;
        }
        check.descriptions.insert(r.option, description);
        // Set only once the chamber has been found, so an address after a missing chamber is
        // looked up with 0.
        if (r.code == CodeFilter::Camara) camara = code.toDouble();
    }

    // The date ranges, then the date type.
    for (const FilterKind kind : {FilterKind::DateRange, FilterKind::Choice})
        for (const FilterRow &r : filterRows())
            if (r.kind == kind && checked(r.option) && !SavedFilters::isWellFormed(r.option, values.value(r.option)))
                leaveOut(r.option);
    return check;
}

} // namespace korva::report

namespace korva::report {

PalletFilterValues applySavedFilters(const FilterValues &values, const SavedFilterCheck &check, PalletFilterValues base)
{
    const auto applies = [&](const FilterRow &r) { return values.contains(r.option) && check.applies(r.option); };
    // Text that is no real date, including the empty string value() returns for an absent part,
    // becomes an empty end of the range rather than an invalid date.
    const auto dateOf = [](const QString &text) -> std::optional<DateTime> {
        const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) return std::nullopt;
        return DateTime::fromQDate(d);
    };
    for (const FilterRow &r : filterRows()) {
        const QString value = values.value(r.option);
        switch (r.kind) {
        case FilterKind::Company:
            if (applies(r)) base.empresa = Variant::fromDouble(value.toDouble());
            break;
        case FilterKind::Number:
        case FilterKind::Text:
            if (!applies(r)) break;
            base.setTicked(r.code, true);
            base.setText(r.code, value);
            base.code(r.code).description = check.descriptions.value(r.option);
            break;
        case FilterKind::DateRange: {
            if (!applies(r)) break;
            const QStringList range = value.split(u' ', Qt::SkipEmptyParts);
            base.date(r.date) = {true, dateOf(range.value(0)), dateOf(range.value(1))};
            break;
        }
        case FilterKind::Choice: break; // the date type, once the production date is known
        // Flags are written over base whether given or not. For a flag that clears, being given
        // makes the field false and being absent makes it true; for the others it is the reverse.
        case FilterKind::Flag: base.*r.flag = values.contains(r.option) != r.clears; break;
        }
    }
    // The date type goes with the production date alone.
    const FilterRow &type = *findFilterRow(QStringLiteral("tipo-data"));
    // Reads the production date's tick after the loop has settled it. With that date ticked, the
    // second choice gives true and the first gives false.
    base.tipoEmbalagem =
        base.date(DateFilter::Producao).ticked && applies(type) && values.value(type.option) == type.choices.value(1);
    return base;
}

FilterValues asSavedFilters(const PalletFilterValues &values)
{
    FilterValues out;
    for (const FilterRow &r : filterRows()) {
        switch (r.kind) {
        case FilterKind::Company:
            // Format 'f' with no decimals keeps plain digits: the default format would write
            // 1234567 as "1.23457e+06", which isWellFormed refuses.
            if (!values.empresa.isNullOrEmpty())
                out.insert(r.option, QString::number(values.empresa.toDouble(), 'f', 0));
            break;
        case FilterKind::Number:
        case FilterKind::Text: {
            const PalletFilterValues::Code &c = values.code(r.code);
            if (!c.ticked) break;
            const QString code = r.numeric ? QString::number(c.number, 'f', 0) : c.text.trimmed();
            if (!code.isEmpty() && code != neutralCode()) out.insert(r.option, code);
            break;
        }
        case FilterKind::DateRange: {
            const PalletFilterValues::Dates &d = values.date(r.date);
            if (!d.ticked || !d.ini || !d.fim) break;
            const auto text = [](const DateTime &t) {
                return t.toQDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
            };
            // A single space joins the dates because both the check and applySavedFilters split
            // the range on it.
            out.insert(r.option, text(*d.ini) + u' ' + text(*d.fim));
            break;
        }
        case FilterKind::Choice: break; // the date type, once the production date is known
        case FilterKind::Flag:
            // Inverse of the flag rule in applySavedFilters: a field equal to clears is what an
            // absent flag restores, so just the other state is stored.
            if (values.*r.flag != r.clears) out.insert(r.option, QStringLiteral("true"));
            break;
        }
    }
    // The row table must hold "tipo-data", as the pointer is dereferenced untested. This comes
    // after the loop because out then tells whether the production range was kept; a range ticked
    // with one date missing drops the date type too.
    const FilterRow &type = *findFilterRow(QStringLiteral("tipo-data"));
    if (out.contains(row(DateFilter::Producao).option) && values.tipoEmbalagem)
        out.insert(type.option, type.choices.value(1));
    return out;
}

} // namespace korva::report
