#pragma once
#include "sql/SqlDialect.h"

namespace korva::oracle {

// SQLite, the embedded server's engine: dynamic types, the server's functions
// registered on the connection, tables named "schema__table".
class SqliteDialect final : public sql::Dialect {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    QString parameter(int position, sql::OraType) const override { return QStringLiteral("?%1").arg(position); }
    bool typedParameters() const override { return false; }
    QString numberColumnText(const QString &c) const override;
    QString rowid(const QString &alias) const override
    {
        return QStringLiteral("CAST(") + alias + QStringLiteral(".rowid AS TEXT)");
    }
    QString nullSafeEquals(const QString &a, const QString &b) const override { return a + QStringLiteral(" IS ") + b; }
    // SQLite takes a scalar sub-select's first row and leaves the rest.
    QString singleRowAggregate() const override { return QStringLiteral("ora_single_row"); }
    QString likeWithoutEscape() const override { return QString(); }
    // SQLite lets a join condition see every table before it, and CROSS JOIN would fix the join order.
    QString requiredTablesSeparator() const override { return QStringLiteral(", "); }
    QString greatest() const override { return QStringLiteral("max"); }
    QString least() const override { return QStringLiteral("min"); }
    QString packageFunction(const QString &, const QString &sqliteName) const override { return sqliteName; }
    QString createTable(const QString &catalogName, bool temporary) const override;
    QString columnType(const QString &oracleType) const override { return oracleType; }

    static const SqliteDialect &instance();
};

} // namespace korva::oracle
