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
#include <QHash>
#include <QToolBar>

namespace korva::report {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kNoSet = QStringLiteral("Filtros salvos...");

QString dateText(const std::optional<DateTime> &d)
{
    return d ? d->toQDateTime().date().toString(kDateFormat) : QString();
}

std::optional<DateTime> parseDate(const QString &text)
{
    const QDate d = QDate::fromString(text, kDateFormat);
    if (!d.isValid()) return std::nullopt;
    return DateTime::fromQDate(d);
}

} // namespace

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
    siLang_F_Print_Form5->apply(siLang_F_Print_Form5->language());
    reloadFilterSetList();

    B_Limpar->OnClick = [this](QObject *s) { B_LimparClick(s); };
    B_SalvarFiltros->OnClick = [this](QObject *s) { B_SalvarFiltrosClick(s); };
    connect(cbFiltrosSalvos, &QComboBox::activated, this,
            [this] { ui::guarded([this] { cbFiltrosSalvosChange(cbFiltrosSalvos); }); });
}

void TF_RPalletProducao::reloadFilterSetList(const QString &current)
{
    const QSignalBlocker quiet(cbFiltrosSalvos);
    cbFiltrosSalvos->clear();
    cbFiltrosSalvos->addItem(kNoSet);
    auto settings = ui::UserSettings::open();
    cbFiltrosSalvos->addItems(SavedFilters(*settings).names());
    cbFiltrosSalvos->setCurrentIndex(std::max(0, cbFiltrosSalvos->findText(current)));
}

FilterValues TF_RPalletProducao::currentFilters() const
{
    FilterValues values;
    const Variant company = dblEmpresa->keyValue();
    if (!company.isNullOrEmpty()) values.insert(QStringLiteral("empresa"), QString::number(company.toDouble(), 'f', 0));
    for (const PalletFilterPanel::CodeControls &f : m_panel->codes()) {
        if (!f.box->isChecked()) continue;
        const QString code = f.number ? QString::number(f.number->Value(), 'f', 0) : f.field->text().trimmed();
        if (!code.isEmpty() && code != u"0") values.insert(f.row->option, code);
    }
    for (const PalletFilterPanel::DateControls &f : m_panel->dates()) {
        if (!f.box->isChecked() || !f.ini->date() || !f.fim->date()) continue;
        values.insert(f.row->option, dateText(f.ini->date()) + u' ' + dateText(f.fim->date()));
    }
    if (values.contains(QStringLiteral("data")) && rdgTipoData->ItemIndex() == 1)
        values.insert(QStringLiteral("tipo-data"), QStringLiteral("embalagem"));
    if (!cbExibirDataEmb->isChecked()) values.insert(QStringLiteral("sem-data-embalagem"), QStringLiteral("true"));
    if (cbValidaPalletizacao->isChecked()) values.insert(QStringLiteral("valida-palletizacao"), QStringLiteral("true"));
    if (rgTipoImpressao->ItemIndex() == 1) values.insert(QStringLiteral("sintetico"), QStringLiteral("true"));
    return values;
}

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
    dblEmpresa->setKeyValue(session::EmpresaAtual());
    const QSignalBlocker quiet(cbFiltrosSalvos);
    cbFiltrosSalvos->setCurrentIndex(0);
}

// What the set names that no longer exists (report::checkSavedFilters, the
// rules an unattended run stops on) is left neutral and named in one warning;
// the rest applies.
void TF_RPalletProducao::applyFilters(const FilterValues &values)
{
    B_LimparClick(this);
    const SavedFilterCheck check = checkSavedFilters(values);
    const auto applies = [&](const QString &option) { return values.contains(option) && check.applies(option); };

    if (applies(QStringLiteral("empresa")))
        dblEmpresa->setKeyValue(Variant::fromDouble(values.value(QStringLiteral("empresa")).toDouble()));
    for (const PalletFilterPanel::CodeControls &f : m_panel->codes()) {
        if (!applies(f.row->option)) continue;
        const QString code = values.value(f.row->option);
        f.box->setChecked(true);
        if (f.number) f.number->setValue(code.toDouble());
        else f.field->setText(code);
        if (f.label) f.label->setText(check.descriptions.value(f.row->option));
    }
    for (const PalletFilterPanel::DateControls &f : m_panel->dates()) {
        if (!applies(f.row->option)) continue;
        const QStringList range = values.value(f.row->option).split(u' ', Qt::SkipEmptyParts);
        f.box->setChecked(true);
        f.ini->setDate(parseDate(range.value(0)));
        f.fim->setDate(parseDate(range.value(1)));
    }
    if (cbDataProducao->isChecked() && applies(QStringLiteral("tipo-data"))
        && values.value(QStringLiteral("tipo-data")) == u"embalagem")
        rdgTipoData->setItemIndex(1);
    cbExibirDataEmb->setChecked(!values.contains(QStringLiteral("sem-data-embalagem")));
    cbValidaPalletizacao->setChecked(values.contains(QStringLiteral("valida-palletizacao")));
    rgTipoImpressao->setItemIndex(values.contains(QStringLiteral("sintetico")) ? 1 : 0);

    if (check.missing.isEmpty()) return;
    // Each named by its caption in the panel, in the session's language.
    QHash<QString, QString> captions{{QStringLiteral("empresa"), QStringLiteral("Empresa")},
                                     {QStringLiteral("tipo-data"), rdgTipoData->title()}};
    for (const PalletFilterPanel::CodeControls &f : m_panel->codes()) captions.insert(f.row->option, f.box->text());
    for (const PalletFilterPanel::DateControls &f : m_panel->dates()) captions.insert(f.row->option, f.box->text());
    QStringList dropped;
    for (const SavedFilterCheck::Missing &m : check.missing)
        dropped << QStringLiteral("%1 %2").arg(captions.value(m.option).remove(u'&'), m.value);
    ui::DialogService::instance().warning(
        QStringLiteral("Os filtros abaixo não existem mais no sistema e não foram aplicados:\n%1")
            .arg(dropped.join(QStringLiteral(", "))),
        this);
}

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
    if (!sets.contains(name)) {
        ui::DialogService::instance().warning(QStringLiteral("O conjunto de filtros \"%1\" não existe mais.").arg(name),
                                              this);
        reloadFilterSetList();
        return;
    }
    applyFilters(sets.load(name));
    const QSignalBlocker quiet(cbFiltrosSalvos);
    cbFiltrosSalvos->setCurrentIndex(cbFiltrosSalvos->findText(name));
}

void TF_RPalletProducao::B_SalvarFiltrosClick(QObject *)
{
    ui::DialogService &dialogs = ui::DialogService::instance();
    const QString proposed = cbFiltrosSalvos->currentIndex() > 0 ? cbFiltrosSalvos->currentText() : QString();
    const QString name =
        dialogs
            .askText({QStringLiteral("Salvar Filtros"),
                      QStringLiteral("Nome do conjunto de filtros (letras, números, \"-\" e \"_\"):"), proposed},
                     this)
            .trimmed();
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
    if (sets.contains(name)
        && !dialogs.confirm(QStringLiteral("Já existe um conjunto de filtros \"%1\". Deseja substituí-lo?").arg(name),
                            this))
        return;
    if (!sets.save(name, currentFilters())) {
        dialogs.error(QStringLiteral("Não foi possível gravar os filtros em %1.").arg(settings->fileName()), this);
        return;
    }
    reloadFilterSetList(name);
}

} // namespace korva::report
