#pragma once
// Helpers the widget and printing tests share.
#include "ui/DialogService.h"
#include <QApplication>
#include <QPrinter>
#include <QProcess>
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

// Runs a tool (pdftotext, pdfinfo, ...) and returns its output, or a text
// saying it failed.
inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first of the texts not found in the haystack in this order; empty when
// all are there.
inline QString missingInOrder(const QString &haystack, const QStringList &texts)
{
    qsizetype from = 0;
    for (const QString &t : texts) {
        const qsizetype at = haystack.indexOf(t, from);
        if (at < 0) return t;
        from = at + t.size();
    }
    return QString();
}

} // namespace korva::testing
