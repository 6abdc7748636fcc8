#include "reporting/TextMetrics.h"
#include "reporting/FontFaces.h"

namespace korva::reporting {

namespace {
// A line of a memo may be wider than its box by this much (a hundredth of a
// dot at 1200 dpi): rounding, not text.
constexpr double kWrapAllowanceMm = 0.01 * 25.4 / 1200.0;
// A text is clipped once it is wider than its box by 3% and 0.05 pt; the
// characters kept end at most 0.01 pt beyond the box.
constexpr double kClipAllowance = 1.03;
constexpr double kClipAllowanceMm = 0.05 * kMmPerPoint;
constexpr double kFitAllowanceMm = 0.01 * kMmPerPoint;
} // namespace

QString mapFontFamily(const QString &family)
{
    const QString f = family.trimmed();
    if (f.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("Microsoft Sans Serif"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0 || f.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (f.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (f.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0) return QStringLiteral("Liberation Mono");
    return f;
}

DrawFont drawFont(const Font &font)
{
    return DrawFont{mapFontFamily(font.family), font.size, font.bold, font.italic};
}

QFont toQFont(const DrawFont &face, double pointSize)
{
    // Qt finds the face by its family: the one fontconfig matched, so that a
    // family only fontconfig's rules map is drawn in the face measured. With
    // no match Qt falls back as it would (nothing is measured then either).
    const FaceMatch &m = matchFace(face);
    QFont f(m.family.isEmpty() ? face.family : m.family);
    f.setPointSizeF(pointSize > 0 ? pointSize : 0.1);
    f.setBold(face.bold);
    f.setItalic(face.italic);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

double TextMetrics::width(const DrawFont &font, const QString &text)
{
    return FontFace::of(font).advance(text) * font.size * kMmPerPoint;
}

double TextMetrics::lineHeight(const DrawFont &font)
{
    return FontFace::of(font).lineSpacing() * font.size * kMmPerPoint;
}

double TextMetrics::ascent(const DrawFont &font)
{
    return FontFace::of(font).ascent() * font.size * kMmPerPoint;
}

double TextMetrics::descent(const DrawFont &font)
{
    return FontFace::of(font).descent() * font.size * kMmPerPoint;
}

QStringList TextMetrics::wrap(const DrawFont &font, const QString &text, double width)
{
    QStringList lines;
    FontFace &face = FontFace::of(font);
    const double mmPerEm = font.size * kMmPerPoint;
    const double limit = width + kWrapAllowanceMm;
    auto fits = [&](QStringView s) { return face.advance(s) * mmPerEm <= limit; };
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        const QStringList words = para.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fits(candidate)) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            // A word too wide for a line of its own is broken between characters.
            while (!fits(word) && word.size() > 1) {
                int n = 1;
                while (n < word.size() && fits(QStringView(word).left(n + 1))) ++n;
                lines << word.left(n);
                word = word.mid(n);
            }
            line = word;
        }
        lines << line;
    }
    while (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

TextCut TextMetrics::cut(const TextItem &item)
{
    TextCut c;
    c.length = item.text.size();
    if (item.text.isEmpty()) return c;
    FontFace &face = FontFace::of(item.font);
    const double mmPerEm = item.font.size * kMmPerPoint;
    c.width = face.advance(item.text) * mmPerEm;
    const double box = item.box.width();
    c.clipped = c.width > box * kClipAllowance + kClipAllowanceMm;
    if (!c.clipped || item.alignment != Alignment::Left) return c;
    // The longest start that ends within the box, whole characters only.
    const QString &text = item.text;
    const double limit = box + kFitAllowanceMm;
    double end = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t ch = text.at(i).unicode();
        qsizetype next = i + 1;
        if (QChar::isHighSurrogate(ch) && next < text.size() && text.at(next).isLowSurrogate())
            ch = QChar::surrogateToUcs4(char16_t(ch), text.at(next++).unicode());
        end += face.glyph(ch).advance;
        if (end * mmPerEm > limit) break;
        i = next;
    }
    c.length = i;
    return c;
}

TextCut TextMetrics::drawnCut(const TextItem &item)
{
    return item.cut ? *item.cut : cut(item);
}

QString TextMetrics::shownText(const TextItem &item)
{
    return item.text.left(drawnCut(item).length);
}

} // namespace korva::reporting
