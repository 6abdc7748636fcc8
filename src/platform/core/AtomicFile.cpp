#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace korva {

namespace {

QString cannotWrite(const QString &target, const QString &why)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(QDir::toNativeSeparators(target), why);
}

std::filesystem::path fsPath(const QString &p)
{
    return std::filesystem::path(QFile::encodeName(p).toStdString());
}

} // namespace

AtomicFile::AtomicFile(const QString &target) : m_target(target)
{
    const QFileInfo info(target);
    if (info.fileName().isEmpty()) throw Exception(cannotWrite(target, QStringLiteral("o nome do arquivo está vazio")));
    QTemporaryFile tmp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    tmp.setAutoRemove(false);
    if (!tmp.open()) throw Exception(cannotWrite(target, tmp.errorString()));
    m_temp = tmp.fileName();
    tmp.close();
#ifdef Q_OS_UNIX
    // The temporary file is private; the finished file gets the permissions a
    // newly created file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(m_temp).constData(), 0666 & ~mask);
#endif
}

AtomicFile::~AtomicFile()
{
    if (!m_committed) QFile::remove(m_temp);
}

void AtomicFile::commit()
{
    std::error_code ec;
    std::filesystem::rename(fsPath(m_temp), fsPath(m_target), ec);
    if (ec) throw Exception(cannotWrite(m_target, QString::fromLocal8Bit(ec.message().c_str())));
    m_committed = true;
}

} // namespace korva
