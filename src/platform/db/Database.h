#pragma once
#include "db/Connection.h"
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace korva::db {

class Query;

// A named database connection of the access layer. Queries reach it through the
// default Session by its DatabaseName. It either opens a connection of its own
// from its Params through the registered connection factory (and then runs
// AfterConnect), or adopts the open connection handle of someone else.
class Database : public QObject {
    Q_OBJECT
public:
    using ConnectionFactory = std::function<std::unique_ptr<Connection>(const QStringList &params)>;
    using AfterConnectHandler = std::function<void(Database &)>;

    // How a Database opens a connection of its own; the backend registers it.
    static void setConnectionFactory(ConnectionFactory factory);
    static bool hasConnectionFactory();

    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    QString databaseName() const { return m_databaseName; }
    // Raises EDatabaseError when another database of the session has the name,
    // or while connected.
    void setDatabaseName(const QString &name);
    QString driverName() const { return m_driverName; }
    void setDriverName(const QString &name);
    QString sessionName() const { return m_sessionName; }
    void setSessionName(const QString &name);
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }

    // Lines "NAME=VALUE". They can be replaced only while not connected (neither
    // an adopted handle nor a connection of its own): EDatabaseError otherwise.
    const QStringList &params() const { return m_params; }
    void setParams(const QStringList &lines);
    // Lines separated by CR LF, LF or CR; a final line break adds no empty line.
    void setParamsText(const QString &text);
    QString paramsText() const; // each line followed by CR LF
    // The value of the first line whose name matches without regard to case
    // (empty when there is none).
    QString paramValue(const QString &name) const;

    bool isConnected() const { return m_connection != nullptr; }
    void setConnected(bool on);
    // Opens a connection of its own from Params, then runs AfterConnect.
    void open();
    // Closes every dataset, then the connection; an adopted handle is only let go.
    void close();

    void setAfterConnect(AfterConnectHandler handler) { m_afterConnect = std::move(handler); }

    // Takes over a connection someone else opened. The handle must be a live,
    // open Connection (EDatabaseError otherwise; nothing changes then). AfterConnect
    // does not run. A connection that was open is closed first.
    void adoptHandle(void *handle);
    // Lets go of an adopted handle (closing the datasets); returns it.
    void *detachHandle();
    // The handle of the current connection, nullptr when not connected.
    void *handle() const { return m_connection; }
    bool ownsConnection() const { return m_owned != nullptr; }

    // The connection statements go through; raises EDatabaseError when not
    // connected, when an adopted connection has been freed or when the
    // connection has been closed.
    Connection &connection() const;

    void closeDataSets();
    int dataSetCount() const { return static_cast<int>(m_dataSets.size()); }
    QList<Query *> dataSets() const { return m_dataSets; }

signals:
    void connectedChanged(bool connected);

private:
    friend class Query;
    void attachDataSet(Query *q);
    void detachDataSet(Query *q);

    QString m_databaseName;
    QString m_driverName;
    QString m_sessionName;
    QStringList m_params;
    bool m_loginPrompt = true;
    AfterConnectHandler m_afterConnect;
    Connection *m_connection = nullptr;  // current connection, owned or adopted
    std::unique_ptr<Connection> m_owned; // set when opened through the factory
    QList<Query *> m_dataSets;
};

} // namespace korva::db
