/*
 * Turns numbers and dates into text and back under Oracle's format elements, with Portuguese month
 * and day names. A date format is first split into elements, which are kept per thread; dateToText
 * then walks them to write, and textToDate walks the same list to read with a cursor over the
 * input. Numbers go through the C library's printing and are reshaped afterwards, with or without
 * a format. Bad formats and mismatching dates raise Oracle errors, while text that is no number
 * comes back as an empty optional and a number too wide for its format as a row of "#".
 */
#include "sql/OracleText.h"
#include "core/Convert.h"
#include "core/DateTime.h"
#include "core/RecentCache.h"
#include "sql/OraError.h"
#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace korva::oracle::oratext {

namespace {

// Names are UTF-8 and upper case, since caseLike lowers them and textToDate compares them with
// upper-cased input. The index is the month less one.
const char *const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                               "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char *const kMonthsShort[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Sunday comes first because the index is dayOfWeek() % 7, and Qt numbers Monday 1 to Sunday 7.
// The longest name has 13 characters, the width dateToText pads DAY to.
const char *const kDays[] = {"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                             "QUINTA-FEIRA", "SEXTA-FEIRA",   "SÁBADO"};
const char *const kDaysShort[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// Applies the letter case of the format element to a name: MON -> JAN, Mon -> Jan, mon -> jan.
QString caseLike(const QString &element, const QString &upperName)
{
    // Only the first two characters decide, so "mON" also gives "jan". The element must not be
    // empty.
    if (element.at(0).isLower()) return upperName.toLower();
    if (element.size() > 1 && element.at(1).isLower()) return upperName.left(1) + upperName.mid(1).toLower();
    return upperName;
}

struct Element {
    // Empty for a punctuation mark and a lone double quote for a literal; otherwise one of kNames.
    QString name; // upper case
    // The text as the format has it: its case steers caseLike, and for a literal it is the content
    // without the quotes.
    QString raw;
};

// Splits a date format into elements, literals in double quotes and punctuation.
std::vector<Element> parseDateElements(const QString &fmt)
{
    // The first match wins, so a longer name must stand before its own prefixes: with MON ahead of
    // MONTH, "MONTH" would split into MON and a stray "TH" that raises.
    static const char *const kNames[] = {"YYYY", "RRRR", "MONTH", "HH24", "HH12", "YYY", "MON", "DAY",
                                         "DDD",  "YY",   "RR",    "MM",   "DD",   "DY",  "HH",  "MI",
                                         "SS",   "AM",   "PM",    "FM",   "D",    "Y"};
    std::vector<Element> out;
    int i = 0;
    while (i < fmt.size()) {
        if (fmt.at(i) == QLatin1Char('"')) {
            int j = fmt.indexOf(QLatin1Char('"'), i + 1);
            // A literal without a closing quote runs to the end of the format.
            if (j < 0) j = fmt.size();
            out.push_back(Element{QStringLiteral("\""), fmt.mid(i + 1, j - i - 1)});
            i = j + 1;
            continue;
        }
        bool matched = false;
        for (const char *name : kNames) {
            const QString n = QString::fromLatin1(name);
            if (fmt.mid(i, n.size()).toUpper() == n) {
                out.push_back(Element{n, fmt.mid(i, n.size())});
                i += n.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // A letter or digit that starts no element is an error; other characters become one
        // punctuation element each.
        if (fmt.at(i).isLetterOrNumber()) raiseOra(1821);
        out.push_back(Element{QString(), fmt.mid(i, 1)});
        ++i;
    }
    return out;
}

// A format's elements, parsed once: a statement formats every row's dates
// with the same few formats. A format that raises is not kept.
const std::vector<Element> &dateElements(const QString &fmt)
{
    // Each thread has its own cache, so no lock is needed. Both callers finish walking one list
    // before they ask for another.
    thread_local RecentCache<QString, std::vector<Element>> recent;
    return recent.get(fmt, parseDateElements);
}

} // namespace

int errorCode(const QString &message)
{
    // Takes the first code in the message, so a stacked "ORA-06550: ... ORA-00942: ..." gives
    // 6550.
    static const QRegularExpression re(QStringLiteral("ORA-(\\d{5})"));
    const auto m = re.match(message);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString numberToText(double v, QChar decimal)
{
    // NaN fails the comparison with zero and so shares "~" with positive infinity.
    if (std::isnan(v) || std::isinf(v)) return v < 0 ? QStringLiteral("-~") : QStringLiteral("~");
    char buf[64];
    // Whole numbers below 1e15 are held exactly by a double, so they print in full without an
    // exponent.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else if (std::fabs(v) < 1e15 && std::fabs(v) >= 1e-10) {
        // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 prints as 0.3, not
        // 0.30000000000000004.
        std::snprintf(buf, sizeof buf, "%.15g", v);
        // %g changes to exponent form below 0.0001. Such a value is printed again in fixed form,
        // so 0.00001 ends up as ".00001" once the zeros are cut.
        if (std::strchr(buf, 'e')) std::snprintf(buf, sizeof buf, "%.20f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%.14E", v);
        QString s = QString::fromLatin1(buf);
        // 1.50000000000000E+20 -> 1.5E+20
        const int e = s.indexOf(QLatin1Char('E'));
        QString mant = s.left(e);
        while (mant.endsWith(QLatin1Char('0'))) mant.chop(1);
        // A whole mantissa loses its point too: 1.00000000000000E+20 becomes 1E+20.
        if (mant.endsWith(QLatin1Char('.'))) mant.chop(1);
        QString exp = s.mid(e);
        exp.replace(QRegularExpression(QStringLiteral("([+-])0+(\\d)")), QStringLiteral("\\1\\2"));
        QString r = mant + exp;
        r.replace(QLatin1Char('.'), decimal);
        return r;
    }
    QString s = QString::fromLatin1(buf);
    // Zeros are cut only behind a point; otherwise 100 would become 1.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    // 0.5 becomes ".5" and -0.5 becomes "-.5". This has to come before the session's decimal
    // character replaces the point, because the tests look for ".".
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    s.replace(QLatin1Char('.'), decimal);
    return s;
}

// Takes the signs and marks off the format, prints the absolute value rounded to the format's
// decimals, then lays the digits over the integer positions from right to left. With decimal ","
// and group ".", 1234.5 under "9G999D00" gives " 1.234,50"; the leading blank holds the place of a
// minus.
QString numberToText(double v, const QString &format, QChar decimal, QChar group)
{
    QString fmt = format.toUpper();
    bool fm = false;
    // Prefixes come off in the order FM, S, "$". In another order, as in "$S999", the later one
    // stays in the format and raises ORA-01481 below.
    if (fmt.startsWith(QLatin1String("FM"))) {
        fm = true;
        fmt.remove(0, 2);
    }
    bool signLead = false, signTrail = false, dollar = false;
    if (fmt.startsWith(QLatin1Char('S'))) {
        signLead = true;
        fmt.remove(0, 1);
    }
    if (fmt.endsWith(QLatin1Char('S'))) {
        signTrail = true;
        fmt.chop(1);
    }
    if (fmt.endsWith(QLatin1String("MI"))) {
        signTrail = true;
        fmt.chop(2);
    }
    if (fmt.startsWith(QLatin1Char('$'))) {
        dollar = true;
        fmt.remove(0, 1);
    }
    int point = fmt.indexOf(QLatin1Char('.'));
    if (point < 0) point = fmt.indexOf(QLatin1Char('D'));
    const QString intFmt = point < 0 ? fmt : fmt.left(point);
    const QString fracFmt = point < 0 ? QString() : fmt.mid(point + 1);
    // Just digit positions and group marks may be left. A second decimal point lands in fracFmt
    // and is refused here.
    for (QChar c : intFmt + fracFmt)
        if (!QStringLiteral("90,G").contains(c)) raiseOra(1481);
    // zeroFrom counts the digit positions before the first "0", from which zeros are forced:
    // "9990" gives intDigits 4 and zeroFrom 3, so at least one digit is written.
    int intDigits = 0, zeroFrom = -1;
    for (QChar c : intFmt) {
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            if (c == QLatin1Char('0') && zeroFrom < 0) zeroFrom = intDigits;
            ++intDigits;
        }
    }
    const int fracDigits = static_cast<int>(fracFmt.count(QLatin1Char('9')) + fracFmt.count(QLatin1Char('0')));
    if (!std::isfinite(v)) return QString(format.size() + 1, QLatin1Char('#'));
    // A double has at most 309 integer digits; the fraction is as long as the format asks.
    std::vector<char> buf(static_cast<std::size_t>(fracDigits) + 320);
    std::snprintf(buf.data(), buf.size(), "%.*f", fracDigits, std::fabs(v));
    const QString num = QString::fromLatin1(buf.data());
    QString ip = num.section(QLatin1Char('.'), 0, 0);
    QString fp = fracDigits ? num.section(QLatin1Char('.'), 1, 1) : QString();
    auto nonZero = [](const QString &digits) {
        return std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != QLatin1Char('0'); });
    };
    // The sign is judged on the rounded digits, so -0.001 under "0.00" does not print as a
    // negative zero.
    const bool negative = v < 0 && (nonZero(ip) || nonZero(fp));
    // A lone zero before the point is dropped here and returns only if the format has a "0" there
    // or there are no decimals.
    if (ip == QLatin1String("0")) ip.clear();
    // Too many integer digits give "#" instead of a cut number: 1234 under "999" gives "####".
    if (ip.size() > intDigits) return QString(format.size() + 1, QLatin1Char('#'));
    // digits needed: the value's own, or down to the first '0' of the format
    int width = static_cast<int>(ip.size());
    if (zeroFrom >= 0) width = std::max(width, intDigits - zeroFrom);
    if (width == 0 && fracDigits == 0) width = 1; // zero prints as 0
    while (ip.size() < width) ip.prepend(QLatin1Char('0'));
    // lay the digits over the format positions from the right
    QString out;
    // Index of the next digit to place; once it is negative, the remaining positions are blank, or
    // left out under FM.
    int di = static_cast<int>(ip.size()) - 1;
    for (int i = static_cast<int>(intFmt.size()) - 1; i >= 0; --i) {
        const QChar c = intFmt.at(i);
        if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            // A group mark is written only while digits remain to its left, so 12 under "9,999"
            // shows a blank in its place.
            if (di >= 0) out.prepend(c == QLatin1Char('G') ? group : QLatin1Char(','));
            else if (!fm) out.prepend(QLatin1Char(' '));
            continue;
        }
        if (di >= 0) out.prepend(ip.at(di--));
        else if (!fm) out.prepend(QLatin1Char(' '));
    }
    if (fracDigits) {
        // "D" writes the session's decimal character, "." stays a point whatever the session uses.
        out += point >= 0 && fmt.at(point) == QLatin1Char('D') ? decimal : QLatin1Char('.');
        QString f = fp;
        if (fm) {
            // FM drops trailing zeros of '9' positions
            int keep = static_cast<int>(f.size());
            // Walks from the right and stops at the first "0" position or non-zero digit. Under
            // "FM990.099", 1.5 gives "1.5" and 1 gives "1.0".
            for (int i = static_cast<int>(fracFmt.size()) - 1, k = keep - 1; i >= 0 && k >= 0; --i, --k) {
                if (fracFmt.at(i) == QLatin1Char('9') && f.at(k) == QLatin1Char('0') && k == keep - 1) --keep;
                else break;
            }
            f = f.left(keep);
        }
        out += f;
    }
    // The currency mark goes on before the sign, so the sign stands outside it.
    if (dollar) out.prepend(QLatin1Char('$'));
    if (signLead) out.prepend(negative ? QLatin1Char('-') : QLatin1Char('+'));
    else if (signTrail) {
        if (negative) out += QLatin1Char('-');
        else if (!fm) out += QLatin1Char(' ');
    } else if (negative) out.prepend(QLatin1Char('-'));
    else if (!fm) out.prepend(QLatin1Char(' '));
    if (fm) out = out.trimmed();
    return out;
}

std::optional<double> textToNumber(const QString &in, QChar decimal)
{
    const QString s = in.trimmed();
    if (s.isEmpty()) return std::nullopt;
    QString norm;
    bool digit = false, point = false, exp = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // isDigit also accepts digits of other scripts, hence the limit to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            norm += c;
            digit = true;
            continue;
        }
        // A sign may stand at the very start or directly after the exponent letter.
        if ((c == QLatin1Char('-') || c == QLatin1Char('+'))
            && (i == 0 || (exp && (norm.endsWith(QLatin1Char('e')))))) {
            norm += c;
            continue;
        }
        if (c == decimal && !point && !exp) {
            norm += QLatin1Char('.');
            point = true;
            continue;
        }
        if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digit && !exp) {
            norm += QLatin1Char('e');
            exp = true;
            continue;
        }
        return std::nullopt;
    }
    // Refuses text that stops halfway, such as "+", "1e" or "1e-".
    if (!digit || norm.endsWith(QLatin1Char('e')) || norm.endsWith(QLatin1Char('+')) || norm.endsWith(QLatin1Char('-')))
        return std::nullopt;
    bool ok = false;
    const double v = norm.toDouble(&ok);
    // Also reached when the value is beyond a double's range, as with "1e999".
    if (!ok) return std::nullopt;
    return v;
}

QString dateToText(double days, const QString &format)
{
    const QDateTime dt = DateTime(days).toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Each FM in the format flips this, so 5 March under "FMDD/FMMM" gives "5/03". Year elements
    // keep their width either way.
    bool fm = false;
    QString out;
    auto num = [&](int v, int width) { return fm ? QString::number(v) : zeroPadded(v, width); };
    auto pad = [&](const QString &s, int width) { return fm ? s : s.leftJustified(width); };
    // D counts from Sunday as 1 to Saturday as 7. Hours 0 and 12 both print as 12 under HH12, and
    // AM and PM are interchangeable in a format: each prints the half of the day the time is in.
    for (const Element &e : dateElements(format)) {
        const QString &n = e.name;
        if (n.isEmpty() || n == u"\"") out += e.raw;
        else if (n == u"FM") fm = !fm;
        else if (n == u"YYYY" || n == u"RRRR") out += zeroPadded(d.year(), 4);
        else if (n == u"YYY") out += zeroPadded(d.year() % 1000, 3);
        else if (n == u"YY" || n == u"RR") out += zeroPadded(d.year() % 100, 2);
        else if (n == u"Y") out += QString::number(d.year() % 10);
        else if (n == u"MM") out += num(d.month(), 2);
        else if (n == u"MON") out += caseLike(e.raw, QString::fromUtf8(kMonthsShort[d.month() - 1]));
        else if (n == u"MONTH") out += pad(caseLike(e.raw, QString::fromUtf8(kMonths[d.month() - 1])), 9);
        else if (n == u"DD") out += num(d.day(), 2);
        else if (n == u"DDD") out += num(d.dayOfYear(), 3);
        else if (n == u"D") out += QString::number(d.dayOfWeek() % 7 + 1);
        else if (n == u"DY") out += caseLike(e.raw, QString::fromUtf8(kDaysShort[d.dayOfWeek() % 7]));
        else if (n == u"DAY") out += pad(caseLike(e.raw, QString::fromUtf8(kDays[d.dayOfWeek() % 7])), 13);
        else if (n == u"HH24") out += num(t.hour(), 2);
        else if (n == u"HH" || n == u"HH12") out += num(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2);
        else if (n == u"MI") out += num(t.minute(), 2);
        else if (n == u"SS") out += num(t.second(), 2);
        else if (n == u"AM" || n == u"PM") out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    }
    return out;
}

double textToDate(const QString &in, const QString &format)
{
    const QString s = in.trimmed();
    int pos = 0;
    int year = -1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, ampm = false, hour12 = false;
    const QDate today = QDate::currentDate();
    // What the format or the input leaves out defaults to the current year and month, day 1 and
    // midnight, so "15" under "DD" is the 15th of this month.
    month = today.month();
    year = today.year();
    auto skipSpaces = [&]() {
        while (pos < s.size() && s.at(pos).isSpace()) ++pos;
    };
    // Takes fewer digits than the limit, so "5/3/2024" fits "DD/MM/YYYY", but no more, which lets
    // "20240305" split under "YYYYMMDD".
    auto readInt = [&](int maxDigits) {
        skipSpaces();
        int start = pos;
        if (pos < s.size() && (s.at(pos) == QLatin1Char('-') || s.at(pos) == QLatin1Char('+'))) ++pos;
        while (pos < s.size() && pos - start < maxDigits && s.at(pos).isDigit()) ++pos;
        if (pos == start) raiseOra(1858);
        return s.mid(start, pos - start).toInt();
    };
    for (const Element &e : dateElements(format)) {
        const QString &n = e.name;
        if (n == u"FM") continue;
        if (n.isEmpty() || n == u"\"") {
            // punctuation matches any run of punctuation or blanks in the input
            skipSpaces();
            // When the input already stands at a letter or digit, a punctuation element consumes
            // nothing: "20240305" also reads under "YYYY-MM-DD". A literal must then match, in
            // either case.
            if (pos < s.size() && !s.at(pos).isLetterOrNumber()) ++pos;
            else if (pos < s.size() && n == u"\"") {
                if (s.mid(pos, e.raw.size()).compare(e.raw, Qt::CaseInsensitive) != 0) raiseOra(1861);
                pos += static_cast<int>(e.raw.size());
            }
            continue;
        }
        if (pos >= s.size()) break; // input may end early: remaining elements keep their defaults
        if (n == u"YYYY" || n == u"RRRR") {
            const int start = pos;
            year = readInt(4);
            // A year of two digits is completed even under YYYY: 24 becomes 2024 and 75 becomes
            // 1975.
            if (pos - start <= 2) year += year < 50 ? 2000 : 1900;
        } else if (n == u"YY" || n == u"RR") {
            year = readInt(2);
            // RR splits the centuries at 50, while YY stays in the current century.
            year += n == u"RR" ? (year < 50 ? 2000 : 1900) : (today.year() / 100) * 100;
        } else if (n == u"MM") {
            month = readInt(2);
            if (month < 1 || month > 12) raiseOra(1843);
        } else if (n == u"MON" || n == u"MONTH") {
            skipSpaces();
            bool found = false;
            for (int m = 0; m < 12 && !found; ++m) {
                // The full name is tried first; otherwise "MARÇO" would match as "MAR" and leave
                // "ÇO" behind. MON and MONTH both take either form.
                for (const char *name : {kMonths[m], kMonthsShort[m]}) {
                    const QString nm = QString::fromUtf8(name);
                    if (s.mid(pos, nm.size()).toUpper() == nm) {
                        month = m + 1;
                        pos += static_cast<int>(nm.size());
                        found = true;
                        break;
                    }
                }
            }
            if (!found) raiseOra(1843);
        } else if (n == u"DD") {
            day = readInt(2);
            // Only the general range is checked here; a day its month lacks, such as 30 February,
            // is caught once the whole date is known.
            if (day < 1 || day > 31) raiseOra(1847);
        } else if (n == u"HH24") {
            hour = readInt(2);
            if (hour > 23) raiseOra(1850);
        } else if (n == u"HH" || n == u"HH12") {
            hour = readInt(2);
            hour12 = true;
            if (hour < 1 || hour > 12) raiseOra(1849);
        } else if (n == u"MI") {
            minute = readInt(2);
            if (minute > 59) raiseOra(1851);
        } else if (n == u"SS") {
            second = readInt(2);
            if (second > 59) raiseOra(1852);
        } else if (n == u"AM" || n == u"PM") {
            skipSpaces();
            const QString w = s.mid(pos, 2).toUpper();
            // Either marker is accepted whichever one the format names.
            if (w != u"AM" && w != u"PM") raiseOra(1855);
            pm = w == u"PM";
            ampm = true;
            pos += 2;
        } else {
            // YYY, Y, DDD, D, DY and DAY can be written by dateToText but not read.
            raiseOra(1821);
        }
    }
    skipSpaces();
    // Input left over after the last element is an error, not ignored.
    if (pos < s.size()) raiseOra(1830);
    // Done after the loop because the marker may come before or after the hour. 12 AM becomes 0,
    // 12 PM stays 12 and 3 PM becomes 15; without a marker the hour stands as read.
    if (hour12 && ampm) hour = (hour % 12) + (pm ? 12 : 0);
    const QDate date(year, month, day);
    if (!date.isValid()) raiseOra(1839);
    return DateTime::fromQDateTime(QDateTime(date, QTime(hour, minute, second))).days();
}

} // namespace korva::oracle::oratext
