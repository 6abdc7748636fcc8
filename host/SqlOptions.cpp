/*
 * Turns the arguments of the sql command into a checked set of options. Each parameter text is
 * parsed into a name, a kind and a typed value, and the database is followed by either a statement
 * or a script file. Reading reports errors by throwing CommandError, while the parse functions
 * return nullopt and fill in a message instead.
 */
#include "SqlOptions.h"
#include "CommandLine.h"
#include "Language.h"
#include "core/DateTime.h"
#include "db/SqlParams.h"
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace korva::host {

// Splits at the first "=", so the value may itself contain that sign. The error pointer is written
// without a check and must not be null.
std::optional<ParamOption> ParamOption::parse(const QString &arg, QString *error)
{
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    // Covers both a missing "=" (-1) and an empty name (0).
    if (eq <= 0) {
        *error =
            KorvaHost::tr("--param needs NAME=TEXT, NAME:n=NUMBER or NAME:d=DD/MM/YYYY[ HH:MM:SS], not '%1'").arg(arg);
        return std::nullopt;
    }
    ParamOption p;
    QString name = arg.left(eq);
    const QString value = arg.mid(eq + 1);
    // The suffix sets the kind and is cut off before the name is checked, since ":" is not allowed
    // in a name: "total:N=1.5" gives the name total and a number.
    if (name.endsWith(QLatin1String(":n"), Qt::CaseInsensitive)) {
        p.kind = Kind::Number;
        name.chop(2);
    } else if (name.endsWith(QLatin1String(":d"), Qt::CaseInsensitive)) {
        p.kind = Kind::Date;
        name.chop(2);
    }
    static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z0-9_$#]+$"));
    if (!nameRe.match(name).hasMatch()) {
        *error = KorvaHost::tr("invalid parameter name '%1'").arg(name);
        return std::nullopt;
    }
    p.name = name;
    switch (p.kind) {
    case Kind::Text: p.value = Variant::fromString(value); break;
    case Kind::Number: {
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok); // "." as the decimal point
        if (!ok || !std::isfinite(v)) {
            *error = KorvaHost::tr("parameter %1: '%2' is not a number").arg(name, value);
            return std::nullopt;
        }
        p.value = Variant::fromDouble(v);
        break;
    }
    case Kind::Date:
    case Kind::DateTime: {
        // The pattern checks only the shape; QDate and QTime check the ranges. So 31/02/2024
        // matches but is refused below as an invalid date.
        static const QRegularExpression dateRe(
            QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: +(\\d{1,2}):(\\d{2}):(\\d{2}))?$"));
        const auto m = dateRe.match(value.trimmed());
        // The captures are day, month, year and QDate wants year, month, day: 05/03/2024 is 5
        // March. Without a match the date stays invalid and leads to the error below.
        const QDate d =
            m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
        QTime t(0, 0, 0);
        // A time in the text raises the kind from Date to DateTime; without one the value is
        // midnight.
        if (m.hasMatch() && m.hasCaptured(4)) {
            t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
            p.kind = Kind::DateTime;
        }
        if (!d.isValid() || !t.isValid()) {
            *error = KorvaHost::tr("parameter %1: '%2' is not a date DD/MM/YYYY[ HH:MM:SS]").arg(name, value);
            return std::nullopt;
        }
        p.value = Variant::fromDateTime(DateTime::fromQDateTime(QDateTime(d, t)));
        break;
    }
    }
    return p;
}

void SqlOptions::declare(CommandLine &line)
{
    line.addOption({QStringLiteral("company")}, QStringLiteral("N"),
                   KorvaHost::tr("the session's company (KORVA.PKG_KORVA.SET_EMPRESA)"));
    line.addFlag({QStringLiteral("types")}, KorvaHost::tr("print a line of field types under the column names"));
    line.addOption({QStringLiteral("param")}, QStringLiteral("NAME=TEXT|NAME:n=NUMBER|NAME:d=DD/MM/YYYY[ HH:MM:SS]"),
                   KorvaHost::tr("binds a parameter of the statements; repeat for more"), CommandLine::Repeat::Many);
    line.addOption({QStringLiteral("f")}, QStringLiteral("FILE"),
                   KorvaHost::tr("a script: \";\" ends a statement, a line holding only \"/\" ends a block"));
}

SqlOptions SqlOptions::read(const CommandLine &line)
{
    SqlOptions o;
    o.company = line.number(QStringLiteral("company"));
    o.types = line.isSet(QStringLiteral("types"));
    QSet<QString> names;
    for (const QString &arg : line.values(QStringLiteral("param"))) {
        QString error;
        const auto p = ParamOption::parse(arg, &error);
        if (!p) throw CommandError::usage(error);
        // Duplicates are compared by the key from sqlParamKey, not by the text given. The kind
        // plays no part, so "x=1" and "x:n=1" collide.
        if (const QString key = db::sqlParamKey(p->name); !names.contains(key)) names.insert(key);
        else throw CommandError::usage(KorvaHost::tr("--param %1 is given twice").arg(p->name));
        o.params << *p;
    }
    const auto file = line.value(QStringLiteral("f"));
    // DB is required and one more argument may follow. Whether that second one is allowed depends
    // on -f, which is settled below.
    const QStringList args = line.arguments({QStringLiteral("DB")}, 1);
    o.database = args.first();
    if (file) {
        if (args.size() > 1) throw CommandError::usage(KorvaHost::tr("give either a statement or -f FILE, not both"));
        o.file = *file;
    } else {
        if (args.size() < 2) throw CommandError::usage(KorvaHost::tr("sql needs a statement or -f FILE"));
        o.statement = args[1];
        if (o.statement.trimmed().isEmpty()) throw CommandError::usage(KorvaHost::tr("the statement is empty"));
    }
    return o;
}

// Runs declare, parse and read in the order they depend on each other. Only CommandError becomes a
// message; other exceptions pass through to the caller.
std::optional<SqlOptions> SqlOptions::parse(const QStringList &args, QString *error)
{
    try {
        CommandLine line(QStringLiteral("sql"), QString());
        declare(line);
        line.parse(args);
        return read(line);
    } catch (const CommandError &e) {
        *error = e.message();
        return std::nullopt;
    }
}

} // namespace korva::host
