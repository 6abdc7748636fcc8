/*
 * Loads rows into the server's tables through a callback. fillServerTables makes sure the schema
 * exists, opens a savepoint and hands fill a SqliteRows, whose table method returns a prepared
 * INSERT that fill binds and runs once per row. An exception from fill or the engine rolls the
 * rows back and passes on to the caller.
 */
#include "sqlite/SqliteRows.h"
#include "sql/DateCodec.h"
#include "sqlite/Schema.h"
#include "sqlite/SqliteUtil.h"

namespace korva::oracle {

namespace {

// The embedded server's tables: one prepared INSERT per table, dates in the
// server's DATE encoding.
class SqliteRows final : public TableRows {
public:
    explicit SqliteRows(sqlite3 *db) : m_db(db) {}

    std::unique_ptr<Table> table(const QString &catalogName, const QStringList &columns) override
    {
        QStringList placeholders;
        // Parameters count from 1 in column order: three columns give ?1, ?2, ?3, so bind index i
        // belongs to columns[i - 1].
        for (qsizetype i = 1; i <= columns.size(); ++i) placeholders << QStringLiteral("?%1").arg(i);
        const QByteArray sql =
            (QStringLiteral("INSERT INTO ") + catalogName + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
             + QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'))
                .toUtf8();
        return std::make_unique<Insert>(m_db, sql.constData());
    }

private:
    class Insert final : public Table {
    public:
        Insert(sqlite3 *db, const char *sql) : m_st(db, sql) {}
        void bindNull(int i) override { m_st.bindNull(i); }
        void bind(int i, qint64 v) override { m_st.bind(i, v); }
        void bind(int i, double v) override { m_st.bind(i, v); }
        void bind(int i, const QString &v) override { m_st.bind(i, v); }
        void bindDate(int i, double days) override { m_st.bindBlob(i, datecodec::encode(days)); }
        void bindBlob(int i, const QByteArray &v) override { m_st.bindBlob(i, v); }
        void run() override { m_st.run(); }

    private:
        sqliteutil::Statement m_st;
    };
    sqlite3 *m_db;
};

} // namespace

void fillServerTables(sqlite3 *db, const std::function<void(TableRows &)> &fill)
{
    // Runs before the savepoint, so a failing fill undoes the rows but not the newly created
    // tables.
    Schema::create(db);
    sqliteutil::exec(db, "SAVEPOINT korva_seed");
    try {
        SqliteRows rows(db);
        fill(rows);
        sqliteutil::exec(db, "RELEASE korva_seed");
    } catch (...) {
        // Rolling back keeps the savepoint on the stack until it is released; errors here are
        // ignored so that the first exception reaches the caller.
        sqlite3_exec(db, "ROLLBACK TO korva_seed; RELEASE korva_seed", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace korva::oracle
