#pragma once
#include "oracle/sql/TranslationScope.h"
#include <QStringList>
#include <functional>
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
// The two sides of a comparison in one type: text becomes number or date when
// the other side is one, as in Oracle.
std::pair<QString, QString> comparable(const Expr &a, const Expr &b);
OraType firstKnown(const std::vector<Expr> &v);

// " ASC NULLS LAST" and friends: Oracle sorts NULLs as the greatest value.
QString orderSuffix(const OrderItem &oi);

class ExpressionTranslator {
public:
    // Sub-selects inside expressions (IN, EXISTS, scalar) go back to the
    // statement translator, which owns the SELECT structure.
    using SubSelect = std::function<SelectResult(const Select &, const Scope *)>;
    explicit ExpressionTranslator(SubSelect subSelect) : m_subSelect(std::move(subSelect)) {}

    Expr expr(const Node &n, const Scope &scope);
    std::vector<Expr> exprs(const std::vector<NodeP> &nodes, const Scope &scope);

    // "?n" for a named parameter; a name used twice binds the same slot.
    QString param(const QString &name);
    const QStringList &params() const { return m_params; }

    // Conditions of a FROM clause in the making may carry "(+)"; anywhere else
    // the mark is an error.
    class OuterJoinMarks {
    public:
        explicit OuterJoinMarks(ExpressionTranslator &t) : m_t(t), m_saved(t.m_outerJoinMarks) { t.m_outerJoinMarks = true; }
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

    SubSelect m_subSelect;
    QStringList m_params;
    bool m_outerJoinMarks = false;
};

} // namespace korva::oracle::sql
