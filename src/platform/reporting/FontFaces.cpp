#include "reporting/FontFaces.h"
#include "core/Exceptions.h"
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include <map>

namespace korva::reporting {

// The faces of the process: FreeType started once, each match and each face
// kept for the process's life (a report uses a handful).
struct FaceRegistry {
    FT_Library library = nullptr;
    std::map<QString, FaceMatch> matches;
    std::map<QString, std::unique_ptr<FontFace>> faces;
    // The face asked for last: texts come in runs of one font.
    DrawFont last;
    FontFace *lastFace = nullptr;

    ~FaceRegistry()
    {
        faces.clear(); // before the library they were opened with
        if (library) FT_Done_FreeType(library);
    }
};

static FaceRegistry &registry()
{
    static FaceRegistry r;
    return r;
}

namespace {

// Family, weight and slant: what a face is matched by.
QString keyOf(const DrawFont &font)
{
    return font.family + QChar(u'\0') + QChar(font.bold ? u'b' : u'-') + QChar(font.italic ? u'i' : u'-');
}

// FreeType's error as a text: its own words where it was built with them,
// its number always.
QString freetypeError(FT_Error error)
{
    const char *text = FT_Error_String(error);
    return text ? QStringLiteral("%1, erro %2").arg(QString::fromUtf8(text)).arg(error)
                : QStringLiteral("erro %1").arg(error);
}

FaceMatch askFontconfig(const DrawFont &font)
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
    FaceMatch m;
    if (!found) return m;
    FcChar8 *text = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch) m.path = reinterpret_cast<const char *>(text);
    if (FcPatternGetString(found, FC_FAMILY, 0, &text) == FcResultMatch)
        m.family = QString::fromUtf8(reinterpret_cast<const char *>(text));
    FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) m.embolden = embolden;
    FcMatrix *matrix = nullptr;
    if (FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch) m.shear = matrix->xy;
    FcPatternDestroy(found);
    return m;
}

} // namespace

const FaceMatch &matchFace(const DrawFont &font)
{
    auto &matches = registry().matches;
    const QString key = keyOf(font);
    auto it = matches.find(key);
    if (it == matches.end()) it = matches.emplace(key, askFontconfig(font)).first;
    return it->second;
}

FontFace &FontFace::of(const DrawFont &font)
{
    FaceRegistry &r = registry();
    if (r.lastFace && r.last.bold == font.bold && r.last.italic == font.italic && r.last.family == font.family)
        return *r.lastFace;
    const QString key = keyOf(font);
    auto it = r.faces.find(key);
    if (it == r.faces.end()) it = r.faces.emplace(key, open(r, font)).first;
    r.last = font;
    r.lastFace = it->second.get();
    return *r.lastFace;
}

std::unique_ptr<FontFace> FontFace::open(FaceRegistry &r, const DrawFont &font)
{
    const FaceMatch &m = matchFace(font);
    if (m.path.isEmpty())
        throw Exception(QStringLiteral("Nenhuma fonte instalada serve para \"%1\".").arg(font.family));
    if (!r.library) {
        if (const FT_Error error = FT_Init_FreeType(&r.library)) {
            r.library = nullptr;
            throw Exception(QStringLiteral("A biblioteca de fontes FreeType não iniciou (FT_Init_FreeType: %1).")
                                .arg(freetypeError(error)));
        }
    }
    return std::unique_ptr<FontFace>(new FontFace(font, m, r.library));
}

FontFace::FontFace(const DrawFont &font, const FaceMatch &match, FT_Library library)
    : m_family(font.family), m_match(match)
{
    if (const FT_Error error = FT_New_Face(library, match.path.constData(), match.index, &m_face)) {
        m_face = nullptr;
        throw Exception(QStringLiteral("A biblioteca de fontes FreeType não abriu a fonte \"%1\" do arquivo \"%2\" "
                                       "(FT_New_Face: %3).")
                            .arg(font.family, QString::fromUtf8(match.path), freetypeError(error)));
    }
    const char *format = FT_Get_Font_Format(m_face);
    m_postscriptOutlines = format && std::strcmp(format, "CFF") == 0;
    m_unitsPerEm = m_face->units_per_EM > 0 ? m_face->units_per_EM : 1000;
    m_ascent = m_face->ascender / m_unitsPerEm;
    m_descent = -m_face->descender / m_unitsPerEm;
    m_lineSpacing = m_face->height / m_unitsPerEm;
}

FontFace::~FontFace()
{
    if (m_face) FT_Done_Face(m_face);
}

void FontFace::lookUp(char32_t c, Glyph &g)
{
    const FT_UInt index = FT_Get_Char_Index(m_face, c);
    FT_Fixed advance = 0;
    if (const FT_Error error = FT_Get_Advance(m_face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance))
        throw Exception(QStringLiteral("A biblioteca de fontes FreeType não deu a largura do caractere U+%1 "
                                       "na fonte \"%2\" do arquivo \"%3\" (FT_Get_Advance: %4).")
                            .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')), m_family,
                                 QString::fromUtf8(m_match.path), freetypeError(error)));
    g.id = quint16(index);
    g.advance = double(advance) / m_unitsPerEm;
}

double FontFace::advance(QStringView text)
{
    double sum = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < length && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        sum += glyph(c).advance;
    }
    return sum;
}

} // namespace korva::reporting
