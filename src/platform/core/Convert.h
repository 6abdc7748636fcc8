#pragma once
#include "core/DateTime.h"
#include "core/FormatSettings.h"
#include <QString>
#include <optional>

namespace korva {

// Number to text with up to 15 significant digits and no trailing zeros:
// 12, 12,5, 0,5, -3 (with the settings' decimal separator). No exponent below 1e15.
QString floatToStr(double v, const FormatSettings &fs = FormatSettings::global());
// Text to number: optional sign, digits, the settings' decimal separator, optional exponent.
// Leading and trailing blanks are ignored. Raises EConvertError for anything else.
double strToFloat(const QString &s, const FormatSettings &fs = FormatSettings::global());
std::optional<double> tryStrToFloat(const QString &s, const FormatSettings &fs = FormatSettings::global());
// Whole numbers only; raises EConvertError otherwise.
std::int64_t strToInt(const QString &s);
std::optional<std::int64_t> tryStrToInt(const QString &s);

// Number with a display pattern: sections separated by ';' (positive;negative;zero),
// '0' digit, '#' optional digit, ',' grouping (anywhere before the point), '.' point,
// quoted literals. Output uses the settings' separators: "#,0.000" gives 1.234,500.
QString formatFloat(const QString &pattern, double v, const FormatSettings &fs = FormatSettings::global());

// n in decimal with at least `width` digits, zeros in front ("%1".arg(n,
// width, 10, '0') without its parsing, for the formats' hot paths).
QString zeroPadded(int n, int width);

// Date-time with a pattern of the tokens d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz am/pm, "/" and ":" (the settings' separators), quoted literals. As in the
// suite, "mm" right after an hour token means minutes.
QString formatDateTime(const QString &pattern, DateTime dt, const FormatSettings &fs = FormatSettings::global());
QString dateToStr(DateTime dt, const FormatSettings &fs = FormatSettings::global());
// Date, then the time when it is not midnight.
QString dateTimeToStr(DateTime dt, const FormatSettings &fs = FormatSettings::global());
// Text in the short date format, optionally followed by a time hh:nn[:ss]. Raises EConvertError.
DateTime strToDateTime(const QString &s, const FormatSettings &fs = FormatSettings::global());
std::optional<DateTime> tryStrToDateTime(const QString &s, const FormatSettings &fs = FormatSettings::global());

} // namespace korva
