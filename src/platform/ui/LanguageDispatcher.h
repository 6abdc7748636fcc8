#pragma once
#include "ui/DialogService.h"
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <vector>

namespace korva::ui {

class Translator;

// Switches the linked windows among the languages 1 Portuguese, 2 Spanish,
// 3 English. The dispatcher made current also words the standard dialog buttons.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    int numOfLanguages() const { return 3; }
    QStringList langNames() const
    {
        return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    }
    int activeLanguage() const { return m_active; }
    QString language() const { return langNames().at(m_active - 1); }
    // A number outside 1..3 selects 1. Retranslates every linked window.
    void setActiveLanguage(int language);

    void link(Translator *t);
    void unlink(Translator *t);

    static LanguageDispatcher *current();
    // The current dispatcher also words the standard dialogs: their captions
    // and buttons, and Qt's own dialogs (print, save file) through Qt's
    // translations.
    void makeCurrent();
    static QString standardButtonCaption(DialogButton b); // with its accelerator, "&Sim"
    static QString standardCaption(MessageKind kind);     // the caption of a message box of that kind

signals:
    void languageChanged(int language);

private:
    int m_active = 1;
    std::vector<QPointer<Translator>> m_translators;
};

// One window's translation table: for each control (by object name) and
// property ("Caption", "Hint") its text in the three languages, plus named
// strings. It sets Qt properties, so it needs no widget library.
class Translator : public QObject {
    Q_OBJECT
public:
    using Texts = std::array<QString, 3>;
    explicit Translator(QObject *window);
    ~Translator() override;

    void setDispatcher(LanguageDispatcher *dispatcher);
    LanguageDispatcher *dispatcher() const { return m_dispatcher; }
    void addProperty(const QString &component, const QString &property, const Texts &texts);
    void addString(const QString &key, const Texts &texts);
    QString string(const QString &key) const; // in the active language
    void apply(int language);
    int language() const { return m_language; }

private:
    struct Entry {
        QString component, property;
        Texts texts;
    };
    QObject *m_window;
    QPointer<LanguageDispatcher> m_dispatcher;
    std::vector<Entry> m_entries;
    std::vector<std::pair<QString, Texts>> m_strings;
    int m_language = 1;
};

} // namespace korva::ui
