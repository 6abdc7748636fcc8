/*
 * Runs a program as a child process and measures its time and memory, and uses the same path to
 * seed a missing benchmark database. runChild() builds the argument and environment arrays,
 * spawns, then reaps that one pid; seededDatabase() calls it on korva-host and throws if the
 * seeding or the rename fails.
 */
#include "ChildRun.h"
#include "BenchDatabase.h"
#include "core/Exceptions.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace korva::bench {

namespace {

// The environment of a report run: this one's, off screen, in pt_BR.
std::vector<QByteArray> childEnvironment()
{
    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        // Inherited values are dropped first, because with two entries of one name the child might
        // read the old one.
        if (entry.startsWith("QT_QPA_PLATFORM=") || entry.startsWith("KORVA_LOCALE=")) continue;
        env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("KORVA_LOCALE=pt_BR");
    return env;
}

} // namespace

ChildRun runChild(const QString &program, const QStringList &args)
{
    // argStore and envStore own the bytes that argv and envp point to, so both must stay alive and
    // unchanged until the spawn returns.
    std::vector<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString &a : args) argStore.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStore = childEnvironment();
    std::vector<char *> envp;
    for (QByteArray &e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Qt's notes on the off-screen platform and the run's own lines would bury the figures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    ChildRun run;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    // A signal can interrupt the wait with EINTR, which is no failure; other errors return with
    // status still -1.
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return run;
    run.seconds = t.nsecsElapsed() / 1e9;
    // Linux reports ru_maxrss in kibibytes, so 204800 becomes 200.
    run.peakRssMb = usage.ru_maxrss / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

QString hostProgram()
{
    return QStringLiteral(KORVA_HOST_BIN);
}

QString seededDatabase(int boxes)
{
    const QString path = databasePath(boxes);
    if (QFileInfo::exists(path)) return path;
    const QString part = path + QStringLiteral(".seeding");
    QFile::remove(part);
    std::fprintf(stderr, "bench: seeding %d boxes into %s (once) ...\n", boxes, qPrintable(path));
    const ChildRun seed =
        runChild(hostProgram(), {QStringLiteral("seed"), QStringLiteral("--boxes"), QString::number(boxes), part});
    // The rename is tried only after a zero exit status, so a partial file never takes the final
    // name.
    if (!seed.ok() || !QFile::rename(part, path)) {
        QFile::remove(part);
        throw Exception(QStringLiteral("korva-host seed --boxes %1 failed (status %2)").arg(boxes).arg(seed.status));
    }
    std::fprintf(stderr, "bench: database ready in %.1f s\n", seed.seconds);
    return path;
}

} // namespace korva::bench
