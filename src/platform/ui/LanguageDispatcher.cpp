/*
 * Changes the language of linked windows while they are open. A dispatcher holds the active
 * language and passes it to its translators, which write the matching text of their tables into
 * the window's Qt properties. One dispatcher at a time can be current, reached through a shared
 * guarded pointer; it also decides the wording of standard captions and which Qt translation is
 * installed. Languages are numbered from 1, while the text arrays are indexed from 0.
 */
#include "ui/LanguageDispatcher.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korva::ui {

namespace {
// Function-local, so it is ready even while the library is still being loaded.
QPointer<LanguageDispatcher> &currentDispatcher()
{
    static QPointer<LanguageDispatcher> current;
    return current;
}

// With no current dispatcher, or once it has been destroyed and the QPointer has turned null,
// captions come out in Portuguese.
int currentLanguage()
{
    return currentDispatcher() ? currentDispatcher()->activeLanguage() : 1;
}

// Qt's own texts (the print and file dialogs, the standard buttons they use)
// in the language chosen: Brazilian Portuguese, Spanish, or Qt's own English.
void useQtTranslations(int language)
{
    // Remembers the translator in use so that it can be removed before the next is loaded.
    // Choosing 3 therefore just removes it, and Qt's built-in English shows again.
    static QTranslator *installed = nullptr;
    if (!QCoreApplication::instance()) return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const char *name = language == 1 ? "qtbase_pt_BR" : language == 2 ? "qtbase_es" : nullptr;
    if (!name) return;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator; // not installed: Qt's English stays
    }
}

const char *pick(const char *pt, const char *es, const char *en)
{
    const int language = currentLanguage();
    return language == 2 ? es : language == 3 ? en : pt;
}
} // namespace

LanguageDispatcher::LanguageDispatcher(QObject *parent) : QObject(parent) {}

LanguageDispatcher::~LanguageDispatcher() = default;

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > numOfLanguages()) language = 1;
    m_active = language;
    // Qt's texts belong to the current dispatcher; another one changes its own windows without
    // touching them. Listeners of languageChanged run last, when the linked windows already have
    // their new texts.
    if (currentDispatcher() == this) useQtTranslations(m_active);
    for (const auto &t : m_translators)
        if (t) t->apply(m_active);
    emit languageChanged(m_active);
}

void LanguageDispatcher::link(Translator *t)
{
    m_translators.emplace_back(t);
    // A window linked late takes the active language now rather than at the next change.
    t->apply(m_active);
}

void LanguageDispatcher::unlink(Translator *t)
{
    // Also clears out entries whose translator no longer exists.
    std::erase_if(m_translators, [t](const QPointer<Translator> &p) { return !p || p == t; });
}

LanguageDispatcher *LanguageDispatcher::current()
{
    return currentDispatcher();
}
void LanguageDispatcher::makeCurrent()
{
    currentDispatcher() = this;
    useQtTranslations(m_active);
}

// The buttons and captions of the standard message boxes. Spanish and English
// as the suite words them; Portuguese in Portuguese words.
QString LanguageDispatcher::standardButtonCaption(DialogButton b)
{
    switch (b) {
    case DialogButton::OK: return QStringLiteral("OK");
    case DialogButton::Cancel: return QString::fromUtf8(pick("Cancelar", "Cancelar", "Cancel"));
    case DialogButton::Abort: return QString::fromUtf8(pick("&Abortar", "&Abortar", "&Abort"));
    case DialogButton::Retry: return QString::fromUtf8(pick("&Repetir", "&Reintente", "&Retry"));
    case DialogButton::Ignore: return QString::fromUtf8(pick("&Ignorar", "&Pasar por alto", "&Ignore"));
    case DialogButton::Yes: return QString::fromUtf8(pick("&Sim", "&Sí", "&Yes"));
    case DialogButton::No: return QString::fromUtf8(pick("&Não", "&No", "&No"));
    case DialogButton::None: break;
    }
    return QString();
}

QString LanguageDispatcher::standardCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QString::fromUtf8(pick("Aviso", "Advertencia", "Warning"));
    case MessageKind::Error: return QString::fromUtf8(pick("Erro", "Error", "Error"));
    case MessageKind::Information: return QString::fromUtf8(pick("Informação", "Información", "Information"));
    case MessageKind::Confirmation: return QString::fromUtf8(pick("Confirmação", "Confirmar", "Confirm"));
    }
    return QString();
}

Translator::Translator(QObject *window) : QObject(window), m_window(window) {}

Translator::~Translator()
{
    // This runs before QObject's destructor clears the QPointers, so the dispatcher's entry still
    // compares equal to this translator and is removed.
    if (m_dispatcher) m_dispatcher->unlink(this);
}

void Translator::setDispatcher(LanguageDispatcher *dispatcher)
{
    // Unlinking first keeps the translator from being listed twice when the same dispatcher is set
    // again. With nullptr the window stays in its last language.
    if (m_dispatcher) m_dispatcher->unlink(this);
    m_dispatcher = dispatcher;
    if (dispatcher) dispatcher->link(this);
}

void Translator::addProperty(const QString &component, const QString &property, const Texts &texts)
{
    m_entries.push_back(Entry{component, property, texts});
    // In language 1 the entry is only stored, and the control keeps its present text until the
    // next apply(). In another language the whole table is applied again.
    if (m_language != 1) apply(m_language);
}

void Translator::addString(const QString &key, const Texts &texts)
{
    m_strings.emplace_back(key, texts);
}

QString Translator::string(const QString &key) const
{
    // Language 2 reads index 1. Keys match by exact case, the first entry added under a key wins,
    // and an unknown key gives an empty string.
    for (const auto &s : m_strings)
        if (s.first == key) return s.second[static_cast<std::size_t>(m_language - 1)];
    return QString();
}

void Translator::apply(int language)
{
    if (language < 1 || language > 3) language = 1;
    m_language = language;
    if (!m_window) return;
    for (const Entry &e : m_entries) {
        const QString &text = e.texts[static_cast<std::size_t>(language - 1)];
        // findChild() looks only below the window, so the window's own name has to be tested
        // separately. An entry whose control is not found is skipped.
        QObject *target =
            e.component == m_window->objectName() ? m_window : m_window->findChild<QObject *>(e.component);
        if (!target) continue;
        // "Caption" becomes windowTitle on the window but text on a control, and "Hint" becomes
        // toolTip. Other names are used as Qt property names unchanged.
        if (e.property == u"Caption") {
            target->setProperty(target == m_window ? "windowTitle" : "text", text);
        } else if (e.property == u"Hint") {
            target->setProperty("toolTip", text);
        } else {
            target->setProperty(e.property.toUtf8().constData(), text);
        }
    }
}

} // namespace korva::ui
