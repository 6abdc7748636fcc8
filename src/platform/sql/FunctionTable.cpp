/*
 * Turns a parsed Oracle function call into engine SQL text together with the type of its result.
 * The entry point bundles the node, its scope and the expression translator, then tries the
 * package functions, the aggregates, the functions with their own handler and the plain server
 * functions, in that order. Handlers translate their arguments through the expression translator
 * first, because the types that come back decide which conversions are written into the SQL. The
 * lookup tables are built on first use and only read afterwards. Calls that fit nowhere, or have a
 * wrong number of arguments, leave by an exception.
 */
#include "sql/FunctionTable.h"
#include "sql/ExpressionTranslator.h"
#include "sql/OraError.h"
#include <QHash>
#include <QSet>
#include <optional>

namespace korva::oracle::sql {

namespace {

// One call being translated.
struct Call {
    // References only: a Call lives on the stack of translateFunction and must not outlive the
    // node, scope and translator it was made from.
    const Node &node;
    const Scope &scope;
    ExpressionTranslator &ex;

    const QString &name() const { return node.text; }
    // Both limits are inclusive. Handlers run this before they index the arguments, since arg()
    // and v[0] do no range check of their own.
    void need(std::size_t lo, std::size_t hi) const
    {
        if (node.args.size() < lo) raiseOra(938);
        if (node.args.size() > hi) raiseOra(939);
    }
    // Each use translates the arguments again, so handlers keep the result in a local instead of
    // asking twice.
    std::vector<Expr> args() const { return ex.exprs(node.args, scope); }
    Expr arg(std::size_t i) const { return ex.expr(*node.args[i], scope); }
};

// A call of a server function, whose result is of its type or NULL.
Expr callOf(const QString &fn, const std::vector<Expr> &v, OraType type)
{
    // The arguments go in without any conversion: ora_mod with a and b gives "ora_mod(a, b)", and
    // an empty list gives "ora_get_empresa()".
    QStringList s;
    for (const Expr &e : v) s << e.sql;
    return {fn + QLatin1Char('(') + s.join(QStringLiteral(", ")) + QLatin1Char(')'), type, Expr::Typed};
}

// Functions the server registers, taking their arguments as they come.
struct Plain {
    const char *sqlName;
    std::size_t lo, hi;
    OraType type;
};

// Keys are the full dotted names in upper case and the lookup is exact, so the node's text has to
// arrive in that spelling.
const QHash<QString, Plain> &packageFunctions()
{
    static const QHash<QString, Plain> fns = {
        {QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"), {"ora_get_empresa", 0, 0, OraType::Number}},
        {QStringLiteral("KORVA.PKG_ERRO.MENSAGEM_ERRO"), {"ora_mensagem_erro", 1, 1, OraType::Text}},
        {QStringLiteral("KORVA_PCP.PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE"),
         {"ora_formata_cod_rastreabilidade", 3, 3, OraType::Text}},
        {QStringLiteral("KORVA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE"),
         {"ora_reformata_cod_rastreabilidade", 2, 2, OraType::Text}},
    };
    return fns;
}

// TO_CHAR stands here and in specials(). The special handler is found first and comes back to this
// entry for its name and limits when the call does not have exactly one argument.
const QHash<QString, Plain> &builtins()
{
    static const QHash<QString, Plain> fns = {
        {QStringLiteral("TO_CHAR"), {"ora_to_char", 1, 3, OraType::Text}},
        {QStringLiteral("TO_NUMBER"), {"ora_to_number", 1, 3, OraType::Number}},
        {QStringLiteral("TO_DATE"), {"ora_to_date", 1, 3, OraType::Date}},
        {QStringLiteral("UPPER"), {"ora_upper", 1, 1, OraType::Text}},
        {QStringLiteral("LOWER"), {"ora_lower", 1, 1, OraType::Text}},
        {QStringLiteral("INITCAP"), {"ora_initcap", 1, 1, OraType::Text}},
        {QStringLiteral("SUBSTR"), {"ora_substr", 2, 3, OraType::Text}},
        {QStringLiteral("LENGTH"), {"ora_length", 1, 1, OraType::Number}},
        {QStringLiteral("INSTR"), {"ora_instr", 2, 4, OraType::Number}},
        {QStringLiteral("REPLACE"), {"ora_replace", 2, 3, OraType::Text}},
        {QStringLiteral("TRIM"), {"ora_trim", 1, 1, OraType::Text}},
        {QStringLiteral("LTRIM"), {"ora_ltrim", 1, 2, OraType::Text}},
        {QStringLiteral("RTRIM"), {"ora_rtrim", 1, 2, OraType::Text}},
        {QStringLiteral("LPAD"), {"ora_lpad", 2, 3, OraType::Text}},
        {QStringLiteral("RPAD"), {"ora_rpad", 2, 3, OraType::Text}},
        {QStringLiteral("CONCAT"), {"ora_concat", 2, 2, OraType::Text}},
        {QStringLiteral("ABS"), {"ora_abs", 1, 1, OraType::Number}},
        {QStringLiteral("MOD"), {"ora_mod", 2, 2, OraType::Number}},
        {QStringLiteral("FLOOR"), {"ora_floor", 1, 1, OraType::Number}},
        {QStringLiteral("CEIL"), {"ora_ceil", 1, 1, OraType::Number}},
        {QStringLiteral("SIGN"), {"ora_sign", 1, 1, OraType::Number}},
        {QStringLiteral("ADD_MONTHS"), {"ora_add_months", 2, 2, OraType::Date}},
        {QStringLiteral("LAST_DAY"), {"ora_last_day", 1, 1, OraType::Date}},
        {QStringLiteral("MONTHS_BETWEEN"), {"ora_months_between", 2, 2, OraType::Number}},
    };
    return fns;
}

Expr plain(const Call &c, const Plain &f)
{
    // The count is checked before the arguments are translated, so a wrong count is reported ahead
    // of an error inside an argument.
    c.need(f.lo, f.hi);
    return callOf(QString::fromLatin1(f.sqlName), c.args(), f.type);
}

// TO_CHAR without a format needs no call for text, and none for whole numbers in columns.
Expr toChar(const Call &c)
{
    // This also takes the call without arguments, which then fails with ORA-00938 against the
    // lower limit of one.
    if (c.node.args.size() != 1) return plain(c, builtins().value(QStringLiteral("TO_CHAR")));
    const Expr e = c.arg(0);
    // Text that surely holds text passes through textOf as it is, so the result keeps the
    // argument's shape. Anything else has been converted and counts as Typed. A Clob comes out
    // declared as Text either way.
    const bool unchanged = (e.type == OraType::Text || e.type == OraType::Clob) && e.holdsItsType();
    return {c.ex.textOf(e), OraType::Text, unchanged ? e.shape : Expr::Typed};
}

// SUM, COUNT, MIN, MAX, AVG, optionally as a window: OVER ([PARTITION BY ...] [ORDER BY ...]).
Expr aggregate(const Call &c)
{
    const Node &n = c.node;
    const QString &name = c.name();
    QString sql = name + QLatin1Char('(');
    OraType t = OraType::Number;
    if (n.star) {
        // Only COUNT accepts the star; SUM(*) ends in ORA-00936.
        if (name != u"COUNT") raiseOra(936);
        sql += QLatin1Char('*');
    } else {
        c.need(1, 1);
        const Expr a = c.arg(0);
        if (n.distinct) sql += QStringLiteral("DISTINCT ");
        // SUM and AVG calculate, so their argument is made a number first. COUNT, MIN and MAX take
        // it unconverted, and MIN and MAX also pass its type on: MAX of a date is a date.
        sql += (name == u"SUM" || name == u"AVG") ? toNumber(a) : a.sql;
        if (name == u"MIN" || name == u"MAX") t = a.type;
    }
    sql += QLatin1Char(')');
    if (n.hasOver) {
        QStringList part, ord;
        for (const NodeP &p : n.partitionBy) part << c.ex.expr(*p, c.scope).sql;
        // The suffix places NULLs where Oracle does. Without it, an engine that sorts NULLs first
        // would add up a running total in a different order.
        for (const OrderItem &oi : n.overOrder) ord << c.ex.expr(*oi.expr, c.scope).sql + orderSuffix(oi);
        // Either part may be missing, and an empty window is still written as " OVER ()". With
        // both, the result reads like "SUM(x) OVER (PARTITION BY a ORDER BY b ASC NULLS LAST)".
        QStringList window;
        if (!part.isEmpty()) window << QStringLiteral("PARTITION BY ") + part.join(QStringLiteral(", "));
        if (!ord.isEmpty()) window << QStringLiteral("ORDER BY ") + ord.join(QStringLiteral(", "));
        sql += QStringLiteral(" OVER (") + window.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return {sql, t};
}

} // namespace

bool isAggregateCall(const Node &n)
{
    // MIN(a, b) is no aggregate here, and without OVER translateFunction rejects it as an unknown
    // name. SUM(a, b) still is one, so aggregate() gets to report ORA-00939 for it.
    if (n.kind != Node::Function) return false;
    static const QSet<QString> names = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("MIN"),
                                        QStringLiteral("MAX"), QStringLiteral("AVG")};
    // MIN and MAX of several arguments are not Oracle functions (LEAST, GREATEST are).
    return names.contains(n.text) && !(n.args.size() > 1 && (n.text == u"MIN" || n.text == u"MAX"));
}

namespace {

// DECODE(e, s1, r1, ..., [default]): NULL matches NULL; e and the searches are
// compared in the type of the first search (of e when that type is unknown),
// the results take the type of the first result that is not a bare NULL.
Expr decode(const Call &c)
{
    const Node &n = c.node;
    // Three is the least: the value, one search and one result. This guarantees that searches[0]
    // exists below.
    if (n.args.size() < 3) raiseOra(938);
    const Expr e = c.arg(0);
    std::vector<Expr> searches, results;
    std::size_t i = 1;
    // Takes whole pairs only. With four arguments the loop takes 1 and 2 and stops at i = 3, which
    // is the default; with five it takes two pairs, ends at i = 5 and there is no default.
    for (; i + 1 < n.args.size(); i += 2) {
        searches.push_back(c.arg(i));
        results.push_back(c.arg(i + 1));
    }
    std::optional<Expr> def;
    if (i < n.args.size()) def = c.arg(i);

    const OraType st = searches[0].type != OraType::Unknown ? searches[0].type : e.type;
    std::vector<Expr> all = results;
    if (def) all.push_back(*def);
    // The default is looked at last. In DECODE(x, 1, NULL, 2, 'a', 0) the NULL is skipped, 'a'
    // makes the type Text, and the 0 is converted to text. If there are only bare NULLs the type
    // stays Unknown.
    OraType rt = OraType::Unknown;
    for (const Expr &r : all) {
        if (r.isNullLiteral()) continue;
        rt = r.type;
        break;
    }

    const QString es = c.ex.coerce(e, st);
    QString sql = QStringLiteral("(CASE");
    for (std::size_t k = 0; k < searches.size(); ++k) {
        // A plain "=" with NULL on either side is never true. A literal NULL search therefore
        // becomes IS NULL, and other searches use the dialect's null-safe comparison, as they may
        // turn out NULL at run time.
        sql += QStringLiteral(" WHEN ")
               + (searches[k].isNullLiteral() ? es + QStringLiteral(" IS NULL")
                                              : c.ex.dialect().nullSafeEquals(es, c.ex.coerce(searches[k], st)));
        sql += QStringLiteral(" THEN ") + c.ex.coerce(results[k], rt);
    }
    // Without a default the ELSE is left out, and CASE then yields NULL when nothing matches.
    if (def) sql += QStringLiteral(" ELSE ") + c.ex.coerce(*def, rt);
    return {sql + QStringLiteral(" END)"), rt};
}

Expr nvl(const Call &c)
{
    c.need(2, 2);
    const std::vector<Expr> v = c.args();
    // Both branches are brought to one type, so the result's type does not change from row to row.
    const OraType t = firstKnown(v);
    return {QStringLiteral("coalesce(") + c.ex.coerce(v[0], t) + QStringLiteral(", ") + c.ex.coerce(v[1], t)
                + QLatin1Char(')'),
            t};
}

Expr nvl2(const Call &c)
{
    c.need(3, 3);
    const std::vector<Expr> v = c.args();
    // The first argument is only tested for NULL, so its type has no say in the result.
    const OraType t = firstKnown({v[1], v[2]});
    return {QStringLiteral("(CASE WHEN ") + v[0].sql + QStringLiteral(" IS NOT NULL THEN ") + c.ex.coerce(v[1], t)
                + QStringLiteral(" ELSE ") + c.ex.coerce(v[2], t) + QStringLiteral(" END)"),
            t};
}

// COALESCE in the first known type; GREATEST and LEAST in the first argument's.
Expr listFunction(const Call &c, const QString &sqlName, OraType t, const std::vector<Expr> &v)
{
    QStringList s;
    for (const Expr &e : v) s << c.ex.coerce(e, t);
    // SQLite's coalesce needs at least two arguments, and its one-argument max and min are
    // aggregates, so a single value is returned without a call.
    if (s.size() == 1) return {s[0], t};
    return {sqlName + QLatin1Char('(') + s.join(QStringLiteral(", ")) + QLatin1Char(')'), t};
}

Expr coalesceFn(const Call &c)
{
    c.need(1, 255);
    const std::vector<Expr> v = c.args();
    return listFunction(c, QStringLiteral("coalesce"), firstKnown(v), v);
}

Expr greatestLeast(const Call &c)
{
    c.need(1, 255);
    const std::vector<Expr> v = c.args();
    const Dialect &d = c.ex.dialect();
    // The first argument decides how values compare: GREATEST(2, '10') compares numbers, while
    // GREATEST('10', 2) compares texts, where "2" sorts after "10".
    return listFunction(c, c.name() == u"GREATEST" ? d.greatest() : d.least(), v[0].type, v);
}

// TRUNC and ROUND of a date (to a unit) or of a number (to a number of digits).
Expr truncRound(const Call &c)
{
    c.need(1, 2);
    const std::vector<Expr> v = c.args();
    // An Unknown argument leaves the result Unknown as well, since only the value itself can tell
    // a date from a number.
    OraType t = OraType::Number;
    if (v[0].type == OraType::Date) t = OraType::Date;
    else if (v[0].type == OraType::Unknown) t = OraType::Unknown;
    QString sql = (c.name() == u"TRUNC" ? QStringLiteral("ora_trunc(") : QStringLiteral("ora_round("))
                  + (v[0].type == OraType::Text ? toNumber(v[0]) : v[0].sql);
    // Passed on unconverted, because it is a unit when the first argument is a date and a digit
    // count when it is a number.
    if (v.size() > 1) sql += QStringLiteral(", ") + v[1].sql;
    return {sql + QLatin1Char(')'), t};
}

using Special = Expr (*)(const Call &);

// Searched before builtins(), so an entry here wins over one of the same name there. Handlers that
// serve two names tell them apart by Call::name().
const QHash<QString, Special> &specials()
{
    static const QHash<QString, Special> fns = {
        {QStringLiteral("DECODE"), decode},       {QStringLiteral("NVL"), nvl},
        {QStringLiteral("TO_CHAR"), toChar},      {QStringLiteral("NVL2"), nvl2},
        {QStringLiteral("COALESCE"), coalesceFn}, {QStringLiteral("GREATEST"), greatestLeast},
        {QStringLiteral("LEAST"), greatestLeast}, {QStringLiteral("TRUNC"), truncRound},
        {QStringLiteral("ROUND"), truncRound},
    };
    return fns;
}

} // namespace

bool isPackageFunction(const QString &dottedName)
{
    // Reads the same table as translateFunction, so a name accepted here is also translated there.
    return packageFunctions().contains(dottedName);
}

const QStringList &serverPackages()
{
    // Kept by hand, apart from packageFunctions(): a package may be listed without having a
    // function in that table.
    static const QStringList names{QStringLiteral("KORVA.PKG_KORVA"), QStringLiteral("KORVA.PKG_ERRO"),
                                   QStringLiteral("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL"),
                                   QStringLiteral("KORVA_PCP.PKG_PARAMETROS")};
    return names;
}

Expr translateFunction(const Node &n, const Scope &scope, ExpressionTranslator &expressions)
{
    const Call c{n, scope, expressions};
    // Has to come before the test for a dot, which rejects every dotted name that is not in this
    // table.
    if (auto it = packageFunctions().constFind(n.text); it != packageFunctions().constEnd()) {
        c.need(it->lo, it->hi);
        // The dialect has the last word on the name to call; the table's name is handed to it as
        // input.
        return callOf(expressions.dialect().packageFunction(n.text, QString::fromLatin1(it->sqlName)), c.args(),
                      it->type);
    }
    if (n.text.contains(QLatin1Char('.'))) raiseInvalidIdentifier(n.text);
    if (isAggregateCall(n)) return aggregate(c);
    // Aggregates have already returned, so an OVER found here belongs to some other function:
    // NVL(a, b) OVER () raises ORA-30484.
    if (n.hasOver) raiseOra(30484);
    if (auto it = specials().constFind(n.text); it != specials().constEnd()) return (*it)(c);
    if (auto it = builtins().constFind(n.text); it != builtins().constEnd()) return plain(c, *it);
    // Always throws, which is why no return follows.
    raiseInvalidIdentifier(n.text);
}

} // namespace korva::oracle::sql
