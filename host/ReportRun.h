#pragma once
#include "HostCommands.h"
#include "ServerTimeouts.h"
#include "report/PalletFilters.h"
#include "report/SavedFilters.h"
#include <QString>
#include <QTextStream>
#include <functional>
#include <optional>
#include <utility>

namespace korva::db {
class Connection;
}

namespace korva::host {

// `korva-host report`: the report window's run without a person, for scheduled
// reports, support and tests. It builds the window's report request from the
// options (each chosen filter set as a user would set it, its exit check
// included) and runs it with no window, the outputs sent to files: the
// listing as a PDF, the report query's rows as a spreadsheet (xlsx) and as
// CSV. Only a picture of the window (--screenshot) opens the window.
struct ReportRunOptions {
    QString database;
    // The files to write, at least one; empty when not asked for.
    QString pdf, xlsx, xlsxPlano, csv; // xlsx keeps the listing's groups; xlsxPlano is one row a line
    QString screenshot;                // a picture of the window with the filters set, before the run
    // Names holding {data} or {hora} are a daily run's: such a file that
    // exists already is refused unless overwrite is set.
    bool overwrite = false;
    QStringList createOnly; // those names: created, never put over a file made meanwhile
    // The host's session values, as for `open`.
    int company = 1;
    QString user = QStringLiteral("KORVA");
    // The filters given, by their options' names and as a saved set holds
    // them (report::FilterRows); an absent one keeps its box unticked.
    report::FilterValues filters;
    ServerTimeouts timeouts; // on a server: how long a statement may wait and run
    // A saved set the filters came from (--preset): checked on the database
    // before the run, which stops when the set names what no longer exists.
    struct Preset {
        QString name;
        report::FilterValues values; // every filter of the run, the set's included
        QStringList fromSet;         // the filters the set gave (the line overrides the others)
    };
    std::optional<Preset> preset;
};

// The window's side of a run that takes a picture of it (--screenshot):
// the library started with its windows, the picture, the end. korva-host
// links no widgets and leaves such a run to korva-host-window
// (WindowProgram.h), which provides this (ReportPicture.h).
class ReportWindow {
public:
    virtual ~ReportWindow() = default;
    virtual void start(db::Connection &connection) = 0;
    virtual void takePicture(const report::PalletFilterValues &filters, const QString &file) = 0;
    virtual void end() = 0;
};

class ReportRun {
public:
    // startApplication creates the application once the arguments are read:
    // with widgets, or a core application only.
    ReportRun(QTextStream &out, std::function<void(bool widgets)> startApplication)
        : m_out(out), m_startApplication(std::move(startApplication))
    {}
    Q_DISABLE_COPY_MOVE(ReportRun) // its subcommand holds this

    // "korva-host report", run by this object.
    Subcommand reportCommand();
    static void declare(CommandLine &line);
    static ReportRunOptions read(const CommandLine &line);
    // 0 written; throws CommandError: failed (1) when a file cannot be
    // written, the run failed, a warning stopped it or the saved set names
    // what no longer exists, no file being left or replaced; bad arguments
    // (2) for an --empresa not in the window's list.
    int run(const ReportRunOptions &options);
    // The line, with a saved filter set applied (--preset) or saved (--save-preset).
    int runLine(const CommandLine &line);

    // A picture of the window (--screenshot) is taken by `window`, in this
    // process, or else by `elsewhere` (korva-host-window) with the whole line.
    void setWindow(ReportWindow *window) { m_window = window; }
    void setElsewhere(std::function<int()> elsewhere) { m_elsewhere = std::move(elsewhere); }

private:
    QTextStream &m_out;
    std::function<void(bool widgets)> m_startApplication;
    ReportWindow *m_window = nullptr;
    std::function<int()> m_elsewhere;
};

} // namespace korva::host
