#pragma once
// Font mapping and text measurement in millimetres, independent of any device.
#include "reporting/ReportDocument.h"
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <memory>

namespace korva::reporting {

// The installed face drawn for a family a layout names: "Arial" and
// "MS Sans Serif" print in Liberation Sans, "Times New Roman" in Liberation
// Serif, "Courier New" in Liberation Mono; other names pass unchanged.
QString mapFontFamily(const QString &family);
DrawFont drawFont(const Font &font);
// A QFont for the face at the given point size.
QFont toQFont(const DrawFont &face, double pointSize);

// Measures texts at a fine reference resolution; results in millimetres.
class TextMetrics {
public:
    TextMetrics();
    ~TextMetrics();
    double width(const DrawFont &font, const QString &text);
    double lineHeight(const DrawFont &font);
    double ascent(const DrawFont &font);
    // Breaks text into lines no wider than `width`: at line breaks, then at
    // blanks; a word wider than the box is broken between characters.
    QStringList wrap(const DrawFont &font, const QString &text, double width);

private:
    const QFontMetricsF &metrics(const DrawFont &font);
    QHash<QString, std::shared_ptr<QFontMetricsF>> m_cache;
};

} // namespace korva::reporting
