/*
 * Turns a parsed Oracle statement into SQLite text plus the data needed to run it: parameter names
 * in binding order, column names and types, or the steps of a block. translate() picks the
 * statement kind and hands queries and DML to a Translator, which resolves table names through the
 * catalog. Each query core first builds a Scope from its FROM sources, then renders its conditions
 * and clauses against it. Expressions travel upwards as SQL text paired with an Oracle type, and
 * the type decides which conversion function is wrapped around an operand. Subqueries link to the
 * enclosing Scope, which is how correlated columns are found, and share the Translator's parameter
 * list and view counter.
 */
#include "oracle/sql/SqlTranslator.h"
#include "core/Exceptions.h"
#include <QHash>
#include <QSet>

namespace korva::oracle::sql {

namespace {

// Must not return: column() and function() end with this call and have no return value after it.
[[noreturn]] void invalidIdentifier(const QString &name)
{
    throw EDatabaseError(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name), 904);
}

// table() dereferences the catalog's answer right after calling this on an empty one, so it has to
// throw.
[[noreturn]] void tableNotFound()
{
    throw EDatabaseError(QStringLiteral("ORA-00942: table or view does not exist"), 942);
}

// Doubles embedded quotes, so a"b becomes "a""b". Names keep the case the parser gave them, which
// is what lets the emitted aliases match the names that Source::find() compares.
QString quoted(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Doubles single quotes, so the text it's becomes 'it''s' and stays one literal.
QString stringLiteral(const QString &s)
{
    QString t = s;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Oracle names an unaliased expression column after its text: upper case outside
// quotes, blanks removed.
QString expressionColumnName(const QString &text)
{
    QString out;
    QChar quote;
    for (QChar c : text) {
        // Inside quotes everything is copied as it is, so nvl(a, 'x y') gives NVL(A,'x y'). A
        // doubled quote needs no special case: the first one closes the literal and the second
        // opens it again, with both characters kept.
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { quote = c; out += c; continue; }
        if (c.isSpace()) continue;
        out += c.toUpper();
    }
    return out;
}

// A piece of SQL with the Oracle type it yields. Unknown covers parameters and the NULL literal,
// whose type the text does not show. coerce() and decode() recognise the literal by comparing sql
// with the exact text NULL, so it must be emitted bare.
struct Expr {
    QString sql;
    OraType type = OraType::Unknown;
};

struct Column {
    QString name;
    OraType type;
};

// One entry of a FROM clause. The column order matters, since a star expands in it. find()
// compares names exactly and returns a pointer into columns, which must not change while the
// pointer is in use.
struct Source {
    QString alias;            // Oracle name used to qualify (alias or table name), normalised
    QString sqlAlias;         // as emitted
    QString tableName;        // upper-case table name when the source is a table
    std::vector<Column> columns;
    bool isTable = false;
    const Column *find(const QString &name) const
    {
        for (const Column &c : columns)
            if (c.name == name) return &c;
        return nullptr;
    }
};

// The names visible to one query core. parent leads to the enclosing query and is followed when a
// name is not found here. It is a plain pointer, so the outer Scope has to stay alive while the
// inner query is translated.
struct Scope {
    std::vector<Source> sources;
    const Scope *parent = nullptr;
    const std::vector<Column> *outputs = nullptr;   // select-list names, for ORDER BY
    bool compound = false;
};

struct SelectResult {
    QString sql;
    std::vector<Column> columns;
};

// Declared ahead of the class because rejectsNull() calls it, while its body comes after the
// class.
bool isBareColumnOf(const Node &n, const QString &alias, const Scope &scope);

// Holds the state of one translation. The catalog is kept by reference and must outlive the
// object. Parameter numbers and generated view names run on through nested selects, so one object
// should serve one statement and its params be read once the text is complete.
class Translator {
public:
    explicit Translator(const Catalog &catalog) : m_catalog(catalog) {}

    QStringList params;

    // A repeated name gets the number it already has: :A, :B, :A become ?1, ?2, ?1 with params
    // holding A and B. Numbers follow the order of translation, not of the source text. In SELECT
    // :A FROM t WHERE x = :B the condition is rendered first, so B is ?1 and A is ?2. Values must
    // therefore be bound by the params list.
    QString param(const QString &name)
    {
        int i = params.indexOf(name);
        if (i < 0) { params << name; i = static_cast<int>(params.size()) - 1; }
        return QStringLiteral("?%1").arg(i + 1);
    }

    // The returned sqliteName is what the select and DML code emits, rather than the name used for
    // the lookup.
    TableInfo table(const std::vector<Ident> &name)
    {
        const QString sqlName = sqliteTableName(name);
        std::optional<TableInfo> info = m_catalog(sqlName);
        if (!info) tableNotFound();
        return *info;
    }

    // ---------------- SELECT ----------------
    SelectResult select(const Select &sel, const Scope *parent)
    {
        // Renders the cores one by one and joins them with their set operators. The first core
        // gives the result its column names. The parent scope goes to each core alike, so every
        // branch of a compound can refer to the outer query.
        SelectResult result;
        QStringList parts;
        for (std::size_t i = 0; i < sel.cores.size(); ++i) {
            std::vector<Column> cols;
            const bool compound = sel.cores.size() > 1;
            // A single core renders the ORDER BY itself, because it may sort by columns that are
            // not selected. In a compound the clause belongs to the whole result and is added
            // after the last core.
            QString coreSql = core(sel.cores[i], parent, cols, compound ? nullptr : &sel.orderBy);
            if (i == 0) {
                result.columns = cols;
            } else {
                if (cols.size() != result.columns.size())
                    throw EDatabaseError(QStringLiteral("ORA-01789: query block has incorrect number of result columns"), 1789);
                // A first branch that selects NULL or a parameter leaves its column type open, and
                // the first later branch that knows the type fills it in. SELECT NULL ... UNION
                // SELECT a date column ... reports a date. A type that is already known is not
                // changed.
                for (std::size_t c = 0; c < cols.size(); ++c)
                    if (result.columns[c].type == OraType::Unknown) result.columns[c].type = cols[c].type;
            }
            if (i > 0) {
                // setOps[i - 1] stands between core i - 1 and core i, so there must be one
                // operator fewer than cores. MINUS is spelled EXCEPT in SQLite; the other
                // operators go through as written.
                QString op = sel.setOps[i - 1];
                if (op == u"MINUS") op = QStringLiteral("EXCEPT");
                parts << op;
            }
            parts << coreSql;
        }
        result.sql = parts.join(QLatin1Char(' '));
        if (sel.cores.size() > 1 && !sel.orderBy.empty()) {
            // A compound orders by its result columns, by name or position.
            QStringList terms;
            for (const OrderItem &oi : sel.orderBy) {
                QString term;
                if (oi.expr->kind == Node::Number) term = oi.expr->text;
                else if (oi.expr->kind == Node::Column) {
                    // Only the last part of the name is compared, so a qualifier in front of it is
                    // ignored. The name must be one of the first core's column names, since those
                    // name the compound's result.
                    const QString name = oi.expr->parts.back().name;
                    bool found = false;
                    for (const Column &c : result.columns) found |= c.name == name;
                    if (!found) throw EDatabaseError(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name), 904);
                    term = quoted(name);
                } else {
                    throw EDatabaseError(QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"), 1785);
                }
                terms << term + orderSuffix(oi);
            }
            result.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        return result;
    }

    static QString orderSuffix(const OrderItem &oi)
    {
        // Oracle sorts NULLs as the greatest value: last ascending, first descending.
        QString s = oi.desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        // oi.nulls is 1 for NULLS FIRST, 2 for NULLS LAST and 0 when the statement says nothing.
        // SQLite treats NULL as the smallest value, the opposite of Oracle, so the placement is
        // written out each time. A plain ORDER BY x becomes x ASC NULLS LAST.
        const int nulls = oi.nulls ? oi.nulls : (oi.desc ? 1 : 2);
        s += nulls == 1 ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        return s;
    }

    // Renders one SELECT block and fills outCols with its result columns. All sources must be in
    // the scope before any expression is rendered, because names resolve against it. orderBy is
    // null when the caller places the clause itself.
    QString core(const SelectCore &c, const Scope *parent, std::vector<Column> &outCols, const std::vector<OrderItem> *orderBy)
    {
        Scope scope;
        scope.parent = parent;
        QStringList fromSql;   // per source, "table AS alias" or "(sub) AS alias"
        for (const TableRef &tr : c.from) {
            Source src;
            if (tr.sub) {
                // An inline view gets the outer parent and not this block's scope, so it cannot
                // refer to the tables listed beside it.
                SelectResult sub = select(*tr.sub, parent);
                src.columns = sub.columns;
                // An unnamed view still needs a name to qualify its columns in the emitted text.
                // The counter is never reset within a Translator, so nested and neighbouring views
                // get different names: __v1, __v2 and so on.
                src.alias = tr.hasAlias ? tr.alias.name : QStringLiteral("__v%1").arg(++m_viewCounter);
                src.sqlAlias = quoted(src.alias);
                fromSql << QLatin1Char('(') + sub.sql + QStringLiteral(") AS ") + src.sqlAlias;
            } else {
                const TableInfo info = table(tr.name);
                src.isTable = true;
                src.tableName = tr.name.back().name;
                src.alias = tr.hasAlias ? tr.alias.name : tr.name.back().name;
                src.sqlAlias = quoted(src.alias);
                for (const auto &col : info.columns) src.columns.push_back(Column{col.first, col.second});
                fromSql << quoted(info.sqliteName) + QStringLiteral(" AS ") + src.sqlAlias;
            }
            scope.sources.push_back(std::move(src));
        }

        QString whereClause;
        // FROM and WHERE are built together, since a condition marked with (+) may end up in
        // either of them.
        QString fromClause = joinClause(c, scope, fromSql, whereClause);

        // select list
        QStringList items;
        for (const SelectItem &it : c.items) {
            if (it.star) {
                // A qualified star may name the alias or the table itself. Columns are written out
                // one by one in FROM order, so the result does not depend on the order in which
                // joinClause() places the tables. If no source matches, the statement fails
                // instead of selecting nothing.
                bool any = false;
                for (const Source &s : scope.sources) {
                    if (!it.starQualifier.empty() && !(it.starQualifier.back().name == s.alias ||
                                                      (s.isTable && it.starQualifier.back().name == s.tableName)))
                        continue;
                    any = true;
                    for (const Column &col : s.columns) {
                        items << s.sqlAlias + QLatin1Char('.') + quoted(col.name) + QStringLiteral(" AS ") + quoted(col.name);
                        outCols.push_back(col);
                    }
                }
                if (!any) invalidIdentifier(it.starQualifier.empty() ? QStringLiteral("*") : it.starQualifier.back().name);
                continue;
            }
            // The result name is the alias, else the column's own name without its qualifier, else
            // the squeezed source text. It is always emitted as AS "name", so that an ORDER BY or
            // an enclosing query can refer to it by the name in outCols.
            Expr e = expr(*it.expr, scope);
            QString name;
            if (it.hasAlias) name = it.alias.name;
            else if (it.expr->kind == Node::Column) name = it.expr->parts.back().name;
            else name = expressionColumnName(it.sourceText);
            items << e.sql + QStringLiteral(" AS ") + quoted(name);
            outCols.push_back(Column{name, e.type});
        }

        QString sql = QStringLiteral("SELECT ");
        if (c.distinct) sql += QStringLiteral("DISTINCT ");
        sql += items.join(QStringLiteral(", "));
        sql += QStringLiteral(" FROM ") + fromClause;
        if (!whereClause.isEmpty()) sql += QStringLiteral(" WHERE ") + whereClause;
        if (!c.groupBy.empty()) {
            QStringList g;
            // scope.outputs is still null at this point, so a select-list alias is not found in
            // GROUP BY or HAVING and gives ORA-00904, as long as no source has a column of that
            // name.
            for (const NodeP &n : c.groupBy) g << expr(*n, scope).sql;
            sql += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
        }
        if (c.having) sql += QStringLiteral(" HAVING ") + expr(*c.having, scope).sql;
        if (orderBy && !orderBy->empty()) {
            // From here on column() may also fall back to the select-list names. It has to come
            // after the items are complete and after GROUP BY and HAVING, which must not see them.
            scope.outputs = &outCols;
            QStringList terms;
            for (const OrderItem &oi : *orderBy) {
                const Node &n = *oi.expr;
                QString term;
                // A number is a column position and goes out as it is. A lone name prefers the
                // result column over a source column of the same name. Inside a larger expression
                // the preference is reversed, since column() looks at the sources first and at the
                // outputs last.
                if (n.kind == Node::Number) term = n.text;
                else if (n.kind == Node::Column && n.parts.size() == 1 && hasOutput(outCols, n.parts[0].name))
                    term = quoted(n.parts[0].name);
                else term = expr(n, scope).sql;
                terms << term + orderSuffix(oi);
            }
            sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        return sql;
    }

    static bool hasOutput(const std::vector<Column> &cols, const QString &name)
    {
        for (const Column &c : cols)
            if (c.name == name) return true;
        return false;
    }

    // Builds the FROM clause. Conditions written with "(+)" make their table the
    // optional side of a LEFT JOIN; the other conditions stay in WHERE and filter
    // after the joins, as in Oracle. An optional table that a WHERE condition
    // rejects when null (a plain comparison on one of its columns) cannot produce
    // null-extended rows, so it joins as an inner table and keeps the planner free.
    QString joinClause(const SelectCore &c, const Scope &scope, const QStringList &fromSql, QString &whereOut)
    {
        const std::size_t n = scope.sources.size();
        bool ansi = false;
        // One explicit JOIN anywhere in the list switches the whole clause to the ANSI branch,
        // which keeps the written order and accepts no (+) marks.
        for (const TableRef &tr : c.from) ansi |= tr.join != TableRef::Comma;

        std::vector<const Node *> conjuncts;
        if (c.where) collectConjuncts(*c.where, conjuncts);

        // conditions per optional source
        std::vector<std::vector<const Node *>> onConds(n);
        // deps[i] holds the other sources that the ON condition of source i refers to; they must
        // be placed before it. With a as source 0 and b as source 1, a.id = b.id(+) AND b.x(+) = 1
        // puts both conditions into onConds[1] and makes deps[1] equal to {0}.
        std::vector<QSet<int>> deps(n);
        std::vector<const Node *> filters;
        for (const Node *cj : conjuncts) {
            QSet<int> marked, referenced;
            collectSources(*cj, scope, marked, referenced, true);
            if (marked.isEmpty()) { filters.push_back(cj); continue; }
            if (ansi) throw EDatabaseError(QStringLiteral("ORA-25156: old style outer join (+) cannot be used with ANSI joins"), 25156);
            if (marked.size() > 1) throw EDatabaseError(QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"), 1468);
            const int t = *marked.begin();
            onConds[static_cast<std::size_t>(t)].push_back(cj);
            // A table's own columns are no dependency. If left in, the table would wait for itself
            // and never be placed.
            referenced.remove(t);
            deps[static_cast<std::size_t>(t)].unite(referenced);
        }
        std::vector<bool> optional(n, false);
        // One marked condition is enough to make a table optional.
        for (std::size_t i = 0; i < n; ++i) optional[i] = !onConds[i].empty();
        // promote null-rejected optional tables
        for (std::size_t i = 0; i < n; ++i) {
            if (!optional[i]) continue;
            // For a, b with a.id = b.id(+) AND b.x = 5, a row where b is missing has b.x NULL and
            // WHERE drops it. The table b then becomes a required one and its marked conditions
            // move to the filters. They take part in the check for the sources that follow in this
            // pass.
            for (const Node *f : filters) {
                if (rejectsNull(*f, scope.sources[i].alias, scope)) { optional[i] = false; break; }
            }
            if (!optional[i]) {
                for (const Node *cj : onConds[i]) filters.push_back(cj);
                onConds[i].clear();
            }
        }
        // Lets expr() accept columns marked with (+) while the conditions are rendered; elsewhere
        // a mark raises ORA-01705. The old value is put back because a condition may contain a
        // subselect that runs through here itself.
        const bool savedStrip = m_stripMarks;
        m_stripMarks = true;
        QString sql;
        if (ansi) {
            for (std::size_t i = 0; i < n; ++i) {
                const TableRef &tr = c.from[i];
                // The first source has no join keyword in front of it, and its join field is not
                // used here.
                if (i == 0) { sql = fromSql[0]; continue; }
                switch (tr.join) {
                case TableRef::Comma: sql += QStringLiteral(", "); break;
                case TableRef::Inner: sql += QStringLiteral(" JOIN "); break;
                case TableRef::Left: sql += QStringLiteral(" LEFT JOIN "); break;
                case TableRef::Right: throw EDatabaseError(QStringLiteral("ORA-00900: RIGHT JOIN is not supported"), 900);
                case TableRef::Full: throw EDatabaseError(QStringLiteral("ORA-00900: FULL JOIN is not supported"), 900);
                case TableRef::Cross: sql += QStringLiteral(" CROSS JOIN "); break;
                }
                sql += fromSql[static_cast<int>(i)];
                if (tr.on) sql += QStringLiteral(" ON ") + expr(*tr.on, scope).sql;
            }
        } else {
            QStringList required;
            std::vector<bool> placed(n, false);
            QSet<int> placedSet;
            for (std::size_t i = 0; i < n; ++i) {
                // Required tables come first, even those written after an optional one, so that a
                // LEFT JOIN can refer to any of them in its ON condition.
                if (!optional[i]) { required << fromSql[static_cast<int>(i)]; placed[i] = true; placedSet.insert(static_cast<int>(i)); }
            }
            // When every table is optional there is nothing to start from, as with a.x(+) = b.x
            // AND b.y(+) = a.y.
            if (required.isEmpty()) throw EDatabaseError(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"), 1416);
            sql = required.join(QStringLiteral(", "));
            // Places optional tables in dependency order, pass by pass. Take sources a, c, b where
            // c depends on b and b depends on a. The first pass skips c and places b, the second
            // places c, and the third finds nothing pending and stops.
            for (;;) {
                bool progress = false, pending = false;
                for (std::size_t i = 0; i < n; ++i) {
                    if (placed[i]) continue;
                    pending = true;
                    bool ready = true;
                    for (int d : deps[i]) ready &= placedSet.contains(d);
                    if (!ready) continue;
                    QStringList on;
                    for (const Node *cj : onConds[i]) on << expr(*cj, scope).sql;
                    sql += QStringLiteral(" LEFT JOIN ") + fromSql[static_cast<int>(i)] + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
                    placed[i] = true;
                    placedSet.insert(static_cast<int>(i));
                    progress = true;
                }
                if (!pending) break;
                // Tables are left over but none of them can be placed, so they wait for each other
                // in a circle. Without this check the loop would not end.
                if (!progress) throw EDatabaseError(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"), 1416);
            }
        }
        QStringList where;
        // The filters go to WHERE, after the joins. Conditions moved here from promoted tables
        // have lost their meaning as outer joins and act as plain join conditions.
        for (const Node *f : filters) where << expr(*f, scope).sql;
        m_stripMarks = savedStrip;
        whereOut = where.join(QStringLiteral(" AND "));
        return sql;
    }

    // Splits a condition at its ANDs, however deeply nested, so that each part can be placed on
    // its own. An OR stays in one piece. The result points into the statement tree, which must
    // stay alive and unchanged.
    static void collectConjuncts(const Node &n, std::vector<const Node *> &out)
    {
        if (n.kind == Node::And) {
            for (const NodeP &a : n.args) collectConjuncts(*a, out);
        } else {
            out.push_back(&n);
        }
    }

    // Finds the source of this block that a column belongs to; an unqualified name goes to the
    // first source that has it. The answer is -1 for names of an outer query or unknown names, so
    // these create no join dependency and any error is left to column().
    int sourceIndex(const Node &col, const Scope &scope) const
    {
        if (col.parts.size() == 2) {
            for (std::size_t i = 0; i < scope.sources.size(); ++i) {
                const Source &s = scope.sources[i];
                if ((s.alias == col.parts[0].name || (s.isTable && s.tableName == col.parts[0].name)) && s.find(col.parts[1].name))
                    return static_cast<int>(i);
            }
            return -1;
        }
        if (col.parts.size() == 1) {
            for (std::size_t i = 0; i < scope.sources.size(); ++i)
                if (scope.sources[i].find(col.parts[0].name)) return static_cast<int>(i);
        }
        return -1;
    }

    // Gathers the sources a condition mentions and those it marks with (+). It walks args and
    // partitionBy but does not enter a subselect, so the columns used there do not count.
    void collectSources(const Node &n, const Scope &scope, QSet<int> &marked, QSet<int> &referenced, bool topConjunct) const
    {
        if (n.kind == Node::Column) {
            const int i = sourceIndex(n, scope);
            if (i >= 0) {
                referenced.insert(i);
                if (n.outerMark) marked.insert(i);
            }
            return;
        }
        if (!topConjunct && n.kind == Node::Or) {
            // Marks below a nested OR are collected apart from the others so that they can be
            // refused. Plain references still count towards the caller's set.
            QSet<int> m2;
            for (const NodeP &a : n.args) collectSources(*a, scope, m2, referenced, false);
            if (!m2.isEmpty()) throw EDatabaseError(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"), 1719);
            return;
        }
        for (const NodeP &a : n.args) collectSources(*a, scope, marked, referenced, false);
        for (const NodeP &a : n.partitionBy) collectSources(*a, scope, marked, referenced, false);
    }

    // Tells whether a WHERE condition cannot hold for a row in which the table is all NULL. Only
    // bare columns count: b.x = 0 fails on NULL, but NVL(b.x, 0) = 0 may hold, since the function
    // can turn NULL into a value. A false answer is the cautious one, as the table then simply
    // stays a LEFT JOIN.
    static bool rejectsNull(const Node &f, const QString &alias, const Scope &scope)
    {
        switch (f.kind) {
        case Node::Compare:
        case Node::Like:
        case Node::Between:
        case Node::InList:
        case Node::InSelect:
            for (const NodeP &a : f.args)
                if (isBareColumnOf(*a, alias, scope)) return !f.negated || f.kind == Node::Compare;
            return false;
        case Node::IsNull:
            // b.x IS NOT NULL drops the null-extended rows, whereas b.x IS NULL is the usual way
            // to look for them and must keep the LEFT JOIN.
            return f.negated && isBareColumnOf(*f.args[0], alias, scope);
        default:
            return false;
        }
    }

    // ---------------- expressions ----------------
    Expr column(const Node &n, const Scope &scope)
    {
        // Resolves a name in a fixed order: SYSDATE and USER, then package functions called
        // without parentheses, then the scopes from the innermost outwards. Within a scope the
        // sources come before the select-list names. Names that match nothing end in ORA-00904.
        const auto &parts = n.parts;
        // A quoted "USER" is an ordinary column name and skips this step.
        if (parts.size() == 1 && !parts[0].quoted) {
            const QString &w = parts[0].name;
            if (w == u"SYSDATE") return {QStringLiteral("ora_sysdate()"), OraType::Date};
            if (w == u"USER") return {QStringLiteral("ora_user()"), OraType::Text};
        }
        // schema.package.function without arguments
        if (parts.size() == 3 || (parts.size() == 2 && !resolvesAlias(parts[0].name, scope))) {
            QStringList names;
            for (const Ident &p : parts) names << p.name;
            const QString fn = names.join(QLatin1Char('.'));
            if (isPackageFunction(fn)) {
                // Builds a call node without arguments, so that the bare name and the written call
                // take the same path through function().
                Node call(Node::Function);
                call.text = fn;
                return function(call, scope);
            }
        }
        // The innermost match wins, so a subquery's own column hides one of the same name in the
        // outer query.
        for (const Scope *s = &scope; s; s = s->parent) {
            if (parts.size() == 1) {
                for (const Source &src : s->sources) {
                    if (const Column *c = src.find(parts[0].name))
                        return {src.sqlAlias + QLatin1Char('.') + quoted(c->name), c->type};
                }
                // A real column called ROWID has already been taken above. Without a qualifier the
                // pseudo-column is accepted only when the block has a single source and that
                // source is a table, since otherwise the row would be ambiguous or missing.
                if (parts[0].name == u"ROWID" && s->sources.size() == 1 && s->sources[0].isTable)
                    return {QStringLiteral("CAST(") + s->sources[0].sqlAlias + QStringLiteral(".rowid AS TEXT)"), OraType::Text};
            } else if (parts.size() == 2) {
                for (const Source &src : s->sources) {
                    if (src.alias == parts[0].name || (src.isTable && src.tableName == parts[0].name)) {
                        if (const Column *c = src.find(parts[1].name))
                            return {src.sqlAlias + QLatin1Char('.') + quoted(c->name), c->type};
                        if (parts[1].name == u"ROWID" && src.isTable)
                            return {QStringLiteral("CAST(") + src.sqlAlias + QStringLiteral(".rowid AS TEXT)"), OraType::Text};
                        // Once the qualifier has matched a source, a missing column is an error at
                        // once. Outer scopes are not searched for another source with that name.
                        invalidIdentifier(parts[0].name + QLatin1Char('.') + parts[1].name);
                    }
                }
            }
            if (s->outputs && parts.size() == 1) {
                for (const Column &c : *s->outputs)
                    if (c.name == parts[0].name) return {quoted(c.name), c.type};
            }
        }
        QStringList names;
        for (const Ident &p : parts) names << p.name;
        invalidIdentifier(names.join(QLatin1Char('.')));
    }

    // Looks through all enclosing scopes, so that the alias of an outer query also keeps its
    // two-part names from being read as a function.
    static bool resolvesAlias(const QString &name, const Scope &scope)
    {
        for (const Scope *s = &scope; s; s = s->parent)
            for (const Source &src : s->sources)
                if (src.alias == name || (src.isTable && src.tableName == name)) return true;
        return false;
    }

    // Text goes through ora_to_number. Any other type that is not a number, including the Unknown
    // of a parameter, goes through ora_num, as its kind is settled only when the statement runs.
    static QString toNumber(const Expr &e)
    {
        if (e.type == OraType::Number) return e.sql;
        if (e.type == OraType::Text || e.type == OraType::Clob) return QStringLiteral("ora_to_number(") + e.sql + QLatin1Char(')');
        return QStringLiteral("ora_num(") + e.sql + QLatin1Char(')');
    }
    static QString toText(const Expr &e)
    {
        if (e.type == OraType::Text || e.type == OraType::Clob) return e.sql;
        return QStringLiteral("ora_to_char(") + e.sql + QLatin1Char(')');
    }
    static QString toDate(const Expr &e)
    {
        if (e.type == OraType::Date) return e.sql;
        return QStringLiteral("ora_date(") + e.sql + QLatin1Char(')');
    }
    // Converts an expression for a place that wants the target type. For a number, '5' becomes
    // ora_to_number('5') and a parameter becomes ora_num(?1). For text the parameter stays ?1. A
    // literal NULL fits any type and is left bare, and the targets Unknown, Clob and Blob change
    // nothing.
    static QString coerce(const Expr &e, OraType target)
    {
        if (e.sql == u"NULL") return e.sql;
        switch (target) {
        case OraType::Number: return toNumber(e);
        case OraType::Text: return e.type == OraType::Unknown ? e.sql : toText(e);
        case OraType::Date: return toDate(e);
        default: return e.sql;
        }
    }

    // Brings the two sides of a comparison to one type, as Oracle converts
    // text to number or date when the other side is one.
    static std::pair<QString, QString> comparable(const Expr &a, const Expr &b)
    {
        // The order of these tests is the rule: number wins over everything else, then date.
        // Comparing a number column n with '5' converts the text and gives n = ora_to_number('5'),
        // not a text comparison. Text against a parameter has no number or date side and stays as
        // it is.
        if (a.type == b.type) return {a.sql, b.sql};
        if (a.type == OraType::Number) return {a.sql, toNumber(b)};
        if (b.type == OraType::Number) return {toNumber(a), b.sql};
        if (a.type == OraType::Date) return {a.sql, toDate(b)};
        if (b.type == OraType::Date) return {toDate(a), b.sql};
        return {a.sql, b.sql};
    }

    // Renders any expression node. Compound results come back in parentheses, so the tree's
    // grouping holds whatever precedence SQLite gives its operators. Conditions are typed Number.
    // Operands are rendered in separate steps from left to right, which keeps the numbering of
    // parameters predictable.
    Expr expr(const Node &n, const Scope &scope)
    {
        switch (n.kind) {
        case Node::Number: return {n.text, OraType::Number};
        case Node::String: return {stringLiteral(n.text), OraType::Text};
        case Node::Null: return {QStringLiteral("NULL"), OraType::Unknown};
        case Node::Param: return {param(n.text), OraType::Unknown};
        case Node::Column:
            if (n.outerMark && !m_stripMarks)
                throw EDatabaseError(QStringLiteral("ORA-01705: an outer join cannot be specified on a correlation column"), 1705);
            return column(n, scope);
        case Node::Star: invalidIdentifier(QStringLiteral("*"));
        case Node::Unary: {
            Expr a = expr(*n.args[0], scope);
            if (n.text == u"NOT") return {QStringLiteral("(NOT ") + a.sql + QLatin1Char(')'), OraType::Number};
            if (n.text == u"+") return a;
            // The parentheses also keep nested signs apart: minus minus 5 becomes (-(-5)), where a
            // bare -- would start a SQL comment. An operand not known to be a number is subtracted
            // from 0 by ora_sub instead.
            if (a.type == OraType::Number) return {QStringLiteral("(-") + a.sql + QLatin1Char(')'), OraType::Number};
            return {QStringLiteral("ora_sub(0, ") + a.sql + QLatin1Char(')'), OraType::Number};
        }
        case Node::Binary: return binary(n, scope);
        case Node::Compare: {
            Expr a = expr(*n.args[0], scope), b = expr(*n.args[1], scope);
            auto [x, y] = comparable(a, b);
            return {QLatin1Char('(') + x + QLatin1Char(' ') + n.text + QLatin1Char(' ') + y + QLatin1Char(')'), OraType::Number};
        }
        case Node::And:
        case Node::Or: {
            Expr a = expr(*n.args[0], scope), b = expr(*n.args[1], scope);
            return {QLatin1Char('(') + a.sql + (n.kind == Node::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + b.sql + QLatin1Char(')'), OraType::Number};
        }
        case Node::IsNull: {
            Expr a = expr(*n.args[0], scope);
            return {QLatin1Char('(') + a.sql + (n.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")), OraType::Number};
        }
        case Node::Like: {
            Expr a = expr(*n.args[0], scope), p = expr(*n.args[1], scope);
            // LIKE works on text, so both sides are brought to it: a number column n gives
            // ora_to_char(n) LIKE ... A third argument, if there is one, is the escape character.
            QString s = QLatin1Char('(') + toText(a) + (n.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + toText(p);
            if (n.args.size() > 2) s += QStringLiteral(" ESCAPE ") + toText(expr(*n.args[2], scope));
            return {s + QLatin1Char(')'), OraType::Number};
        }
        case Node::Between: {
            Expr a = expr(*n.args[0], scope), lo = expr(*n.args[1], scope), hi = expr(*n.args[2], scope);
            // The tested value decides the type, then the lower bound, then the upper one. In :D
            // BETWEEN d1 AND d2 with date columns the parameter has no type, so d1 sets it and the
            // parameter becomes ora_date(?1).
            OraType t = a.type != OraType::Unknown ? a.type : (lo.type != OraType::Unknown ? lo.type : hi.type);
            const QString as = a.type == t ? a.sql : coerce(a, t);
            return {QLatin1Char('(') + as + (n.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
                        coerce(lo, t) + QStringLiteral(" AND ") + coerce(hi, t) + QLatin1Char(')'), OraType::Number};
        }
        case Node::InList: {
            Expr a = expr(*n.args[0], scope);
            std::vector<Expr> items;
            // args[0] is the tested value and the rest is the list. A typed value converts the
            // list, so n IN ('1', :P) on a number column becomes n IN (ora_to_number('1'),
            // ora_num(?1)). An untyped value takes the type of the first list item that has one.
            OraType t = a.type;
            for (std::size_t i = 1; i < n.args.size(); ++i) {
                items.push_back(expr(*n.args[i], scope));
                if (t == OraType::Unknown) t = items.back().type;
            }
            QStringList list;
            for (const Expr &e : items) list << coerce(e, t);
            return {QLatin1Char('(') + coerce(a, t) + (n.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + list.join(QStringLiteral(", ")) + QStringLiteral("))"), OraType::Number};
        }
        case Node::InSelect: {
            Expr a = expr(*n.args[0], scope);
            SelectResult sub = select(*n.sub, &scope);
            const OraType t = sub.columns.empty() ? OraType::Unknown : sub.columns[0].type;
            // The subselect is already finished text, so only the left side can be adapted. That
            // happens when the left side has no type yet, or when it is text and the subselect
            // yields numbers.
            const QString left = (a.type == OraType::Unknown || (t == OraType::Number && a.type == OraType::Text)) ? coerce(a, t) : a.sql;
            return {QLatin1Char('(') + left + (n.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + sub.sql + QStringLiteral("))"), OraType::Number};
        }
        case Node::Exists: {
            SelectResult sub = select(*n.sub, &scope);
            return {(n.negated ? QStringLiteral("(NOT EXISTS (") : QStringLiteral("(EXISTS (")) + sub.sql + QStringLiteral("))"), OraType::Number};
        }
        case Node::ScalarSelect: {
            SelectResult sub = select(*n.sub, &scope);
            // Exactly one column is needed, because its type becomes the type of the whole
            // expression.
            if (sub.columns.size() != 1) throw EDatabaseError(QStringLiteral("ORA-00913: too many values"), 913);
            return {QLatin1Char('(') + sub.sql + QLatin1Char(')'), sub.columns[0].type};
        }
        case Node::Function: return function(n, scope);
        case Node::Case: return caseExpr(n, scope);
        }
        throw EDatabaseError(QStringLiteral("ORA-00936: missing expression"), 936);
    }

    Expr binary(const Node &n, const Scope &scope)
    {
        if (n.text == u"||") {
            std::vector<const Node *> operands;
            // A chain such as a || b || c becomes a single ora_concat(a, b, c) call instead of
            // nested ones. The operands are passed on without conversion.
            flattenConcat(n, operands);
            QStringList args;
            for (const Node *o : operands) args << expr(*o, scope).sql;
            return {QStringLiteral("ora_concat(") + args.join(QStringLiteral(", ")) + QLatin1Char(')'), OraType::Text};
        }
        Expr a = expr(*n.args[0], scope), b = expr(*n.args[1], scope);
        // SQLite's own operators are used only when both sides are known numbers. A date or an
        // untyped operand goes to the ora_ functions.
        const bool numbers = a.type == OraType::Number && b.type == OraType::Number;
        if (n.text == u"+" || n.text == u"-") {
            if (numbers) return {QLatin1Char('(') + a.sql + QLatin1Char(' ') + n.text + QLatin1Char(' ') + b.sql + QLatin1Char(')'), OraType::Number};
            OraType t = OraType::Unknown;
            // The result type follows Oracle's date arithmetic: date minus date is a number of
            // days, and a date with anything else stays a date, so d + 1 becomes ora_add(d, 1) of
            // type Date. With no date the result is a number if both types are known. Otherwise it
            // stays Unknown, and later conversions are left to run time.
            if (a.type == OraType::Date && b.type == OraType::Date) t = n.text == u"-" ? OraType::Number : OraType::Unknown;
            else if (a.type == OraType::Date || b.type == OraType::Date) t = OraType::Date;
            else if (a.type != OraType::Unknown && b.type != OraType::Unknown) t = OraType::Number;
            return {(n.text == u"+" ? QStringLiteral("ora_add(") : QStringLiteral("ora_sub(")) + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')'), t};
        }
        if (n.text == u"*") {
            if (numbers) return {QLatin1Char('(') + a.sql + QStringLiteral(" * ") + b.sql + QLatin1Char(')'), OraType::Number};
            return {QStringLiteral("(") + toNumber(a) + QStringLiteral(" * ") + toNumber(b) + QLatin1Char(')'), OraType::Number};
        }
        // "/" is never integer division in Oracle; a zero divisor is an error.
        return {QStringLiteral("ora_div(") + toNumber(a) + QStringLiteral(", ") + toNumber(b) + QLatin1Char(')'), OraType::Number};
    }

    static void flattenConcat(const Node &n, std::vector<const Node *> &out)
    {
        if (n.kind == Node::Binary && n.text == u"||") {
            flattenConcat(*n.args[0], out);
            flattenConcat(*n.args[1], out);
        } else {
            out.push_back(&n);
        }
    }

    // Gives Unknown for an empty list as well as for one in which no type is known.
    static OraType firstKnown(const std::vector<Expr> &v)
    {
        for (const Expr &e : v)
            if (e.type != OraType::Unknown) return e.type;
        return OraType::Unknown;
    }

    // Expects args in the order [operand], when, then, when, then, ..., [else]. All results are
    // brought to one type, that of the first result whose type is known.
    Expr caseExpr(const Node &n, const Scope &scope)
    {
        std::size_t i = 0;
        Expr operand;
        if (n.hasOperand) operand = expr(*n.args[i++], scope);
        std::vector<Expr> whens, thens;
        // Leaves the ELSE value out of the pairs. For CASE x WHEN 1 THEN 'a' ELSE 'b' END there
        // are 4 arguments, so pairsEnd is 3. The loop starts at 1 after the operand, reads the
        // pair at 1 and 2, and stops at 3.
        const std::size_t pairsEnd = n.args.size() - (n.hasElse ? 1 : 0);
        for (; i + 1 < pairsEnd + 1 && i < pairsEnd; i += 2) {
            whens.push_back(expr(*n.args[i], scope));
            thens.push_back(expr(*n.args[i + 1], scope));
        }
        Expr elseExpr;
        if (n.hasElse) { elseExpr = expr(*n.args.back(), scope); }
        std::vector<Expr> results = thens;
        if (n.hasElse) results.push_back(elseExpr);
        const OraType rt = results.empty() ? OraType::Unknown : results[0].type != OraType::Unknown ? results[0].type : firstKnown(results);
        QString sql = QStringLiteral("(CASE");
        // The comparison type matters only when there is an operand. Without one the WHEN parts
        // are complete conditions and are emitted unchanged.
        OraType ct = operand.type != OraType::Unknown ? operand.type : firstKnown(whens);
        if (n.hasOperand) sql += QLatin1Char(' ') + coerce(operand, ct);
        for (std::size_t k = 0; k < whens.size(); ++k) {
            sql += QStringLiteral(" WHEN ") + (n.hasOperand ? coerce(whens[k], ct) : whens[k].sql) +
                   QStringLiteral(" THEN ") + coerce(thens[k], rt);
        }
        if (n.hasElse) sql += QStringLiteral(" ELSE ") + coerce(elseExpr, rt);
        sql += QStringLiteral(" END)");
        return {sql, rt};
    }

    // DECODE(e, s1, r1, ..., [default]): NULL matches NULL; e and the searches are
    // compared in the type of the first search, results take the first result's type.
    Expr decode(const Node &n, const Scope &scope)
    {
        if (n.args.size() < 3) throw EDatabaseError(QStringLiteral("ORA-00938: not enough arguments for function"), 938);
        Expr e = expr(*n.args[0], scope);
        std::vector<Expr> searches, results;
        std::size_t i = 1;
        // Arguments are read in pairs after the first, and one left over is the default. DECODE(x,
        // 1, 'A', 'B') has 4 arguments: the pair at 1 and 2 is taken, i becomes 3 and 'B' is the
        // default.
        for (; i + 1 < n.args.size(); i += 2) {
            searches.push_back(expr(*n.args[i], scope));
            results.push_back(expr(*n.args[i + 1], scope));
        }
        std::optional<Expr> def;
        if (i < n.args.size()) def = expr(*n.args[i], scope);
        OraType st = searches[0].type != OraType::Unknown ? searches[0].type : OraType::Unknown;
        if (st == OraType::Unknown && searches[0].sql != u"NULL") st = e.type;
        if (st == OraType::Unknown) st = e.type;
        std::vector<Expr> all = results;
        if (def) all.push_back(*def);
        OraType rt = OraType::Unknown;
        // Only literal NULLs are passed over. The first other result sets the type even if that is
        // Unknown, as for a parameter, and then coerce() leaves the remaining results alone.
        for (const Expr &r : all) {
            if (r.sql == u"NULL") continue;
            rt = r.type;
            break;
        }
        // The tested expression is written again in every WHEN. Its parameters can be repeated
        // like this because placeholders carry explicit numbers, so no further values have to be
        // bound.
        const QString es = coerce(e, st);
        QString sql = QStringLiteral("(CASE");
        for (std::size_t k = 0; k < searches.size(); ++k) {
            // The simple CASE form cannot be used, as it compares with = and NULL would match
            // nothing. IS also covers a search value that turns out to be NULL only at run time,
            // such as a parameter.
            if (searches[k].sql == u"NULL") sql += QStringLiteral(" WHEN ") + es + QStringLiteral(" IS NULL");
            else sql += QStringLiteral(" WHEN ") + es + QStringLiteral(" IS ") + coerce(searches[k], st);
            sql += QStringLiteral(" THEN ") + coerce(results[k], rt);
        }
        if (def) sql += QStringLiteral(" ELSE ") + coerce(*def, rt);
        sql += QStringLiteral(" END)");
        return {sql, rt};
    }

    static bool isPackageFunction(const QString &fn)
    {
        return packageFunctions().contains(fn);
    }

    struct PackageFunction { const char *sqlName; OraType type; };
    // Keys are the full dotted names in upper case and are matched exactly against the call's
    // text. Each entry gives the function to call and its result type. The table is built once, on
    // first use.
    static const QHash<QString, PackageFunction> &packageFunctions()
    {
        static const QHash<QString, PackageFunction> fns = {
            {QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"), {"ora_get_empresa", OraType::Number}},
            {QStringLiteral("KORVA.PKG_ERRO.MENSAGEM_ERRO"), {"ora_mensagem_erro", OraType::Text}},
            {QStringLiteral("KORVA_PCP.PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE"), {"ora_formata_cod_rastreabilidade", OraType::Text}},
            {QStringLiteral("KORVA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE"), {"ora_reformata_cod_rastreabilidade", OraType::Text}},
        };
        return fns;
    }

    // Looks a call up as a package function, then as an aggregate, then among the functions that
    // need their own type rules, and last in the table of plain renames. A name found nowhere
    // gives ORA-00904.
    Expr function(const Node &n, const Scope &scope)
    {
        const QString &name = n.text;
        auto args = [&]() {
            std::vector<Expr> v;
            for (const NodeP &a : n.args) v.push_back(expr(*a, scope));
            return v;
        };
        auto call = [](const QString &fn, const std::vector<Expr> &v, OraType t) {
            QStringList s;
            for (const Expr &e : v) s << e.sql;
            return Expr{fn + QLatin1Char('(') + s.join(QStringLiteral(", ")) + QLatin1Char(')'), t};
        };
        // Called before args(), so a wrong argument count is reported before any argument is
        // translated.
        auto need = [&](std::size_t lo, std::size_t hi) {
            if (n.args.size() < lo) throw EDatabaseError(QStringLiteral("ORA-00938: not enough arguments for function"), 938);
            if (n.args.size() > hi) throw EDatabaseError(QStringLiteral("ORA-00939: too many arguments for function"), 939);
        };

        // Package functions are passed through without a check of the argument count.
        if (auto it = packageFunctions().constFind(name); it != packageFunctions().constEnd()) {
            return call(QString::fromLatin1(it->sqlName), args(), it->type);
        }
        if (name.contains(QLatin1Char('.'))) invalidIdentifier(name);

        // aggregates and windows
        static const QSet<QString> aggregates = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("MIN"),
                                                 QStringLiteral("MAX"), QStringLiteral("AVG")};
        // In SQLite min and max with several arguments are scalar functions, which Oracle's MIN
        // and MAX are not. Such a call is kept out of this branch and ends in ORA-00904 further
        // down.
        if (aggregates.contains(name) && !(n.args.size() > 1 && (name == u"MIN" || name == u"MAX"))) {
            QString sql = name + QLatin1Char('(');
            OraType t = OraType::Number;
            if (n.star) {
                if (name != u"COUNT") throw EDatabaseError(QStringLiteral("ORA-00936: missing expression"), 936);
                sql += QLatin1Char('*');
            } else {
                need(1, 1);
                Expr a = expr(*n.args[0], scope);
                if (n.distinct) sql += QStringLiteral("DISTINCT ");
                // SUM and AVG need numbers, so text arguments are converted. MIN and MAX keep the
                // argument and its type, so that MAX of a date column still counts as a date in
                // later comparisons. COUNT only needs to know whether a value is NULL.
                sql += (name == u"SUM" || name == u"AVG") ? toNumber(a) : a.sql;
                if (name == u"MIN" || name == u"MAX") t = a.type;
            }
            sql += QLatin1Char(')');
            if (n.hasOver) {
                QStringList part, ord;
                for (const NodeP &p : n.partitionBy) part << expr(*p, scope).sql;
                for (const OrderItem &oi : n.overOrder) ord << expr(*oi.expr, scope).sql + orderSuffix(oi);
                sql += QStringLiteral(" OVER (");
                if (!part.isEmpty()) sql += QStringLiteral("PARTITION BY ") + part.join(QStringLiteral(", "));
                if (!ord.isEmpty()) sql += (part.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("ORDER BY ") + ord.join(QStringLiteral(", "));
                sql += QLatin1Char(')');
            }
            return {sql, t};
        }
        // Only the aggregates above may carry an OVER clause; for any other function it would
        // otherwise be dropped unnoticed.
        if (n.hasOver) throw EDatabaseError(QStringLiteral("ORA-30484: missing window specification for this function"), 30484);

        if (name == u"DECODE") return decode(n, scope);
        if (name == u"NVL") {
            need(2, 2);
            std::vector<Expr> v = args();
            // The first argument sets the type, so NVL(n, '0') on a number column becomes
            // coalesce(n, ora_to_number('0')). If its type is not known, the second argument sets
            // it.
            const OraType t = v[0].type != OraType::Unknown ? v[0].type : v[1].type;
            return {QStringLiteral("coalesce(") + coerce(v[0], t) + QStringLiteral(", ") + coerce(v[1], t) + QLatin1Char(')'), t};
        }
        if (name == u"NVL2") {
            need(3, 3);
            std::vector<Expr> v = args();
            // The result type comes from the two possible results. The first argument is only
            // tested for NULL and is not converted.
            const OraType t = v[1].type != OraType::Unknown ? v[1].type : v[2].type;
            return {QStringLiteral("(CASE WHEN ") + v[0].sql + QStringLiteral(" IS NOT NULL THEN ") + coerce(v[1], t) +
                        QStringLiteral(" ELSE ") + coerce(v[2], t) + QStringLiteral(" END)"), t};
        }
        if (name == u"COALESCE") {
            need(1, 255);
            std::vector<Expr> v = args();
            const OraType t = firstKnown(v);
            QStringList s;
            for (const Expr &e : v) s << coerce(e, t);
            // SQLite's coalesce needs at least two arguments, so a single one is returned as it
            // is.
            if (s.size() == 1) return {s[0], t};
            return {QStringLiteral("coalesce(") + s.join(QStringLiteral(", ")) + QLatin1Char(')'), t};
        }
        if (name == u"GREATEST" || name == u"LEAST") {
            need(1, 255);
            std::vector<Expr> v = args();
            const OraType t = v[0].type;
            QStringList s;
            for (const Expr &e : v) s << coerce(e, t);
            // This case must not reach the call below: with one argument SQLite's max and min are
            // aggregates and would collapse the rows of the query.
            if (s.size() == 1) return {s[0], t};
            return {(name == u"GREATEST" ? QStringLiteral("max(") : QStringLiteral("min(")) + s.join(QStringLiteral(", ")) + QLatin1Char(')'), t};
        }
        if (name == u"TRUNC" || name == u"ROUND") {
            need(1, 2);
            std::vector<Expr> v = args();
            // These two work on dates and on numbers. A date stays a date, an untyped argument
            // stays Unknown, and everything else counts as a number, with text converted first.
            const OraType t = v[0].type == OraType::Date ? OraType::Date : (v[0].type == OraType::Unknown ? OraType::Unknown : OraType::Number);
            const QString fn = name == u"TRUNC" ? QStringLiteral("ora_trunc") : QStringLiteral("ora_round");
            QString sql = fn + QLatin1Char('(') + (v[0].type == OraType::Text ? toNumber(v[0]) : v[0].sql);
            if (v.size() > 1) sql += QStringLiteral(", ") + v[1].sql;
            return {sql + QLatin1Char(')'), t == OraType::Unknown && v[0].type == OraType::Text ? OraType::Number : t};
        }
        struct Simple { const char *sqlName; std::size_t lo, hi; OraType type; };
        // Functions that need only a new name, a range for the argument count and a result type.
        // Arguments are passed on unconverted, so each ora_ function has to cope with the types it
        // gets. A new entry also needs a function of that name on the connection.
        static const QHash<QString, Simple> simple = {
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
        if (auto it = simple.constFind(name); it != simple.constEnd()) {
            need(it->lo, it->hi);
            return call(QString::fromLatin1(it->sqlName), args(), it->type);
        }
        invalidIdentifier(name);
    }

    // ---------------- DML ----------------
    Translation insert(const Statement &st)
    {
        const TableInfo info = table(st.table);
        std::vector<std::pair<QString, OraType>> targets;
        // Without a column list the values go to all the table's columns, in the order in which
        // the catalog lists them.
        if (st.columns.empty()) {
            targets = info.columns;
        } else {
            for (const Ident &c : st.columns) {
                auto it = std::find_if(info.columns.begin(), info.columns.end(), [&](const auto &p) { return p.first == c.name; });
                if (it == info.columns.end()) invalidIdentifier(c.name);
                targets.push_back(*it);
            }
        }
        QStringList cols;
        for (const auto &t : targets) cols << quoted(t.first);
        Translation tr;
        tr.kind = Translation::Dml;
        Scope empty;
        if (st.select) {
            SelectResult sub = select(*st.select, nullptr);
            if (sub.columns.size() != targets.size())
                throw EDatabaseError(sub.columns.size() < targets.size() ? QStringLiteral("ORA-00947: not enough values") : QStringLiteral("ORA-00913: too many values"),
                                     sub.columns.size() < targets.size() ? 947 : 913);
            // The select's columns are taken by position (their names may repeat).
            QStringList conv, positions;
            // The select becomes a common table expression with its columns renamed by position,
            // so each can be converted to its target type. Two columns, the second a number filled
            // from text, give WITH __s(c1, c2) AS (...) SELECT __s.c1, ora_to_number(__s.c2) FROM
            // __s. Using the original names would be ambiguous if two of them were equal.
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const QString c = QStringLiteral("c%1").arg(i + 1);
                positions << c;
                conv << coerce(Expr{QStringLiteral("__s.") + c, sub.columns[i].type}, targets[i].second);
            }
            tr.sql = QStringLiteral("INSERT INTO ") + quoted(info.sqliteName) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                     QStringLiteral(") WITH __s(") + positions.join(QStringLiteral(", ")) + QStringLiteral(") AS (") + sub.sql +
                     QStringLiteral(") SELECT ") + conv.join(QStringLiteral(", ")) + QStringLiteral(" FROM __s");
        } else {
            if (st.values.size() != targets.size())
                throw EDatabaseError(st.values.size() < targets.size() ? QStringLiteral("ORA-00947: not enough values") : QStringLiteral("ORA-00913: too many values"),
                                     st.values.size() < targets.size() ? 947 : 913);
            QStringList vals;
            // VALUES are rendered in an empty scope, so a column name there fails with ORA-00904.
            // Subselects still work, as they bring sources of their own.
            for (std::size_t i = 0; i < targets.size(); ++i) vals << coerce(expr(*st.values[i], empty), targets[i].second);
            tr.sql = QStringLiteral("INSERT INTO ") + quoted(info.sqliteName) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                     QStringLiteral(") VALUES (") + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return tr;
    }

    // Gives UPDATE and DELETE a scope with the target table as its only source, so SET and WHERE
    // expressions, and subselects inside them, can name its columns by alias or by table name.
    Scope targetScope(const Statement &st, const TableInfo &info)
    {
        Scope scope;
        Source src;
        src.isTable = true;
        src.tableName = st.table.back().name;
        src.alias = st.hasAlias ? st.alias.name : st.table.back().name;
        src.sqlAlias = quoted(src.alias);
        for (const auto &c : info.columns) src.columns.push_back(Column{c.first, c.second});
        scope.sources.push_back(std::move(src));
        return scope;
    }

    Translation update(const Statement &st)
    {
        const TableInfo info = table(st.table);
        Scope scope = targetScope(st, info);
        QStringList sets;
        for (const auto &[col, value] : st.sets) {
            const Column *c = scope.sources[0].find(col.name);
            if (!c) invalidIdentifier(col.name);
            // The assigned column is written without a qualifier, as SQLite accepts only a bare
            // name there. The value is converted to the column's type and may use the row's
            // current columns.
            sets << quoted(c->name) + QStringLiteral(" = ") + coerce(expr(*value, scope), c->type);
        }
        Translation tr;
        tr.kind = Translation::Dml;
        tr.sql = QStringLiteral("UPDATE ") + quoted(info.sqliteName) + QStringLiteral(" AS ") + scope.sources[0].sqlAlias +
                 QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (st.where) tr.sql += QStringLiteral(" WHERE ") + expr(*st.where, scope).sql;
        return tr;
    }

    // With no WHERE condition the statement covers the whole table, as it does in Oracle.
    Translation remove(const Statement &st)
    {
        const TableInfo info = table(st.table);
        Scope scope = targetScope(st, info);
        Translation tr;
        tr.kind = Translation::Dml;
        tr.sql = QStringLiteral("DELETE FROM ") + quoted(info.sqliteName) + QStringLiteral(" AS ") + scope.sources[0].sqlAlias;
        if (st.where) tr.sql += QStringLiteral(" WHERE ") + expr(*st.where, scope).sql;
        return tr;
    }

    // Turns the arguments of a procedure call into a one-row query, so that SQLite evaluates them.
    // With arguments :P and 5 it gives SELECT ?1 AS "A1", 5 AS "A2". The scope is empty, so
    // arguments cannot name columns. The params are not copied here; the caller takes them from
    // the Translator.
    Translation callArguments(const Statement &st)
    {
        Translation tr;
        tr.kind = Translation::Query;
        Scope empty;
        QStringList items;
        int i = 0;
        for (const NodeP &v : st.values) {
            Expr e = expr(*v, empty);
            items << e.sql + QStringLiteral(" AS \"A%1\"").arg(++i);
            tr.columnTypes.push_back(e.type);
            tr.columnNames << QStringLiteral("A%1").arg(i);
        }
        tr.sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", "));
        return tr;
    }

private:
    const Catalog &m_catalog;
    int m_viewCounter = 0;
    // True only while joinClause() renders conditions, including any subselects inside them.
    bool m_stripMarks = false;
};

// True for a column that stands alone and belongs to the given source. A qualifier must equal the
// alias exactly. Without one, the first source that has the column decides, as in sourceIndex().
bool isBareColumnOf(const Node &n, const QString &alias, const Scope &scope)
{
    if (n.kind != Node::Column) return false;
    if (n.parts.size() == 2) return n.parts[0].name == alias;
    if (n.parts.size() == 1) {
        for (const Source &s : scope.sources) {
            if (s.find(n.parts[0].name)) return s.alias == alias;
        }
    }
    return false;
}

} // namespace

// Needs at least one name part. Two parts give the schema and table in lower case, so X.T becomes
// x__t, and anything before the last two is ignored. A single part gives only the table name,
// which leaves finding the schema to the catalog.
QString sqliteTableName(const std::vector<Ident> &name)
{
    if (name.size() == 1) {
        const QString t = name[0].name.toLower();
        return t;
    }
    return name[name.size() - 2].name.toLower() + QStringLiteral("__") + name.back().name.toLower();
}

// Compares prefixes, so lengths and precisions such as NUMBER(10,2) do not matter. CHAR is
// searched for anywhere in the text because it sits inside names like VARCHAR2 and NCHAR. A
// declaration that matches nothing is Unknown.
OraType typeFromDeclaration(const QString &declType)
{
    const QString t = declType.toUpper();
    if (t.startsWith(u"NUMBER") || t.startsWith(u"INT") || t.startsWith(u"FLOAT") || t.startsWith(u"DEC") ||
        t.startsWith(u"NUMERIC") || t.startsWith(u"REAL") || t.startsWith(u"DOUBLE") || t.startsWith(u"SMALLINT"))
        return OraType::Number;
    if (t.startsWith(u"DATE") || t.startsWith(u"TIMESTAMP")) return OraType::Date;
    if (t.startsWith(u"CLOB") || t.startsWith(u"NCLOB") || t.startsWith(u"LONG")) return OraType::Clob;
    if (t.startsWith(u"BLOB") || t.startsWith(u"RAW")) return OraType::Blob;
    if (t.contains(u"CHAR") || t.startsWith(u"TEXT")) return OraType::Text;
    return OraType::Unknown;
}

// Entry point for one parsed statement. It calls itself for the statements inside a block. Errors
// leave as EDatabaseError with an Oracle code, so no partial translation is returned.
Translation translate(const Statement &st, const Catalog &catalog)
{
    Translator t(catalog);
    Translation out;
    switch (st.kind) {
    case Statement::SelectStmt: {
        SelectResult r = t.select(*st.select, nullptr);
        out.kind = Translation::Query;
        out.sql = r.sql;
        for (const Column &c : r.columns) {
            out.columnNames << c.name;
            out.columnTypes.push_back(c.type);
        }
        break;
    }
    case Statement::Insert: out = t.insert(st); break;
    case Statement::Update: out = t.update(st); break;
    case Statement::Delete: out = t.remove(st); break;
    case Statement::Block:
        out.kind = Translation::Block;
        for (const Statement &s : st.body) {
            // NULL statements produce no step, so a block that holds nothing else has an empty
            // step list.
            if (s.kind == Statement::NullStmt) continue;
            Translation::Step step;
            if (s.kind == Statement::Call) {
                step.procedure = s.procedure;
                // Each step gets its own Translator, so its parameters start again at ?1 and its
                // params list names only what that step uses. Bind values step by step, not once
                // for the block.
                Translator argT(catalog);
                Translation args = argT.callArguments(s);
                args.params = argT.params;
                step.statement = std::make_shared<Translation>(std::move(args));
            } else {
                step.statement = std::make_shared<Translation>(translate(s, catalog));
            }
            out.steps.push_back(std::move(step));
        }
        break;
    case Statement::SetRole:
        out.kind = Translation::SetRole;
        out.role = st.role;
        out.password = st.password;
        break;
    case Statement::CreateTable: {
        const QString name = sqliteTableName(st.table);
        // The catalog lookup comes first so that an existing table is reported with Oracle's
        // error, before any SQL is run.
        if (catalog(name)) throw EDatabaseError(QStringLiteral("ORA-00955: name is already used by an existing object"), 955);
        QStringList defs;
        for (const ColumnDef &cd : st.columnDefs) {
            // The Oracle type text is kept in the definition, which SQLite allows because it takes
            // any type name.
            QString d = quoted(cd.name.name) + QLatin1Char(' ') + cd.typeText;
            if (!cd.constraints.isEmpty()) d += QLatin1Char(' ') + cd.constraints;
            defs << d;
        }
        defs << st.tableConstraints;
        out.kind = Translation::Ddl;
        out.sql = (st.temporary ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE ")) + quoted(name) +
                  QStringLiteral(" (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')');
        break;
    }
    case Statement::DropTable: {
        const QString name = sqliteTableName(st.table);
        // Checked here so that a missing table gives ORA-00942 rather than SQLite's own message.
        if (!catalog(name)) tableNotFound();
        out.kind = Translation::Ddl;
        out.sql = QStringLiteral("DROP TABLE ") + quoted(name);
        break;
    }
    case Statement::DropPackage:
        out.kind = Translation::DropPackage;
        out.package = st.procedure;
        break;
    case Statement::CreateIndex: {
        const QString name = sqliteTableName(st.table);
        if (!catalog(name)) tableNotFound();
        QStringList cols;
        // The column names are not checked against the table at this point; only the table itself
        // has to exist.
        for (const Ident &c : st.columns) cols << quoted(c.name);
        out.kind = Translation::Ddl;
        out.sql = QStringLiteral("CREATE INDEX ") + quoted(st.indexName.name.toLower()) + QStringLiteral(" ON ") + quoted(name) +
                  QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        break;
    }
    case Statement::Commit:
    case Statement::Rollback:
        out.kind = Translation::Transaction;
        break;
    case Statement::Call:
    case Statement::NullStmt:
        out.kind = Translation::NoOp;
        break;
    }
    // A block has no parameters of its own, since they sit in its steps. For all other kinds this
    // must come after the SQL is built, because params fills up during rendering.
    if (out.kind != Translation::Block) out.params = t.params;
    return out;
}

} // namespace korva::oracle::sql
