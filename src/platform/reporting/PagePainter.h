#pragma once
#include "reporting/ReportDocument.h"
#include <QPointF>

class QPainter;

namespace korva::reporting {

// Draws a page with a painter on any device. `dotsPerMm` is the scale of the
// drawing in device pixels per millimetre, `origin` where the page's top left
// corner falls, in device pixels.
void paintPage(QPainter &painter, const Page &page, double dotsPerMm, QPointF origin = QPointF());

} // namespace korva::reporting
