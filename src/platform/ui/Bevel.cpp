/*
 * Draws two lines across the widget's full width at its bottom edge, the dark one above the light
 * one.
 */
#include "ui/Bevel.h"
#include <QPainter>

namespace korva::ui {

void BottomBevel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, height() - 2, width() - 1, height() - 2);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

} // namespace korva::ui
