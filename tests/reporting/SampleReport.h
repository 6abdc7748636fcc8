#pragma once
// A sample listing over a small table of boxes on the embedded server: page
// header with logo, chamber and pallet groups with running sums, a detail line
// whose pallet number is printed once per pallet, the grand totals and a page
// footer. Used by the engine's tests and by the benchmark.
#include "TestServer.h"
#include "db/Query.h"
#include "reporting/DataPipeline.h"
#include "reporting/ReportLayout.h"
#include <memory>

namespace korva::testing {

// An in-memory server reachable through `alias`, holding CAIXA_AMOSTRA with
// `rows` boxes: pallets of 4 to 12 boxes, six pallets a chamber.
class SampleData {
public:
    explicit SampleData(int rows, const QString &alias = QStringLiteral("Data_Base"));
    ~SampleData();

    const QString &alias() const { return m_alias; }
    int rows() const { return m_rows; }
    // Totals the listing must print.
    int totalBoxes() const { return m_totalBoxes; }
    double totalWeight() const { return m_totalWeight; }

private:
    TestServer m_server;
    QString m_alias;
    int m_rows = 0;
    int m_totalBoxes = 0;
    double m_totalWeight = 0;
};

class SampleReport {
public:
    explicit SampleReport(const QString &alias = QStringLiteral("Data_Base"));

    db::Query query;
    reporting::DataPipeline pipeline;
    reporting::ReportLayout layout;
    reporting::Group *chamber = nullptr;
    reporting::Group *pallet = nullptr;

    void open() { query.open(); }
};

} // namespace korva::testing
