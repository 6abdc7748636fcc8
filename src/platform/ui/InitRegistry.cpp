/*
 * Keeps pairs of start-up and release routines in one process-wide list and runs them as a matched
 * cycle.
 */
#include "ui/InitRegistry.h"

namespace korva::ui {

InitRegistry &InitRegistry::instance()
{
    static InitRegistry registry;
    return registry;
}

void InitRegistry::add(std::function<void()> init, std::function<void()> finalize)
{
    m_entries.emplace_back(std::move(init), std::move(finalize));
}

void InitRegistry::runInitialization()
{
    if (m_initialized) return;
    // Set before the loop, so a routine that calls runInitialization() again returns at once
    // instead of starting the list over.
    m_initialized = true;
    for (auto &e : m_entries)
        if (e.first) e.first();
}

void InitRegistry::runFinalization()
{
    if (!m_initialized) return;
    m_initialized = false;
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->second) it->second();
}

} // namespace korva::ui
