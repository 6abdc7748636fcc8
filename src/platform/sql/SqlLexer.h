#pragma once
#include <QString>
#include <vector>

namespace korva::oracle::sql {

enum class TokenKind { Identifier, QuotedIdentifier, String, Number, Parameter, Operator, End };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;  // identifiers upper-cased; quoted identifiers and strings as written (quotes removed)
    int begin = 0; // offset in the statement text
    int end = 0;

    bool is(TokenKind k, QStringView t) const { return kind == k && text == t; }
    bool isOp(QStringView t) const { return kind == TokenKind::Operator && text == t; }
    bool isWord(QStringView t) const { return kind == TokenKind::Identifier && text == t; }
};

// Splits an Oracle statement into tokens, dropping comments and white space.
// Raises EDatabaseError for an unterminated literal or an unknown character.
std::vector<Token> tokenize(const QString &sql);

} // namespace korva::oracle::sql
