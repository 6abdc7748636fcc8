#pragma once
#include "reporting/ReportDocument.h"
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace korva::reporting {

// Prints on a QPrinter set up from the report's page setup. When the report
// asks for it the print dialog comes first, through the dialog service; a
// cancelled dialog prints nothing and says nothing.
class PrinterDevice {
public:
    explicit PrinterDevice(const ReportLayout &report, QWidget *parent = nullptr);
    ~PrinterDevice();

    QPrinter &printer() { return *m_printer; }
    // Generates the report straight to the printer; false when cancelled.
    bool print(const ReportLayout &report);
    // Prints pages already generated; false when cancelled.
    bool print(const ReportDocument &document);

    // Called before each page is printed, with its number.
    std::function<void(int pageNumber)> onPrintPage;

private:
    bool setUp();
    QWidget *m_parent;
    bool m_showDialog;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace korva::reporting
