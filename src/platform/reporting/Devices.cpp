#include "reporting/Devices.h"
#include "core/Exceptions.h"
#include "reporting/PdfWriter.h"
#include "reporting/ReportEngine.h"
#include <thread>

namespace korva::reporting {

// ---------------------------------------------------------------- Screen

void ScreenDevice::beginDocument(const ReportLayout &report)
{
    document.beginDocument(report);
}

void ScreenDevice::addPage(Page &&page)
{
    const int number = page.number;
    document.addPage(std::move(page));
    if (onPage) onPage(number);
}

// ---------------------------------------------------------------- PDF

PdfDevice::PdfDevice(QString fileName)
    : m_fileName(std::move(fileName)), m_background(std::thread::hardware_concurrency() > 1)
{}

PdfDevice::~PdfDevice() = default;

void PdfDevice::beginDocument(const ReportLayout &report)
{
    m_writer = std::make_unique<PdfWriter>(m_fileName, report.pageSetup.documentName);
    if (m_background) m_writer->writePagesInBackground();
    m_pages = 0;
    m_outline = report.output.pdfOutline;
}

void PdfDevice::addOutlineEntry(const OutlineEntry &entry)
{
    if (m_writer && m_outline) m_writer->addOutlineEntry(entry);
}

void PdfDevice::setDocumentInfo(const DocumentInfo &info)
{
    if (m_writer) m_writer->setInfo(info);
}

void PdfDevice::addPage(Page &&page)
{
    m_writer->addPage(page);
    ++m_pages;
}

void PdfDevice::endDocument()
{
    if (!m_writer) return;
    m_writer->finish();
    m_writer.reset();
}

void PdfDevice::abortDocument()
{
    m_writer.reset();
}

void PdfDevice::generate(const ReportLayout &report, const QString &fileName)
{
    PdfDevice device(fileName);
    ReportEngine(report).generate(device);
}

void PdfDevice::write(const ReportDocument &document, const QString &fileName)
{
    PdfWriter writer(fileName, document.documentName);
    for (int i = 0; i < document.pageCount(); ++i) writer.addPage(document.pageAt(i));
    for (const OutlineEntry &e : document.outline) writer.addOutlineEntry(e);
    writer.setInfo(document.info);
    writer.finish();
}

} // namespace korva::reporting
