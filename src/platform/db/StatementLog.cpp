/*
 * Keeps an in-memory list of statements behind one mutex shared by the whole process. record masks
 * the text and the parameters bound as secrets, stores the entry and returns a serial, which
 * recordError later uses to attach the failure text to that entry.
 */
#include "db/StatementLog.h"
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace korva::db {

namespace {

struct LogState {
    QMutex mutex;
    bool enabled = false;
    std::vector<LoggedStatement> entries;
    // Runs parallel to entries and must be pushed and cleared together with it. Serials ascend,
    // since nextSerial is not reset by a clear.
    std::vector<qint64> serials; // per entry, for recordError
    qint64 nextSerial = 0;
};

LogState &state()
{
    static LogState s;
    return s;
}

// "IDENTIFIED BY" and the secret after it: a quoted identifier, a bind
// parameter or a plain word.
const QRegularExpression &secretPattern()
{
    // Group 1 is kept and group 2 is replaced. The closing quote is optional, so a quoted value
    // cut off early is still matched up to the end of the text.
    static const QRegularExpression re(QStringLiteral(R"((\bIDENTIFIED\s+BY\s+)("[^"]*"?|:?[^\s;,()]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

void StatementLog::setEnabled(bool on)
{
    QMutexLocker lock(&state().mutex);
    state().enabled = on;
}

bool StatementLog::isEnabled()
{
    QMutexLocker lock(&state().mutex);
    return state().enabled;
}

void StatementLog::clear()
{
    QMutexLocker lock(&state().mutex);
    state().entries.clear();
    state().serials.clear();
}

std::vector<LoggedStatement> StatementLog::entries()
{
    QMutexLocker lock(&state().mutex);
    return state().entries;
}

int StatementLog::count()
{
    QMutexLocker lock(&state().mutex);
    return static_cast<int>(state().entries.size());
}

QString StatementLog::maskSecrets(const QString &sql)
{
    QString out = sql;
    out.replace(secretPattern(), QStringLiteral("\\1") + QLatin1String(kMask));
    return out;
}

qint64 StatementLog::record(LoggedStatement::Kind kind, const QString &database, const QString &sql,
                            const Params &params)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    // The -1 returned here makes the later recordError call do nothing.
    if (!s.enabled) return -1;

    // Parameters that stand for a secret are masked too.
    QSet<QString> secretKeys;
    for (auto it = secretPattern().globalMatch(sql); it.hasNext();) {
        // For "IDENTIFIED BY :pw" the token is ":pw" and the key "PW", which is compared with each
        // parameter's key below.
        const QString token = it.next().captured(2);
        if (token.startsWith(QLatin1Char(':'))) secretKeys.insert(sqlParamKey(token.mid(1)));
    }

    LoggedStatement e;
    e.kind = kind;
    e.database = database;
    e.sql = maskSecrets(sql);
    for (int i = 0; i < params.count(); ++i) {
        const Param &p = params.at(i);
        LoggedParam lp{p.name(), p.dataType(), p.isNull() ? Variant::null() : p.value()};
        if (secretKeys.contains(p.key())) {
            // The type is overwritten too, so it matches the masked text that replaces the value.
            lp.type = ParamType::String;
            lp.value = Variant::fromString(QLatin1String(kMask));
        }
        e.params.push_back(std::move(lp));
    }
    s.entries.push_back(std::move(e));
    s.serials.push_back(s.nextSerial);
    return s.nextSerial++;
}

void StatementLog::recordError(qint64 serial, const QString &error)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (serial < 0) return;
    // Entries cleared in between are simply gone.
    for (std::size_t i = s.serials.size(); i-- > 0;) {
        if (s.serials[i] == serial) {
            s.entries[i].error = error;
            return;
        }
        // Scanning goes from newest to oldest, so a smaller serial proves that the entry was
        // cleared. After a clear, ticket 6 cannot hit a new entry numbered 8.
        if (s.serials[i] < serial) return;
    }
}

} // namespace korva::db
