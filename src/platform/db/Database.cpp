/*
 * Manages one named connection and the queries that run on it. m_connection is the connection in
 * use; m_owned is set as well when open() made it through the factory, and stays empty when
 * adoptHandle() took it from elsewhere, which decides whether close() destroys it or just lets go.
 * Settings such as the name and params are fixed while connected. Datasets are closed before the
 * connection goes, and statements reach it through connection(), which checks it again on each
 * call.
 */
#include "db/Database.h"
#include "core/Exceptions.h"
#include "db/Query.h"
#include "db/Session.h"
#include <QRegularExpression>

namespace korva::db {

namespace {

Database::ConnectionFactory &factory()
{
    // Created on first use, so a backend may register its factory during static initialisation.
    static Database::ConnectionFactory f;
    return f;
}

[[noreturn]] void raiseOpen()
{
    throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
}

} // namespace

void Database::setConnectionFactory(ConnectionFactory f)
{
    factory() = std::move(f);
}

bool Database::hasConnectionFactory()
{
    return static_cast<bool>(factory());
}

Database::Database(QObject *parent) : QObject(parent)
{
    Session::defaultSession().add(this);
}

Database::~Database()
{
    closeDataSets();
    // An adopted connection stays open: it belongs to whoever opened it.
    m_connection = nullptr;
    // Does nothing for an adopted connection, since m_owned is empty then.
    m_owned.reset();
    Session::defaultSession().remove(this);
}

void Database::setDatabaseName(const QString &name)
{
    // Setting the present name again is accepted even while connected, because this test comes
    // before the connected check.
    if (name.compare(m_databaseName, Qt::CaseSensitive) == 0) return;
    if (isConnected()) raiseOpen();
    Database *other = Session::defaultSession().findDatabase(name);
    if (other && other != this) throw EDatabaseError(QStringLiteral("Duplicate database name '%1'").arg(name));
    m_databaseName = name;
}

void Database::setDriverName(const QString &name)
{
    if (isConnected()) raiseOpen();
    m_driverName = name;
}

void Database::setSessionName(const QString &name)
{
    if (isConnected()) raiseOpen();
    m_sessionName = name;
}

void Database::setParams(const QStringList &lines)
{
    if (isConnected())
        throw EDatabaseError(
            QStringLiteral("Cannot change the parameters of database '%1' while a connection handle is attached")
                .arg(m_databaseName));
    m_params = lines;
}

void Database::setParamsText(const QString &text)
{
    // CR LF comes first in the pattern so that it counts as one break. "A=1\r\nB=2\r\n" splits
    // into "A=1", "B=2" and an empty last piece, which is dropped below.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    setParams(lines);
}

QString Database::paramsText() const
{
    QString out;
    for (const QString &l : m_params) out += l + QStringLiteral("\r\n");
    return out;
}

QString Database::paramValue(const QString &name) const
{
    for (const QString &line : m_params) {
        // The name ends at the first '=', so "A=b=c" gives "b=c" for A. Lines without '=' are
        // skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return QString();
}

void Database::setConnected(bool on)
{
    if (on) open();
    else close();
}

void Database::open()
{
    if (isConnected()) return;
    if (!factory()) throw EDatabaseError(QStringLiteral("No database driver available for '%1'").arg(m_driverName));
    // Held in a local until it is known to be good: if the factory raises or returns null, the
    // database stays disconnected.
    std::unique_ptr<Connection> conn = factory()(m_params);
    if (!conn) throw EDatabaseError(QStringLiteral("Could not connect to database '%1'").arg(m_databaseName));
    m_owned = std::move(conn);
    // Set before the signal and the handler, so both can already run statements through
    // connection().
    m_connection = m_owned.get();
    emit connectedChanged(true);
    // The connection stays open when the handler fails; its error goes to
    // whoever opened the connection.
    if (m_afterConnect) m_afterConnect(*this);
}

void Database::close()
{
    closeDataSets();
    if (!isConnected()) return;
    // Cleared first, so that m_connection does not point at a destroyed object once m_owned is
    // reset.
    m_connection = nullptr;
    m_owned.reset();
    emit connectedChanged(false);
}

void Database::adoptHandle(void *h)
{
    if (!h)
        throw EDatabaseError(
            QStringLiteral("Cannot attach database '%1': the connection handle is null").arg(m_databaseName));
    Connection *conn = Connection::fromHandle(h);
    if (!conn || !conn->isOpen())
        throw EDatabaseError(
            QStringLiteral("Cannot attach database '%1': the handle is not an open connection").arg(m_databaseName));
    // Adopting the current connection again must not reach close(), which would shut its datasets
    // and, if it is owned, destroy it.
    if (conn == m_connection) return;
    close();
    m_connection = conn;
    emit connectedChanged(true);
}

void *Database::detachHandle()
{
    // An owned connection is not handed out: m_owned would still destroy it later under the new
    // holder.
    if (m_owned || !m_connection) return nullptr;
    void *h = m_connection;
    closeDataSets();
    m_connection = nullptr;
    emit connectedChanged(false);
    return h;
}

// The order of the checks matters: an adopted pointer is looked up among the live connections
// before isOpen() dereferences it.
Connection &Database::connection() const
{
    if (!m_connection) throw EDatabaseError(QStringLiteral("Database '%1' is not connected").arg(m_databaseName));
    // The owner of an adopted connection may have freed it; any backend's
    // connection may have been closed under it.
    if ((!m_owned && !Connection::isLiveHandle(m_connection)) || !m_connection->isOpen())
        throw EDatabaseError(
            QStringLiteral("The connection attached to database '%1' is no longer open").arg(m_databaseName));
    return *m_connection;
}

void Database::closeDataSets()
{
    // The loop runs over a copy, so a query that detaches itself while closing does not change the
    // list being walked.
    const QList<Query *> open = m_dataSets;
    for (Query *q : open) q->close();
    m_dataSets.clear();
}

void Database::attachDataSet(Query *q)
{
    if (!m_dataSets.contains(q)) m_dataSets.append(q);
}

void Database::detachDataSet(Query *q)
{
    m_dataSets.removeAll(q);
}

} // namespace korva::db
