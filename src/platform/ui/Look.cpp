#include "ui/Look.h"
#include <QPalette>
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

} // namespace korva::ui
