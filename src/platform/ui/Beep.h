#pragma once
#include <functional>

namespace korva::ui {

// The default system beep, with which controls signal a refused key.
void beep();
// Replaces the beep (tests count it); an empty hook restores the system beep.
void setBeepHook(std::function<void()> hook);

} // namespace korva::ui
