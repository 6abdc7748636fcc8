#include "WindowProgram.h"
#include "CommandLine.h"
#include "Language.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace korva::host {

QString WindowProgram::path()
{
    return QStringLiteral(KORVA_HOST_WINDOW);
}

int WindowProgram::run() const
{
    // What korva-host wrote so far must come before what the other program writes.
    m_out.flush();
    std::fflush(nullptr);
    const QByteArray program = path().toLocal8Bit();
    std::vector<char *> argv;
    for (const char *arg : m_given) argv.push_back(const_cast<char *>(arg));
    argv.push_back(nullptr);
    ::execv(program.constData(), argv.data());
    throw CommandError::failed(
        KorvaHost::tr("cannot run %1: %2").arg(path(), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace korva::host
