#pragma once
// The one place where a report's font meets an installed face. fontconfig
// matches a family, weight and slant once per process; FreeType opens the
// face found once; the layout's measures (TextMetrics) and the PDF file's
// glyphs and widths (PdfFont) both come from that face, so a text is cut and
// wrapped with the widths it is drawn with.
//
// Why fontconfig's match rather than Qt's: the PDF writer must embed the
// face's file, and only fontconfig names the file (Qt gives no file for a
// QFont). So fontconfig's answer is the only answer: the layout measures that
// file with FreeType, unhinted, at the exact size (as the PDF draws it), the
// PDF writer embeds it, and the screen and the printer ask Qt for the family
// of that same face (toQFont), so that they draw it too.
//
// Used from the thread that generates and draws reports (the GUI thread), as
// the rest of the engine.
#include "reporting/ReportDocument.h"
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <unordered_map>

typedef struct FT_FaceRec_ *FT_Face;
typedef struct FT_LibraryRec_ *FT_Library;

namespace korva::reporting {

struct FaceRegistry;

// What fontconfig answers for a font's family, weight and slant.
struct FaceMatch {
    QByteArray path; // the face's file; empty when no installed face serves
    int index = 0;   // the face within a collection file
    QString family;  // the family of the face found
    // The slant and weight the face lacks and fontconfig makes up: emboldening,
    // and the horizontal shear of an oblique.
    bool embolden = false;
    double shear = 0;
};

// A face's glyphs by character, each looked up once: a block of 256 for each
// block of the Basic Multilingual Plane in use, a hash beyond it. G has an
// `advance` below 0 until looked up.
template <class G>
class GlyphTable {
public:
    template <class LookUp>
    const G &get(char32_t c, LookUp &&lookUp)
    {
        G *g;
        if (c < 0x10000) {
            auto &block = m_blocks[c >> 8];
            if (!block) block = std::make_unique<std::array<G, 256>>();
            g = &(*block)[c & 0xff];
        } else {
            g = &m_astral[c];
        }
        if (g->advance < 0) lookUp(c, *g);
        return *g;
    }

private:
    std::array<std::unique_ptr<std::array<G, 256>>, 256> m_blocks;
    std::unordered_map<char32_t, G> m_astral;
};

// fontconfig's match for the font's family, weight and slant (its size plays
// no part), asked once per process. Never raises.
const FaceMatch &matchFace(const DrawFont &font);

// The face matched for a font, opened with FreeType: its glyphs and their
// advances, its vertical metrics. Every measure is in ems (of the font's size).
class FontFace {
public:
    struct Glyph {
        quint16 id = 0;
        double advance = -1; // in ems; < 0: not looked up yet
    };

    // The face matched for the font, opened the first time it is asked for.
    // Raises korva::Exception when no installed face serves the font, or when
    // FreeType does not start or cannot open the face's file (the text names
    // FreeType and the file).
    static FontFace &of(const DrawFont &font);

    ~FontFace();
    FontFace(const FontFace &) = delete;
    FontFace &operator=(const FontFace &) = delete;

    // The glyph drawn for a character (the face's .notdef glyph, 0, when it
    // has none). Raises korva::Exception when FreeType cannot give the
    // glyph's advance: a width made up would cut texts at the wrong place.
    const Glyph &glyph(char32_t c)
    {
        return m_glyphs.get(c, [this](char32_t ch, Glyph &g) { lookUp(ch, g); });
    }
    // The advance of a text, character by character as the PDF draws it
    // (no kerning, no ligatures).
    double advance(QStringView text);

    const FaceMatch &match() const { return m_match; }
    FT_Face ftFace() const { return m_face; }
    double unitsPerEm() const { return m_unitsPerEm; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; } // positive, below the baseline
    // From one baseline to the next: ascent, descent and the face's line gap.
    double lineSpacing() const { return m_lineSpacing; }
    // Whether the outlines are PostScript (CFF) ones.
    bool postscriptOutlines() const { return m_postscriptOutlines; }

private:
    FontFace(const DrawFont &font, const FaceMatch &match, FT_Library library);
    static std::unique_ptr<FontFace> open(FaceRegistry &registry, const DrawFont &font);
    void lookUp(char32_t c, Glyph &g);

    QString m_family; // as the layout named it, for messages
    FaceMatch m_match;
    FT_Face m_face = nullptr;
    double m_unitsPerEm = 1000;
    double m_ascent = 0;
    double m_descent = 0;
    double m_lineSpacing = 0;
    bool m_postscriptOutlines = false;
    GlyphTable<Glyph> m_glyphs;
};

} // namespace korva::reporting
