#pragma once
// What the lookup dialog tests share: an embedded server as Data_Base, a
// script run while a modal dialog is on screen, typing, the statements sent.
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/StatementLog.h"
#include "lookup/LookupForm.h"
#include "oracle/OracleConnection.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <functional>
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
class LookupServer {
public:
    std::unique_ptr<oracle::OracleConnection> conn;
    std::unique_ptr<db::Database> database;
    QStringList errors;

    template <class Statements>
    explicit LookupServer(const Statements &fixture)
    {
        conn = oracle::OracleConnection::open(QStringLiteral(":memory:"), oracle::OracleConnection::OpenMode::Create);
        for (const auto &s : fixture) conn->execute(QString::fromUtf8(s), {});
        database = std::make_unique<db::Database>();
        database->setDatabaseName(QStringLiteral("Data_Base"));
        database->adoptHandle(static_cast<db::Connection *>(conn.get()));
        ui::Application::instance().setOnException([this](const std::exception &e) {
            const auto *k = dynamic_cast<const korva::Exception *>(&e);
            errors << (k ? k->message() : QString::fromUtf8(e.what()));
        });
    }
    ~LookupServer()
    {
        ui::Application::instance().setOnException({});
        database.reset();
    }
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
    Variant scalar(const QString &sql) const { return conn->execute(sql, {}).rows->value(0, 0); }
};

// Calls open (which shows the dialog modally) and runs script once the dialog
// is on screen and active; a dialog the script leaves open is cancelled.
// When open ends without showing the dialog, script never runs.
template <class Open>
auto whileShown(QDialog *dialog, const std::function<void()> &script, bool *ran, Open &&open) -> decltype(open())
{
    if (ran) *ran = false;
    QTimer timer;   // goes with this call, so a refused Open leaves nothing behind
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, dialog, [dialog, script, ran] {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QApplication::setActiveWindow(dialog);
        QTest::qWait(20);
        script();
        if (ran) *ran = true;
        if (dialog->isVisible()) dialog->reject();
    });
    timer.start(0);
    return open();
}

// Types text as key presses; letters outside ASCII arrive as their text.
inline void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(w, QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// The statements sent since the log was last cleared.
inline QStringList sqlSent()
{
    QStringList out;
    for (const auto &e : db::StatementLog::entries()) out << e.sql;
    return out;
}

// A picture file under the test's working folder, one per platform (the
// tests run off screen and under Xvfb).
inline QString screenshotPath(const QString &name)
{
    return QDir::current().absoluteFilePath(name + QLatin1Char('-') + QGuiApplication::platformName() + QStringLiteral(".png"));
}

} // namespace korva::testing
