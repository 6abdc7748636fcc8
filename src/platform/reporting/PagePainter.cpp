/*
 * Draws the items of a page in their stored order, turning millimetres into device pixels with one
 * scale and one origin, so that the same code serves the page view and the thumbnails. Text is
 * placed by TextMetrics and not by the font the painter uses, which FontCache supplies. The
 * painter's state is saved at the start and restored at the end.
 */
#include "reporting/PagePainter.h"
#include "reporting/TextMetrics.h"
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace korva::reporting {

// The reference points into the hash, which the next call may clear or rearrange, so it should be
// used at once.
const QFont &FontCache::font(const DrawFont &face, double pointSize)
{
    if (m_fonts.size() > 256) m_fonts.clear(); // zooming through many sizes
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(face.family).arg(pointSize).arg(face.bold).arg(face.italic);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) it = m_fonts.insert(key, toQFont(face, pointSize));
    return it.value();
}

void paintPage(QPainter &painter, const Page &page, double dotsPerMm, QPointF origin, FontCache *fonts)
{
    FontCache pageFonts;
    if (!fonts) fonts = &pageFonts;
    TextMetrics metrics;
    const QPaintDevice *device = painter.device();
    // At 96 dpi a device has about 3.78 dots per millimetre; drawing at 7.56 gives a font scale of
    // 2, and a 10 point font is set at 20 points.
    const double deviceDotsPerMm = (device ? device->logicalDpiY() : 96) / 25.4;
    // Font sizes are in points of the device's own resolution; scale them with the zoom.
    const double fontScale = dotsPerMm / deviceDotsPerMm;
    auto pt = [&](QPointF mm) { return origin + mm * dotsPerMm; };
    auto rect = [&](const QRectF &mm) { return QRectF(pt(mm.topLeft()), mm.size() * dotsPerMm); };
    // No thinner than half a device pixel, so that fine lines survive a small zoom.
    auto penWidth = [&](double points) { return std::max(points * kMmPerPoint * dotsPerMm, 0.5); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    DrawFont currentFont;
    bool haveFont = false;
    double ascent = 0, descent = 0; // of the current font, device pixels
    for (const PageItem &item : page.items) {
        if (const auto *t = std::get_if<TextItem>(&item)) {
            if (t->text.isEmpty()) continue;
            // The font is set before the save() for clipping: the matching restore() would
            // otherwise undo it while currentFont still named it.
            if (!haveFont || !(currentFont == t->font)) {
                painter.setFont(fonts->font(t->font, t->font.size * fontScale));
                currentFont = t->font;
                haveFont = true;
                // The face's own metrics, as the PDF places its texts.
                ascent = metrics.ascent(t->font) * dotsPerMm;
                descent = metrics.descent(t->font) * dotsPerMm;
            }
            // Drawn as the page was made: where the text starts and where it
            // is cut follow the layout's measure of it, as on the PDF.
            const TextCut cut = metrics.drawnCut(*t);
            const QRectF box = rect(t->box);
            const double w = cut.width * dotsPerMm;
            double x = box.left();
            if (t->alignment == Alignment::Right) x = box.right() - w;
            else if (t->alignment == Alignment::Center) x = box.left() + (box.width() - w) / 2;
            if (cut.clipped) {
                painter.save();
                // Widened by one descent above and below, while the sides stay exactly at the box.
                painter.setClipRect(box.adjusted(0, -descent, 0, descent), Qt::IntersectClip);
            }
            painter.setPen(t->color.isValid() ? t->color : QColor(Qt::black));
            painter.drawText(QPointF(x, box.top() + ascent), t->text.left(cut.length));
            if (cut.clipped) painter.restore();
        } else if (const auto *l = std::get_if<LineItem>(&item)) {
            QPen pen(l->color.isValid() ? l->color : QColor(Qt::black));
            pen.setWidthF(penWidth(l->weight));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(pt(l->from), pt(l->to));
        } else if (const auto *r = std::get_if<RectItem>(&item)) {
            const QRectF box = rect(r->box);
            if (r->fill.isValid()) painter.fillRect(box, r->fill);
            if (r->border) {
                QPen pen(r->borderColor.isValid() ? r->borderColor : QColor(Qt::black));
                pen.setWidthF(penWidth(r->borderWeight));
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                // The pen is centred on the outline, so moving it in by half its width keeps the
                // border inside the box: a 2 pixel pen moves each side in by 1.
                const double inset = pen.widthF() / 2;
                painter.drawRect(box.adjusted(inset, inset, -inset, -inset));
            }
        } else if (const auto *im = std::get_if<ImageItem>(&item)) {
            painter.save();
            // Intersected, so that a clip the caller has set, such as the canvas's paper, still
            // holds.
            painter.setClipRect(rect(im->clip), Qt::IntersectClip);
            painter.drawImage(rect(im->box), im->image);
            painter.restore();
        }
    }
    painter.restore();
}

} // namespace korva::reporting
