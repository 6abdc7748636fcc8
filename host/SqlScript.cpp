/*
 * Cuts a script into statements that can be sent one at a time, and prepares a single statement
 * the same way. Splitting goes line by line: a small scanner carries open quotes and comments
 * across lines, and the first keyword decides whether a semicolon or a "/" line ends the text.
 * Text made up only of comments is dropped.
 */
#include "SqlScript.h"
#include <QStringList>

namespace korva::host {

namespace {

// Scan state carried from one line to the next.
struct ScanState {
    bool inQuote = false;      // inside '...'
    bool inIdentifier = false; // inside "..."
    bool inComment = false;    // inside /* ... */
};

// Scans one line and returns the position of its last character outside quotes
// and comments that is not blank (-1 when there is none).
int lastSignificant(const QString &line, ScanState &st)
{
    int last = -1;
    const int n = static_cast<int>(line.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (st.inComment) {
            if (c == u'*' && i + 1 < n && line[i + 1] == u'/') {
                st.inComment = false;
                // Steps over the "/" so that it cannot open another comment with a following "*".
                ++i;
            }
            continue;
        }
        if (st.inQuote) {
            if (c == u'\'') st.inQuote = false; // '' re-enters at once
            last = i;
            continue;
        }
        if (st.inIdentifier) {
            if (c == u'"') st.inIdentifier = false;
            last = i;
            continue;
        }
        // A "--" comment ends with its line, so no state has to be carried over.
        if (c == u'-' && i + 1 < n && line[i + 1] == u'-') break;
        if (c == u'/' && i + 1 < n && line[i + 1] == u'*') {
            st.inComment = true;
            ++i;
            continue;
        }
        if (c == u'\'') st.inQuote = true;
        else if (c == u'"') st.inIdentifier = true;
        if (!c.isSpace()) last = i;
    }
    return last;
}

bool onlyComments(const QString &text)
{
    ScanState st;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (lastSignificant(line, st) >= 0) return false;
    return true;
}

QString trimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace()) --n;
    return s.left(n);
}

} // namespace

QString SqlScript::firstKeyword(const QString &text)
{
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace() || c == u'(') {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const int end = static_cast<int>(text.indexOf(QLatin1String("*/"), i + 2));
            // A comment still open gives no keyword, so split keeps the mode Unknown and tries
            // again with the next line added.
            if (end < 0) return QString();
            i = end + 2;
            continue;
        }
        int j = i;
        while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_')) ++j;
        return text.mid(i, j - i).toUpper();
    }
    return QString();
}

bool SqlScript::isBlock(const QString &text)
{
    const QString k = firstKeyword(text);
    return k == QLatin1String("BEGIN") || k == QLatin1String("DECLARE");
}

bool SqlScript::returnsRows(const QString &text)
{
    const QString k = firstKeyword(text);
    return k == QLatin1String("SELECT") || k == QLatin1String("WITH");
}

QList<ScriptStatement> SqlScript::split(const QString &script)
{
    QString normalized = script;
    // The pairs are replaced first; otherwise each "\r\n" would become two line breaks and the
    // line numbers would be wrong.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));

    QList<ScriptStatement> out;
    QStringList current;
    int startLine = 0;
    enum class Mode { Unknown, Sql, Block } mode = Mode::Unknown;
    ScanState st;

    // Closes the pending statement. The semicolon is removed by position because a comment may
    // follow it: "SELECT 1; -- done" becomes "SELECT 1 -- done". The mode must be read for the
    // block flag before it is reset.
    auto finish = [&](bool dropLastSemicolonAt, int lineIdx, int pos) {
        if (dropLastSemicolonAt) current[lineIdx].remove(pos, 1);
        const QString text = trimEnd(current.join(QLatin1Char('\n')));
        if (!onlyComments(text)) out.append({text, startLine, mode == Mode::Block});
        current.clear();
        mode = Mode::Unknown;
        st = ScanState{};
    };

    for (int ln = 0; ln < lines.size(); ++ln) {
        const QString &line = lines[ln];
        const QString trimmed = line.trimmed();
        // Uses the state left by the lines before, so a "/" inside an open quote or comment
        // remains part of the text.
        const bool slashLine = trimmed == QLatin1String("/") && !st.inQuote && !st.inComment && !st.inIdentifier;
        if (current.isEmpty()) {
            // With nothing pending, a "/" has no statement to end, as after one already closed by
            // its semicolon.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")) || trimmed == QLatin1String("/")) continue;
            startLine = ln + 1;
        } else if (slashLine) {
            finish(false, 0, 0);
            continue;
        }
        current.append(line);
        const int last = lastSignificant(line, st);
        if (mode == Mode::Unknown) {
            const QString k = firstKeyword(current.join(QLatin1Char('\n')));
            if (!k.isEmpty())
                mode = (k == QLatin1String("BEGIN") || k == QLatin1String("DECLARE")) ? Mode::Block : Mode::Sql;
        }
        // Only a semicolon that is the last significant character ends a statement, so "SELECT 1;
        // SELECT 2" on one line is not cut. In a block, semicolons end nothing.
        if (mode == Mode::Sql && last >= 0 && line[last] == u';' && !st.inQuote && !st.inComment && !st.inIdentifier)
            finish(true, static_cast<int>(current.size()) - 1, last);
    }
    if (!current.isEmpty()) finish(false, 0, 0);
    return out;
}

ScriptStatement SqlScript::single(const QString &statement)
{
    QString text = statement.trimmed();
    const bool block = isBlock(text);
    // Drops one semicolon and the blanks before it: "SELECT 1 ;" becomes "SELECT 1".
    if (!block && text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
        text = trimEnd(text);
    }
    return {text, 1, block};
}

} // namespace korva::host
