#include "pg/PgUtil.h"
#include "db/QueryProgress.h"
#include "sql/OraError.h"
#include <QRegularExpression>
#include <cerrno>
#include <optional>
#include <pg_config_manual.h>
#include <poll.h>

namespace korva::pg {

using oracle::oraError;
using oracle::oraText;

namespace {

QString field(const PGresult *r, int code)
{
    const char *v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

// The table as the embedded server names it in its messages: "SCHEMA__TABLE";
// a session's own table under its own name.
QString tableOf(const PGresult *r)
{
    const QString schema = field(r, PG_DIAG_SCHEMA_NAME), table = field(r, PG_DIAG_TABLE_NAME);
    if (schema.isEmpty() || schema.startsWith(QLatin1String("pg_temp"))) return table.toUpper();
    return (schema + QStringLiteral("__") + table).toUpper();
}

} // namespace

EDatabaseError errorOf(const PGresult *r, const QString &serverName)
{
    const QString state = field(r, PG_DIAG_SQLSTATE);
    const QString message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    const QString detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    // Raised by the server's own functions: the Oracle number and its arguments.
    if (state == u"KO000") return oraError(message.toInt(), detail.isEmpty() ? QStringList() : detail.split(QChar(31)));
    if (state == u"23505") {
        // Key ("A", "B")=(1, 2) already exists.
        static const QRegularExpression key(QStringLiteral("^Key \\((.*)\\)=\\("));
        QStringList columns;
        for (QString c : key.match(detail).captured(1).split(QStringLiteral(", "))) {
            c.remove(QLatin1Char('"'));
            columns << tableOf(r) + QLatin1Char('.') + c.toUpper();
        }
        return oraError(1, {columns.join(QStringLiteral(", "))});
    }
    if (state == u"23502")
        return oraError(1400, {tableOf(r) + QLatin1Char('.') + field(r, PG_DIAG_COLUMN_NAME).toUpper()});
    if (state == u"23503") return oraError(2291);
    if (state == u"22001") {
        static const QRegularExpression limit(QStringLiteral("\\((\\d+)\\)"));
        return oraError(12899, {QStringLiteral("(unknown)"), QStringLiteral("?"), limit.match(message).captured(1)});
    }
    if (state == u"22003") return oraError(1438);
    if (state == u"22012") return oraError(1476);
    if (state == u"22P02") return oraError(1722);
    if (state == u"22008") return oraError(1841);
    if (state == u"22007") return oraError(1858);
    if (state == u"42P01") return oraError(942);
    if (state == u"42703") {
        static const QRegularExpression column(QStringLiteral("column \"?([^\" ]+)\"? does not exist"));
        QString name = column.match(message).captured(1);
        name.remove(QLatin1Char('"'));
        return oraError(904, {QLatin1Char('"') + name.section(QLatin1Char('.'), -1).toUpper() + QLatin1Char('"')});
    }
    if (state == u"42804" || state == u"42846") return oraError(932, {QStringLiteral("-"), QStringLiteral("-")});
    if (state == u"21000") return oraError(1427);
    if (state == u"P0002") return oraError(1403);
    if (state == u"P0003") return oraError(1422);
    if (state == u"55P03") return oraError(54);
    if (state == u"40P01") return oraError(60);
    if (state == u"57014") return oraError(1013);
    if (state == u"42501") return oraError(1031);
    // The system's reason ("No space left on device") is in the server's message.
    if (state == u"53100")
        return EDatabaseError(QStringLiteral("The disk of the %1 is full: %2").arg(serverName, message), 1653);
    if (state == u"42601") return oraError(900);
    if (state.startsWith(QLatin1String("08")) || state == u"57P01" || state == u"57P02" || state == u"57P03")
        return connectionLost(serverName);
    return oraError(600, {message.isEmpty() ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : message});
}

EDatabaseError connectionLost(const QString &serverName)
{
    return EDatabaseError(oraText(3113) + QStringLiteral(" (") + serverName + QLatin1Char(')'), 3113);
}

EDatabaseError notConnected(const QString &serverName)
{
    return EDatabaseError(oraText(3114) + QStringLiteral(" (") + serverName + QLatin1Char(')'), 3114);
}

EDatabaseError connectionError(PGconn *conn, const QString &serverName)
{
    const QString why = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("out of memory");
    if (conn && PQstatus(conn) == CONNECTION_OK) return connectionLost(serverName);
    if (why.contains(QLatin1String("password")) || why.contains(QLatin1String("authentication"))
        || why.contains(QLatin1String("role \"")))
        return EDatabaseError(oraText(1017) + QStringLiteral(" (") + serverName + QLatin1Char(')'), 1017);
    // The server is there and has no database of that name.
    static const QRegularExpression missing(QStringLiteral("database \"[^\"]*\" does not exist"));
    if (missing.match(why).hasMatch())
        return EDatabaseError(QStringLiteral("The database does not exist on the server (%1)").arg(serverName), 12514);
    // The server is there, but TLS found its certificate untrustworthy or not the named host's.
    if (why.contains(QLatin1String("certificate")))
        return EDatabaseError(oraText(29024) + QStringLiteral(" (") + serverName + QStringLiteral("): ")
                                  + why.section(QLatin1Char('\n'), 0, 0),
                              29024);
    return EDatabaseError(oraText(12541, {serverName}) + QStringLiteral(": ") + why.section(QLatin1Char('\n'), 0, 0),
                          12541);
}

namespace {

// A statement sent while a watch looks on (a user's "Cancelar"): the answer is
// awaited a little at a time, the watch asked in between; when it says stop,
// the server is asked to cancel, and the statement ends with ORA-01013.
Result awaitWatched(PGconn *conn, const QString &serverName)
{
    bool cancelled = false;
    while (PQisBusy(conn)) {
        pollfd fd{PQsocket(conn), POLLIN, 0};
        if (::poll(&fd, 1, 50) < 0 && errno != EINTR) throw connectionLost(serverName);
        if (!PQconsumeInput(conn)) throw connectionLost(serverName);
        if (!cancelled && !db::QueryProgress::report(-1)) {
            cancelled = true;
            char why[256];
            PGcancel *cancel = PQgetCancel(conn);
            if (cancel) {
                PQcancel(cancel, why, sizeof why);
                PQfreeCancel(cancel);
            }
        }
    }
    // The first result holds the answer or the error; the rest are drained.
    Result first(PQgetResult(conn));
    while (PGresult *more = PQgetResult(conn)) PQclear(more);
    return first;
}

// A statement the server ended because it waited for a lock, or ran, longer
// than the session's timeout allows: its own error, naming what waited and
// the limit, never the user's cancel.
std::optional<EDatabaseError> timeoutOf(PGconn *conn, const PGresult *r, const QString &serverName)
{
    const QString state = field(r, PG_DIAG_SQLSTATE), message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    const bool lock = state == u"55P03" && message.contains(QLatin1String("lock timeout"));
    const bool statement = state == u"57014" && message.contains(QLatin1String("statement timeout"));
    if (!lock && !statement) return std::nullopt;
    QString limit;
    if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
        Result value(PQexec(conn, lock ? "SHOW lock_timeout" : "SHOW statement_timeout"));
        if (PQresultStatus(value.get()) == PGRES_TUPLES_OK && PQntuples(value.get()) == 1)
            limit = QStringLiteral(" (") + QString::fromUtf8(PQgetvalue(value.get(), 0, 0)) + QLatin1Char(')');
    }
    if (lock)
        return EDatabaseError(oraText(30006)
                                  + QStringLiteral(": the statement waited for a lock that another "
                                                   "session holds longer than the lock timeout")
                                  + limit + QStringLiteral(" on the ") + serverName,
                              30006);
    return EDatabaseError(oraText(56735) + QStringLiteral(": the statement ran longer than the statement timeout")
                              + limit + QStringLiteral(" on the ") + serverName,
                          56735);
}

} // namespace

Result exec(PGconn *conn, const QString &sql, const QStringList &params, const QString &serverName)
{
    const QByteArray text = sql.toUtf8();
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    values.reserve(static_cast<std::size_t>(params.size()));
    for (const QString &p : params) {
        values.push_back(p.toUtf8());
        pointers.push_back(p.isNull() ? nullptr : values.back().constData());
    }
    Result r;
    if (db::QueryProgress::watched()) {
        if (!PQsendQueryParams(conn, text.constData(), static_cast<int>(pointers.size()), nullptr, pointers.data(),
                               nullptr, nullptr, 0))
            throw connectionLost(serverName);
        r = awaitWatched(conn, serverName);
    } else {
        r.reset(PQexecParams(conn, text.constData(), static_cast<int>(pointers.size()), nullptr, pointers.data(),
                             nullptr, nullptr, 0));
    }
    if (!r) throw connectionLost(serverName);
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The server went away during the statement (stopped, the session ended by an administrator, the network).
        if (PQstatus(conn) != CONNECTION_OK) throw connectionLost(serverName);
        if (const auto timeout = timeoutOf(conn, r.get(), serverName)) throw *timeout;
        throw errorOf(r.get(), serverName);
    }
    return r;
}

namespace {

// A host that libpq takes for the folder of a Unix socket.
bool isSocketFolder(const QString &host)
{
    return host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@'));
}

// Where libpq connects when the URL names no host: the host of the
// environment (PGHOST, PGHOSTADDR), else the socket folder it was built with.
QString defaultHost()
{
    QString host, hostaddr;
    if (PQconninfoOption *defaults = PQconndefaults()) {
        for (PQconninfoOption *o = defaults; o->keyword; ++o) {
            if (!o->val) continue;
            if (qstrcmp(o->keyword, "host") == 0) host = QString::fromUtf8(o->val);
            else if (qstrcmp(o->keyword, "hostaddr") == 0) hostaddr = QString::fromUtf8(o->val);
        }
        PQconninfoFree(defaults);
    }
    if (!host.isEmpty()) return host;
    if (!hostaddr.isEmpty()) return hostaddr;
    const QString folder = QStringLiteral(DEFAULT_PGSOCKET_DIR);
    return folder.isEmpty() ? QStringLiteral("localhost") : folder;
}

} // namespace

QString libpqUrl(const QString &url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    return scheme < 0 ? url : url.left(scheme).toLower() + url.mid(scheme);
}

std::optional<QHash<QByteArray, QString>> urlOptions(const QString &url, QString *why)
{
    char *err = nullptr;
    PQconninfoOption *options = PQconninfoParse(libpqUrl(url).toUtf8().constData(), &err);
    if (!options) {
        if (why) *why = err ? QString::fromUtf8(err).trimmed() : QString();
        PQfreemem(err);
        return std::nullopt;
    }
    QHash<QByteArray, QString> values;
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (o->val) values.insert(QByteArray(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return values;
}

bool urlHoldsPassword(const QString &url)
{
    const auto options = urlOptions(url);
    return options && !options->value("password").isEmpty();
}

QString withoutPassword(const QString &text, const QString &name)
{
    QStringList secrets;
    const qsizetype scheme = name.indexOf(QLatin1String("://"));
    if (scheme > 0) {
        // The user information ends at the first '@' before the path, as libpq reads it.
        const qsizetype start = scheme + 3;
        const qsizetype at = name.indexOf(QLatin1Char('@'), start);
        const qsizetype slash = name.indexOf(QLatin1Char('/'), start);
        if (at >= 0 && (slash < 0 || at < slash)) {
            const qsizetype colon = name.indexOf(QLatin1Char(':'), start);
            if (colon >= 0 && colon < at) secrets << name.mid(colon + 1, at - colon - 1);
        }
    }
    static const QRegularExpression query(QStringLiteral("[?&]password=([^&]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto it = query.globalMatch(name); it.hasNext();) secrets << it.next().captured(1);
    QString out = text;
    for (const QString &secret : std::as_const(secrets)) {
        if (secret.isEmpty()) continue;
        out.replace(secret, QStringLiteral("***"));
        const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(secret.toUtf8()));
        if (!decoded.isEmpty()) out.replace(decoded, QStringLiteral("***"));
    }
    return out;
}

QString displayName(const QString &url)
{
    const auto options = urlOptions(url);
    if (!options) return QStringLiteral("(a database URL that cannot be read)");
    const QString user = options->value("user"), host = options->value("host"), hostaddr = options->value("hostaddr"),
                  port = options->value("port"), db = options->value("dbname"), service = options->value("service");
    // A server on a Unix socket is named by its folder, the port (which names
    // the socket file in it) apart; one on TCP as host:port.
    QString where;
    if (!host.isEmpty()) where = host;
    else if (!hostaddr.isEmpty()) where = hostaddr;
    else if (!service.isEmpty()) where = QStringLiteral("the server of service \"%1\"").arg(service);
    else where = defaultHost();
    const bool tcp = (!host.isEmpty() || !hostaddr.isEmpty() || service.isEmpty()) && !isSocketFolder(where);
    if (!port.isEmpty()) where += tcp ? QLatin1Char(':') + port : QStringLiteral(" (port %1)").arg(port);
    return QStringLiteral("database \"%1\" on %2%3")
        .arg(db.isEmpty() ? user : db, where, user.isEmpty() ? QString() : QStringLiteral(" as ") + user);
}

} // namespace korva::pg
