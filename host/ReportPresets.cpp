#include "ReportPresets.h"
#include "CommandLine.h"
#include "ui/UserSettings.h"
#include <QRegularExpression>

namespace korva::host {

namespace {

// "[filtros.NAME]": one section a set.
const QString kGroup = QStringLiteral("filtros.");

QString checkedName(const QString &name)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!word.match(name).hasMatch())
        throw CommandError::usage(
            QStringLiteral("a filter set's name is a word of letters, digits, '-' and '_', not '%1'").arg(name));
    return name;
}

// The options that take two values, and those that take none.
bool isPair(const QString &option)
{
    return option == u"data" || option == u"data-alocacao" || option == u"data-abate";
}
bool isFlag(const QString &option)
{
    return option == u"sem-data-embalagem" || option == u"valida-palletizacao" || option == u"sintetico";
}

} // namespace

const QStringList &ReportPresets::filterOptions()
{
    static const QStringList options{QStringLiteral("empresa"),
                                     QStringLiteral("camara"),
                                     QStringLiteral("pallet"),
                                     QStringLiteral("endereco"),
                                     QStringLiteral("ordem-producao"),
                                     QStringLiteral("produto"),
                                     QStringLiteral("mix"),
                                     QStringLiteral("destino"),
                                     QStringLiteral("etiqueta"),
                                     QStringLiteral("data"),
                                     QStringLiteral("tipo-data"),
                                     QStringLiteral("data-alocacao"),
                                     QStringLiteral("data-abate"),
                                     QStringLiteral("sem-data-embalagem"),
                                     QStringLiteral("valida-palletizacao"),
                                     QStringLiteral("sintetico")};
    return options;
}

void ReportPresets::save(const QString &name, const CommandLine &line)
{
    auto settings = ui::UserSettings::open();
    settings->remove(kGroup + checkedName(name));
    settings->beginGroup(kGroup + name);
    for (const QString &option : filterOptions()) {
        if (!line.isSet(option)) continue;
        if (isFlag(option)) settings->setValue(option, true);
        else if (isPair(option))
            settings->setValue(option, line.pair(option)->first + u' ' + line.pair(option)->second);
        else settings->setValue(option, *line.value(option));
    }
    settings->endGroup();
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw CommandError::failed(
            QStringLiteral("cannot save the filter set '%1' in %2").arg(name, settings->fileName()));
}

QStringList ReportPresets::arguments(const QString &name, const CommandLine &given)
{
    auto settings = ui::UserSettings::open();
    if (!settings->childGroups().contains(kGroup + checkedName(name)))
        throw CommandError::usage(QStringLiteral("there is no filter set '%1'").arg(name));
    settings->beginGroup(kGroup + name);
    QStringList args;
    for (const QString &option : filterOptions()) {
        if (!settings->contains(option) || given.isSet(option)) continue; // the line overrides the set
        const QString value = settings->value(option).toString();
        args << QStringLiteral("--") + option;
        if (isFlag(option)) continue;
        if (isPair(option)) args << value.section(u' ', 0, 0) << value.section(u' ', 1);
        else args << value;
    }
    return args;
}

} // namespace korva::host
