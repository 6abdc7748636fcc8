#pragma once
#include <QString>

namespace korva {

// A file that appears under its name complete or not at all. The writer fills
// a temporary file in the target's folder; commit() then moves it over the
// target in one step. Until then the target is untouched, and a file that was
// never committed is removed, so a failure never leaves a half-written file
// under the user's name.
class AtomicFile {
public:
    // Creates the temporary file; raises korva::Exception when the target's
    // folder cannot take it (missing, not writable).
    explicit AtomicFile(const QString &target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const QString &target() const { return m_target; }
    // Where the writer writes (an existing, empty file).
    const QString &tempPath() const { return m_temp; }
    // Moves the temporary file over the target; raises korva::Exception when
    // it cannot (the target is a folder, ...), leaving the target as it was.
    void commit();

private:
    QString m_target;
    QString m_temp;
    bool m_committed = false;
};

} // namespace korva
