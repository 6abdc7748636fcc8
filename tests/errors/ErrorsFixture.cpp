/*
 * Builds the database that the error tests run against and steers the windows that open meanwhile.
 * The constructor starts the server on a file, sets its clock, inserts the companies and chambers
 * and then makes company 1 current, so a test finds the same state each time. WindowScript works
 * beside it as an event filter on the application: it notes each form being shown and queues a
 * script that acts on it from inside its event loop. A QApplication must therefore exist before a
 * WindowScript is created.
 */
#include "ErrorsFixture.h"
#include "db/Query.h"
#include "sqlite/ServerSettings.h"
#include "ui/Form.h"
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace korva::testing {

namespace {

// The server's empty tables on a file, under "Data_Base" when the fixture owns the alias.
ServerSetup plantSetup(bool ownAlias)
{
    ServerSetup setup;
    setup.onFile().withSchema();
    if (!ownAlias) setup.withoutDatabase();
    return setup;
}

} // namespace

ErrorsFixture::ErrorsFixture(bool ownAlias) : m_server(plantSetup(ownAlias))
{
    // The server's day is fixed: 05/03/2024 at noon.
    const qint64 offset = QDateTime::currentDateTime().secsTo(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    oracle::ServerSettings::set(m_server.connection->handle(),
                                QString::fromLatin1(oracle::ServerSettings::ClockOffsetSeconds),
                                QString::number(offset));
    exec(QStringLiteral(
        "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Korva Ltda')"));
    exec(QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (7, 'Carnes São João')"));
    exec(QStringLiteral(
        "INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao) VALUES (1, 10, 'Câmara Fria 10')"));
    exec(QStringLiteral(
        "INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao) VALUES (2, 20, 'Câmara de Congelados')"));
    exec(QStringLiteral(
        "INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao) VALUES (3, 30, 'Túnel de Congelamento')"));
    exec(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    setCompany(1);
}

int ErrorsFixture::count(const QString &table)
{
    // The table name becomes part of the statement as written, since a bind variable cannot stand
    // for a table.
    auto r = m_server.connection->execute(QStringLiteral("SELECT count(*) FROM ") + table, {});
    return static_cast<int>(r.rows->value(0, 0).toDouble());
}

void ErrorsFixture::setCompany(int company)
{
    m_server.connection->execute(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;"),
                                 {{QStringLiteral("E"), Variant::fromDouble(company)}});
}

void ErrorsFixture::addInconsistency(int empresa, DateTime data, double chave, const QString &especie,
                                     const QString &documento, const QString &descricao)
{
    // Goes through the alias and not the fixture's connection. Without an alias of its own, the
    // fixture can take this call only after the library has provided "Data_Base".
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao"
                                " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                                " VALUES (:empresa, :data, :chave, :especie, :documento, :descricao)"));
    q.paramByName(QStringLiteral("empresa")).setAsInteger(empresa);
    q.paramByName(QStringLiteral("data")).setAsDateTime(data);
    q.paramByName(QStringLiteral("chave")).setAsFloat(chave);
    q.paramByName(QStringLiteral("especie")).setAsString(especie);
    q.paramByName(QStringLiteral("documento")).setAsString(documento);
    q.paramByName(QStringLiteral("descricao")).setAsString(descricao);
    q.execSQL();
}

WindowScript::WindowScript()
{
    // Installed on the application, the filter sees the events of its objects, so windows need not
    // be registered one by one.
    qApp->installEventFilter(this);
}

WindowScript::~WindowScript()
{
    qApp->removeEventFilter(this);
}

bool WindowScript::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto *w = static_cast<QWidget *>(watched);
    // Message boxes and plain widgets are passed over; only top-level forms are recorded and
    // scripted.
    if (!w->isWindow() || !qobject_cast<ui::Form *>(w)) return false;
    shown << w->objectName();
    const auto it = scripts.find(w->objectName());
    Script script = it != scripts.end() ? it->second : Script([](QWidget *window) { window->close(); });
    // The form has not yet handled its own show event at this point. The queued call waits for the
    // next turn of the event loop, which for a modal form is its own loop. The guarded pointer
    // covers a form deleted before that, and the script is a copy, so changing the map does no
    // harm.
    QMetaObject::invokeMethod(
        this,
        [window = QPointer<QWidget>(w), script] {
            if (window) script(window);
        },
        Qt::QueuedConnection);
    // False lets the show event go on to the window.
    return false;
}

QString longDescription()
{
    QStringList words;
    // Padding the number to two digits makes each word 9 characters long, "Lanc01xyz" to
    // "Lanc30xyz".
    for (int i = 1; i <= 30; ++i) words << QStringLiteral("Lanc%1xyz").arg(i, 2, 10, QLatin1Char('0'));
    QString text = words.join(QLatin1Char(' ')); // 30 * 9 + 29 = 299
    return text + QLatin1Char('.');
}

} // namespace korva::testing
