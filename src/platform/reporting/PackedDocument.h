#pragma once
#include "reporting/ReportDocument.h"
#include <QHash>
#include <QTemporaryFile>
#include <deque>
#include <memory>
#include <string>

namespace korva::reporting {

// A document for the preview, kept small however long it grows: each page
// is packed into bytes as it arrives (fonts, colours and element names kept
// once for the document, pictures shared with the layout) and unpacked when
// it is shown, printed or searched. Once the packed pages held pass a limit
// they go to an unnamed temporary file in the user's cache folder, so that
// memory stays flat at any length; a document whose file cannot be written
// keeps its pages in memory.
// `pages` stays empty: pages are read with pageAt().
class PackedDocument : public ReportDocument {
public:
    int pageCount() const override { return int(m_pages.size()); }
    // The reference holds until a few other pages have been read or the
    // document changes. Raises korva::Exception when a page cannot be read
    // back from its file.
    const Page &pageAt(int index) const override;
    void clear() override;
    void addPage(Page &&page) override;

    // The bytes of packed pages held in memory (their items; pictures are
    // shared), and those moved to the file.
    std::size_t packedBytes() const;
    qint64 bytesInFile() const { return m_fileSize; }
    // How many packed bytes are held before they go to the file.
    void setMemoryLimit(std::size_t bytes) { m_memoryLimit = bytes; }

private:
    struct Packed {
        int number;
        double width, height;
        qint64 offset = -1; // in the file; -1 while the bytes are held
        quint32 size = 0;
        std::string bytes;
        std::vector<QImage> images;
    };
    void moveToFile();
    std::string readBack(const Packed &packed) const;
    quint16 fontIndex(const DrawFont &font);
    quint16 colorIndex(const QColor &color);
    quint16 nameIndex(const QString &name);
    Page unpack(const Packed &packed) const;

    std::vector<Packed> m_pages;
    std::vector<DrawFont> m_fonts;
    std::vector<QColor> m_colors;
    std::vector<QString> m_names;
    QHash<QString, quint16> m_nameIndex;
    // The pages last unpacked, most recent last.
    mutable std::deque<std::pair<int, std::unique_ptr<Page>>> m_unpacked;

    std::size_t m_memoryLimit = std::size_t(16) << 20;
    std::size_t m_heldBytes = 0; // packed bytes of the pages from m_firstHeld on
    std::size_t m_firstHeld = 0;
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_fileSize = 0;
    bool m_fileFailed = false;
};

} // namespace korva::reporting
