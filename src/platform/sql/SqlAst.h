#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace korva::oracle::sql {

// Types the translator infers for expressions.
enum class OraType { Unknown, Number, Text, Date, Clob, Blob };

struct Select;
struct Node;
using NodeP = std::unique_ptr<Node>;

struct Ident {
    QString name; // upper case unless quoted
    bool quoted = false;
};

struct OrderItem {
    NodeP expr;
    bool desc = false;
    int nulls = 0; // 0 default, 1 first, 2 last
};

struct Node {
    enum Kind {
        Number,
        String,
        Null,
        Param,
        Column,  // parts: [table.]column, outerMark for "(+)"
        Star,    // * or qualifier.*
        Unary,   // op: "-", "+", "NOT"
        Binary,  // op: + - * / ||
        Compare, // op: = != < > <= >=
        And,
        Or,
        IsNull,       // negated: IS NOT NULL
        Like,         // args: value, pattern[, escape]; negated
        Between,      // args: value, low, high; negated
        InList,       // args: value, items...; negated
        InSelect,     // args: value; sub; negated
        Exists,       // sub; negated
        ScalarSelect, // sub
        Function,     // name (dotted, upper), args; distinct; star (COUNT(*)); over
        Case,         // args: [operand] when/then pairs [else]; hasOperand, hasElse
    };
    Kind kind;
    QString text;             // literal text, parameter name, operator, function name
    std::vector<Ident> parts; // column reference parts
    bool outerMark = false;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool hasOperand = false;
    bool hasElse = false;
    bool hasOver = false;
    std::vector<NodeP> args;
    std::vector<NodeP> partitionBy;
    std::vector<OrderItem> overOrder;
    std::unique_ptr<Select> sub;
    int begin = 0, end = 0; // source span
    int height = 1;         // levels of expression below and including this node

    explicit Node(Kind k) : kind(k) {}
};

struct SelectItem {
    NodeP expr; // null for a star item
    bool star = false;
    std::vector<Ident> starQualifier; // empty for a bare *
    Ident alias;
    bool hasAlias = false;
    QString sourceText; // the expression as written, for naming unaliased items
};

struct TableRef {
    enum Join { Comma, Inner, Left, Right, Full, Cross };
    Join join = Comma;
    NodeP on;
    // either a named object or a sub-select
    std::vector<Ident> name; // [schema.]table
    std::unique_ptr<Select> sub;
    Ident alias;
    bool hasAlias = false;
};

struct SelectCore {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRef> from;
    NodeP where;
    std::vector<NodeP> groupBy;
    NodeP having;
};

struct Select {
    std::vector<SelectCore> cores;
    std::vector<QString> setOps; // between cores: "UNION", "UNION ALL", "INTERSECT", "MINUS"
    std::vector<OrderItem> orderBy;
};

struct ColumnDef {
    Ident name;
    QString typeText;    // as written, e.g. NUMBER(10,2)
    QString constraints; // the rest (NOT NULL, PRIMARY KEY, DEFAULT ...), passed through
    NodeP defaultValue;
};

struct Statement {
    enum Kind {
        SelectStmt,
        Insert,
        Update,
        Delete,
        Block,
        SetRole,
        CreateTable,
        DropTable,
        DropPackage,
        CreateIndex,
        Commit,
        Rollback,
        Call,
        NullStmt
    };
    Kind kind = SelectStmt;
    std::unique_ptr<Select> select; // SELECT, INSERT ... SELECT
    std::vector<Ident> table;       // INSERT/UPDATE/DELETE/CREATE/DROP target
    Ident alias;
    bool hasAlias = false;
    std::vector<Ident> columns;                // INSERT column list
    std::vector<NodeP> values;                 // INSERT VALUES, or call arguments
    std::vector<std::pair<Ident, NodeP>> sets; // UPDATE
    NodeP where;
    std::vector<Statement> body;       // BEGIN ... END;
    QString role, password;            // SET ROLE
    std::vector<ColumnDef> columnDefs; // CREATE TABLE
    QStringList tableConstraints;      // CREATE TABLE constraints as SQL text
    bool temporary = false;
    QString procedure; // call, DROP PACKAGE: dotted name, upper case
    QString rawTail;   // CREATE INDEX: text after the table name
    Ident indexName;
};

} // namespace korva::oracle::sql
