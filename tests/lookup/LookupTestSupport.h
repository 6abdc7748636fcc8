#pragma once
// What the lookup dialog tests share: the customers' table and an embedded
// server as Data_Base that collects the errors reaching the application.
#include "TestServer.h"
#include "core/Exceptions.h"
#include "db/StatementLog.h"
#include "lookup/LookupForm.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include <memory>

namespace korva::testing {

// Customers: two inactive, names with quotes, comment marks, accents and Cyrillic.
inline const char *const kClientes[] = {
    "CREATE TABLE korva_ven.cliente (id_cliente NUMBER, nome VARCHAR2(60), cidade VARCHAR2(60), ativo NUMBER)",
    "INSERT INTO korva_ven.cliente VALUES (1, 'Frigorífico Água Boa', 'Cuiabá', 1)",
    "INSERT INTO korva_ven.cliente VALUES (2, 'Açougue São João', 'Goiânia', 1)",
    "INSERT INTO korva_ven.cliente VALUES (3, 'Mercado O''Brien', 'Curitiba', 0)",
    "INSERT INTO korva_ven.cliente VALUES (4, 'Casa de Carnes -- Sul', 'Porto Alegre', 1)",
    "INSERT INTO korva_ven.cliente VALUES (5, 'Empório /* x */; 50% off', 'Recife', 0)",
    "INSERT INTO korva_ven.cliente VALUES (6, 'Мясной дом', 'Москва', 1)",
    "CREATE TABLE korva_ven.cliente_inativo (id NUMBER, nome VARCHAR2(60))",
    "INSERT INTO korva_ven.cliente_inativo VALUES (10, 'Antigo')",
    "INSERT INTO korva_ven.cliente_inativo VALUES (11, 'Fechado')",
};

// A private in-memory server under the alias Data_Base, holding the fixture.
// Errors that reach the application's handler are collected in `errors`.
class LookupServer : public TestServer {
public:
    QStringList errors;

    template <class Statements>
    explicit LookupServer(const Statements &fixture) : TestServer(ServerSetup().run(toList(fixture)))
    {
        ui::Application::instance().setOnException([this](const std::exception &e) {
            const auto *k = dynamic_cast<const korva::Exception *>(&e);
            errors << (k ? k->message() : QString::fromUtf8(e.what()));
        });
    }
    ~LookupServer() { ui::Application::instance().setOnException({}); }
    LookupServer(const LookupServer &) = delete;
    LookupServer &operator=(const LookupServer &) = delete;

    // Before each test: a fresh statement log and scripted dialogs, no errors.
    std::shared_ptr<ui::ScriptedResponder> beginTest()
    {
        auto dialogs = std::make_shared<ui::ScriptedResponder>();
        ui::DialogService::instance().setResponder(dialogs);
        db::StatementLog::setEnabled(true);
        db::StatementLog::clear();
        errors.clear();
        return dialogs;
    }
    // After each test: the log off, and a dialog's search bar back to an
    // empty text in upper-case mode.
    void endTest(lookup::WordSearchForm *form = nullptr)
    {
        db::StatementLog::setEnabled(false);
        if (!form) return;
        form->Word_Search->clear();
        form->RadioMaiuscula->setChecked(true);
    }

    // A single value of a statement run directly on the server.
    Variant scalar(const QString &sql) const { return connection->execute(sql, {}).rows->value(0, 0); }

private:
    template <class Statements>
    static QStringList toList(const Statements &fixture)
    {
        QStringList out;
        for (const auto &s : fixture) out << QString::fromUtf8(s);
        return out;
    }
};

} // namespace korva::testing
