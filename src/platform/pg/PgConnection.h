#pragma once
#include "db/Connection.h"
#include <QSet>
#include <QString>
#include <memory>

struct pg_conn;

namespace korva::pg {

// One session of a PostgreSQL server set up for KORVA (setupServer): the
// statements arrive in the Oracle dialect and run translated for PostgreSQL,
// with the embedded server's semantics, field types and error texts.
class PgConnection : public db::Connection {
public:
    // Connects to the database a URL names: postgresql://user@host:port/db, or
    // a socket folder given as ?host=/folder. A password is never taken from
    // the URL; libpq finds it (PGPASSFILE, the service file, the environment).
    // Raises EDatabaseError naming the server when it cannot connect, and when
    // the database is not set up for KORVA.
    static std::unique_ptr<PgConnection> open(const QString &url);
    ~PgConnection() override;

    db::StatementResult execute(const QString &sql, const db::ParamValues &params) override;
    // Reads the query through a server cursor, a FETCH a window.
    std::unique_ptr<db::RowCursor> openCursor(const QString &sql, const db::ParamValues &params) override;
    QString description() const override;
    bool isOpen() const override;

    // The PostgreSQL text run for an Oracle statement (for developers).
    QString serverText(const QString &sql);
    // The roles enabled with SET ROLE in this session.
    const QSet<QString> &enabledRoles() const;
    pg_conn *handle() const;

    // True for a text that names a PostgreSQL database rather than a file.
    static bool isUrl(const QString &text);

private:
    friend class PgCursor;
    PgConnection();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace korva::pg
