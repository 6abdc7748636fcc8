#pragma once
#include "sql/SqlTranslator.h"
#include "sql/TranslationScope.h"
#include <QHash>
#include <QStringList>
#include <utility>

// Expressions and type inference: Oracle expressions as the engine's expressions, each
// with the type it has, and the conversions Oracle makes without being asked.
namespace korva::oracle::sql {

// Implicit conversions. Each returns the text of the expression in the target
// type, converting only when the type differs.
QString toNumber(const Expr &e);
QString toText(const Expr &e);
QString toDate(const Expr &e);
OraType firstKnown(const std::vector<Expr> &v);

// Two expressions written alike (same operators, names and literals).
bool sameExpression(const Node &a, const Node &b);

// " ASC NULLS LAST" and friends: Oracle sorts NULLs as the greatest value.
QString orderSuffix(const OrderItem &oi);

// Sub-selects inside expressions (IN, EXISTS, scalar) go back to the statement
// translator, which owns the SELECT structure.
class SubSelects {
public:
    virtual SelectResult select(const Select &sel, const Scope *parent) = 0;
    // A scalar sub-select as a value: its one row's, NULL without a row, and
    // ORA-01427 for a second row, as in Oracle.
    virtual Expr scalar(const Select &sel, const Scope &scope) = 0;
    // "value [NOT] IN (sub-select)" as an SQLite condition.
    virtual QString in(const Expr &value, const Select &sel, bool negated, const Scope &scope) = 0;

protected:
    ~SubSelects() = default;
};

class ExpressionTranslator {
public:
    ExpressionTranslator(SubSelects &subSelects, ParamTypes paramTypes, const Dialect &dialect)
        : m_subSelects(subSelects), m_paramTypes(std::move(paramTypes)), m_dialect(dialect)
    {}

    const Dialect &dialect() const { return m_dialect; }

    // The expression in the target type (implicit conversion).
    QString coerce(const Expr &e, OraType target) const;
    // Oracle's text of a value (TO_CHAR without a format); NULL stays NULL. Text
    // that surely is text stays as it is; numbers read from a column take the
    // engine's shortest way; the rest goes through the server's function.
    QString textOf(const Expr &e) const;
    // The two sides of a comparison in one type: text becomes number or date when
    // the other side is one, as in Oracle.
    std::pair<QString, QString> comparable(const Expr &a, const Expr &b) const;

    Expr expr(const Node &n, const Scope &scope);
    std::vector<Expr> exprs(const std::vector<NodeP> &nodes, const Scope &scope);

    // The dialect's placeholder for a named parameter; a name used twice binds the same slot.
    Expr param(const QString &name);
    const QStringList &params() const { return m_params; }
    const std::vector<OraType> &paramTypes() const { return m_boundTypes; }

    // Conditions of a FROM clause in the making may carry "(+)"; anywhere else
    // the mark is an error.
    class OuterJoinMarks {
    public:
        explicit OuterJoinMarks(ExpressionTranslator &t) : m_t(t), m_saved(t.m_outerJoinMarks)
        {
            t.m_outerJoinMarks = true;
        }
        ~OuterJoinMarks() { m_t.m_outerJoinMarks = m_saved; }
        OuterJoinMarks(const OuterJoinMarks &) = delete;
        OuterJoinMarks &operator=(const OuterJoinMarks &) = delete;

    private:
        ExpressionTranslator &m_t;
        bool m_saved;
    };

private:
    Expr column(const Node &n, const Scope &scope);
    Expr binary(const Node &n, const Scope &scope);
    Expr caseExpr(const Node &n, const Scope &scope);
    Expr predicate(const Node &n, const Scope &scope);

    Expr concatenation(const Node &n, const Scope &scope);

    SubSelects &m_subSelects;
    ParamTypes m_paramTypes;
    QStringList m_params;
    QHash<QString, qsizetype> m_paramIndex; // position in m_params, so that many binds stay linear
    std::vector<OraType> m_boundTypes;
    const Dialect &m_dialect;
    bool m_outerJoinMarks = false;
};

} // namespace korva::oracle::sql
