#pragma once
#include <QObject>
#include <QString>

namespace korva::db {
class Database;
}
namespace korva::ui {
class LanguageDispatcher;
class Localizer;
} // namespace korva::ui

namespace korva::session {

// The library's session module: the one database connection every statement
// runs through (alias "Data_Base"), the language dispatcher and the localizer
// of the grid and editor controls.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *owner = nullptr);
    ~TDataModule_Library() override;

    db::Database *Database1 = nullptr;
    ui::LanguageDispatcher *siLangDispatcher_Main = nullptr;
    ui::Localizer *cxLocalizer = nullptr;

    // Makes the company current on the server for the library's session.
    void SetEmpresa(double codigo_empresa);

    // AfterConnect of Database1: enables the application role, lets the server
    // set the session formats and makes DEFAULT COMPANY current.
    void Database1AfterConnect(db::Database &Sender);
    // OnCreate: loads "traducaodevexpress.ini" from the host program's folder when present.
    void DataModuleCreate();

    // The folder the localizer file is looked for in (the host executable's).
    static QString hostDirectory();

    static QStringList designTimeParams();
};

extern TDataModule_Library *DataModule_Library;

} // namespace korva::session
