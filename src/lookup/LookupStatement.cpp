/*
 * Composes the SQL text of the lookup dialogs as a list of lines. open and openAliased wrap a
 * caller's query and add two marker lines; search and sort later find those markers again and
 * replace only their own part, so each can be repeated in any order without undoing the other.
 * Column names pass through quotedIdentifier and search text through Predicado, which does the
 * trimming and quoting. toggledOrder stands apart: it works on one whole statement string and uses
 * no markers.
 */
#include "lookup/LookupStatement.h"
#include <QRegularExpression>

namespace korva::lookup {

namespace {

int lastLineContaining(const QStringList &lines, const QString &marker)
{
    // Searching from the end passes over the same marker text inside the caller's SQL, which
    // stands before the markers. The result 0 also stands for not found, so search and sort need
    // lines laid out by open or openAliased.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(marker)) return static_cast<int>(i);
    return 0;
}

// Blanks and control characters at both ends are dropped.
QString trimmedValue(const QString &value)
{
    // The second loop stops at b, so a value of blanks only gives an empty string. A non-breaking
    // space (0xA0) lies above the limit and is kept.
    qsizetype b = 0, e = value.size();
    while (b < e && value.at(b).unicode() <= 0x20) ++b;
    while (e > b && value.at(e - 1).unicode() <= 0x20) --e;
    return value.mid(b, e - b);
}

QString literal(const QString &value)
{
    // A quote inside the value is doubled so that it does not end the literal: O'Neil becomes
    // 'O''Neil'.
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

} // namespace

const QStringList &LookupStatement::operators()
{
    static const QStringList ops{QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                 QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
                                 QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return ops;
}

QStringList LookupStatement::open(const QString &sql, const QString &orderField)
{
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), WhereMarker, OrderByMarker};
    // A blank orderField adds no line, which leaves the second marker last, just where sort
    // appends its ordering.
    const QString order = orderField.trimmed();
    if (!order.isEmpty()) lines << QStringLiteral("ORDER BY ") + quotedIdentifier(order);
    return lines;
}

QStringList LookupStatement::openAliased(const QString &sql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), WhereMarker, OrderByMarker};
}

QString LookupStatement::columnReference(const QString &name)
{
    // NOME_1 passes as it is; Nome, 1A and names with blanks or accents do not match and come back
    // quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    return plain.match(name).hasMatch() ? name : quotedIdentifier(name);
}

QString LookupStatement::quotedIdentifier(const QString &name)
{
    QString n = name;
    // An embedded double quote is doubled, so a"b becomes "a""b" and remains one identifier.
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString LookupStatement::caseConverted(const QString &text, CaseMode mode)
{
    switch (mode) {
    case CaseMode::Upper: return text.toUpper();
    case CaseMode::Lower: return text.toLower();
    case CaseMode::Identical: break;
    }
    return text;
}

QString LookupStatement::Predicado(const QString &operador, const QString &valor)
{
    // Trimming comes before the % signs are added, otherwise outer blanks would become part of the
    // pattern. For "Iniciado", the value " D'A " gives LIKE 'D''A%'.
    const QString v = trimmedValue(valor);
    if (operador == u"Contendo")
        return QStringLiteral("LIKE ") + literal(QLatin1Char('%') + v + QLatin1Char('%')) + QLatin1Char(' ');
    if (operador == u"Iniciado") return QStringLiteral("LIKE ") + literal(v + QLatin1Char('%')) + QLatin1Char(' ');
    if (operador == u"Finalizado") return QStringLiteral("LIKE ") + literal(QLatin1Char('%') + v) + QLatin1Char(' ');
    return operador + QLatin1Char(' ') + literal(v) + QLatin1Char(' ');
}

// Converts the column and the text to the same case, so the comparison ignores case in the Upper
// and Lower modes. Field Nome, "Contendo", text silva and mode Upper give WHERE Upper("Nome") LIKE
// '%SILVA%'.
void LookupStatement::search(QStringList &lines, const QString &field, const QString &operatorText, const QString &text,
                             CaseMode mode)
{
    const int w = lastLineContaining(lines, WhereMarker);
    const int o = lastLineContaining(lines, OrderByMarker);
    if (o > w) lines.remove(w, o - w);
    QString column = quotedIdentifier(field);
    if (mode == CaseMode::Upper) column = QStringLiteral("Upper(") + column + QLatin1Char(')');
    else if (mode == CaseMode::Lower) column = QStringLiteral("Lower(") + column + QLatin1Char(')');
    lines.insert(w, WhereMarker);
    lines.insert(w + 1, QStringLiteral("WHERE ") + column + QLatin1Char(' ')
                            + Predicado(operatorText, caseConverted(text, mode)));
}

void LookupStatement::sort(QStringList &lines, const QString &field)
{
    const int o = lastLineContaining(lines, OrderByMarker);
    // Cuts from the marker to the end and writes both lines anew, so repeated sorts do not pile
    // up; the criterion before the marker is not touched.
    lines.erase(lines.begin() + o, lines.end());
    lines << OrderByMarker << QStringLiteral("ORDER BY ") + quotedIdentifier(field);
}

QString LookupStatement::toggledOrder(const QString &text, const QString &field)
{
    // Positions as the original counts them: the keyword, then one more
    // character, is skipped; the final line break is not part of a clause.
    const qsizetype end = text.endsWith(QLatin1Char('\n')) ? text.size() - 1 : text.size();
    const qsizetype pw = text.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const qsizetype po = text.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    auto part = [&](qsizetype from, qsizetype to) { return from < to ? text.mid(from, to - from) : QString(); };
    QString base = text, wherePart, orderPart;
    // The offsets skip the keyword and one separator: 5 + 1 characters for "where", 8 + 1 for
    // "order by". In each case base ends where the first clause begins.
    if (pw >= 0 && po < 0) {
        wherePart = part(pw + 6, end);
        base = text.left(pw);
    } else if (pw < 0 && po >= 0) {
        orderPart = part(po + 9, end);
        base = text.left(po);
    } else if (pw >= 0 && po >= 0) {
        wherePart = part(pw + 6, po);
        orderPart = part(po + 9, end);
        base = text.left(pw);
    }
    QString result = base;
    if (!wherePart.isEmpty()) result += QStringLiteral(" where ") + wherePart.trimmed();
    const QString f = quotedIdentifier(field);
    // This test is case-sensitive, unlike the split above, and matches only the exact text written
    // below. Sorting by A thus gives ASC first, DESC on the next call and ASC again after that,
    // while an ordering written any other way starts with ASC.
    const QString direction = text.contains(QStringLiteral(" order by ") + f + QStringLiteral(" ASC /* ORDER ASC */"))
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : QStringLiteral(" ASC /* ORDER ASC */");
    if (orderPart != f) result += QStringLiteral(" order by ") + f + direction;
    return result;
}

} // namespace korva::lookup
