/*
 * Reads and writes the user's flags in an INI file, opening a short-lived QSettings for each
 * access.
 */
#include "ui/UserSettings.h"
#include <QLibraryInfo>
#include <QStandardPaths>

namespace korva::ui {

std::unique_ptr<QSettings> UserSettings::open()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KORVA"),
                                       QStringLiteral("relatorios"));
}

QStringList UserSettings::fileNames()
{
    QStringList files;
    // Within each folder the application's file comes before the organisation's.
    for (const QString &folder : {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                  QLibraryInfo::path(QLibraryInfo::SettingsPath)})
        files << folder + QStringLiteral("/KORVA/relatorios.ini") << folder + QStringLiteral("/KORVA.ini");
    return files;
}

bool UserSettings::flag(const QString &key, bool fallback)
{
    return open()->value(key, fallback).toBool();
}

void UserSettings::setFlag(const QString &key, bool value)
{
    // The temporary QSettings dies at the end of this statement, and its destructor writes the
    // pending change out.
    open()->setValue(key, value);
}

} // namespace korva::ui
