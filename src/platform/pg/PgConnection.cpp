#include "pg/PgConnection.h"
#include "core/DateTime.h"
#include "pg/PgDialect.h"
#include "pg/PgServer.h"
#include "pg/PgUtil.h"
#include "sql/ColumnTypes.h"
#include "sql/DateCodec.h"
#include "sql/FunctionTable.h"
#include "sql/OraError.h"
#include "sql/TranslationCache.h"
#include "sql/TranslationScope.h"
#include <QHash>
#include <QLocale>
#include <cmath>
#include <optional>
#include <set>

namespace korva::pg {

using oracle::raiseOra;
using oracle::raisePls;
using oracle::sql::OraType;
using oracle::sql::Translation;

namespace {

// Type OIDs of the built-in types a result may carry.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

OraType typeOfOid(Oid oid)
{
    switch (oid) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
    case kBool: return OraType::Number;
    case kDate:
    case kTimestamp:
    case kTimestampTz: return OraType::Date;
    case kBytea: return OraType::Blob;
    default: return OraType::Text;
    }
}

OraType typeOfColumn(const QString &typname)
{
    static const QHash<QString, OraType> types = {
        {QStringLiteral("numeric"), OraType::Number}, {QStringLiteral("int2"), OraType::Number},
        {QStringLiteral("int4"), OraType::Number},    {QStringLiteral("int8"), OraType::Number},
        {QStringLiteral("float4"), OraType::Number},  {QStringLiteral("float8"), OraType::Number},
        {QStringLiteral("timestamp"), OraType::Date}, {QStringLiteral("timestamptz"), OraType::Date},
        {QStringLiteral("date"), OraType::Date},      {QStringLiteral("bytea"), OraType::Blob},
        {QStringLiteral("clob"), OraType::Clob},      {QStringLiteral("text"), OraType::Text},
        {QStringLiteral("varchar"), OraType::Text},   {QStringLiteral("bpchar"), OraType::Text},
    };
    return types.value(typname, OraType::Unknown);
}

// "2026-03-01 08:30:00" (ISO date style, maybe fractions or " BC") as days since 30/12/1899.
std::optional<double> parseTimestamp(const char *text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    if (std::sscanf(text, "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &s) < 3) return std::nullopt;
    if (std::strstr(text, " BC")) y = 1 - y;
    const QDate date(y, mo, d);
    if (!date.isValid()) return std::nullopt;
    const double whole = DateTime::fromQDate(date).days();
    return whole + (h * 3600 + mi * 60 + s) / 86400.0 * (whole < 0 ? -1 : 1);
}

QString timestampText(double days)
{
    if (!oracle::datecodec::inRange(days)) raiseOra(1841);
    const QDateTime dt = DateTime(days).toQDateTime();
    const int year = dt.date().year();
    QString text = dt.toString(QStringLiteral("MM-dd HH:mm:ss"));
    return year > 0 ? QStringLiteral("%1-").arg(year, 4, 10, QLatin1Char('0')) + text
                    : QStringLiteral("%1-").arg(1 - year, 4, 10, QLatin1Char('0')) + text + QStringLiteral(" BC");
}

// A procedure of the server's packages, called with the values of its arguments.
struct Procedure {
    const char *name;
    std::size_t arity;
    bool numberArgument;
};
const Procedure kProcedures[] = {
    {"KORVA.PKG_KORVA.SET_EMPRESA", 1, true},
    {"KORVA.SET_NLS_PARAMETERS", 0, false},
    {"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, false},
    {"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, false},
};

} // namespace

class PgCursor;

struct PgConnection::Impl {
    PGconn *conn = nullptr;
    QString name; // for messages: database, host, user
    QSet<QString> droppedPackages;
    QSet<QString> roles;
    PgDialect dialect{&droppedPackages};
    oracle::sql::TranslationCache translations;
    QHash<QString, std::optional<oracle::sql::TableInfo>> catalog;
    std::set<PgCursor *> cursors; // open cursors, stopped when the session goes
    quint64 cursorsOpened = 0;    // names each cursor of the session

    ~Impl();

    Result exec(const QString &sql, const QStringList &params = {}) { return pg::exec(conn, sql, params, name); }

    void schemaChanged()
    {
        translations.clear();
        catalog.clear();
    }

    std::optional<oracle::sql::TableInfo> tableInfo(const QString &catalogName)
    {
        auto it = catalog.constFind(catalogName);
        if (it != catalog.constEnd()) return *it;
        // A session's own table shadows a shared one, as its temporary tables do.
        const QString temporary = QStringLiteral("pg_temp.") + oracle::sql::quotedName(catalogName);
        const QString shared =
            catalogName == u"dual" ? QStringLiteral("korva_server.dual") : PgDialect::tableName(catalogName);
        Result r = exec(QStringLiteral("SELECT a.attname, t.typname, c.relnamespace = pg_my_temp_schema() "
                                       "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                                       "JOIN pg_class c ON c.oid = a.attrelid "
                                       "WHERE a.attrelid = coalesce(to_regclass($1), to_regclass($2)) "
                                       "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                        {temporary, shared});
        std::optional<oracle::sql::TableInfo> info;
        if (PQntuples(r.get()) > 0) {
            oracle::sql::TableInfo ti;
            ti.sql = *PQgetvalue(r.get(), 0, 2) == 't' ? temporary : shared;
            for (int i = 0; i < PQntuples(r.get()); ++i)
                ti.columns.emplace_back(QString::fromUtf8(PQgetvalue(r.get(), i, 0)),
                                        typeOfColumn(QString::fromUtf8(PQgetvalue(r.get(), i, 1))));
            info = std::move(ti);
        }
        catalog.insert(catalogName, info);
        return info;
    }

    std::shared_ptr<const Translation> translation(const QString &text, const db::ParamValues &params)
    {
        return translations.translation(text, params, dialect, [this](const QString &n) { return tableInfo(n); });
    }

    // The values of a translation's parameters as text, in placeholder order.
    static QStringList values(const Translation &tr, const db::ParamValues &params)
    {
        QStringList out;
        for (const QString &name : tr.params) {
            const auto it = params.find(name);
            if (it == params.end()) raiseOra(1008);
            const Variant &v = it->second;
            if (v.isNullOrEmpty()) out << QString();
            else if (v.isString()) out << (v.rawString().isEmpty() ? QString() : v.rawString()); // empty text is NULL
            else if (v.isDate()) out << timestampText(v.rawDouble());
            else if (v.type() == VarType::Boolean) out << QString::number(v.rawInt() ? 1 : 0);
            else if (v.isIntegral()) out << QString::number(v.rawInt());
            else if (v.isNumeric()) out << QString::number(v.rawDouble(), 'g', QLocale::FloatingPointShortest);
            else if (v.isBytes()) out << QStringLiteral("\\x") + QString::fromLatin1(v.toBytes().toHex());
            else out << QString();
        }
        return out;
    }

    // The rows of server results as RowSets: the columns named and typed by
    // the translation, a column it leaves untyped by the server's type of the
    // first result, text widths by the longest value read.
    struct RowReader {
        std::vector<db::ColumnInfo> cols;
        std::vector<OraType> types;
        std::vector<Oid> oids;
        std::vector<int> width;

        RowReader(const Translation &tr, PGresult *res)
        {
            const int n = PQnfields(res);
            const auto size = static_cast<std::size_t>(n);
            cols.resize(size);
            types.resize(size);
            oids.resize(size);
            width.assign(size, 0);
            for (int i = 0; i < n; ++i) {
                const auto ci = static_cast<std::size_t>(i);
                cols[ci].name = i < tr.columnNames.size() ? tr.columnNames[i] : QString::fromUtf8(PQfname(res, i));
                oids[ci] = PQftype(res, i);
                const OraType declared = ci < tr.columnTypes.size() ? tr.columnTypes[ci] : OraType::Unknown;
                types[ci] = declared != OraType::Unknown ? declared : typeOfOid(oids[ci]);
            }
        }

        void read(PGresult *res, db::RowSet &rows)
        {
            const int n = static_cast<int>(cols.size());
            const int count = PQntuples(res);
            for (int row = 0; row < count; ++row) {
                rows.beginRow();
                for (int i = 0; i < n; ++i) {
                    if (PQgetisnull(res, row, i)) {
                        rows.appendNull();
                        continue;
                    }
                    const char *text = PQgetvalue(res, row, i);
                    const int len = PQgetlength(res, row, i);
                    switch (typeOfOid(oids[static_cast<std::size_t>(i)])) {
                    case OraType::Number:
                        rows.appendDouble(oids[static_cast<std::size_t>(i)] == kBool ? (*text == 't' ? 1 : 0)
                                                                                     : std::strtod(text, nullptr));
                        break;
                    case OraType::Date:
                        if (const auto days = parseTimestamp(text)) rows.appendDate(*days);
                        else rows.appendNull();
                        break;
                    case OraType::Blob: {
                        const QByteArray hex(text + 2, std::max(0, len - 2)); // "\x..."
                        rows.appendBytes(QByteArray::fromHex(hex));
                        break;
                    }
                    default:
                        rows.appendTextUtf8(text, len);
                        width[static_cast<std::size_t>(i)] = std::max(width[static_cast<std::size_t>(i)], len);
                    }
                }
            }
        }

        std::vector<db::ColumnInfo> typedColumns() const
        {
            std::vector<db::ColumnInfo> out = cols;
            for (std::size_t ci = 0; ci < out.size(); ++ci) {
                oracle::setColumnType(out[ci], types[ci], width[ci]);
            }
            return out;
        }
    };

    std::unique_ptr<db::RowSet> query(const Translation &tr, const db::ParamValues &params)
    {
        Result r = exec(tr.sql, values(tr, params));
        RowReader reader(tr, r.get());
        auto rows = std::make_unique<db::RowSet>(reader.cols);
        reader.read(r.get(), *rows);
        rows->columns() = reader.typedColumns();
        return rows;
    }

    int dml(const Translation &tr, const db::ParamValues &params)
    {
        Result r = exec(tr.sql, values(tr, params));
        return QByteArray(PQcmdTuples(r.get())).toInt();
    }

    void ddl(const Translation &tr)
    {
        schemaChanged();
        exec(tr.sql);
        schemaChanged();
    }

    void setRole(const Translation &tr)
    {
        if (tr.role != u"KORVA_USER") raiseOra(1919, {tr.role});
        // The server checks the password (its hash is out of the login's reach)
        // and marks the session; a refusal leaves the session as it was.
        Result r = exec(QStringLiteral("SELECT korva_server.enable_role($1, $2)"), {tr.role, tr.password});
        if (*PQgetvalue(r.get(), 0, 0) == 't') exec(QStringLiteral("SET ROLE korva_user"));
        roles = {tr.role};
        exec(QStringLiteral("SELECT set_config('korva.roles', $1, false)"), {tr.role});
    }

    void call(const Translation::Step &step, const db::ParamValues &params)
    {
        std::vector<Variant> args;
        if (!step.statement->columnNames.isEmpty()) {
            std::unique_ptr<db::RowSet> row = query(*step.statement, params);
            for (int i = 0; i < row->columnCount(); ++i) args.push_back(row->value(0, i));
        }
        const QString &p = step.procedure;
        if (!droppedPackages.isEmpty() && droppedPackages.contains(p.section(QLatin1Char('.'), 0, -2)))
            raisePls(1, 7, 201, {p});
        if (p == u"RAISE_APPLICATION_ERROR") {
            if (args.size() < 2) raisePls(1, 7, 306, {p});
            const double code = args[0].isNumeric() ? std::trunc(args[0].toDouble()) : 0;
            if (!(code <= -20000 && code >= -20999)) raiseOra(21000, {args[0].toString()});
            raiseOra(static_cast<int>(-code), {args[1].toString()});
        }
        if (p == u"DBMS_OUTPUT.PUT_LINE") return; // no output buffer on this server
        for (const Procedure &proc : kProcedures) {
            if (p != QLatin1String(proc.name)) continue;
            if (args.size() != proc.arity) raisePls(1, 7, 306, {p.section(QLatin1Char('.'), -1)});
            QStringList placeholders, texts;
            for (std::size_t i = 0; i < args.size(); ++i) {
                placeholders << QStringLiteral("$%1::numeric").arg(i + 1);
                texts << (args[i].isNullOrEmpty()
                              ? QString()
                              : QString::number(oracle::procedureNumber(args[i]), 'g', QLocale::FloatingPointShortest));
            }
            exec(QStringLiteral("SELECT ") + PgDialect::routineName(p) + QLatin1Char('(')
                     + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'),
                 texts);
            return;
        }
        raisePls(1, 7, 201, {p});
    }

    void dropPackage(const QString &package)
    {
        if (!oracle::sql::serverPackages().contains(package) || droppedPackages.contains(package))
            raiseOra(4043, {package});
        droppedPackages.insert(package);
        translations.clear(); // translations made before name its functions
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
        case Translation::Block: return block(tr, params);
        }
        return 0;
    }

    // A block's statements succeed or fail together.
    int block(const Translation &tr, const db::ParamValues &params)
    {
        const bool own = PQtransactionStatus(conn) == PQTRANS_IDLE;
        if (own) exec(QStringLiteral("BEGIN"));
        try {
            int affected = 0;
            for (const Translation::Step &step : tr.steps) {
                if (!step.procedure.isEmpty()) call(step, params);
                else affected += run(*step.statement, params, nullptr);
            }
            if (own) exec(QStringLiteral("COMMIT"));
            return affected;
        } catch (...) {
            if (own && PQstatus(conn) == CONNECTION_OK) PQclear(PQexec(conn, "ROLLBACK"));
            throw;
        }
    }
};

// A query read through a server cursor, FETCH by FETCH. The cursor is held
// past the statement's own transaction (WITH HOLD: the server keeps the
// result), so no transaction stays open however long the reading lasts, and
// what the session runs meanwhile commits or fails on its own, the reading
// going on either way.
class PgCursor : public db::RowCursor {
public:
    PgCursor(PgConnection::Impl &impl, std::shared_ptr<const Translation> tr, const db::ParamValues &params)
        : m_impl(&impl), m_tr(std::move(tr)), m_name(QStringLiteral("korva_cursor_%1").arg(++impl.cursorsOpened))
    {
        const QStringList values = PgConnection::Impl::values(*m_tr, params);
        impl.exec(QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR ").arg(m_name) + m_tr->sql, values);
        impl.cursors.insert(this);
    }
    ~PgCursor() override { stop(); }

    std::unique_ptr<db::RowSet> fetch(int maxRows) override
    {
        if (!m_impl) raiseOra(3114);
        if (m_ended) return std::make_unique<db::RowSet>(m_columns);
        maxRows = std::max(1, maxRows);
        if (PQstatus(m_impl->conn) != CONNECTION_OK) throw notConnected(m_impl->name);
        Result r = m_impl->exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(maxRows).arg(m_name));
        if (!m_reader) m_reader.emplace(*m_tr, r.get());
        auto window = std::make_unique<db::RowSet>(m_reader->cols);
        m_reader->read(r.get(), *window);
        // The first window fixes the field types; later ones keep them.
        if (m_columns.empty()) m_columns = m_reader->typedColumns();
        window->columns() = m_columns;
        if (window->rowCount() < maxRows) end();
        return window;
    }

    // Closes the server's cursor; a later fetch says the session is gone.
    void stop()
    {
        if (!m_impl) return;
        if (!m_ended) {
            try {
                end();
            } catch (const std::exception &) {
                // Let go of on the way out: the session reports its own state next time.
            }
        }
        m_impl->cursors.erase(this);
        m_impl = nullptr;
    }

private:
    void end()
    {
        m_ended = true;
        if (PQstatus(m_impl->conn) != CONNECTION_OK) return;
        m_impl->exec(QStringLiteral("CLOSE ") + m_name);
    }

    PgConnection::Impl *m_impl;
    std::shared_ptr<const Translation> m_tr;
    QString m_name;
    bool m_ended = false;
    std::optional<PgConnection::Impl::RowReader> m_reader;
    std::vector<db::ColumnInfo> m_columns;
};

PgConnection::Impl::~Impl()
{
    while (!cursors.empty()) (*cursors.begin())->stop();
    if (conn) PQfinish(conn);
}

PgConnection::PgConnection() : d(std::make_unique<Impl>()) {}
PgConnection::~PgConnection() = default;

bool PgConnection::isUrl(const QString &text)
{
    // A URL's scheme is read in any case (RFC 3986), as a user may type it.
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<PgConnection> PgConnection::open(const QString &url)
{
    std::unique_ptr<PgConnection> c(new PgConnection());
    Impl &d = *c->d;
    d.conn = connectTo(url, &d.name);
    d.exec(QStringLiteral("SET search_path TO korva_server"));
    // A report branch joins a dozen tables, written as one join tree: let the planner order them all.
    d.exec(QStringLiteral("SET join_collapse_limit TO 16"));
    d.exec(QStringLiteral("SET from_collapse_limit TO 16"));
    // A forward-only query is read to its end, as a buffered one is: plan its
    // cursor for the whole result, not for the first rows.
    d.exec(QStringLiteral("SET cursor_tuple_fraction TO 1"));
    // A session whose client went away (a run killed, a lost network) ends its
    // statement within seconds instead of waiting on for nobody.
    d.exec(QStringLiteral("SET client_connection_check_interval TO '2s'"));
    requireServer(d.conn, d.name);
    for (const QString &sql : sessionTablesSql()) d.exec(sql);
    // The session's own tables serve its statements under the module's role too.
    d.exec(QStringLiteral("DO $$ DECLARE t record; BEGIN IF to_regrole('korva_user') IS NOT NULL THEN "
                          "FOR t IN SELECT c.relname FROM pg_class c WHERE c.relnamespace = pg_my_temp_schema() "
                          "AND c.relkind = 'r' AND c.relowner = current_user::regrole LOOP "
                          "EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON pg_temp.%I TO korva_user', "
                          "t.relname); END LOOP; END IF; END $$"));
    return c;
}

db::StatementResult PgConnection::execute(const QString &sql, const db::ParamValues &params)
{
    if (!d->conn) raiseOra(3114);
    // A lost session is not opened again behind the caller's back: its role,
    // company and formats went with it.
    if (PQstatus(d->conn) != CONNECTION_OK) throw notConnected(d->name);
    std::shared_ptr<const Translation> tr = d->translation(sql, params);
    db::StatementResult result;
    result.rowsAffected = d->run(*tr, params, &result.rows);
    return result;
}

std::unique_ptr<db::RowCursor> PgConnection::openCursor(const QString &sql, const db::ParamValues &params)
{
    if (!d->conn) raiseOra(3114);
    if (PQstatus(d->conn) != CONNECTION_OK) throw notConnected(d->name);
    std::shared_ptr<const Translation> tr = d->translation(sql, params);
    // Only a plain query is read through a cursor; anything else runs as execute() runs it.
    if (tr->kind != Translation::Query) return db::Connection::openCursor(sql, params);
    return std::make_unique<PgCursor>(*d, std::move(tr), params);
}

QString PgConnection::serverText(const QString &sql)
{
    return d->translation(sql, {})->sql;
}

QString PgConnection::description() const
{
    return d->name;
}

bool PgConnection::isOpen() const
{
    return d->conn && PQstatus(d->conn) == CONNECTION_OK;
}

const QSet<QString> &PgConnection::enabledRoles() const
{
    return d->roles;
}

pg_conn *PgConnection::handle() const
{
    return d->conn;
}

} // namespace korva::pg
