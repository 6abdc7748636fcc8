#pragma once
#include <QString>
#include <optional>

namespace korva::oracle {

class ServerSession;

// Conversions between numbers, dates and text as the server performs them,
// under the session's NLS settings.
namespace oratext {

// TO_CHAR(number) without a format: no trailing zeros, ".5" for 0.5.
QString numberToText(double v, QChar decimal);
// TO_CHAR(number, format) with the elements 9 0 . , D G FM S and "$".
QString numberToText(double v, const QString &format, QChar decimal, QChar group);
// Text to number; nullopt when it is not one (ORA-01722).
std::optional<double> textToNumber(const QString &s, QChar decimal);
// TO_CHAR(date, format): YYYY YY RR RRRR MM MON MONTH DD DY DAY D HH HH12 HH24 MI SS AM PM FM "lit".
QString dateToText(double days, const QString &format);
// TO_DATE(text, format). Raises EDatabaseError with Oracle's texts for a mismatch.
double textToDate(const QString &s, const QString &format);
// Oracle error number in a message ("ORA-01722: ..." gives 1722), 0 when none.
int errorCode(const QString &message);

} // namespace oratext
} // namespace korva::oracle
