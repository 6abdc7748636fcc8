#pragma once
#include "core/Variant.h"
#include "sql/SqlAst.h"
#include "sql/SqlDialect.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korva::oracle::sql {

// What the translator needs to know of the database: the columns of a table.
struct TableInfo {
    QString sql;                                      // as statements name it, e.g. "korva_pcp__pallet"
    std::vector<std::pair<QString, OraType>> columns; // upper-case names, in table order
};
using Catalog = std::function<std::optional<TableInfo>(const QString &catalogName)>;
// The type of the value bound to a parameter (upper-case name), Unknown when
// not known. A translation for one set of types is only valid for values of them.
using ParamTypes = std::function<OraType(const QString &name)>;

// The Oracle object name [schema.]table as the catalog knows it ("schema__table",
// lower case), which is also the name of the embedded server's SQLite table.
QString sqliteTableName(const std::vector<Ident> &name);
OraType typeFromDeclaration(const QString &declType);

// One statement translated into an engine's dialect.
struct Translation {
    enum Kind { Query, Dml, Ddl, Block, SetRole, DropPackage, Transaction, NoOp };
    Kind kind = Query;
    QString sql;                      // the engine's text (Query, Dml, Ddl)
    QStringList params;               // parameter names in the order of their placeholders
    std::vector<OraType> paramTypes;  // the bound types the translation assumed, in the same order
    std::vector<OraType> columnTypes; // Query: inferred type of each result column
    QStringList columnNames;          // Query: Oracle's names of the result columns

    struct Step {                                     // Block: one statement of BEGIN ... END;
        QString procedure;                            // set for a procedure call (dotted, upper case)
        std::shared_ptr<const Translation> statement; // DML, or "SELECT args" of a call
    };
    std::vector<Step> steps;
    QString role;     // SET ROLE
    QString password; // SET ROLE ... IDENTIFIED BY (never logged)
    QString package;  // DROP PACKAGE (dotted, upper case)
};

// The SQL type of a bound value (Unknown for NULL and empty text, which is NULL).
OraType boundValueType(const Variant &value);

// Translates one parsed statement. Raises EDatabaseError with Oracle's texts for
// unknown tables, columns and functions. With the types of the bound values, a
// parameter already of the type an expression needs is used as it is, without
// a conversion; Oracle's type inference is the same either way.
// The text is written for the dialect's engine.
Translation translate(const Statement &st, const Catalog &catalog, const ParamTypes &paramTypes,
                      const Dialect &dialect);

} // namespace korva::oracle::sql
