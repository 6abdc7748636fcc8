#pragma once
#include "core/OutputTarget.h"
#include <QIODevice>
#include <QString>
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

// The files of one job that replace their targets together: while a batch is
// open, each AtomicFile's commit() only hands its finished temporary file
// over; commit() then moves them all, in the order they were finished. A batch
// destroyed before its commit removes them, leaving every target as it was.
// One batch at a time, on the thread that writes the files.
class FileBatch {
public:
    FileBatch();
    ~FileBatch();
    FileBatch(const FileBatch &) = delete;
    FileBatch &operator=(const FileBatch &) = delete;

    // Whether a file was finished for this target (as named to AtomicFile).
    bool holds(const QString &target) const;
    // Moves every finished file over its target; raises korva::Exception on
    // the first that cannot be moved (those after it are removed).
    void commit();

private:
    friend class AtomicFile;
    struct Finished {
        QString target; // as given
        QString path;   // links followed
        QString temp;
        int slot;
    };
    void adopt(AtomicFile &file);
    std::vector<Finished> m_files;
};

} // namespace korva
