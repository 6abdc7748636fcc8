#pragma once
// Helpers the widget and printing tests share.
#include "ui/DialogService.h"
#include <QApplication>
#include <QPrinter>
#include <QTest>
#include <QWidget>

namespace korva::testing {

// Shows a window and makes it the active one, so that focus and keys behave
// as on a desktop (offscreen included).
inline bool activate(QWidget *w)
{
    w->show();
    // On a real X server without a window manager nobody activates a new
    // window: ask for it once the window is mapped.
    if (!QTest::qWaitForWindowExposed(w)) return false;
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// A print dialog the user answers: either cancels, or chooses a PDF file and
// optionally a page range.
class FilePrintResponder : public ui::ScriptedResponder {
public:
    QString file;
    int from = 0, to = 0;
    bool accept = true;
    bool print(QPrinter &printer, QWidget *parent) override
    {
        ScriptedResponder::print(printer, parent);
        if (!accept) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        return true;
    }
};

} // namespace korva::testing
