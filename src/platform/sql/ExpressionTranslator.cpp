/*
 * Translates parsed Oracle expressions into SQL text for the engine the dialect stands for, each
 * result carrying its Oracle type and shape. expr picks the translation by node kind and recurses
 * through the operands, handing subqueries to m_subSelects and function calls to
 * translateFunction. The types found on the way decide where a conversion function is wrapped
 * around an operand, so that matching types stay plain SQL. Column names are looked up from the
 * innermost scope outwards. Parameters are numbered in the order they are first translated, which
 * makes the order of the calls part of the result.
 */
#include "sql/ExpressionTranslator.h"
#include "sql/FunctionTable.h"
#include "sql/OraError.h"
#include <algorithm>
#include <optional>

namespace korva::oracle::sql {

// ---------------------------------------------------------------- conversions

QString toNumber(const Expr &e)
{
    // The type decides the wrapper: a Number stays bare, text goes through ora_to_number, and a
    // date or an operand of unknown type through ora_num.
    if (e.is(OraType::Number)) return e.sql;
    if (e.is(OraType::Text) || e.is(OraType::Clob)) return QStringLiteral("ora_to_number(") + e.sql + QLatin1Char(')');
    return QStringLiteral("ora_num(") + e.sql + QLatin1Char(')');
}

QString toText(const Expr &e)
{
    if (e.is(OraType::Text) || e.is(OraType::Clob)) return e.sql;
    return QStringLiteral("ora_to_char(") + e.sql + QLatin1Char(')');
}

QString toDate(const Expr &e)
{
    if (e.is(OraType::Date)) return e.sql;
    return QStringLiteral("ora_date(") + e.sql + QLatin1Char(')');
}

QString ExpressionTranslator::coerce(const Expr &e, OraType target) const
{
    // A literal NULL is left bare for every target, since it has no value to convert.
    if (e.isNullLiteral()) return e.sql;
    switch (target) {
    case OraType::Number: return toNumber(e);
    case OraType::Text: {
        // A typed engine needs a parameter of another type turned into text.
        const bool typedParam = m_dialect.typedParameters() && e.shape == Expr::Param && e.bound != OraType::Unknown;
        // An operand of unknown type stays bare when text is wanted, whereas the Number and Date
        // targets do wrap it. The exception is a parameter bound to a known type on a typed
        // engine.
        return e.type == OraType::Unknown && !typedParam ? e.sql : toText(e);
    }
    case OraType::Date: return toDate(e);
    default: return e.sql;
    }
}

std::pair<QString, QString> ExpressionTranslator::comparable(const Expr &a, const Expr &b) const
{
    // On a typed engine a parameter compares as the value bound to it.
    auto typeOf = [this](const Expr &e) {
        return e.type == OraType::Unknown && e.shape == Expr::Param && m_dialect.typedParameters() ? e.bound : e.type;
    };
    const OraType ta = typeOf(a), tb = typeOf(b);
    if (ta == tb) return {a.sql, b.sql};
    // Number takes precedence over Date, and Date over the rest: a number column against '5' gives
    // ora_to_number('5'), a date column against a text gives ora_date of the text. The column side
    // stays bare in both.
    if (ta == OraType::Number) return {a.sql, toNumber(b)};
    if (tb == OraType::Number) return {toNumber(a), b.sql};
    if (ta == OraType::Date) return {a.sql, toDate(b)};
    if (tb == OraType::Date) return {toDate(a), b.sql};
    return {a.sql, b.sql};
}

QString ExpressionTranslator::textOf(const Expr &e) const
{
    // Stricter than toText: a text type alone does not spare the conversion, the expression must
    // also hold its type. A parameter bound as text passes bare, although its own type is Unknown.
    const bool text = e.type == OraType::Text || e.type == OraType::Clob;
    if ((text && e.holdsItsType())
        || (e.shape == Expr::Param && (e.bound == OraType::Text || e.bound == OraType::Clob)))
        return e.sql;
    if (e.type == OraType::Number && e.shape == Expr::Column) return m_dialect.numberColumnText(e.sql);
    return QStringLiteral("ora_to_char(") + e.sql + QLatin1Char(')');
}

// The leftmost known type rules a whole list. In ":p IN (1, 2)" the parameter is Unknown, so
// Number comes from the 1 and the parameter is wrapped in ora_num.
OraType firstKnown(const std::vector<Expr> &v)
{
    for (const Expr &e : v)
        if (e.type != OraType::Unknown) return e.type;
    return OraType::Unknown;
}

QString orderSuffix(const OrderItem &oi)
{
    QString s = oi.desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // 0 means the query names no order for nulls, 1 first, 2 last. Oracle sorts NULL as the
    // largest value, so a plain DESC becomes "DESC NULLS FIRST" and a plain ASC "ASC NULLS LAST";
    // it is written out because engines differ in their default.
    const int nulls = oi.nulls ? oi.nulls : (oi.desc ? 1 : 2);
    s += nulls == 1 ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    return s;
}

// ---------------------------------------------------------------- expressions

bool sameExpression(const Node &a, const Node &b)
{
    // Nodes with a subquery or an OVER clause count as different without being compared, even from
    // themselves. For decodeOfSelf that only means the shortcut is not taken.
    if (a.kind != b.kind || a.text != b.text || a.outerMark != b.outerMark || a.negated != b.negated
        || a.distinct != b.distinct || a.star != b.star || a.hasOperand != b.hasOperand || a.hasElse != b.hasElse
        || a.hasOver || b.hasOver || a.sub || b.sub || a.parts.size() != b.parts.size()
        || a.args.size() != b.args.size())
        return false;
    for (std::size_t i = 0; i < a.parts.size(); ++i)
        if (a.parts[i].name != b.parts[i].name || a.parts[i].quoted != b.parts[i].quoted) return false;
    for (std::size_t i = 0; i < a.args.size(); ++i)
        if (!sameExpression(*a.args[i], *b.args[i])) return false;
    return true;
}

namespace {

bool resolvesAlias(const QString &name, const Scope &scope)
{
    // Looks through the enclosing scopes too, as a subquery may use an alias of the query around
    // it.
    for (const Scope *s = &scope; s; s = s->parent)
        for (const Source &src : s->sources)
            if (src.answersTo(name)) return true;
    return false;
}

QString dotted(const std::vector<Ident> &parts)
{
    QStringList names;
    for (const Ident &p : parts) names << p.name;
    return names.join(QLatin1Char('.'));
}

Expr rowidOf(const Source &src, const Dialect &dialect)
{
    return {dialect.rowid(src.sqlAlias), OraType::Text};
}

Expr columnOf(const Source &src, const Column &c)
{
    // The Column shape lets textOf choose the dialect's own text form for a number column.
    return {src.sqlAlias + QLatin1Char('.') + quotedName(c.name), c.type, Expr::Column};
}

// A whole number as Oracle writes it, when the literal is one that fits.
std::optional<QString> wholeNumberText(const QString &literal)
{
    // At most 15 ASCII digits, which a 64-bit integer holds. "007" gives "7", while "1.5" and
    // "1e3" are refused because of the characters that are no digits.
    if (literal.size() > 15
        || !std::all_of(literal.begin(), literal.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    return QString::number(literal.toLongLong());
}

// The operands of a chain of one operator ("a || b || c", "a AND b AND c"), in
// order, so that the translation does not nest a level per operator.
bool sameOperator(const Node &a, const Node &b)
{
    // And and Or are told apart by kind alone; a Binary also needs the same operator text, or "a
    // || b + c" would be taken for one chain.
    return a.kind == b.kind && (a.kind != Node::Binary || a.text == b.text);
}

void flattenChain(const Node &chain, const Node &n, std::vector<const Node *> &out)
{
    // Both sides are opened, so "a || (b || c)" gives a, b, c. That is right only for operators
    // where grouping does not matter; a chain of "-" must not be passed here.
    if (sameOperator(chain, n)) {
        for (const NodeP &a : n.args) flattenChain(chain, *a, out);
    } else {
        out.push_back(&n);
    }
}

// True when the expression can never be NULL: a literal, or NVL / COALESCE
// ending in one.
bool neverNull(const Node &n)
{
    if (n.kind == Node::Number || n.kind == Node::String) return true;
    if (n.kind != Node::Function || n.args.empty()) return false;
    // One operand that is never NULL is enough, wherever it stands: NVL(c, 0) qualifies, NVL(c, d)
    // with two plain columns does not.
    if (n.text == u"NVL" || n.text == u"COALESCE")
        return std::any_of(n.args.begin(), n.args.end(), [](const NodeP &a) { return neverNull(*a); });
    return false;
}

// The filter idiom "x = DECODE(p, s, x, y)" (x never NULL): true where p is s,
// else x = y. Written so, it costs SQLite a test on a constant instead of a
// CASE over the row; the result is the same, and never NULL where the CASE was not.
const Node *decodeOfSelf(const Node &x, const Node &other)
{
    if (other.kind != Node::Function || other.text != u"DECODE" || other.args.size() != 4) return nullptr;
    // Where p is s the DECODE gives x itself, and x = x is true only if x is not NULL; hence the
    // neverNull test. "NVL(c, 0) = DECODE(:p, 1, NVL(c, 0), 2)" thus becomes: :p is 1, or NVL(c,
    // 0) = 2.
    return sameExpression(x, *other.args[2]) && neverNull(x) ? &other : nullptr;
}

QString negatedWord(const Node &n, const char *word)
{
    return (n.negated ? QStringLiteral(" NOT ") : QStringLiteral(" ")) + QLatin1String(word) + QLatin1Char(' ');
}

} // namespace

Expr ExpressionTranslator::param(const QString &name)
{
    // A name used again gets its first index: ":a, :b, :a" gives the parameters 1, 2, 1. m_params
    // and m_boundTypes grow together and must stay parallel, as the index serves both.
    qsizetype i = m_paramIndex.value(name, -1);
    if (i < 0) {
        i = m_params.size();
        m_params << name;
        m_paramIndex.insert(name, i);
        m_boundTypes.push_back(m_paramTypes ? m_paramTypes(name) : OraType::Unknown);
    }
    const OraType bound = m_boundTypes[static_cast<std::size_t>(i)];
    // The type stays Unknown even when the bound type is known. The bound type travels apart in
    // e.bound, and coerce, comparable and textOf decide whether to heed it.
    Expr e{m_dialect.parameter(static_cast<int>(i) + 1, bound), OraType::Unknown, Expr::Param};
    e.bound = bound;
    return e;
}

std::vector<Expr> ExpressionTranslator::exprs(const std::vector<NodeP> &nodes, const Scope &scope)
{
    std::vector<Expr> v;
    v.reserve(nodes.size());
    for (const NodeP &n : nodes) v.push_back(expr(*n, scope));
    return v;
}

Expr ExpressionTranslator::expr(const Node &n, const Scope &scope)
{
    switch (n.kind) {
    case Node::Number: return {n.text, OraType::Number, Expr::Literal};
    case Node::String: return {stringLiteral(n.text), OraType::Text, Expr::Literal};
    case Node::Null: return {QStringLiteral("NULL"), OraType::Unknown};
    case Node::Param: return param(n.text);
    case Node::Column:
        // The outer join mark (+) is accepted only while m_outerJoinMarks is set; elsewhere it
        // raises ORA-01705.
        if (n.outerMark && !m_outerJoinMarks) raiseOra(1705);
        return column(n, scope);
    case Node::Star: raiseInvalidIdentifier(QStringLiteral("*"));
    case Node::Unary: {
        Expr a = expr(*n.args[0], scope);
        if (n.text == u"NOT") return {QStringLiteral("(NOT ") + a.sql + QLatin1Char(')'), OraType::Number};
        if (n.text == u"+") return a;
        // A plain minus sign is kept for a known number; any other operand is subtracted from 0 by
        // ora_sub, and the result is typed Number either way.
        if (a.type == OraType::Number) return {QStringLiteral("(-") + a.sql + QLatin1Char(')'), OraType::Number};
        return {QStringLiteral("ora_sub(0, ") + a.sql + QLatin1Char(')'), OraType::Number};
    }
    case Node::Binary: return binary(n, scope);
    case Node::And:
    case Node::Or: {
        std::vector<const Node *> operands;
        // The operands come out flat, so "a AND b AND c" is written with one pair of parentheses
        // around all three terms.
        flattenChain(n, n, operands);
        QStringList terms;
        for (const Node *o : operands) terms << expr(*o, scope).sql;
        return {QLatin1Char('(') + terms.join(n.kind == Node::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                    + QLatin1Char(')'),
                OraType::Number};
    }
    case Node::Compare:
    case Node::IsNull:
    case Node::Like:
    case Node::Between:
    case Node::InList:
    case Node::InSelect:
    case Node::Exists: return predicate(n, scope);
    case Node::ScalarSelect: return m_subSelects.scalar(*n.sub, scope);
    case Node::Function: return translateFunction(n, scope, *this);
    case Node::Case: return caseExpr(n, scope);
    }
    raiseOra(936);
}

// Conditions: each gives a truth value (a number in SQLite).
Expr ExpressionTranslator::predicate(const Node &n, const Scope &scope)
{
    QString sql;
    switch (n.kind) {
    case Node::Compare: {
        // The DECODE may stand on either side of the "="; the right side is tried first, and the
        // other side is x.
        const bool leftIsX = n.text == u"=" && decodeOfSelf(*n.args[0], *n.args[1]);
        if (leftIsX || (n.text == u"=" && decodeOfSelf(*n.args[1], *n.args[0]))) {
            const Node &decode = *n.args[leftIsX ? 1 : 0];
            const Expr x = expr(*n.args[leftIsX ? 0 : 1], scope);
            const Expr e = expr(*decode.args[0], scope), search = expr(*decode.args[1], scope),
                       other = expr(*decode.args[3], scope);
            // DECODE's types: the search's (else e's) for the test, x's for the results.
            const OraType st = search.type != OraType::Unknown ? search.type : e.type;
            const OraType rt = x.isNullLiteral() ? (other.isNullLiteral() ? OraType::Unknown : other.type) : x.type;
            // DECODE takes NULL as equal to NULL, which a plain "=" does not. A literal NULL as
            // search becomes IS NULL, any other search the dialect's null-safe comparison.
            const QString test = search.isNullLiteral() ? coerce(e, st) + QStringLiteral(" IS NULL")
                                                        : m_dialect.nullSafeEquals(coerce(e, st), coerce(search, st));
            // The converted result is passed on labelled with its new type, so comparable does not
            // convert it a second time.
            auto [a, b] = comparable(x, Expr{coerce(other, rt), rt});
            sql = test + QStringLiteral(" OR ") + a + QStringLiteral(" = ") + b;
            break;
        }
        const Expr a = expr(*n.args[0], scope), b = expr(*n.args[1], scope);
        // For a date column d, "d >= '01/02/2020'" becomes "d >= ora_date('01/02/2020')"; the
        // operator itself is copied from the node.
        auto [x, y] = comparable(a, b);
        sql = x + QLatin1Char(' ') + n.text + QLatin1Char(' ') + y;
        break;
    }
    case Node::IsNull:
        sql = expr(*n.args[0], scope).sql + (n.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        break;
    case Node::Like: {
        const Expr a = expr(*n.args[0], scope), p = expr(*n.args[1], scope);
        sql = toText(a) + negatedWord(n, "LIKE") + toText(p);
        // Oracle's LIKE has no escape character unless the query names one, so without ESCAPE the
        // dialect adds the ending its engine needs.
        if (n.args.size() > 2) sql += QStringLiteral(" ESCAPE ") + toText(expr(*n.args[2], scope));
        else sql += m_dialect.likeWithoutEscape();
        break;
    }
    case Node::Between: {
        const std::vector<Expr> v = exprs(n.args, scope);
        // One type for all three operands: with a date column d, "d BETWEEN :a AND :b" becomes "d
        // BETWEEN ora_date(:a) AND ora_date(:b)".
        const OraType t = firstKnown(v);
        sql = coerce(v[0], t) + negatedWord(n, "BETWEEN") + coerce(v[1], t) + QStringLiteral(" AND ") + coerce(v[2], t);
        break;
    }
    case Node::InList: {
        const std::vector<Expr> v = exprs(n.args, scope);
        const OraType t = firstKnown(v);
        QStringList items;
        // Item 0 is the operand tested, the list starts at 1.
        for (std::size_t i = 1; i < v.size(); ++i) items << coerce(v[i], t);
        sql = coerce(v[0], t) + negatedWord(n, "IN") + QLatin1Char('(') + items.join(QStringLiteral(", "))
              + QLatin1Char(')');
        break;
    }
    // Returns directly, as m_subSelects.in gives the whole condition, negation included; the
    // parentheses below are not added to it.
    case Node::InSelect: return {m_subSelects.in(expr(*n.args[0], scope), *n.sub, n.negated, scope), OraType::Number};
    case Node::Exists:
        // The current scope goes along as the parent, so the subquery can refer to columns of this
        // query.
        sql = (n.negated ? QStringLiteral("NOT EXISTS (") : QStringLiteral("EXISTS ("))
              + m_subSelects.select(*n.sub, &scope).sql + QLatin1Char(')');
        break;
    default: raiseOra(936);
    }
    return {QLatin1Char('(') + sql + QLatin1Char(')'), OraType::Number};
}

Expr ExpressionTranslator::column(const Node &n, const Scope &scope)
{
    const auto &parts = n.parts;
    // Only the unquoted words are special; a quoted "SYSDATE" or "USER" is looked up as a column.
    if (parts.size() == 1 && !parts[0].quoted) {
        const QString &w = parts[0].name;
        if (w == u"SYSDATE") return {QStringLiteral("ora_sysdate()"), OraType::Date};
        if (w == u"USER") return {QStringLiteral("ora_user()"), OraType::Text};
    }
    // schema.package.function without arguments
    if (parts.size() == 3 || (parts.size() == 2 && !resolvesAlias(parts[0].name, scope))) {
        // An alias in scope wins over a package of the same name, since two-part names get here
        // only when the first part is no alias. A three-part name that is no package function
        // matches neither branch below and ends as an invalid identifier.
        if (isPackageFunction(dotted(parts))) {
            Node call(Node::Function);
            call.text = dotted(parts);
            return translateFunction(call, scope, *this);
        }
    }
    // The innermost scope that knows the name wins, so a subquery's own column hides one of the
    // same name outside.
    for (const Scope *s = &scope; s; s = s->parent) {
        if (parts.size() == 1) {
            for (const Source &src : s->sources)
                if (const Column *c = src.find(parts[0].name)) return columnOf(src, *c);
            // A bare ROWID needs a scope with exactly one source, a table; with more it would not
            // be clear whose row is meant.
            if (parts[0].name == u"ROWID" && s->sources.size() == 1 && s->sources[0].isTable)
                return rowidOf(s->sources[0], m_dialect);
            // Output columns are tried after the scope's sources and are written without an alias,
            // since they belong to no source.
            if (s->outputs) {
                for (const Column &c : *s->outputs)
                    if (c.name == parts[0].name) return {quotedName(c.name), c.type};
            }
        } else if (parts.size() == 2) {
            for (const Source &src : s->sources) {
                if (!src.answersTo(parts[0].name)) continue;
                if (const Column *c = src.find(parts[1].name)) return columnOf(src, *c);
                if (parts[1].name == u"ROWID" && src.isTable) return rowidOf(src, m_dialect);
                // Once a source answers to the alias, a column it lacks is an error at once; an
                // outer source with the same alias is not tried.
                raiseInvalidIdentifier(dotted(parts));
            }
        }
    }
    raiseInvalidIdentifier(dotted(parts));
}

Expr ExpressionTranslator::binary(const Node &n, const Scope &scope)
{
    if (n.text == u"||") return concatenation(n, scope);
    const Expr a = expr(*n.args[0], scope), b = expr(*n.args[1], scope);
    const bool numbers = a.type == OraType::Number && b.type == OraType::Number;
    auto infix = [&](const QString &x, const QString &y) {
        return QLatin1Char('(') + x + QLatin1Char(' ') + n.text + QLatin1Char(' ') + y + QLatin1Char(')');
    };
    if (n.text == u"+" || n.text == u"-") {
        if (numbers) return {infix(a.sql, b.sql), OraType::Number};
        // Day arithmetic: date + number is a date, date - date a number of days.
        OraType t = OraType::Unknown;
        // With one date and no second one the result is a Date, even if the other operand is
        // unknown. If neither is a date and one is unknown, as in ":p + 1", the type stays
        // Unknown, because :p may turn out to be a date.
        if (a.type == OraType::Date && b.type == OraType::Date) t = n.text == u"-" ? OraType::Number : OraType::Unknown;
        else if (a.type == OraType::Date || b.type == OraType::Date) t = OraType::Date;
        else if (a.type != OraType::Unknown && b.type != OraType::Unknown) t = OraType::Number;
        return {(n.text == u"+" ? QStringLiteral("ora_add(") : QStringLiteral("ora_sub(")) + a.sql
                    + QStringLiteral(", ") + b.sql + QLatin1Char(')'),
                t};
    }
    if (n.text == u"*") return {infix(toNumber(a), toNumber(b)), OraType::Number};
    // "/" is never integer division in Oracle; a zero divisor is an error.
    return {QStringLiteral("ora_div(") + toNumber(a) + QStringLiteral(", ") + toNumber(b) + QLatin1Char(')'),
            OraType::Number};
}

// "a || b || c": each operand as text, NULL as no text, and the result NULL
// when it is empty (Oracle's empty string). SQLite's own || does it; only
// operands that are no text go through the server's conversion.
Expr ExpressionTranslator::concatenation(const Node &n, const Scope &scope)
{
    std::vector<const Node *> operands;
    flattenChain(n, n, operands);
    QStringList parts;
    // Set by a literal operand and decides the outer form. For text columns, "a || '-' || b"
    // becomes (coalesce(a, '') || '-' || coalesce(b, '')), while "a || b" is wrapped in
    // nullif(..., '').
    bool neverEmpty = false;
    for (const Node *o : operands) {
        const Expr e = expr(*o, scope);
        if (e.shape == Expr::Literal) {
            neverEmpty = true;
            // A whole number is turned into its text here, 10 into '10', which saves a call per
            // row; a literal such as 1.5 goes through ora_to_char.
            if (e.type == OraType::Text) parts << e.sql;
            else if (const auto whole = wholeNumberText(e.sql)) parts << stringLiteral(*whole);
            else parts << textOf(e);
        } else if (!e.isNullLiteral()) {
            // Without coalesce a single NULL operand would make the whole || NULL, where Oracle
            // just skips it. A literal NULL adds no part at all.
            parts << QStringLiteral("coalesce(") + textOf(e) + QStringLiteral(", '')");
        }
    }
    // Reached when every operand was a literal NULL.
    if (parts.isEmpty()) return {QStringLiteral("NULL"), OraType::Text, Expr::Typed};
    const QString joined = parts.join(QStringLiteral(" || "));
    return {neverEmpty ? QLatin1Char('(') + joined + QLatin1Char(')')
                       : QStringLiteral("nullif(") + joined + QStringLiteral(", '')"),
            OraType::Text, Expr::Typed};
}

// CASE [operand] WHEN w THEN t ... [ELSE e] END: the whens compare in the
// operand's type, the results take the first known result type.
Expr ExpressionTranslator::caseExpr(const Node &n, const Scope &scope)
{
    std::size_t i = 0;
    Expr operand;
    if (n.hasOperand) operand = expr(*n.args[i++], scope);
    // The arguments are the operand if any, the WHEN and THEN pairs, then the ELSE if any. "CASE x
    // WHEN 1 THEN 'a' ELSE 'b' END" has 4, so pairsEnd is 3 and the loop takes the one pair at 1
    // and 2.
    const std::size_t pairsEnd = n.args.size() - (n.hasElse ? 1 : 0);
    std::vector<Expr> whens, results;
    for (; i + 1 < pairsEnd; i += 2) {
        whens.push_back(expr(*n.args[i], scope));
        results.push_back(expr(*n.args[i + 1], scope));
    }
    if (n.hasElse) results.push_back(expr(*n.args.back(), scope));
    const OraType rt = firstKnown(results);
    // An operand of unknown type takes the type of the first known WHEN: "CASE :p WHEN 1" compares
    // ora_num(:p) with 1. Without an operand the WHENs are conditions and are written unconverted.
    const OraType ct = operand.type != OraType::Unknown ? operand.type : firstKnown(whens);
    QString sql = QStringLiteral("(CASE");
    if (n.hasOperand) sql += QLatin1Char(' ') + coerce(operand, ct);
    for (std::size_t k = 0; k < whens.size(); ++k)
        sql += QStringLiteral(" WHEN ") + (n.hasOperand ? coerce(whens[k], ct) : whens[k].sql)
               + QStringLiteral(" THEN ") + coerce(results[k], rt);
    // The ELSE was pushed last, behind the results of the pairs, so back() is the ELSE and the
    // loop above never reaches it.
    if (n.hasElse) sql += QStringLiteral(" ELSE ") + coerce(results.back(), rt);
    return {sql + QStringLiteral(" END)"), rt};
}

} // namespace korva::oracle::sql
