#include "OutputTargets.h"
#include "CommandLine.h"
#include "Language.h"
#include "backends/DatabaseName.h"
#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include <csignal>
#include <unistd.h>

namespace korva::host {

void OutputTargets::add(const QString &name)
{
    // The database first: a read-only database named as an output is still
    // named for what it is. A database on a server is no file here.
    if (const auto database = backends::isServer(m_database) ? std::nullopt : FileIdentity::of(m_database);
        database && database == FileIdentity::of(name))
        throw CommandError::refused(KorvaHost::tr("Cannot write the file \"%1\": it is the database itself").arg(name));
    OutputTarget target;
    try {
        target = OutputTarget::check(name);
    } catch (const Exception &e) {
        throw CommandError::refused(e.message());
    }
    for (const OutputTarget &other : m_targets)
        if (other.identity() == target.identity())
            throw CommandError::refused(KorvaHost::tr("%1 is named for two outputs").arg(name));
    m_targets.push_back(std::move(target));
}

namespace {

void removeTemporariesAndExit(int signal)
{
    AtomicFile::removeLiveTemporaries();
    ::_exit(128 + signal);
}

} // namespace

void installExitCleanup()
{
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndExit;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace korva::host
