#include "sqlite/OracleConnection.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/QueryProgress.h"
#include "sql/ColumnTypes.h"
#include "sql/DateCodec.h"
#include "sql/FunctionTable.h"
#include "sql/OraError.h"
#include "sql/OracleText.h"
#include "sql/TranslationCache.h"
#include "sql/TranslationScope.h"
#include "sqlite/OracleFunctions.h"
#include "sqlite/Schema.h"
#include "sqlite/ServerSession.h"
#include "sqlite/ServerSettings.h"
#include "sqlite/SqliteDialect.h"
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <sqlite3.h>
#include <unordered_map>

namespace korva::oracle {

using sql::OraType;
using sql::Translation;

class SqliteCursor;

struct OracleConnection::Impl {
    sqlite3 *db = nullptr;
    QString path;
    ServerSession session;
    sql::TranslationCache translations;
    // A prepared statement and the parameter each of its "?" takes.
    struct Prepared {
        sqlite3_stmt *stmt = nullptr;
        std::vector<int> valueOf; // per "?", in text order: the parameter (?1 = 0)
    };
    qint64 rowsRead = -1;             // rows of the statement being read, for its watch
    std::set<SqliteCursor *> cursors; // open cursors, stopped when the connection goes
    std::unordered_map<std::string, Prepared> statements;
    QHash<QString, std::optional<sql::TableInfo>> catalog;

    ~Impl();

    void clearStatements()
    {
        for (auto &kv : statements) sqlite3_finalize(kv.second.stmt);
        statements.clear();
    }

    void schemaChanged()
    {
        clearStatements();
        translations.clear();
        catalog.clear();
    }

    [[noreturn]] void sqliteError(int rc) const
    {
        // Faults of the file itself name it: the user has to find the file.
        switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: raiseOra(1578, {path});
        case SQLITE_IOERR: raiseOra(1115, {path});
        case SQLITE_READONLY:
            throw EDatabaseError(oraText(16000) + QStringLiteral(" (database file '%1')").arg(path), 16000);
        default: break;
        }
        throw mapError(rc, QString::fromUtf8(sqlite3_errmsg(db)));
    }

    // SQLite's error as the Oracle error it stands for. A server function's
    // error already carries Oracle's text.
    static EDatabaseError mapError(int rc, const QString &msg)
    {
        if (msg.startsWith(QLatin1String("ORA-"))) return EDatabaseError(msg, oratext::errorCode(msg));
        const int primary = rc & 0xff;
        const QString detail = msg.section(QLatin1Char(':'), 1).trimmed().toUpper();
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return oraError(54);
        if (primary == SQLITE_INTERRUPT) return oraError(1013);
        if (msg.startsWith(QLatin1String("no such table"))) return oraError(942);
        if (msg.startsWith(QLatin1String("no such column: ")))
            return oraError(904, {QLatin1Char('"') + QString(detail).remove(QLatin1Char('"')) + QLatin1Char('"')});
        if (msg.startsWith(QLatin1String("UNIQUE constraint failed")) || msg.startsWith(QLatin1String("PRIMARY KEY")))
            return oraError(1, {detail});
        if (msg.startsWith(QLatin1String("NOT NULL constraint failed"))) return oraError(1400, {detail});
        if (msg.startsWith(QLatin1String("FOREIGN KEY constraint failed"))) return oraError(2291);
        if (msg.contains(QLatin1String("syntax error"))) return oraError(900);
        // SQLite's own limits on nesting, which a statement within the server's may still reach
        if (msg == u"parser stack overflow" || msg.startsWith(QLatin1String("Expression tree is too large")))
            return oraError(3095);
        if (msg.startsWith(QLatin1String("too many arguments on function"))) return oraError(939);
        if (msg.contains(QLatin1String("not authorized"))) return oraError(1031);
        if (primary == SQLITE_READONLY) return oraError(16000);
        return oraError(600, {msg});
    }

    std::optional<sql::TableInfo> tableInfo(const QString &name)
    {
        auto it = catalog.constFind(name);
        if (it != catalog.constEnd()) return *it;
        std::optional<sql::TableInfo> info;
        QString quotedName = name;
        quotedName.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QByteArray q = QStringLiteral("SELECT * FROM \"%1\"").arg(quotedName).toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) == SQLITE_OK) {
            sql::TableInfo ti;
            ti.sql = sql::quotedName(name);
            const int n = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i) {
                const char *decl = sqlite3_column_decltype(st, i);
                ti.columns.emplace_back(QString::fromUtf8(sqlite3_column_name(st, i)).toUpper(),
                                        sql::typeFromDeclaration(decl ? QString::fromUtf8(decl) : QString()));
            }
            info = std::move(ti);
        }
        sqlite3_finalize(st);
        catalog.insert(name, info);
        return info;
    }

    std::shared_ptr<const Translation> translation(const QString &text, const db::ParamValues &params)
    {
        return translations.translation(text, params, SqliteDialect::instance(),
                                        [this](const QString &name) { return tableInfo(name); });
    }

    // Prepares the translation's text, with each numbered parameter ("?12")
    // sent as a plain "?": SQLite looks up the name of every numbered one as
    // it compiles, a scan of all of them each time, so thousands of binds
    // would cost their square. valueOf says which value each "?" takes.
    const Prepared &prepare(const QString &sqliteText)
    {
        const std::string key = sqliteText.toStdString();
        auto it = statements.find(key);
        if (it != statements.end()) {
            sqlite3_reset(it->second.stmt);
            sqlite3_clear_bindings(it->second.stmt);
            return it->second;
        }
        Prepared p = prepareUncached(key);
        if (statements.size() > 256) clearStatements();
        return statements.emplace(key, p).first->second;
    }

    // A statement of its own, for a cursor that steps it while others run;
    // the caller finalizes it.
    Prepared prepareUncached(const std::string &key)
    {
        Prepared p;
        const std::string plain = plainParameters(key, p.valueOf);
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v3(db, plain.c_str(), static_cast<int>(plain.size()), SQLITE_PREPARE_PERSISTENT,
                                          &p.stmt, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(p.stmt);
            sqliteError(rc);
        }
        if (tail && *tail) {
            sqlite3_finalize(p.stmt);
            raiseOra(933);
        }
        return p;
    }

    // The text with "?N" outside quotes turned into "?", and N - 1 for each, in order.
    static std::string plainParameters(const std::string &text, std::vector<int> &valueOf)
    {
        std::string out;
        out.reserve(text.size());
        char quote = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            out += c;
            if (quote) {
                if (c == quote) quote = 0; // a doubled quote closes and reopens
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '?' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
                int n = 0;
                while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))
                    n = n * 10 + (text[++i] - '0');
                valueOf.push_back(n - 1);
            }
        }
        return out;
    }

    void bind(const Prepared &p, const Translation &tr, const db::ParamValues &params)
    {
        std::vector<const Variant *> values(static_cast<std::size_t>(tr.params.size()));
        for (int i = 0; i < tr.params.size(); ++i) {
            const auto it = params.find(tr.params[i]);
            if (it == params.end()) raiseOra(1008);
            values[static_cast<std::size_t>(i)] = &it->second;
        }
        sqlite3_stmt *st = p.stmt;
        for (std::size_t position = 0; position < p.valueOf.size(); ++position) {
            const Variant &v = *values.at(static_cast<std::size_t>(p.valueOf[position]));
            const int idx = static_cast<int>(position) + 1;
            if (v.isNullOrEmpty()) sqlite3_bind_null(st, idx);
            else if (v.isString()) {
                const QByteArray u = v.rawString().toUtf8();
                if (u.isEmpty()) sqlite3_bind_null(st, idx); // empty text is NULL
                else sqlite3_bind_text(st, idx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
            } else if (v.isDate()) {
                if (!datecodec::inRange(v.rawDouble())) raiseOra(1841);
                unsigned char buf[datecodec::kSize];
                datecodec::encode(v.rawDouble(), buf);
                sqlite3_bind_blob(st, idx, buf, datecodec::kSize, SQLITE_TRANSIENT);
            } else if (v.isIntegral() || v.type() == VarType::Boolean) {
                sqlite3_bind_int64(st, idx, v.type() == VarType::Boolean ? (v.rawInt() ? 1 : 0) : v.rawInt());
            } else if (v.isNumeric()) {
                sqlite3_bind_double(st, idx, v.rawDouble());
            } else if (v.isBytes()) {
                const QByteArray b = v.toBytes();
                sqlite3_bind_blob(st, idx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(st, idx);
            }
        }
    }

    // Reads the rows of a stepped statement into RowSets: the columns named
    // and typed by the translation, a column it leaves untyped by its first
    // value, text widths by the longest value read.
    struct RowReader {
        sqlite3_stmt *st;
        int n;
        std::vector<db::ColumnInfo> cols;
        std::vector<OraType> types, seen;
        std::vector<int> width;

        RowReader(const Translation &tr, sqlite3_stmt *statement) : st(statement), n(sqlite3_column_count(statement))
        {
            const auto size = static_cast<std::size_t>(n);
            cols.resize(size);
            types.assign(size, OraType::Unknown);
            seen.assign(size, OraType::Unknown);
            width.assign(size, 0);
            for (int i = 0; i < n; ++i) {
                cols[static_cast<std::size_t>(i)].name =
                    i < tr.columnNames.size() ? tr.columnNames[i] : QString::fromUtf8(sqlite3_column_name(st, i));
                if (static_cast<std::size_t>(i) < tr.columnTypes.size())
                    types[static_cast<std::size_t>(i)] = tr.columnTypes[static_cast<std::size_t>(i)];
            }
        }

        // Steps until maxRows rows are read (-1: all); the last step's code.
        int read(db::RowSet &rows, qint64 &rowsRead, qint64 maxRows = -1)
        {
            int rc = SQLITE_ROW;
            for (qint64 count = 0; maxRows < 0 || count < maxRows; ++count) {
                if ((rc = sqlite3_step(st)) != SQLITE_ROW) break;
                ++rowsRead;
                rows.beginRow();
                for (int i = 0; i < n; ++i) appendValue(rows, i);
            }
            return rc;
        }

        void appendValue(db::RowSet &rows, int i)
        {
            const auto ci = static_cast<std::size_t>(i);
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: rows.appendNull(); break;
            case SQLITE_INTEGER:
                rows.appendDouble(static_cast<double>(sqlite3_column_int64(st, i)));
                if (seen[ci] == OraType::Unknown) seen[ci] = OraType::Number;
                break;
            case SQLITE_FLOAT:
                rows.appendDouble(sqlite3_column_double(st, i));
                if (seen[ci] == OraType::Unknown) seen[ci] = OraType::Number;
                break;
            case SQLITE_TEXT: {
                const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                const int len = sqlite3_column_bytes(st, i);
                rows.appendTextUtf8(p, len);
                if (len > width[ci]) width[ci] = len;
                if (seen[ci] == OraType::Unknown) seen[ci] = OraType::Text;
                break;
            }
            case SQLITE_BLOB: {
                const void *p = sqlite3_column_blob(st, i);
                const int len = sqlite3_column_bytes(st, i);
                if (auto days = datecodec::decode(p, len)) {
                    rows.appendDate(*days);
                    if (seen[ci] == OraType::Unknown) seen[ci] = OraType::Date;
                } else {
                    rows.appendBytes(QByteArray(static_cast<const char *>(p), len));
                    if (seen[ci] == OraType::Unknown) seen[ci] = OraType::Blob;
                }
                break;
            }
            }
        }

        // The field types and sizes of what has been read so far.
        std::vector<db::ColumnInfo> typedColumns() const
        {
            std::vector<db::ColumnInfo> out = cols;
            for (std::size_t ci = 0; ci < out.size(); ++ci) {
                const OraType t = types[ci] != OraType::Unknown ? types[ci] : seen[ci];
                // Width in characters; UTF-8 bytes overestimate accented text slightly.
                setColumnType(out[ci], t, width[ci]);
            }
            return out;
        }
    };

    // Counts the rows a statement reads for its watch while it runs.
    struct Reading {
        qint64 &rows;
        explicit Reading(qint64 &counter) : rows(counter) { rows = 0; }
        ~Reading() { rows = -1; }
    };

    std::unique_ptr<db::RowSet> query(const Translation &tr, const db::ParamValues &params)
    {
        const Prepared &prepared = prepare(tr.sql);
        bind(prepared, tr, params);
        sqlite3_stmt *st = prepared.stmt;
        RowReader reader(tr, st);
        auto rows = std::make_unique<db::RowSet>(reader.cols);
        int rc;
        {
            const Reading reading(rowsRead);
            rc = reader.read(*rows, rowsRead);
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) sqliteError(rc);
        rows->columns() = reader.typedColumns();
        return rows;
    }

    int dml(const Translation &tr, const db::ParamValues &params)
    {
        const Prepared &prepared = prepare(tr.sql);
        bind(prepared, tr, params);
        sqlite3_stmt *st = prepared.stmt;
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) sqliteError(rc);
        return sqlite3_changes(db);
    }

    void ddl(const Translation &tr)
    {
        schemaChanged();
        const QByteArray q = tr.sql.toUtf8();
        char *err = nullptr;
        const int rc = sqlite3_exec(db, q.constData(), nullptr, nullptr, &err);
        sqlite3_free(err);
        schemaChanged();
        if (rc != SQLITE_OK) sqliteError(rc);
    }

    void setRole(const Translation &tr)
    {
        if (tr.role != u"KORVA_USER") raiseOra(1919, {tr.role});
        if (!ServerSettings::verifyRolePassword(db, tr.password)) raiseOra(1979, {tr.role});
        session.enabledRoles = {tr.role};
    }

    void call(const Translation::Step &step, const db::ParamValues &params)
    {
        std::vector<Variant> values;
        if (!step.statement->columnNames.isEmpty()) {
            std::unique_ptr<db::RowSet> args = query(*step.statement, params);
            for (int i = 0; i < args->columnCount(); ++i) values.push_back(args->value(0, i));
        }
        const QString &p = step.procedure;
        if (session.isDropped(p)) raisePls(1, 7, 201, {p});
        auto arity = [&](std::size_t n) {
            if (values.size() != n) raisePls(1, 7, 306, {p.section(QLatin1Char('.'), -1)});
        };
        if (p == u"KORVA.PKG_KORVA.SET_EMPRESA") {
            arity(1);
            session.company =
                values[0].isNullOrEmpty() ? Variant::null() : Variant::fromDouble(procedureNumber(values[0]));
        } else if (p == u"KORVA.SET_NLS_PARAMETERS") {
            arity(0);
            // The suite's Brazilian session formats.
            session.nlsDateFormat = QStringLiteral("DD/MM/YYYY");
            session.nlsDecimal = QLatin1Char(',');
            session.nlsGroup = QLatin1Char('.');
        } else if (p == u"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"
                   || p == u"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA") {
            arity(0);
            // The on-line accounting writes its findings into
            // KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO as it posts; this server
            // keeps no further state, so both calls only check their arguments.
        } else if (p == u"RAISE_APPLICATION_ERROR") {
            if (values.size() < 2) arity(2);
            const double code = values[0].isNumeric() ? std::trunc(values[0].toDouble()) : 0;
            if (!(code <= -20000 && code >= -20999)) raiseOra(21000, {values[0].toString()});
            raiseOra(static_cast<int>(-code), {values[1].toString()});
        } else if (p == u"DBMS_OUTPUT.PUT_LINE") {
            // no output buffer on this server
        } else {
            raisePls(1, 7, 201, {p});
        }
    }

    void dropPackage(const QString &name)
    {
        if (!sql::serverPackages().contains(name) || session.droppedPackages.contains(name)) raiseOra(4043, {name});
        session.droppedPackages.insert(name);
    }

    int run(const Translation &tr, const db::ParamValues &params, std::unique_ptr<db::RowSet> *rows)
    {
        switch (tr.kind) {
        case Translation::Query:
            if (rows) *rows = query(tr, params);
            else query(tr, params);
            return 0;
        case Translation::Dml: return dml(tr, params);
        case Translation::Ddl: ddl(tr); return 0;
        case Translation::SetRole: setRole(tr); return 0;
        case Translation::DropPackage: dropPackage(tr.package); return 0;
        case Translation::Transaction:
        case Translation::NoOp: return 0;
        case Translation::Block: {
            int affected = 0;
            for (const Translation::Step &step : tr.steps) {
                if (!step.procedure.isEmpty()) call(step, params);
                else affected += run(*step.statement, params, nullptr);
            }
            return affected;
        }
        }
        return 0;
    }
};

// A query stepped a window at a time on a statement of its own, which holds
// the file's read snapshot until the cursor ends.
class SqliteCursor : public db::RowCursor {
public:
    SqliteCursor(OracleConnection::Impl &impl, std::shared_ptr<const Translation> tr, const db::ParamValues &params)
        : m_impl(&impl),
          m_tr(std::move(tr)),
          m_prepared(impl.prepareUncached(m_tr->sql.toStdString())),
          m_reader(*m_tr, m_prepared.stmt)
    {
        try {
            impl.bind(m_prepared, *m_tr, params);
        } catch (...) {
            sqlite3_finalize(m_prepared.stmt);
            throw;
        }
        impl.cursors.insert(this);
    }
    ~SqliteCursor() override { stop(); }

    std::unique_ptr<db::RowSet> fetch(int maxRows) override
    {
        if (!m_impl) raiseOra(3114);
        auto window = std::make_unique<db::RowSet>(m_typed ? m_columns : m_reader.cols);
        if (m_ended) return window;
        int rc;
        {
            const OracleConnection::Impl::Reading reading(m_impl->rowsRead);
            rc = m_reader.read(*window, m_impl->rowsRead, std::max(1, maxRows));
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            sqlite3_reset(m_prepared.stmt);
            m_ended = true;
            m_impl->sqliteError(rc);
        }
        if (rc == SQLITE_DONE) {
            m_ended = true;
            sqlite3_reset(m_prepared.stmt); // lets go of the read snapshot at once
        }
        // The first window fixes the field types; later ones keep them.
        if (!m_typed) {
            m_columns = m_reader.typedColumns();
            m_typed = true;
        }
        window->columns() = m_columns;
        return window;
    }

    // Ends the statement; a later fetch says the session is gone.
    void stop()
    {
        if (!m_impl) return;
        m_impl->cursors.erase(this);
        sqlite3_finalize(m_prepared.stmt);
        m_impl = nullptr;
    }

private:
    OracleConnection::Impl *m_impl;
    std::shared_ptr<const Translation> m_tr;
    OracleConnection::Impl::Prepared m_prepared;
    OracleConnection::Impl::RowReader m_reader;
    std::vector<db::ColumnInfo> m_columns;
    bool m_typed = false, m_ended = false;
};

OracleConnection::Impl::~Impl()
{
    while (!cursors.empty()) (*cursors.begin())->stop();
    clearStatements();
    if (db) sqlite3_close_v2(db);
}

namespace {

int authorize(void *, int action, const char *, const char *, const char *, const char *)
{
    // Statements never reach another database file.
    return (action == SQLITE_ATTACH || action == SQLITE_DETACH) ? SQLITE_DENY : SQLITE_OK;
}

[[noreturn]] void openFailed(const QString &path, const QString &why)
{
    raiseOra(1157, {path, why});
}

// A file whose permissions allow no writing is opened read-only, also for a
// user (root) whom the system would let write: it is never changed.
bool isReadOnlyFile(const QFileInfo &fi)
{
    return fi.exists()
           && (!fi.isWritable() || !(fi.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));
}

// Why an existing file cannot be a database of this server, checked on the open
// connection before anything else touches it; empty when it can.
QString unusableDatabase(sqlite3 *db, const QString &path)
{
    sqlite3_stmt *st = nullptr;
    auto integer = [&](const char *sql) {
        qint64 value = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value;
    };
    // SQLite takes an empty file for an empty database; the server needs its tables.
    if (integer("SELECT count(*) FROM sqlite_master") == 0)
        return QStringLiteral("file holds no tables (empty, or no database of this server)");
    // A truncated copy opens and fails later, on the first page it lacks. The
    // size the header records says so at once (unless pages wait in a WAL file).
    const qint64 expected = integer("PRAGMA page_count") * integer("PRAGMA page_size");
    if (!QFileInfo::exists(path + QStringLiteral("-wal")) && expected > QFileInfo(path).size())
        return QStringLiteral("file is truncated or damaged (%1 of %2 bytes)")
            .arg(QFileInfo(path).size())
            .arg(expected);
    return QString();
}

// Worker threads for SQLite's sorter (a report's ORDER BY, DISTINCT and
// GROUP BY over every box): a sort too big for memory is cut into runs that
// the workers sort and merge beside the main thread. The page cache and the
// memory-mapped file stay as SQLite sets them: on the 2000000-box report a
// cache of 8 to 32 MB and a mapping of 32 to 256 MB made it no faster and
// raised its peak memory by 60 to 140 MB.
void tuneForReports(sqlite3 *db)
{
    const int workers = std::clamp(QThread::idealThreadCount() - 1, 1, OracleConnection::kMaxSortThreads);
    const QByteArray sql = QStringLiteral("PRAGMA threads = %1;").arg(workers).toLatin1();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

} // namespace

OracleConnection::OracleConnection() : d(std::make_unique<Impl>()) {}
OracleConnection::~OracleConnection() = default;

std::unique_ptr<OracleConnection> OracleConnection::open(const QString &path, OpenMode mode, const QString &user)
{
    const bool memory = path == u":memory:";
    const QFileInfo fi(path);
    if (!memory) {
        if (mode == OpenMode::Existing && !fi.exists()) openFailed(path, QStringLiteral("file does not exist"));
        if (fi.exists() && (!fi.isFile() || !fi.isReadable())) openFailed(path, QStringLiteral("file cannot be read"));
    }
    std::unique_ptr<OracleConnection> c(new OracleConnection());
    Impl &d = *c->d;
    d.path = path;
    int flags = (!memory && isReadOnlyFile(fi) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::Create || memory) flags |= SQLITE_OPEN_CREATE;
    const QByteArray p = path.toUtf8();
    int rc = sqlite3_open_v2(p.constData(), &d.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = d.db ? QString::fromUtf8(sqlite3_errmsg(d.db)) : QStringLiteral("out of memory");
        openFailed(path, why);
    }
    sqlite3_busy_timeout(d.db, 2000);
    // Every thousand steps of the engine, a watch of the statement (a user's
    // "Cancelar") may stop it: SQLite then answers SQLITE_INTERRUPT.
    sqlite3_progress_handler(
        d.db, 1000,
        [](void *impl) -> int { return db::QueryProgress::report(static_cast<Impl *>(impl)->rowsRead) ? 0 : 1; }, &d);
    sqlite3_extended_result_codes(d.db, 1);
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Touch the file now so that a file that is no database, or one locked by
    // another process, is reported at once with its name.
    char *err = nullptr;
    rc = sqlite3_exec(d.db, "SELECT count(*) FROM sqlite_master; PRAGMA case_sensitive_like = ON;", nullptr, nullptr,
                      &err);
    if (rc != SQLITE_OK) {
        const QString why = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        openFailed(path, (rc & 0xff) == SQLITE_BUSY ? QStringLiteral("database is locked") : why);
    }
    if (mode == OpenMode::Existing && !memory) {
        if (const QString why = unusableDatabase(d.db, path); !why.isEmpty()) openFailed(path, why);
    }
    tuneForReports(d.db);
    d.session.db = d.db;
    d.session.user = user.toUpper();
    registerFunctions(d.db, &d.session);
    Schema::createSessionTables(d.db);
    // DUAL: one row, private to the connection so that every database has it.
    sqlite3_exec(d.db,
                 "CREATE TEMP TABLE IF NOT EXISTS dual (dummy VARCHAR2(1));"
                 "INSERT INTO temp.dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM temp.dual);",
                 nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(d.db, authorize, nullptr);
    return c;
}

db::StatementResult OracleConnection::execute(const QString &sql, const db::ParamValues &params)
{
    if (!d->db) raiseOra(3114);
    std::shared_ptr<const Translation> tr = d->translation(sql, params);
    db::StatementResult result;
    result.rowsAffected = d->run(*tr, params, &result.rows);
    return result;
}

std::unique_ptr<db::RowCursor> OracleConnection::openCursor(const QString &sql, const db::ParamValues &params)
{
    if (!d->db) raiseOra(3114);
    std::shared_ptr<const Translation> tr = d->translation(sql, params);
    // Only a plain query is read in windows; anything else runs as execute() runs it.
    if (tr->kind != Translation::Query) return db::Connection::openCursor(sql, params);
    return std::make_unique<SqliteCursor>(*d, std::move(tr), params);
}

QString OracleConnection::sqliteText(const QString &sql)
{
    return d->translation(sql, {})->sql;
}

QString OracleConnection::description() const
{
    return d->path;
}
bool OracleConnection::isOpen() const
{
    return d->db != nullptr;
}
sqlite3 *OracleConnection::handle() const
{
    return d->db;
}
ServerSession &OracleConnection::session()
{
    return d->session;
}
const QString &OracleConnection::path() const
{
    return d->path;
}

} // namespace korva::oracle
