/*
 * Sets up the library's database connection, language dispatcher and control localizer in one
 * module. The constructor only configures the connection and registers a hook; the session itself
 * is prepared when that hook runs after a connect. The localizer file is loaded at the end of
 * construction.
 */
#include "session/U_Datamodule_Library.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "session/RolePassword.h"
#include "session/U_Library.h"
#include "ui/Application.h"
#include "ui/LanguageDispatcher.h"
#include "ui/Localizer.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace korva::session {

// Null until other code assigns it; the constructor does not register the new module here.
TDataModule_Library *DataModule_Library = nullptr;

// Each entry is one NAME=VALUE pair. DEFAULT COMPANY is the one this module reads back, in
// Database1AfterConnect.
QStringList TDataModule_Library::designTimeParams()
{
    // SERVER NAME, USER NAME and PASSWORD always come from the host.
    return {QStringLiteral("SERVER NAME="),
            QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),
            QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),
            QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("DEFAULT COMPANY=1")};
}

TDataModule_Library::TDataModule_Library(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1 = new db::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setDatabaseName(DataBaseAlias());
    Database1->setDriverName(QStringLiteral("ORACLE"));
    Database1->setSessionName(QStringLiteral("Default"));
    Database1->setLoginPrompt(false);
    Database1->setParams(designTimeParams());
    Database1->setAfterConnect([this](db::Database &sender) { Database1AfterConnect(sender); });

    siLangDispatcher_Main = new ui::LanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->makeCurrent();

    cxLocalizer = &ui::Localizer::instance();
    // Uses cxLocalizer, so it must come after the assignment above.
    DataModuleCreate();
}

// Database1 is a child object and is deleted after this body has run, so the host's handle has to
// be detached here. A connection Database1 owns is left for it to close.
TDataModule_Library::~TDataModule_Library()
{
    // Let go of the host's handle; its connection stays the host's.
    if (Database1->isConnected() && !Database1->ownsConnection()) Database1->detachHandle();
}

// Keeps no copy on this side: EmpresaAtual asks the server each time.
void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query cmd;
    cmd.setDatabaseName(DataBaseAlias());
    cmd.setSql({QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;")});
    cmd.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    cmd.execSQL();
}

// The order is role, formats, company. A missing password or a failed statement throws and skips
// the rest, so no company is set on a session without its role.
void TDataModule_Library::Database1AfterConnect(db::Database &Sender)
{
    db::Query cmd;
    cmd.setDatabaseName(DataBaseAlias());
    // Oracle takes no bind variable in SET ROLE, so the password has to be part of the text.
    cmd.setSql({QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + rolePassword()});
    cmd.execSQL();
    cmd.setSql({QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;")});
    cmd.execSQL();
    cmd.setSql({QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;")});
    // A missing or non-numeric parameter falls back to company 1: "3" gives 3, "abc" gives 1.
    const auto empresa = tryStrToFloat(Sender.paramValue(QStringLiteral("DEFAULT COMPANY")), FormatSettings::global());
    cmd.paramByName(QStringLiteral("empresa")).setAsFloat(empresa.value_or(1.0));
    cmd.execSQL();
}

// Qt knows the executable's folder only once an application object exists; without one the current
// folder serves.
QString TDataModule_Library::hostDirectory()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = hostDirectory() + QDir::separator() + QStringLiteral("traducaodevexpress.ini");
    if (!QFileInfo::exists(path)) return;
    // This runs inside the constructor, so an error let through would abandon the whole module for
    // the sake of translated texts.
    try {
        cxLocalizer->loadFromFile(path);
        cxLocalizer->setLanguageIndex(1);
        cxLocalizer->setActive(true);
    } catch (...) {
        // An unreadable file leaves the controls' own texts; the error is reported.
        ui::Application::instance().handleException(std::current_exception());
    }
}

} // namespace korva::session
