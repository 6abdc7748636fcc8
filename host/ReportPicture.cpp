#include "ReportPicture.h"
#include "ReportHost.h"
#include "library/Library.h"
#include "report/PalletFilterPanel.h"
#include "report/U_RPalletProducao.h"
#include "ui/Unattended.h"
#include <QCoreApplication>

namespace korva::host {

void ReportPicture::start(db::Connection &connection)
{
    library::Startup();
    library::DBSync(&connection);
}

// A picture of the report window with the filters set, as a person would see it.
void ReportPicture::takePicture(const report::PalletFilterValues &filters, const QString &file)
{
    library::Ex_F_RPalletProducao(false);
    report::TF_RPalletProducao &form = *library::F_RPalletProducao;
    ui::UnattendedWatch::instance().watchWindows(&form);
    form.panel().show(filters);
    QCoreApplication::processEvents();
    if (const QString error = savePicture(form, file); !error.isEmpty()) throw CommandError::failed(error);
}

void ReportPicture::end()
{
    ui::UnattendedWatch::instance().stopWatching();
    library::LibExit();
}

} // namespace korva::host
