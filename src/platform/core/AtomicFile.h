#pragma once
#include "core/Exceptions.h"
#include "core/OutputTarget.h"
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace korva {

// A file that appears under its name complete or not at all. The writer fills
// a temporary file in the target's folder; commit() then moves it over the
// target in one step. Until then the target is untouched, and a file that was
// never committed is removed, so a failure never leaves a half-written file
// under the user's name.
//
// The temporary file's name is short whatever the target's length, hidden,
// and carries the owner's process id (".NAME.korva-PID-XXXXXX"): a run
// stopped by a signal removes its own (removeLiveTemporaries), and leftovers
// of a killed process are removed by the next file made in that folder.
class AtomicFile {
public:
    // Checks the target (OutputTarget::check) and creates the temporary file;
    // raises korva::Exception naming the target and the reason when it cannot.
    explicit AtomicFile(const QString &target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const QString &target() const { return m_target.name(); }
    // Where a writer that opens files by name writes (an existing, empty file).
    const QString &tempPath() const { return m_temp; }
    // The temporary file, open for writing, for writers that take a device.
    // Buffered; a failed write returns -1 and keeps the system's reason.
    QIODevice &device();
    // Writes `bytes` over what the device holds at `offset` (a header whose
    // value is only known at the end); false, with the reason kept, when it
    // cannot. The device's end stays where it was.
    bool overwrite(qint64 offset, QByteArrayView bytes);
    // Closes the device, puts the data on the disk and moves the file over the
    // target (through its symlink, keeping an existing file's permissions).
    // While a FileBatch is open the move waits for the batch's commit. Raises
    // korva::Exception naming the target and the reason (a full disk, ...),
    // leaving the target as it was.
    void commit();
    // The message for a failed write into this file, naming the target.
    QString writeError(const QString &why) const { return OutputTarget::cannotWrite(target(), why); }
    // Whether a write into the device failed, and why, as the system words it.
    bool deviceFailed() const;
    QString deviceError() const;

    // Removes the temporary files of this process not yet moved over their
    // targets. Safe in a signal handler.
    static void removeLiveTemporaries() noexcept;

private:
    friend class FileBatch;
    OutputTarget m_target;
    QString m_temp;
    class Device;
    std::unique_ptr<Device> m_device;
    int m_slot = -1; // in the table of live temporary files
    bool m_committed = false;
};

// Moves `from` to the name `to` only if no file has that name: a no-replace
// rename, or a hard link where the filesystem has none. 0, or the system's
// error (EEXIST when the name is taken).
int renameNoReplace(const QByteArray &from, const QByteArray &to);

// A create-only target that another process created while the file was
// written: it is left as that process made it.
class TargetExists : public Exception {
public:
    explicit TargetExists(const QString &target);
    const QString &target() const { return m_target; }
    QString className() const override { return QStringLiteral("TargetExists"); }

private:
    QString m_target;
};

// The files of one job that replace their targets together: while a batch is
// open, each AtomicFile's commit() only hands its finished temporary file
// over; commit() then moves them all, and either every target ends up with
// its new file or every target is left as it was. A batch destroyed before
// its commit removes them, leaving every target as it was.
// One batch at a time, on the thread that writes the files.
class FileBatch {
public:
    FileBatch();
    ~FileBatch();
    FileBatch(const FileBatch &) = delete;
    FileBatch &operator=(const FileBatch &) = delete;

    // The target (as named to AtomicFile) is created, never replaced: its
    // move fails with TargetExists when a file of that name exists by then,
    // even one made a moment before by another process.
    void createOnly(const QString &target);
    // Whether a file was finished for this target (as named to AtomicFile).
    bool holds(const QString &target) const;
    // Moves every finished file over its target, the create-only ones first.
    // Each replaced file is kept under a hidden name beside it until all are
    // in place; when a move fails every target is put back as it was (what
    // cannot be put back is named in the message) and korva::Exception, or
    // TargetExists, is raised. A signal held meanwhile (holdSignal) also puts
    // them back, and is then raised again.
    //
    // KORVA_TEST_COMMIT, for tests only, injects faults: "fail@N" makes the
    // N-th move (from 1) fail as a folder that refuses writing would,
    // "signal@N" sends the process SIGTERM before it, "link" moves
    // create-only files as a filesystem without RENAME_NOREPLACE does.
    void commit();

    // For the handler of a signal that ends the process: true while a batch
    // is being committed, the signal being then held until every target is
    // either in place or back as it was. Safe in a signal handler.
    static bool holdSignal(int signal) noexcept;

private:
    friend class AtomicFile;
    struct Finished {
        QString target; // as given
        QString path;   // links followed
        QString temp;   // empty once moved
        int slot;
        bool createOnly = false;
    };
    void adopt(AtomicFile &file);
    std::vector<Finished> m_files;
    QStringList m_createOnly;
};

} // namespace korva
