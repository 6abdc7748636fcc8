#pragma once
#include <QString>
#include <QTextStream>
#include <vector>

namespace korva::host {

// korva-host links no widgets, so that a report run needs neither Qt Widgets
// nor a display. The commands that show a window (open, and report with
// --screenshot) run in korva-host-window, korva-host with its windows, which
// the process becomes (exec) with the same arguments once korva-host has read
// them: the same process, output, exit status and environment.
class WindowProgram {
public:
    WindowProgram(std::vector<const char *> given, QTextStream &out) : m_given(std::move(given)), m_out(out) {}

    // Where korva-host-window is: KORVA_HOST_WINDOW, set by CMake (the
    // build's own, or the folder a package installs it in).
    static QString path();
    // Becomes korva-host-window; returns only by throwing CommandError when
    // it cannot be run.
    int run() const;

private:
    std::vector<const char *> m_given;
    QTextStream &m_out;
};

} // namespace korva::host
