#pragma once
// One run of the production pallet report, apart from any widget: the
// filters, the query they bind, the listing they choose and the files it
// goes to. The report window builds a request from its panel and previews or
// prints it; `korva-host report` builds one from its options and writes files.
#include "report/PalletFilters.h"
#include "report/PalletReportLayouts.h"
#include "reporting/DataPipeline.h"
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace korva {
class ReportExporter;
namespace db {
class DataSource;
class Query;
} // namespace db
} // namespace korva

namespace korva::report {

// The files a run writes instead of showing the listing; none: the window
// previews or prints it.
struct ReportOutputs {
    QString pdf;       // the listing
    QString xlsx;      // the listing with its groups and subtotals
    QString xlsxPlano; // one row per detail line
    QString csv;       // the same rows as CSV

    bool any() const { return !pdf.isEmpty() || !xlsx.isEmpty() || !xlsxPlano.isEmpty() || !csv.isEmpty(); }
};

struct PalletReportRequest {
    PalletFilterValues filters;
    ReportOutputs outputs;
};

// The report's datasets and listings, and how a request runs on them. The
// datasets carry the names the window's members give them.
class PalletReport {
public:
    // The datasets are children of owner (the window), or of no object.
    explicit PalletReport(QObject *owner = nullptr);
    ~PalletReport();
    PalletReport(const PalletReport &) = delete;
    PalletReport &operator=(const PalletReport &) = delete;

    db::Query *Q_Relatorio;
    db::Query *Q_RelatorioAna;
    db::Query *Q_RelatorioSint;
    db::Query *Q_Cabecalho; // the header's values when the report finds nothing
    db::DataSource *DS_Relatorio;
    reporting::DataPipeline pp_Relatorio;
    PalletReportLayouts &layouts() { return *m_layouts; }

    // Runs the query with a watch of the caller's (a window that shows the
    // time spent and can cancel); by default it simply runs.
    using QueryWatch = std::function<void(const std::function<void()> &open)>;

    // The query half: the chosen mix's products in value list 4, the chosen
    // template with the filters bound, opened; the header's values when it
    // finds nothing; the listing set up with the request's options. Returns
    // the listing to print. Raises EAbort for a date filter that cannot run
    // (check PalletFilterChecks::dates first to show its warning).
    reporting::ReportLayout &open(const PalletReportRequest &request, const QueryWatch &watch = {});
    // Writes the request's outputs from the open query. A failed export shows
    // its message and raises EAbort; a run that found nothing says so.
    void writeOutputs(const PalletReportRequest &request, const reporting::ReportLayout &listing,
                      ReportExporter &exporter, QWidget *dialogParent = nullptr);
    void close();

    // The layouts' print-time rules follow these filters (the footers of the
    // ticked chamber, pallet and product).
    const PalletFilterValues &lastFilters() const { return m_filters; }

private:
    void fillProductList(const PalletFilterValues &f);
    void bindParameters(const PalletFilterValues &f);
    void setUpListings(const PalletFilterValues &f);
    void openHeaderValuesWhenEmpty();

    std::unique_ptr<PalletReportLayouts> m_layouts;
    PalletFilterValues m_filters;
    bool m_foundNothing = false;
};

} // namespace korva::report
