#pragma once
#include "HostCommands.h"
#include "OpenCommand.h"
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace korva::host {

// Saves a picture of the window as a PNG file, complete or not at all (and
// with the run's other files while a FileBatch is open). Returns the reason it
// could not, naming the file; empty when saved.
QString savePicture(QWidget &window, const QString &file);

// Creates the widget application of a command that shows windows. Where no
// display can be reached Qt aborts in its constructor; instead, its own
// messages are held back and korva-host prints one line naming the display
// and exits with status 1.
std::unique_ptr<QApplication> startWidgetApplication(int &argc, char **argv);

// The window side of `korva-host open` (OpenCommand.h), in korva-host-window.
class ReportHost {
public:
    // startWidgets creates the QApplication; the host calls it once the
    // arguments are read, so that usage and help need no display.
    ReportHost(QTextStream &out, std::function<void()> startWidgets)
        : m_out(out), m_startWidgets(std::move(startWidgets))
    {}
    Q_DISABLE_COPY_MOVE(ReportHost) // its subcommands hold this

    // "korva-host open", run by this host.
    Subcommand openCommand();

    // Where the module is loaded from: $KORVA_MODULE, else the module beside
    // this program, else KORVA_MODULE_PATH (CMake's KORVA_PRIVATE_DIR).
    static QString modulePath();
    // 0 done; throws CommandError.
    int open(const OpenOptions &options);

private:
    QTextStream &m_out;
    std::function<void()> m_startWidgets;
};

} // namespace korva::host
