#pragma once
#include "report/PalletFilters.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <array>

namespace korva {
class TNumEdit;
}
namespace korva::db {
class DataSource;
}
namespace korva::ui {
class DateEdit;
class DBLookupComboBox;
class Form;
class RadioGroup;
class SpeedButton;
} // namespace korva::ui

namespace korva::report {

// The report window's filter panel: its controls, built from the filter rows
// (FilterRows.h) at the window's positions, and what each row does when its
// box is clicked, its field is left, F3 is pressed or its lookup is chosen.
// The values it shows are read and written as a PalletFilterValues.
class PalletFilterPanel {
public:
    struct CodeControls {
        const FilterRow *row;
        QCheckBox *box;
        QLineEdit *field;
        TNumEdit *number; // the field, when it takes a number
        ui::SpeedButton *button;
        QLabel *label;
    };
    struct DateControls {
        const FilterRow *row;
        QCheckBox *box;
        ui::DateEdit *ini, *fim;
    };

    // Builds the controls into the form's area; the company list is fed by the source.
    PalletFilterPanel(ui::Form &form, QWidget *area, db::DataSource *companies);
    PalletFilterPanel(const PalletFilterPanel &) = delete;
    PalletFilterPanel &operator=(const PalletFilterPanel &) = delete;

    const CodeControls &code(CodeFilter f) const { return m_codes[std::size_t(f)]; }
    const DateControls &date(DateFilter f) const { return m_dates[std::size_t(f)]; }
    const std::array<CodeControls, kCodeFilterCount> &codes() const { return m_codes; }
    const std::array<DateControls, kDateFilterCount> &dates() const { return m_dates; }

    QLabel *companyCaption;
    ui::DBLookupComboBox *company;
    ui::RadioGroup *tipoData;
    QCheckBox *exibirDataEmbalagem, *validaPalletizacao;
    ui::RadioGroup *tipoImpressao;

    // The company, the code filters and the options as the panel shows them
    // (dates are not read).
    PalletFilterValues codeValues() const;
    // Every filter as the panel shows them, for a run. A date that is no date
    // raises its conversion error; the dates after the first missing one of a
    // ticked filter are not read.
    PalletFilterValues values() const;
    // Shows a code filter's code and description.
    void showCode(CodeFilter f, const PalletFilterValues::Code &c);
    // Shows every filter as given, ticking and unticking the boxes as a user
    // would (the boxes' handlers run), without any exit check.
    void show(const PalletFilterValues &values);

    // Connects each row's controls to the handlers below, and the options'
    // boxes; the form is the handlers' context.
    void connectHandlers();

    // A code box ticked or unticked: its row enabled or disabled, and put back
    // to neutral when unticked.
    void codeBoxClicked(CodeFilter f);
    void dateBoxClicked(DateFilter f);
    // The exit check of a code field (PalletFilterChecks::leave): its warning
    // shown, the field and label updated; an unknown destination keeps the
    // focus and raises EAbort.
    void leave(CodeFilter f);
    // F3 clicks the row's lookup button when that is enabled.
    void f3(CodeFilter f, int &key);
    // Opens the lookup dialog with the row's statement; a chosen code goes into
    // the field, whose exit check then runs with the button as sender.
    void lookup(CodeFilter f);

private:
    void build(QWidget *area, db::DataSource *companies);

    ui::Form &m_form;
    std::array<CodeControls, kCodeFilterCount> m_codes{};
    std::array<DateControls, kDateFilterCount> m_dates{};
};

} // namespace korva::report
