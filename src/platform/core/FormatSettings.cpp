#include "core/FormatSettings.h"

namespace korva {

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings fs;
    fs.decimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    fs.thousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
    // Qt's short date format uses "M" for months; ours keeps the "m" tokens.
    QString qtFmt = locale.dateFormat(QLocale::ShortFormat);
    QString fmt;
    for (QChar c : qtFmt) {
        if (c == QLatin1Char('M')) fmt += QLatin1Char('m');
        else fmt += c;
    }
    for (QChar c : qtFmt) {
        if (!c.isLetter()) {
            fs.dateSeparator = c;
            break;
        }
    }
    fs.shortDateFormat = fmt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : fmt;
    return fs;
}

FormatSettings FormatSettings::brazilian()
{
    FormatSettings fs;
    fs.decimalSeparator = QLatin1Char(',');
    fs.thousandSeparator = QLatin1Char('.');
    fs.dateSeparator = QLatin1Char('/');
    fs.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    return fs;
}

FormatSettings FormatSettings::fromEnvironment()
{
    const QByteArray name = qgetenv("KORVA_LOCALE");
    if (name.startsWith("pt_BR")) return brazilian();
    if (!name.isEmpty()) return fromLocale(QLocale(QString::fromLatin1(name)));
    // No locale chosen (C, POSIX, C.UTF-8: servers and containers, where the
    // scheduled runs happen): the suite's own formats, not C's "93.250",
    // which a Brazilian reads as ninety-three thousand.
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) return brazilian();
    return fromLocale(system);
}

FormatSettings &FormatSettings::global()
{
    static FormatSettings settings = fromEnvironment();
    return settings;
}

} // namespace korva
