#include "OutputTargets.h"
#include "CommandLine.h"
#include "Language.h"
#include "backends/DatabaseName.h"
#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::host {

namespace {

// The files SQLite keeps beside a database while it writes: the rollback
// journal, the write-ahead log and the log's index. Replacing one loses or
// corrupts a transaction under way.
const QStringList &companionSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

// The name of the companion file of `database` that `name` stands for; empty
// when none. Both the database's name as given and its file (links followed)
// count, as does a name of the database with a suffix.
QString companionOf(const QString &database, const QString &name)
{
    const auto target = FileIdentity::named(name);
    if (!target) return QString();
    const QString file = followSymlinks(database);
    for (const QString &suffix : companionSuffixes()) {
        for (const QString &base : {database, file})
            if (!base.isEmpty() && FileIdentity::named(base + suffix) == target)
                return QFileInfo(base).fileName() + suffix;
        for (const QString &own : {name, followSymlinks(name)})
            if (own.endsWith(suffix) && FileIdentity::of(own.chopped(suffix.size()))
                && FileIdentity::of(own.chopped(suffix.size())) == FileIdentity::of(database))
                return QFileInfo(own).fileName();
    }
    return QString();
}

// Whether name is the file, pipe or terminal this process writes its own
// output or errors to.
bool isOwnOutput(const QString &name)
{
    struct stat st {};
    if (::stat(QFile::encodeName(name).constData(), &st) != 0) return false;
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat out {};
        if (::fstat(fd, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino) return true;
    }
    return false;
}

} // namespace

void OutputTargets::add(const QString &name)
{
    // Before the file's own checks: a report written into the stream it is
    // announced on mixes the two, and a pipe fails only once the whole run is done.
    if (isOwnOutput(name))
        throw CommandError::refused(
            KorvaHost::tr("Cannot write the file \"%1\": it is this program's own output or error stream").arg(name));
    // The database first: a read-only database named as an output is still
    // named for what it is. A database on a server is no file here.
    if (!backends::isServer(m_database)) {
        if (const auto database = FileIdentity::of(m_database); database && database == FileIdentity::of(name))
            throw CommandError::refused(
                KorvaHost::tr("Cannot write the file \"%1\": it is the database itself").arg(name));
        if (const QString companion = companionOf(m_database, name); !companion.isEmpty())
            throw CommandError::refused(
                KorvaHost::tr("Cannot write the file \"%1\": it is a journal file of the database (%2)")
                    .arg(name, companion));
    }
    OutputTarget target;
    try {
        target = OutputTarget::check(name);
    } catch (const Exception &e) {
        throw CommandError::refused(e.message());
    }
    for (const OutputTarget &other : m_targets)
        if (other.identity() == target.identity())
            throw CommandError::refused(
                KorvaHost::tr("Cannot write the file \"%1\": it is named for two outputs").arg(name));
    m_targets.push_back(std::move(target));
}

namespace {

void removeTemporariesAndExit(int signal)
{
    // Files being put in place are first all put in place or all put back.
    if (FileBatch::holdSignal(signal)) return;
    AtomicFile::removeLiveTemporaries();
    ::_exit(128 + signal);
}

} // namespace

void installExitCleanup()
{
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndExit;
    action.sa_flags = SA_RESTART; // a held signal returns into the commit
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace korva::host
