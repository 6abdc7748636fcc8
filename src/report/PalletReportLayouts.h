#pragma once
#include "print/ReportExports.h"
#include "reporting/DataPipeline.h"
#include "reporting/ReportLayout.h"
#include <QImage>
#include <QList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace korva::report {

// The two listings of the production pallet report and their print-time
// rules: ppRelatorioAna, one line per box, and ppRelatorioSint, one line per
// pallet, product and sales order. Both read the report query through the
// window's pipeline pp_Relatorio; the window sets the captions of the date
// labels (ppLabel23, ppLabel40) by name and supplies what the rules read.
class PalletReportLayouts {
public:
    explicit PalletReportLayouts(reporting::DataPipeline &pp_Relatorio);
    PalletReportLayouts(const PalletReportLayouts &) = delete;
    PalletReportLayouts &operator=(const PalletReportLayouts &) = delete;

    reporting::ReportLayout ppRelatorioAna;
    reporting::ReportLayout ppRelatorioSint;

    // The line under the header of a listing that found nothing.
    static QString nothingFound()
    {
        return QStringLiteral("Nenhum registro foi encontrado para os filtros informados.");
    }

    // The filter check boxes the footers follow (cbCamara, cbPallet,
    // cbProduto); unset reads as unticked.
    std::function<bool()> chamberTicked, palletTicked, productTicked;
    // The current company's logo, a null image when it has none; may throw.
    // Defaults to BuscaLogotipoEmpresa.
    std::function<QImage()> companyLogo;

    // The packing-date option, on both layouts: the packing-date column and
    // heading shown or hidden, and the analytic traceability column at its
    // design place or moved left into the room the hidden column leaves.
    void setPackingDateShown(bool shown);
    // Both listings' output as built: to the screen, a print asking for its
    // printer. A run that wrote a file leaves its own settings behind; the
    // next run starts from these.
    void resetOutputs();

    // The listing's detail columns that print with the current options, in the
    // layout's order, each under its column heading and named as the report
    // query names the field: what an export of the listing's rows takes.
    QList<TColunaExportacao> colunasDetalhe(const reporting::ReportLayout &report) const;

    // Writes the listing as a spreadsheet that keeps its groups: the group
    // headings, the detail columns, the subtotals and grand totals the PDF
    // prints, as SUBTOTAL formulas (reporting::SheetDevice).
    void writeGroupedSheet(reporting::ReportLayout &report, const QString &fileName);

    // A column: its heading in the page header and its value on the detail line.
    struct DetailColumn {
        reporting::Label *heading;
        reporting::DataText *value;
    };

    // Before-print handlers, bound to the layouts and footers of their names.
    // The listings' own: the logo and the file's description, for the run.
    void ppRelatorioAnaBeforePrint(const reporting::ReportLayout &Sender, reporting::RunSetup &run);
    void ppRelatorioSintBeforePrint(const reporting::ReportLayout &Sender, reporting::RunSetup &run);
    // The footers': whether the footer prints for the current record.
    bool ppRodapeCamaraAnaBeforePrint(const reporting::Band &Sender);
    bool ppRodapePalletAnaBeforePrint(const reporting::Band &Sender);
    bool ppRodapeProdutoAnaBeforePrint(const reporting::Band &Sender);
    bool ppRodapeCamaraSintBeforePrint(const reporting::Band &Sender);
    bool ppRodapePalletSintBeforePrint(const reporting::Band &Sender);

    // Left edge of the traceability column with and without the packing date.
    static constexpr double kRastreabilidadeLeft = 54.24;
    static constexpr double kRastreabilidadeLeftSemEmbalagem = 40.64;

private:
    void buildAnalitico();
    void buildSintetico();
    // The logo for the run, fetched once for the life of the layouts.
    void loadLogo(const reporting::Image *logo, reporting::RunSetup &run);

    reporting::DataPipeline &m_pipeline;
    std::vector<DetailColumn> m_detailColumns; // of both listings
    // The logos fetched, by element; none when the fetch failed.
    std::map<const reporting::Image *, std::optional<QImage>> m_logos;
};

} // namespace korva::report
