/*
 * Finds bind parameters by walking the statement once, character by character, without parsing the
 * SQL. Each branch skips a whole token and moves the index past it, so a colon inside a literal or
 * comment never reaches the parameter branch.
 */
#include "db/SqlParams.h"
#include <QSet>

namespace korva::db {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

QString sqlParamKey(const QString &name)
{
    return name.toUpper();
}

QList<SqlParamName> sqlParamNames(const QString &sql)
{
    QList<SqlParamName> out;
    QSet<QString> seen;
    const qsizetype n = sql.size();
    auto add = [&out, &seen](const QString &spelling) {
        // Duplicates are judged by key but the first spelling is kept: ":Id" followed by ":ID"
        // gives one entry spelled "Id" with key "ID".
        QString key = sqlParamKey(spelling);
        if (seen.contains(key)) return;
        seen.insert(key);
        out.append({spelling, std::move(key)});
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        // At the last character this is a null QChar, which matches none of the two-character
        // tokens below.
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside the literal or identifier continues it.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed quote leaves j at n, so i goes past the end and the scan stops.
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i + 2);
            i = j < 0 ? n : j + 1;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            continue;
        }
        if (c == QLatin1Char(':')) {
            // Both characters are skipped together; otherwise the second colon of "a::date" would
            // start a parameter named "date".
            if (next == QLatin1Char(':') || next == QLatin1Char('=')) {
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            if (j < n && isAsciiDigit(sql.at(j))) {
                while (j < n && isAsciiDigit(sql.at(j))) ++j;
            } else if (j < n && isNameStart(sql.at(j))) {
                while (j < n && isNameChar(sql.at(j))) ++j;
            }
            // A colon with no digit or name start after it adds nothing. Digits end at the first
            // non-digit, so ":1a" yields "1".
            if (j > i + 1) add(sql.mid(i + 1, j - i - 1));
            i = j;
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace korva::db
