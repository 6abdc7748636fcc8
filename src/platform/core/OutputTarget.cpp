#include "core/OutputTarget.h"
#include "core/Exceptions.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korva {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

namespace {

QString systemError(int error)
{
    return systemErrorText(error);
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return QStringLiteral("é uma pasta, não um arquivo");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("é um dispositivo, não um arquivo comum");
    if (S_ISFIFO(mode)) return QStringLiteral("é um FIFO, não um arquivo comum");
    if (S_ISSOCK(mode)) return QStringLiteral("é um socket, não um arquivo comum");
    return QStringLiteral("não é um arquivo comum");
}

// The file a symlink chain ends at (the name itself when it is no link);
// a relative link is read from the link's own folder.
QString followLinks(const QString &name, int &error)
{
    QString path = QFileInfo(name).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
        if (n < 0 || n >= target.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return QString();
        }
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        path = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : QFileInfo(path).absolutePath() + u'/' + next);
    }
    error = ELOOP;
    return QString();
}

} // namespace

QString followSymlinks(const QString &name)
{
    int error = 0;
    return followLinks(name, error);
}

std::optional<FileIdentity> FileIdentity::named(const QString &path)
{
    const QString file = followSymlinks(path);
    if (file.isEmpty()) return std::nullopt;
    if (auto existing = of(file)) return existing;
    const QFileInfo info(file);
    auto folder = of(info.absolutePath());
    if (!folder) return std::nullopt;
    folder->newName = info.fileName();
    return folder;
}

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), QString()};
}

QString OutputTarget::cannotWrite(const QString &name, const QString &why)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(QDir::toNativeSeparators(name), why);
}

OutputTarget OutputTarget::check(const QString &name)
{
    const auto refuse = [&](const QString &why) { return Exception(cannotWrite(name, why)); };
    if (name.isEmpty() || name.endsWith(u'/')) throw refuse(QStringLiteral("o nome do arquivo está vazio"));

    OutputTarget t;
    t.m_name = name;
    int error = 0;
    t.m_path = followLinks(name, error);
    if (t.m_path.isEmpty()) throw refuse(systemError(error));

    const QFileInfo info(t.m_path);
    const QString folder = info.absolutePath();
    const QByteArray folderNative = QFile::encodeName(folder);
    struct stat dir {};
    if (::stat(folderNative.constData(), &dir) != 0)
        throw refuse(errno == ENOENT ? QStringLiteral("a pasta \"%1\" não existe").arg(folder) : systemError(errno));
    if (!S_ISDIR(dir.st_mode)) throw refuse(QStringLiteral("\"%1\" não é uma pasta").arg(folder));
    // Root passes access(); a folder marked read-only is still not written into.
    if ((dir.st_mode & 0222) == 0)
        throw refuse(QStringLiteral("a pasta \"%1\" não permite gravar (%2)").arg(folder, systemError(EACCES)));
    if (::access(folderNative.constData(), W_OK | X_OK) != 0)
        throw refuse(QStringLiteral("a pasta \"%1\" não permite gravar (%2)").arg(folder, systemError(errno)));
    // The temporary file beside it has a short name of its own; the name
    // itself must fit the folder's limit.
    const qsizetype nameBytes = QFile::encodeName(info.fileName()).size();
    const long nameMax = ::pathconf(folderNative.constData(), _PC_NAME_MAX);
    if (nameMax > 0 && nameBytes > nameMax)
        throw refuse(QStringLiteral("o nome tem %1 bytes, e a pasta aceita até %2").arg(nameBytes).arg(nameMax));
    if (QFile::encodeName(t.m_path).size() >= PATH_MAX) throw refuse(systemError(ENAMETOOLONG));

    struct stat st {};
    // What the system opens under the name: a link of /proc or /dev/fd may
    // stand for a pipe or a socket that has no path of its own.
    if (::stat(QFile::encodeName(name).constData(), &st) == 0 && !S_ISREG(st.st_mode)) throw refuse(kindOf(st.st_mode));
    if (::stat(QFile::encodeName(t.m_path).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) throw refuse(kindOf(st.st_mode));
        // Checked by the permission bits too: root may write any file, but a
        // file marked read-only is not to be replaced.
        if ((st.st_mode & 0222) == 0 || ::access(QFile::encodeName(t.m_path).constData(), W_OK) != 0)
            throw refuse(QStringLiteral("o arquivo é somente leitura"));
        t.m_exists = true;
        t.m_mode = int(st.st_mode & 07777);
        t.m_identity = FileIdentity{quint64(st.st_dev), quint64(st.st_ino), QString()};
    } else if (errno != ENOENT) {
        throw refuse(systemError(errno));
    } else {
        t.m_identity = FileIdentity{quint64(dir.st_dev), quint64(dir.st_ino), info.fileName()};
    }
    return t;
}

} // namespace korva
