#include "reporting/GenerationDriver.h"
#include "reporting/ReportEngine.h"
#include "ui/Application.h"
#include <QElapsedTimer>
#include <QTimer>

namespace korva::reporting {

namespace {
// A slice: long enough to make pages quickly, short enough that keys and
// paints are never kept waiting.
constexpr int kSliceMs = 25;
} // namespace

GenerationDriver::GenerationDriver(QObject *parent) : QObject(parent), m_slice(new QTimer(this))
{
    m_slice->setSingleShot(true);
    m_slice->setInterval(0);
    connect(m_slice, &QTimer::timeout, this, [this] { runSlice(); });
}

GenerationDriver::~GenerationDriver() = default;

bool GenerationDriver::start(const ReportLayout &report, PageSink &sink)
{
    stop();
    try {
        m_generation = ReportEngine(report).start(sink);
        const bool more = m_generation->nextPage();
        if (more) m_slice->start();
        return more;
    } catch (...) {
        m_generation.reset();
        throw;
    }
}

void GenerationDriver::stop()
{
    m_slice->stop();
    m_generation.reset();
}

void GenerationDriver::finish()
{
    if (!isRunning()) return;
    m_slice->stop();
    try {
        m_generation->runToEnd();
    } catch (...) {
        m_generation.reset();
        throw;
    }
}

bool GenerationDriver::isRunning() const
{
    return m_generation && !m_generation->finished();
}

void GenerationDriver::runSlice()
{
    if (!isRunning()) return;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    const bool ok = ui::guarded([&] {
        try {
            do {
                more = m_generation->nextPage();
            } while (more && clock.elapsed() < kSliceMs);
        } catch (...) {
            m_generation.reset();
            emit failing();
            throw;
        }
    });
    if (!ok) {
        emit failed();
        return;
    }
    if (more) m_slice->start();
    else emit finished();
}

} // namespace korva::reporting
