#include "reporting/PdfWriter.h"
#include "core/Exceptions.h"
#include <QColor>
#include <QHash>
#include <QImage>
#include <QSaveFile>
#include <array>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace korva::reporting {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// One face at one size with the glyph and advance of each character met so
// far: a text is turned into glyphs by table look-ups, without shaping (the
// layouts print left-to-right Latin text, kerning off, as the screen does).
class FontFace {
public:
    FontFace(const DrawFont &font, cairo_font_options_t *options)
    {
        const QByteArray family = font.family.toUtf8();
        cairo_font_face_t *face = cairo_toy_font_face_create(
            family.constData(), font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_matrix_t size, identity;
        cairo_matrix_init_scale(&size, font.size, font.size);
        cairo_matrix_init_identity(&identity);
        m_font = cairo_scaled_font_create(face, &size, &identity, options);
        cairo_font_face_destroy(face);
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(m_font, &extents);
        m_ascent = extents.ascent;
        m_descent = extents.descent;
    }
    ~FontFace() { cairo_scaled_font_destroy(m_font); }
    FontFace(const FontFace &) = delete;
    FontFace &operator=(const FontFace &) = delete;

    cairo_scaled_font_t *font() const { return m_font; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }

    // The text's glyphs from x = 0 on the baseline y = 0; returns the advance.
    double layout(const QString &text, std::vector<cairo_glyph_t> &out)
    {
        out.clear();
        double x = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
            const Glyph &g = glyph(c);
            out.push_back({g.index, x, 0.0});
            x += g.advance;
        }
        return x;
    }

private:
    struct Glyph {
        unsigned long index = 0;
        double advance = -1; // < 0: not looked up yet
    };
    using Block = std::array<Glyph, 256>;

    const Glyph &glyph(char32_t c)
    {
        Glyph *g;
        if (c < 0x10000) {
            auto &block = m_blocks[c >> 8];
            if (!block) block = std::make_unique<Block>();
            g = &(*block)[c & 0xff];
        } else {
            g = &m_astral[c];
        }
        if (g->advance < 0) lookUp(c, *g);
        return *g;
    }

    void lookUp(char32_t c, Glyph &g)
    {
        const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
        cairo_glyph_t *glyphs = nullptr;
        int count = 0;
        g.advance = 0;
        if (cairo_scaled_font_text_to_glyphs(m_font, 0, 0, utf8.constData(), int(utf8.size()), &glyphs, &count, nullptr,
                                             nullptr, nullptr)
                == CAIRO_STATUS_SUCCESS
            && count > 0) {
            g.index = glyphs[0].index;
            cairo_text_extents_t extents;
            cairo_scaled_font_glyph_extents(m_font, glyphs, 1, &extents);
            g.advance = extents.x_advance;
        }
        cairo_glyph_free(glyphs);
    }

    cairo_scaled_font_t *m_font = nullptr;
    double m_ascent = 0;
    double m_descent = 0;
    std::array<std::unique_ptr<Block>, 256> m_blocks;
    QHash<char32_t, Glyph> m_astral;
};

cairo_status_t writeToFile(void *closure, const unsigned char *data, unsigned int length)
{
    auto *file = static_cast<QSaveFile *>(closure);
    const qint64 n = file->write(reinterpret_cast<const char *>(data), length);
    return n == qint64(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

struct PdfWriter::Impl {
    // Declared first so that it goes last: the surface writes into it as it closes.
    QSaveFile file;
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    cairo_font_options_t *options = nullptr;
    std::vector<std::pair<DrawFont, std::unique_ptr<FontFace>>> faces; // a report uses a handful
    QHash<qint64, cairo_surface_t *> images; // by QImage::cacheKey: each picture embedded once
    std::vector<cairo_glyph_t> glyphs;
    // Texts waiting to be drawn, one run of glyphs per face and colour: a page
    // goes to cairo in a few calls instead of one a text.
    struct Run {
        FontFace *face;
        QRgb color;
        std::vector<cairo_glyph_t> glyphs;
    };
    std::vector<Run> runs;
    int pages = 0;
    bool finished = false;

    explicit Impl(const QString &fileName) : file(fileName) {}
    ~Impl()
    {
        for (cairo_surface_t *s : images) cairo_surface_destroy(s);
        if (cr) cairo_destroy(cr);
        if (surface) {
            if (!finished) file.cancelWriting(); // nothing more reaches the file
            cairo_surface_destroy(surface);
        }
        if (options) cairo_font_options_destroy(options);
    }

    FontFace &face(const DrawFont &font)
    {
        for (auto &[known, face] : faces)
            if (known == font) return *face;
        faces.emplace_back(font, std::make_unique<FontFace>(font, options));
        return *faces.back().second;
    }

    cairo_surface_t *imageSurface(const QImage &image)
    {
        auto it = images.find(image.cacheKey());
        if (it != images.end()) return it.value();
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb.width(), argb.height());
        cairo_surface_flush(s);
        unsigned char *data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < argb.height(); ++y)
            std::memcpy(data + std::ptrdiff_t(y) * stride, argb.constScanLine(y), std::size_t(argb.width()) * 4);
        cairo_surface_mark_dirty(s);
        images.insert(image.cacheKey(), s);
        return s;
    }

    void setColor(const QColor &c)
    {
        const QColor color = c.isValid() ? c : QColor(Qt::black);
        cairo_set_source_rgba(cr, color.redF(), color.greenF(), color.blueF(), color.alphaF());
    }

    Run &runFor(FontFace *f, QRgb color)
    {
        for (Run &r : runs)
            if (r.face == f && r.color == color) return r;
        runs.push_back({f, color, {}});
        return runs.back();
    }

    // Draws the texts waiting, before anything that may cover them.
    void flushTexts()
    {
        for (Run &r : runs) {
            if (r.glyphs.empty()) continue;
            cairo_set_scaled_font(cr, r.face->font());
            setColor(QColor::fromRgba(r.color));
            cairo_show_glyphs(cr, r.glyphs.data(), int(r.glyphs.size()));
            r.glyphs.clear();
        }
    }

    void text(const TextItem &t)
    {
        if (t.text.isEmpty()) return;
        FontFace &f = face(t.font);
        const double width = f.layout(t.text, glyphs);
        const double left = t.box.left() * kPointsPerMm;
        const double boxWidth = t.box.width() * kPointsPerMm;
        double x = left;
        if (t.alignment == Alignment::Right) x = left + boxWidth - width;
        else if (t.alignment == Alignment::Center) x = left + (boxWidth - width) / 2;
        const double baseline = t.box.top() * kPointsPerMm + f.ascent();
        for (cairo_glyph_t &g : glyphs) {
            g.x += x;
            g.y = baseline;
        }
        // Texts wider than their box are cut at its edges, as on the screen.
        const bool clip = width > boxWidth * 1.03 + 0.05;
        const QRgb color = (t.color.isValid() ? t.color : QColor(Qt::black)).rgba();
        if (!clip) {
            std::vector<cairo_glyph_t> &run = runFor(&f, color).glyphs;
            run.insert(run.end(), glyphs.begin(), glyphs.end());
            return;
        }
        // A left-aligned text keeps only the glyphs that fit: a clipped tail
        // would still be in the file's text and run into the next column for
        // whoever extracts it.
        if (t.alignment == Alignment::Left) {
            const double right = left + boxWidth + 0.01;
            std::size_t fit = 0;
            while (fit < glyphs.size() && (fit + 1 < glyphs.size() ? glyphs[fit + 1].x : x + width) <= right) ++fit;
            glyphs.resize(fit);
        }
        flushTexts();
        {
            cairo_save(cr);
            cairo_rectangle(cr, left, t.box.top() * kPointsPerMm - f.descent(), boxWidth,
                            t.box.height() * kPointsPerMm + 2 * f.descent());
            cairo_clip(cr);
        }
        cairo_set_scaled_font(cr, f.font());
        setColor(t.color);
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        cairo_restore(cr);
    }

    void line(const LineItem &l)
    {
        setColor(l.color);
        cairo_set_line_width(cr, l.weight);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_move_to(cr, l.from.x() * kPointsPerMm, l.from.y() * kPointsPerMm);
        cairo_line_to(cr, l.to.x() * kPointsPerMm, l.to.y() * kPointsPerMm);
        cairo_stroke(cr);
    }

    void rect(const RectItem &r)
    {
        const QRectF box(r.box.topLeft() * kPointsPerMm, r.box.size() * kPointsPerMm);
        if (r.fill.isValid()) {
            setColor(r.fill);
            cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
            cairo_fill(cr);
        }
        if (r.border) {
            const double inset = r.borderWeight / 2;
            setColor(r.borderColor);
            cairo_set_line_width(cr, r.borderWeight);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_rectangle(cr, box.x() + inset, box.y() + inset, box.width() - 2 * inset, box.height() - 2 * inset);
            cairo_stroke(cr);
        }
    }

    void image(const ImageItem &im)
    {
        if (im.image.isNull() || im.box.isEmpty()) return;
        cairo_surface_t *source = imageSurface(im.image);
        cairo_save(cr);
        cairo_rectangle(cr, im.clip.x() * kPointsPerMm, im.clip.y() * kPointsPerMm, im.clip.width() * kPointsPerMm,
                        im.clip.height() * kPointsPerMm);
        cairo_clip(cr);
        cairo_translate(cr, im.box.x() * kPointsPerMm, im.box.y() * kPointsPerMm);
        cairo_scale(cr, im.box.width() * kPointsPerMm / im.image.width(),
                    im.box.height() * kPointsPerMm / im.image.height());
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    void check(const QString &fileName)
    {
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    }
};

PdfWriter::PdfWriter(const QString &fileName, const QString &title) : d(std::make_unique<Impl>(fileName))
{
    if (fileName.isEmpty()) throw Exception(QStringLiteral("Nenhum arquivo de saída foi informado."));
    if (!d->file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível criar o arquivo \"%1\".").arg(fileName));
    // The size is set again for each page.
    d->surface = cairo_pdf_surface_create_for_stream(writeToFile, &d->file, 595.0, 842.0);
    d->cr = cairo_create(d->surface);
    d->options = cairo_font_options_create();
    // Unhinted outlines and metrics: the same advances the layout measured.
    cairo_font_options_set_hint_style(d->options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(d->options, CAIRO_HINT_METRICS_OFF);
    const QByteArray t = title.toUtf8();
    cairo_pdf_surface_set_metadata(d->surface, CAIRO_PDF_METADATA_TITLE, t.constData());
    cairo_pdf_surface_set_metadata(d->surface, CAIRO_PDF_METADATA_CREATOR, "KORVA");
    d->check(fileName);
}

PdfWriter::~PdfWriter() = default;

int PdfWriter::pageCount() const
{
    return d->pages;
}

void PdfWriter::addPage(const Page &page)
{
    cairo_pdf_surface_set_size(d->surface, page.width * kPointsPerMm, page.height * kPointsPerMm);
    for (const PageItem &item : page.items) {
        if (const auto *t = std::get_if<TextItem>(&item)) {
            d->text(*t);
            continue;
        }
        d->flushTexts();
        if (const auto *l = std::get_if<LineItem>(&item)) d->line(*l);
        else if (const auto *r = std::get_if<RectItem>(&item)) d->rect(*r);
        else if (const auto *im = std::get_if<ImageItem>(&item)) d->image(*im);
    }
    d->flushTexts();
    cairo_show_page(d->cr);
    ++d->pages;
    d->check(d->file.fileName());
}

void PdfWriter::finish()
{
    const QString name = d->file.fileName();
    cairo_destroy(d->cr);
    d->cr = nullptr;
    cairo_surface_finish(d->surface);
    const bool written = cairo_surface_status(d->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(d->surface);
    d->surface = nullptr;
    d->finished = true;
    if (!written || !d->file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(name));
}

} // namespace korva::reporting
