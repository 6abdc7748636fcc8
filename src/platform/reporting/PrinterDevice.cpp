/*
 * Prints a report on paper, either while it is being generated or from a finished document. Both
 * print overloads first run setUp, which may show the print dialog, and then build a PrinterSink,
 * so the sink's constructor reads the page range and copies as the dialog left them. Pages then
 * pass through the sink's print, which skips those out of range and paints the rest with one
 * painter kept active for the whole job.
 */
#include "reporting/PrinterDevice.h"
#include "core/Exceptions.h"
#include "reporting/PagePainter.h"
#include "reporting/ReportEngine.h"
#include "ui/DialogService.h"
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace korva::reporting {

namespace {
// A 297 x 210 mm page gives 210 x 297 here, and orientationOf answers Landscape to turn it back.
QPageSize pageSizeOf(double width, double height)
{
    // Portrait dimensions; the orientation turns them.
    return QPageSize(QSizeF(std::min(width, height), std::max(width, height)), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
}

QPageLayout::Orientation orientationOf(double width, double height)
{
    return width > height ? QPageLayout::Landscape : QPageLayout::Portrait;
}
} // namespace

namespace {
// Draws pages in the printer's chosen range, each as many times as asked.
class PrinterSink : public PageSink {
public:
    PrinterSink(QPrinter &printer, std::function<void(int)> &onPrintPage)
        : m_printer(printer), m_onPrintPage(onPrintPage)
    {
        // Without a chosen range both bounds stay 0, which print takes as no limit.
        if (printer.printRange() == QPrinter::PageRange) {
            m_from = printer.fromPage();
            m_to = printer.toPage();
        }
        // A printer that makes copies itself gets each page once. Otherwise pages repeat
        // uncollated: two copies of three pages come out 1 1 2 2 3 3.
        m_copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    }
    ~PrinterSink() override
    {
        // Ends the job when an exception skips endDocument; the printer must outlive the sink.
        if (m_painter.isActive()) m_painter.end();
    }

    void addPage(Page &&page) override { print(page); }
    void print(const Page &page)
    {
        if (m_from > 0 && page.number < m_from) return;
        if (m_to > 0 && page.number > m_to) return;
        if (m_onPrintPage) m_onPrintPage(page.number);
        for (int c = 0; c < m_copies; ++c) {
            // Starting the painter opens the first sheet, so only later sheets need newPage. With
            // no page in range, no job starts.
            if (!m_painter.isActive()) {
                if (!m_painter.begin(&m_printer))
                    throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
            } else {
                m_printer.newPage();
            }
            // At 1200 dpi this is about 47.24 dots per mm.
            const double dotsPerMm = m_printer.resolution() / 25.4;
            // Full-page printing: the painter's origin is the paper's corner.
            paintPage(m_painter, page, dotsPerMm, QPointF(), &m_fonts);
        }
    }
    void endDocument() override
    {
        if (m_painter.isActive()) m_painter.end();
    }

private:
    QPrinter &m_printer;
    std::function<void(int)> &m_onPrintPage;
    QPainter m_painter;
    FontCache m_fonts;
    int m_from = 0;
    int m_to = 0;
    int m_copies = 1;
};
} // namespace

PrinterDevice::PrinterDevice(const ReportLayout &report, QWidget *parent)
    : m_parent(parent),
      m_showDialog(report.output.showPrintDialog),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    const PageSetup &ps = report.pageSetup;
    m_printer->setDocName(ps.documentName);
    m_printer->setFullPage(true);
    m_printer->setPageLayout(QPageLayout(pageSizeOf(ps.pageWidth(), ps.pageHeight()),
                                         orientationOf(ps.pageWidth(), ps.pageHeight()), QMarginsF(0, 0, 0, 0)));
}

PrinterDevice::~PrinterDevice() = default;

bool PrinterDevice::setUp()
{
    // False means the dialog was declined, and nothing has been generated or painted yet.
    if (m_showDialog && !ui::DialogService::instance().print(*m_printer, m_parent)) return false;
    return true;
}

bool PrinterDevice::print(const ReportLayout &report)
{
    if (!setUp()) return false;
    PrinterSink sink(*m_printer, onPrintPage);
    ReportEngine(report).generate(sink);
    return true;
}

bool PrinterDevice::print(const ReportDocument &document)
{
    if (!setUp()) return false;
    PrinterSink sink(*m_printer, onPrintPage);
    for (int i = 0; i < document.pageCount(); ++i) sink.print(document.pageAt(i));
    sink.endDocument();
    return true;
}

} // namespace korva::reporting
