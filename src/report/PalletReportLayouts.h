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
// window's pipeline pp_Relatorio; a run sets the captions of the date labels
// (ppLabel23, ppLabel40) by name and the packing-date option, and supplies
// what the rules read. What a run sets reaches each generation through its
// RunSetup: the listings stay as built.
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

    // The caption the named label prints in the runs to come, on either
    // listing; the label's own text until one is set.
    void setCaption(const QString &labelName, const QString &caption);
    QString caption(const reporting::Label &label) const;
    // The packing-date option for the runs to come, on both layouts: the
    // packing-date column and heading shown or hidden, and the analytic
    // traceability column at its design place or moved left into the room the
    // hidden column leaves. Shown until set otherwise.
    void setPackingDateShown(bool shown) { m_packingDateShown = shown; }
    // Both listings' output as built: to the screen, a print asking for its
    // printer. Whoever prints or previews a listing starts from these, as an
    // export of it (ReportExporter::exportar_pdf) leaves its own behind.
    void resetOutputs();

    // The listing's detail columns that print with the options set, in the
    // layout's order, each under its column heading and named as the report
    // query names the field: what an export of the listing's rows takes.
    QList<TColunaExportacao> colunasDetalhe(const reporting::ReportLayout &report) const;

    // Writes the listing as a spreadsheet that keeps its groups: the group
    // headings, the detail columns, the subtotals and grand totals the PDF
    // prints, as SUBTOTAL formulas (reporting::SheetDevice).
    void writeGroupedSheet(const reporting::ReportLayout &report, const QString &fileName);

    // A column: its heading in the page header and its value on the detail line.
    struct DetailColumn {
        reporting::Label *heading;
        reporting::DataText *value;
    };

    // Before-print handlers, bound to the layouts and footers of their names.
    // The listings' own: the captions and the packing-date option set, the
    // logo and the file's description, for the run.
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
    // What the options set change in the listing, for the run.
    void setUpRun(const reporting::ReportLayout &listing, reporting::RunSetup &run) const;
    // Whether the element prints with the options set.
    bool prints(const reporting::Element &element) const;

    reporting::DataPipeline &m_pipeline;
    std::vector<DetailColumn> m_detailColumns; // of both listings
    std::map<QString, QString> m_captions;     // by label name, upper-cased
    bool m_packingDateShown = true;
    // The logos fetched, by element; none when the fetch failed.
    std::map<const reporting::Image *, std::optional<QImage>> m_logos;
};

} // namespace korva::report
