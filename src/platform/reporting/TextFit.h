#pragma once
// What the engine does with a text wider than its box. A figure (a number, a
// date, a page number, a total) is never cut: it is drawn whole in a smaller
// size. Any other text is cut at its box, as the layout's column means. Every
// such case is told to the fit observer, so that a run can fail on a figure
// that did not fit its field.
#include <QString>
#include <functional>

namespace korva::reporting {

struct TextFitNotice {
    enum class Kind {
        Shrunk, // a figure drawn whole in a smaller size
        Cut,    // a text drawn cut at its box
    };
    Kind kind = Kind::Cut;
    QString element;      // the element that printed it
    int page = 0;         // 1-based
    QString text;         // the whole text
    double pointSize = 0; // the size it is drawn in
    bool figure = false;
};

// One observer for the process, called from whichever thread generates.
// Returns the observer it replaces; an empty function stops observing.
using TextFitObserver = std::function<void(const TextFitNotice &)>;
TextFitObserver setTextFitObserver(TextFitObserver observer);
void notifyTextFit(const TextFitNotice &notice);

// How a notice reads in a message.
QString describe(const TextFitNotice &notice);

} // namespace korva::reporting
