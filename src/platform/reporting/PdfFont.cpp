/*
 * Gathers the glyphs drawn with one font and writes the font into the PDF file as linked objects,
 * from the cut-down font program up to the Type0 font that pages use. lookUp() adds to m_used, and
 * the widths, the Unicode map and the subset are all made from that list, so write() must follow
 * the last lookUp(). Glyph numbers serve as the character codes throughout. The top object's
 * number is handed to the constructor, so it can be referred to before it is written.
 */
#include "reporting/PdfFont.h"
#include "core/Exceptions.h"
#include "reporting/FontFaces.h"
#include "reporting/PdfFile.h"
#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>
#include <map>

namespace korva::reporting::pdf {

namespace {

// The PostScript name a font goes by in the file: the face's own (FreeType
// gives it only when it is a valid one), else the family fontconfig found
// without its blanks, which is how PDF derives the name of a TrueType face
// that has none. Any other byte stays: names are written #-escaped
// (Tokens::name), never cut down.
QByteArray fontName(FT_Face face, const QString &family)
{
    if (const char *postscript = FT_Get_Postscript_Name(face); postscript && *postscript) return postscript;
    QByteArray name = family.toUtf8();
    name.replace(' ', QByteArray());
    if (name.isEmpty() && face->family_name) name = QByteArray(face->family_name).replace(' ', QByteArray());
    return name.isEmpty() ? QByteArray("Font") : name;
}

// Six capital letters that set a subset's name apart from the whole font's.
QByteArray subsetTag(int number)
{
    // Counts in base 26 from the last letter back over three places: 1 gives KRVAAB+, 27 gives
    // KRVABB+. After 17576 numbers the tags repeat.
    QByteArray tag("KRVAAA+");
    for (int i = 5; i >= 3 && number > 0; --i, number /= 26) tag[i] = char('A' + number % 26);
    return tag;
}

// Owns one reference to a HarfBuzz face, released also when write() throws. It may be null, but
// must not be copied: the copy would release the face twice.
struct HbFace {
    hb_face_t *face = nullptr;
    ~HbFace() { hb_face_destroy(face); }
};

} // namespace

PdfFont::PdfFont(const DrawFont &font, int objectId, int number)
    : m_font(font), m_face(FontFace::of(font)), m_objectId(objectId), m_resourceName("F" + QByteArray::number(number))
{
    m_baseName = subsetTag(number) + fontName(m_face.ftFace(), m_face.match().family);
}

PdfFont::~PdfFont() = default;

double PdfFont::ascent() const
{
    return m_face.ascent();
}

double PdfFont::descent() const
{
    return m_face.descent();
}

double PdfFont::shear() const
{
    return m_face.match().shear;
}

bool PdfFont::emboldened() const
{
    return m_face.match().embolden;
}

bool PdfFont::postscriptOutlines() const
{
    return m_face.postscriptOutlines();
}

bool PdfFont::draws(const DrawFont &font) const
{
    return font.family == m_font.family && font.bold == m_font.bold && font.italic == m_font.italic;
}

void PdfFont::lookUp(char32_t c, Glyph &g)
{
    const FontFace::Glyph &shared = m_face.glyph(c); // raises when FreeType gives no advance
    g.id = shared.id;
    g.advance = shared.advance;
    // Reached only once the glyph was found, so a raise leaves the list as it was. Repeats are not
    // filtered here; the maps and the glyph set built from the list merge them.
    m_used.push_back({g.id, c, g.advance});
}

QByteArray PdfFont::widths() const
{
    // The map puts the glyphs in order, which the runs below need. Advances are in ems, PDF widths
    // in thousandths: 0.5 becomes 500.
    std::map<quint16, double> byGlyph;
    for (const Used &u : m_used) byGlyph[u.id] = u.advance * 1000.0;
    // Runs of consecutive glyphs share one entry: "first [w1 w2 ...]".
    QByteArray out("[");
    Tokens t(out);
    int next = -1;
    for (const auto &[id, width] : byGlyph) {
        // A gap closes the open run; next is -1 until the first one opens. Glyphs 5, 6 and 9 with
        // widths 500, 600 and 250 give [5 [500 600 ] 9 [250 ]], and no glyphs give [].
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
    // Glyph 0 is left out: it stands in for whichever characters the font lacks, so it has no one
    // meaning.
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
            // Beyond U+FFFF the target is a surrogate pair: U+1F600 is written as D83DDE00.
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
    const FaceMatch &match = m_face.match();
    hb_blob_t *blob = hb_blob_create_from_file_or_fail(match.path.constData());
    if (!blob)
        throw Exception(QStringLiteral("Não foi possível ler a fonte \"%1\".").arg(QString::fromUtf8(match.path)));
    HbFace face{hb_face_create(blob, unsigned(match.index & 0xffff))};
    hb_blob_destroy(blob);
    // This one flag has to steer the stream's dictionary, the /FontFile key, the CID font's
    // subtype and /CIDToGIDMap alike, or the objects would contradict each other.
    const bool postscriptOutlines = m_face.postscriptOutlines();

    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    hb_set_t *glyphs = hb_subset_input_glyph_set(input);
    // Glyph 0 is what a missing character shows, so it is kept even if unused.
    hb_set_add(glyphs, 0);
    for (const Used &u : m_used) hb_set_add(glyphs, u.id);
    // Without RETAIN_GIDS the subset would be renumbered, and the page codes, /W and the Unicode
    // map would point at other glyphs.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    HbFace subset{hb_subset_or_fail(face.face, input)};
    hb_subset_input_destroy(input);
    // If subsetting fails, the whole face is embedded instead: larger, but with the same glyph
    // numbers. Setting the length to 0 below sends a collection down the same error path as an
    // empty program.
    hb_blob_t *program = hb_face_reference_blob(subset.face ? subset.face : face.face);
    unsigned int length = 0;
    const char *data = hb_blob_get_data(program, &length);
    if (!subset.face && match.index != 0) length = 0; // a whole collection is no font program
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
    // data points into this blob, so it can go only now that writeStream() has copied the bytes.
    hb_blob_destroy(program);

    const FT_Face ft = m_face.ftFace();
    const double unitsPerEm = m_face.unitsPerEm();
    // Font units to thousandths of an em: 1024 units at 2048 to the em give 500.
    auto ems = [unitsPerEm](double units) { return units * 1000.0 / unitsPerEm; };
    // The ascender stands in unless the face has an OS/2 table of version 2 or later, the first to
    // carry sCapHeight, with a value above 0.
    double capHeight = ft->ascender;
    double italicAngle = 0;
    if (const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        os2 && os2->version >= 2 && os2->sCapHeight > 0)
        capHeight = os2->sCapHeight;
    // The angle is 16.16 fixed point: -786432 is -12 degrees.
    if (const auto *post = static_cast<const TT_Postscript *>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST)))
        italicAngle = double(post->italicAngle) / 65536.0;
    // A face slanted by a shear gets its angle from that. Leaning right is negative in PDF, so a
    // shear of 0.2 gives about -11.31.
    if (italicAngle == 0 && match.shear != 0) italicAngle = -std::atan(match.shear) * 180.0 / M_PI;
    int flags = 4; // symbolic: the glyphs are reached by number, not by a standard encoding
    if (FT_IS_FIXED_WIDTH(ft)) flags |= 1;
    if (italicAngle != 0) flags |= 64;

    const int descriptorId = file.reserve();
    QByteArray descriptor;
    // /StemV is not measured: it is 140 for a bold or emboldened font and 80 otherwise.
    Tokens(descriptor)
        .raw("<< /Type /FontDescriptor /FontName ")
        .name(m_baseName)
        .raw("/Flags ")
        .integer(flags)
        .raw("/FontBBox [")
        .num(ems(ft->bbox.xMin))
        .num(ems(ft->bbox.yMin))
        .num(ems(ft->bbox.xMax))
        .num(ems(ft->bbox.yMax))
        .raw("] /ItalicAngle ")
        .num(italicAngle)
        .raw("/Ascent ")
        .num(ems(ft->ascender))
        .raw("/Descent ")
        .num(ems(ft->descender))
        .raw("/CapHeight ")
        .num(ems(capHeight))
        .raw("/StemV ")
        .integer(m_font.bold || match.embolden ? 140 : 80)
        .raw(postscriptOutlines ? "/FontFile3 " : "/FontFile2 ")
        .ref(programId)
        .raw(">>");
    file.writeObject(descriptorId, descriptor);

    const int cidFontId = file.reserve();
    QByteArray cidFont;
    Tokens(cidFont)
        .raw(postscriptOutlines ? "<< /Type /Font /Subtype /CIDFontType0 /BaseFont "
                                : "<< /Type /Font /Subtype /CIDFontType2 /BaseFont ")
        .name(m_baseName)
        .raw("/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ")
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
        .raw("<< /Type /Font /Subtype /Type0 /BaseFont ")
        .name(m_baseName)
        .raw("/Encoding /Identity-H /DescendantFonts [")
        .ref(cidFontId)
        .raw("] /ToUnicode ")
        .ref(toUnicodeId)
        .raw(">>");
    // m_objectId must come from reserve() on this same file; a number beyond its count makes
    // begin() fail the file.
    file.writeObject(m_objectId, type0);
}

} // namespace korva::reporting::pdf
