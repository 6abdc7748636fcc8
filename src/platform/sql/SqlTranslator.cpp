// Statements and the SELECT structure: query blocks, FROM clauses with Oracle's
// "(+)" outer joins, compounds and ordering, DML, blocks and DDL. Expressions
// go to the expression translator, function calls to the function table.
#include "sql/SqlTranslator.h"
#include "sql/ExpressionTranslator.h"
#include "sql/FunctionTable.h"
#include "sql/OraError.h"
#include "sql/TranslationScope.h"
#include <QSet>
#include <algorithm>

namespace korva::oracle::sql {

namespace {

// Oracle names an unaliased expression column after its text: upper case outside
// quotes, blanks removed.
QString expressionColumnName(const QString &text)
{
    QString out;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c.isSpace()) continue;
        out += c.toUpper();
    }
    return out;
}

bool hasColumn(const std::vector<Column> &cols, const QString &name)
{
    return std::any_of(cols.begin(), cols.end(), [&](const Column &c) { return c.name == name; });
}

Source tableSource(const TableInfo &info, const QString &tableName, const Ident *alias)
{
    Source src;
    src.isTable = true;
    src.tableName = tableName;
    src.alias = alias ? alias->name : tableName;
    src.sqlAlias = quotedName(src.alias);
    for (const auto &col : info.columns) src.columns.push_back(Column{col.first, col.second});
    return src;
}

// The source a column reference names, or -1.
int sourceIndex(const Node &col, const Scope &scope)
{
    for (std::size_t i = 0; i < scope.sources.size(); ++i) {
        const Source &s = scope.sources[i];
        const bool match = col.parts.size() == 2 ? s.answersTo(col.parts[0].name) && s.find(col.parts[1].name)
                                                 : col.parts.size() == 1 && s.find(col.parts[0].name);
        if (match) return static_cast<int>(i);
    }
    return -1;
}

bool isBareColumnOf(const Node &n, const QString &alias, const Scope &scope)
{
    if (n.kind != Node::Column || n.parts.size() > 2) return false;
    const int i = sourceIndex(n, scope);
    return i >= 0 && scope.sources[static_cast<std::size_t>(i)].alias == alias;
}

// True when the condition, used as a filter, is false or unknown whenever the
// table's columns are null: such a table cannot produce null-extended rows.
bool rejectsNull(const Node &f, const QString &alias, const Scope &scope)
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
    case Node::IsNull: return f.negated && isBareColumnOf(*f.args[0], alias, scope);
    default: return false;
    }
}

void collectConjuncts(const Node &n, std::vector<const Node *> &out)
{
    if (n.kind == Node::And) {
        for (const NodeP &a : n.args) collectConjuncts(*a, out);
    } else {
        out.push_back(&n);
    }
}

// The sources a condition references, and those it marks with "(+)".
void collectSources(const Node &n, const Scope &scope, QSet<int> &marked, QSet<int> &referenced, bool topConjunct)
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
        QSet<int> inOr;
        for (const NodeP &a : n.args) collectSources(*a, scope, inOr, referenced, false);
        if (!inOr.isEmpty()) raiseOra(1719);
        return;
    }
    for (const NodeP &a : n.args) collectSources(*a, scope, marked, referenced, false);
    for (const NodeP &a : n.partitionBy) collectSources(*a, scope, marked, referenced, false);
}

// True when the expression reads a column of the scope's own sources, or holds
// something whose meaning depends on the rows (a sub-select, an aggregate, ROWID).
bool readsSources(const Node &n, const Scope &scope)
{
    if (n.sub || n.kind == Node::Star || isAggregateCall(n)) return true;
    if (n.kind == Node::Column) {
        if (n.parts.back().name == u"ROWID" || sourceIndex(n, scope) >= 0) return true;
        if (n.parts.size() == 2)
            for (const Source &s : scope.sources)
                if (s.answersTo(n.parts[0].name)) return true;
        return false;
    }
    auto any = [&](const std::vector<NodeP> &v) {
        return std::any_of(v.begin(), v.end(), [&](const NodeP &a) { return readsSources(*a, scope); });
    };
    return any(n.args) || any(n.partitionBy)
           || std::any_of(n.overOrder.begin(), n.overOrder.end(),
                          [&](const OrderItem &oi) { return readsSources(*oi.expr, scope); });
}

// Whether an expression of a query block reads columns of the block's own
// sources, and whether it reads others (an enclosing block's, or any a
// sub-select in it may read).
void columnsRead(const Node &n, const Scope &scope, bool &own, bool &others)
{
    if (n.sub) {
        others = true;
        return;
    }
    if (n.kind == Node::Column) {
        bool mine = sourceIndex(n, scope) >= 0;
        if (!mine && n.parts.size() == 2)
            mine = std::any_of(scope.sources.begin(), scope.sources.end(),
                               [&](const Source &s) { return s.answersTo(n.parts[0].name); });
        if (!mine && n.parts.size() == 1 && n.parts[0].name == u"ROWID")
            mine = scope.sources.size() == 1 && scope.sources[0].isTable;
        (mine ? own : others) = true;
        return;
    }
    for (const NodeP &a : n.args) columnsRead(*a, scope, own, others);
    for (const NodeP &a : n.partitionBy) columnsRead(*a, scope, own, others);
    for (const OrderItem &oi : n.overOrder) columnsRead(*oi.expr, scope, own, others);
}

// An aggregate of the query block itself: not a window, not one of a sub-select.
bool aggregates(const Node &n)
{
    if (isAggregateCall(n) && !n.hasOver) return true;
    return std::any_of(n.args.begin(), n.args.end(), [](const NodeP &a) { return aggregates(*a); });
}

bool aggregatesOrWindows(const Node &n)
{
    if (isAggregateCall(n) || n.hasOver) return true;
    return std::any_of(n.args.begin(), n.args.end(), [](const NodeP &a) { return aggregatesOrWindows(*a); });
}

// A sub-select that never gives a second row: one query block that aggregates
// without GROUP BY (one row, or none after HAVING).
bool atMostOneRow(const Select &sel)
{
    if (sel.cores.size() != 1) return false;
    const SelectCore &c = sel.cores.front();
    return c.groupBy.empty() && std::any_of(c.items.begin(), c.items.end(), [](const SelectItem &it) {
               return it.expr && aggregates(*it.expr);
           });
}

// A query block of one item that nothing but its FROM and WHERE shape: its
// item may become an aggregate over its rows.
bool plainBlock(const Select &sel)
{
    if (sel.cores.size() != 1 || !sel.orderBy.empty()) return false;
    const SelectCore &c = sel.cores.front();
    return !c.distinct && c.groupBy.empty() && !c.having && c.items.size() == 1 && !c.items[0].star
           && !aggregatesOrWindows(*c.items[0].expr);
}

// The single-row aggregate a scalar sub-select's item is to go through, and
// whether it did.
struct SingleRowItem {
    QString aggregate;
    bool applied = false;
};

class StatementTranslator : public SubSelects {
public:
    StatementTranslator(const Catalog &catalog, const ParamTypes &paramTypes, const Dialect &dialect)
        : m_catalog(catalog), m_ex(*this, paramTypes, dialect)
    {}

    // The parameters the statement uses, into the translation.
    void takeParams(Translation &tr) const
    {
        tr.params = m_ex.params();
        tr.paramTypes = m_ex.paramTypes();
    }

    TableInfo table(const std::vector<Ident> &name)
    {
        std::optional<TableInfo> info = m_catalog(sqliteTableName(name));
        if (!info) raiseOra(942);
        return *info;
    }

    // ---------------- SELECT ----------------
    SelectResult select(const Select &sel, const Scope *parent) override
    {
        SelectResult result;
        const bool compound = sel.cores.size() > 1;
        QStringList parts;
        for (std::size_t i = 0; i < sel.cores.size(); ++i) {
            std::vector<Column> cols;
            const QString coreSql = core(sel.cores[i], parent, cols, compound ? nullptr : &sel.orderBy);
            if (i == 0) {
                result.columns = cols;
            } else {
                if (cols.size() != result.columns.size()) raiseOra(1789);
                for (std::size_t c = 0; c < cols.size(); ++c)
                    if (result.columns[c].type == OraType::Unknown) result.columns[c].type = cols[c].type;
                const QString &op = sel.setOps[i - 1];
                parts << (op == u"MINUS" ? QStringLiteral("EXCEPT") : op);
            }
            parts << coreSql;
        }
        result.sql = parts.join(QLatin1Char(' '));
        if (compound && !sel.orderBy.empty()) {
            // A compound orders by its result columns, by name or position.
            QStringList terms;
            for (const OrderItem &oi : sel.orderBy) {
                QString term;
                if (oi.expr->kind == Node::Number) {
                    term = oi.expr->text;
                } else if (oi.expr->kind == Node::Column) {
                    const QString name = oi.expr->parts.back().name;
                    if (!hasColumn(result.columns, name)) raiseInvalidIdentifier(name);
                    term = quotedName(name);
                } else {
                    raiseOra(1785);
                }
                terms << term + orderSuffix(oi);
            }
            result.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        return result;
    }

    // A scalar sub-select. SQLite takes its first row where Oracle refuses a
    // second (ORA-01427): unless it cannot give one (an aggregate without
    // GROUP BY), the engine's single-row aggregate sees its rows. A plain
    // block's item goes through it in place, which keeps the statement's
    // depth and plan; any other block is read to its second row at most.
    // The aggregate cannot be the block's where its item reads only an
    // enclosing block's columns (SQLite makes it the enclosing block's).
    Expr scalar(const Select &sel, const Scope &scope) override
    {
        SingleRowItem single{m_ex.dialect().singleRowAggregate()};
        if (single.aggregate.isEmpty() || atMostOneRow(sel)) return plainScalar(select(sel, &scope));
        SelectResult sub;
        if (plainBlock(sel)) sub.sql = core(sel.cores.front(), &scope, sub.columns, nullptr, false, &single);
        else sub = select(sel, &scope);
        if (single.applied || sub.columns.size() != 1) return plainScalar(sub);
        return {QStringLiteral("(SELECT ") + single.aggregate + QLatin1Char('(') + quotedName(sub.columns[0].name)
                    + QStringLiteral(") FROM (") + sub.sql + QStringLiteral(" LIMIT 2))"),
                sub.columns[0].type};
    }

    static Expr plainScalar(const SelectResult &sub)
    {
        if (sub.columns.size() != 1) raiseOra(913);
        return {QLatin1Char('(') + sub.sql + QLatin1Char(')'), sub.columns[0].type};
    }

    // "value IN (sub-select)". A sub-select of UNION branches is taken branch by
    // branch (value IN (a) OR value IN (b)), and a branch whose one column reads
    // nothing of its own rows (select outer.x from t where ...) becomes
    // "EXISTS (select 1 from t where ...) AND value = outer.x": SQLite then runs
    // it once instead of once per row.
    QString in(const Expr &value, const Select &sel, bool negated, const Scope &scope) override
    {
        const bool unions = std::all_of(sel.setOps.begin(), sel.setOps.end(),
                                        [](const QString &op) { return op.startsWith(u"UNION"); });
        if (!unions || (sel.cores.size() == 1 && !isOuterValue(sel.cores[0]))) {
            const SelectResult sub = select(sel, &scope);
            return inList(value, sub.columns, sub.sql, negated);
        }
        // The EXISTS parts first: once known, they spare the rows the IN lookups.
        QStringList probes, lists;
        for (const SelectCore &c : sel.cores) {
            std::vector<Column> cols;
            if (isOuterValue(c)) {
                const QString probe = core(c, &scope, cols, nullptr, true);
                const Expr item = m_ex.expr(*c.items[0].expr, scope);
                const auto [x, y] = m_ex.comparable(value, item);
                probes << QStringLiteral("(EXISTS (") + probe + QStringLiteral(") AND ") + x + QStringLiteral(" = ") + y
                              + QLatin1Char(')');
            } else {
                const QString sql = core(c, &scope, cols, nullptr);
                lists << inList(value, cols, sql, false);
            }
        }
        const QStringList parts = probes + lists;
        const QString any =
            parts.size() == 1 ? parts[0] : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        return negated ? QStringLiteral("(NOT ") + any + QLatin1Char(')') : any;
    }

    // "(value IN (sql))", the value converted to the sub-select's type where Oracle would.
    QString inList(const Expr &value, const std::vector<Column> &cols, const QString &sql, bool negated)
    {
        const OraType t = cols.empty() ? OraType::Unknown : cols[0].type;
        const bool convert = value.type == OraType::Unknown || (t == OraType::Number && value.type == OraType::Text);
        return QLatin1Char('(') + (convert ? m_ex.coerce(value, t) : value.sql)
               + (negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + sql + QStringLiteral("))");
    }

    // A plain query block of one column that reads nothing of its own tables.
    bool isOuterValue(const SelectCore &c)
    {
        if (c.items.size() != 1 || c.items[0].star || !c.groupBy.empty() || c.having) return false;
        Scope inner;
        for (const TableRef &tr : c.from) {
            if (tr.sub) return false;
            inner.sources.push_back(
                tableSource(table(tr.name), tr.name.back().name, tr.hasAlias ? &tr.alias : nullptr));
        }
        return !readsSources(*c.items[0].expr, inner);
    }

    // One query block; with probe, "SELECT 1 FROM ... WHERE ..." for EXISTS;
    // with single, its one item through the single-row aggregate where it can.
    QString core(const SelectCore &c, const Scope *parent, std::vector<Column> &outCols,
                 const std::vector<OrderItem> *orderBy, bool probe = false, SingleRowItem *single = nullptr)
    {
        Scope scope;
        scope.parent = parent;
        QStringList fromSql; // per source, "table AS alias" or "(sub) AS alias"
        for (const TableRef &tr : c.from) {
            if (tr.sub) {
                SelectResult sub = select(*tr.sub, parent);
                Source src;
                src.columns = sub.columns;
                src.alias = tr.hasAlias ? tr.alias.name : QStringLiteral("__v%1").arg(++m_viewCounter);
                src.sqlAlias = quotedName(src.alias);
                fromSql << QLatin1Char('(') + sub.sql + QStringLiteral(") AS ") + src.sqlAlias;
                scope.sources.push_back(std::move(src));
            } else {
                const TableInfo info = table(tr.name);
                scope.sources.push_back(tableSource(info, tr.name.back().name, tr.hasAlias ? &tr.alias : nullptr));
                fromSql << info.sql + QStringLiteral(" AS ") + scope.sources.back().sqlAlias;
            }
        }

        QString whereClause;
        const QString fromClause = joinClause(c, scope, fromSql, whereClause);

        QStringList items;
        if (probe) items << QStringLiteral("1");
        else selectList(c, scope, items, outCols, single);

        QString sql = QStringLiteral("SELECT ");
        const bool groupsAsDistinct = !probe && onlyGroupsRows(c);
        if (c.distinct || groupsAsDistinct) sql += QStringLiteral("DISTINCT ");
        sql += items.join(QStringLiteral(", "));
        sql += QStringLiteral(" FROM ") + fromClause;
        if (!whereClause.isEmpty()) sql += QStringLiteral(" WHERE ") + whereClause;
        if (!c.groupBy.empty() && !groupsAsDistinct) {
            QStringList g;
            for (const NodeP &n : c.groupBy) g << m_ex.expr(*n, scope).sql;
            sql += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
        }
        if (c.having) sql += QStringLiteral(" HAVING ") + m_ex.expr(*c.having, scope).sql;
        if (orderBy && !orderBy->empty()) {
            scope.outputs = &outCols;
            QStringList terms;
            for (const OrderItem &oi : *orderBy) {
                const Node &n = *oi.expr;
                QString term;
                if (n.kind == Node::Number) term = n.text;
                else if (n.kind == Node::Column && n.parts.size() == 1 && hasColumn(outCols, n.parts[0].name))
                    term = quotedName(n.parts[0].name);
                else term = m_ex.expr(n, scope).sql;
                terms << term + orderSuffix(oi);
            }
            sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        return sql;
    }

    // A GROUP BY that only removes repeated rows: no aggregate, no HAVING, and
    // the select list and the grouping hold the same expressions. SQLite runs
    // it as DISTINCT with one index instead of a sort and a grouping pass.
    static bool onlyGroupsRows(const SelectCore &c)
    {
        if (c.groupBy.empty() || c.having) return false;
        auto grouped = [&](const Node &n) {
            return std::any_of(c.groupBy.begin(), c.groupBy.end(),
                               [&](const NodeP &g) { return sameExpression(*g, n); });
        };
        for (const SelectItem &it : c.items)
            if (it.star || aggregatesOrWindows(*it.expr) || !grouped(*it.expr)) return false;
        return std::all_of(c.groupBy.begin(), c.groupBy.end(), [&](const NodeP &g) {
            return std::any_of(c.items.begin(), c.items.end(),
                               [&](const SelectItem &it) { return sameExpression(*it.expr, *g); });
        });
    }

    void selectList(const SelectCore &c, const Scope &scope, QStringList &items, std::vector<Column> &outCols,
                    SingleRowItem *single = nullptr)
    {
        for (const SelectItem &it : c.items) {
            if (it.star) {
                starItems(it, scope, items, outCols);
                continue;
            }
            Expr e = m_ex.expr(*it.expr, scope);
            if (single) {
                bool own = false, others = false;
                columnsRead(*it.expr, scope, own, others);
                if (own || !others) {
                    e.sql = single->aggregate + QLatin1Char('(') + e.sql + QLatin1Char(')');
                    single->applied = true;
                }
            }
            QString name;
            if (it.hasAlias) name = it.alias.name;
            else if (it.expr->kind == Node::Column) name = it.expr->parts.back().name;
            else name = expressionColumnName(it.sourceText);
            items << e.sql + QStringLiteral(" AS ") + quotedName(name);
            outCols.push_back(Column{name, e.type});
        }
    }

    // "*" or "qualifier.*": every column of the sources it names.
    static void starItems(const SelectItem &it, const Scope &scope, QStringList &items, std::vector<Column> &outCols)
    {
        bool any = false;
        for (const Source &s : scope.sources) {
            if (!it.starQualifier.empty() && !s.answersTo(it.starQualifier.back().name)) continue;
            any = true;
            for (const Column &col : s.columns) {
                items << s.sqlAlias + QLatin1Char('.') + quotedName(col.name) + QStringLiteral(" AS ")
                             + quotedName(col.name);
                outCols.push_back(col);
            }
        }
        if (!any) raiseInvalidIdentifier(it.starQualifier.empty() ? QStringLiteral("*") : it.starQualifier.back().name);
    }

    // Builds the FROM clause. Conditions written with "(+)" make their table the
    // optional side of a LEFT JOIN; the other conditions stay in WHERE and filter
    // after the joins, as in Oracle. An optional table that a WHERE condition
    // rejects when null (a plain comparison on one of its columns) cannot produce
    // null-extended rows, so it joins as an inner table and keeps the planner free.
    QString joinClause(const SelectCore &c, const Scope &scope, const QStringList &fromSql, QString &whereOut)
    {
        const std::size_t n = scope.sources.size();
        const bool ansi =
            std::any_of(c.from.begin(), c.from.end(), [](const TableRef &tr) { return tr.join != TableRef::Comma; });

        std::vector<const Node *> conjuncts;
        if (c.where) collectConjuncts(*c.where, conjuncts);

        // conditions per optional source
        std::vector<std::vector<const Node *>> onConds(n);
        std::vector<QSet<int>> deps(n);
        std::vector<const Node *> filters;
        for (const Node *cj : conjuncts) {
            QSet<int> marked, referenced;
            collectSources(*cj, scope, marked, referenced, true);
            if (marked.isEmpty()) {
                filters.push_back(cj);
                continue;
            }
            if (ansi) raiseOra(25156);
            if (marked.size() > 1) raiseOra(1468);
            const int t = *marked.begin();
            onConds[static_cast<std::size_t>(t)].push_back(cj);
            referenced.remove(t);
            deps[static_cast<std::size_t>(t)].unite(referenced);
        }
        // promote null-rejected optional tables
        for (std::size_t i = 0; i < n; ++i) {
            if (onConds[i].empty()) continue;
            const bool rejected = std::any_of(filters.begin(), filters.end(), [&](const Node *f) {
                return rejectsNull(*f, scope.sources[i].alias, scope);
            });
            if (rejected) {
                filters.insert(filters.end(), onConds[i].begin(), onConds[i].end());
                onConds[i].clear();
            }
        }
        const ExpressionTranslator::OuterJoinMarks marks(m_ex);
        const QString sql = ansi ? ansiJoins(c, scope, fromSql) : outerJoins(scope, fromSql, onConds, deps);
        QStringList where;
        for (const Node *f : filters) where << m_ex.expr(*f, scope).sql;
        whereOut = where.join(QStringLiteral(" AND "));
        return sql;
    }

    QString ansiJoins(const SelectCore &c, const Scope &scope, const QStringList &fromSql)
    {
        QString sql = fromSql[0];
        for (std::size_t i = 1; i < c.from.size(); ++i) {
            const TableRef &tr = c.from[i];
            switch (tr.join) {
            case TableRef::Comma: sql += QStringLiteral(", "); break;
            case TableRef::Inner: sql += QStringLiteral(" JOIN "); break;
            case TableRef::Left: sql += QStringLiteral(" LEFT JOIN "); break;
            case TableRef::Cross: sql += QStringLiteral(" CROSS JOIN "); break;
            case TableRef::Right:
            case TableRef::Full: raiseOra(3001);
            }
            sql += fromSql[static_cast<qsizetype>(i)];
            if (tr.on) sql += QStringLiteral(" ON ") + m_ex.expr(*tr.on, scope).sql;
        }
        return sql;
    }

    // The required tables first, then each optional table once the tables its
    // join conditions reference are in place.
    QString outerJoins(const Scope &scope, const QStringList &fromSql,
                       const std::vector<std::vector<const Node *>> &onConds, const std::vector<QSet<int>> &deps)
    {
        const std::size_t n = scope.sources.size();
        QStringList required;
        QSet<int> placed;
        for (std::size_t i = 0; i < n; ++i) {
            if (onConds[i].empty()) {
                required << fromSql[static_cast<qsizetype>(i)];
                placed.insert(static_cast<int>(i));
            }
        }
        if (required.isEmpty()) raiseOra(1416);
        QString sql = required.join(m_ex.dialect().requiredTablesSeparator());
        while (placed.size() < static_cast<qsizetype>(n)) {
            bool progress = false;
            for (std::size_t i = 0; i < n; ++i) {
                if (placed.contains(static_cast<int>(i)) || !placed.contains(deps[i])) continue;
                QStringList on;
                for (const Node *cj : onConds[i]) on << m_ex.expr(*cj, scope).sql;
                sql += QStringLiteral(" LEFT JOIN ") + fromSql[static_cast<qsizetype>(i)] + QStringLiteral(" ON ")
                       + on.join(QStringLiteral(" AND "));
                placed.insert(static_cast<int>(i));
                progress = true;
            }
            if (!progress) raiseOra(1416);
        }
        return sql;
    }

    // ---------------- DML ----------------
    Translation insert(const Statement &st)
    {
        const TableInfo info = table(st.table);
        std::vector<std::pair<QString, OraType>> targets;
        if (st.columns.empty()) {
            targets = info.columns;
        } else {
            for (const Ident &c : st.columns) {
                auto it = std::find_if(info.columns.begin(), info.columns.end(),
                                       [&](const auto &p) { return p.first == c.name; });
                if (it == info.columns.end()) raiseInvalidIdentifier(c.name);
                targets.push_back(*it);
            }
        }
        QStringList cols;
        for (const auto &t : targets) cols << quotedName(t.first);
        const QString head = QStringLiteral("INSERT INTO ") + info.sql + QStringLiteral(" (")
                             + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        auto checkCount = [&](std::size_t values) {
            if (values < targets.size()) raiseOra(947);
            if (values > targets.size()) raiseOra(913);
        };
        Translation tr;
        tr.kind = Translation::Dml;
        if (st.select) {
            const SelectResult sub = select(*st.select, nullptr);
            checkCount(sub.columns.size());
            // The select's columns are taken by position (their names may repeat).
            QStringList conv, positions;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const QString c = QStringLiteral("c%1").arg(i + 1);
                positions << c;
                conv << m_ex.coerce(Expr{QStringLiteral("__s.") + c, sub.columns[i].type}, targets[i].second);
            }
            tr.sql = head + QStringLiteral(" WITH __s(") + positions.join(QStringLiteral(", "))
                     + QStringLiteral(") AS (") + sub.sql + QStringLiteral(") SELECT ")
                     + conv.join(QStringLiteral(", ")) + QStringLiteral(" FROM __s");
        } else {
            checkCount(st.values.size());
            const Scope empty;
            QStringList vals;
            for (std::size_t i = 0; i < targets.size(); ++i)
                vals << m_ex.coerce(m_ex.expr(*st.values[i], empty), targets[i].second);
            tr.sql = head + QStringLiteral(" VALUES (") + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return tr;
    }

    static Scope targetScope(const Statement &st, const TableInfo &info)
    {
        Scope scope;
        scope.sources.push_back(tableSource(info, st.table.back().name, st.hasAlias ? &st.alias : nullptr));
        return scope;
    }

    Translation update(const Statement &st)
    {
        const TableInfo info = table(st.table);
        const Scope scope = targetScope(st, info);
        QStringList sets;
        for (const auto &[col, value] : st.sets) {
            const Column *c = scope.sources[0].find(col.name);
            if (!c) raiseInvalidIdentifier(col.name);
            sets << quotedName(c->name) + QStringLiteral(" = ") + m_ex.coerce(m_ex.expr(*value, scope), c->type);
        }
        Translation tr;
        tr.kind = Translation::Dml;
        tr.sql = QStringLiteral("UPDATE ") + info.sql + QStringLiteral(" AS ") + scope.sources[0].sqlAlias
                 + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (st.where) tr.sql += QStringLiteral(" WHERE ") + m_ex.expr(*st.where, scope).sql;
        return tr;
    }

    Translation remove(const Statement &st)
    {
        const TableInfo info = table(st.table);
        const Scope scope = targetScope(st, info);
        Translation tr;
        tr.kind = Translation::Dml;
        tr.sql = QStringLiteral("DELETE FROM ") + info.sql + QStringLiteral(" AS ") + scope.sources[0].sqlAlias;
        if (st.where) tr.sql += QStringLiteral(" WHERE ") + m_ex.expr(*st.where, scope).sql;
        return tr;
    }

    // A procedure call's arguments as "SELECT a1, a2, ...": the server reads
    // them as one row and calls the procedure with the values.
    Translation callArguments(const Statement &st)
    {
        Translation tr;
        tr.kind = Translation::Query;
        const Scope empty;
        QStringList items;
        for (const NodeP &v : st.values) {
            const Expr e = m_ex.expr(*v, empty);
            const QString name = QStringLiteral("A%1").arg(items.size() + 1);
            items << e.sql + QStringLiteral(" AS \"") + name + QLatin1Char('"');
            tr.columnTypes.push_back(e.type);
            tr.columnNames << name;
        }
        tr.sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", "));
        takeParams(tr);
        return tr;
    }

private:
    const Catalog &m_catalog;
    ExpressionTranslator m_ex;
    int m_viewCounter = 0;
};

Translation createTable(const Statement &st, const Catalog &catalog, const Dialect &dialect)
{
    const QString name = sqliteTableName(st.table);
    if (catalog(name)) raiseOra(955);
    QStringList defs;
    for (const ColumnDef &cd : st.columnDefs) {
        QString d = quotedName(cd.name.name) + QLatin1Char(' ') + dialect.columnType(cd.typeText);
        if (!cd.constraints.isEmpty()) d += QLatin1Char(' ') + cd.constraints;
        defs << d;
    }
    defs << st.tableConstraints;
    Translation out;
    out.kind = Translation::Ddl;
    out.sql = dialect.createTable(name, st.temporary) + QStringLiteral(" (") + defs.join(QStringLiteral(", "))
              + QLatin1Char(')');
    return out;
}

Translation dropTable(const Statement &st, const Catalog &catalog)
{
    const std::optional<TableInfo> info = catalog(sqliteTableName(st.table));
    if (!info) raiseOra(942);
    Translation out;
    out.kind = Translation::Ddl;
    out.sql = QStringLiteral("DROP TABLE ") + info->sql;
    return out;
}

Translation createIndex(const Statement &st, const Catalog &catalog)
{
    const std::optional<TableInfo> info = catalog(sqliteTableName(st.table));
    if (!info) raiseOra(942);
    QStringList cols;
    for (const Ident &c : st.columns) cols << quotedName(c.name);
    Translation out;
    out.kind = Translation::Ddl;
    out.sql = QStringLiteral("CREATE INDEX ") + quotedName(st.indexName.name.toLower()) + QStringLiteral(" ON ")
              + info->sql + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    return out;
}

Translation block(const Statement &st, const Catalog &catalog, const Dialect &dialect)
{
    Translation out;
    out.kind = Translation::Block;
    for (const Statement &s : st.body) {
        if (s.kind == Statement::NullStmt) continue;
        Translation::Step step;
        if (s.kind == Statement::Call) {
            step.procedure = s.procedure;
            step.statement = std::make_shared<Translation>(StatementTranslator(catalog, {}, dialect).callArguments(s));
        } else {
            step.statement = std::make_shared<Translation>(translate(s, catalog, {}, dialect));
        }
        out.steps.push_back(std::move(step));
    }
    return out;
}

} // namespace

QString sqliteTableName(const std::vector<Ident> &name)
{
    if (name.size() == 1) return name[0].name.toLower();
    return name[name.size() - 2].name.toLower() + QStringLiteral("__") + name.back().name.toLower();
}

OraType typeFromDeclaration(const QString &declType)
{
    const QString t = declType.toUpper();
    if (t.startsWith(u"NUMBER") || t.startsWith(u"INT") || t.startsWith(u"FLOAT") || t.startsWith(u"DEC")
        || t.startsWith(u"NUMERIC") || t.startsWith(u"REAL") || t.startsWith(u"DOUBLE") || t.startsWith(u"SMALLINT"))
        return OraType::Number;
    if (t.startsWith(u"DATE") || t.startsWith(u"TIMESTAMP")) return OraType::Date;
    if (t.startsWith(u"CLOB") || t.startsWith(u"NCLOB") || t.startsWith(u"LONG")) return OraType::Clob;
    if (t.startsWith(u"BLOB") || t.startsWith(u"RAW")) return OraType::Blob;
    if (t.contains(u"CHAR") || t.startsWith(u"TEXT")) return OraType::Text;
    return OraType::Unknown;
}

OraType boundValueType(const Variant &v)
{
    if (v.isNullOrEmpty()) return OraType::Unknown;
    if (v.isString()) return v.rawString().isEmpty() ? OraType::Unknown : OraType::Text;
    if (v.isDate()) return OraType::Date;
    if (v.isNumeric() || v.type() == VarType::Boolean) return OraType::Number;
    if (v.isBytes()) return OraType::Blob;
    return OraType::Unknown;
}

Translation translate(const Statement &st, const Catalog &catalog, const ParamTypes &paramTypes, const Dialect &dialect)
{
    StatementTranslator t(catalog, paramTypes, dialect);
    Translation out;
    switch (st.kind) {
    case Statement::SelectStmt: {
        const SelectResult r = t.select(*st.select, nullptr);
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
    case Statement::Block: return block(st, catalog, dialect);
    case Statement::SetRole:
        out.kind = Translation::SetRole;
        out.role = st.role;
        out.password = st.password;
        break;
    case Statement::CreateTable: return createTable(st, catalog, dialect);
    case Statement::DropTable: return dropTable(st, catalog);
    case Statement::DropPackage:
        out.kind = Translation::DropPackage;
        out.package = st.procedure;
        break;
    case Statement::CreateIndex: return createIndex(st, catalog);
    case Statement::Commit:
    case Statement::Rollback: out.kind = Translation::Transaction; break;
    case Statement::Call:
    case Statement::NullStmt: out.kind = Translation::NoOp; break;
    }
    t.takeParams(out);
    return out;
}

} // namespace korva::oracle::sql
