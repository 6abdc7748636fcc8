#include "library/LibrarySession.h"
#include "backends/DatabaseName.h"
#include "core/FormatSettings.h"
#include "db/Database.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Library.h"
#include "ui/DialogService.h"
#include "ui/InitRegistry.h"
#include "ui/LanguageDispatcher.h"
#include "ui/UnattendedDialogs.h"
#include <memory>

namespace korva::library {

using session::DataModule_Library;

namespace {

// Returns whether the run is unattended.
bool installUnattendedDialogs()
{
    if (!isUnattendedRun()) return false;
    ui::DialogService::instance().setResponder(std::make_shared<ui::UnattendedResponder>());
    return true;
}

} // namespace

bool isUnattendedRun()
{
    return qEnvironmentVariable("KORVA_DIALOGS") == u"stdout";
}

void startSession(const std::function<void(bool unattended)> &createWindows)
{
    const bool unattended = installUnattendedDialogs();
    ui::InitRegistry::instance().runInitialization();
    // Should the module ever open a connection of its own, its SERVER NAME may
    // name a database file or a server's database, as the host's may.
    if (!db::Database::hasConnectionFactory()) backends::registerConnectionFactory();
    if (createWindows) createWindows(unattended);
    DataModule_Library = create<session::TDataModule_Library>();
    // "/" in a date format stands for the date separator: it is set with the
    // format, so that dates read dd/mm/yyyy whatever the locale.
    FormatSettings::global().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    FormatSettings::global().dateSeparator = QLatin1Char('/');
}

void adoptConnection(void *handle)
{
    db::Database *db = DataModule_Library->Database1;
    db->closeDataSets();
    db->close();
    db->adoptHandle(handle);
    const QString params = session::LeParametrosSessao();
    db->detachHandle();
    db->setParamsText(params);
    db->adoptHandle(handle);
    bool ok = false;
    int language = db->paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok) language = 1;
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

void StartWithoutWindows(void *handle)
{
    startSession({});
    adoptConnection(handle);
}

void EndSession()
{
    release(DataModule_Library);
    ui::Application::instance().setOnException({});
    ui::InitRegistry::instance().runFinalization();
}

} // namespace korva::library
