#include "SqlOptions.h"
#include "core/DateTime.h"
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace korva::host {

std::optional<ParamOption> ParamOption::parse(const QString &arg, QString *error)
{
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    if (eq <= 0) {
        *error = QStringLiteral("--param needs NAME=TEXT, NAME:n=NUMBER or NAME:d=DD/MM/YYYY[ HH:MM:SS], not '%1'").arg(arg);
        return std::nullopt;
    }
    ParamOption p;
    QString name = arg.left(eq);
    const QString value = arg.mid(eq + 1);
    if (name.endsWith(QLatin1String(":n"), Qt::CaseInsensitive)) {
        p.kind = Kind::Number;
        name.chop(2);
    } else if (name.endsWith(QLatin1String(":d"), Qt::CaseInsensitive)) {
        p.kind = Kind::Date;
        name.chop(2);
    }
    static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z0-9_$#]+$"));
    if (!nameRe.match(name).hasMatch()) {
        *error = QStringLiteral("invalid parameter name '%1'").arg(name);
        return std::nullopt;
    }
    p.name = name;
    switch (p.kind) {
    case Kind::Text:
        p.value = Variant::fromString(value);
        break;
    case Kind::Number: {
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);   // "." as the decimal point
        if (!ok || !std::isfinite(v)) {
            *error = QStringLiteral("parameter %1: '%2' is not a number").arg(name, value);
            return std::nullopt;
        }
        p.value = Variant::fromDouble(v);
        break;
    }
    case Kind::Date:
    case Kind::DateTime: {
        static const QRegularExpression dateRe(
            QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: +(\\d{1,2}):(\\d{2}):(\\d{2}))?$"));
        const auto m = dateRe.match(value.trimmed());
        const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
        QTime t(0, 0, 0);
        if (m.hasMatch() && m.hasCaptured(4)) {
            t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
            p.kind = Kind::DateTime;
        }
        if (!d.isValid() || !t.isValid()) {
            *error = QStringLiteral("parameter %1: '%2' is not a date DD/MM/YYYY[ HH:MM:SS]").arg(name, value);
            return std::nullopt;
        }
        p.value = Variant::fromDateTime(DateTime::fromQDateTime(QDateTime(d, t)));
        break;
    }
    }
    return p;
}

std::optional<SqlOptions> SqlOptions::parse(const QStringList &args, QString *error)
{
    SqlOptions o;
    QStringList positional;
    bool fileGiven = false;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString *out) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *out = args[++i];
            return true;
        };
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            positional << a;
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--types")) {
            o.types = true;
        } else if (a == QLatin1String("--company")) {
            QString v;
            if (!value(&v)) return std::nullopt;
            bool ok = false;
            const double c = v.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(c)) {
                *error = QStringLiteral("--company needs a number, not '%1'").arg(v);
                return std::nullopt;
            }
            o.company = c;
        } else if (a == QLatin1String("--param")) {
            QString v;
            if (!value(&v)) return std::nullopt;
            auto p = ParamOption::parse(v, error);
            if (!p) return std::nullopt;
            o.params << *p;
        } else if (a == QLatin1String("-f")) {
            if (fileGiven) {
                *error = QStringLiteral("only one -f FILE");
                return std::nullopt;
            }
            if (!value(&o.file)) return std::nullopt;
            fileGiven = true;
        } else {
            *error = QStringLiteral("unknown option '%1'").arg(a);
            return std::nullopt;
        }
    }
    if (positional.isEmpty()) {
        *error = QStringLiteral("sql needs a database file");
        return std::nullopt;
    }
    o.database = positional.takeFirst();
    if (fileGiven) {
        if (!positional.isEmpty()) {
            *error = QStringLiteral("give either a statement or -f FILE, not both");
            return std::nullopt;
        }
    } else {
        if (positional.size() != 1) {
            *error = positional.isEmpty() ? QStringLiteral("sql needs a statement or -f FILE")
                                          : QStringLiteral("give the statement as one argument");
            return std::nullopt;
        }
        o.statement = positional.first();
        if (o.statement.trimmed().isEmpty()) {
            *error = QStringLiteral("the statement is empty");
            return std::nullopt;
        }
    }
    return o;
}

} // namespace korva::host
