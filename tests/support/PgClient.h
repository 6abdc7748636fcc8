#pragma once
// A client of its own on a test's PostgreSQL database, as psql is: what a
// login types itself, beside the module's own connection.
#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <vector>

namespace korva::testing {

class PgClient {
public:
    explicit PgClient(const QString &url) : m_conn(PQconnectdb(url.toUtf8().constData())) {}
    ~PgClient() { PQfinish(m_conn); }
    PgClient(const PgClient &) = delete;
    PgClient &operator=(const PgClient &) = delete;
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    int backendPid() const { return PQbackendPID(m_conn); }

    // Runs the statement(s), with $1... bound to params when given: the first
    // value, empty when none, or "ERROR: ..." when it fails.
    QString run(const QString &sql, const QStringList &params = {})
    {
        std::vector<QByteArray> values;
        std::vector<const char *> pointers;
        for (const QString &p : params) values.push_back(p.toUtf8());
        for (const QByteArray &v : values) pointers.push_back(v.constData());
        PGresult *r = params.isEmpty()
                          ? PQexec(m_conn, sql.toUtf8().constData())
                          : PQexecParams(m_conn, sql.toUtf8().constData(), static_cast<int>(pointers.size()), nullptr,
                                         pointers.data(), nullptr, nullptr, 0);
        QString out;
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            out = QStringLiteral("ERROR: ") + QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        else if (PQntuples(r) > 0) out = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return out;
    }

private:
    PGconn *m_conn;
};

} // namespace korva::testing
