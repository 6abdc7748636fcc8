#include "reporting/TextMetrics.h"
#include <QImage>

namespace korva::reporting {

namespace {
// Metrics are taken at 1200 dots per inch, so hinting does not distort them.
constexpr double kReferenceDpi = 1200.0;
constexpr double kMmPerDot = 25.4 / kReferenceDpi;

QPaintDevice &referenceDevice()
{
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dpm = qRound(kReferenceDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}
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
    QFont f(face.family);
    f.setPointSizeF(pointSize > 0 ? pointSize : 0.1);
    f.setBold(face.bold);
    f.setItalic(face.italic);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

TextMetrics::TextMetrics() = default;
TextMetrics::~TextMetrics() = default;

const QFontMetricsF &TextMetrics::metrics(const DrawFont &font)
{
    const QString key = QStringLiteral("%1|%2|%3%4").arg(font.family).arg(font.size).arg(font.bold).arg(font.italic);
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.insert(key, std::make_shared<QFontMetricsF>(toQFont(font, font.size), &referenceDevice()));
    return *it.value();
}

double TextMetrics::width(const DrawFont &font, const QString &text)
{
    return metrics(font).horizontalAdvance(text) * kMmPerDot;
}

double TextMetrics::lineHeight(const DrawFont &font)
{
    return metrics(font).lineSpacing() * kMmPerDot;
}

double TextMetrics::ascent(const DrawFont &font)
{
    return metrics(font).ascent() * kMmPerDot;
}

QStringList TextMetrics::wrap(const DrawFont &font, const QString &text, double width)
{
    QStringList lines;
    const QFontMetricsF &fm = metrics(font);
    const double limit = width / kMmPerDot + 0.01;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        const QStringList words = para.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            // A word too wide for a line of its own is broken between characters.
            while (fm.horizontalAdvance(word) > limit && word.size() > 1) {
                int n = 1;
                while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= limit) ++n;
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

} // namespace korva::reporting
