#pragma once
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

namespace korva::ui {

// The user's own choices, kept between sessions in a readable INI file of the
// user's configuration folder (XDG_CONFIG_HOME, usually ~/.config, under
// KORVA/).
class UserSettings {
public:
    static std::unique_ptr<QSettings> open();
    // The files open() reads, as QSettings finds them: the user's own
    // (KORVA/relatorios.ini, then KORVA.ini) and the system's fallbacks. Named
    // without reading them: QSettings reads every one whole when it opens.
    static QStringList fileNames();
    static bool flag(const QString &key, bool fallback);
    static void setFlag(const QString &key, bool value);
};

} // namespace korva::ui
