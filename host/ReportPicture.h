#pragma once
#include "ReportRun.h"

namespace korva::host {

// The report window's side of `korva-host report --screenshot`, in
// korva-host-window: the library started with its windows, the window shown
// with the run's filters and saved as a picture, and the watch that shuts any
// other window the run would wait on.
class ReportPicture : public ReportWindow {
public:
    void start(db::Connection &connection) override;
    void takePicture(const report::PalletFilterValues &filters, const QString &file) override;
    void end() override;
};

} // namespace korva::host
