#pragma once
// The production pallet report's filters, each described once: its name
// (korva-host's option and the key in a saved set), the kind of value it takes,
// and the panel's caption, controls and lookup. The
// command line's options and their reading, the saved sets and the window's
// panel and handlers are all made from these rows.
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <functional>
#include <utility>

namespace korva::report {

// The code filters, top to bottom.
enum class CodeFilter { Camara, Pallet, Endereco, OrdemProducao, Produto, Mix, Destino, Etiqueta };
constexpr std::size_t kCodeFilterCount = 8;
// The date filters, top to bottom.
enum class DateFilter { Producao, Alocacao, Abate };
constexpr std::size_t kDateFilterCount = 3;

// The lookup dialog's "Iniciado" and "Contendo" operators.
constexpr int kLookupIniciado = 1;
constexpr int kLookupContendo = 3;

// What a filter's value is, which decides how it is given, checked, saved and shown.
enum class FilterKind {
    Company,   // a company of the window's list (0: every company)
    Number,    // a code of whole numbers of at most ten digits, as the fields show it
    Text,      // a code typed into a text field: printable characters, not all invisible
    DateRange, // two dates, dd/mm/yyyy
    Choice,    // one of the row's choices; the first is the default
    Flag,      // given or not; a saved set holds it as "true"
};

struct PalletFilterValues;

// One filter. Fields a kind does not use keep their defaults.
struct FilterRow {
    QString option;             // korva-host's option and the key in a saved set
    const char *help = nullptr; // korva-host's words for the option (English, in its catalog)
    FilterKind kind;
    const char *valueName = nullptr; // the option's value in the usage ("N", "CODE")
    QStringList choices = {};        // a choice's words
    QString caption = {};            // the panel's caption, which a warning names the filter by
    QString control = {};            // the panel's control: a row's check box, a list, a flag's box
    int y = 0;                       // the row's position (the window's pixels, tool bar included)

    // A code row: its field, lookup button and description label.
    CodeFilter code = CodeFilter::Camara;
    int checkBoxWidth = 121;
    QString field = {};
    bool numeric = false;                // a numeric edit; otherwise a text edit
    QString lookupButton = {};           // empty: the row has no lookup
    QString label = {};                  // empty: the row has no description
    QString neutralLabel = {};           // the label when the code is neutral
    bool f3 = false;                     // F3 in the field clicks the lookup button
    bool focusFieldBeforeLookup = false; // the button moves the focus into the field first
    int lookupOperator = 0;              // the lookup dialog's default operator
    bool lookupIntoText = false;         // the chosen code goes into the field's text, not its value
    // The statement the lookup button sends, with the other filters' conditions.
    QString (*lookupStatement)(const PalletFilterValues &) = nullptr;

    // A date row: its two editors.
    DateFilter date = DateFilter::Producao;
    QString ini = {}, fim = {};

    // A flag: the panel's option it sets, and whether giving it clears the
    // option rather than setting it ("sem-data-embalagem").
    bool PalletFilterValues::*flag = nullptr;
    bool clears = false;

    bool isCode() const { return !field.isEmpty(); }
    bool isDate() const { return kind == FilterKind::DateRange; }
};

constexpr std::size_t kFilterCount = 16;

// Every filter, in the panel's order.
const std::array<FilterRow, kFilterCount> &filterRows();
// The row of a name; null for a name that is no filter's.
const FilterRow *findFilterRow(const QString &option);
// The code rows and the date rows, in the panel's order.
const std::array<std::reference_wrapper<const FilterRow>, kCodeFilterCount> &codeFilterRows();
const std::array<std::reference_wrapper<const FilterRow>, kDateFilterCount> &dateFilterRows();
inline const FilterRow &row(CodeFilter f)
{
    return codeFilterRows()[std::size_t(f)];
}
inline const FilterRow &row(DateFilter f)
{
    return dateFilterRows()[std::size_t(f)];
}

} // namespace korva::report
