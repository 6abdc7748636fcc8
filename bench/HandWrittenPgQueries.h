#pragma once
#include "HandWrittenQueries.h"
#include "db/RowSet.h"
#include <QString>
#include <memory>

struct pg_conn;

// The two report queries written by hand for PostgreSQL, on the tables that
// setup-server creates (columns in upper case, value list 4 in the session's
// temporary table): the same rows as the Oracle texts, the yardstick of the
// translated ones in bench_report_pg.
namespace korva::bench {

extern const char *const kPgHandAnalytic;
extern const char *const kPgHandSynthetic;

// A hand-written text prepared on a session of the server.
class HandWrittenPgQuery {
public:
    HandWrittenPgQuery(pg_conn *conn, const char *sql, const char *name);
    HandWrittenPgQuery(const HandWrittenPgQuery &) = delete;
    HandWrittenPgQuery &operator=(const HandWrittenPgQuery &) = delete;

    // The rows for the filters, held as the backend hands a result over.
    std::unique_ptr<db::RowSet> run(const ReportFilters &f, const QString &user);

private:
    pg_conn *m_conn;
    QByteArray m_name;
};

} // namespace korva::bench
