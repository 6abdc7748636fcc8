#include "ui/UserSettings.h"

namespace korva::ui {

std::unique_ptr<QSettings> UserSettings::open()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KORVA"),
                                       QStringLiteral("relatorios"));
}

bool UserSettings::flag(const QString &key, bool fallback)
{
    return open()->value(key, fallback).toBool();
}

void UserSettings::setFlag(const QString &key, bool value)
{
    open()->setValue(key, value);
}

} // namespace korva::ui
