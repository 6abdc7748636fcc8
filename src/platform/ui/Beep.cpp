/*
 * Sounds the application beep through Qt, unless a replacement function is installed, which then
 * runs in its place.
 */
#include "ui/Beep.h"
#include <QApplication>

namespace korva::ui {

namespace {
std::function<void()> &hook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void beep()
{
    if (hook()) hook()();
    else QApplication::beep();
}

void setBeepHook(std::function<void()> h)
{
    hook() = std::move(h);
}

} // namespace korva::ui
