#pragma once
#include <QFont>

class QWidget;

namespace korva::ui {

// The look the library's windows share.
// "MS Sans Serif" at a pixel size (11 is 8 points).
QFont msSansSerif(int pixels = 11, bool bold = false);
// A white background, as the tool-bar strips have.
void fillWhite(QWidget *w);
// Navy text, as the tool-bar buttons' captions have.
void setNavy(QWidget *w);

} // namespace korva::ui
