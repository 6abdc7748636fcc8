#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <stdio.h> // renameat2
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korva {

namespace {

QString systemError(int error)
{
    return systemErrorText(error);
}

// The temporary files of this process, by their native names, so that a
// signal handler can remove them: slots are claimed and cleared atomically,
// and a name is freed only after its slot is cleared.
std::array<std::atomic<char *>, 64> g_live{};

int claimSlot(const QByteArray &path)
{
    char *copy = ::strdup(path.constData());
    if (!copy) return -1;
    for (int i = 0; i < int(g_live.size()); ++i) {
        char *expected = nullptr;
        if (g_live[i].compare_exchange_strong(expected, copy)) return i;
    }
    std::free(copy);
    return -1; // more files at once than slots: still written, just not removed by a signal
}

void releaseSlot(int slot)
{
    if (slot >= 0) std::free(g_live[slot].exchange(nullptr));
}

// Holds back SIGINT, SIGTERM and SIGHUP while it lives; one held is
// delivered when it ends.
class HeldSignals {
public:
    HeldSignals()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &m_before);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;

private:
    sigset_t m_before;
};

FileBatch *g_batch = nullptr;

// While a batch is committed a signal that ends the process is held (its
// number kept here) and raised again once the targets are settled.
std::atomic<bool> g_committing{false};
std::atomic<int> g_heldSignal{0};

// ".NAME.korva-PID-XXXXXX" beside path, for mkstemp.
QByteArray temporaryPattern(const QString &path)
{
    const QFileInfo info(path);
    QString head = info.fileName().left(24);
    if (!head.isEmpty() && head.back().isHighSurrogate()) head.chop(1);
    return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + head + QStringLiteral(".korva-"))
           + QByteArray::number(qint64(::getpid())) + "-XXXXXX";
}

// ".NAME.korva-PID-XXXXXX": the owner's process id, and a short head of the
// target's name so that a person can tell what it was.
const QRegularExpression &temporaryName()
{
    static const QRegularExpression re(QStringLiteral("^\\..*\\.korva-(\\d+)-[A-Za-z0-9]{6}$"));
    return re;
}

// Removes the temporary files that processes which no longer run left in
// folder (killed with SIGKILL, or the machine went down). Each folder is
// looked at once per process.
void removeStaleTemporaries(const QString &folder)
{
    static QSet<QString> done;
    if (done.contains(folder)) return;
    done.insert(folder);
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral(".*.korva-*")}, QDir::Files | QDir::Hidden)) {
        const auto m = temporaryName().match(name);
        if (!m.hasMatch()) continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            ::unlink(native.constData());
    }
}

} // namespace

// Writes to the temporary file through a buffer of its own, so that a failed
// write keeps the reason the system gave (a full disk, a size limit), which
// QFile reports as an unknown error once its buffer is flushed.
class AtomicFile::Device : public QIODevice {
public:
    explicit Device(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    ~Device() override { closeFile(); }

    bool isSequential() const override { return true; }
    int error() const { return m_error; }

    // Writes what is buffered; false (with the reason kept) when it cannot.
    bool flushBuffer()
    {
        qsizetype done = 0;
        while (done < m_buffer.size() && m_error == 0) {
            const ssize_t n = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail(n < 0 ? errno : ENOSPC);
            else done += n;
        }
        m_buffer.clear();
        return m_error == 0;
    }
    bool overwrite(qint64 offset, QByteArrayView bytes)
    {
        if (!flushBuffer() || m_fd < 0) return false;
        qsizetype done = 0;
        while (done < bytes.size() && m_error == 0) {
            const ssize_t n = ::pwrite(m_fd, bytes.data() + done, size_t(bytes.size() - done), off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail(n < 0 ? errno : ENOSPC);
            else done += n;
        }
        return m_error == 0;
    }
    // Flushes, puts the data on the disk and closes; false when any of it failed.
    bool finish()
    {
        if (!flushBuffer()) return false;
        if (::fsync(m_fd) != 0) fail(errno);
        closeFile();
        return m_error == 0;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error != 0 || m_fd < 0) return -1;
        m_buffer.append(data, size);
        if (m_buffer.size() >= kBufferSize && !flushBuffer()) return -1;
        return size;
    }

private:
    static constexpr qsizetype kBufferSize = 256 * 1024;

    void fail(int error)
    {
        m_error = error;
        setErrorString(systemError(error));
    }
    void closeFile()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        QIODevice::close();
    }

    int m_fd;
    int m_error = 0;
    QByteArray m_buffer;
};

AtomicFile::AtomicFile(const QString &target) : m_target(OutputTarget::check(target))
{
    removeStaleTemporaries(QFileInfo(m_target.path()).absolutePath());
    QByteArray pattern = temporaryPattern(m_target.path());
    int fd = -1;
    {
        // A signal between the file's creation and its registration would
        // leave it behind: the ones that end a run wait until it is registered.
        const HeldSignals held;
        fd = ::mkstemp(pattern.data());
        if (fd >= 0) m_slot = claimSlot(pattern);
    }
    if (fd < 0) throw Exception(writeError(systemError(errno)));
    m_temp = QFile::decodeName(pattern);
    // The temporary file is private while it is written; the finished file
    // keeps the permissions of the file it replaces, or gets those a new file
    // would have.
    mode_t mode = mode_t(m_target.mode());
    if (m_target.mode() < 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    m_device = std::make_unique<Device>(fd);
}

AtomicFile::~AtomicFile()
{
    m_device.reset();
    if (m_committed) return; // the target, or the batch, has it now
    ::unlink(QFile::encodeName(m_temp).constData());
    releaseSlot(m_slot);
}

QIODevice &AtomicFile::device()
{
    return *m_device;
}

bool AtomicFile::overwrite(qint64 offset, QByteArrayView bytes)
{
    return m_device->overwrite(offset, bytes);
}

bool AtomicFile::deviceFailed() const
{
    return m_device->error() != 0;
}

QString AtomicFile::deviceError() const
{
    return deviceFailed() ? m_device->errorString() : QStringLiteral("erro desconhecido");
}

void AtomicFile::commit()
{
    if (m_committed) return;
    // On the disk before it takes the target's name, so that a crash leaves
    // the old file or the whole new one, never an empty one.
    if (m_device->isOpen() && !m_device->finish()) throw Exception(writeError(deviceError()));
    if (g_batch) {
        g_batch->adopt(*this);
        return;
    }
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target.path()).constData()) != 0)
        throw Exception(writeError(systemError(errno)));
    releaseSlot(m_slot);
    m_committed = true;
}

void AtomicFile::removeLiveTemporaries() noexcept
{
    for (auto &slot : g_live)
        if (const char *path = slot.load()) ::unlink(path);
}

namespace {

// link() is as exclusive as a no-replace rename: it fails on an existing name.
int linkToNewName(const QByteArray &from, const QByteArray &to)
{
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    return linkToNewName(from, to);
}

TargetExists::TargetExists(const QString &target)
    : Exception(OutputTarget::cannotWrite(target, QStringLiteral("o arquivo já existe"))), m_target(target)
{}

namespace {

// What KORVA_TEST_COMMIT asks of a commit (FileBatch::commit).
struct CommitFaults {
    int failAt = 0;   // this move fails with EACCES
    int signalAt = 0; // SIGTERM before this move
    bool plainLink = false;
};

CommitFaults commitFaults()
{
    CommitFaults faults;
    for (const QByteArray &item : qgetenv("KORVA_TEST_COMMIT").split(',')) {
        if (item.startsWith("fail@")) faults.failAt = item.mid(5).toInt();
        else if (item.startsWith("signal@")) faults.signalAt = item.mid(7).toInt();
        else if (item == "link") faults.plainLink = true;
    }
    return faults;
}

int moveToNewName(const QByteArray &temp, const QByteArray &path, bool plainLink)
{
    return plainLink ? linkToNewName(temp, path) : renameNoReplace(temp, path);
}

// Keeps what path holds under a hidden name beside it, so that it can be put
// back: a hard link, or where there is none the file itself moved aside.
// `kept` stays empty when nothing is there.
int keepOld(const QString &path, QByteArray &kept)
{
    const QByteArray native = QFile::encodeName(path);
    QByteArray name = temporaryPattern(path);
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    ::close(fd);
    // The name carries this process's id: no other process takes it meanwhile.
    ::unlink(name.constData());
    if (::link(native.constData(), name.constData()) != 0) {
        if (errno == ENOENT) return 0;
        if (::rename(native.constData(), name.constData()) != 0) return errno == ENOENT ? 0 : errno;
    }
    kept = name;
    return 0;
}

// A target whose new file is in place, and what it held before.
struct Placed {
    QString target;
    QByteArray path;
    QByteArray kept; // empty: there was no file
};

// Puts back what a target held; false when it could not.
bool putBack(const Placed &p)
{
    if (p.kept.isEmpty()) return ::unlink(p.path.constData()) == 0 || errno == ENOENT;
    if (::rename(p.kept.constData(), p.path.constData()) != 0) return false;
    // Two links of one file: rename() leaves both.
    ::unlink(p.kept.constData());
    return true;
}

// Where the old file of a target that could not be put back is.
QString notPutBack(const Placed &p)
{
    return p.kept.isEmpty() ? QStringLiteral("; o arquivo novo \"%1\" não pôde ser removido").arg(p.target)
                            : QStringLiteral("; o conteúdo anterior de \"%1\" ficou em \"%2\"")
                                  .arg(p.target, QFile::decodeName(p.kept));
}

// The targets put back, last first; the text names any that could not be.
QString putBackAll(const std::vector<Placed> &placed)
{
    QString note;
    for (auto p = placed.rbegin(); p != placed.rend(); ++p)
        if (!putBack(*p)) note += notPutBack(*p);
    return note;
}

// Marks the commit for the signal handler; a signal held meanwhile is raised
// again when it ends.
struct Committing {
    Committing()
    {
        g_heldSignal.store(0);
        g_committing.store(true);
    }
    ~Committing()
    {
        g_committing.store(false);
        if (const int signal = g_heldSignal.exchange(0)) ::raise(signal);
    }
};

struct Interrupted {};

} // namespace

bool FileBatch::holdSignal(int signal) noexcept
{
    // Stored before the flag is read, so that a commit ending meanwhile still sees it.
    g_heldSignal.store(signal);
    return g_committing.load();
}

FileBatch::FileBatch()
{
    Q_ASSERT(!g_batch);
    g_batch = this;
}

FileBatch::~FileBatch()
{
    for (const Finished &f : m_files) {
        if (!f.temp.isEmpty()) ::unlink(QFile::encodeName(f.temp).constData());
        releaseSlot(f.slot);
    }
    g_batch = nullptr;
}

void FileBatch::createOnly(const QString &target)
{
    m_createOnly << target;
}

void FileBatch::adopt(AtomicFile &file)
{
    m_files.push_back(
        {file.target(), file.m_target.path(), file.m_temp, file.m_slot, m_createOnly.contains(file.target())});
    file.m_committed = true;
}

bool FileBatch::holds(const QString &target) const
{
    return std::any_of(m_files.begin(), m_files.end(), [&](const Finished &f) { return f.target == target; });
}

void FileBatch::commit()
{
    g_batch = nullptr; // files finished from now on go straight to their targets
    // A file made meanwhile by another run stops the batch before anything was replaced.
    std::stable_partition(m_files.begin(), m_files.end(), [](const Finished &f) { return f.createOnly; });
    const CommitFaults faults = commitFaults();
    std::vector<Placed> placed;
    const Committing committing;
    try {
        int step = 0;
        for (Finished &f : m_files) {
            if (++step == faults.signalAt) ::raise(SIGTERM);
            if (g_heldSignal.load()) throw Interrupted{};
            const QByteArray temp = QFile::encodeName(f.temp);
            Placed p{f.target, QFile::encodeName(f.path), QByteArray()};
            int error = step == faults.failAt ? EACCES : 0;
            if (error == 0 && f.createOnly) {
                error = moveToNewName(temp, p.path, faults.plainLink);
                if (error == EEXIST) throw TargetExists(f.target);
            } else if (error == 0 && (error = keepOld(f.path, p.kept)) == 0
                       && ::rename(temp.constData(), p.path.constData()) != 0) {
                error = errno;
                if (!p.kept.isEmpty() && !putBack(p))
                    throw Exception(OutputTarget::cannotWrite(f.target, systemError(error)) + notPutBack(p));
            }
            if (error != 0) throw Exception(OutputTarget::cannotWrite(f.target, systemError(error)));
            placed.push_back(p);
            releaseSlot(f.slot);
            f.slot = -1;
            f.temp.clear();
        }
        if (g_heldSignal.load()) throw Interrupted{};
    } catch (const TargetExists &e) {
        if (const QString note = putBackAll(placed); !note.isEmpty()) throw Exception(e.message() + note);
        throw;
    } catch (const Interrupted &) {
        // Committing raises the signal again on the way out.
        throw Exception(QStringLiteral("a gravação foi interrompida por um sinal") + putBackAll(placed));
    } catch (const Exception &e) {
        throw Exception(e.message() + putBackAll(placed));
    }
    for (const Placed &p : placed)
        if (!p.kept.isEmpty()) ::unlink(p.kept.constData());
    m_files.clear();
}

} // namespace korva
