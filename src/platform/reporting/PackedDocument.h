#pragma once
#include "reporting/ReportDocument.h"
#include <QHash>
#include <deque>
#include <memory>
#include <string>

namespace korva::reporting {

// A document for the preview, kept small however long it grows: each page
// is packed into bytes as it arrives (fonts, colours and element names kept
// once for the document, pictures shared with the layout) and unpacked when
// it is shown, printed or searched. `pages` stays empty: pages are read
// with pageAt().
class PackedDocument : public ReportDocument {
public:
    int pageCount() const override { return int(m_pages.size()); }
    // The reference holds until a few other pages have been read or the
    // document changes.
    const Page &pageAt(int index) const override;
    void clear() override;
    void addPage(Page &&page) override;

    // The bytes the packed pages take (their items; pictures are shared).
    std::size_t packedBytes() const;

private:
    struct Packed {
        int number;
        double width, height;
        std::string bytes;
        std::vector<QImage> images;
    };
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
};

} // namespace korva::reporting
