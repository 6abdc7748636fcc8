/*
 * Small helpers that give widgets a common look: a pixel-sized font, white or navy palettes, a
 * drawn search icon and text shrunk to fit.
 */
#include "ui/Look.h"
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace korva::ui {

QFont msSansSerif(int pixels, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void fillWhite(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void setNavy(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    w->setPalette(pal);
}

QIcon lookupGlyph()
{
    // A magnifying glass drawn at 16 x 16, so the glyph needs no icon theme.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.6));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(90, 60, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    // Painting must end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

void fitText(QWidget *w, int minPixels)
{
    QFont f = w->font();
    // Needs a font sized in pixels: for one sized in points pixelSize() is -1, so nothing shrinks.
    // From 13 with a minimum of 10 it takes at most three steps, and the text may still be too
    // wide.
    while (w->sizeHint().width() > w->width() && f.pixelSize() > minPixels) {
        f.setPixelSize(f.pixelSize() - 1);
        w->setFont(f);
    }
}

} // namespace korva::ui
