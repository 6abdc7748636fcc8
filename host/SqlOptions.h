#pragma once
#include "core/Variant.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korva::host {

class CommandLine;

// A --param option of "korva-host sql": NAME=TEXT, NAME:n=NUMBER or
// NAME:d=DD/MM/YYYY[ HH:MM:SS].
struct ParamOption {
    enum class Kind { Text, Number, Date, DateTime };
    QString name;
    Kind kind = Kind::Text;
    Variant value;
    // nullopt and a reason when the option is malformed.
    static std::optional<ParamOption> parse(const QString &arg, QString *error);
};

struct SqlOptions {
    QString database;
    std::optional<double> company;
    bool types = false;
    QList<ParamOption> params;
    QString statement; // set unless file is
    QString file;
    // The options of "korva-host sql" and reading them back; read throws CommandError.
    static void declare(CommandLine &line);
    static SqlOptions read(const CommandLine &line);
    // args: the arguments after "sql"; nullopt and a reason when they are malformed.
    static std::optional<SqlOptions> parse(const QStringList &args, QString *error);
};

} // namespace korva::host
