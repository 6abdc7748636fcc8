#pragma once
// Placeholder until the listings land: the two layouts with their names.
#include "reporting/DataPipeline.h"
#include "reporting/ReportLayout.h"
#include <QImage>
#include <functional>

namespace korva::report {

class PalletReportLayouts {
public:
    explicit PalletReportLayouts(reporting::DataPipeline &pipeline)
    {
        ppRelatorioAna.name = QStringLiteral("ppRelatorioAna");
        ppRelatorioSint.name = QStringLiteral("ppRelatorioSint");
        for (reporting::ReportLayout *r : {&ppRelatorioAna, &ppRelatorioSint}) {
            r->setDataPipeline(&pipeline);
            r->detail().height = 4;
            r->detail().addDataText(QStringLiteral("id"), QStringLiteral("ID_PALLET"), 0, 0, 20);
        }
        ppRelatorioAna.pageHeader().addLabel(QStringLiteral("ppLabel23"), QStringLiteral("Data de Produção:"), 100, 0);
        ppRelatorioSint.pageHeader().addLabel(QStringLiteral("ppLabel40"), QStringLiteral("Data de Produção:"), 100, 0);
        ppRelatorioAna.pageHeader().height = 10;
        ppRelatorioSint.pageHeader().height = 10;
    }
    reporting::ReportLayout ppRelatorioAna;
    reporting::ReportLayout ppRelatorioSint;
    std::function<bool()> chamberTicked, palletTicked, productTicked;
    std::function<QImage()> companyLogo;
    void setPackingDateShown(bool) {}
};

} // namespace korva::report
