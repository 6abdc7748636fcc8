#pragma once
// Font mapping and text measurement in millimetres, independent of any device.
#include "reporting/ReportDocument.h"
#include <QFont>
#include <QStringList>

namespace korva::reporting {

// The installed face drawn for a family a layout names: "Arial" and
// "MS Sans Serif" print in Liberation Sans, "Times New Roman" in Liberation
// Serif, "Courier New" in Liberation Mono; other names pass unchanged.
QString mapFontFamily(const QString &family);
DrawFont drawFont(const Font &font);
// A QFont for the face at the given point size: the family of the face
// fontconfig matched for it (matchFace), the face the layout measured.
QFont toQFont(const DrawFont &face, double pointSize);

// Measures texts in the face matched for their font (FontFaces.h): the
// advances the PDF file draws them with, at the exact size, without hinting.
// Results in millimetres. Raises korva::Exception when the face cannot be
// opened or measured.
class TextMetrics {
public:
    double width(const DrawFont &font, const QString &text);
    double lineHeight(const DrawFont &font);
    double ascent(const DrawFont &font);
    double descent(const DrawFont &font); // below the baseline, positive
    // Breaks text into lines no wider than `width`: at line breaks, then at
    // blanks; a word wider than the box is broken between characters.
    QStringList wrap(const DrawFont &font, const QString &text, double width);
    // The rule: how the text of the item is cut in its box (TextCut), by its
    // measure in the item's font. The engine decides each item's cut with it.
    TextCut cut(const TextItem &item);
    // What a device draws: the item's decided cut, or the rule's for an item
    // made without the engine. Measures nothing for a decided item.
    TextCut drawnCut(const TextItem &item);
    // The text drawn.
    QString shownText(const TextItem &item);
};

} // namespace korva::reporting
