#pragma once
// The production pallet report's filters apart from any widget: their values
// as a report run reads them (the rows that describe them: FilterRows.h), and
// the checks made when a code is typed and before a run. The window and `korva-host report` both
// fill a PalletFilterValues and run the same checks on it.
#include "core/DateTime.h"
#include "core/Variant.h"
#include "report/FilterRows.h"
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace korva::report {

// The neutral code, "all": 0 in every field.
inline QString neutralCode()
{
    return QStringLiteral("0");
}

// The panel's filters as values. A code filter takes part in a run through its
// code alone (unticking puts it back to neutral); the mix filter also through
// whether it is ticked.
struct PalletFilterValues {
    struct Code {
        bool ticked = false;
        QString text = neutralCode(); // as the field shows it
        double number = 0;            // a numeric field's value, 0 when empty
        QString description;          // the label's caption
    };
    struct Dates {
        bool ticked = false;
        std::optional<DateTime> ini, fim;
    };

    PalletFilterValues(); // every filter neutral, the labels as at creation

    Variant empresa = Variant::fromDouble(0); // the company list's key; 0: every company
    std::array<Code, kCodeFilterCount> codes;
    std::array<Dates, kDateFilterCount> dates;
    bool tipoEmbalagem = false; // the date filter reads the packing date
    bool exibirDataEmbalagem = true;
    bool validaPalletizacao = false;
    bool sintetico = false;

    Code &code(CodeFilter f) { return codes[std::size_t(f)]; }
    const Code &code(CodeFilter f) const { return codes[std::size_t(f)]; }
    Dates &date(DateFilter f) { return dates[std::size_t(f)]; }
    const Dates &date(DateFilter f) const { return dates[std::size_t(f)]; }
    bool empresaChosen() const { return !empresa.isNullOrEmpty() && empresa.toDouble() != 0; }

    // Ticks or unticks a code filter as its check box does: unticking puts the
    // code back to neutral (see PalletFilterChecks::leave for the mix and the
    // destination, whose exit check also runs).
    void setTicked(CodeFilter f, bool ticked);
    // Sets a code as typed into its field.
    void setText(CodeFilter f, const QString &text);
};

// What leaving a code field decided: the values have been updated; a warning
// to show, and whether the field keeps the focus and the action under way stops.
struct LeaveResult {
    QString warning;
    bool stop = false;
};

// A date filter that cannot run: its warning and the editor to put the focus in.
struct DateProblem {
    DateFilter filter;
    bool atStart; // the start date's editor, else the end date's
    QString warning;
};

// The company list of the panel: "<Todas>" (code 0) and the companies the
// session may see, each as its code and name.
const QStringList &companyListText();

// The checks of the filter panel, on the server where they look a code up.
namespace PalletFilterChecks {

// The exit check of a code field: blank texts become "0" where the field
// does that, and the description is looked up; an unknown mix empties the
// field with a warning, an unknown destination clears it with a warning and
// stops. A server error propagates.
LeaveResult leave(CodeFilter f, PalletFilterValues &values);
// The description of a code as its label shows it, looked up on the server;
// empty when the code does not exist. The address is looked for in the
// chamber given (0: any chamber).
QString describe(CodeFilter f, const QString &code, double camara = 0);
// A ticked date filter needs both dates, the first not after the second.
std::optional<DateProblem> dates(const PalletFilterValues &values);
// Whether the company is in the window's company list ("<Todas>" and the
// companies the session may see).
bool companyListed(double codigoEmpresa);

} // namespace PalletFilterChecks

} // namespace korva::report
