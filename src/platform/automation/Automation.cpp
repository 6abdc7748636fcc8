/*
 * Maps automation class names to functions that start an object or fetch a running one. The
 * registry is filled with the LibreOffice classes when it is first used, and both lookups either
 * return an object or raise EOleError, so callers need no null test.
 */
#include "automation/Automation.h"
#include "automation/LibreOffice.h"

namespace korva::automation {

AutomationObject::~AutomationObject() = default;
Worksheet::~Worksheet() = default;
Workbook::~Workbook() = default;
Workbooks::~Workbooks() = default;

Registry::Registry()
{
    // Passes *this because instance() is still constructing its static object at this point and
    // must not be entered again.
    registerLibreOffice(*this);
}

Registry &Registry::instance()
{
    static Registry registry;
    return registry;
}

void Registry::registerClass(const QString &name, Factory factory)
{
    m_classes.insert(name, std::move(factory));
}

void Registry::unregisterClass(const QString &name)
{
    m_classes.remove(name);
}

ObjectPtr Registry::createObject(const QString &name)
{
    const auto it = m_classes.constFind(name);
    if (it == m_classes.constEnd() || !it->create)
        throw EOleError(QStringLiteral("Classe de automação não registrada: \"%1\".").arg(name));
    ObjectPtr object = it->create();
    if (!object) throw EOleError(QStringLiteral("A classe de automação \"%1\" não pôde ser iniciada.").arg(name));
    return object;
}

ObjectPtr Registry::activeObject(const QString &name)
{
    const auto it = m_classes.constFind(name);
    if (it == m_classes.constEnd())
        throw EOleError(QStringLiteral("Classe de automação não registrada: \"%1\".").arg(name));
    // A class without an active function is treated as not running, which is a different message
    // from an unknown name.
    ObjectPtr object = it->active ? it->active() : nullptr;
    if (!object) throw EOleError(QStringLiteral("Nenhuma instância de \"%1\" está em execução.").arg(name));
    return object;
}

} // namespace korva::automation
