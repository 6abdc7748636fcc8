/*
 * Builds a syntax tree from a statement by recursive descent, reading the token list forward with
 * a few tokens of lookahead and no backtracking. Statement methods read clauses in their fixed
 * order and hand over to the query and expression methods; those call each other again for
 * sub-selects and parentheses. Operator precedence comes from the order in which the expression
 * levels call one another, from OR at the top down to single operands. The methods share the read
 * position and a depth counter, which bounds both the recursion and the height of the finished
 * tree. The first error raises an Oracle error code, and no partial tree is returned.
 */
#include "sql/SqlParser.h"
#include "sql/OraError.h"
#include <QSet>
#include <algorithm>

namespace korva::oracle::sql {

namespace {

// Words that can't be an alias without AS. That is how optional aliases end: in "FROM a LEFT JOIN
// b", LEFT would otherwise become the alias of a. A new clause keyword that can follow a table or
// an expression belongs here too.
const QSet<QString> &reserved()
{
    static const QSet<QString> words = {
        QStringLiteral("FROM"),    QStringLiteral("WHERE"), QStringLiteral("GROUP"),    QStringLiteral("ORDER"),
        QStringLiteral("HAVING"),  QStringLiteral("UNION"), QStringLiteral("MINUS"),    QStringLiteral("INTERSECT"),
        QStringLiteral("ON"),      QStringLiteral("JOIN"),  QStringLiteral("LEFT"),     QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),    QStringLiteral("INNER"), QStringLiteral("CROSS"),    QStringLiteral("OUTER"),
        QStringLiteral("AND"),     QStringLiteral("OR"),    QStringLiteral("NOT"),      QStringLiteral("IS"),
        QStringLiteral("IN"),      QStringLiteral("LIKE"),  QStringLiteral("BETWEEN"),  QStringLiteral("AS"),
        QStringLiteral("SELECT"),  QStringLiteral("WHEN"),  QStringLiteral("THEN"),     QStringLiteral("ELSE"),
        QStringLiteral("END"),     QStringLiteral("CASE"),  QStringLiteral("FOR"),      QStringLiteral("INTO"),
        QStringLiteral("VALUES"),  QStringLiteral("SET"),   QStringLiteral("USING"),    QStringLiteral("NATURAL"),
        QStringLiteral("CONNECT"), QStringLiteral("START"), QStringLiteral("DISTINCT"), QStringLiteral("ALL"),
        QStringLiteral("NULL"),    QStringLiteral("BY"),    QStringLiteral("ASC"),      QStringLiteral("DESC"),
        QStringLiteral("NULLS"),   QStringLiteral("OVER"),  QStringLiteral("ESCAPE"),   QStringLiteral("EXISTS"),
        QStringLiteral("PRIOR"),   QStringLiteral("WITH"),
    };
    return words;
}

// How deep statements may nest: parentheses, sub-selects, function calls, CASE,
// unary operators and the operands of operator chains all count. Far beyond any
// statement the suite writes, and well inside the stack and SQLite's own limit
// on expression depth, which the translated text must also respect.
constexpr int kMaxDepth = 200;

// Reads one statement from its first token to its last. It keeps the text beside the tokens
// because several results are cut from the text by offset.
class Parser {
public:
    Parser(const QString &sql) : m_sql(sql), m_tokens(tokenize(sql)) {}

    // One trailing ";" is allowed and then nothing more: "COMMIT; COMMIT" raises ORA-00933.
    Statement statement()
    {
        // Only this call passes true, so BEGIN blocks can't appear inside other blocks.
        Statement st = statementBody(true);
        if (peek().isOp(u";")) next();
        if (peek().kind != TokenKind::End) raiseOra(933);
        return st;
    }

private:
    // One level of recursion of the parser, counted against kMaxDepth.
    class Nesting {
    public:
        explicit Nesting(Parser &p) : m_p(p)
        {
            // Level 200 still passes; entering level 201 raises.
            if (++m_p.m_depth > kMaxDepth) tooDeep();
        }
        // Tied to scope, so the level is given back on every way out of the method, early returns
        // included.
        ~Nesting() { --m_p.m_depth; }
        // A copy would lower the counter a second time when it is destroyed.
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &m_p;
    };
    [[noreturn]] static void tooDeep() { raiseOra(3095); }

    // Lookahead past the end yields the End token, so callers may look several tokens ahead
    // without checking how many are left.
    const Token &peek(int k = 0) const
    {
        const std::size_t i = std::min(m_pos + static_cast<std::size_t>(k), m_tokens.size() - 1);
        return m_tokens[i];
    }
    // Stays on the End token once it is reached. The reference stays valid after moving on,
    // because the token list does not change after construction.
    const Token &next()
    {
        const Token &t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size()) ++m_pos;
        return t;
    }
    // Matches unquoted words only, since a quoted "FROM" has another token kind. w must be in
    // upper case, as the tokens are.
    bool acceptWord(QStringView w)
    {
        if (peek().isWord(w)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptOp(QStringView o)
    {
        if (peek().isOp(o)) {
            next();
            return true;
        }
        return false;
    }
    // ORA-00905 is the general missing keyword error; callers with a more exact code pass it.
    void expectWord(QStringView w, int code = 905)
    {
        if (!acceptWord(w)) raiseOra(code);
    }
    void expectOp(QStringView o)
    {
        if (acceptOp(o)) return;
        if (o == u")") raiseOra(907);
        if (o == u"(") raiseOra(906);
        if (o == u",") raiseOra(917);
        raiseOra(933);
    }

    // PLS-00103 at the current token, as the PL/SQL compiler reports it.
    [[noreturn]] void unexpectedInBlock(const QString &expecting) const
    {
        const Token &t = peek();
        const QStringView before = QStringView(m_sql).left(t.begin);
        const qsizetype lineStart = before.lastIndexOf(QLatin1Char('\n')) + 1;
        const QString symbol =
            t.kind == TokenKind::End ? QStringLiteral("end-of-file") : m_sql.mid(t.begin, t.end - t.begin);
        raisePls(static_cast<int>(before.count(QLatin1Char('\n'))) + 1, static_cast<int>(t.begin - lineStart) + 1, 103,
                 {symbol, expecting});
    }

    // The test to make before reading an optional alias, since ident() itself does not look at the
    // reserved words.
    bool isIdentToken(const Token &t) const
    {
        return t.kind == TokenKind::QuotedIdentifier
               || (t.kind == TokenKind::Identifier && !reserved().contains(t.text));
    }
    // Takes any unquoted word, reserved or not. The quoted flag is kept because quoted names are
    // stored as written and the others in upper case.
    Ident ident()
    {
        const Token &t = peek();
        if (t.kind == TokenKind::QuotedIdentifier) {
            next();
            return Ident{t.text, true};
        }
        if (t.kind == TokenKind::Identifier) {
            next();
            return Ident{t.text, false};
        }
        raiseOra(904, {QString()});
    }
    std::vector<Ident> dottedName()
    {
        std::vector<Ident> parts{ident()};
        // The dot is consumed only when a name follows it, so a dot before anything else is left
        // for the caller.
        while (peek().isOp(u".")
               && (peek(1).kind == TokenKind::Identifier || peek(1).kind == TokenKind::QuotedIdentifier)) {
            next();
            parts.push_back(ident());
        }
        return parts;
    }

    // Chooses the statement form by its first word and fills only the fields of that form. The
    // closing ";" is left to the caller, as statement() and blockStatement() treat it differently.
    Statement statementBody(bool topLevel)
    {
        Statement st;
        const Token &t = peek();
        if (t.isWord(u"SELECT") || t.isOp(u"(") || t.isWord(u"WITH")) {
            st.kind = Statement::SelectStmt;
            st.select = select();
            // Whatever follows FOR UPDATE, such as a column list or NOWAIT, is skipped up to the
            // end or ";" and not recorded.
            if (acceptWord(u"FOR")) {
                expectWord(u"UPDATE");
                while (peek().kind != TokenKind::End && !peek().isOp(u";")) next();
            }
        } else if (acceptWord(u"INSERT")) {
            st.kind = Statement::Insert;
            expectWord(u"INTO");
            st.table = dottedName();
            if (isIdentToken(peek()) && !peek().isWord(u"VALUES")) {
                st.alias = ident();
                st.hasAlias = true;
            }
            // A parenthesis here opens either the column list or a query; the token behind it
            // decides. Without a column list st.columns stays empty.
            if (peek().isOp(u"(") && !(peek(1).isWord(u"SELECT"))) {
                next();
                do st.columns.push_back(ident());
                while (acceptOp(u","));
                expectOp(u")");
            }
            if (acceptWord(u"VALUES")) {
                expectOp(u"(");
                do st.values.push_back(expr());
                while (acceptOp(u","));
                expectOp(u")");
            } else if (peek().isWord(u"SELECT") || peek().isOp(u"(")) {
                st.select = select();
            } else {
                raiseOra(926);
            }
        } else if (acceptWord(u"UPDATE")) {
            st.kind = Statement::Update;
            st.table = dottedName();
            if (isIdentToken(peek())) {
                st.alias = ident();
                st.hasAlias = true;
            }
            expectWord(u"SET");
            do {
                // The target may be qualified, but only its last part is kept: "SET t.a = 1"
                // stores the column A.
                std::vector<Ident> col = dottedName();
                expectOp(u"=");
                st.sets.emplace_back(col.back(), expr());
            } while (acceptOp(u","));
            if (acceptWord(u"WHERE")) st.where = condition();
        } else if (acceptWord(u"DELETE")) {
            st.kind = Statement::Delete;
            acceptWord(u"FROM");
            st.table = dottedName();
            if (isIdentToken(peek())) {
                st.alias = ident();
                st.hasAlias = true;
            }
            if (acceptWord(u"WHERE")) st.where = condition();
        } else if (topLevel && (t.isWord(u"BEGIN") || t.isWord(u"DECLARE"))) {
            if (t.isWord(u"DECLARE")) raiseOra(3001); // blocks with declarations are not supported
            next();
            st.kind = Statement::Block;
            while (!peek().isWord(u"END")) {
                if (peek().kind == TokenKind::End) unexpectedInBlock(QStringLiteral("END"));
                st.body.push_back(blockStatement());
            }
            next();
            // Only looked at, not consumed: statement() reads this ";" and then expects the end of
            // the text.
            if (!peek().isOp(u";")) unexpectedInBlock(QStringLiteral(";"));
        } else if (acceptWord(u"SET")) {
            expectWord(u"ROLE");
            st.kind = Statement::SetRole;
            st.role = ident().name;
            if (acceptWord(u"IDENTIFIED")) {
                expectWord(u"BY");
                const Token &pw = next();
                if (pw.kind != TokenKind::Identifier && pw.kind != TokenKind::QuotedIdentifier
                    && pw.kind != TokenKind::Number)
                    raiseOra(988);
                // Passwords are case-sensitive: take them as written.
                st.password = pw.kind == TokenKind::QuotedIdentifier ? pw.text : m_sql.mid(pw.begin, pw.end - pw.begin);
            }
        } else if (acceptWord(u"CREATE")) {
            bool global = acceptWord(u"GLOBAL");
            bool temp = acceptWord(u"TEMPORARY");
            // GLOBAL has a meaning only together with TEMPORARY, so "CREATE GLOBAL TABLE" is
            // refused.
            if (global && !temp) raiseOra(901);
            if (acceptWord(u"TABLE")) {
                st.kind = Statement::CreateTable;
                st.temporary = temp;
                st.table = dottedName();
                createTableBody(st);
            } else if (acceptWord(u"UNIQUE") ? acceptWord(u"INDEX") : acceptWord(u"INDEX")) {
                st.kind = Statement::CreateIndex;
                // A schema in front of the index name is dropped; the table name keeps all its
                // parts.
                st.indexName = dottedName().back();
                expectWord(u"ON");
                st.table = dottedName();
                expectOp(u"(");
                do st.columns.push_back(ident());
                while (acceptOp(u","));
                expectOp(u")");
            } else {
                raiseOra(901);
            }
        } else if (acceptWord(u"DROP")) {
            if (acceptWord(u"PACKAGE")) {
                st.kind = Statement::DropPackage;
                acceptWord(u"BODY");
                QStringList names;
                for (const Ident &i : dottedName()) names << i.name;
                st.procedure = names.join(QLatin1Char('.'));
            } else {
                expectWord(u"TABLE");
                st.kind = Statement::DropTable;
                st.table = dottedName();
                // CASCADE CONSTRAINTS and PURGE are accepted but leave no trace in the statement.
                if (acceptWord(u"CASCADE")) expectWord(u"CONSTRAINTS");
                acceptWord(u"PURGE");
            }
        } else if (acceptWord(u"COMMIT")) {
            st.kind = Statement::Commit;
            acceptWord(u"WORK");
        } else if (acceptWord(u"ROLLBACK")) {
            st.kind = Statement::Rollback;
            acceptWord(u"WORK");
        } else {
            raiseOra(900);
        }
        return st;
    }

    // Reads one statement of a block together with its ";", which is required even after the last
    // one before END.
    Statement blockStatement()
    {
        Statement st;
        const Token &t = peek();
        // Must come before the call branch, which would take NULL for the name of a procedure.
        if (t.isWord(u"NULL")) {
            next();
            st.kind = Statement::NullStmt;
        } else if (t.isWord(u"INSERT") || t.isWord(u"UPDATE") || t.isWord(u"DELETE") || t.isWord(u"COMMIT")
                   || t.isWord(u"ROLLBACK")) {
            st = statementBody(false);
        } else if (t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedIdentifier) {
            st.kind = Statement::Call;
            // "p;" and "p();" give the same result: the name joined with dots and an empty list of
            // values.
            QStringList names;
            for (const Ident &i : dottedName()) names << i.name;
            st.procedure = names.join(QLatin1Char('.'));
            if (acceptOp(u"(")) {
                if (!peek().isOp(u")")) {
                    do st.values.push_back(expr());
                    while (acceptOp(u","));
                }
                expectOp(u")");
            }
        } else {
            unexpectedInBlock(QStringLiteral("NULL INSERT UPDATE DELETE COMMIT ROLLBACK <an identifier>"));
        }
        if (!acceptOp(u";")) unexpectedInBlock(QStringLiteral(";"));
        return st;
    }

    // The text up to the next "," or ")" of the enclosing list, as written.
    QString rawUntilListEnd()
    {
        const int b = peek().begin;
        // Commas inside nested parentheses do not end the item: "CHECK (a IN (1,2)), b" stops at
        // the comma before b. The ending "," or ")" is left for the caller.
        int depth = 0;
        while (peek().kind != TokenKind::End) {
            if (peek().isOp(u"(")) ++depth;
            if (peek().isOp(u")")) {
                if (depth == 0) break;
                --depth;
            }
            if (depth == 0 && peek().isOp(u",")) break;
            next();
        }
        return m_sql.mid(b, peek().begin - b).trimmed();
    }

    // Each list entry is either a table constraint, kept as raw text, or a column: a name, a type
    // and whatever is left as its constraints. The raw text is cut from the statement, so its
    // spelling and case survive.
    void createTableBody(Statement &st)
    {
        expectOp(u"(");
        do {
            if (peek().isWord(u"CONSTRAINT") || peek().isWord(u"PRIMARY") || peek().isWord(u"UNIQUE")
                || peek().isWord(u"FOREIGN")) {
                st.tableConstraints << rawUntilListEnd();
                // In a do-while, continue goes to the loop condition, so the comma after the
                // constraint is still consumed.
                continue;
            }
            ColumnDef cd;
            cd.name = ident();
            const int tb = peek().begin;
            ident(); // type name
            if (acceptOp(u"(")) {
                while (!peek().isOp(u")") && peek().kind != TokenKind::End) next();
                expectOp(u")");
            }
            // The token before m_pos is the last one consumed, so the type text includes its
            // length or precision, as in VARCHAR2(20).
            cd.typeText = m_sql.mid(tb, m_tokens[m_pos - 1].end - tb);
            cd.constraints = rawUntilListEnd();
            st.columnDefs.push_back(std::move(cd));
        } while (acceptOp(u","));
        expectOp(u")");
        if (acceptWord(u"ON")) {
            expectWord(u"COMMIT");
            next();
            expectWord(u"ROWS");
        }
    }

public:
    // Reads a whole query: one or more cores joined by set operators. setOps[i] stands between
    // cores[i] and cores[i+1], so there is always one core more than operators: "A UNION B MINUS
    // C" gives three cores and two operators. The source order is kept and no operator binds
    // tighter than another.
    std::unique_ptr<Select> select()
    {
        const Nesting nesting(*this);
        auto sel = std::make_unique<Select>();
        sel->cores.push_back(selectCore(*sel));
        for (;;) {
            QString op;
            if (acceptWord(u"UNION")) op = acceptWord(u"ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
            else if (acceptWord(u"INTERSECT")) op = QStringLiteral("INTERSECT");
            else if (acceptWord(u"MINUS")) op = QStringLiteral("MINUS");
            else break;
            sel->setOps.push_back(op);
            sel->cores.push_back(selectCore(*sel));
        }
        // Read after the last core, so the ordering belongs to the combined result and not to that
        // core.
        if (acceptWord(u"ORDER")) {
            expectWord(u"BY");
            sel->orderBy = orderList();
        }
        return sel;
    }

private:
    // Shared by ORDER BY and the OVER clause. ASC is the default and is not recorded; nulls is set
    // to 1 for FIRST and 2 for LAST, and is left alone when the statement names neither.
    std::vector<OrderItem> orderList()
    {
        std::vector<OrderItem> items;
        do {
            OrderItem oi;
            oi.expr = expr();
            if (acceptWord(u"DESC")) oi.desc = true;
            else acceptWord(u"ASC");
            if (acceptWord(u"NULLS")) {
                if (acceptWord(u"FIRST")) oi.nulls = 1;
                else {
                    expectWord(u"LAST");
                    oi.nulls = 2;
                }
            }
            items.push_back(std::move(oi));
        } while (acceptOp(u","));
        return items;
    }

    // A parenthesised select inside a compound ("(SELECT ...) UNION ...") is read as one core
    // holding an inline view, which keeps the same rows.
    SelectCore selectCore(Select &)
    {
        SelectCore core;
        if (peek().isOp(u"(")) {
            next();
            TableRef tr;
            // select() takes everything inside the parentheses, set operators included, so "(A
            // UNION B) MINUS C" keeps its grouping although the list of cores is flat.
            tr.sub = select();
            expectOp(u")");
            SelectItem it;
            it.star = true;
            core.items.push_back(std::move(it));
            core.from.push_back(std::move(tr));
            return core;
        }
        if (!acceptWord(u"SELECT")) raiseOra(928);
        // UNIQUE is Oracle's older synonym for DISTINCT.
        if (acceptWord(u"DISTINCT") || acceptWord(u"UNIQUE")) core.distinct = true;
        else acceptWord(u"ALL");
        do core.items.push_back(selectItem());
        while (acceptOp(u","));
        // A FROM clause is required; queries without a table must name one, such as DUAL.
        if (!acceptWord(u"FROM")) raiseOra(923);
        fromList(core);
        if (acceptWord(u"WHERE")) core.where = condition();
        if (acceptWord(u"GROUP")) {
            expectWord(u"BY");
            do core.groupBy.push_back(expr());
            while (acceptOp(u","));
        }
        if (acceptWord(u"HAVING")) core.having = condition();
        return core;
    }

    // The star forms are recognised by lookahead before any expression is read, because expr()
    // can't read a star and tokens once consumed are not given back.
    SelectItem selectItem()
    {
        SelectItem it;
        if (peek().isOp(u"*")) {
            next();
            it.star = true;
            return it;
        }
        // qualifier.* (one or two parts)
        if ((peek().kind == TokenKind::Identifier || peek().kind == TokenKind::QuotedIdentifier)
            && peek(1).isOp(u".")) {
            // The two next() calls after the qualifier consume the dot and the star.
            if (peek(2).isOp(u"*")) {
                it.star = true;
                it.starQualifier.push_back(ident());
                next();
                next();
                return it;
            }
            // The same with a schema in front: "s.t.*" is five tokens, hence the look at the
            // fifth, peek(4).
            if ((peek(2).kind == TokenKind::Identifier || peek(2).kind == TokenKind::QuotedIdentifier)
                && peek(3).isOp(u".") && peek(4).isOp(u"*")) {
                it.star = true;
                it.starQualifier.push_back(ident());
                next();
                it.starQualifier.push_back(ident());
                next();
                next();
                return it;
            }
        }
        const int b = peek().begin;
        it.expr = expr();
        // Cut before the alias is read: "a + b total" keeps "a + b" as its source text and TOTAL
        // as its alias.
        it.sourceText = m_sql.mid(b, m_tokens[m_pos - 1].end - b);
        if (acceptWord(u"AS")) {
            it.alias = ident();
            it.hasAlias = true;
        } else if (isIdentToken(peek())) {
            // Without AS, a reserved word such as FROM ends the item. After AS any word is taken,
            // because no clause can start there.
            it.alias = ident();
            it.hasAlias = true;
        }
        return it;
    }

    // Produces a flat list in source order. Each entry records how it joins what stands before it,
    // so the order of the list carries meaning. The loop ends at the first token that is neither a
    // comma nor the start of a join.
    void fromList(SelectCore &core)
    {
        core.from.push_back(tableRef(TableRef::Comma));
        for (;;) {
            if (acceptOp(u",")) {
                core.from.push_back(tableRef(TableRef::Comma));
                continue;
            }
            TableRef::Join j;
            if (acceptWord(u"JOIN")) j = TableRef::Inner;
            else if (acceptWord(u"INNER")) {
                expectWord(u"JOIN");
                j = TableRef::Inner;
            } else if (acceptWord(u"LEFT")) {
                acceptWord(u"OUTER");
                expectWord(u"JOIN");
                j = TableRef::Left;
            } else if (acceptWord(u"RIGHT")) {
                acceptWord(u"OUTER");
                expectWord(u"JOIN");
                j = TableRef::Right;
            } else if (acceptWord(u"FULL")) {
                acceptWord(u"OUTER");
                expectWord(u"JOIN");
                j = TableRef::Full;
            } else if (acceptWord(u"CROSS")) {
                expectWord(u"JOIN");
                j = TableRef::Cross;
            } else break;
            TableRef tr = tableRef(j);
            // Every join but CROSS needs an ON condition; without one expectWord raises ORA-00905.
            if (j != TableRef::Cross) {
                expectWord(u"ON");
                tr.on = condition();
            }
            core.from.push_back(std::move(tr));
        }
    }

    // A parenthesis here always opens a sub-select, and the name stays empty then. The alias is
    // optional in both forms.
    TableRef tableRef(TableRef::Join join)
    {
        TableRef tr;
        tr.join = join;
        if (acceptOp(u"(")) {
            tr.sub = select();
            expectOp(u")");
        } else {
            tr.name = dottedName();
        }
        acceptWord(u"AS");
        if (isIdentToken(peek())) {
            tr.alias = ident();
            tr.hasAlias = true;
        }
        return tr;
    }

    // ---- expressions ----
    NodeP make(Node::Kind k, int begin)
    {
        auto n = std::make_unique<Node>(k);
        n->begin = begin;
        return n;
    }
    // Closes a node: its end in the text and its height, which with the
    // recursion above it must stay within kMaxDepth (a long chain of operators
    // nests as deeply as parentheses do).
    NodeP finish(NodeP n)
    {
        // The end comes from the last consumed token, so finish() must be called right after the
        // node's own last token has been read.
        n->end = m_tokens[m_pos > 0 ? m_pos - 1 : 0].end;
        int below = 0;
        for (const NodeP &a : n->args) below = std::max(below, a->height);
        for (const NodeP &a : n->partitionBy) below = std::max(below, a->height);
        for (const OrderItem &oi : n->overOrder) below = std::max(below, oi.expr->height);
        // A leaf has height 1, so a + b has 2 and a + b + c has 3.
        n->height = below + 1;
        // A long chain is built in a loop without recursion, so only this test stops it. In the
        // select list of a plain query m_depth is 1, so 198 "+" signs give height 199 and pass,
        // while one more raises.
        if (m_depth + n->height > kMaxDepth) tooDeep();
        return n;
    }

public:
    // The entry point for WHERE, ON, HAVING, parentheses and function arguments. It may also
    // return a plain value, since predicate() hands back its operand when no test follows.
    NodeP condition()
    {
        const Nesting nesting(*this);
        return orExpr();
    }

private:
    // A chain of one binary operator over operands of the next level.
    template <class Next>
    NodeP chain(Node::Kind kind, QStringView word, Next operand)
    {
        NodeP left = (this->*operand)();
        while (peek().isWord(word)) {
            next();
            auto n = make(kind, left->begin);
            n->args.push_back(std::move(left));
            n->args.push_back((this->*operand)());
            // The result so far becomes the left operand of the next operator, so a OR b OR c
            // groups as (a OR b) OR c. Each node has exactly two operands.
            left = finish(std::move(n));
        }
        return left;
    }
    // Lower levels bind tighter: a = 1 OR b = 2 AND c = 3 becomes an Or whose right side is the
    // And.
    NodeP orExpr() { return chain(Node::Or, u"OR", &Parser::andExpr); }
    NodeP andExpr() { return chain(Node::And, u"AND", &Parser::notExpr); }
    // NOT covers one predicate and stops at AND: NOT a = 1 AND b = 2 negates only the first
    // comparison.
    NodeP notExpr()
    {
        if (peek().isWord(u"NOT")) {
            // Repeated NOTs recurse before a node exists for finish() to measure, so the depth is
            // counted on the way down as well.
            const Nesting nesting(*this);
            const int b = next().begin;
            auto n = make(Node::Unary, b);
            n->text = QStringLiteral("NOT");
            n->args.push_back(notExpr());
            return finish(std::move(n));
        }
        return predicate();
    }
    // Reads one operand and at most one test on it. Comparisons don't chain: in "a = b = c" the
    // second "=" is left over, and the caller raises an error for it.
    NodeP predicate()
    {
        if (peek().isWord(u"EXISTS")) {
            const int b = next().begin;
            auto n = make(Node::Exists, b);
            expectOp(u"(");
            n->sub = select();
            expectOp(u")");
            return finish(std::move(n));
        }
        NodeP left = expr();
        const int b = left->begin;
        const Token &t = peek();
        if (t.kind == TokenKind::Operator
            && (t.text == u"=" || t.text == u"<>" || t.text == u"!=" || t.text == u"<" || t.text == u">"
                || t.text == u"<=" || t.text == u">=")) {
            QString op = next().text;
            // The lexer has already turned "^=" into "!=", so the tree knows a single spelling of
            // inequality.
            if (op == u"<>") op = QStringLiteral("!=");
            auto n = make(Node::Compare, b);
            n->text = op;
            n->args.push_back(std::move(left));
            // Quantified comparisons are refused here, before expr() reads the word.
            if (peek().isWord(u"ANY") || peek().isWord(u"SOME") || peek().isWord(u"ALL")) raiseOra(936);
            n->args.push_back(expr());
            return finish(std::move(n));
        }
        if (t.isWord(u"IS")) {
            next();
            auto n = make(Node::IsNull, b);
            n->negated = acceptWord(u"NOT");
            expectWord(u"NULL", 908);
            n->args.push_back(std::move(left));
            return finish(std::move(n));
        }
        bool negated = false;
        // NOT is consumed only when a test that can be negated follows it.
        if (t.isWord(u"NOT") && (peek(1).isWord(u"LIKE") || peek(1).isWord(u"IN") || peek(1).isWord(u"BETWEEN"))) {
            next();
            negated = true;
        }
        if (acceptWord(u"LIKE")) {
            auto n = make(Node::Like, b);
            n->negated = negated;
            n->args.push_back(std::move(left));
            n->args.push_back(expr());
            // A third argument is present only when the statement names an escape character.
            if (acceptWord(u"ESCAPE")) n->args.push_back(expr());
            return finish(std::move(n));
        }
        if (acceptWord(u"BETWEEN")) {
            auto n = make(Node::Between, b);
            n->negated = negated;
            n->args.push_back(std::move(left));
            // The bounds are read with expr(), which stops at AND. So in a BETWEEN 1 AND 5 AND b =
            // 2 the first AND separates the bounds and the second is left to andExpr().
            n->args.push_back(expr());
            expectWord(u"AND");
            n->args.push_back(expr());
            return finish(std::move(n));
        }
        if (acceptWord(u"IN")) {
            expectOp(u"(");
            // Decided by the token after the parenthesis. A list keeps the tested value as args[0]
            // with its members behind it; a sub-select keeps only the tested value in args and the
            // query in sub.
            if (peek().isWord(u"SELECT") || peek().isWord(u"WITH")) {
                auto n = make(Node::InSelect, b);
                n->negated = negated;
                n->args.push_back(std::move(left));
                n->sub = select();
                expectOp(u")");
                return finish(std::move(n));
            }
            auto n = make(Node::InList, b);
            n->negated = negated;
            n->args.push_back(std::move(left));
            do n->args.push_back(expr());
            while (acceptOp(u","));
            expectOp(u")");
            return finish(std::move(n));
        }
        if (negated) raiseOra(920);
        return left;
    }

public:
    // "+", "-" and "||" share one level and group from the left, as in Oracle: 'a' || 1 + 2 is
    // ('a' || 1) + 2, while "*" and "/" are taken first by term().
    NodeP expr() { return operatorChain({u"+", u"-", u"||"}, &Parser::term); }

private:
    NodeP term() { return operatorChain({u"*", u"/"}, &Parser::unary); }

    // Left-associative binary operators of one precedence level.
    NodeP operatorChain(std::initializer_list<QStringView> ops, NodeP (Parser::*operand)())
    {
        NodeP left = (this->*operand)();
        for (;;) {
            const Token &t = peek();
            if (std::none_of(ops.begin(), ops.end(), [&](QStringView op) { return t.isOp(op); })) break;
            const QString op = next().text;
            auto n = make(Node::Binary, left->begin);
            n->text = op;
            n->args.push_back(std::move(left));
            n->args.push_back((this->*operand)());
            // Begins at the left operand and ends at the right one, so the node spans the whole
            // chain read so far.
            left = finish(std::move(n));
        }
        return left;
    }
    // A sign binds tighter than "*", and is kept as a node of its own: -5 is a Unary over the
    // Number 5.
    NodeP unary()
    {
        if (peek().isOp(u"-") || peek().isOp(u"+")) {
            const Nesting nesting(*this);
            const Token &t = next();
            auto n = make(Node::Unary, t.begin);
            n->text = t.text;
            n->args.push_back(unary());
            return finish(std::move(n));
        }
        return primary();
    }
    // Reads a single operand, chosen by the kind of its first token. Numbers keep their text as
    // written, so no digits are lost to a conversion.
    NodeP primary()
    {
        const Token &t = peek();
        const int b = t.begin;
        switch (t.kind) {
        case TokenKind::Number: {
            next();
            auto n = make(Node::Number, b);
            n->text = t.text;
            return finish(std::move(n));
        }
        case TokenKind::String: {
            next();
            // Oracle: the empty string is NULL.
            auto n = make(t.text.isEmpty() ? Node::Null : Node::String, b);
            n->text = t.text;
            return finish(std::move(n));
        }
        case TokenKind::Parameter: {
            next();
            auto n = make(Node::Param, b);
            n->text = t.text;
            return finish(std::move(n));
        }
        case TokenKind::Operator:
            if (t.isOp(u"(")) {
                next();
                if (peek().isWord(u"SELECT") || peek().isWord(u"WITH")) {
                    auto n = make(Node::ScalarSelect, b);
                    n->sub = select();
                    expectOp(u")");
                    return finish(std::move(n));
                }
                // condition() serves both (a + b) * c and (a = 1 OR b = 2), so the two need not be
                // told apart beforehand.
                NodeP inner = condition();
                expectOp(u")");
                // Parentheses get no node; the shape of the tree holds the grouping. The span is
                // widened to take them in, so that an outer node starting here also begins at the
                // "(".
                inner->begin = b;
                inner->end = m_tokens[m_pos - 1].end;
                return inner;
            }
            raiseOra(936);
        case TokenKind::Identifier:
            // NULL and CASE are reserved words that may start an operand, so they are handled
            // before the test that refuses the others.
            if (t.text == u"NULL") {
                next();
                return finish(make(Node::Null, b));
            }
            if (t.text == u"CASE") return caseExpr();
            if (reserved().contains(t.text) && t.text != u"PRIOR") raiseOra(936);
            [[fallthrough]];
        case TokenKind::QuotedIdentifier: {
            std::vector<Ident> parts = dottedName();
            // Tells a call from Oracle's outer join mark: "t.id(+)" is a column, but "f(+1)" is a
            // call because no ")" follows the plus sign.
            if (peek().isOp(u"(") && !(peek(1).isOp(u"+") && peek(2).isOp(u")"))) {
                bool anyQuoted = false;
                QStringList names;
                for (const Ident &p : parts) {
                    anyQuoted |= p.quoted;
                    names << p.name;
                }
                // Function names are matched in their upper-case form, so a call with any quoted
                // part is refused as an invalid identifier.
                if (anyQuoted) raiseInvalidIdentifier(names.join(QLatin1Char('.')));
                return functionCall(names.join(QLatin1Char('.')), b);
            }
            auto n = make(Node::Column, b);
            n->parts = std::move(parts);
            if (peek().isOp(u"(") && peek(1).isOp(u"+") && peek(2).isOp(u")")) {
                // Consumes the three tokens "(", "+" and ")".
                next();
                next();
                next();
                n->outerMark = true;
            }
            return finish(std::move(n));
        }
        case TokenKind::End: break;
        }
        // Reached when the text ends where an operand is needed, as after a trailing "WHERE".
        raiseOra(936);
    }

    // Called with the name consumed and the parenthesis next. The name is not checked here; a
    // package function arrives with its parts joined by dots.
    NodeP functionCall(const QString &name, int b)
    {
        const Nesting nesting(*this);
        expectOp(u"(");
        auto n = make(Node::Function, b);
        n->text = name;
        if (peek().isOp(u"*")) {
            next();
            n->star = true;
        } else if (!peek().isOp(u")")) {
            if (acceptWord(u"DISTINCT")) n->distinct = true;
            else acceptWord(u"ALL");
            // Arguments are read as conditions, so each may be a plain value or a whole test, and
            // each counts as a level of nesting while it is read.
            do n->args.push_back(condition());
            while (acceptOp(u","));
        }
        expectOp(u")");
        if (acceptWord(u"OVER")) {
            // Set even for an empty "OVER ()", where both lists stay empty; that still differs
            // from a call without OVER.
            n->hasOver = true;
            expectOp(u"(");
            if (acceptWord(u"PARTITION")) {
                expectWord(u"BY");
                do n->partitionBy.push_back(expr());
                while (acceptOp(u","));
            }
            if (acceptWord(u"ORDER")) {
                expectWord(u"BY");
                n->overOrder = orderList();
            }
            // The parenthesis must close right after the ordering, so a window frame such as ROWS
            // BETWEEN raises ORA-00907.
            expectOp(u")");
        }
        return finish(std::move(n));
    }

    // The parts go into args in source order: the operand if hasOperand, then pairs of WHEN and
    // THEN, then the ELSE value if hasElse. CASE x WHEN 1 THEN 'a' ELSE 'b' END gives x, 1, 'a',
    // 'b'. Readers need both flags to find the pairs.
    NodeP caseExpr()
    {
        const Nesting nesting(*this);
        const int b = next().begin;
        auto n = make(Node::Case, b);
        if (!peek().isWord(u"WHEN")) {
            n->hasOperand = true;
            n->args.push_back(expr());
        }
        // At least one WHEN is required, with or without an operand.
        if (!peek().isWord(u"WHEN")) raiseOra(905);
        while (acceptWord(u"WHEN")) {
            // With an operand each WHEN holds a value to compare with it; without one it holds a
            // condition.
            n->args.push_back(n->hasOperand ? expr() : condition());
            expectWord(u"THEN");
            n->args.push_back(expr());
        }
        if (acceptWord(u"ELSE")) {
            n->hasElse = true;
            n->args.push_back(expr());
        }
        expectWord(u"END");
        return finish(std::move(n));
    }

    // The statement exactly as given; the token offsets index into it, so it must not be trimmed
    // or changed.
    QString m_sql;
    // Never empty, as it ends with the End token, and fixed after construction because methods
    // hold references to its elements.
    std::vector<Token> m_tokens;
    // Index of the next unread token; it only moves forward.
    std::size_t m_pos = 0;
    // Levels of Nesting now open; finish() adds a node's height to it.
    int m_depth = 0;
};

} // namespace

// Each call uses a Parser of its own, so no position or depth carries over. Text with no tokens,
// empty or only comments, raises ORA-00900.
Statement parseStatement(const QString &sql)
{
    Parser p(sql);
    return p.statement();
}

} // namespace korva::oracle::sql
