#pragma once
#include "core/DateTime.h"
#include "reporting/ReportDocument.h"
#include <memory>
#include <optional>

namespace korva::reporting {

class Generator;

// One run of the engine over a layout, driven step by step by its owner. It
// keeps everything the run accumulates (running sums, the values that
// suppressed texts printed last, the page being filled) and only reads the
// layout, so two runs of one layout may be under way at once, interleaved on
// one thread: a preview being generated in slices and a PDF export of the same
// report. Each record is read with the pipeline's cursor placed on it, also
// when another run moved the cursor in between.
//
// Before-print handlers run inside the steps; while they run, current() is
// the generation that called them.
class ReportGeneration {
public:
    ~ReportGeneration();
    ReportGeneration(const ReportGeneration &) = delete;
    ReportGeneration &operator=(const ReportGeneration &) = delete;

    // Generates until one more page has gone to the sink, or to the end.
    // Returns false once the report is complete. Errors of the generation
    // (a field that does not exist, a handler that raises) propagate; the
    // generation is then over and sends nothing more.
    bool nextPage();
    // Generates the rest of the report.
    void runToEnd();

    bool finished() const;
    int pagesFinished() const; // pages handed to the sink so far
    int recordsRead() const;   // records fully printed so far
    int recordCount() const;

    // The running sum's value in this generation, as it would print now.
    double runningSum(const RunningSum &sum) const;
    // The generation whose before-print handler is running, nullptr outside handlers.
    static ReportGeneration *current();

private:
    friend class ReportEngine;
    explicit ReportGeneration(std::unique_ptr<Generator> generator);
    std::unique_ptr<Generator> m_generator;
};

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
    // The layout is only read, by the engine and by every generation it starts.
    explicit ReportEngine(const ReportLayout &report) : m_report(report) {}

    // The moment printed by date-time system variables; the clock when unset.
    void setPrintDateTime(std::optional<DateTime> dt) { m_printDateTime = dt; }

    // Sends every page to the sink as it is finished.
    void generate(PageSink &sink);
    // Generates into a new document.
    ReportDocument generate();
    // Starts a generation that its owner drives page by page. The sink gets
    // beginDocument at once (and the report's before-print handler runs), the
    // pages as the steps finish them and endDocument with the last. The sink
    // and the layout must outlive the generation.
    std::unique_ptr<ReportGeneration> start(PageSink &sink);

private:
    const ReportLayout &m_report;
    std::optional<DateTime> m_printDateTime;
};

} // namespace korva::reporting
