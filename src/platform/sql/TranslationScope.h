#pragma once
#include "sql/SqlAst.h"
#include <QString>
#include <vector>

// What the parts of the translator share: translated expressions with their
// inferred type, and the names a query block can see.
namespace korva::oracle::sql {

// A translated expression: SQLite text and the Oracle type it has.
struct Expr {
    // Where the value comes from, as far as the translation can use it.
    enum Shape {
        Computed, // anything else: its type is what Oracle would infer, its values may be raw parameters
        Literal,  // a number or text written in the statement: of its type, never NULL
        Column,   // a column of a table or view: of its type or NULL, cheap to read twice
        Typed,    // a server function whose result is of its type or NULL
        Param,    // a parameter: its type is unknown to Oracle's inference, bound is the value's
    };
    QString sql;
    OraType type = OraType::Unknown;
    Shape shape = Computed;
    OraType bound = OraType::Unknown; // Param: the type of the value bound to it
    bool isNullLiteral() const { return sql == u"NULL"; }
    bool holdsItsType() const { return shape != Computed && shape != Param; }
    // Already of the type: its own, or for a parameter the bound value's.
    bool is(OraType t) const { return type == t || (shape == Param && bound == t); }
};

struct Column {
    QString name;
    OraType type;
};

// A table or inline view of a FROM clause.
struct Source {
    QString alias;     // Oracle name used to qualify (alias or table name), normalised
    QString sqlAlias;  // as emitted
    QString tableName; // upper-case table name when the source is a table
    std::vector<Column> columns;
    bool isTable = false;

    const Column *find(const QString &name) const
    {
        for (const Column &c : columns)
            if (c.name == name) return &c;
        return nullptr;
    }
    // A table answers to its alias and to its own name.
    bool answersTo(const QString &qualifier) const { return alias == qualifier || (isTable && tableName == qualifier); }
};

// The sources of one query block; sub-selects see their parents' too.
struct Scope {
    std::vector<Source> sources;
    const Scope *parent = nullptr;
    const std::vector<Column> *outputs = nullptr; // select-list names, for ORDER BY
};

struct SelectResult {
    QString sql;
    std::vector<Column> columns;
};

// An SQLite identifier in double quotes.
inline QString quotedName(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

inline QString stringLiteral(const QString &s)
{
    QString t = s;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace korva::oracle::sql
