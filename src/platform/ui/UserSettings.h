#pragma once
#include <QSettings>
#include <QString>
#include <memory>

namespace korva::ui {

// The user's own choices, kept between sessions in a readable INI file of the
// user's configuration folder (XDG_CONFIG_HOME, usually ~/.config, under
// KORVA/).
class UserSettings {
public:
    static std::unique_ptr<QSettings> open();
    static bool flag(const QString &key, bool fallback);
    static void setFlag(const QString &key, bool value);
};

} // namespace korva::ui
