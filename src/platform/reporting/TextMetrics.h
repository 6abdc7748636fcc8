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
FontSpec fontSpec(const Font &font);
// A QFont for the face at the given point size.
QFont toQFont(const FontSpec &spec, double pointSize);

// Measures texts at a fine reference resolution; results in millimetres.
class TextMetrics {
public:
    TextMetrics();
    ~TextMetrics();
    double width(const FontSpec &font, const QString &text);
    double lineHeight(const FontSpec &font);
    double ascent(const FontSpec &font);
    // Breaks text into lines no wider than `width`: at line breaks, then at
    // blanks; a word wider than the box is broken between characters.
    QStringList wrap(const FontSpec &font, const QString &text, double width);

private:
    const QFontMetricsF &metrics(const FontSpec &font);
    QHash<QString, std::shared_ptr<QFontMetricsF>> m_cache;
};

} // namespace korva::reporting
