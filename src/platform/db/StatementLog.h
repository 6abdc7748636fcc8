#pragma once
#include "core/Variant.h"
#include "db/Params.h"
#include <QString>
#include <vector>

namespace korva::db {

struct LoggedParam {
    QString name; // as written in the statement
    ParamType type = ParamType::Unknown;
    Variant value; // Null for a cleared parameter
};

struct LoggedStatement {
    enum class Kind { Open, Exec };
    Kind kind = Kind::Exec;
    QString database; // the DatabaseName the statement ran on
    QString sql;      // the text as sent, secrets masked
    std::vector<LoggedParam> params;
    QString error; // the database error's text when the statement failed
};

// Process-wide record of the statements the access layer sends, for tests and
// diagnostics. Off until enabled. Whatever follows "IDENTIFIED BY" is never kept
// in the clear: the text shows "IDENTIFIED BY ********" and a parameter bound
// there is logged as masked text.
class StatementLog {
public:
    static constexpr const char *kMask = "********";

    static void setEnabled(bool on);
    static bool isEnabled();
    static void clear();
    static std::vector<LoggedStatement> entries();
    static int count();

    // The statement text with every secret masked.
    static QString maskSecrets(const QString &sql);

    // Used by Query: records a statement before it is sent (returns a ticket,
    // -1 when the log is off) and notes its failure afterwards.
    static qint64 record(LoggedStatement::Kind kind, const QString &database, const QString &sql, const Params &params);
    static void recordError(qint64 ticket, const QString &error);
};

} // namespace korva::db
