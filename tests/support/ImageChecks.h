#pragma once
// Checks on pictures of windows: where the ink of a colour lies, so that a test
// of a screenshot fails when something is drawn in the wrong place or not at all.
#include <QColor>
#include <QImage>
#include <QRect>
#include <climits>
#include <cmath>
#include <functional>

namespace korva::testing {

// The smallest rectangle of area (in the widget's coordinates) holding every
// pixel that matches, in the same coordinates; empty when none does.
inline QRect inkBox(const QImage &image, const QRect &area, const std::function<bool(const QColor &)> &matches)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const qreal ratio = img.devicePixelRatio();
    const QRect pixels =
        QRect(QPoint(int(std::floor(area.left() * ratio)), int(std::floor(area.top() * ratio))),
              QPoint(int(std::ceil((area.right() + 1) * ratio)) - 1, int(std::ceil((area.bottom() + 1) * ratio)) - 1))
            .intersected(img.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (!matches(QColor(line[x]))) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return QRect();
    return QRect(QPoint(int(left / ratio), int(top / ratio)), QPoint(int(right / ratio), int(bottom / ratio)));
}

// Text and lines: darker than any window grey, anti-aliased edges aside.
inline bool isDark(const QColor &c)
{
    return c.lightness() < 100;
}
// The navy of captions and tool-bar texts.
inline bool isNavy(const QColor &c)
{
    return c.blue() > 90 && c.red() < 70 && c.green() < 70;
}
inline bool isWhite(const QColor &c)
{
    return c.rgb() == qRgb(255, 255, 255);
}

} // namespace korva::testing
