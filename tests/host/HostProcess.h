#pragma once
// korva-host run as a separate process, as a user or a script runs it. The
// tests that use it define KORVA_HOST_BIN, the built executable.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace korva::testing {

struct HostRun {
    int status = -1; // the exit status; -1 when it crashed or hung
    QString out;
    QString err;
};

enum class Desktop { Offscreen, None };

// Prepares p to run korva-host with the test's environment, without a role
// password unless one is given and in the default language (Portuguese);
// Desktop::None as on a server without a display.
inline void prepareKorvaHost(QProcess &p, const QByteArray &rolePassword = QByteArray(),
                             Desktop desktop = Desktop::Offscreen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KORVA_ROLE_PASSWORD"));
    env.remove(QStringLiteral("KORVA_LANGUAGE"));
    if (desktop == Desktop::None) {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
    }
    if (!rolePassword.isEmpty()) env.insert(QStringLiteral("KORVA_ROLE_PASSWORD"), QString::fromUtf8(rolePassword));
    p.setProcessEnvironment(env);
}

// Waits for a started korva-host and collects what it said; a run that hangs
// is killed and reported with status -1, as is one that crashed or was killed.
inline HostRun finishKorvaHost(QProcess &p)
{
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    HostRun r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// With the environment changed as `change` says (a locale, a variable removed).
inline HostRun korvaHostIn(const QStringList &args, const std::function<void(QProcessEnvironment &)> &change)
{
    QProcess p;
    prepareKorvaHost(p);
    QProcessEnvironment env = p.processEnvironment();
    change(env);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVA_HOST_BIN), args);
    return finishKorvaHost(p);
}

inline HostRun korvaHost(const QStringList &args, const QByteArray &rolePassword = QByteArray(),
                         Desktop desktop = Desktop::Offscreen)
{
    QProcess p;
    prepareKorvaHost(p, rolePassword, desktop);
    p.start(QStringLiteral(KORVA_HOST_BIN), args);
    return finishKorvaHost(p);
}

} // namespace korva::testing
