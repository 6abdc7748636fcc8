#include "reporting/PdfFont.h"
#include "core/Exceptions.h"
#include "reporting/PdfFile.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>
#include <map>

namespace korva::reporting::pdf {

namespace {

// What fontconfig answers for a family, weight and slant.
struct Match {
    QByteArray path;
    int index = 0;
    bool embolden = false;
    double shear = 0;
};

Match match(const DrawFont &font)
{
    FcPattern *pattern = FcPatternCreate();
    const QByteArray family = font.family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    Match m;
    if (!found) return m;
    FcChar8 *file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) m.path = reinterpret_cast<const char *>(file);
    FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) m.embolden = embolden;
    FcMatrix *matrix = nullptr;
    if (FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch) m.shear = matrix->xy;
    FcPatternDestroy(found);
    return m;
}

// A PDF name's characters: the PostScript name without delimiters or blanks.
QByteArray nameToken(const char *name)
{
    QByteArray out;
    for (const char *c = name; c && *c; ++c)
        if (*c > ' ' && *c < 127 && !std::strchr("()<>[]{}/%#", *c)) out.append(*c);
    return out;
}

// Six capital letters that set a subset's name apart from the whole font's.
QByteArray subsetTag(int number)
{
    QByteArray tag("KRVAAA+");
    for (int i = 5; i >= 3 && number > 0; --i, number /= 26) tag[i] = char('A' + number % 26);
    return tag;
}

struct HbFace {
    hb_face_t *face = nullptr;
    ~HbFace() { hb_face_destroy(face); }
};

} // namespace

PdfFont::PdfFont(FT_Library library, const DrawFont &font, int objectId, int number)
    : m_font(font), m_objectId(objectId), m_resourceName("F" + QByteArray::number(number))
{
    const Match m = match(font);
    if (m.path.isEmpty() || FT_New_Face(library, m.path.constData(), m.index, &m_face) != 0)
        throw Exception(QStringLiteral("Nenhuma fonte instalada serve para \"%1\".").arg(font.family));
    m_path = m.path;
    m_index = m.index;
    m_embolden = m.embolden;
    m_shear = m.shear;
    const char *format = FT_Get_Font_Format(m_face);
    m_postscriptOutlines = format && std::strcmp(format, "CFF") == 0;
    m_unitsPerEm = m_face->units_per_EM > 0 ? m_face->units_per_EM : 1000;
    m_ascent = m_face->ascender / m_unitsPerEm;
    m_descent = -m_face->descender / m_unitsPerEm;
    const char *postscript = FT_Get_Postscript_Name(m_face);
    QByteArray name = nameToken(postscript);
    if (name.isEmpty()) name = nameToken(m_face->family_name);
    if (name.isEmpty()) name = "Font";
    m_baseName = subsetTag(number) + name;
}

PdfFont::~PdfFont()
{
    if (m_face) FT_Done_Face(m_face);
}

bool PdfFont::draws(const DrawFont &font) const
{
    return font.family == m_font.family && font.bold == m_font.bold && font.italic == m_font.italic;
}

void PdfFont::lookUp(char32_t c, Glyph &g)
{
    const FT_UInt index = FT_Get_Char_Index(m_face, c);
    FT_Fixed advance = 0;
    FT_Get_Advance(m_face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance);
    g.id = quint16(index);
    g.advance = double(advance) / m_unitsPerEm;
    m_used.push_back({g.id, c, g.advance});
}

QByteArray PdfFont::widths() const
{
    std::map<quint16, double> byGlyph;
    for (const Used &u : m_used) byGlyph[u.id] = u.advance * 1000.0;
    // Runs of consecutive glyphs share one entry: "first [w1 w2 ...]".
    QByteArray out("[");
    Tokens t(out);
    int next = -1;
    for (const auto &[id, width] : byGlyph) {
        if (id != next) {
            if (next >= 0) t.raw("] ");
            t.integer(id).raw("[");
        }
        t.num(width);
        next = id + 1;
    }
    if (next >= 0) t.raw("]");
    t.raw("]");
    return out;
}

QByteArray PdfFont::toUnicodeMap() const
{
    std::map<quint16, char32_t> byGlyph;
    for (const Used &u : m_used)
        if (u.id != 0) byGlyph.emplace(u.id, u.character); // the first character met stands for a shared glyph
    QByteArray out("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    Tokens t(out);
    auto it = byGlyph.begin();
    while (it != byGlyph.end()) {
        // At most 100 entries a block.
        const int count = int(std::min<std::size_t>(100, std::size_t(std::distance(it, byGlyph.end()))));
        t.integer(count).raw("beginbfchar\n");
        for (int i = 0; i < count; ++i, ++it) {
            t.raw("<").hex16(it->first).raw("> <");
            const char32_t c = it->second;
            if (c >= 0x10000) t.hex16(QChar::highSurrogate(c)).hex16(QChar::lowSurrogate(c));
            else t.hex16(c);
            t.raw(">\n");
        }
        t.raw("endbfchar\n");
    }
    out.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    return out;
}

void PdfFont::write(PdfFile &file) const
{
    // The font program, cut down to the glyphs used. Glyph numbers stay as
    // they are, so the pages already written keep their meaning.
    hb_blob_t *blob = hb_blob_create_from_file_or_fail(m_path.constData());
    if (!blob) throw Exception(QStringLiteral("Não foi possível ler a fonte \"%1\".").arg(QString::fromUtf8(m_path)));
    HbFace face{hb_face_create(blob, unsigned(m_index & 0xffff))};
    hb_blob_destroy(blob);
    const bool postscriptOutlines = m_postscriptOutlines;

    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    hb_set_t *glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);
    for (const Used &u : m_used) hb_set_add(glyphs, u.id);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    HbFace subset{hb_subset_or_fail(face.face, input)};
    hb_subset_input_destroy(input);
    hb_blob_t *program = hb_face_reference_blob(subset.face ? subset.face : face.face);
    unsigned int length = 0;
    const char *data = hb_blob_get_data(program, &length);
    if (!subset.face && m_index != 0) length = 0; // a whole collection is no font program
    if (length == 0) {
        hb_blob_destroy(program);
        throw Exception(
            QStringLiteral("Não foi possível incorporar a fonte \"%1\" ao arquivo PDF.").arg(m_font.family));
    }
    const int programId = file.reserve();
    file.writeStream(programId,
                     postscriptOutlines ? QByteArray("/Subtype /OpenType ")
                                        : QByteArray("/Length1 ") + QByteArray::number(length) + ' ',
                     QByteArrayView(data, length));
    hb_blob_destroy(program);

    auto ems = [this](double units) { return units * 1000.0 / m_unitsPerEm; };
    double capHeight = m_face->ascender;
    double italicAngle = 0;
    if (const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
        os2 && os2->version >= 2 && os2->sCapHeight > 0)
        capHeight = os2->sCapHeight;
    if (const auto *post = static_cast<const TT_Postscript *>(FT_Get_Sfnt_Table(m_face, FT_SFNT_POST)))
        italicAngle = double(post->italicAngle) / 65536.0;
    if (italicAngle == 0 && m_shear != 0) italicAngle = -std::atan(m_shear) * 180.0 / M_PI;
    int flags = 4; // symbolic: the glyphs are reached by number, not by a standard encoding
    if (FT_IS_FIXED_WIDTH(m_face)) flags |= 1;
    if (italicAngle != 0) flags |= 64;

    const int descriptorId = file.reserve();
    QByteArray descriptor;
    Tokens(descriptor)
        .raw("<< /Type /FontDescriptor /FontName /")
        .raw(m_baseName)
        .raw(" /Flags ")
        .integer(flags)
        .raw("/FontBBox [")
        .num(ems(m_face->bbox.xMin))
        .num(ems(m_face->bbox.yMin))
        .num(ems(m_face->bbox.xMax))
        .num(ems(m_face->bbox.yMax))
        .raw("] /ItalicAngle ")
        .num(italicAngle)
        .raw("/Ascent ")
        .num(ems(m_face->ascender))
        .raw("/Descent ")
        .num(ems(m_face->descender))
        .raw("/CapHeight ")
        .num(ems(capHeight))
        .raw("/StemV ")
        .integer(m_font.bold || m_embolden ? 140 : 80)
        .raw(postscriptOutlines ? "/FontFile3 " : "/FontFile2 ")
        .ref(programId)
        .raw(">>");
    file.writeObject(descriptorId, descriptor);

    const int cidFontId = file.reserve();
    QByteArray cidFont;
    Tokens(cidFont)
        .raw(postscriptOutlines ? "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /"
                                : "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /")
        .raw(m_baseName)
        .raw(" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ")
        .ref(descriptorId)
        .raw(postscriptOutlines ? "" : "/CIDToGIDMap /Identity ")
        .raw("/W ")
        .raw(widths())
        .raw(" >>");
    file.writeObject(cidFontId, cidFont);

    const int toUnicodeId = file.reserve();
    file.writeStream(toUnicodeId, {}, toUnicodeMap());

    QByteArray type0;
    Tokens(type0)
        .raw("<< /Type /Font /Subtype /Type0 /BaseFont /")
        .raw(m_baseName)
        .raw(" /Encoding /Identity-H /DescendantFonts [")
        .ref(cidFontId)
        .raw("] /ToUnicode ")
        .ref(toUnicodeId)
        .raw(">>");
    file.writeObject(m_objectId, type0);
}

} // namespace korva::reporting::pdf
