#pragma once
#include "sql/SqlDialect.h"
#include <QSet>

namespace korva::pg {

// PostgreSQL's text for the translator: parameters "$n" cast to the type of
// their value, the server's functions in the schema korva_server (on the
// session's search path), the KORVA packages as functions "schema.package__name",
// tables as "schema"."table" and the session's own tables in pg_temp.
class PgDialect final : public oracle::sql::Dialect {
public:
    // Packages dropped in the session (dotted, upper case): their functions are unknown.
    explicit PgDialect(const QSet<QString> *droppedPackages = nullptr) : m_dropped(droppedPackages) {}

    QString name() const override { return QStringLiteral("postgresql"); }
    QString parameter(int position, oracle::sql::OraType bound) const override;
    bool typedParameters() const override { return true; }
    QString numberColumnText(const QString &column) const override;
    QString rowid(const QString &tableAlias) const override;
    QString nullSafeEquals(const QString &a, const QString &b) const override;
    // PostgreSQL refuses a second row itself (SQLSTATE 21000, ORA-01427).
    QString singleRowAggregate() const override { return QString(); }
    QString likeWithoutEscape() const override;
    // A condition of "a, b LEFT JOIN c ON ..." sees only b; in one join tree it sees both.
    QString requiredTablesSeparator() const override { return QStringLiteral(" CROSS JOIN "); }
    QString greatest() const override { return QStringLiteral("ora_greatest"); }
    QString least() const override { return QStringLiteral("ora_least"); }
    QString packageFunction(const QString &oracleName, const QString &sqliteName) const override;
    QString createTable(const QString &catalogName, bool temporary) const override;
    QString columnType(const QString &oracleType) const override;

    // The table a catalog name ("schema__table", or one name in KORVA's schema) names.
    static QString tableName(const QString &catalogName);
    // The function of a package procedure or function: KORVA.PKG_KORVA.SET_EMPRESA
    // is korva.pkg_korva__set_empresa, KORVA.SET_NLS_PARAMETERS korva.set_nls_parameters.
    static QString routineName(const QString &oracleName);
    // The engine's type of a bound value.
    static QString typeName(oracle::sql::OraType type);

private:
    const QSet<QString> *m_dropped;
};

} // namespace korva::pg
