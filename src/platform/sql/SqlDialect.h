#pragma once
#include "sql/SqlAst.h"
#include <QString>

// The text that differs between the engines a translation is written for. The
// translator walks the Oracle statement once and asks the dialect only for the
// pieces each engine spells its own way; the server functions it calls
// (ora_to_char, ora_add, ...) exist under the same names on every engine.
namespace korva::oracle::sql {

class Dialect {
public:
    virtual ~Dialect() = default;

    // The engine's name, for traces ("sqlite", "postgresql").
    virtual QString name() const = 0;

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

} // namespace korva::oracle::sql
