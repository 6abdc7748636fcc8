#pragma once
// One installed face as a PDF font: the face matched for a report's font
// (FontFace, the very face and advances the layout measured with), and, when
// the file is finished, a subset of the font program holding the glyphs used
// (HarfBuzz), embedded once with the widths and the map back to Unicode that
// text extraction reads.
#include "reporting/FontFaces.h"
#include "reporting/ReportDocument.h"
#include <QByteArray>
#include <QHash>
#include <array>
#include <memory>
#include <vector>

namespace korva::reporting::pdf {

class PdfFile;

class PdfFont {
public:
    using Glyph = FontFace::Glyph;

    // Raises korva::Exception when no installed face can be opened.
    PdfFont(const DrawFont &font, int objectId, int number);
    ~PdfFont();
    PdfFont(const PdfFont &) = delete;
    PdfFont &operator=(const PdfFont &) = delete;

    // Whether this font draws `font` at any size.
    bool draws(const DrawFont &font) const;
    int objectId() const { return m_objectId; }
    // The name pages use for it, "F1", "F2", ...
    const QByteArray &resourceName() const { return m_resourceName; }

    // The glyph drawn for a character; the glyph goes into the subset.
    const Glyph &glyph(char32_t c)
    {
        return m_glyphs.get(c, [this](char32_t ch, Glyph &g) { lookUp(ch, g); });
    }

    double ascent() const; // in ems
    double descent() const;
    // Slant and weight the face lacks and the page makes up (fontconfig says
    // which): the horizontal shear of an oblique, emboldening by stroking.
    double shear() const;
    bool emboldened() const;
    // Whether the face's outlines are PostScript (CFF) ones: embedded as an
    // OpenType program, which PDF takes from version 1.6 on.
    bool postscriptOutlines() const;

    // Writes the font's objects: the font program subset to the glyphs used.
    void write(PdfFile &file) const;

private:
    void lookUp(char32_t c, Glyph &g);
    QByteArray toUnicodeMap() const;
    QByteArray widths() const;

    DrawFont m_font;
    FontFace &m_face; // the process's, shared with the layout's measures
    int m_objectId;
    QByteArray m_resourceName;
    QByteArray m_baseName;      // subset tag + PostScript name
    GlyphTable<Glyph> m_glyphs; // this file's: a glyph looked up here goes into the subset
    // Glyphs used in this file, with the character each stands for.
    struct Used {
        quint16 id;
        char32_t character;
        double advance; // in ems
    };
    std::vector<Used> m_used;
};

} // namespace korva::reporting::pdf
