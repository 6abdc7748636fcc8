#pragma once
#include "HostCommands.h"
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace korva::host {

// `korva-host open`: plays the suite's host. Opens the database (a file or a
// PostgreSQL URL) as the host's own session, publishes its connection
// parameters for the module, loads the module and calls DBSync,
// Ex_F_RPalletProducao and LibExit.
struct OpenOptions {
    QString database;
    int company = 1;
    int language = 1; // also the language of korva-host's messages (Language.h)
    QString user = QStringLiteral("KORVA");
    bool modeless = false;
    QString screenshot; // unattended run: save the report window here and close it
    QString raise;      // support: an error with this text raised in the window's first event
};

// Saves a picture of the window as a PNG file, complete or not at all (and
// with the run's other files while a FileBatch is open). Returns the reason it
// could not, naming the file; empty when saved.
QString savePicture(QWidget &window, const QString &file);

// Creates the widget application of a command that shows windows. Where no
// display can be reached Qt aborts in its constructor; instead, its own
// messages are held back and korva-host prints one line naming the display
// and exits with status 1.
std::unique_ptr<QApplication> startWidgetApplication(int &argc, char **argv);

// The message for a run that has no display to show a window on: names the
// variables that point to one, or says that none is set.
QString noDisplayMessage();
// Whether the environment names neither a display nor a Qt platform.
bool noDisplayGiven();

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
    static void declareOpen(CommandLine &line);
    static OpenOptions readOpen(const CommandLine &line);

    // Where the module is loaded from: $KORVA_MODULE, else the build's module.
    static QString modulePath();
    // 0 done; throws CommandError.
    int open(const OpenOptions &options);

private:
    QTextStream &m_out;
    std::function<void()> m_startWidgets;
};

} // namespace korva::host
