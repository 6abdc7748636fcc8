#pragma once
#include <QObject>
#include <memory>

class QTimer;

namespace korva::reporting {

class PageSink;
class ReportGeneration;
class ReportLayout;

// Runs a report's generation into a page sink: the first page at once, the
// rest in short slices of the event loop, so that the window showing the
// pages stays alive while a long report is made.
class GenerationDriver : public QObject {
    Q_OBJECT
public:
    explicit GenerationDriver(QObject *parent = nullptr);
    ~GenerationDriver() override;

    // Starts the generation and makes its first page now; the rest follows in
    // slices. False when the report was complete with it. Errors propagate,
    // the driver then idle.
    bool start(const ReportLayout &report, PageSink &sink);
    // Stops; the pages made so far stay with the sink.
    void stop();
    // Makes the rest now. Errors propagate, the driver then idle.
    void finish();
    bool isRunning() const;

signals:
    // A slice completed the report.
    void finished();
    // A slice raised: `failing` comes first, so that what was made can go
    // before the application's error handler shows the error; `failed` after it.
    void failing();
    void failed();

private:
    void runSlice();

    std::unique_ptr<ReportGeneration> m_generation;
    QTimer *m_slice;
};

} // namespace korva::reporting
