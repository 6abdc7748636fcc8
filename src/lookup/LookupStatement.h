#pragma once
#include <QString>
#include <QStringList>

namespace korva::lookup {

// Letter-case mode of a lookup search.
enum class CaseMode { Upper, Lower, Identical };

// The text of a lookup's query as a list of lines around two marker lines:
//   SELECT * FROM (
//   <the caller's SQL>
//   )
//   /* Clausula WHERE */
//   [WHERE line of the last search]
//   /* Clausula ORDER BY */
//   [ORDER BY line]
// A search replaces what lies between the markers, a sort what follows the second.
// The caller's columns are referred to as double-quoted identifiers, so aliases
// with blanks, accents and mixed case can be searched and sorted on; the search
// text reaches the statement only as a quoted literal.
class LookupStatement {
public:
    static inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
    static inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

    // The lines for a new lookup; orderField (trimmed) gives the first ordering.
    static QStringList open(const QString &sql, const QString &orderField);
    // The same layout with the caller's query as the inline view T:
    //   "SELECT T.*  FROM (", sql, ") T ", the two markers.
    static QStringList openAliased(const QString &sql);
    // Replaces the WHERE line: WHERE <column expression> <predicate>.
    static void search(QStringList &lines, const QString &field, const QString &operatorText, const QString &text,
                       CaseMode mode);
    // Replaces the ORDER BY line: ascending by the field.
    static void sort(QStringList &lines, const QString &field);

    // The comparison part of the WHERE line, ending with a blank: "LIKE '%x%' ",
    // "LIKE 'x%' ", "LIKE '%x' " for "Contendo", "Iniciado", "Finalizado", else
    // "<op> 'x' ". The value is trimmed and quoted with embedded quotes doubled.
    static QString Predicado(const QString &operador, const QString &valor);
    static QString quotedIdentifier(const QString &name);
    static QString caseConverted(const QString &text, CaseMode mode);

    static const QStringList &operators(); // "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"

    // A column reference for a field name: the name itself when it is a plain
    // upper-case identifier (as the server names an unquoted alias), else
    // the name as a double-quoted identifier.
    static QString columnReference(const QString &name);

    // The sort of the oldest lookup dialog, which rewrites a caller's whole
    // statement rather than marker lines. text is the statement with every
    // line ended by a line break. It is split at the first "where" and the
    // first "order by" (case-insensitive) into base, where part and order
    // part, and rebuilt on one line as
    //   base [ where <where part>] [ order by "FIELD" ASC|DESC /* ORDER ... */]
    // DESC when text already orders by the field ascending; no ORDER BY when
    // the old order part is exactly "FIELD".
    static QString toggledOrder(const QString &text, const QString &field);
};

} // namespace korva::lookup
