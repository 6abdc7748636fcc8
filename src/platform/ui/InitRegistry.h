#pragma once
#include <functional>
#include <vector>

namespace korva::ui {

// Unit initialisation and finalisation that a library must trigger itself:
// registered routines run at start-up in registration order and at release in
// reverse order.
class InitRegistry {
public:
    static InitRegistry &instance();
    void add(std::function<void()> init, std::function<void()> finalize = {});
    void runInitialization();
    void runFinalization();
    bool initialized() const { return m_initialized; }

private:
    std::vector<std::pair<std::function<void()>, std::function<void()>>> m_entries;
    bool m_initialized = false;
};

} // namespace korva::ui
