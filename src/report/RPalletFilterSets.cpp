// The report window's filters as a set: read from the panel, applied to it,
// saved under a name and remembered between sessions (report::SavedFilters).
#include "controls/NumEdit.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "db/Query.h"
#include "report/PalletFilterPanel.h"
#include "report/SavedFilterCheck.h"
#include "report/U_RPalletProducao.h"
#include "session/U_Library.h"
#include "ui/Application.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/DialogService.h"
#include "ui/LanguageDispatcher.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"
#include "ui/UserSettings.h"
#include <QToolBar>

namespace korva::report {

namespace {

// Always entry 0 of the combo, which is why the handlers read an index of 0 or below as "no set
// chosen". It contains spaces and dots, which the save dialog tells the user a set name cannot
// have.
const QString kNoSet = QStringLiteral("Filtros salvos...");

} // namespace

// The controls come first, then their texts, the list of names and, last, the handlers, so nothing
// done while building can reach a click handler.
void TF_RPalletProducao::buildFilterSetTools()
{
    B_Limpar = addToolBarButton(QStringLiteral("B_Limpar"), QStringLiteral("Li&mpar"),
                                QStringLiteral("Voltar todos os filtros a <Todos>"));
    cbFiltrosSalvos = new QComboBox(ToolBar1);
    cbFiltrosSalvos->setObjectName(QStringLiteral("cbFiltrosSalvos"));
    cbFiltrosSalvos->setToolTip(QStringLiteral("Aplicar um conjunto de filtros salvo"));
    cbFiltrosSalvos->setFixedSize(130, 22);
    ToolBar1->addWidget(cbFiltrosSalvos);
    B_SalvarFiltros = addToolBarButton(QStringLiteral("B_SalvarFiltros"), QStringLiteral("Sa&lvar"),
                                       QStringLiteral("Salvar os filtros atuais com um nome"));
    // Their captions and hints in the session's language, as the base window's.
    using Texts = ui::Translator::Texts;
    siLang_F_Print_Form5->addProperty(
        QStringLiteral("B_Limpar"), QStringLiteral("Caption"),
        Texts{QStringLiteral("Li&mpar"), QStringLiteral("&Limpiar"), QStringLiteral("&Clear")});
    siLang_F_Print_Form5->addProperty(QStringLiteral("B_Limpar"), QStringLiteral("Hint"),
                                      Texts{QStringLiteral("Voltar todos os filtros a <Todos>"),
                                            QStringLiteral("Volver todos los filtros a <Todos>"),
                                            QStringLiteral("Reset every filter to <All>")});
    siLang_F_Print_Form5->addProperty(
        QStringLiteral("B_SalvarFiltros"), QStringLiteral("Caption"),
        Texts{QStringLiteral("Sa&lvar"), QStringLiteral("&Guardar"), QStringLiteral("&Save")});
    siLang_F_Print_Form5->addProperty(QStringLiteral("B_SalvarFiltros"), QStringLiteral("Hint"),
                                      Texts{QStringLiteral("Salvar os filtros atuais com um nome"),
                                            QStringLiteral("Guardar los filtros actuales con un nombre"),
                                            QStringLiteral("Save the current filters under a name")});
    // Run again here because the entries above were added just now: applying the language already
    // in use gives the new buttons their texts. Each Texts holds Portuguese, Spanish and English,
    // in that order.
    siLang_F_Print_Form5->apply(siLang_F_Print_Form5->language());
    reloadFilterSetList();

    B_Limpar->OnClick = [this](QObject *s) { B_LimparClick(s); };
    B_SalvarFiltros->OnClick = [this](QObject *s) { B_SalvarFiltrosClick(s); };
    // Qt emits activated only for a choice the user makes, also when the same entry is picked
    // again. Setting the index from code does not apply a set, while picking the set already
    // displayed applies it afresh.
    connect(cbFiltrosSalvos, &QComboBox::activated, this,
            [this] { ui::guarded([this] { cbFiltrosSalvosChange(cbFiltrosSalvos); }); });
}

// Rebuilds the list from the stored names and selects the one given. A name not found gives -1
// from findText, which max raises to 0, the placeholder entry.
void TF_RPalletProducao::reloadFilterSetList(const QString &current)
{
    // Clearing and refilling the combo changes its current index several times; its signals stay
    // blocked until this method returns.
    const QSignalBlocker quiet(cbFiltrosSalvos);
    cbFiltrosSalvos->clear();
    cbFiltrosSalvos->addItem(kNoSet);
    auto settings = ui::UserSettings::open();
    cbFiltrosSalvos->addItems(SavedFilters(*settings).names());
    cbFiltrosSalvos->setCurrentIndex(std::max(0, cbFiltrosSalvos->findText(current)));
}

// Collects what the panel shows in the form a set is saved in, both for a named set and for the
// last run. The date ranges are laid over the code values, and an unticked range keeps what
// codeValues gave for it.
FilterValues TF_RPalletProducao::currentFilters() const
{
    // A date range counts once both its dates are given (the second is read only then).
    PalletFilterValues shown = m_panel->codeValues();
    for (const PalletFilterPanel::DateControls &f : m_panel->dates()) {
        if (!f.box->isChecked()) continue;
        const std::optional<DateTime> ini = f.ini->date();
        // With the box ticked and no start date, the range is stored as ticked with both dates
        // empty, even if an end date was typed.
        shown.date(f.row->date) = {true, ini, ini ? f.fim->date() : std::nullopt};
    }
    return asSavedFilters(shown);
}

// Serves the button and is also the first step of applyFilters, so whatever is reset here is the
// base every saved set is laid on.
void TF_RPalletProducao::B_LimparClick(QObject *)
{
    // Unticking runs each row's handler, which puts its value back to neutral.
    for (const PalletFilterPanel::CodeControls &f : m_panel->codes()) f.box->setChecked(false);
    for (const PalletFilterPanel::DateControls &f : m_panel->dates()) {
        f.box->setChecked(false);
        f.ini->setDate(std::nullopt);
        f.fim->setDate(std::nullopt);
    }
    rdgTipoData->setItemIndex(0);
    cbExibirDataEmb->setChecked(true);
    cbValidaPalletizacao->setChecked(false);
    rgTipoImpressao->setItemIndex(0);
    // The company has no neutral value here: it goes back to the session's current one.
    dblEmpresa->setKeyValue(session::EmpresaAtual());
    const QSignalBlocker quiet(cbFiltrosSalvos);
    cbFiltrosSalvos->setCurrentIndex(0);
}

// What the set names that no longer exists (report::checkSavedFilters, the
// rules an unattended run stops on) is left neutral and named in one warning;
// the rest applies.
void TF_RPalletProducao::applyFilters(const FilterValues &values)
{
    // Clearing first makes a set replace the filters on screen instead of adding to them. It must
    // precede the codeValues call below, which would otherwise pick up the old choices as the base
    // for the new ones.
    B_LimparClick(this);
    const SavedFilterCheck check = checkSavedFilters(values);
    m_panel->show(applySavedFilters(values, check, m_panel->codeValues()));

    if (check.missing.isEmpty()) return;
    // Each named by its caption in the panel, in the session's language.
    const auto caption = [this](const QString &option) {
        const FilterRow &r = *findFilterRow(option);
        if (r.isCode()) return m_panel->code(r.code).box->text();
        if (r.isDate()) return m_panel->date(r.date).box->text();
        if (r.kind == FilterKind::Choice) return rdgTipoData->title();
        return r.caption;
    };
    QStringList dropped;
    // The captions carry the "&" that marks a keyboard shortcut, which has to go before they
    // appear in a message: "&Pallet" with value 12 is listed as "Pallet 12".
    for (const SavedFilterCheck::Missing &m : check.missing)
        dropped << QStringLiteral("%1 %2").arg(caption(m.option).remove(u'&'), m.value);
    ui::DialogService::instance().warning(
        QStringLiteral("Os filtros abaixo não existem mais no sistema e não foram aplicados:\n%1")
            .arg(dropped.join(QStringLiteral(", "))),
        this);
}

// The key the last run is stored under: the user of the database connection, as the database
// itself reports it. It is queried on first need and kept for the life of the window.
QString TF_RPalletProducao::sessionUser()
{
    if (m_sessionUser.isEmpty()) {
        db::Query q;
        q.setDatabaseName(session::DataBaseAlias());
        q.setSql({QStringLiteral("SELECT USER FROM DUAL")});
        q.open();
        m_sessionUser = q.field(0).asString();
    }
    return m_sessionUser;
}

void TF_RPalletProducao::restoreLastFilters()
{
    if (!remembersFilters) return;
    auto settings = ui::UserSettings::open();
    const FilterValues last = SavedFilters(*settings).lastRun(sessionUser());
    // With nothing remembered, the panel keeps its present state; applyFilters would reset it even
    // for an empty set.
    if (!last.isEmpty()) applyFilters(last);
}

void TF_RPalletProducao::rememberFilters()
{
    if (!remembersFilters) return;
    auto settings = ui::UserSettings::open();
    // Not being able to remember them is no reason to stop the report.
    SavedFilters(*settings).saveLastRun(sessionUser(), currentFilters());
}

void TF_RPalletProducao::cbFiltrosSalvosChange(QObject *)
{
    if (cbFiltrosSalvos->currentIndex() <= 0) return;
    const QString name = cbFiltrosSalvos->currentText();
    auto settings = ui::UserSettings::open();
    const SavedFilters sets(*settings);
    // The list was filled earlier, so the set may have been removed since. Checking before
    // applyFilters leaves the panel untouched in that case, and the reload drops the stale entry.
    if (!sets.contains(name)) {
        ui::DialogService::instance().warning(QStringLiteral("O conjunto de filtros \"%1\" não existe mais.").arg(name),
                                              this);
        reloadFilterSetList();
        return;
    }
    applyFilters(sets.load(name));
    const QSignalBlocker quiet(cbFiltrosSalvos);
    // applyFilters has put the combo back on the placeholder through B_LimparClick, so the chosen
    // name is selected again, after it and not before.
    cbFiltrosSalvos->setCurrentIndex(cbFiltrosSalvos->findText(name));
}

void TF_RPalletProducao::B_SalvarFiltrosClick(QObject *)
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    // Proposing the selected set's name lets the user load a set, change a filter and save it back
    // under the same name, after confirming the replacement.
    const QString proposed = cbFiltrosSalvos->currentIndex() > 0 ? cbFiltrosSalvos->currentText() : QString();
    const QString name =
        dialogs
            .askText({QStringLiteral("Salvar Filtros"),
                      QStringLiteral("Nome do conjunto de filtros (letras, números, \"-\" e \"_\"):"), proposed},
                     this)
            .trimmed();
    // The name is trimmed first, so one made only of spaces ends here too, without a warning.
    if (name.isEmpty()) return; // cancelled
    if (!SavedFilters::isValidName(name)) {
        dialogs.warning(QStringLiteral("O nome \"%1\" não é válido: use até 64 letras sem acento, números, \"-\" e "
                                       "\"_\", sem espaços.")
                            .arg(name),
                        this);
        return;
    }
    auto settings = ui::UserSettings::open();
    SavedFilters sets(*settings);
    // The question is asked only when the name is taken; declining it leaves the stored set as it
    // was.
    if (sets.contains(name)
        && !dialogs.confirm(QStringLiteral("Já existe um conjunto de filtros \"%1\". Deseja substituí-lo?").arg(name),
                            this))
        return;
    if (!sets.save(name, currentFilters())) {
        dialogs.error(QStringLiteral("Não foi possível gravar os filtros em %1.").arg(settings->fileName()), this);
        return;
    }
    // Selects the new name without applying the set, since the panel already shows the filters
    // just saved.
    reloadFilterSetList(name);
}

} // namespace korva::report
