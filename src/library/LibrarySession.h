#pragma once
#include "ui/Application.h"
#include <functional>

// The library's life without windows: what every start needs (the dialog
// service, the units' initialisation, the connection factory, the session
// module on the host's connection) and its end. The start with windows
// (Library.h) builds on it; a run without windows (korva-host report) uses it
// alone and needs no widget application.
namespace korva::library {

// Creates a start-up object owned by the application object until release().
template <class T>
T *create()
{
    T *object = new T();
    ui::Application::instance().own(object);
    return object;
}

template <class T>
void release(T *&reference)
{
    T *object = reference;
    reference = nullptr;
    if (object) ui::Application::instance().release(object);
}

// Unattended runs (KORVA_DIALOGS=stdout): every message box is written to
// standard output and answered with its default button; save and print
// dialogs, which need a person, are refused.
bool isUnattendedRun();

// The start: createWindows (when given) makes the windows of a start that has
// them, before the session module; it is told whether the run is unattended.
void startSession(const std::function<void(bool unattended)> &createWindows);
// The host's connection and the session parameters it published.
void adoptConnection(void *handle);

// A run without windows (korva-host report): the session module on the
// host's connection as DBSync leaves it, with the dialog service as set up
// for the run; no window is created, so no widget application is needed.
// EndSession (or LibExit) ends it.
void StartWithoutWindows(void *handle);
// Frees the session module and runs the units' finalisation; the windows,
// if any, are gone already.
void EndSession();

} // namespace korva::library
