#pragma once
#include <QFont>
#include <QIcon>

class QWidget;

namespace korva::ui {

// The look the library's windows share.
// "MS Sans Serif" at a pixel size (11 is 8 points).
QFont msSansSerif(int pixels = 11, bool bold = false);
// A white background, as the tool-bar strips have.
void fillWhite(QWidget *w);
// Navy text, as the tool-bar buttons' captions have.
void setNavy(QWidget *w);
// The glyph of the lookup buttons beside code fields.
QIcon lookupGlyph();
// Shrinks the widget's font, down to minPixels, until its text fits its width.
void fitText(QWidget *w, int minPixels = 9);

} // namespace korva::ui
