#pragma once
// Output devices: each draws generated pages somewhere. The printer, which
// needs Qt PrintSupport, has its own (reporting/PrinterDevice.h).
#include "reporting/PackedDocument.h"
#include "reporting/PagePainter.h"
#include "reporting/ReportDocument.h"
#include <QString>
#include <functional>
#include <memory>

namespace korva::reporting {

class PdfWriter;

// Keeps the pages for the page viewer, packed, telling it the number of each
// one as it comes (the page itself is read back when it is wanted).
class ScreenDevice : public PageSink {
public:
    PackedDocument document;
    std::function<void(int pageNumber)> onPage;

    void beginDocument(const ReportLayout &report) override;
    void addPage(Page &&page) override;
    void addOutlineEntry(const OutlineEntry &entry) override { document.addOutlineEntry(entry); }
    void setDocumentInfo(const DocumentInfo &info) override { document.setDocumentInfo(info); }
};

// Writes the pages into a PDF file as they come (PdfWriter): texts stay
// text, the faces are embedded. The file appears, whole, when the document
// ends; a generation that fails leaves none. Raises korva::Exception when the
// file cannot be written.
class PdfDevice : public PageSink {
public:
    explicit PdfDevice(QString fileName);
    ~PdfDevice() override;

    void beginDocument(const ReportLayout &report) override;
    void addPage(Page &&page) override;
    void addOutlineEntry(const OutlineEntry &entry) override;
    void setDocumentInfo(const DocumentInfo &info) override;
    void endDocument() override;
    void abortDocument() override; // discards the file being written

    int pagesWritten() const { return m_pages; }
    // Whether the pages are written on a thread of their own while the next
    // ones are made (the file is the same either way); on when the machine
    // has more than one core.
    void setWritesInBackground(bool on) { m_background = on; }
    // Generates the report into a PDF file.
    static void generate(const ReportLayout &report, const QString &fileName);
    // Writes a document already generated, with its outline and information.
    static void write(const ReportDocument &document, const QString &fileName);

private:
    QString m_fileName;
    std::unique_ptr<PdfWriter> m_writer;
    int m_pages = 0;
    bool m_outline = true;
    bool m_background;
};

} // namespace korva::reporting
