#pragma once
#include "reporting/ReportDocument.h"
#include <QFont>
#include <QHash>
#include <QPointF>

class QPainter;

namespace korva::reporting {

// The fonts a device draws with, one QFont per face and size: kept across
// pages, so that the font machinery meets the same fonts again.
class FontCache {
public:
    const QFont &font(const DrawFont &face, double pointSize);

private:
    QHash<QString, QFont> m_fonts;
};

// Draws a page with a painter on any device. `dotsPerMm` is the scale of the
// drawing in device pixels per millimetre, `origin` where the page's top left
// corner falls, in device pixels.
void paintPage(QPainter &painter, const Page &page, double dotsPerMm, QPointF origin = QPointF(),
               FontCache *fonts = nullptr);

} // namespace korva::reporting
