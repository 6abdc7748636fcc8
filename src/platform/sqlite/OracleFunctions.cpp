/*
 * Supplies the Oracle-dialect SQL functions, under ora_ names, that statements can call on a
 * SQLite connection. For the scalar functions SQLite enters through dispatch, which turns the
 * arguments into Val, runs the function with the connection's ServerSession and reports a C++
 * exception as an SQL error. The functions read their arguments through asText, asNumber and
 * asDate, which convert implicitly by the session's NLS settings, and answer through resultText,
 * resultNumber or resultDate. Dates travel as blobs that datecodec recognises, and empty text
 * counts as NULL in both directions. The session given to registerFunctions is kept as a bare
 * pointer, so it must outlive the use of the functions.
 */
#include "sqlite/OracleFunctions.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "sql/DateCodec.h"
#include "sql/ErrorMessages.h"
#include "sql/OraError.h"
#include "sql/OracleText.h"
#include "sqlite/ServerSession.h"
#include <QDate>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace korva::oracle {

namespace {

// A server value as the functions see it.
struct Val {
    // inconsistent() indexes its table of type names by this value, so a new kind needs its name
    // there at the same position.
    enum Kind { Null, Num, Text, Date, Blob } kind = Null;
    // The number of a Num; for a Date, the days, with the time of day as the fraction (a quarter
    // day past midnight is 06:00).
    double d = 0;
    QString s;
    QByteArray b;
};

// Copies the value out of SQLite, so a Val stays valid after the call and does not depend on
// SQLite's buffers.
Val get(sqlite3_value *v)
{
    Val r;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER:
        r.kind = Val::Num;
        // A double holds whole numbers exactly only up to 2^53 (about 9.007e15); larger integers
        // lose their last digits here.
        r.d = static_cast<double>(sqlite3_value_int64(v));
        break;
    case SQLITE_FLOAT:
        r.kind = Val::Num;
        r.d = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT:
        r.kind = Val::Text;
        r.s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        // Oracle does not tell empty text from NULL. Doing this here lets the functions test for
        // Null alone, and means a Text value has at least one character.
        if (r.s.isEmpty()) r.kind = Val::Null;
        break;
    case SQLITE_BLOB: {
        const void *p = sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        // SQLite has no date type, so the content decides: a blob that decodes as a date is a Date
        // wherever it came from, and only the others stay Blob.
        if (auto days = datecodec::decode(p, n)) {
            r.kind = Val::Date;
            r.d = *days;
        } else {
            r.kind = Val::Blob;
            r.b = QByteArray(static_cast<const char *>(p), n);
        }
        break;
    }
    }
    return r;
}

// Valid only for functions registered with a session as their user data. ora_single_row is
// registered with a null pointer and must not call this.
ServerSession &session(sqlite3_context *ctx)
{
    return *static_cast<ServerSession *>(sqlite3_user_data(ctx));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    } // empty text is NULL
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as u is destroyed on return.
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *ctx, double d)
{
    // Whole results go back as INTEGER, so 6 / 2 gives 3 and not 3.0. The limit lies just below
    // 2^53, where each whole double is still exact and the cast cannot overflow. NaN fails the
    // comparison and goes to sqlite3_result_double, which SQLite turns into NULL.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else sqlite3_result_double(ctx, d);
}

// Dates keep the second as their finest unit.
double roundToSecond(double days)
{
    // floor keeps the fraction between 0 and 1 for negative day counts too. A fraction that rounds
    // up to 86400 seconds carries into the next day: 10.999999 has 86399.91 seconds, becomes 86400
    // and gives 11.
    const double whole = std::floor(days);
    const double secs = std::round((days - whole) * 86400.0);
    return whole + secs / 86400.0;
}

void resultDate(sqlite3_context *ctx, double days)
{
    // Checked before encoding, so a date calculation that leaves the supported range ends in
    // ORA-01841 and no blob is produced.
    if (!datecodec::inRange(days)) raiseOra(1841);
    unsigned char buf[datecodec::kSize];
    datecodec::encode(days, buf);
    sqlite3_result_blob(ctx, buf, datecodec::kSize, SQLITE_TRANSIENT);
}

// Raises ORA-00932 with the type that was wanted and the type that came. It does not return, which
// is why asNumber and asDate can end with a call to it.
[[noreturn]] void inconsistent(const char *expected, const Val &got)
{
    static const char *const names[] = {"NULL", "NUMBER", "CHAR", "DATE", "BLOB"};
    raiseOra(932, {QString::fromLatin1(expected), QString::fromLatin1(names[got.kind])});
}

// NULL becomes empty text, which resultText turns back into NULL, so a text function can often do
// without a NULL test of its own. Numbers and dates are written with the session's decimal
// character and date format; a blob raises ORA-00932.
QString asText(const ServerSession &ss, const Val &v)
{
    switch (v.kind) {
    case Val::Null: return QString();
    case Val::Num: return oratext::numberToText(v.d, ss.nlsDecimal);
    case Val::Text: return v.s;
    case Val::Date: return oratext::dateToText(v.d, ss.nlsDateFormat);
    case Val::Blob: inconsistent("CHAR", v);
    }
    return QString();
}

// Callers must deal with NULL first: here it raises ORA-00932, as a date or a blob does. Text is
// read with the session's decimal character, and text that is no number raises ORA-01722.
double asNumber(const ServerSession &ss, const Val &v)
{
    if (v.kind == Val::Num) return v.d;
    if (v.kind == Val::Text) {
        if (auto d = oratext::textToNumber(v.s, ss.nlsDecimal)) return *d;
        raiseOra(1722);
    }
    inconsistent("NUMBER", v);
}

// As with asNumber, NULL must be handled before the call. Text is read by the session's date
// format; a number is not taken as a day count but refused.
double asDate(const ServerSession &ss, const Val &v)
{
    if (v.kind == Val::Date) return v.d;
    if (v.kind == Val::Text) return oratext::textToDate(v.s, ss.nlsDateFormat);
    inconsistent("DATE", v);
}

// A number used as a count, position or number of digits, brought into the
// range the function can use (NaN counts as 0).
long long clamped(double v, long long lo, long long hi)
{
    if (std::isnan(v)) return 0;
    // The fraction is dropped toward zero (2.9 gives 2, -2.9 gives -2). The clamp has to come
    // before the cast, because converting a double outside the range of long long is undefined.
    return static_cast<long long>(std::clamp(std::trunc(v), static_cast<double>(lo), static_cast<double>(hi)));
}

// Positions and lengths in text: beyond any text the server holds.
constexpr long long kTextLimit = 1LL << 40;
// Oracle's longest VARCHAR2, the most LPAD and RPAD make.
constexpr long long kMaxPad = 32767;

using Fn = void (*)(sqlite3_context *, ServerSession &, const std::vector<Val> &);

// Each function passed as F gets an instantiation of its own with the plain signature SQLite
// calls, so no lookup is needed at run time. Exceptions must end here, since they cannot pass
// through SQLite's C code; the statement then fails with the exception's message.
template <Fn F>
void dispatch(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    try {
        std::vector<Val> args;
        args.reserve(static_cast<std::size_t>(argc));
        for (int i = 0; i < argc; ++i) args.push_back(get(argv[i]));
        F(ctx, session(ctx), args);
    } catch (const korva::Exception &e) {
        const QByteArray m = e.message().toUtf8();
        // SQLite copies the message, so m may go out of scope afterwards.
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// For functions where one NULL argument makes the result NULL. Testing first also keeps NULL away
// from asNumber and asDate, which would raise an error.
bool anyNull(const std::vector<Val> &a)
{
    for (const Val &v : a)
        if (v.kind == Val::Null) return true;
    return false;
}

// ---- conversions ----
void fConcat(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    QString s;
    for (const Val &v : a) s += asText(ss, v); // NULL counts as empty text
    resultText(ctx, s);
}

void fToChar(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    const Val &v = a[0];
    // A NULL format gives NULL, unlike a format left out, which means the session's default.
    if (v.kind == Val::Null || (a.size() > 1 && a[1].kind == Val::Null)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (a.size() == 1) {
        resultText(ctx, asText(ss, v));
        return;
    }
    const QString fmt = asText(ss, a[1]);
    // With a format, text is treated as a number: it is converted first and raises ORA-01722 if it
    // is not one.
    if (v.kind == Val::Date) resultText(ctx, oratext::dateToText(v.d, fmt));
    else resultText(ctx, oratext::numberToText(asNumber(ss, v), fmt, ss.nlsDecimal, ss.nlsGroup));
}

void fToNumber(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (a[0].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    // The format matters only for text; a number passes through unchanged whatever the format
    // says.
    if (a.size() > 1 && a[0].kind == Val::Text) {
        // A format only tells which characters may appear: strip group separators it allows.
        QString s = a[0].s;
        const QString fmt = asText(ss, a[1]).toUpper();
        // With '.' as group and ',' as decimal character, '1.234,56' under '9G999D99' loses its
        // '.' and is read as 1234.56. Without a G in the format the separator stays in the text.
        if (fmt.contains(QLatin1Char('G'))) s.remove(ss.nlsGroup);
        if (fmt.contains(QLatin1Char(','))) s.remove(QLatin1Char(','));
        // A literal point in the format overrides the session's decimal character: '1,234.5' under
        // '9,999.9' becomes '1234.5' and is read with '.'.
        QChar dec = fmt.contains(QLatin1Char('.')) ? QLatin1Char('.') : ss.nlsDecimal;
        if (auto d = oratext::textToNumber(s, dec)) {
            resultNumber(ctx, *d);
            return;
        }
        raiseOra(1722);
    }
    resultNumber(ctx, asNumber(ss, a[0]));
}

void fNum(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (a[0].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    resultNumber(ctx, asNumber(ss, a[0]));
}

void fToDate(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (a[0].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    // A value that is already a date is returned as it is, and the format is not used.
    if (a[0].kind == Val::Date) {
        resultDate(ctx, a[0].d);
        return;
    }
    const QString fmt = a.size() > 1 ? asText(ss, a[1]) : ss.nlsDateFormat;
    // A number is written as text first and then parsed by the format, so 20240131 can be read as
    // YYYYMMDD.
    resultDate(ctx, oratext::textToDate(asText(ss, a[0]), fmt));
}

void fDate(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (a[0].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    // Unlike fToDate, this refuses a number with ORA-00932 and reads text by the session's format
    // only.
    resultDate(ctx, asDate(ss, a[0]));
}

// TRUNC and ROUND of a number to a number of decimal digits (negative: to
// tens, hundreds, ...).
double atDigits(double v, double digits, double (*cut)(double))
{
    // For 2 digits the scale is 100: 12.345 becomes 1234.5, trunc leaves 1234 and the result is
    // 12.34. For -2 it is 0.01: 1250 becomes 12.5, round gives 13 and the result is 1300. Limits
    // of 400 lie beyond a double's exponent either way, so the power becomes infinity or 0, and
    // the two tests below handle those.
    const double scale = std::pow(10.0, static_cast<double>(clamped(digits, -400, 400)));
    if (scale == 0) return 0; // beyond the largest power of ten nothing is left
    const double scaled = v * scale;
    // Also catches 0 times infinity, which is NaN: a value of 0 comes back as 0.
    if (!std::isfinite(scaled)) return v; // more digits than the value has
    return cut(scaled) / scale;
}

// Cuts a date to the start of the unit named by the format. For 15 March 2024 14:37:20, MM gives 1
// March 00:00, YYYY gives 1 January 00:00, HH24 gives 14:00:00 and MI gives 14:37:00 on the same
// day. An empty format means the day; a format not listed raises ORA-01898.
double truncDate(double days, const QString &fmt)
{
    const QString f = fmt.toUpper();
    const QDateTime dt = DateTime(days).toQDateTime();
    const QDate d = dt.date();
    if (f.isEmpty() || f == u"DD" || f == u"DDD" || f == u"J") return std::floor(days);
    if (f == u"MM" || f == u"MON" || f == u"MONTH") return DateTime::fromQDate(QDate(d.year(), d.month(), 1)).days();
    if (f == u"YYYY" || f == u"YEAR" || f == u"YY" || f == u"RRRR")
        return DateTime::fromQDate(QDate(d.year(), 1, 1)).days();
    if (f == u"HH" || f == u"HH24") return DateTime::fromQDateTime(QDateTime(d, QTime(dt.time().hour(), 0))).days();
    if (f == u"MI") return DateTime::fromQDateTime(QDateTime(d, QTime(dt.time().hour(), dt.time().minute()))).days();
    raiseOra(1898);
}

void fTrunc(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (a[0].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    // Only a real date takes this path. Text is converted to a number below, even if it looks like
    // a date.
    if (a[0].kind == Val::Date) {
        resultDate(ctx, truncDate(a[0].d, a.size() > 1 ? asText(ss, a[1]) : QString()));
        return;
    }
    const double v = asNumber(ss, a[0]);
    resultNumber(ctx, atDigits(v, a.size() > 1 ? asNumber(ss, a[1]) : 0, [](double x) { return std::trunc(x); }));
}

void fRound(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (a[0].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    // Noon is the dividing point: 11:59:59 goes back to midnight of the same day, 12:00:00 goes on
    // to the next day.
    if (a[0].kind == Val::Date) {
        // ROUND(date) rounds to the nearest day
        resultDate(ctx, std::floor(a[0].d + 0.5));
        return;
    }
    const double v = asNumber(ss, a[0]);
    // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    resultNumber(ctx, atDigits(v, a.size() > 1 ? asNumber(ss, a[1]) : 0, [](double x) { return std::round(x); }));
}

// ---- arithmetic ----
void fAdd(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (a[0].kind == Val::Date && a[1].kind == Val::Date) raiseOra(975);
    if (a[0].kind == Val::Date) {
        // Fractions such as 1/24 have no exact binary form; rounding to the second makes a date
        // plus 1/24 land on the full hour, so that it compares equal to the same time reached
        // another way.
        resultDate(ctx, roundToSecond(a[0].d + asNumber(ss, a[1])));
        return;
    }
    if (a[1].kind == Val::Date) {
        resultDate(ctx, roundToSecond(a[1].d + asNumber(ss, a[0])));
        return;
    }
    resultNumber(ctx, asNumber(ss, a[0]) + asNumber(ss, a[1]));
}

void fSub(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (a[0].kind == Val::Date && a[1].kind == Val::Date) {
        // The difference is a plain number of days and is not rounded: 18:00 minus 06:00 on the
        // same day is 0.5.
        resultNumber(ctx, a[0].d - a[1].d);
        return;
    }
    if (a[0].kind == Val::Date) {
        resultDate(ctx, roundToSecond(a[0].d - asNumber(ss, a[1])));
        return;
    }
    // Tested before the first operand is converted, so text that is no number, minus a date,
    // reports the type mismatch and not ORA-01722.
    if (a[1].kind == Val::Date) inconsistent("NUMBER", a[1]);
    resultNumber(ctx, asNumber(ss, a[0]) - asNumber(ss, a[1]));
}

void fDiv(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    // The divisor is converted and tested first, so a zero divisor raises ORA-01476 before the
    // dividend is converted.
    const double d = asNumber(ss, a[1]);
    if (d == 0.0) raiseOra(1476);
    resultNumber(ctx, asNumber(ss, a[0]) / d);
}

void fAbs(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultNumber(ctx, std::fabs(asNumber(ss, a[0])));
}

void fMod(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double m = asNumber(ss, a[0]), n = asNumber(ss, a[1]);
    // The result takes the sign of the first argument: for -7 and 3 the quotient is cut to -2,
    // which leaves -1. A divisor of 0 returns the first argument, as in Oracle, and does not raise
    // an error.
    resultNumber(ctx, n == 0 ? m : m - n * std::trunc(m / n));
}

void fFloor(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Goes toward minus infinity, so -1.5 gives -2 where fTrunc gives -1.
    resultNumber(ctx, std::floor(asNumber(ss, a[0])));
}

void fCeil(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultNumber(ctx, std::ceil(asNumber(ss, a[0])));
}

void fSign(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double v = asNumber(ss, a[0]);
    resultNumber(ctx, v > 0 ? 1 : (v < 0 ? -1 : 0));
}

void fAddMonths(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double days = asDate(ss, a[0]);
    const QDateTime dt = DateTime(days).toQDateTime();
    const QDate d = dt.date();
    // Enough months to leave the date range either way; the result is then refused.
    const int months = static_cast<int>(clamped(asNumber(ss, a[1]), -200000, 200000));
    // Counting from the 1st keeps addMonths from shortening the day; the day is chosen afterwards.
    // 30 January 2024 plus 1 month gives 29 February, the shorter month's end, and 29 February
    // 2024 plus 1 gives 31 March, because a month end stays a month end. The time of day is kept.
    QDate target = QDate(d.year(), d.month(), 1).addMonths(months);
    // the last day of a month stays the last day
    int day = d.day() == d.daysInMonth() ? target.daysInMonth() : std::min(d.day(), target.daysInMonth());
    resultDate(ctx, DateTime::fromQDateTime(QDateTime(QDate(target.year(), target.month(), day), dt.time())).days());
}

void fLastDay(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime dt = DateTime(asDate(ss, a[0])).toQDateTime();
    const QDate d = dt.date();
    // Only the day changes: 10 February 2024 08:30 gives 29 February 2024 08:30.
    resultDate(ctx, DateTime::fromQDateTime(QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), dt.time())).days());
}

void fMonthsBetween(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d1 = DateTime(asDate(ss, a[0])).date(), d2 = DateTime(asDate(ss, a[1])).date();
    // Whole calendar months first, then the difference in days as 31sts: 15 March against 1
    // January 2024 is 2 + 14/31, about 2.45. Equal days, or two month ends such as 31 March and 29
    // February 2024, add no fraction and give a whole number. The result is negative when the
    // first date is the earlier one.
    double months = (d1.year() - d2.year()) * 12 + (d1.month() - d2.month());
    if (!(d1.day() == d2.day() || (d1.day() == d1.daysInMonth() && d2.day() == d2.daysInMonth())))
        months += (d1.day() - d2.day()) / 31.0;
    resultNumber(ctx, months);
}

// ---- text ----
void fUpper(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    // No NULL test is needed: NULL becomes empty text and resultText returns it as NULL.
    resultText(ctx, asText(ss, a[0]).toUpper());
}
void fLower(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    resultText(ctx, asText(ss, a[0]).toLower());
}

void fInitcap(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    QString s = asText(ss, a[0]).toLower();
    bool start = true;
    // A word is a run of letters and digits; anything else ends it. "3rd o'neil" becomes "3rd
    // O'Neil": the digit uses up the start of the first word, and the apostrophe begins a new one.
    for (QChar &c : s) {
        if (c.isLetterOrNumber()) {
            if (start) c = c.toUpper();
            start = false;
        } else start = true;
    }
    resultText(ctx, s);
}

void fSubstr(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = asText(ss, a[0]);
    long long pos = clamped(asNumber(ss, a[1]), -kTextLimit, kTextLimit);
    if (pos == 0) pos = 1;
    // A negative position counts from the end: -2 in 'KORVA' becomes 5 - 2 + 1 = 4 and yields
    // 'VA'. With -6 it becomes 0, before the start, and the result is NULL.
    if (pos < 0) pos = s.size() + pos + 1;
    if (pos < 1 || pos > s.size()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (a.size() > 2) {
        const long long len = clamped(asNumber(ss, a[2]), -kTextLimit, kTextLimit);
        if (len < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        // mid() stops at the end of the text, so a length that reaches past it is harmless.
        resultText(ctx, s.mid(static_cast<qsizetype>(pos - 1), static_cast<qsizetype>(len)));
    } else {
        resultText(ctx, s.mid(static_cast<qsizetype>(pos - 1)));
    }
}

void fLength(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (a[0].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    // Counts QString's UTF-16 units, the same unit in which fSubstr and fInstr count positions. A
    // number or date is measured in its text form.
    resultNumber(ctx, static_cast<double>(asText(ss, a[0]).size()));
}

void fInstr(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = asText(ss, a[0]), sub = asText(ss, a[1]);
    long long pos = a.size() > 2 ? clamped(asNumber(ss, a[2]), -kTextLimit, kTextLimit) : 1;
    long long occ = a.size() > 3 ? clamped(asNumber(ss, a[3]), -kTextLimit, kTextLimit) : 1;
    if (pos == 0 || occ < 1) {
        resultNumber(ctx, 0);
        return;
    }
    qsizetype found = -1;
    if (pos > 0) {
        qsizetype from = static_cast<qsizetype>(pos - 1);
        while (occ-- > 0) {
            found = s.indexOf(sub, from);
            if (found < 0) break;
            // The next search starts one character after the last match, so overlapping matches
            // count: the second 'AA' in 'AAA' is at position 2.
            from = found + 1;
        }
    } else {
        // -1 is the last character. lastIndexOf looks for a match that starts at or before this
        // index, so the second 'A' from the end of 'BANANA' is found at index 3 and reported as
        // position 4.
        qsizetype from = s.size() + static_cast<qsizetype>(pos);
        while (occ-- > 0) {
            // Qt reads a negative start as counted from the end: past the text's start there is nothing left.
            if (from < 0) {
                found = -1;
                break;
            }
            found = s.lastIndexOf(sub, from);
            if (found < 0) break;
            from = found - 1;
        }
    }
    // Turns the 0-based index into Oracle's 1-based position; the -1 for no match becomes 0.
    resultNumber(ctx, static_cast<double>(found + 1));
}

void fReplace(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    if (a[0].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = asText(ss, a[0]);
    const QString from = asText(ss, a[1]);
    // A NULL search text leaves the value unchanged. A replacement that is left out or NULL
    // deletes the matches, and if nothing remains the result is NULL.
    if (!from.isEmpty()) s.replace(from, a.size() > 2 ? asText(ss, a[2]) : QString());
    resultText(ctx, s);
}

// Removes characters that occur in set, in whatever order they stand, not set as a whole: 'xyxA'
// trimmed on the left with 'xy' gives 'A'. If the whole text goes, b and e meet and the result is
// empty, which the callers return as NULL.
QString trimSet(const QString &s, const QString &set, bool left, bool right)
{
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && set.contains(s.at(b))) ++b;
    if (right)
        while (e > b && set.contains(s.at(e - 1))) --e;
    return s.mid(b, e - b);
}

void fTrim(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    resultText(ctx, trimSet(asText(ss, a[0]), QStringLiteral(" "), true, true));
}
void fLtrim(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    resultText(ctx, trimSet(asText(ss, a[0]), a.size() > 1 ? asText(ss, a[1]) : QStringLiteral(" "), true, false));
}
void fRtrim(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    resultText(ctx, trimSet(asText(ss, a[0]), a.size() > 1 ? asText(ss, a[1]) : QStringLiteral(" "), false, true));
}

void pad(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a, bool left)
{
    if (anyNull(a)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = asText(ss, a[0]);
    const qsizetype n = static_cast<qsizetype>(clamped(asNumber(ss, a[1]), 0, kMaxPad));
    const QString fill = a.size() > 2 ? asText(ss, a[2]) : QStringLiteral(" ");
    if (n <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text that is too long loses its end for LPAD as well: '12345' padded to 3 is '123' on either
    // side.
    if (s.size() >= n) {
        resultText(ctx, s.left(n));
        return;
    }
    // The fill cannot be empty here, because empty text counts as NULL and anyNull has returned
    // already; with an empty fill the loop would not end. It may overshoot and is then cut: '12'
    // padded left to 5 with 'ab' needs 3 characters, so 'abab' becomes 'aba' and the result is
    // 'aba12'.
    QString f;
    while (f.size() < n - s.size()) f += fill;
    f.truncate(n - s.size());
    resultText(ctx, left ? f + s : s + f);
}
void fLpad(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    pad(ctx, ss, a, true);
}
void fRpad(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    pad(ctx, ss, a, false);
}

// ---- session and packages ----
void fSysdate(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &)
{
    resultDate(ctx, ss.sysdate());
}
void fUser(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &)
{
    resultText(ctx, ss.user.toUpper());
}

// A function of a package dropped in this session is no longer known. The
// check runs on each call, as statements are translated once and cached.
void requirePackage(const ServerSession &ss, const QString &function)
{
    // The dots are replaced by quote-dot-quote, so each part of the name is quoted separately in
    // the message; the outermost quotes are not added here.
    if (ss.isDropped(function)) raiseInvalidIdentifier(function.split(QLatin1Char('.')).join(QStringLiteral("\".\"")));
}

void fGetEmpresa(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &)
{
    requirePackage(ss, QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"));
    if (ss.company.isNullOrEmpty()) sqlite3_result_null(ctx);
    else resultNumber(ctx, ss.company.toDouble());
}

void fMensagemErro(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    requirePackage(ss, QStringLiteral("KORVA.PKG_ERRO.MENSAGEM_ERRO"));
    resultText(ctx, mensagemErro(asText(ss, a[0])));
}

// Traceability code of a box: company (3 digits), plant (SIF, 4 digits) and
// slaughter date (DDMMYY), as "EEE-SSSS-DDMMYY".
void fFormataRastreabilidade(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    requirePackage(ss, QStringLiteral("KORVA_PCP.PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE"));
    // Only a missing date makes the code NULL; a missing company or plant counts as 0 and appears
    // as zeros.
    if (a[2].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    const long long empresa = a[0].kind == Val::Null ? 0 : clamped(asNumber(ss, a[0]), -kTextLimit, kTextLimit);
    const long long sif = a[1].kind == Val::Null ? 0 : clamped(asNumber(ss, a[1]), -kTextLimit, kTextLimit);
    // Company 1, plant 123 and 5 March 2024 give "001-0123-050324". The widths are minimums, so a
    // longer number is written in full. A date given as text is read by the session's date format.
    resultText(ctx, QStringLiteral("%1-%2-%3")
                        .arg(empresa, 3, 10, QLatin1Char('0'))
                        .arg(sif, 4, 10, QLatin1Char('0'))
                        .arg(oratext::dateToText(asDate(ss, a[2]), QStringLiteral("DDMMYY"))));
}

// A stored traceability text in the same layout: blanks dropped, upper case,
// the company prefix added when the text lacks it.
void fReformataRastreabilidade(sqlite3_context *ctx, ServerSession &ss, const std::vector<Val> &a)
{
    requirePackage(ss, QStringLiteral("KORVA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE"));
    if (a[1].kind == Val::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    const long long empresa = a[0].kind == Val::Null ? 0 : clamped(asNumber(ss, a[0]), -kTextLimit, kTextLimit);
    QString t = asText(ss, a[1]).toUpper();
    t.remove(QLatin1Char(' '));
    // For company 1, '0123-05 0324' becomes '0123-050324' and, lacking "001-", is returned as
    // '001-0123-050324'. The comparison includes the dash, so '0011-...' does not count as
    // prefixed.
    const QString prefix = QStringLiteral("%1-").arg(empresa, 3, 10, QLatin1Char('0'));
    resultText(ctx, t.startsWith(prefix) ? t : prefix + t);
}

// ora_single_row(x), an aggregate: the value of a scalar sub-select's one row
// (NULL when it has none); a second row is ORA-01427, as in Oracle. The value
// is kept as it came (a date stays a date).
struct SingleRow {
    // A copy owned by the aggregate; singleRowFinal frees it.
    sqlite3_value *value;
    bool seen;
};

void singleRowStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite hands out zeroed memory on the first call for a group and the same block afterwards,
    // so seen starts false and value null. No constructor or destructor runs on it, so the struct
    // must stay plain data.
    auto *row = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!row) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (row->seen) {
        const QByteArray m = oraText(1427).toUtf8();
        sqlite3_result_error(ctx, m.constData(), static_cast<int>(m.size()));
        return;
    }
    row->seen = true;
    // argv is valid only during this call, so the value has to be duplicated to last until
    // singleRowFinal.
    row->value = sqlite3_value_dup(argv[0]);
    if (!row->value) sqlite3_result_error_nomem(ctx);
}

// Also called after an error, to free the value.
void singleRowFinal(sqlite3_context *ctx)
{
    // A size of 0 asks for the existing block without allocating one; with no rows there is none,
    // and the result is NULL.
    auto *row = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, 0));
    if (row && row->value) {
        // SQLite copies the value into the result, so it can be freed right after.
        sqlite3_result_value(ctx, row->value);
        sqlite3_value_free(row->value);
        row->value = nullptr;
    } else {
        sqlite3_result_null(ctx);
    }
}

struct Registration {
    const char *name;
    int args; // -1: any number
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

// With a fixed count SQLite refuses a call with another number of arguments before dispatch runs.
// The entries with -1 have optional arguments, which the functions detect through a.size().
const Registration kFunctions[] = {
    {"ora_concat", -1, dispatch<fConcat>},
    {"ora_to_char", -1, dispatch<fToChar>},
    {"ora_to_number", -1, dispatch<fToNumber>},
    {"ora_num", 1, dispatch<fNum>},
    {"ora_to_date", -1, dispatch<fToDate>},
    {"ora_date", 1, dispatch<fDate>},
    {"ora_trunc", -1, dispatch<fTrunc>},
    {"ora_round", -1, dispatch<fRound>},
    {"ora_add", 2, dispatch<fAdd>},
    {"ora_sub", 2, dispatch<fSub>},
    {"ora_div", 2, dispatch<fDiv>},
    {"ora_abs", 1, dispatch<fAbs>},
    {"ora_mod", 2, dispatch<fMod>},
    {"ora_floor", 1, dispatch<fFloor>},
    {"ora_ceil", 1, dispatch<fCeil>},
    {"ora_sign", 1, dispatch<fSign>},
    {"ora_add_months", 2, dispatch<fAddMonths>},
    {"ora_last_day", 1, dispatch<fLastDay>},
    {"ora_months_between", 2, dispatch<fMonthsBetween>},
    {"ora_upper", 1, dispatch<fUpper>},
    {"ora_lower", 1, dispatch<fLower>},
    {"ora_initcap", 1, dispatch<fInitcap>},
    {"ora_substr", -1, dispatch<fSubstr>},
    {"ora_length", 1, dispatch<fLength>},
    {"ora_instr", -1, dispatch<fInstr>},
    {"ora_replace", -1, dispatch<fReplace>},
    {"ora_trim", 1, dispatch<fTrim>},
    {"ora_ltrim", -1, dispatch<fLtrim>},
    {"ora_rtrim", -1, dispatch<fRtrim>},
    {"ora_lpad", -1, dispatch<fLpad>},
    {"ora_rpad", -1, dispatch<fRpad>},
    {"ora_sysdate", 0, dispatch<fSysdate>},
    {"ora_user", 0, dispatch<fUser>},
    {"ora_get_empresa", 0, dispatch<fGetEmpresa>},
    {"ora_mensagem_erro", 1, dispatch<fMensagemErro>},
    {"ora_formata_cod_rastreabilidade", 3, dispatch<fFormataRastreabilidade>},
    {"ora_reformata_cod_rastreabilidade", 2, dispatch<fReformataRastreabilidade>},
};

} // namespace

// Functions belong to one SQLite connection, so this has to run for each connection with its own
// session. No destructor is passed, so SQLite does not free the session.
void registerFunctions(sqlite3 *db, ServerSession *session)
{
    for (const Registration &r : kFunctions) {
        // Deterministic within a statement, so constant arguments (bound
        // parameters, SYSDATE) are evaluated once per execution.
        sqlite3_create_function_v2(db, r.name, r.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, r.fn, nullptr,
                                   nullptr, nullptr);
    }
    // An aggregate has no scalar function but a step and a final one. It needs no session, as it
    // hands its argument on unconverted.
    sqlite3_create_function_v2(db, "ora_single_row", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               singleRowStep, singleRowFinal, nullptr);
}

} // namespace korva::oracle
