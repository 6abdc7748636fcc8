#pragma once
#include <QList>
#include <QString>

namespace korva::host {

// One statement of a script, ready to send: a SQL statement without its closing
// ";", or an anonymous block with its final "END;".
struct ScriptStatement {
    QString text;
    int line = 0;       // 1-based line of the script where it starts
    bool block = false; // BEGIN ... END; / DECLARE ... block
    bool operator==(const ScriptStatement &o) const { return text == o.text && line == o.line && block == o.block; }
};

// Scripts in SQL*Plus form: a SQL statement ends with ";" at the end of a line
// (outside quotes and comments), a block that starts with BEGIN or DECLARE ends
// with a line holding only "/". A "/" line also ends a pending SQL statement.
// Blank lines and "--" comment lines between statements are skipped; text left
// at the end of the script is a last statement unless it holds only comments.
class SqlScript {
public:
    static QList<ScriptStatement> split(const QString &script);

    // A single statement given as it is (a command-line argument): a trailing
    // ";" of a SQL statement is dropped, a block is kept whole.
    static ScriptStatement single(const QString &statement);

    // The first word of a statement, upper case, after blanks, comments and "(".
    static QString firstKeyword(const QString &text);
    static bool isBlock(const QString &text);     // BEGIN or DECLARE
    static bool returnsRows(const QString &text); // SELECT or WITH
};

} // namespace korva::host
