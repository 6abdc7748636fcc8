/*
 * Creates the filter controls from the filter rows and wires them up, so that the widgets hold the
 * current filters and a PalletFilterValues is only a snapshot of them. Unticking a code box and
 * leaving a code field take the same path: read a snapshot with codeValues, let PalletFilterValues
 * or PalletFilterChecks change it, then write back just the row concerned. The constructor creates
 * the controls, and they react to nothing until connectHandlers has run. From then on a box
 * changed by code runs its handler too, so show has to set each box before the values that belong
 * to it.
 */
#include "report/PalletFilterPanel.h"
#include "controls/NumEdit.h"
#include "core/Exceptions.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "ui/Application.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/DialogService.h"
#include "ui/Focus.h"
#include "ui/Form.h"
#include "ui/Look.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"

namespace korva::report {

namespace {

// Height of the base window's tool-bar strip: the rows' positions are the
// window's, their controls live in the client area below the strip.
constexpr int kToolBarHeight = 37;

// The columns of a row.
constexpr int kBoxLeft = 20, kFieldLeft = 142, kButtonLeft = 224, kLabelLeft = 248;
// The widths share a right edge at 566: the label ends at 248 + 318, the company list at 142 + 424
// and the option boxes at 20 + 546. The first date ends at 142 + 105 = 247, just short of the
// second at 255.
constexpr int kFieldWidth = 81, kLabelWidth = 318, kDateWidth = 105, kSecondDateLeft = 255;

void place(QWidget *w, int x, int y, int width, int height)
{
    // A row at window position 100 lands at 63 in the client area.
    w->setGeometry(x, y - kToolBarHeight, width, height);
}

QCheckBox *checkBox(QWidget *area, const QString &name, const QString &caption, int y, int width)
{
    auto *b = new QCheckBox(caption, area);
    b->setObjectName(name);
    // The box is 17 high beside fields of 21, so 2 pixels down centres it; the 13-high description
    // labels go 4 down for the same reason.
    place(b, kBoxLeft, y + 2, width, 17);
    ui::fitText(b);
    return b;
}

ui::DateEdit *dateEdit(QWidget *area, const QString &name, int x, int y)
{
    auto *d = new ui::DateEdit(name, area);
    // Matches the unticked box the row starts with; dateBoxClicked enables it.
    d->setEnabled(false);
    place(d, x, y, kDateWidth, 21);
    return d;
}

} // namespace

PalletFilterPanel::PalletFilterPanel(ui::Form &form, QWidget *area, db::DataSource *companies) : m_form(form)
{
    build(area, companies);
}

void PalletFilterPanel::build(QWidget *area, db::DataSource *companies)
{
    // findFilterRow gives null for an unknown name and the result is used unchecked here and
    // below, so renaming an option in the rows means renaming it here too.
    const FilterRow &companyRow = *findFilterRow(QStringLiteral("empresa"));
    companyCaption = new QLabel(companyRow.caption, area);
    companyCaption->setObjectName(QStringLiteral("Label1"));
    place(companyCaption, kBoxLeft, companyRow.y + 3, 100, 13);
    company = new ui::DBLookupComboBox(companyRow.control, area);
    company->keyField = QStringLiteral("CODIGO_EMPRESA");
    company->listField = QStringLiteral("RAZAO_SOCIAL");
    company->setListSource(companies);
    place(company, kFieldLeft, companyRow.y, 424, 21);
    // Collects the focusable controls in the order they are created; the loop at the end links
    // each one to the next. A control added to the panel must be put in this list at its place.
    QList<QWidget *> tabOrder{company};

    const QIcon glyph = ui::lookupGlyph();
    for (const FilterRow &r : codeFilterRows()) {
        // The enum value is the index, so CodeFilter must keep counting from 0 without gaps. The
        // array starts zeroed, which leaves number, button and label null for rows that have none.
        CodeControls &c = m_codes[std::size_t(r.code)];
        // The pointer is kept as long as the panel, and it points at the table's own row, not at a
        // copy, so the table must outlive the panel.
        c.row = &r;
        c.box = checkBox(area, r.control, r.caption, r.y, r.checkBoxWidth);
        if (r.numeric) {
            c.number = new TNumEdit(area);
            c.number->setDecimals(0);
            c.number->setShowSeparator(false);
            c.number->setAlignment(taRightJustify);
            c.number->setValue(0);
            // number and field are the same widget: number gives access to the value, field to the
            // text and the enabled state.
            c.field = c.number;
        } else {
            c.field = new QLineEdit(neutralCode(), area);
        }
        c.field->setObjectName(r.field);
        // The field, button and label start disabled because the box starts unticked;
        // codeBoxClicked keeps them in step afterwards.
        c.field->setEnabled(false);
        place(c.field, kFieldLeft, r.y, kFieldWidth, 21);
        if (!r.lookupButton.isEmpty()) {
            c.button = new ui::SpeedButton(r.lookupButton, area);
            c.button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            c.button->setIcon(glyph);
            c.button->setEnabled(false);
            place(c.button, kButtonLeft, r.y, 21, 21);
        }
        if (!r.label.isEmpty()) {
            c.label = new QLabel(r.neutralLabel, area);
            c.label->setObjectName(r.label);
            c.label->setFont(ui::msSansSerif(11, true));
            ui::setNavy(c.label);
            c.label->setEnabled(false);
            place(c.label, kLabelLeft, r.y + 4, kLabelWidth, 13);
        }
        tabOrder << c.box << c.field; // lookup buttons never take the focus
    }

    for (const FilterRow &r : dateFilterRows()) {
        DateControls &d = m_dates[std::size_t(r.date)];
        d.row = &r;
        d.box = checkBox(area, r.control, r.caption, r.y, r.checkBoxWidth);
        d.ini = dateEdit(area, r.ini, kFieldLeft, r.y);
        d.fim = dateEdit(area, r.fim, kSecondDateLeft, r.y);
        tabOrder << d.box << d.ini << d.fim;
        // Only the production date has the choice between production and packing date, so tipoData
        // is created in this pass and the other methods rely on it existing.
        if (r.date != DateFilter::Producao) continue;
        const FilterRow &type = *findFilterRow(QStringLiteral("tipo-data"));
        tipoData = new ui::RadioGroup(type.control, type.caption,
                                      {QStringLiteral("Produção"), QStringLiteral("Embalagem")}, 2, area);
        tipoData->setItemIndex(0);
        tipoData->setEnabled(false);
        tipoData->setToolTip(QStringLiteral("Produção - Data de Produção impressa na etiqueta; Embalagem - Data da "
                                            "movimentação que a embalagem foi gerada"));
        place(tipoData, 364, type.y, 202, 38);
        tabOrder << tipoData->button(0) << tipoData->button(1);
    }

    const FilterRow &exibir = *findFilterRow(QStringLiteral("sem-data-embalagem"));
    exibirDataEmbalagem = checkBox(area, exibir.control, exibir.caption, exibir.y, 300);
    // No handler is connected yet, so this sets the default without running one.
    exibirDataEmbalagem->setChecked(true);
    const FilterRow &valida = *findFilterRow(QStringLiteral("valida-palletizacao"));
    validaPalletizacao = checkBox(area, valida.control, valida.caption, valida.y, 546);
    const FilterRow &sintetico = *findFilterRow(QStringLiteral("sintetico"));
    tipoImpressao = new ui::RadioGroup(sintetico.control, sintetico.caption,
                                       {QStringLiteral("Analítico"), QStringLiteral("Sintético")}, 2, area);
    tipoImpressao->setItemIndex(0);
    place(tipoImpressao, kBoxLeft, sintetico.y, 546, 40);
    tabOrder << exibirDataEmbalagem << validaPalletizacao << tipoImpressao->button(0) << tipoImpressao->button(1);

    // Tab order: the rows top to bottom.
    for (int i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

PalletFilterValues PalletFilterPanel::codeValues() const
{
    PalletFilterValues v;
    v.empresa = company->keyValue();
    for (const CodeControls &c : m_codes) {
        PalletFilterValues::Code &code = v.code(c.row->code);
        code.ticked = c.box->isChecked();
        code.text = c.field->text();
        // A text row has no numeric edit and always gives 0 here; its code is only in text.
        code.number = c.number ? c.number->Value() : 0;
        // The description is read back from the label, so a check that leaves it alone, as the
        // mix's does while unticked, writes back the words already shown.
        code.description = c.label ? c.label->text() : QString();
    }
    v.tipoEmbalagem = tipoData->ItemIndex() == 1;
    v.exibirDataEmbalagem = exibirDataEmbalagem->isChecked();
    v.validaPalletizacao = validaPalletizacao->isChecked();
    v.sintetico = tipoImpressao->ItemIndex() == 1;
    return v;
}

PalletFilterValues PalletFilterPanel::values() const
{
    PalletFilterValues v = codeValues();
    // With the production row ticked and its end date empty, the allocation and slaughter rows
    // keep their default values. PalletFilterChecks::dates goes through the rows in the same order
    // and returns at the first missing date, so it does not reach the unread ones.
    for (const DateControls &d : m_dates) {
        PalletFilterValues::Dates &dates = v.date(d.row->date);
        dates.ticked = d.box->isChecked();
        if (!dates.ticked) continue;
        dates.ini = d.ini->date();
        if (!dates.ini) break; // the run stops at this one: the later dates are not read
        dates.fim = d.fim->date();
        if (!dates.fim) break;
    }
    return v;
}

void PalletFilterPanel::showCode(CodeFilter f, const PalletFilterValues::Code &c)
{
    const CodeControls &controls = code(f);
    // For a numeric edit the neutral code is set as the value 0; any other text, an empty one
    // included, goes in as text.
    if (controls.number && c.text == neutralCode()) controls.number->setValue(0);
    else controls.field->setText(c.text);
    if (controls.label) controls.label->setText(c.description);
}

void PalletFilterPanel::show(const PalletFilterValues &values)
{
    company->setKeyValue(values.empresa);
    for (const CodeControls &c : m_codes) {
        const PalletFilterValues::Code &code = values.code(c.row->code);
        // The box comes first: unticking it runs codeBoxClicked, which puts the row back to
        // neutral and would wipe a code or description written earlier.
        c.box->setChecked(code.ticked);
        if (c.number) c.number->setValue(code.number);
        else c.field->setText(code.text);
        if (c.label) c.label->setText(code.description);
    }
    for (const DateControls &d : m_dates) {
        const PalletFilterValues::Dates &dates = values.date(d.row->date);
        d.box->setChecked(dates.ticked);
        d.ini->setDate(dates.ini);
        d.fim->setDate(dates.fim);
    }
    // Must follow the boxes, because dateBoxClicked puts the choice back to the first item. For a
    // set with the production date ticked and tipoEmbalagem true, ticking the box selects item 0
    // and this line then selects item 1.
    if (values.date(DateFilter::Producao).ticked) tipoData->setItemIndex(values.tipoEmbalagem ? 1 : 0);
    exibirDataEmbalagem->setChecked(values.exibirDataEmbalagem);
    validaPalletizacao->setChecked(values.validaPalletizacao);
    tipoImpressao->setItemIndex(values.sintetico ? 1 : 0);
}

void PalletFilterPanel::connectHandlers()
{
    // A check box's handler runs whenever its state changes, by the user's
    // click or by code, through the application's guard.
    const auto onToggled = [this](QCheckBox *box, auto handler) {
        // With the form as context, Qt drops the connections when the form is destroyed. The
        // handlers hold this panel's address, so the panel must live as long as they can still
        // run.
        QObject::connect(box, &QCheckBox::toggled, &m_form, [handler] { ui::guarded(handler); });
    };
    for (const CodeControls &c : m_codes) {
        // Copied so that each handler captures its own filter by value and does not depend on the
        // loop variable.
        const CodeFilter f = c.row->code;
        onToggled(c.box, [this, f] { codeBoxClicked(f); });
        ui::events(c.field).OnExit = [this, f](QObject *) { leave(f); };
        if (c.row->f3)
            ui::events(c.field).OnKeyDown = [this, f](QObject *, int &key, Qt::KeyboardModifiers) { f3(f, key); };
        if (c.button) c.button->OnClick = [this, f](QObject *) { lookup(f); };
    }
    for (const DateControls &d : m_dates) {
        const DateFilter f = d.row->date;
        onToggled(d.box, [this, f] { dateBoxClicked(f); });
    }
    // The options' boxes run the allocation row's handler, as the system's
    // window has them do; their state is only read when the report runs.
    for (QCheckBox *option : {exibirDataEmbalagem, validaPalletizacao})
        onToggled(option, [this] { dateBoxClicked(DateFilter::Alocacao); });
}

void PalletFilterPanel::codeBoxClicked(CodeFilter f)
{
    const CodeControls &c = code(f);
    const bool on = c.box->isChecked();
    c.field->setEnabled(on);
    // The label stays until the report reads it: its filter is only the code.
    if (f == CodeFilter::Etiqueta) {
        if (!on) c.field->setText(neutralCode());
        return;
    }
    // Every row other than Etiqueta needs a lookup button and a description label, as both are
    // used here without a null check.
    c.button->setEnabled(on);
    c.label->setEnabled(on);
    if (on) return;
    // The box is already unticked in this snapshot; setTicked is called for its reset of the code
    // and description. Only this row is written back, so the other fields stay as typed.
    PalletFilterValues v = codeValues();
    v.setTicked(f, false);
    showCode(f, v.code(f));
}

void PalletFilterPanel::dateBoxClicked(DateFilter f)
{
    const DateControls &d = date(f);
    const bool on = d.box->isChecked();
    d.ini->setEnabled(on);
    d.fim->setEnabled(on);
    if (f != DateFilter::Producao) return; // the dates stay when unticked
    tipoData->setEnabled(on);
    // Runs on ticking as well as unticking, so the choice always starts again from the production
    // date.
    tipoData->setItemIndex(0);
}

void PalletFilterPanel::leave(CodeFilter f)
{
    PalletFilterValues v = codeValues();
    // The check changes only the snapshot v; the widgets still show what was typed until the lines
    // below copy the result over.
    const LeaveResult result = PalletFilterChecks::leave(f, v);
    if (!result.warning.isEmpty()) ui::DialogService::instance().warning(result.warning, &m_form);
    const CodeControls &c = code(f);
    // The text is written only when the check changed it, so a code that was accepted stays in the
    // field as the user typed it.
    if (c.field->text() != v.code(f).text) {
        if (v.code(f).text.isEmpty()) c.field->clear();
        else c.field->setText(v.code(f).text);
    }
    if (c.label) c.label->setText(v.code(f).description);
    if (!result.stop) return;
    // Has to come before the throw, which ends the method.
    c.field->setFocus(Qt::OtherFocusReason);
    throw EAbort(); // stops the action under way (a Visualiza click included)
}

void PalletFilterPanel::f3(CodeFilter f, int &key)
{
    const CodeControls &c = code(f);
    // The button is enabled only while the row's box is ticked, so F3 does nothing on an unticked
    // row.
    if (key == Qt::Key_F3 && c.button && c.button->isEnabled()) c.button->Click();
}

void PalletFilterPanel::lookup(CodeFilter f)
{
    const CodeControls &c = code(f);
    if (c.row->focusFieldBeforeLookup) m_form.setActiveControl(c.field);
    if (!lookup::F_PesquisaGlobal5) throw korva::Exception(QStringLiteral("O diálogo de pesquisa não foi criado."));
    // The statement is built from the panel's state at this moment, so the other code filters can
    // narrow the list; the dates are not part of codeValues.
    const Variant chosen = lookup::F_PesquisaGlobal5->Open(c.row->lookupStatement(codeValues()), 1, 2,
                                                           c.row->lookupOperator, lookup::pgWordSearch, QString());
    // Closing the dialog without a choice leaves the field and its description as they were.
    if (chosen.isNullOrEmpty()) return;
    if (c.number && !c.row->lookupIntoText) c.number->setValue(chosen.toDouble());
    else c.field->setText(chosen.toString());
    // Filling the field from code does not make it lose the focus, so its exit check is called
    // directly to fetch the description. For a refused destination the EAbort from leave passes
    // out through here.
    if (const ui::ControlEvents *ev = ui::findEvents(c.field); ev && ev->OnExit) ev->OnExit(c.button);
}

} // namespace korva::report
