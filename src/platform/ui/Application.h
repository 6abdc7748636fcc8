#pragma once
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <vector>

class QWidget;

namespace korva::ui {

// The library's own application object: owner of the library's windows and
// modules, holder of the exception event. Qt does not let an exception cross
// its event loop, so every event handler runs through guard().
class Application : public QObject {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(const std::exception &)>;

    static Application &instance();

    // Creates the Qt widget application when the process has none yet and
    // installs the Qt dialogs; defined in the widget library (korva_ui), which
    // whoever calls it links.
    static void ensureQtApplication();

    void setOnException(ExceptionHandler handler) { m_onException = std::move(handler); }
    bool hasExceptionHandler() const { return static_cast<bool>(m_onException); }
    // Hands an exception to the installed handler, or shows a plain error box
    // before one is installed. EAbort is silent.
    void handleException(std::exception_ptr e);

    // Runs an event handler: EAbort is swallowed, any other exception goes to
    // handleException. Returns false when the handler raised.
    template <class F>
    bool guard(F &&handler)
    {
        try {
            handler();
            return true;
        } catch (...) {
            handleException(std::current_exception());
            return false;
        }
    }

    void processMessages();

    // Ownership of the library's windows and modules: destroyed with the
    // application object or by release().
    void own(QObject *component);
    void release(QObject *component);
    std::vector<QObject *> components() const;

private:
    Application();
    ExceptionHandler m_onException;
    std::vector<QPointer<QObject>> m_components;
};

// Runs handler through the application's guard.
template <class F>
bool guarded(F &&handler)
{
    return Application::instance().guard(std::forward<F>(handler));
}

} // namespace korva::ui
