#pragma once
// A plant database on a temporary file of the embedded server, reachable
// through the alias "Data_Base", and a script for the modal windows that the
// error handler opens.
#include "TestServer.h"
#include "core/DateTime.h"
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>

namespace korva::testing {

// Companies 1 "Frigorífico Korva Ltda" (the session's current one) and 7
// "Carnes São João", chambers 10, 20 and 30; the server's clock stands at
// 05/03/2024 12:00. Without an alias of its own, the library's session module
// provides "Data_Base" once it adopts the connection.
class ErrorsFixture {
public:
    explicit ErrorsFixture(bool ownAlias = true);
    ErrorsFixture(const ErrorsFixture &) = delete;
    ErrorsFixture &operator=(const ErrorsFixture &) = delete;

    oracle::OracleConnection &connection() { return *m_server.connection; }
    void *handle() const { return m_server.handle(); }
    db::Database &database() { return *m_server.database; }

    // Runs one statement on the server as written.
    void exec(const QString &sql) { m_server.exec(sql); }
    int count(const QString &table);
    void setCompany(int company);
    // A row of KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO.
    void addInconsistency(int empresa, DateTime data, double chave, const QString &especie, const QString &documento,
                          const QString &descricao);

private:
    TestServer m_server;
};

// Watches the windows that open: each shown window is recorded by name and
// its script runs once the window is on screen (inside its modal loop). A
// window without a script is closed at once, so that no test waits for a person.
// Unlike runInModalWindow, which scripts the one window a test opens itself,
// this scripts every window the code under test opens, nested ones included,
// by name, and tells which ones showed.
class WindowScript : public QObject {
    Q_OBJECT
public:
    using Script = std::function<void(QWidget *window)>;
    WindowScript();
    ~WindowScript() override;

    QStringList shown;
    std::map<QString, Script> scripts; // by window name

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A long description: numbered words, 300 characters.
QString longDescription();

} // namespace korva::testing
