/*
 * Holds the process-wide application object, which reports exceptions and keeps a list of
 * components. handleException sends an error to the installed handler, or to the error dialog when
 * there is none. own adds a component to the list, and release takes it out and deletes it.
 */
#include "ui/Application.h"
#include "core/Exceptions.h"
#include "ui/DialogService.h"
#include <QCoreApplication>

namespace korva::ui {

Application::Application() = default;

Application &Application::instance()
{
    static Application *app = new Application(); // lives for the whole process
    return *app;
}

void Application::handleException(std::exception_ptr e)
{
    try {
        // Rethrowing recovers the exception's type for the catch clauses, which are tried in
        // order, so EAbort must stand before std::exception.
        std::rethrow_exception(e);
    } catch (const EAbort &) {
        // silent by design
    } catch (const std::exception &ex) {
        if (m_onException) {
            try {
                m_onException(ex);
            } catch (const std::exception &inner) {
                // A failing handler must not take the event loop down.
                DialogService::instance().error(exceptionMessage(inner));
            }
        } else {
            DialogService::instance().error(exceptionMessage(ex));
        }
    } catch (...) {
        DialogService::instance().error(QStringLiteral("Unknown error"));
    }
}

void Application::processMessages()
{
    QCoreApplication::processEvents();
}

void Application::own(QObject *component)
{
    m_components.emplace_back(component);
}

void Application::release(QObject *component)
{
    for (auto it = m_components.begin(); it != m_components.end(); ++it) {
        if (*it == component) {
            m_components.erase(it);
            break;
        }
    }
    // Deletes at once, even when the component was not in the list, so the caller must not use the
    // pointer afterwards.
    delete component;
}

std::vector<QObject *> Application::components() const
{
    std::vector<QObject *> out;
    for (const auto &p : m_components)
        if (p) out.push_back(p.data());
    return out;
}

} // namespace korva::ui
