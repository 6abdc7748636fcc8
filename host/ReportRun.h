#pragma once
#include "HostCommands.h"
#include <QString>
#include <QTextStream>
#include <functional>
#include <optional>
#include <utility>

namespace korva::host {

// `korva-host report`: the report window's run without a person, for scheduled
// reports, support and tests. It opens the real window off screen, sets each
// chosen filter the way a user would (ticks the box, focuses the field, types,
// leaves it so the exit check runs) and clicks Visualiza with the output sent
// to files instead of the preview: the listing as a PDF, the report query's
// rows as a spreadsheet (xlsx) and as CSV.
struct ReportRunOptions {
    using DateRange = std::pair<QString, QString>; // DD/MM/YYYY, as typed

    QString database;
    // The files to write, at least one; empty when not asked for.
    QString pdf, xlsx, xlsxPlano, csv; // xlsx keeps the listing's groups; xlsxPlano is one row a line
    QString screenshot;                // a picture of the window with the filters set, before the run
    // Names holding {data} or {hora} are a daily run's: such a file that
    // exists already is refused unless overwrite is set.
    bool overwrite = false;
    // The host's session values, as for `open`.
    int company = 1;
    QString user = QStringLiteral("KORVA");
    // The filters; an absent one keeps its box unticked.
    std::optional<int> empresa; // company in the window's list; 0 = "<Todas>"
    std::optional<QString> camara, pallet, endereco, ordemProducao, produto, mix, destino, etiqueta;
    std::optional<DateRange> data, dataAlocacao, dataAbate;
    bool tipoEmbalagem = false; // --tipo-data embalagem
    bool semDataEmbalagem = false;
    bool validaPalletizacao = false;
    bool sintetico = false;
};

class ReportRun {
public:
    // startWidgets creates the QApplication once the arguments are read.
    ReportRun(QTextStream &out, std::function<void()> startWidgets)
        : m_out(out), m_startWidgets(std::move(startWidgets))
    {}
    Q_DISABLE_COPY_MOVE(ReportRun) // its subcommand holds this

    // "korva-host report", run by this object.
    Subcommand reportCommand();
    static void declare(CommandLine &line);
    static ReportRunOptions read(const CommandLine &line);
    // 0 written; throws CommandError: failed (1) when a file cannot be
    // written, the run failed or a warning stopped it, no file being left or
    // replaced; bad arguments (2) for an
    // --empresa not in the window's list.
    int run(const ReportRunOptions &options);
    // The line, with a saved filter set applied (--preset) or saved (--save-preset).
    int runLine(const CommandLine &line);

private:
    QTextStream &m_out;
    std::function<void()> m_startWidgets;
};

} // namespace korva::host
