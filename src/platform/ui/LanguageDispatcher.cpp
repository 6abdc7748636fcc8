#include "ui/LanguageDispatcher.h"
#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace korva::ui {

namespace {
// Function-local, so it is ready even while the library is still being loaded.
QPointer<LanguageDispatcher> &currentDispatcher()
{
    static QPointer<LanguageDispatcher> current;
    return current;
}
} // namespace

LanguageDispatcher::LanguageDispatcher(QObject *parent) : QObject(parent) {}

LanguageDispatcher::~LanguageDispatcher() = default;

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > numOfLanguages()) language = 1;
    m_active = language;
    for (const auto &t : m_translators)
        if (t) t->apply(m_active);
    emit languageChanged(m_active);
}

void LanguageDispatcher::link(Translator *t)
{
    m_translators.emplace_back(t);
    t->apply(m_active);
}

void LanguageDispatcher::unlink(Translator *t)
{
    std::erase_if(m_translators, [t](const QPointer<Translator> &p) { return !p || p == t; });
}

LanguageDispatcher *LanguageDispatcher::current()
{
    return currentDispatcher();
}
void LanguageDispatcher::makeCurrent()
{
    currentDispatcher() = this;
}

QString LanguageDispatcher::standardButtonCaption(DialogButton b)
{
    const int lang = currentDispatcher() ? currentDispatcher()->activeLanguage() : 1;
    struct Caption {
        DialogButton b;
        const char *pt, *es, *en;
    };
    static const Caption captions[] = {
        {DialogButton::OK, "OK", "OK", "OK"},
        {DialogButton::Cancel, "Cancelar", "Cancelar", "Cancel"},
        {DialogButton::Abort, "Abortar", "Abortar", "Abort"},
        {DialogButton::Retry, "Repetir", "Reintentar", "Retry"},
        {DialogButton::Ignore, "Ignorar", "Ignorar", "Ignore"},
        {DialogButton::Yes, "Sim", "Sí", "Yes"},
        {DialogButton::No, "Não", "No", "No"},
    };
    for (const Caption &c : captions)
        if (c.b == b) return QString::fromUtf8(lang == 2 ? c.es : lang == 3 ? c.en : c.pt);
    return QString();
}

Translator::Translator(QWidget *window) : QObject(window), m_window(window) {}

Translator::~Translator()
{
    if (m_dispatcher) m_dispatcher->unlink(this);
}

void Translator::setDispatcher(LanguageDispatcher *dispatcher)
{
    if (m_dispatcher) m_dispatcher->unlink(this);
    m_dispatcher = dispatcher;
    if (dispatcher) dispatcher->link(this);
}

void Translator::addProperty(const QString &component, const QString &property, const Texts &texts)
{
    m_entries.push_back(Entry{component, property, texts});
    if (m_language != 1) apply(m_language);
}

void Translator::addString(const QString &key, const Texts &texts)
{
    m_strings.emplace_back(key, texts);
}

QString Translator::string(const QString &key) const
{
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
        QObject *target = (e.component == m_window->objectName()) ? static_cast<QObject *>(m_window)
                                                                  : m_window->findChild<QObject *>(e.component);
        if (!target) continue;
        if (e.property == u"Caption") {
            if (target == m_window) m_window->setWindowTitle(text);
            else target->setProperty("text", text);
        } else if (e.property == u"Hint") {
            target->setProperty("toolTip", text);
        } else {
            target->setProperty(e.property.toUtf8().constData(), text);
        }
    }
}

} // namespace korva::ui
