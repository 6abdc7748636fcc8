#pragma once
#include <QString>
#include <optional>

namespace korva {

// The system's words for an errno value ("No space left on device").
QString systemErrorText(int error);

// Which file a name stands for, compared by device and inode, so that two
// names of one file (a link, a symlinked folder, "./a" and "a") are the same.
// A name that does not exist yet is identified by its folder and its name.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    QString newName; // set while the file does not exist

    bool operator==(const FileIdentity &) const = default;
    // The identity of an existing file; nullopt when there is none under that name.
    static std::optional<FileIdentity> of(const QString &path);
    // The identity of the file a name stands for, links followed: an existing
    // file's, or its folder's and its name's while it does not exist; nullopt
    // when the folder does not exist either.
    static std::optional<FileIdentity> named(const QString &path);
};

// The file a name ends at once its symlinks are followed (absolute); empty
// when a link cannot be read.
QString followSymlinks(const QString &name);

// A name given for a file to write, checked before anything is written: it
// must be a regular file that may be written, or a new name in a folder that
// can take it. Symlinks are followed: the file written is the one the link
// points to, so the link stays a link.
class OutputTarget {
public:
    // Raises korva::Exception naming the file and the reason when it may not
    // be written: an empty name, a missing or read-only folder, a device, FIFO,
    // socket or folder, a read-only file, a name too long for its folder.
    // Read-only is read from the permission bits too, which root would pass.
    static OutputTarget check(const QString &name);

    const QString &name() const { return m_name; } // as given
    const QString &path() const { return m_path; } // the file written, links followed
    bool exists() const { return m_exists; }
    int mode() const { return m_mode; } // permission bits of the existing file; -1 for a new name
    const FileIdentity &identity() const { return m_identity; }

    // "Não foi possível gravar o arquivo "NAME": WHY": every refusal reads so.
    static QString cannotWrite(const QString &name, const QString &why);

private:
    QString m_name;
    QString m_path;
    bool m_exists = false;
    int m_mode = -1;
    FileIdentity m_identity;
};

} // namespace korva
