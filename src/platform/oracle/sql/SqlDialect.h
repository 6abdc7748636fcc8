#pragma once
#include "oracle/sql/SqlAst.h"
#include <QString>

// The text that differs between the engines a translation is written for. The
// translator walks the Oracle statement once and asks the dialect only for the
// pieces each engine spells its own way; the server functions it calls
// (ora_to_char, ora_add, ...) exist under the same names on every engine.
namespace korva::oracle::sql {

class Dialect {
public:
    virtual ~Dialect() = default;

    // The placeholder of the n-th parameter (1-based) bound with a value of the
    // given type (Unknown: NULL or not known).
    virtual QString parameter(int position, OraType bound) const = 0;
    // True when the engine checks types as it plans: a parameter is of the type
    // of its bound value, and a comparison with it converts as for that type.
    virtual bool typedParameters() const = 0;
    // The text of a NUMBER column, as Oracle writes it.
    virtual QString numberColumnText(const QString &column) const = 0;
    // ROWID of a table's row, as text.
    virtual QString rowid(const QString &tableAlias) const = 0;
    // a = b where NULL matches NULL.
    virtual QString nullSafeEquals(const QString &a, const QString &b) const = 0;
    // The aggregate that gives the value of the one row it is given (NULL of
    // none) and fails with ORA-01427 on a second; empty when the engine
    // refuses a scalar sub-select's second row by itself.
    virtual QString singleRowAggregate() const = 0;
    // What follows "x LIKE p" when the statement names no escape character
    // (Oracle has none by default).
    virtual QString likeWithoutEscape() const = 0;
    // Between the required tables of a FROM clause whose optional tables follow
    // as LEFT JOINs: their conditions must see every table before them.
    virtual QString requiredTablesSeparator() const = 0;
    // GREATEST and LEAST.
    virtual QString greatest() const = 0;
    virtual QString least() const = 0;
    // The engine's function for a server package function (the SQLite name
    // given, e.g. "ora_get_empresa" for KORVA.PKG_KORVA.GET_EMPRESA).
    virtual QString packageFunction(const QString &oracleName, const QString &sqliteName) const = 0;
    // "CREATE [TEMP] TABLE name" for a table by its catalog name
    // ("schema__table"), and the engine's type for an Oracle column type.
    virtual QString createTable(const QString &catalogName, bool temporary) const = 0;
    virtual QString columnType(const QString &oracleType) const = 0;
};

// SQLite, the embedded server's engine: dynamic types, the server's functions
// registered on the connection, tables named "schema__table".
class SqliteDialect final : public Dialect {
public:
    QString parameter(int position, OraType) const override { return QStringLiteral("?%1").arg(position); }
    bool typedParameters() const override { return false; }
    QString numberColumnText(const QString &c) const override
    {
        // Whole numbers take SQLite's own conversion, which writes them as Oracle does.
        return QStringLiteral("(CASE WHEN typeof(%1) = 'integer' AND %1 BETWEEN -999999999999999 AND 999999999999999 "
                              "THEN CAST(%1 AS TEXT) ELSE ora_to_char(%1) END)")
            .arg(c);
    }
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

} // namespace korva::oracle::sql
