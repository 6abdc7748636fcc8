// ReportLayout::print: the report sent to the device its output settings name.
#include "core/Exceptions.h"
#include "reporting/Devices.h"
#include "reporting/PageViewer.h"
#include "reporting/PrinterDevice.h"

namespace korva::reporting {

bool ReportLayout::print(QWidget *parent) const
{
    switch (output.deviceType) {
    case DeviceType::Printer: return PrinterDevice(*this, parent).print(*this);
    case DeviceType::PdfFile: PdfDevice::generate(*this, output.outputFileName); return true;
    case DeviceType::Screen: previewReport(*this, parent); return true;
    }
    return false;
}

} // namespace korva::reporting
