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

// Where a one-line text is cut in its box. Every text wider than its box by
// more than a small allowance is clipped to the box; a left-aligned one also
// keeps only the characters that fit, so that its clipped tail is not in a
// PDF's text (where it would run into the next column for whoever extracts
// it). The PDF writer draws exactly this.
struct TextCut {
    double width = 0;     // the whole text's, mm
    bool clipped = false; // drawn clipped to the box
    qsizetype length = 0; // UTF-16 units of the text drawn (never splits a surrogate pair)
};

// Measures texts in the face matched for their font (FontFaces.h): the
// advances the PDF file draws them with, at the exact size, without hinting.
// Results in millimetres. Raises korva::Exception when the face cannot be
// opened or measured.
class TextMetrics {
public:
    double width(const DrawFont &font, const QString &text);
    double lineHeight(const DrawFont &font);
    double ascent(const DrawFont &font);
    // Breaks text into lines no wider than `width`: at line breaks, then at
    // blanks; a word wider than the box is broken between characters.
    QStringList wrap(const DrawFont &font, const QString &text, double width);
    // How the text of the item is cut in its box, and the text drawn.
    TextCut cut(const TextItem &item);
    QString shownText(const TextItem &item);
};

} // namespace korva::reporting
