/*
 * Turns statement text into tokens in one pass from left to right. At each position the shapes are
 * tried in a fixed order: white space, comments, literals, names, parameters, then operators. Each
 * turn of the loop consumes at least one character or raises an error, so the loop ends. Tokens
 * carry offsets into the untouched text, which lets the parser cut out the original spelling
 * later. The list closes with an End token, so a reader has something to look at past the last
 * real one.
 */
#include "sql/SqlLexer.h"
#include "sql/OraError.h"

namespace korva::oracle::sql {

namespace {
// Oracle's longest name, in bytes.
constexpr int kMaxIdentifierBytes = 128;

void checkIdentifierLength(QStringView name)
{
    // UTF-8 needs at least one byte per UTF-16 unit, so the cheap size test settles long names
    // without a conversion. Accented letters need the second test: 65 times "é" is 65 units but
    // 130 bytes, and raises.
    if (name.size() > kMaxIdentifierBytes || name.toUtf8().size() > kMaxIdentifierBytes) raiseOra(972);
}

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}
} // namespace

std::vector<Token> tokenize(const QString &sql)
{
    // SQLite would end the translated text at a NUL, inside a literal or not.
    if (sql.contains(QChar(0))) raiseOra(911);
    std::vector<Token> out;
    const int n = sql.size();
    int i = 0;
    // b and e form a half-open range in sql: e is the offset just after the token.
    auto push = [&](TokenKind k, QString text, int b, int e) { out.push_back(Token{k, std::move(text), b, e}); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Tested before the operators, or "--" would come out as two minus signs. The newline
        // itself is left for the white space branch.
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int e = sql.indexOf(QLatin1String("*/"), i + 2);
            if (e < 0) raiseOra(1756);
            i = e + 2;
            continue;
        }
        const int b = i;
        if (c == QLatin1Char('\'')) {
            QString s;
            ++i;
            for (;;) {
                if (i >= n) raiseOra(1756);
                if (sql.at(i) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote and the literal goes on: 'it''s' gives
                    // the text it's, while its offsets span all 7 characters.
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += sql.at(i++);
            }
            push(TokenKind::String, s, b, i);
            continue;
        }
        if (c == QLatin1Char('"')) {
            // The next double quote ends the name; there is no doubling as in strings. Case is
            // kept, unlike in the unquoted names below.
            const int e = sql.indexOf(QLatin1Char('"'), i + 1);
            if (e < 0) raiseOra(1740);
            if (e == i + 1) raiseOra(1741);
            checkIdentifierLength(QStringView(sql).mid(i + 1, e - i - 1));
            push(TokenKind::QuotedIdentifier, sql.mid(i + 1, e - i - 1), b, e + 1);
            i = e + 1;
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql.at(i + 1).isDigit())) {
            while (i < n && sql.at(i).isDigit()) ++i;
            // A dot followed by another dot is the range operator, not a decimal point: "1..5"
            // gives 1, ".." and 5.
            if (i < n && sql.at(i) == QLatin1Char('.') && !(i + 1 < n && sql.at(i + 1) == QLatin1Char('.'))) {
                ++i;
                while (i < n && sql.at(i).isDigit()) ++i;
            }
            if (i < n && (sql.at(i) == QLatin1Char('e') || sql.at(i) == QLatin1Char('E'))) {
                // The exponent is taken only once a digit is seen behind it. Otherwise i stays on
                // the letter, so "2END" gives the number 2 and the word END.
                int j = i + 1;
                if (j < n && (sql.at(j) == QLatin1Char('+') || sql.at(j) == QLatin1Char('-'))) ++j;
                if (j < n && sql.at(j).isDigit()) {
                    i = j;
                    while (i < n && sql.at(i).isDigit()) ++i;
                }
            }
            push(TokenKind::Number, sql.mid(b, i - b), b, i);
            continue;
        }
        if (isIdentStart(c)) {
            while (i < n && isIdentPart(sql.at(i))) ++i;
            checkIdentifierLength(QStringView(sql).mid(b, i - b));
            push(TokenKind::Identifier, sql.mid(b, i - b).toUpper(), b, i);
            continue;
        }
        // Needing a name or digit after the colon leaves ":=" to the operators. The text drops the
        // colon and is upper-cased, so :id and :ID are the same parameter.
        if (c == QLatin1Char(':') && i + 1 < n && (isIdentStart(sql.at(i + 1)) || sql.at(i + 1).isDigit())) {
            ++i;
            while (i < n && isIdentPart(sql.at(i))) ++i;
            checkIdentifierLength(QStringView(sql).mid(b + 1, i - b - 1));
            push(TokenKind::Parameter, sql.mid(b + 1, i - b - 1).toUpper(), b, i);
            continue;
        }
        // Pairs go before single characters, or "<=" would be split into "<" and "=".
        static const char *const kTwo[] = {"||", "<>", "!=", "^=", "<=", ">=", ":=", "=>", ".."};
        bool matched = false;
        if (i + 1 < n) {
            const QString two = sql.mid(i, 2);
            for (const char *op : kTwo) {
                if (two == QLatin1String(op)) {
                    push(TokenKind::Operator, two == QLatin1String("^=") ? QStringLiteral("!=") : two, b, i + 2);
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched) continue;
        if (QStringLiteral("(),.;+-*/=<>%@").contains(c)) {
            push(TokenKind::Operator, QString(c), b, i + 1);
            ++i;
            continue;
        }
        // Reached by a character that starts no token, such as a lone "|" or "!".
        raiseOra(911);
    }
    // A zero-width token at the end of the text; the parser's lookahead relies on it being there,
    // even for empty input.
    out.push_back(Token{TokenKind::End, QString(), n, n});
    return out;
}

} // namespace korva::oracle::sql
