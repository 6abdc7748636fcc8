#pragma once
#include "core/OutputTarget.h"
#include <QString>
#include <vector>

namespace korva::host {

// The files a command is asked to write, checked together before anything is
// opened: each must be writable (OutputTarget::check), none may be the
// database file itself or one of its journal files under any of their names,
// nor this program's own output or error stream, and no file may be named twice.
// A refusal is a CommandError::refused (status 2) naming the file.
class OutputTargets {
public:
    explicit OutputTargets(const QString &database) : m_database(database) {}
    void add(const QString &name);

private:
    QString m_database;
    std::vector<OutputTarget> m_targets;
};

// Installs the handlers that let a run stopped by SIGINT, SIGTERM or SIGHUP
// remove its temporary files and exit with 128 + the signal's number, and
// turns a file size limit into a write error instead of a killed process.
void installExitCleanup();

} // namespace korva::host
