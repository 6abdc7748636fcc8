#pragma once
#include "core/Exceptions.h"
#include <QByteArray>
#include <QString>
#include <cstring>
#include <sqlite3.h>

// Small helpers over the SQLite C API for the schema, settings and demo data code.
namespace korva::oracle::sqliteutil {

// A failure of the engine: the message names the statement for a developer;
// reason() is what a user is told, in the system's words where the system
// gave them; code() is SQLite's (extended) result code.
class SqliteError : public EDatabaseError {
public:
    explicit SqliteError(const QString &message, sqlite3 *db)
        : EDatabaseError(message), m_code(sqlite3_extended_errcode(db)), m_reason(reasonOf(db))
    {}
    int code() const { return m_code; }
    // SQLite keeps no errno for a write that did not fit (SQLITE_FULL: a full
    // disk, or a file size limit): its own words then.
    const QString &reason() const { return m_reason; }

private:
    static QString reasonOf(sqlite3 *db)
    {
        const int code = sqlite3_extended_errcode(db) & 0xff;
        if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && sqlite3_system_errno(db) != 0)
            return QString::fromLocal8Bit(std::strerror(sqlite3_system_errno(db)));
        return QString::fromUtf8(sqlite3_errmsg(db));
    }
    int m_code;
    QString m_reason;
};

[[noreturn]] inline void fail(sqlite3 *db, const QString &what)
{
    throw SqliteError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)), db);
}

inline void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw SqliteError(msg, db);
    }
}

// A prepared statement that is finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) fail(db, QString::fromUtf8(sql));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bindNull(int i) { sqlite3_bind_null(m_stmt, i); }
    void bind(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bind(int i, int v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(m_stmt, i, v); }
    // Empty text is NULL, as on the server.
    void bind(int i, const QString &v)
    {
        if (v.isEmpty()) {
            bindNull(i);
            return;
        }
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(m_stmt, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const QByteArray &v)
    {
        if (v.isNull()) {
            bindNull(i);
            return;
        }
        sqlite3_bind_blob(m_stmt, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }

    // Steps once; true while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(m_db, QString::fromUtf8(sqlite3_sql(m_stmt)));
        return false;
    }
    // Runs a statement that returns no rows and makes it ready for the next bindings.
    void run()
    {
        step();
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    QString text(int col) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
    }
    qint64 int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
    bool isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace korva::oracle::sqliteutil
