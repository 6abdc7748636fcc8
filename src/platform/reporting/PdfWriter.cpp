#include "reporting/PdfWriter.h"
#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include "reporting/PdfFile.h"
#include "reporting/PdfFont.h"
#include "reporting/TextMetrics.h"
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <map>
#include <vector>

namespace korva::reporting {

using pdf::PdfFile;
using pdf::PdfFont;
using pdf::Tokens;

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// The state a page's content stream has set, so that each operator goes out
// only when it changes something.
struct GraphicsState {
    bool inText = false;
    const PdfFont *font = nullptr;
    double fontSize = -1;
    QRgb fill = qRgb(0, 0, 0);
    QRgb stroke = qRgb(0, 0, 0);
    int alpha = 255;
    double lineWidth = 1;
    int renderMode = 0;
    // Where the current text line starts, as the reader computes it: later
    // texts in the same text object move from there.
    bool lineSet = false;
    double lineX = 0;
    double lineY = 0;
    double lineShear = 0;
};

} // namespace

struct PdfWriter::Impl {
    // Declared first so that it goes last: nothing writes into it afterwards.
    AtomicFile file;
    std::unique_ptr<PdfFile> pdf;
    std::vector<std::unique_ptr<PdfFont>> fonts; // a report uses a handful
    // The cut of an item made without the engine: the layout's own rule.
    TextMetrics metrics;
    struct Image {
        int objectId;
        QByteArray name;
    };
    QHash<qint64, Image> images;    // by QImage::cacheKey: each picture embedded once
    std::map<int, int> alphaStates; // alpha -> ExtGState object
    int pagesId = 0;
    int resourcesId = 0;
    std::vector<int> kids;
    std::vector<double> pageHeights; // in points, by page
    std::vector<OutlineEntry> outline;
    QString title;
    DocumentInfo info;

    QByteArray content;
    Tokens out{content};
    GraphicsState state;
    std::vector<quint16> glyphs;

    explicit Impl(const QString &fileName) : file(fileName) {}

    PdfFont &font(const DrawFont &drawFont)
    {
        for (const auto &f : fonts)
            if (f->draws(drawFont)) return *f;
        fonts.push_back(std::make_unique<PdfFont>(drawFont, pdf->reserve(), int(fonts.size()) + 1));
        return *fonts.back();
    }

    // ------------------------------------------------------------ state

    void setAlpha(int alpha)
    {
        if (alpha == state.alpha) return;
        auto it = alphaStates.find(alpha);
        if (it == alphaStates.end()) it = alphaStates.emplace(alpha, pdf->reserve()).first;
        out.name("A" + QByteArray::number(alpha)).raw("gs\n");
        state.alpha = alpha;
    }

    // The fill ("rg") or stroke ("RG") colour; a missing colour is black.
    void setColor(const QColor &c, QRgb &current, const char *op)
    {
        const QRgb rgb = (c.isValid() ? c : QColor(Qt::black)).rgba();
        setAlpha(qAlpha(rgb));
        if ((rgb & RGB_MASK) == (current & RGB_MASK)) return;
        out.num(qRed(rgb) / 255.0).num(qGreen(rgb) / 255.0).num(qBlue(rgb) / 255.0).raw(op).raw("\n");
        current = rgb;
    }
    void setFill(const QColor &c) { setColor(c, state.fill, "rg"); }
    void setStroke(const QColor &c) { setColor(c, state.stroke, "RG"); }

    void setLineWidth(double width)
    {
        if (width == state.lineWidth) return;
        out.num(width).raw("w\n");
        state.lineWidth = width;
    }

    void beginText()
    {
        if (state.inText) return;
        out.raw("BT\n");
        state.inText = true;
        state.lineSet = false;
    }

    void endText()
    {
        if (!state.inText) return;
        out.raw("ET\n");
        state.inText = false;
    }

    // ------------------------------------------------------------ items

    void text(const TextItem &t)
    {
        if (t.text.isEmpty()) return;
        PdfFont &f = font(t.font);
        const double size = t.font.size;
        // Where the text is cut, as the page was made (by the layout's measure:
        // the same face and advances as the glyphs below): a text wider than
        // its box is clipped at its edges, and a left-aligned one keeps only
        // the characters that fit.
        const TextCut cut = metrics.drawnCut(t);
        glyphs.clear();
        for (qsizetype i = 0; i < cut.length; ++i) {
            char32_t c = t.text.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < cut.length && t.text.at(i + 1).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), t.text.at(++i).unicode());
            glyphs.push_back(f.glyph(c).id);
        }
        const double width = cut.width * kPointsPerMm;
        const double left = t.box.left() * kPointsPerMm;
        const double boxWidth = t.box.width() * kPointsPerMm;
        double x = left;
        if (t.alignment == Alignment::Right) x = left + boxWidth - width;
        else if (t.alignment == Alignment::Center) x = left + (boxWidth - width) / 2;
        const double baseline = t.box.top() * kPointsPerMm + f.ascent() * size;

        const bool clip = cut.clipped;
        GraphicsState saved;
        if (clip) {
            endText();
            saved = state;
            out.raw("q ")
                .num(left)
                .num(t.box.top() * kPointsPerMm - f.descent() * size)
                .num(boxWidth)
                .num(t.box.height() * kPointsPerMm + 2 * f.descent() * size)
                .raw("re W n\n");
        }
        if (!glyphs.empty()) show(f, size, t.color, x, baseline);
        if (clip) {
            endText();
            out.raw("Q\n");
            state = saved;
        }
    }

    void show(const PdfFont &f, double size, const QColor &c, double x, double baseline)
    {
        beginText();
        setFill(c);
        if (&f != state.font || size != state.fontSize) {
            out.name(f.resourceName()).num(size).raw("Tf\n");
            state.font = &f;
            state.fontSize = size;
        }
        const int mode = f.emboldened() ? 2 : 0;
        if (mode) {
            // Stroking the outline in the fill colour thickens it.
            setStroke(c);
            setLineWidth(size / 24); // as FreeType emboldens: an em/24 wider outline
        }
        if (mode != state.renderMode) {
            out.integer(mode).raw("Tr\n");
            state.renderMode = mode;
        }
        // The page is drawn top-down; the text matrix turns the glyphs
        // upright. Texts after the first in a text object only move from the
        // one before, in text space, which is shorter.
        const double shear = f.shear();
        if (!state.lineSet || shear != state.lineShear) {
            out.raw("1 0 ").num(shear).raw("-1 ").num(x).num(baseline).raw("Tm (");
            state.lineX = Tokens::rounded(x);
            state.lineY = Tokens::rounded(baseline);
            state.lineShear = shear;
            state.lineSet = true;
        } else {
            const double ty = Tokens::rounded(state.lineY - baseline);
            const double tx = Tokens::rounded(x - state.lineX - shear * ty);
            out.num(tx).num(ty).raw("Td (");
            state.lineX += tx + shear * ty;
            state.lineY -= ty;
        }
        // Two bytes a glyph, in a literal string: half the size of hex.
        const qsizetype start = content.size();
        content.resize(start + 4 * qsizetype(glyphs.size()));
        char *p = content.data() + start;
        for (const quint16 id : glyphs) {
            for (const char byte : {char(id >> 8), char(id & 0xff)}) {
                switch (byte) {
                case '(':
                case ')':
                case '\\':
                    *p++ = '\\';
                    *p++ = byte;
                    break;
                case '\r':
                    *p++ = '\\';
                    *p++ = 'r';
                    break; // a bare CR would be read as LF
                default: *p++ = byte;
                }
            }
        }
        content.resize(p - content.constData());
        out.raw(")Tj\n");
    }

    void line(const LineItem &l)
    {
        endText();
        setStroke(l.color);
        setLineWidth(l.weight);
        out.num(l.from.x() * kPointsPerMm)
            .num(l.from.y() * kPointsPerMm)
            .raw("m ")
            .num(l.to.x() * kPointsPerMm)
            .num(l.to.y() * kPointsPerMm)
            .raw("l S\n");
    }

    void rect(const RectItem &r)
    {
        endText();
        const QRectF box(r.box.topLeft() * kPointsPerMm, r.box.size() * kPointsPerMm);
        if (r.fill.isValid()) {
            setFill(r.fill);
            out.num(box.x()).num(box.y()).num(box.width()).num(box.height()).raw("re f\n");
        }
        if (r.border) {
            const double inset = r.borderWeight / 2;
            setStroke(r.borderColor);
            setLineWidth(r.borderWeight);
            out.num(box.x() + inset)
                .num(box.y() + inset)
                .num(box.width() - 2 * inset)
                .num(box.height() - 2 * inset)
                .raw("re S\n");
        }
    }

    const Image &embed(const QImage &picture)
    {
        auto it = images.find(picture.cacheKey());
        if (it != images.end()) return it.value();
        const bool alpha = picture.hasAlphaChannel();
        const QImage rgb = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        const int w = rgb.width();
        const int h = rgb.height();
        QByteArray colors;
        QByteArray mask;
        colors.reserve(qsizetype(w) * h * 3);
        if (alpha) mask.reserve(qsizetype(w) * h);
        for (int y = 0; y < h; ++y) {
            const uchar *line = rgb.constScanLine(y);
            if (!alpha) {
                colors.append(reinterpret_cast<const char *>(line), qsizetype(w) * 3);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                colors.append(reinterpret_cast<const char *>(line + 4 * x), 3);
                mask.append(char(line[4 * x + 3]));
            }
        }
        QByteArray size;
        Tokens(size).raw("/Width ").integer(w).raw("/Height ").integer(h).raw("/BitsPerComponent 8 /Interpolate true ");
        int maskId = 0;
        if (alpha) {
            maskId = pdf->reserve();
            pdf->writeStream(maskId, "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray " + size, mask);
        }
        QByteArray dictionary = "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB " + size;
        if (maskId) Tokens(dictionary).raw("/SMask ").ref(maskId);
        const int id = pdf->reserve();
        pdf->writeStream(id, dictionary, colors);
        return images.insert(picture.cacheKey(), {id, "Im" + QByteArray::number(images.size() + 1)}).value();
    }

    void image(const ImageItem &im)
    {
        if (im.image.isNull() || im.box.isEmpty()) return;
        endText();
        const Image &picture = embed(im.image);
        const QRectF box(im.box.topLeft() * kPointsPerMm, im.box.size() * kPointsPerMm);
        // An image fills the unit square with its first row at the top; the
        // page runs top-down, so the square is turned over.
        out.raw("q ")
            .num(im.clip.x() * kPointsPerMm)
            .num(im.clip.y() * kPointsPerMm)
            .num(im.clip.width() * kPointsPerMm)
            .num(im.clip.height() * kPointsPerMm)
            .raw("re W n ")
            .num(box.width())
            .raw("0 0 ")
            .num(-box.height())
            .num(box.x())
            .num(box.y() + box.height())
            .raw("cm ")
            .name(picture.name)
            .raw("Do Q\n");
    }

    void check()
    {
        if (!pdf->ok()) throw Exception(file.writeError(file.deviceError()));
    }

    // The bookmarks: one item an entry, nested by level, each opening its
    // page with the entry's place at the top. The outermost level shows its
    // children; deeper items start closed. 0 when there are none.
    int writeOutline()
    {
        std::erase_if(outline, [this](const OutlineEntry &e) { return e.page < 1 || e.page > int(kids.size()); });
        if (outline.empty()) return 0;
        const int n = int(outline.size());
        // parent[i]: the index of the entry it nests under, -1 for the root.
        std::vector<int> parent(static_cast<std::size_t>(n), -1);
        std::vector<std::vector<int>> children(std::size_t(n) + 1); // the root's last
        std::vector<int> open;                                      // the chain of entries the next one may nest under
        for (int i = 0; i < n; ++i) {
            while (!open.empty() && outline[std::size_t(open.back())].level >= outline[std::size_t(i)].level)
                open.pop_back();
            parent[std::size_t(i)] = open.empty() ? -1 : open.back();
            children[std::size_t(open.empty() ? n : open.back())].push_back(i);
            open.push_back(i);
        }
        const int rootId = pdf->reserve();
        std::vector<int> ids(static_cast<std::size_t>(n));
        for (int &id : ids) id = pdf->reserve();
        auto objectOf = [&](int i) { return i < 0 ? rootId : ids[std::size_t(i)]; };
        auto isOpen = [&](int i) { return i < 0 || parent[std::size_t(i)] < 0; };
        // Items a reader shows under an open item, entries being as they start.
        std::vector<int> shown(std::size_t(n) + 1, 0);
        for (int i = n - 1; i >= -1; --i) {
            int count = 0;
            for (const int c : children[std::size_t(i < 0 ? n : i)])
                count += 1 + (isOpen(c) ? shown[std::size_t(c)] : 0);
            shown[std::size_t(i < 0 ? n : i)] = count;
        }
        // Each entry's neighbours under its parent.
        std::vector<int> prev(static_cast<std::size_t>(n), -1), next(static_cast<std::size_t>(n), -1);
        for (const std::vector<int> &siblings : children)
            for (std::size_t k = 1; k < siblings.size(); ++k) {
                prev[std::size_t(siblings[k])] = siblings[k - 1];
                next[std::size_t(siblings[k - 1])] = siblings[k];
            }
        auto firstLast = [&](Tokens &t, int i) {
            const std::vector<int> &kidsOf = children[std::size_t(i < 0 ? n : i)];
            if (kidsOf.empty()) return;
            t.raw("/First ").ref(objectOf(kidsOf.front())).raw("/Last ").ref(objectOf(kidsOf.back()));
            const int count = shown[std::size_t(i < 0 ? n : i)];
            t.raw("/Count ").integer(isOpen(i) ? count : -qint64(kidsOf.size()));
        };
        for (int i = 0; i < n; ++i) {
            const OutlineEntry &e = outline[std::size_t(i)];
            QByteArray item("<< /Title ");
            Tokens t(item);
            t.text(e.title).raw("/Parent ").ref(objectOf(parent[std::size_t(i)]));
            if (prev[std::size_t(i)] >= 0) t.raw("/Prev ").ref(objectOf(prev[std::size_t(i)]));
            if (next[std::size_t(i)] >= 0) t.raw("/Next ").ref(objectOf(next[std::size_t(i)]));
            firstLast(t, i);
            const std::size_t page = std::size_t(e.page - 1);
            t.raw("/Dest [")
                .ref(kids[page])
                .raw("/XYZ null ")
                .num(pageHeights[page] - e.top * kPointsPerMm)
                .raw("null] >>");
            pdf->writeObject(ids[std::size_t(i)], item);
        }
        QByteArray root("<< /Type /Outlines ");
        Tokens t(root);
        firstLast(t, -1);
        t.raw(">>");
        pdf->writeObject(rootId, root);
        return rootId;
    }

    // The objects every page refers to, written once the pages are all known.
    void writeShared()
    {
        for (const auto &f : fonts) f->write(*pdf);
        for (const auto &[alpha, id] : alphaStates) {
            QByteArray object;
            Tokens(object).raw("<< /Type /ExtGState /CA ").num(alpha / 255.0).raw("/ca ").num(alpha / 255.0).raw(">>");
            pdf->writeObject(id, object);
        }
        QByteArray resources("<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << ");
        Tokens r(resources);
        for (const auto &f : fonts) r.name(f->resourceName()).ref(f->objectId());
        r.raw(">> /XObject << ");
        for (const Image &im : images) r.name(im.name).ref(im.objectId);
        r.raw(">> /ExtGState << ");
        for (const auto &[alpha, id] : alphaStates) r.name("A" + QByteArray::number(alpha)).ref(id);
        r.raw(">> >>");
        pdf->writeObject(resourcesId, resources);

        QByteArray pages("<< /Type /Pages /Kids [");
        Tokens p(pages);
        for (const int kid : kids) p.ref(kid);
        p.raw("] /Count ").integer(qint64(kids.size())).raw(">>");
        pdf->writeObject(pagesId, pages);

        const int outlines = writeOutline();
        const int catalog = pdf->reserve();
        QByteArray root;
        Tokens c(root);
        c.raw("<< /Type /Catalog /Pages ").ref(pagesId);
        if (outlines) c.raw("/Outlines ").ref(outlines).raw("/PageMode /UseOutlines ");
        c.raw(">>");
        pdf->writeObject(catalog, root);

        const int infoId = pdf->reserve();
        QByteArray meta("<< ");
        Tokens m(meta);
        const QString shownTitle = info.title.isEmpty() ? title : info.title;
        if (!shownTitle.isEmpty()) m.raw("/Title ").text(shownTitle);
        if (!info.author.isEmpty()) m.raw("/Author ").text(info.author);
        if (!info.subject.isEmpty()) m.raw("/Subject ").text(info.subject);
        m.raw("/Creator (KORVA) /Producer (KORVA) /CreationDate (D:")
            .raw(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1())
            .raw("Z) >>");
        pdf->writeObject(infoId, meta);
        pdf->finish(catalog, infoId);
    }

    // PostScript outlines are embedded as OpenType programs, which PDF takes
    // from 1.6 on: such a file says so in its first line.
    void stampVersion()
    {
        const bool openType =
            std::any_of(fonts.begin(), fonts.end(), [](const auto &f) { return f->postscriptOutlines(); });
        if (openType && !file.overwrite(0, PdfFile::versionLine(6)))
            throw Exception(file.writeError(file.deviceError()));
    }
};

PdfWriter::PdfWriter(const QString &fileName, const QString &title)
{
    if (fileName.isEmpty()) throw Exception(QStringLiteral("Nenhum arquivo de saída foi informado."));
    d = std::make_unique<Impl>(fileName);
    d->title = title;
    d->pdf = std::make_unique<PdfFile>(d->file.device());
    d->pagesId = d->pdf->reserve();
    d->resourcesId = d->pdf->reserve();
    d->check();
}

PdfWriter::~PdfWriter() = default;

int PdfWriter::pageCount() const
{
    return int(d->kids.size());
}

void PdfWriter::addPage(const Page &page)
{
    const double width = page.width * kPointsPerMm;
    const double height = page.height * kPointsPerMm;
    d->content.clear();
    d->state = GraphicsState();
    // Millimetres from the top left, as the page was laid out.
    d->out.raw("1 0 0 -1 0 ").num(height).raw("cm\n");
    for (const PageItem &item : page.items) {
        if (const auto *t = std::get_if<TextItem>(&item)) d->text(*t);
        else if (const auto *l = std::get_if<LineItem>(&item)) d->line(*l);
        else if (const auto *r = std::get_if<RectItem>(&item)) d->rect(*r);
        else if (const auto *im = std::get_if<ImageItem>(&item)) d->image(*im);
    }
    d->endText();

    const int contentId = d->pdf->reserve();
    d->pdf->writeStream(contentId, {}, d->content);
    const int pageId = d->pdf->reserve();
    QByteArray object;
    Tokens(object)
        .raw("<< /Type /Page /Parent ")
        .ref(d->pagesId)
        .raw("/MediaBox [0 0 ")
        .num(width)
        .num(height)
        .raw("] /Resources ")
        .ref(d->resourcesId)
        .raw("/Contents ")
        .ref(contentId)
        .raw(">>");
    d->pdf->writeObject(pageId, object);
    d->kids.push_back(pageId);
    d->pageHeights.push_back(height);
    d->check();
}

void PdfWriter::addOutlineEntry(const OutlineEntry &entry)
{
    d->outline.push_back(entry);
}

void PdfWriter::setInfo(const DocumentInfo &info)
{
    d->info = info;
}

void PdfWriter::writePagesInBackground()
{
    d->pdf->writeInBackground();
}

void PdfWriter::finish()
{
    d->pdf->drain(); // the pages' objects are in the file: the shared ones follow
    d->writeShared();
    d->check();
    d->stampVersion();
    d->file.commit();
}

} // namespace korva::reporting
