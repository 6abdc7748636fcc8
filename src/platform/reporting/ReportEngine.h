#pragma once
#include "core/DateTime.h"
#include "reporting/ReportDocument.h"
#include <optional>

namespace korva::reporting {

// Turns a layout and the records of its pipeline into pages.
//
// Order of the bands: the page header opens every page and the page footer
// closes it; for each record the headers of the groups that break, the detail,
// then the footers of the groups that end with it (innermost first); the
// summary after the last group. Group footers print while the pipeline still
// stands on the group's last record. Running sums restart after their group's
// footer. A band that does not fit on the rest of the page starts a new one; a
// keep-together group that does not fit but would fit on a page of its own
// moves there whole. Cost grows linearly with the records.
class ReportEngine {
public:
    explicit ReportEngine(ReportLayout &report) : m_report(report) {}

    // The moment printed by date-time system variables; the clock when unset.
    void setPrintDateTime(std::optional<DateTime> dt) { m_printDateTime = dt; }

    // Sends every page to the sink as it is finished.
    void generate(PageSink &sink);
    // Generates into a new document.
    ReportDocument generate();

private:
    ReportLayout &m_report;
    std::optional<DateTime> m_printDateTime;
};

} // namespace korva::reporting
