#pragma once
#include <QChar>
#include <QLocale>
#include <QString>

namespace korva {

// Locale-dependent formats used by every conversion between numbers, dates and text.
// Date formats use the tokens d, dd, m, mm, yy, yyyy, h, hh, n/nn (minutes), s, ss.
class FormatSettings {
public:
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");

    static FormatSettings fromLocale(const QLocale &locale);
    // The user's locale; the environment variable KORVA_LOCALE (e.g. "pt_BR") overrides it.
    static FormatSettings fromEnvironment();
    static FormatSettings brazilian();

    // The library-wide settings every conversion uses by default.
    static FormatSettings &global();
};

} // namespace korva
