/*
 * Converts numbers and dates to text and back, taking separators and date order from a
 * FormatSettings. The parsers come in pairs: the one returning an optional does the work, and its
 * partner turns an empty result into EConvertError. A number pattern is split into sections,
 * parsed and kept in a per-thread cache; the value's sign and rounding pick the section, and the
 * rounded digits are trimmed, padded and grouped to fit it. Date patterns are read token by token
 * on each call.
 */
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "core/RecentCache.h"
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korva {

QString floatToStr(double v, const FormatSettings &fs)
{
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    if (std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.15g", v);
        // %.15g may still pick an exponent for tiny numbers; print those in full.
        if (std::strchr(buf, 'e')) {
            // For 0.00001234 the first attempt gives 1.234e-05; eighteen decimals give
            // 0.000012340000000000, whose zeros are trimmed below. A value that is zero to
            // eighteen decimals ends up as 0.
            std::snprintf(buf, sizeof buf, "%.18f", v);
        }
    } else {
        std::snprintf(buf, sizeof buf, "%.15g", v);
    }
    QString s = QString::fromLatin1(buf);
    // The exponent test protects text such as 1.5e+20, whose last zero belongs to the exponent:
    // chopping it would leave 1.5e+2.
    if (s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), fs.decimalSeparator);
    return s;
}

std::optional<double> tryStrToFloat(const QString &in, const FormatSettings &fs)
{
    const QString s = in.trimmed();
    if (s.isEmpty()) return std::nullopt;
    QString norm;
    norm.reserve(s.size());
    bool seenPoint = false, seenDigit = false, seenExp = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            norm += c;
            seenDigit = true;
            continue;
        }
        // A sign may stand at the very start or directly after the exponent letter, so 1e-5 passes
        // and 1-5 does not.
        if ((c == QLatin1Char('+') || c == QLatin1Char('-'))
            && (i == 0 || (seenExp && (norm.endsWith(QLatin1Char('e')))))) {
            norm += c;
            continue;
        }
        if (c == fs.decimalSeparator && !seenPoint && !seenExp) {
            norm += QLatin1Char('.');
            seenPoint = true;
            continue;
        }
        if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && seenDigit && !seenExp) {
            norm += QLatin1Char('e');
            seenExp = true;
            continue;
        }
        return std::nullopt;
    }
    if (!seenDigit || norm.endsWith(QLatin1Char('e')) || norm.endsWith(QLatin1Char('-'))
        || norm.endsWith(QLatin1Char('+')))
        return std::nullopt;
    bool ok = false;
    const double v = norm.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

double strToFloat(const QString &s, const FormatSettings &fs)
{
    // Tests whether a value is present, not the value itself, so a parsed 0 is returned.
    if (auto v = tryStrToFloat(s, fs)) return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
}

std::optional<std::int64_t> tryStrToInt(const QString &in)
{
    const QString s = in.trimmed();
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

std::int64_t strToInt(const QString &s)
{
    if (auto v = tryStrToInt(s)) return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

namespace {

struct NumberSection {
    QString prefix, suffix;
    int minInt = 0;  // '0' before the point
    int minFrac = 0; // '0' after the point
    int maxFrac = 0; // '0' or '#' after the point
    bool grouping = false;
    bool empty = true;
};

// Works in three phases: literals before the first placeholder go to the prefix, placeholders set
// the counts, and the first literal after them ends the number. Everything later goes to the
// suffix, even another 0 or #, so "0 0" means one digit followed by the text " 0".
NumberSection parseSection(const QString &sec)
{
    NumberSection ns;
    bool inDigits = false, afterPoint = false, done = false;
    QString *lit = &ns.prefix;
    for (int i = 0; i < sec.size(); ++i) {
        QChar c = sec.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = sec.indexOf(c, i + 1);
            if (j < 0) j = sec.size();
            if (inDigits) {
                done = true;
                lit = &ns.suffix;
            }
            *lit += sec.mid(i + 1, j - i - 1);
            i = j;
            continue;
        }
        const bool digitChar =
            c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
        if (digitChar && !done) {
            ns.empty = false;
            inDigits = true;
            if (c == QLatin1Char(',')) {
                if (!afterPoint) ns.grouping = true;
            } else if (c == QLatin1Char('.')) afterPoint = true;
            else if (afterPoint) {
                ++ns.maxFrac;
                // A 0 makes every decimal place up to its own compulsory, so .#0 shows two
                // decimals just as .00 does.
                if (c == QLatin1Char('0')) ns.minFrac = ns.maxFrac;
            } else if (c == QLatin1Char('0')) ++ns.minInt;
            continue;
        }
        if (inDigits) {
            done = true;
            lit = &ns.suffix;
        }
        *lit += c;
    }
    return ns;
}

QString groupDigits(const QString &digits, QChar sep)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // Counts from the right: seven digits get separators before indexes 1 and 4, as in
        // 1.234.567.
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits.at(i);
    }
    return out;
}

// |v| as digits with exactly `frac` decimals ("1234.500"): first rounded to 15
// significant digits, then half away from zero at the last decimal, so that
// 12.25 shows as 12.3 and 1.005 as 1.01 although neither is exact in binary.
QString fixedDecimals(double a, int frac)
{
    a = std::fabs(a);
    QString digits;
    int pointPos = 1; // digits before the decimal point
    if (a != 0.0) {
        char buf[64];
        // One digit before the point and fourteen after make the 15 significant digits. 12.25
        // gives 1.22500000000000e+01, so digits starts with 1225 and pointPos is 2.
        std::snprintf(buf, sizeof buf, "%.14e", a);
        const char *e = std::strchr(buf, 'e');
        digits += QLatin1Char(buf[0]);
        for (const char *p = buf + 2; p < e; ++p) digits += QLatin1Char(*p);
        pointPos = std::atoi(e + 1) + 1;
    } else {
        digits = QStringLiteral("0");
    }
    // How many digits survive, counted from the first significant one. For 12.25 with one decimal
    // it is 3, and the digit at index 3, a 5, rounds 122 up to 123.
    const int keep = pointPos + frac;
    if (keep < 0) {
        // The first significant digit lies more than one place past the last decimal, so it cannot
        // round up: 0.0004 with two decimals becomes 0.00.
        digits.clear();
        pointPos = -frac;
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) digits[i--] = QLatin1Char('0');
            if (i >= 0) digits[i] = QChar(digits.at(i).unicode() + 1);
            else {
                // Either each kept digit was a 9 or none was kept. 9.99 to one decimal turns 99
                // into 00 and then 100, with the point one place further right: 10.0. 0.006 to two
                // decimals keeps no digit and becomes 0.01.
                digits.prepend(QLatin1Char('1'));
                ++pointPos;
            }
        }
    } else {
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    }
    if (pointPos <= 0) {
        digits.prepend(QString(-pointPos, QLatin1Char('0')));
        pointPos = 0;
    }
    QString intPart = digits.left(pointPos);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
    if (intPart.isEmpty()) intPart = QStringLiteral("0");
    const QString fracPart = digits.mid(pointPos);
    return frac > 0 ? intPart + QLatin1Char('.') + fracPart : intPart;
}

bool allZero(const QString &digits)
{
    for (QChar c : digits)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return false;
    return true;
}

// A pattern's sections, parsed once: a report formats every value of a
// column with the same few patterns.
struct FloatPattern {
    std::vector<NumberSection> sections;
    // Differs from NumberSection::empty: a blank second or third section is passed over, while one
    // holding only literals is used and prints them.
    std::vector<bool> blank; // the section's text is empty
};

FloatPattern parseFloatPattern(const QString &pattern)
{
    FloatPattern p;
    auto add = [&p](const QString &sec) {
        p.sections.push_back(parseSection(sec));
        p.blank.push_back(sec.isEmpty());
    };
    // Split on ';' outside quotes.
    QString cur;
    QChar q;
    for (QChar c : pattern) {
        if (!q.isNull()) {
            cur += c;
            if (c == q) q = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            q = c;
            cur += c;
            continue;
        }
        if (c == QLatin1Char(';')) {
            add(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Runs even when nothing follows the last ';', so there is at least one section and
    // formatFloat() can take sections[0] without a check.
    add(cur);
    return p;
}

const FloatPattern &floatPattern(const QString &pattern)
{
    thread_local RecentCache<QString, FloatPattern> recent;
    return recent.get(pattern, parseFloatPattern);
}

} // namespace

QString zeroPadded(int n, int width)
{
    // The loop below needs n >= 0, as % gives a negative remainder for a negative n; the width
    // limit keeps the digits within buf.
    if (n < 0 || width > 20) return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    char buf[32];
    int at = int(sizeof buf);
    do {
        buf[--at] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (int(sizeof buf) - at < width) buf[--at] = '0';
    return QString::fromLatin1(buf + at, qsizetype(sizeof buf) - at);
}

QString formatFloat(const QString &pattern, double v, const FormatSettings &fs)
{
    if (pattern.isEmpty()) return floatToStr(v, fs);
    const FloatPattern &fp = floatPattern(pattern);
    const auto has = [&fp](std::size_t i) { return fp.sections.size() > i && !fp.blank[i]; };
    const NumberSection *ns = &fp.sections[0];
    bool negSection = false;
    if (v < 0 && has(1)) {
        ns = &fp.sections[1];
        negSection = true;
    }
    QString num = fixedDecimals(v, ns->maxFrac);
    // A value that rounds to zero takes the zero section, or else the positive one.
    if (allZero(num)) {
        if (has(2)) {
            ns = &fp.sections[2];
            negSection = true;
            num = fixedDecimals(v, ns->maxFrac);
        } else if (negSection) {
            ns = &fp.sections[0];
            negSection = false;
            // Clearing v makes the digits zero at any precision. Under 0.000;(0.0), -0.04 is zero
            // to one decimal and so prints as 0.000, not -0.040.
            v = 0.0;
            num = fixedDecimals(v, ns->maxFrac);
        }
    }
    if (ns->empty) return ns->prefix + ns->suffix;

    // With the Brazilian separators, 1234.5 under #,##0.## arrives here as 1234.50, loses the zero
    // that minFrac does not ask for, and leaves as 1.234,5.
    QString intPart = num.section(QLatin1Char('.'), 0, 0);
    QString frac = ns->maxFrac > 0 ? num.section(QLatin1Char('.'), 1, 1) : QString();
    while (frac.size() > ns->minFrac && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    // Without a 0 before the point a zero whole part is dropped: 0.5 under #.00 shows as .50, and
    // 0 under a lone # shows as nothing.
    if (intPart == QLatin1String("0") && ns->minInt == 0) intPart.clear();
    while (intPart.size() < ns->minInt) intPart.prepend(QLatin1Char('0'));
    if (ns->grouping) intPart = groupDigits(intPart, fs.thousandSeparator);
    QString out = intPart;
    if (!frac.isEmpty()) out += fs.decimalSeparator + frac;
    // num is tested as well as v, so -0.004 under 0.00 prints without a sign. A negative section
    // brings its own marks, such as parentheses, and gets no sign either.
    const bool isNegative = v < 0 && !allZero(num);
    if (isNegative && !negSection) out.prepend(QLatin1Char('-'));
    return ns->prefix + out + ns->suffix;
}

QString formatDateTime(const QString &pattern, DateTime dt, const FormatSettings &fs)
{
    static const char *const kMonthsShort[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                               "jul", "ago", "set", "out", "nov", "dez"};
    static const char *const kMonthsLong[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                              "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    static const char *const kDaysShort[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    static const char *const kDaysLong[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                            "quinta-feira", "sexta-feira",   "sábado"};
    QDate d;
    QTime t;
    dt.split(d, t);
    QString out;
    // Set by an hour token and left alone by separators and literals, so the mm in hh:mm still
    // counts as minutes.
    bool lastWasHour = false;
    const QString p = pattern.isEmpty() ? fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat : pattern;
    auto two = [](int n) { return zeroPadded(n, 2); };
    for (int i = 0; i < p.size();) {
        const QChar c = p.at(i);
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < p.size() && p.at(i + run).toLower() == lc) ++run;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = p.indexOf(c, i + 1);
            if (j < 0) j = p.size();
            out += p.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday; % 7 moves Sunday to 0, where the
        // name tables start.
        if (lc == QLatin1Char('d')) {
            if (run == 1) out += QString::number(d.day());
            else if (run == 2) out += two(d.day());
            else if (run == 3) out += QString::fromUtf8(kDaysShort[d.dayOfWeek() % 7]);
            else out += QString::fromUtf8(kDaysLong[d.dayOfWeek() % 7]);
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            // Only one or two letters can mean minutes; mmm after an hour is still the month name.
            // Clearing the flag makes the last mm of "hh:mm mm" the month.
            if (lastWasHour && run <= 2) out += run == 1 ? QString::number(t.minute()) : two(t.minute());
            else if (run == 1) out += QString::number(d.month());
            else if (run == 2) out += two(d.month());
            else if (run == 3) out += QString::fromUtf8(kMonthsShort[d.month() - 1]);
            else out += QString::fromUtf8(kMonthsLong[d.month() - 1]);
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // One or two letters give the last two digits, so 2005 becomes 05; longer runs give at
            // least four.
            out += run <= 2 ? two(d.year() % 100) : zeroPadded(d.year(), 4);
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += run == 1 ? QString::number(t.hour()) : two(t.hour());
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += run == 1 ? QString::number(t.minute()) : two(t.minute());
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += run == 1 ? QString::number(t.second()) : two(t.second());
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            out += run == 1 ? QString::number(t.msec()) : zeroPadded(t.msec(), 3);
        } else if (c == QLatin1Char('/')) {
            out += QString(fs.dateSeparator).repeated(run);
        } else if (c == QLatin1Char(':')) {
            out += QString(fs.timeSeparator).repeated(run);
        } else {
            out += QString(c).repeated(run);
        }
        i += run;
    }
    return out;
}

QString dateToStr(DateTime dt, const FormatSettings &fs)
{
    return formatDateTime(fs.shortDateFormat, dt, fs);
}

QString dateTimeToStr(DateTime dt, const FormatSettings &fs)
{
    QString s = dateToStr(dt, fs);
    if (dt.time() != QTime(0, 0)) s += QLatin1Char(' ') + formatDateTime(fs.longTimeFormat, dt, fs);
    return s;
}

std::optional<DateTime> tryStrToDateTime(const QString &in, const FormatSettings &fs)
{
    const QString s = in.trimmed();
    if (s.isEmpty()) return std::nullopt;
    // Order of day, month and year follows the short date format.
    QString order;
    for (QChar c : fs.shortDateFormat.toLower()) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c)) order += c;
    }
    if (order.size() != 3) order = QStringLiteral("dmy");
    // One non-digit of any kind separates the date parts, whatever the settings say, so 5/3/24 and
    // 5-3-24 read alike. The first and last parts may have four digits because the year can stand
    // at either end; the time needs colons.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,4})\D(\d{1,2})\D(\d{1,4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    const auto m = re.match(s);
    if (!m.hasMatch()) return std::nullopt;
    int parts[3] = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        if (order.at(i) == QLatin1Char('d')) day = parts[i];
        else if (order.at(i) == QLatin1Char('m')) month = parts[i];
        else {
            year = parts[i];
            // Goes by the digits typed, not by the value: 49 means 2049, 50 means 1950, and 0024
            // stays the year 24.
            if (m.captured(i + 1).size() <= 2) year += year < 50 ? 2000 : 1900;
        }
    }
    const QDate date(year, month, day);
    // The expression checks only digit counts, so impossible dates such as 31/02/2024 are refused
    // here.
    if (!date.isValid()) return std::nullopt;
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.capturedLength(6) ? m.captured(6).toInt() : 0);
        if (!time.isValid()) return std::nullopt;
    }
    return DateTime::fromDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

DateTime strToDateTime(const QString &s, const FormatSettings &fs)
{
    if (auto v = tryStrToDateTime(s, fs)) return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
}

} // namespace korva
