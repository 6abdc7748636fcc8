#pragma once
// A PDF file written page by page as the report is generated: texts go out as
// glyphs of embedded font subsets (so readers can extract them), lines and
// rectangles as vector paths, pictures as image objects embedded once. The file is written to a
// temporary file beside the target and renamed over it when the document is
// complete: a failed or abandoned document leaves no file behind.
#include "reporting/ReportDocument.h"
#include <QString>
#include <memory>

namespace korva::reporting {

class PdfWriter {
public:
    // Raises korva::Exception when the file cannot be created.
    PdfWriter(const QString &fileName, const QString &title);
    ~PdfWriter(); // without finish(): discards the file
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    void addPage(const Page &page);
    // The pages' objects are deflated and written on a thread of their own
    // while the caller makes the next page; the file is the same.
    void writePagesInBackground();
    // A bookmark: opens its page with its place at the top of the window.
    // Entries come in reading order; a deeper level nests under the last
    // entry above it. An entry for a page not written by finish() is dropped.
    void addOutlineEntry(const OutlineEntry &entry);
    // The document information; an empty title keeps the one given above.
    void setInfo(const DocumentInfo &info);
    // Completes the file and puts it in place; raises korva::Exception when
    // it cannot be written.
    void finish();
    int pageCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace korva::reporting
