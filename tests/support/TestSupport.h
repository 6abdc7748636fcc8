#pragma once
// Helpers the widget and printing tests share.
#include "ui/DialogService.h"
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <type_traits>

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

// Gives the field the focus, types the text over what it holds and leaves it
// with Tab, so its exit check runs as when a person does it.
inline void typeInto(QWidget *field, const QString &text)
{
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

// Runs script inside the modal loop that show() starts, once the modal window
// (window, or the active modal widget when window is null) is on screen and
// active; a window the script leaves open is closed, so that show() returns.
// Returns show()'s result. The test fails when the window never became active
// or the script did not run (show() returned without showing the window);
// given ran, a script that did not run is reported there instead, for a show()
// that may refuse.
template <typename Show>
auto runInModalWindow(QWidget *window, const std::function<void()> &script, Show &&show, bool *ran = nullptr)
    -> decltype(show())
{
    bool scriptRan = false;
    if (ran) *ran = false;
    QObject context; // drops the script when show() returns before it ran
    std::function<void()> attempt = [&] {
        QPointer<QWidget> w = window ? window : QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            // show() ran the event loop before the window came up: try again
            // on the loop's next pass.
            QTimer::singleShot(0, &context, attempt);
            return;
        }
        QApplication::setActiveWindow(w);
        if (QTest::qWaitForWindowActive(w)) {
            script();
            scriptRan = true;
        } else {
            QTest::qFail("the modal window did not become active", __FILE__, __LINE__);
        }
        if (w && w->isVisible()) w->close();
    };
    QTimer::singleShot(0, &context, attempt);
    const auto checkRan = [&] {
        if (ran) *ran = scriptRan;
        else if (!scriptRan) QTest::qFail("the script of the modal window did not run", __FILE__, __LINE__);
    };
    if constexpr (std::is_void_v<decltype(show())>) {
        show();
        checkRan();
    } else {
        auto result = show();
        checkRan();
        return result;
    }
}

// Types text as key presses; letters outside ASCII arrive as their text.
inline void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(w, QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// A picture file under the test's working folder, one per platform (the
// tests run off screen and under Xvfb).
inline QString screenshotPath(const QString &name)
{
    return QDir::current().absoluteFilePath(name + QLatin1Char('-') + QGuiApplication::platformName()
                                            + QStringLiteral(".png"));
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
