#pragma once
#include <QString>
#include <QTextStream>
#include <optional>
#include <utility>

namespace korva::host {

// `korva-host report`: the report window's run without a person, for scheduled
// reports, support and tests. It opens the real window off screen, sets each
// chosen filter the way a user would (ticks the box, focuses the field, types,
// leaves it so the exit check runs) and clicks Visualiza with the listing sent
// to a PDF file instead of the preview.
struct ReportRunOptions {
    using DateRange = std::pair<QString, QString>;   // DD/MM/YYYY, as typed

    QString database;
    QString pdf;
    QString screenshot;   // a picture of the window with the filters set, before the run
    // The host's session values, as for `open`.
    int company = 1;
    QString user = QStringLiteral("KORVA");
    // The filters; an absent one keeps its box unticked.
    std::optional<int> empresa;   // company in the window's list; 0 = "<Todas>"
    std::optional<QString> camara, pallet, endereco, ordemProducao, produto, mix, destino, etiqueta;
    std::optional<DateRange> data, dataAlocacao, dataAbate;
    bool tipoEmbalagem = false;   // --tipo-data embalagem
    bool semDataEmbalagem = false;
    bool validaPalletizacao = false;
    bool sintetico = false;
};

class ReportRun {
public:
    ReportRun(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}
    static QString usage();
    // The arguments after "report"; false with the reason when they are wrong.
    static bool parse(const QStringList &args, ReportRunOptions &options, QString &error);
    // Parses and runs: 0 written, 1 failed, 2 bad arguments.
    int run(const QStringList &args);
    // 0 written; 1 the run failed or a warning stopped it (no file is left);
    // 2 bad arguments (an --empresa not in the window's list).
    int run(const ReportRunOptions &options);

private:
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace korva::host
