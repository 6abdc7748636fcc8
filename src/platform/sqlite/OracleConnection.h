#pragma once
#include "db/Connection.h"
#include <QString>
#include <memory>

struct sqlite3;

namespace korva::oracle {

class ServerSession;

// One database session of the embedded Oracle-dialect server: a SQLite database
// file underneath, the statements translated from the Oracle dialect, Oracle's
// semantics on top, and the session's own state (current company, NLS formats,
// enabled role, private value-list and session tables).
class OracleConnection : public db::Connection {
public:
    enum class OpenMode { Existing, Create };

    // At most this many worker threads sort beside a connection's own
    // (one fewer than the cores), set when it opens.
    static constexpr int kMaxSortThreads = 3;

    // Opens the database file (":memory:" for a private in-memory database).
    // Raises EDatabaseError naming the file when it is missing, unreadable or locked.
    static std::unique_ptr<OracleConnection> open(const QString &path, OpenMode mode = OpenMode::Existing,
                                                  const QString &user = QStringLiteral("KORVA"));
    ~OracleConnection() override;

    db::StatementResult execute(const QString &sql, const db::ParamValues &params) override;
    // Steps the query a window at a time on a statement of its own.
    std::unique_ptr<db::RowCursor> openCursor(const QString &sql, const db::ParamValues &params) override;
    QString description() const override;

    // The SQLite text the server runs for an Oracle statement (for developers:
    // query plans, traces). Raises EDatabaseError as execute() would.
    QString sqliteText(const QString &sql);
    bool isOpen() const override;

    sqlite3 *handle() const;
    ServerSession &session();
    const QString &path() const;

private:
    friend class SqliteCursor;
    OracleConnection();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace korva::oracle
