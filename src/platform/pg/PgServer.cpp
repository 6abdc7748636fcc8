/*
 * Sets up a PostgreSQL database as a KORVA server, fills it with rows, and keeps its company
 * grants and settings. Setup first compares the tables it finds with the expected ones, then
 * creates what is missing in one transaction, so a failure leaves the database as it was. Filling
 * does the same and then streams rows with COPY inside that transaction. The grant and setting
 * functions create no objects: they require a finished setup and raise an error otherwise. These
 * operations each open a connection of their own through connectTo() and close it on return, also
 * when an exception passes.
 */
#include "pg/PgServer.h"
#include "core/DateTime.h"
#include "pg/PgDialect.h"
#include "pg/PgUtil.h"
#include "sql/ErrorMessages.h"
#include "sql/ServerSettingRules.h"
#include "sql/ServerTables.h"
#include "sql/TranslationScope.h"
#include <QCryptographicHash>
#include <QLocale>
#include <QSet>
#include <map>

namespace korva::pg {

// Both texts are run whole by createObjects() and hashed together by functionsVersion(), so
// editing either one makes the next setup run both again.
extern const char *const kServerFunctionsSql; // ServerFunctions.sql
extern const char *const kServerSecuritySql;  // ServerSecurity.sql

namespace {

using Settings = oracle::ServerSettingRules;
using oracle::ColumnSpec;
using oracle::IndexSpec;
using oracle::TableSpec;
using oracle::sql::quotedName;

// PostgreSQL folds unquoted names to lower case, hence the quotes. otherShape() upper-cases the
// expected names in the same way; the two must stay in step or a second setup would refuse its own
// tables.
QString columnName(const char *name)
{
    return quotedName(QString::fromLatin1(name).toUpper());
}

QString qualified(const TableSpec &t)
{
    return quotedName(QString::fromLatin1(t.schema)) + QLatin1Char('.') + quotedName(QString::fromLatin1(t.name));
}

// A table's DDL for PostgreSQL, from its description; columns named in upper
// case as Oracle's catalog names them.
QStringList createTable(const TableSpec &t, bool temporary)
{
    static const PgDialect dialect;
    QStringList defs;
    for (const ColumnSpec &c : t.columns) {
        QString d = columnName(c.name) + QLatin1Char(' ') + dialect.columnType(QString::fromLatin1(c.type));
        // The default is SQL text placed as it stands, so a string default must bring its own
        // quotes in the description.
        if (c.defaultValue) d += QStringLiteral(" DEFAULT ") + QString::fromLatin1(c.defaultValue);
        if (c.notNull) d += QStringLiteral(" NOT NULL");
        defs << d;
    }
    if (!t.primaryKey.empty()) {
        QStringList key;
        for (const char *k : t.primaryKey) key << columnName(k);
        defs << QStringLiteral("PRIMARY KEY (") + key.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // CREATE TEMP TABLE does not accept an ordinary schema, so a session table carries its schema
    // inside its name instead.
    const QString table = temporary ? quotedName(t.catalogName()) : qualified(t);
    QStringList sql{
        (temporary ? QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") : QStringLiteral("CREATE TABLE IF NOT EXISTS "))
        + table + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')')};
    // IF NOT EXISTS goes by name alone: an index or table that already exists under the name keeps
    // its old definition when the description changes.
    for (const IndexSpec &i : t.indexes) {
        QStringList cols;
        for (const char *c : i.columns) cols << columnName(c);
        // The index gets no schema here because PostgreSQL puts it in the schema of its table. A
        // table T with the suffix IX1 gives T_IX1.
        const QString name = (temporary ? t.catalogName() : QString::fromLatin1(t.name)) + QLatin1Char('_')
                             + QString::fromLatin1(i.suffix);
        sql << (i.unique ? QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ")
                         : QStringLiteral("CREATE INDEX IF NOT EXISTS "))
                   + quotedName(name) + QStringLiteral(" ON ") + table + QStringLiteral(" (")
                   + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return sql;
}

// The server's own objects beside the KORVA tables.
const char *const kServerTables[] = {
    "CREATE TABLE IF NOT EXISTS korva_server.settings (key text PRIMARY KEY, value text)",
    "CREATE TABLE IF NOT EXISTS korva_server.dual (\"DUMMY\" varchar(1))",
    "INSERT INTO korva_server.dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM korva_server.dual)",
    "CREATE TABLE IF NOT EXISTS korva_server.error_messages (error integer PRIMARY KEY, message text NOT NULL)",
};

// The first 16 hex digits (8 bytes) of the SHA-256 of both texts. Any edit, even of a comment
// inside them, gives a new value, so there is no number to raise by hand.
QString functionsVersion()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(kServerFunctionsSql) + kServerSecuritySql, QCryptographicHash::Sha256)
            .toHex()
            .left(16));
}

// Rolls back on leaving the scope unless commit() succeeded. Declare it after the Connection it
// uses: destruction runs in reverse, and the ROLLBACK needs the connection still open.
class Transaction {
public:
    Transaction(PGconn *conn, const QString &name) : m_conn(conn), m_name(name)
    {
        exec(m_conn, QStringLiteral("BEGIN"), {}, m_name);
    }
    ~Transaction()
    {
        // Calls libpq directly and ignores the outcome, because exec() can throw and an exception
        // leaving a destructor during unwinding would end the program.
        if (!m_done) PQclear(PQexec(m_conn, "ROLLBACK"));
    }
    void commit()
    {
        exec(m_conn, QStringLiteral("COMMIT"), {}, m_name);
        // Set only after COMMIT went through; if it raised, the destructor still sends a ROLLBACK.
        m_done = true;
    }

private:
    PGconn *m_conn;
    QString m_name;
    bool m_done = false;
};

// Owns one libpq connection for the length of an operation. When connectTo() throws, this
// destructor does not run, so connectTo() closes the connection itself on its error paths.
struct Connection {
    QString name; // before conn: connectTo() fills it
    PGconn *conn;
    explicit Connection(const QString &url) : conn(connectTo(url, &name)) {}
    ~Connection() { PQfinish(conn); }
    // A copy would hold the same PGconn and finish it a second time.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Result run(const QString &sql, const QStringList &params = {}) const { return exec(conn, sql, params, name); }
};

// The server's own tables beside the KORVA tables, with their columns in
// order: its statements write them by position.
const std::map<QString, QStringList> &ownTables()
{
    // A table added to the server's own schema has to be listed here as well, in its column order;
    // otherwise the next setup finds it in the database and refuses it as foreign.
    static const std::map<QString, QStringList> tables{
        {QStringLiteral("korva_server.settings"), {QStringLiteral("key"), QStringLiteral("value")}},
        {QStringLiteral("korva_server.dual"), {QStringLiteral("DUMMY")}},
        {QStringLiteral("korva_server.error_messages"), {QStringLiteral("error"), QStringLiteral("message")}},
        {QStringLiteral("korva_server.company_grants"), {QStringLiteral("login"), QStringLiteral("codigo_empresa")}},
    };
    return tables;
}

// Why a table of the server's has other columns than it should; empty when it has its own.
QString otherColumns(const QString &table, const QStringList &actual, const QStringList &expected)
{
    // The comparison includes the order. Columns (value, key) against (key, value) have nothing
    // unknown and nothing missing, and reach the last message below.
    if (actual == expected) return QString();
    QStringList unknown, missing;
    for (const QString &c : actual)
        if (!expected.contains(c)) unknown << c;
    for (const QString &c : expected)
        if (!actual.contains(c)) missing << c;
    if (!unknown.isEmpty())
        return QStringLiteral("its table %1 has columns the server does not know: %2")
            .arg(table, unknown.join(QStringLiteral(", ")));
    if (!missing.isEmpty())
        return QStringLiteral("its table %1 lacks the server's columns %2")
            .arg(table, missing.join(QStringLiteral(", ")));
    return QStringLiteral("its table %1 has other columns (%2) than the server's (%3)")
        .arg(table, actual.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
}

// What keeps the database from being this server's; empty when nothing does.
QString otherShape(const Connection &c, bool withTables)
{
    // Without withTables only the server's own tables are expected, so KORVA tables already in the
    // database count as foreign.
    std::map<QString, QStringList> ours = ownTables();
    if (withTables)
        for (const TableSpec &t : oracle::serverTables()) {
            QStringList columns;
            for (const ColumnSpec &col : t.columns) columns << QString::fromLatin1(col.name).toUpper();
            ours[QString::fromLatin1(t.schema) + QLatin1Char('.') + QString::fromLatin1(t.name)] = columns;
        }
    // Looks at tables, partitioned tables, views, materialized views and foreign tables. The
    // escaped underscore limits the last filter to schemas starting with "pg_", such as those of
    // temporary tables. The LEFT JOIN keeps a table that has no columns, with a null column name,
    // and dropped columns are left out because they stay in pg_attribute.
    Result r = c.run(QStringLiteral(
        "SELECT n.nspname || '.' || c.relname, a.attname FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
        "AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1, a.attnum"));
    std::map<QString, QStringList> found;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        // The entry is made before the null test, so a table without columns is checked too.
        QStringList &columns = found[QString::fromUtf8(PQgetvalue(r.get(), i, 0))];
        if (!PQgetisnull(r.get(), i, 1)) columns << QString::fromUtf8(PQgetvalue(r.get(), i, 1));
    }
    QStringList foreign;
    // Walks what exists, not what is expected: an absent table is no objection, and an empty
    // database passes. Wrong columns end the check at once, while foreign tables are gathered so
    // that one message names them all.
    for (const auto &[table, columns] : found) {
        const auto spec = ours.find(table);
        if (spec == ours.end()) {
            foreign << table;
            continue;
        }
        if (const QString why = otherColumns(table, columns, spec->second); !why.isEmpty()) return why;
    }
    if (!foreign.isEmpty())
        return QStringLiteral("it holds tables that are not the server's: %1").arg(foreign.join(QStringLiteral(", ")));
    return QString();
}

void requireShape(const Connection &c, bool withTables)
{
    if (const QString why = otherShape(c, withTables); !why.isEmpty())
        throw EDatabaseError(QStringLiteral("The %1 has another shape than a KORVA server's: %2.").arg(c.name, why));
}

// Creates what is missing, inside the caller's transaction.
RolePasswordSetup createObjects(const Connection &c, bool withTables)
{
    for (const char *schema : oracle::serverSchemas())
        c.run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + QString::fromLatin1(schema));
    c.run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS korva_server"));
    // CREATE DOMAIN has no IF NOT EXISTS, so its presence is asked first; to_regtype gives null
    // for an unknown type instead of failing. The domain must come before the KORVA tables, whose
    // CLOB columns use it.
    Result domain = c.run(QStringLiteral("SELECT to_regtype('korva_server.clob') IS NULL"));
    if (*PQgetvalue(domain.get(), 0, 0) == 't') c.run(QStringLiteral("CREATE DOMAIN korva_server.clob AS text"));
    for (const char *sql : kServerTables) c.run(QString::fromLatin1(sql));
    if (withTables)
        for (const TableSpec &t : oracle::serverTables())
            for (const QString &sql : createTable(t, false)) c.run(sql);
    // Messages already stored stay as they are; a changed text for an existing error number does
    // not reach a database that was set up before.
    const QHash<int, QString> &messages = oracle::errorMessages();
    for (auto it = messages.begin(); it != messages.end(); ++it)
        c.run(QStringLiteral("INSERT INTO korva_server.error_messages VALUES ($1, $2) ON CONFLICT DO NOTHING"),
              {QString::number(it.key()), it.value()});
    c.run(QStringLiteral("INSERT INTO korva_server.settings VALUES ($1, $2) ON CONFLICT DO NOTHING"),
          {QString::fromLatin1(Settings::ClockOffsetSeconds), QString::fromLatin1(Settings::DefaultClockOffset)});
    // The password is taken only when none is stored: a setup run again with
    // another one says so, and server-setting is what replaces it.
    const QString password = Settings::initialRolePassword();
    // Stays NotGiven when no password was supplied, even if one is already stored.
    RolePasswordSetup outcome = RolePasswordSetup::NotGiven;
    Result stored = c.run(QStringLiteral("SELECT value FROM korva_server.settings WHERE key = $1"),
                          {QString::fromLatin1(Settings::RolePassword)});
    if (!password.isEmpty()) {
        if (PQntuples(stored.get()) == 0) {
            // Only the hash is written; a later run can compare a password with it but not read it
            // back.
            c.run(QStringLiteral("INSERT INTO korva_server.settings VALUES ($1, $2)"),
                  {QString::fromLatin1(Settings::RolePassword), Settings::hashPassword(password)});
            outcome = RolePasswordSetup::Stored;
        } else {
            outcome = Settings::matchesHash(QString::fromUtf8(PQgetvalue(stored.get(), 0, 0)), password)
                          ? RolePasswordSetup::Unchanged
                          : RolePasswordSetup::Kept;
        }
    }
    // The functions are replaced only when they changed, so a second run writes nothing.
    Result version = c.run(QStringLiteral("SELECT value FROM korva_server.settings WHERE key = 'functions_version'"));
    const QString current = functionsVersion();
    if (PQntuples(version.get()) == 0 || QString::fromUtf8(PQgetvalue(version.get(), 0, 0)) != current) {
        // The functions call each other; their bodies are checked when they run.
        c.run(QStringLiteral("SET LOCAL check_function_bodies = off"));
        // PQexec takes a text of many statements, which a call with parameters does not. It stops
        // at the first failing statement and returns that error, so checking the one result covers
        // the whole text.
        for (const char *sql : {kServerFunctionsSql, kServerSecuritySql}) {
            Result r(PQexec(c.conn, sql));
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw errorOf(r.get(), c.name);
        }
        // Written in the same transaction as the functions: if one of them fails, the old version
        // stays and the next setup tries again.
        c.run(QStringLiteral("INSERT INTO korva_server.settings VALUES ('functions_version', $1) "
                             "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
              {current});
    }
    return outcome;
}

// The shape is checked before BEGIN, so a refused database has not been written to.
RolePasswordSetup setup(const QString &url, bool withTables)
{
    const Connection c(url);
    requireShape(c, withTables);
    Transaction tx(c.conn, c.name);
    const RolePasswordSetup password = createObjects(c, withTables);
    tx.commit();
    return password;
}

// COPY text of a value: backslash, tab and line ends escaped.
QByteArray copyText(const QString &s)
{
    QByteArray out;
    // Going byte by byte cannot split a character, as the bytes of a multi-byte UTF-8 character
    // are all above the ASCII range. Doubling the backslash also keeps a text that reads \N from
    // being taken for a null.
    for (char ch : s.toUtf8()) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
    return out;
}

// The rows sent with COPY as they are made: each table's rows gather
// until a batch is full, which then goes to the server at once (one COPY at a
// time on the connection), so that memory does not grow with the boxes.
class CopyRows final : public oracle::TableRows {
public:
    explicit CopyRows(const Connection &c) : m_c(c) {}

    // Collects one table's rows as COPY text: binding fills the current row, run() appends it to
    // the batch. It refers to the connection without owning it, so the Connection must live
    // longer.
    class Rows final : public Table {
    public:
        Rows(const Connection &c, QString target, int columns)
            : m_c(c), m_target(std::move(target)), m_row(static_cast<std::size_t>(columns), QByteArray("\\N"))
        {}
        void bindNull(int i) override { at(i) = "\\N"; }
        void bind(int i, qint64 v) override { at(i) = QByteArray::number(v); }
        void bind(int i, double v) override
        {
            // The shortest digits that read back as the same double: 0.1 is sent as 0.1, not with
            // a tail of rounding digits.
            at(i) = QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1();
        }
        // Oracle treats an empty string as null, so it is stored as one.
        void bind(int i, const QString &v) override { at(i) = v.isEmpty() ? QByteArray("\\N") : copyText(v); }
        void bindDate(int i, double days) override
        {
            at(i) = DateTime(days).toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        }
        void bindBlob(int i, const QByteArray &v) override
        {
            // COPY reads the doubled backslash as one, leaving the hex form of bytea: the bytes 01
            // FF travel as \\x01ff and arrive as \x01ff. A null array is a null, while an empty
            // one that is not null stays an empty value.
            at(i) = v.isNull() ? QByteArray("\\N") : QByteArray("\\\\x") + v.toHex();
        }
        void run() override
        {
            for (std::size_t i = 0; i < m_row.size(); ++i) {
                if (i) m_data += '\t';
                m_data += m_row[i];
                // Back to null after each row, so a column the caller does not bind next time is
                // null rather than the previous row's value.
                m_row[i] = "\\N";
            }
            m_data += '\n';
            // Tested after a whole row is added, so a batch passes 1048576 bytes by less than one
            // row and a row is never split between two COPY commands.
            if (m_data.size() >= kBatchBytes) send();
        }
        // Sends the rows gathered so far.
        void send()
        {
            if (m_data.isEmpty()) return;
            const QByteArray copy = (QStringLiteral("COPY ") + m_target + QStringLiteral(" FROM STDIN")).toUtf8();
            Result start(PQexec(m_c.conn, copy.constData()));
            if (PQresultStatus(start.get()) != PGRES_COPY_IN) throw errorOf(start.get(), m_c.name);
            if (PQputCopyData(m_c.conn, m_data.constData(), static_cast<int>(m_data.size())) != 1
                || PQputCopyEnd(m_c.conn, nullptr) != 1)
                throw connectionError(m_c.conn, m_c.name);
            // The first result tells whether the COPY succeeded. The rest must be read until null,
            // or libpq refuses the next command on this connection.
            Result done(PQgetResult(m_c.conn));
            while (PGresult *rest = PQgetResult(m_c.conn)) PQclear(rest);
            if (PQresultStatus(done.get()) != PGRES_COMMAND_OK) throw errorOf(done.get(), m_c.name);
            m_data.clear();
        }

    private:
        // About five thousand boxes: few round trips, and a batch stays small beside the server's.
        static constexpr qsizetype kBatchBytes = 1 << 20;
        // Positions count from 1, as in SQL parameters; 0 or one past the last column makes at()
        // throw std::out_of_range.
        QByteArray &at(int i) { return m_row.at(static_cast<std::size_t>(i - 1)); }
        const Connection &m_c;
        QString m_target;
        std::vector<QByteArray> m_row;
        QByteArray m_data;
    };

    std::unique_ptr<Table> table(const QString &catalogName, const QStringList &columns) override
    {
        QStringList names;
        for (const QString &c : columns) names << quotedName(c.toUpper());
        // Held by pointer so that the address given to Forward stays valid when the vector grows.
        m_owned.push_back(std::make_unique<Rows>(m_c,
                                                 PgDialect::tableName(catalogName) + QStringLiteral(" (")
                                                     + names.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                                 static_cast<int>(columns.size())));
        // The seeder drops its writers when a table is done; this sink keeps
        // their last batch until finish().
        return std::make_unique<Forward>(m_owned.back().get());
    }

    // Sends what is left of every table.
    void finish()
    {
        // Must be called before the commit: nothing sends a batch that has not filled up when this
        // object is destroyed, and those rows would be missing without an error.
        for (const auto &rows : m_owned) rows->send();
    }

private:
    // The handle a caller may destroy at any time; it owns nothing and must not be used once the
    // CopyRows is gone.
    class Forward final : public Table {
    public:
        explicit Forward(Rows *rows) : m_rows(rows) {}
        void bindNull(int i) override { m_rows->bindNull(i); }
        void bind(int i, qint64 v) override { m_rows->bind(i, v); }
        void bind(int i, double v) override { m_rows->bind(i, v); }
        void bind(int i, const QString &v) override { m_rows->bind(i, v); }
        void bindDate(int i, double days) override { m_rows->bindDate(i, days); }
        void bindBlob(int i, const QByteArray &v) override { m_rows->bindBlob(i, v); }
        void run() override { m_rows->run(); }

    private:
        Rows *m_rows;
    };
    const Connection &m_c;
    std::vector<std::unique_ptr<Rows>> m_owned;
};

} // namespace

// Returns an open connection that the caller must close with PQfinish. The display name is filled
// in first, so it is there for the error messages below.
pg_conn *connectTo(const QString &url, QString *name)
{
    *name = displayName(url);
    QString why;
    const auto options = urlOptions(url, &why);
    if (!options)
        throw EDatabaseError(QStringLiteral("The database URL cannot be read: %1").arg(withoutPassword(why, url)));
    if (!options->value("password").isEmpty())
        throw EDatabaseError(QStringLiteral("A password in the database URL is refused: give it in the password "
                                            "file (PGPASSFILE), the service file or PGPASSWORD."));
    PGconn *conn = PQconnectdb(libpqUrl(url).toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message is stored inside the connection, so it is copied into the exception before
        // PQfinish frees it.
        const EDatabaseError e = connectionError(conn, *name);
        PQfinish(conn);
        throw e;
    }
    // Text is converted to and from UTF-8 throughout, whatever encoding the database or the
    // environment would choose.
    PQsetClientEncoding(conn, "UTF8");
    // The server's notices (an alias shortened to PostgreSQL's length, ...) are not for the user.
    PQsetNoticeProcessor(
        conn, [](void *, const char *) {}, nullptr);
    try {
        exec(conn, QStringLiteral("SET datestyle TO ISO, YMD"), {}, *name);
    } catch (...) {
        // No object owns the connection yet, so a failing SET has to close it here.
        PQfinish(conn);
        throw;
    }
    return conn;
}

void requireServer(pg_conn *conn, const QString &name)
{
    // to_regclass gives null for a table that does not exist, where a plain SELECT from it would
    // raise PostgreSQL's own error instead of the message below.
    Result r = exec(conn, QStringLiteral("SELECT to_regclass('korva_server.settings') IS NOT NULL"), {}, name);
    if (*PQgetvalue(r.get(), 0, 0) != 't')
        throw EDatabaseError(
            QStringLiteral("The %1 holds no KORVA server (korva-host setup-server creates it).").arg(name));
}

// Only builds the statements. Temporary tables belong to one session, so each session that needs
// them has to run the list itself.
QStringList sessionTablesSql()
{
    QStringList sql;
    for (const TableSpec &t : oracle::sessionTables()) sql << createTable(t, true);
    return sql;
}

RolePasswordSetup setupServer(const QString &url)
{
    return setup(url, true);
}

// Leaves out the KORVA tables but still stores an initial password when one is given; the outcome
// is not reported to the caller.
void setupServerObjects(const QString &url)
{
    setup(url, false);
}

RolePasswordSetup fillServerTables(const QString &url, const std::function<void(oracle::TableRows &)> &fill)
{
    const Connection c(url);
    requireShape(c, true);
    Transaction tx(c.conn, c.name);
    const RolePasswordSetup password = createObjects(c, true);
    // A second seed of the same database waits here until this one ends, and
    // then finds its rows; reports go on reading meanwhile.
    QStringList tables;
    // All tables are locked in one statement before the first is tested. Locking after the test
    // would let two seeds both find the tables empty. The mode blocks other writers and itself,
    // but not plain reads.
    for (const TableSpec &t : oracle::serverTables()) tables << qualified(t);
    c.run(QStringLiteral("LOCK TABLE ") + tables.join(QStringLiteral(", "))
          + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
    // A single row in any table refuses the whole fill, and the exception also rolls back what
    // createObjects() has just made.
    for (const TableSpec &t : oracle::serverTables()) {
        Result r = c.run(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(qualified(t)));
        if (*PQgetvalue(r.get(), 0, 0) == 't')
            throw EDatabaseError(QStringLiteral("The %1 already holds rows in %2.%3: demo data goes only into empty "
                                                "tables.")
                                     .arg(c.name, QString::fromLatin1(t.schema), QString::fromLatin1(t.name)));
    }
    CopyRows rows(c);
    fill(rows);
    rows.finish();
    // Gives the planner figures for the new rows straight away. ANALYZE may run inside a
    // transaction and sees the rows copied by it.
    for (const TableSpec &t : oracle::serverTables()) c.run(QStringLiteral("ANALYZE ") + qualified(t));
    tx.commit();
    return password;
}

namespace {

// A role name in GRANT or ALTER ROLE cannot be a parameter, so it is quoted into the text: a"b
// becomes "a""b". The connection is needed because the quoting depends on its encoding.
QString identifier(PGconn *conn, const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    char *quoted = PQescapeIdentifier(conn, utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!quoted) throw EDatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

// Writes PostgreSQL's array text: 1 and 7 give {1,7}. An empty list gives {}, which inserts or
// deletes no rows.
QString companyArray(const QList<int> &companies)
{
    QStringList codes;
    for (int c : companies) codes << QString::number(c);
    return QLatin1Char('{') + codes.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The login a grant names: it must exist and be subject to row security.
void requireLogin(const Connection &c, const QString &login)
{
    Result r =
        c.run(QStringLiteral("SELECT rolsuper OR rolbypassrls FROM pg_catalog.pg_roles WHERE rolname = $1"), {login});
    if (PQntuples(r.get()) == 0) throw EDatabaseError(QStringLiteral("The %1 has no login \"%2\".").arg(c.name, login));
    // PostgreSQL does not apply row security policies to such roles, so a grant of single
    // companies would not limit them.
    if (*PQgetvalue(r.get(), 0, 0) == 't')
        throw EDatabaseError(QStringLiteral("The login \"%1\" is a superuser or passes row security: the server "
                                            "cannot keep it to its companies.")
                                 .arg(login));
}

} // namespace

// The grant rows and the role membership change together or not at all. Granting a company twice
// changes nothing, and an empty list still makes the login a member of korva_user.
void grantCompanies(const QString &url, const QString &login, const QList<int> &companies)
{
    const Connection c(url);
    requireServer(c.conn, c.name);
    requireLogin(c, login);
    const QString role = identifier(c.conn, login);
    Transaction tx(c.conn, c.name);
    c.run(QStringLiteral("INSERT INTO korva_server.company_grants SELECT $1, unnest($2::numeric[]) "
                         "ON CONFLICT DO NOTHING"),
          {login, companyArray(companies)});
    // A member that does not inherit the role's rights: they arrive only with SET ROLE,
    // and the rows only once the password was checked.
    Result version = c.run(QStringLiteral("SELECT current_setting('server_version_num')::integer >= 160000"));
    // From 160000 (PostgreSQL 16) the inheritance can be set for this one membership. Below that
    // it is an attribute of the login itself, so NOINHERIT also affects its other roles.
    if (*PQgetvalue(version.get(), 0, 0) == 't') {
        c.run(QStringLiteral("GRANT korva_user TO ") + role + QStringLiteral(" WITH INHERIT FALSE"));
    } else {
        c.run(QStringLiteral("ALTER ROLE ") + role + QStringLiteral(" NOINHERIT"));
        c.run(QStringLiteral("GRANT korva_user TO ") + role);
    }
    tx.commit();
}

// Does not ask for the login to exist, so the grants of a dropped login can still be removed.
void revokeCompanies(const QString &url, const QString &login, const QList<int> &companies)
{
    const Connection c(url);
    requireServer(c.conn, c.name);
    Transaction tx(c.conn, c.name);
    c.run(QStringLiteral("DELETE FROM korva_server.company_grants WHERE login = $1 AND codigo_empresa = ANY "
                         "($2::numeric[])"),
          {login, companyArray(companies)});
    // Runs after the DELETE in the same transaction and so sees what is left. A login that no
    // longer exists gives no row, and the REVOKE is skipped.
    Result left = c.run(QStringLiteral("SELECT EXISTS (SELECT 1 FROM korva_server.company_grants WHERE login = $1), "
                                       "pg_catalog.pg_has_role($1, 'korva_user', 'MEMBER') "
                                       "FROM pg_catalog.pg_roles WHERE rolname = $1"),
                        {login});
    // The membership goes with the last company: with 1 and 2 granted, revoking 1 keeps it and
    // revoking 2 then ends it.
    if (PQntuples(left.get()) == 1 && *PQgetvalue(left.get(), 0, 0) == 'f' && *PQgetvalue(left.get(), 0, 1) == 't')
        c.run(QStringLiteral("REVOKE korva_user FROM ") + identifier(c.conn, login));
    tx.commit();
}

// Returns the codes in ascending order, and an empty list both for a login without grants and for
// one that does not exist.
QList<int> grantedCompanies(const QString &url, const QString &login)
{
    const Connection c(url);
    requireServer(c.conn, c.name);
    Result r = c.run(
        QStringLiteral("SELECT codigo_empresa FROM korva_server.company_grants WHERE login = $1 ORDER BY 1"), {login});
    QList<int> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) out << QByteArray(PQgetvalue(r.get(), i, 0)).toInt();
    return out;
}

void setServerSetting(const QString &url, const QString &key, const QString &value)
{
    // Worked out before connecting, so a value that raises an error here leaves the database
    // untouched.
    const QString stored = Settings::storedValue(key, value);
    const Connection c(url);
    requireServer(c.conn, c.name);
    // Replaces an existing value, unlike setup, which keeps it. One statement commits by itself,
    // so no Transaction is needed.
    c.run(QStringLiteral("INSERT INTO korva_server.settings VALUES ($1, $2) "
                         "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
          {key, stored});
}

} // namespace korva::pg
