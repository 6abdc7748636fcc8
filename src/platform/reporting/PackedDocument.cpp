/*
 * Packs each arriving page into a flat byte string and rebuilds it when a reader asks for it.
 * addPage() writes the items with Writer, replacing fonts, colours and names by indices into
 * tables shared by the document, and calls moveToFile() once the strings held exceed the memory
 * limit. pageAt() goes the other way through a small cache, using readBack() for pages already in
 * the file, and Reader. The fields carry no tags, so addPage() and unpack() must handle them in
 * exactly the same order.
 */
#include "reporting/PackedDocument.h"
#include "core/Exceptions.h"
#include <QDir>
#include <QStandardPaths>
#include <cstring>

namespace korva::reporting {

namespace {

constexpr std::size_t kPagesKeptUnpacked = 8;

// Written as one byte before each item, telling unpack() which fields follow.
enum class Kind : quint8 { Text, Line, Rect, Image };

class Writer {
public:
    explicit Writer(std::string &out) : m_out(out) {}
    // Copies the value's bytes as they lie in memory, so the type of the argument decides how many
    // are written. A field passed without a cast must have the type that unpack() names in
    // get<>(); otherwise the fields after it would be read from the wrong place.
    template <class T>
    void put(T value)
    {
        m_out.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    void rect(const QRectF &r)
    {
        put(r.x());
        put(r.y());
        put(r.width());
        put(r.height());
    }
    void point(const QPointF &p)
    {
        put(p.x());
        put(p.y());
    }
    // The count is in UTF-16 units, not bytes: "Total" takes 4 bytes for the number 5 and then 10
    // for the text.
    void text(const QString &s)
    {
        put(quint32(s.size()));
        m_out.append(reinterpret_cast<const char *>(s.utf16()), std::size_t(s.size()) * sizeof(char16_t));
    }

private:
    std::string &m_out;
};

class Reader {
public:
    explicit Reader(const std::string &in) : m_in(in) {}
    bool atEnd() const { return m_at >= m_in.size(); }
    template <class T>
    T get()
    {
        T value;
        if (m_at + sizeof value > m_in.size())
            throw Exception(QStringLiteral("A preview page was read back cut short."));
        std::memcpy(&value, m_in.data() + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    QRectF rect()
    {
        // Declared one after another because these initialisers run in order, whereas the order of
        // evaluating constructor arguments is not fixed.
        const double x = get<double>(), y = get<double>(), w = get<double>(), h = get<double>();
        return QRectF(x, y, w, h);
    }
    QPointF point()
    {
        const double x = get<double>(), y = get<double>();
        return QPointF(x, y);
    }
    QString text()
    {
        const auto n = get<quint32>();
        if (m_at + std::size_t(n) * sizeof(char16_t) > m_in.size())
            throw Exception(QStringLiteral("A preview page was read back cut short."));
        QString s(reinterpret_cast<const QChar *>(m_in.data() + m_at), qsizetype(n));
        m_at += std::size_t(n) * sizeof(char16_t);
        return s;
    }

private:
    const std::string &m_in;
    std::size_t m_at = 0;
};

} // namespace

// Searched from the newest back, so that a font just added is found at once. Entries are only
// appended, because packed pages refer to them by position.
quint16 PackedDocument::fontIndex(const DrawFont &font)
{
    for (std::size_t i = m_fonts.size(); i-- > 0;)
        if (m_fonts[i] == font) return quint16(i);
    m_fonts.push_back(font);
    return quint16(m_fonts.size() - 1);
}

quint16 PackedDocument::colorIndex(const QColor &color)
{
    // Invalid is a value of its own: paintPage() leaves out the fill of a rectangle whose colour
    // is invalid, so it must not be merged with a valid one.
    for (std::size_t i = m_colors.size(); i-- > 0;)
        if (m_colors[i] == color && m_colors[i].isValid() == color.isValid()) return quint16(i);
    m_colors.push_back(color);
    return quint16(m_colors.size() - 1);
}

quint16 PackedDocument::nameIndex(const QString &name)
{
    const auto it = m_nameIndex.constFind(name);
    if (it != m_nameIndex.constEnd()) return it.value();
    m_names.push_back(name);
    const auto index = quint16(m_names.size() - 1);
    m_nameIndex.insert(name, index);
    return index;
}

// The font, colour and name tables stay, and later pages go on using them. Resetting m_fileFailed
// lets the next document try a file again.
void PackedDocument::clear()
{
    ReportDocument::clear();
    m_pages.clear();
    m_unpacked.clear();
    m_heldBytes = 0;
    m_firstHeld = 0;
    m_file.reset();
    m_fileSize = 0;
    m_fileFailed = false;
}

void PackedDocument::addPage(Page &&page)
{
    // A document's fonts, colours and element names are few; more than an
    // index holds would be a layout of another kind.
    if (m_names.size() > 60000 || m_colors.size() > 60000 || m_fonts.size() > 60000)
        throw Exception(QStringLiteral("The preview cannot keep a page with so many different elements."));
    // The limits above are tested once per page, before its items add entries. Stopping at 60000
    // leaves a page room for 5536 new ones before a 16-bit index would wrap. The offset of -1
    // marks the bytes as held.
    Packed p{page.number, page.width, page.height, -1, 0, {}, {}};
    Writer w(p.bytes);
    for (const PageItem &item : page.items) {
        if (const auto *t = std::get_if<TextItem>(&item)) {
            w.put(Kind::Text);
            w.rect(t->box);
            w.put(fontIndex(t->font));
            w.put(colorIndex(t->color));
            w.put(quint8(t->alignment));
            w.put(nameIndex(t->name));
            w.text(t->text);
            // One byte for three cases: 0 no cut decided, 1 decided without clipping, 2 decided
            // and clipped. Width and length follow only for 1 and 2, and unpack() reads them under
            // the same condition.
            w.put(quint8(t->cut ? (t->cut->clipped ? 2 : 1) : 0));
            if (t->cut) {
                w.put(t->cut->width);
                w.put(quint32(t->cut->length));
            }
        } else if (const auto *l = std::get_if<LineItem>(&item)) {
            w.put(Kind::Line);
            w.point(l->from);
            w.point(l->to);
            w.put(l->weight);
            w.put(colorIndex(l->color));
            w.put(nameIndex(l->name));
        } else if (const auto *r = std::get_if<RectItem>(&item)) {
            w.put(Kind::Rect);
            w.rect(r->box);
            w.put(colorIndex(r->fill));
            w.put(quint8(r->border));
            w.put(colorIndex(r->borderColor));
            w.put(r->borderWeight);
            w.put(nameIndex(r->name));
        } else if (const auto *i = std::get_if<ImageItem>(&item)) {
            w.put(Kind::Image);
            w.rect(i->box);
            w.rect(i->clip);
            // The position the picture is about to take in p.images, so it must be written before
            // the push_back below.
            w.put(quint32(p.images.size()));
            w.put(nameIndex(i->name));
            p.images.push_back(i->image);
        }
    }
    p.bytes.shrink_to_fit();
    p.size = quint32(p.bytes.size());
    m_heldBytes += p.bytes.size();
    m_pages.push_back(std::move(p));
    if (m_heldBytes > m_memoryLimit && !m_fileFailed) moveToFile();
}

// The pages held go to the end of the file in one write. The file has no
// name (it goes with the process) and only this user may read it. It goes to
// the user's cache folder, on disk, rather than to a temporary folder that
// may be kept in memory.
void PackedDocument::moveToFile()
{
    if (!m_file) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!cache.isEmpty() && QDir().mkpath(cache))
            m_file = std::make_unique<QTemporaryFile>(cache + QStringLiteral("/korva-preview-XXXXXX"));
        if (!m_file || !m_file->open()) m_file = std::make_unique<QTemporaryFile>();
        if (!m_file->open()) {
            qWarning("The preview keeps its pages in memory: no temporary file (%s)",
                     qPrintable(m_file->errorString()));
            m_file.reset();
            m_fileFailed = true;
            return;
        }
    }
    std::string chunk;
    chunk.reserve(m_heldBytes);
    // With 1000 bytes already in the file and held pages of 100, 50 and 70 bytes, the chunk is 220
    // bytes written at 1000, and the pages get the offsets 1000, 1100 and 1150.
    for (std::size_t i = m_firstHeld; i < m_pages.size(); ++i) chunk += m_pages[i].bytes;
    if (!m_file->seek(m_fileSize) || m_file->write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size())
        || !m_file->flush()) {
        // Full disk: what is held stays in memory, and so do the pages to come.
        qWarning("The preview keeps its pages in memory: %s", qPrintable(m_file->errorString()));
        m_fileFailed = true;
        return;
    }
    // Offsets are set only once the whole write and flush have succeeded, so after a failed move
    // the held pages still have their bytes and the earlier ones their old offsets.
    for (std::size_t i = m_firstHeld; i < m_pages.size(); ++i) {
        Packed &p = m_pages[i];
        p.offset = m_fileSize;
        m_fileSize += p.size;
        // Swapping with an empty string gives the buffer back, whereas clear() could keep its
        // capacity.
        std::string().swap(p.bytes);
    }
    m_firstHeld = m_pages.size();
    m_heldBytes = 0;
}

std::string PackedDocument::readBack(const Packed &packed) const
{
    std::string bytes(packed.size, '\0');
    if (!m_file || !m_file->seek(packed.offset)
        || m_file->read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throw Exception(QStringLiteral("The preview cannot read page %1 back: %2")
                            .arg(packed.number)
                            .arg(m_file ? m_file->errorString() : QString()));
    return bytes;
}

Page PackedDocument::unpack(const Packed &packed) const
{
    Page page;
    page.number = packed.number;
    page.width = packed.width;
    page.height = packed.height;
    // Chosen by the offset and not by empty bytes, since a page without items has none even while
    // held. fromFile is a local because the reader only refers to it and needs it to the end of
    // the loop.
    const std::string fromFile = packed.offset >= 0 ? readBack(packed) : std::string();
    Reader r(packed.offset >= 0 ? fromFile : packed.bytes);
    while (!r.atEnd()) {
        switch (r.get<Kind>()) {
        case Kind::Text: {
            TextItem t;
            t.box = r.rect();
            t.font = m_fonts[r.get<quint16>()];
            t.color = m_colors[r.get<quint16>()];
            t.alignment = Alignment(r.get<quint8>());
            t.name = m_names[r.get<quint16>()];
            t.text = r.text();
            if (const auto decided = r.get<quint8>()) {
                TextCut cut;
                cut.clipped = decided == 2;
                cut.width = r.get<double>();
                cut.length = qsizetype(r.get<quint32>());
                t.cut = cut;
            }
            page.items.emplace_back(std::move(t));
            break;
        }
        case Kind::Line: {
            LineItem l;
            l.from = r.point();
            l.to = r.point();
            l.weight = r.get<double>();
            l.color = m_colors[r.get<quint16>()];
            l.name = m_names[r.get<quint16>()];
            page.items.emplace_back(std::move(l));
            break;
        }
        case Kind::Rect: {
            RectItem b;
            b.box = r.rect();
            b.fill = m_colors[r.get<quint16>()];
            b.border = r.get<quint8>() != 0;
            b.borderColor = m_colors[r.get<quint16>()];
            b.borderWeight = r.get<double>();
            b.name = m_names[r.get<quint16>()];
            page.items.emplace_back(std::move(b));
            break;
        }
        case Kind::Image: {
            ImageItem i;
            i.box = r.rect();
            i.clip = r.rect();
            // Pictures are not written to the file; they stay in the Packed record, and this copy
            // shares its pixels.
            i.image = packed.images[r.get<quint32>()];
            i.name = m_names[r.get<quint16>()];
            page.items.emplace_back(std::move(i));
            break;
        }
        }
    }
    return page;
}

const Page &PackedDocument::pageAt(int index) const
{
    // A page found here keeps its place in the queue, so the one unpacked first goes first,
    // however recently it was read. The eighth page unpacked after a given one drops it, and with
    // it any reference to it.
    for (auto it = m_unpacked.begin(); it != m_unpacked.end(); ++it)
        if (it->first == index) return *it->second;
    if (m_unpacked.size() >= kPagesKeptUnpacked) m_unpacked.pop_front();
    m_unpacked.emplace_back(index, std::make_unique<Page>(unpack(m_pages.at(std::size_t(index)))));
    return *m_unpacked.back().second;
}

std::size_t PackedDocument::packedBytes() const
{
    // Counts capacity rather than size, as that is what is allocated; a page moved to the file
    // still counts for its record and its list of images.
    std::size_t n = 0;
    for (const Packed &p : m_pages) n += p.bytes.capacity() + p.images.capacity() * sizeof(QImage) + sizeof p;
    return n;
}

} // namespace korva::reporting
