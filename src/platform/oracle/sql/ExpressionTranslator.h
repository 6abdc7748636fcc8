#pragma once
#include "oracle/sql/SqlTranslator.h"
#include "oracle/sql/TranslationScope.h"
#include <QHash>
#include <QStringList>
#include <utility>

// Expressions and type inference: Oracle expressions as SQLite expressions, each
// with the type it has, and the conversions Oracle makes without being asked.
namespace korva::oracle::sql {

// Implicit conversions. Each returns the SQLite text of the expression in the
// target type, converting only when the type differs.
QString toNumber(const Expr &e);
QString toText(const Expr &e);
QString toDate(const Expr &e);
QString coerce(const Expr &e, OraType target);
// Oracle's text of a value (TO_CHAR without a format); NULL stays NULL. Text
// that surely is text stays as it is; whole numbers read from a column take
// SQLite's own conversion, which writes them as Oracle does; the rest goes
// through the server's function.
QString textOf(const Expr &e);
// The two sides of a comparison in one type: text becomes number or date when
// the other side is one, as in Oracle.
std::pair<QString, QString> comparable(const Expr &a, const Expr &b);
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
    // "value [NOT] IN (sub-select)" as an SQLite condition.
    virtual QString in(const Expr &value, const Select &sel, bool negated, const Scope &scope) = 0;

protected:
    ~SubSelects() = default;
};

class ExpressionTranslator {
public:
    ExpressionTranslator(SubSelects &subSelects, ParamTypes paramTypes)
        : m_subSelects(subSelects), m_paramTypes(std::move(paramTypes))
    {}

    Expr expr(const Node &n, const Scope &scope);
    std::vector<Expr> exprs(const std::vector<NodeP> &nodes, const Scope &scope);

    // "?n" for a named parameter; a name used twice binds the same slot.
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
    bool m_outerJoinMarks = false;
};

} // namespace korva::oracle::sql
