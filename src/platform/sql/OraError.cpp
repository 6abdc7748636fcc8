/*
 * Builds the errors the server reports in Oracle's form, a prefix, a five-digit number and a text,
 * and throws them. A number is looked up in a table of texts, its placeholders are filled from the
 * caller's arguments, and the result travels in an EDatabaseError together with the number. PL/SQL
 * compile errors have a table of their own and are wrapped in ORA-06550 with their position. The
 * number conversion at the end uses the same route to report a value that is not a usable number.
 */
#include "sql/OraError.h"
#include <QHash>
#include <cmath>

namespace korva::oracle {

namespace {

// Oracle's texts for the errors this server raises.
const QHash<int, const char *> &oraTexts()
{
    // Numbers are written without leading zeros, which C++ would read as octal; numbered() pads
    // them, so 54 appears as ORA-00054. Where a text has %1, %2 and so on, the raising code must
    // pass its arguments in that order.
    static const QHash<int, const char *> texts = {
        // statements as written
        {900, "invalid SQL statement"},
        {901, "invalid CREATE command"},
        {904, "%1: invalid identifier"},
        {905, "missing keyword"},
        {906, "missing left parenthesis"},
        {907, "missing right parenthesis"},
        {908, "missing NULL keyword"},
        {911, "invalid character"},
        {913, "too many values"},
        {917, "missing comma"},
        {920, "invalid relational operator"},
        {923, "FROM keyword not found where expected"},
        {926, "missing VALUES keyword"},
        {928, "missing SELECT keyword"},
        {933, "SQL command not properly ended"},
        {936, "missing expression"},
        {938, "not enough arguments for function"},
        {939, "too many arguments for function"},
        {942, "table or view does not exist"},
        {947, "not enough values"},
        {955, "name is already used by an existing object"},
        {972, "identifier is too long"},
        {988, "missing or invalid password(s)"},
        {1416, "two tables cannot be outer-joined to each other"},
        {1468, "a predicate may reference only one outer-joined table"},
        {1705, "an outer join cannot be specified on a correlation column"},
        {1719, "outer join operator (+) not allowed in operand of OR or IN"},
        {1740, "missing double quote in identifier"},
        {1741, "illegal zero-length identifier"},
        {1756, "quoted string not properly terminated"},
        {1785, "ORDER BY item must be the number of a SELECT-list expression"},
        {1789, "query block has incorrect number of result columns"},
        {3001, "unimplemented feature"},
        {3095, "expression level is too deep"},
        {4043, "object %1 does not exist"},
        {6550, "line %1, column %2:\n%3"},
        {25156, "old style outer join (+) cannot be used with ANSI joins"},
        {30484, "missing window specification for this function"},
        // values and conversions
        {932, "inconsistent datatypes: expected %1 got %2"},
        {975, "date + date not allowed"},
        {1476, "divisor is equal to zero"},
        {1481, "invalid number format model"},
        {1722, "invalid number"},
        {6502, "PL/SQL: numeric or value error: %1"},
        {1821, "date format not recognized"},
        {1830, "date format picture ends before converting entire input string"},
        {1839, "date not valid for month specified"},
        {1841, "(full) year must be between -4713 and +9999, and not be 0"},
        {1843, "not a valid month"},
        {1847, "day of month must be between 1 and last day of month"},
        {1849, "hour must be between 1 and 12"},
        {1850, "hour must be between 0 and 23"},
        {1851, "minutes must be between 0 and 59"},
        {1852, "seconds must be between 0 and 59"},
        {1855, "AM/A.M. or PM/P.M. required"},
        {1858, "a non-numeric character was found where a numeric was expected"},
        {1898, "too many precision specifiers"},
        // the session and the database file
        {1, "unique constraint (%1) violated"},
        {54, "resource busy and acquire with NOWAIT specified or timeout expired"},
        {600, "internal error code, arguments: [%1]"},
        {1008, "not all variables bound"},
        {1013, "user requested cancel of current operation"},
        {30006, "resource busy; acquire with WAIT timeout expired"},
        {29024, "Certificate validation failure"},
        {56735, "elapsed time limit exceeded - call aborted"},
        {1031, "insufficient privileges"},
        {1115, "IO error reading block from file '%1'"},
        {1157, "cannot open database file '%1': %2"},
        {1578, "ORACLE data block corrupted (database file '%1')"},
        {1400, "cannot insert NULL into (%1)"},
        {1403, "no data found"},
        {1422, "exact fetch returns more than requested number of rows"},
        {1427, "single-row subquery returns more than one row"},
        {1438, "value larger than specified precision allowed for this column"},
        {12899, "value too large for column %1 (actual: %2, maximum: %3)"},
        {60, "deadlock detected while waiting for resource"},
        {1017, "invalid username/password; logon denied"},
        {3113, "end-of-file on communication channel"},
        {12541, "TNS:no listener (%1)"},
        {1919, "role '%1' does not exist"},
        {1979, "missing or invalid password for role '%1'"},
        {2291, "integrity constraint violated - parent key not found"},
        {3114, "not connected to ORACLE"},
        {12154, "TNS:could not resolve the connect identifier specified"},
        {16000, "database open for read-only access"},
        {21000, "error number argument to raise_application_error of %1 is out of range"},
    };
    return texts;
}

const QHash<int, const char *> &plsTexts()
{
    // Apart from the ORA texts, because the two prefixes number their errors independently.
    static const QHash<int, const char *> texts = {
        {103, "Encountered the symbol \"%1\" when expecting one of the following: %2"},
        {201, "identifier '%1' must be declared"},
        {306, "wrong number or types of arguments in call to '%1'"},
    };
    return texts;
}

// Fills %1..%9 in one pass, so that an argument holding "%2" stays as it is.
QString fill(const char *text, const QStringList &args)
{
    const QString t = QString::fromUtf8(text);
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // Only a percent sign followed by 1 to 9 is a placeholder; a lone one at the end, or "%0",
        // is copied as it stands. One digit is read, so "%12" means the first argument followed by
        // a "2".
        if (c == QLatin1Char('%') && i + 1 < t.size() && t.at(i + 1) >= QLatin1Char('1')
            && t.at(i + 1) <= QLatin1Char('9')) {
            // "%1" maps to index 0. An argument the caller did not pass gives an empty string, not
            // a failure.
            out += args.value(t.at(i + 1).unicode() - '1');
            // Steps over the digit, which would otherwise be copied after the argument.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString numbered(const char *prefix, int code, const QString &text)
{
    // The text goes in last: arg() replaces markers in whatever has been inserted so far, so a
    // "%2" inside a text inserted earlier would be overwritten. Code 904 is padded to "ORA-00904:
    // " and its text.
    return QStringLiteral("%1-%2: %3").arg(QLatin1String(prefix)).arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

} // namespace

QString oraText(int code, const QStringList &args)
{
    // The range of raise_application_error: the message is the caller's own, so it is neither
    // looked up nor searched for placeholders.
    if (code >= 20000 && code <= 20999) return numbered("ORA", code, args.value(0));
    const char *text = oraTexts().value(code);
    // A number missing from the table stops a debug build here. With assertions off, the arguments
    // joined by blanks serve as the text, so the details still reach the user.
    Q_ASSERT_X(text, "oraText", "an error number without a text");
    return numbered("ORA", code, text ? fill(text, args) : args.join(QLatin1Char(' ')));
}

EDatabaseError oraError(int code, const QStringList &args)
{
    return EDatabaseError(oraText(code, args), code);
}

void raiseOra(int code, const QStringList &args)
{
    // Never returns. Functions with a result, such as procedureNumber, rely on this where they end
    // in a raise.
    throw oraError(code, args);
}

void raiseInvalidIdentifier(const QString &name)
{
    // The quotes are added here, so callers pass the bare name: FOO gives ORA-00904: "FOO":
    // invalid identifier.
    raiseOra(904, {QLatin1Char('"') + name + QLatin1Char('"')});
}

QString plsText(int code, const QStringList &args)
{
    // Unlike oraText, there is no range of numbers with free text; each number needs its entry in
    // plsTexts().
    const char *text = plsTexts().value(code);
    Q_ASSERT_X(text, "plsText", "an error number without a text");
    return numbered("PLS", code, text ? fill(text, args) : args.join(QLatin1Char(' ')));
}

void raisePls(int line, int column, int plsCode, const QStringList &args)
{
    raiseOra(6550, {QString::number(line), QString::number(column), plsText(plsCode, args)});
}

double procedureNumber(const Variant &value)
{
    try {
        const double number = value.toDouble();
        // Infinity and NaN convert without an exception but are refused too: they fall out of the
        // try block to the raise below.
        if (std::isfinite(number)) return number;
    } catch (const EConvertError &) {}
    raiseOra(6502, {QStringLiteral("character to number conversion error")});
}

} // namespace korva::oracle
