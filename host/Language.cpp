#include "Language.h"
#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

namespace korva::host {

namespace {

// The Portuguese catalog, loaded once from the program's resources, and the
// application object it is installed on.
struct Catalog {
    QTranslator translator;
    bool loaded = false;
    bool active = false; // the session's language is not English
    QPointer<QCoreApplication> installedOn;

    Catalog()
    {
        loaded = translator.load(QStringLiteral(":/i18n/korva-host_pt_BR.qm"));
        active = loaded;
    }

    // Installs the catalog on the application object once it exists, and
    // takes it off when the language becomes English.
    void follow()
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) return;
        if (active && installedOn != app) {
            QCoreApplication::installTranslator(&translator);
            installedOn = app;
        } else if (!active && installedOn) {
            QCoreApplication::removeTranslator(&translator);
            installedOn = nullptr;
        }
    }
};

Catalog &catalog()
{
    static Catalog c;
    return c;
}

int g_language = Portuguese;

} // namespace

void setLanguage(int language)
{
    g_language = language;
    Catalog &c = catalog();
    c.active = c.loaded && language != English;
    c.follow();
}

int language()
{
    return g_language;
}

std::optional<int> languageFromEnvironment()
{
    const QString given = qEnvironmentVariable("KORVA_LANGUAGE").trimmed();
    if (given.isEmpty()) return Portuguese;
    bool ok = false;
    const int n = given.toInt(&ok);
    if (!ok || n < Portuguese || n > English) return std::nullopt;
    return n;
}

QString translate(const char *context, const char *sourceText, const char *disambiguation, int n)
{
    Catalog &c = catalog();
    if (QCoreApplication::instance()) {
        c.follow();
        return QCoreApplication::translate(context, sourceText, disambiguation, n);
    }
    if (c.active) {
        const QString text = c.translator.translate(context, sourceText, disambiguation, n);
        if (!text.isEmpty()) return text;
    }
    return QString::fromUtf8(sourceText);
}

} // namespace korva::host
