/*
 * Builds the report's two printable listings, a detailed and a summarised one, over one data
 * pipeline, and adapts them to each run. The constructor builds both once, recording every detail
 * column in a list that the exports read later. Captions and the packing-date option are stored
 * beforehand; when a generation begins, the before-print handlers copy them into its RunSetup and
 * then add the logo and the document information, so the designed layouts stay as built. The
 * spreadsheet and CSV columns come from the same stored settings, which keeps files and pages in
 * agreement. Footer rules ask the tick callbacks while the pages print.
 */
#include "report/PalletReportLayouts.h"
#include "core/Convert.h"
#include "reporting/ReportEngine.h"
#include "reporting/SheetDevice.h"
#include "reporting/TextMetrics.h"
#include "session/U_Library.h"
#include <algorithm>
#include <utility>

using namespace korva::reporting;

namespace korva::report {

namespace {

// Thousands grouped and three decimals, with a second section for negatives. addTotal compares its
// format with this constant to tell a weight from a count, so a weight total given another format
// would get a box sized for counts.
const QString kWeightFormat = QStringLiteral("#,0.000;-#,0.000");
const QString kCountFormat = QStringLiteral("0;-0");
const QColor kCodeGrey(215, 215, 215);
const QColor kChamberGrey(238, 238, 238);

// Room between a right-aligned caption and the value it names.
constexpr double kCaptionGap = 1.0;

// The output settings both listings start with. setUpPage and resetOutputs share this function, so
// a reset gives back exactly what was built.
OutputSettings builtOutput()
{
    OutputSettings o;
    o.deviceType = DeviceType::Screen;
    o.showPrintDialog = true;
    o.allowPrintToFile = true;
    return o;
}

// Reads the page setup, so it is only meaningful after setUpPage has set the paper size and
// margins of the layout.
double fullWidth(const ReportLayout &r)
{
    return r.pageSetup.printableWidth();
}

// Must run before the other helpers, which measure the page through fullWidth. The name has to
// begin with the eleven characters "ppRelatorio": mid(11) cuts them off to get the suffix, so
// "ppRelatorioSint" gives "ppNadaEncontradoSint" and "ppLabelNadaEncontradoSint". A shorter prefix
// would spoil the names of the no-data band and its label.
void setUpPage(ReportLayout &r, const QString &name, DataPipeline &pipeline)
{
    r.name = name;
    r.setDataPipeline(&pipeline);
    r.pageSetup.orientation = Orientation::Portrait;
    r.pageSetup.paperWidth = 210.079;
    r.pageSetup.paperHeight = 296.863;
    r.pageSetup.marginTop = 6.35;
    r.pageSetup.marginLeft = 6.35;
    r.pageSetup.marginRight = 6.35;
    r.pageSetup.marginBottom = 8.89;
    r.pageSetup.documentName = QStringLiteral("Report");
    r.output = builtOutput();
    // An empty result still shows its header, a line saying that nothing
    // was found, and totals of zero.
    r.noDataBehavior = NoDataBehavior::BlankReport;
    Band &nothing = r.noData();
    nothing.name = QStringLiteral("ppNadaEncontrado") + name.mid(11); // ppRelatorioAna -> Ana
    nothing.height = 10.0;
    nothing.addLabel(QStringLiteral("ppLabelNadaEncontrado") + name.mid(11), PalletReportLayouts::nothingFound(), 0,
                     3.0, Font::arial(9, false, true));
}

// A caption whose right edge stands just before `valueLeft`; the box takes the
// width of the text, so a caption changed at run time keeps its right edge.
Label &captionBefore(Band &band, const QString &name, const QString &text, double valueLeft, double top,
                     const Font &font)
{
    // The box is at most 70 wide and never starts left of 0. For a value at 130 the right edge is
    // 129 and the box starts at 59; for a value at 67 the right edge is 66, the width is cut to 66
    // and the box starts at 0.
    const double right = valueLeft - kCaptionGap;
    const double width = std::min(right, 70.0);
    Label &l = band.addLabel(name, text, right - width, top, font, Alignment::Right, width);
    l.autoSize = true;
    return l;
}

// Names a band, sets its height and the rule that decides, as it is about to
// print, whether it does.
Band &nameBand(Band &band, const QString &name, double height, Band::BeforePrint rule = {})
{
    band.name = name;
    band.height = height;
    band.beforePrint = std::move(rule);
    return band;
}

// The largest totals a plant reaches: a cold store of a million tonnes and
// a hundred million boxes.
constexpr double kLargestWeightTotal = 999999999.999;
// Like the weight limit, this only reserves room in addTotal; it does not cap or alter a sum.
constexpr double kLargestCountTotal = 99999999;

// A caption and the running sum of a field beside it. The sum's box ends at
// left + width and reaches as far left as the largest total needs, printed
// whole at its size; the caption stands before it.
RunningSum &addTotal(Band &band, const QString &suffix, const QString &caption, const QString &field, Group *resetGroup,
                     double left, double width, double top, const QString &format)
{
    const Font bold = Font::arial(8, true);
    const double largest = format == kWeightFormat ? kLargestWeightTotal : kLargestCountTotal;
    // Measured with the format the sum will use. An empty format has no pattern to apply, so the
    // plain number text is measured instead.
    const QString widest = format.isEmpty() ? floatToStr(largest) : formatFloat(format, largest);
    const double needed = TextMetrics().width(drawFont(bold), widest);
    // The right edge is fixed before the width may grow, so a wider box extends to the left only.
    // With left 125.942 and width 10.583 the edge is 136.525; if the largest total needed 14, the
    // box would start at 122.525 and still end at 136.525.
    const double right = left + width;
    width = std::max(width, needed + kCaptionGap / 2);
    left = right - width;
    // Takes the adjusted left, so the caption moves away when the box grows and the two do not
    // overlap. A null resetGroup, as the summaries pass, leaves the sum running over the whole
    // report.
    captionBefore(band, QStringLiteral("ppLabel") + suffix, caption, left, top, bold);
    return band.addRunningSum(QStringLiteral("ppDBCalc") + suffix, field, resetGroup, left, top, width, bold,
                              Alignment::Right, format);
}

// Where the two page headers differ.
struct HeaderGeometry {
    // Appended to nearly every element name, which keeps the names of the two listings apart.
    QString suffix; // "Ana" or "Sint"
    QString logoName;
    QString dateLabelName; // the date caption the window sets
    double height;
    double leftValue, rightValue;
    // The positions are by index, in the order of the filter calls in addPageHeader. Swapping two
    // entries puts a filter on another's line without any error.
    double left[6];         // Empresa, Ordem de Produção, Produto, Linhas Produto, Mix Produto, Destino
    double rightCaption[5]; // Endereço Almoxarifado, date, Data de Alocação, Data Abate, Pallet
    double rightText[5];
    double codeText; // top of "RPL07"
    double headingsLine, bottomLine;
};

// Logo, title, the filter lines with the report code and the lines around
// the column headings (which each layout adds).
Band &addPageHeader(ReportLayout &r, const HeaderGeometry &g)
{
    // Needs the page setup in place, since the rules across the page and the width of the
    // right-hand values come from it.
    const double full = fullWidth(r);
    Band &h = nameBand(r.pageHeader(), QStringLiteral("ppCabecalho") + g.suffix, g.height);

    // The before-print handler of each listing finds the logo by this name, so the name given in
    // the geometry and the one in the handler must match.
    Image &logo = h.add<Image>(g.logoName);
    logo.setBounds(0, 1.323, 41.54, 18.521);
    logo.stretch = logo.keepAspect = logo.center = true;

    h.addLabel(QStringLiteral("ppTitulo") + g.suffix, QStringLiteral("Relação de Pallets e Produção"), 119.327, 11.377,
               Font::arial(14, true), Alignment::Right, 76.729);
    h.addLine(QStringLiteral("ppLinhaTitulo") + g.suffix, 0, 19.844, full);

    const Font caption = Font::arial(8, false, true);
    const Font value = Font::arial(8);
    // Adds a caption and then its value, and filtersInWords depends on both habits: it pairs each
    // value with the label added last before it, and it knows a filter value by the
    // "ppDBTextFiltro" prefix. A filter added in another order or under another prefix would be
    // missing from, or wrongly captioned in, the PDF subject. An empty captionName derives the
    // caption's name from the filter.
    auto filter = [&](const QString &name, const QString &captionName, const QString &text, const QString &field,
                      double valueLeft, double captionTop, double valueTop, double valueWidth) {
        captionBefore(h, captionName.isEmpty() ? QStringLiteral("ppLabelFiltro") + name + g.suffix : captionName, text,
                      valueLeft, captionTop, caption);
        h.addDataText(QStringLiteral("ppDBTextFiltro") + name + g.suffix, field, valueLeft, valueTop, valueWidth,
                      value);
    };
    // The left values end before the right column's captions begin.
    const double leftWidth = 96.0;
    // The right-hand values take what is left of the page after their own starting point.
    const double rightWidth = full - g.rightValue;
    filter(QStringLiteral("Empresa"), {}, QStringLiteral("Empresa:"), QStringLiteral("P_EMPRESA"), g.leftValue,
           g.left[0], g.left[0], leftWidth);
    filter(QStringLiteral("OrdemProducao"), {}, QStringLiteral("Ordem de Produção:"),
           QStringLiteral("P_ORDEM_PRODUCAO"), g.leftValue, g.left[1], g.left[1], leftWidth);
    filter(QStringLiteral("Produto"), {}, QStringLiteral("Produto:"), QStringLiteral("P_PRODUTO"), g.leftValue,
           g.left[2], g.left[2], leftWidth);
    filter(QStringLiteral("LinhasProduto"), {}, QStringLiteral("Linhas Produto:"),
           QStringLiteral("P_VALIDA_PALLETIZACAO"), g.leftValue, g.left[3], g.left[3], leftWidth);
    filter(QStringLiteral("Mix"), {}, QStringLiteral("Mix Produto:"), QStringLiteral("P_MIX"), g.leftValue, g.left[4],
           g.left[4], leftWidth);
    filter(QStringLiteral("Destino"), {}, QStringLiteral("Destino:"), QStringLiteral("P_DESTINO"), g.leftValue,
           g.left[5], g.left[5], leftWidth);

    filter(QStringLiteral("Endereco"), {}, QStringLiteral("Endereço Almoxarifado:"),
           QStringLiteral("P_ID_ENDERECO_ALMOXARIFADO"), g.rightValue, g.rightCaption[0], g.rightText[0], rightWidth);
    // The one caption with a name of its own, because setCaption replaces its text by that name:
    // ppLabel23 on the analytic listing and ppLabel40 on the synthetic one. The text given here
    // shows when no caption has been set.
    filter(QStringLiteral("DataProducao"), g.dateLabelName, QStringLiteral("Data de Produção:"),
           QStringLiteral("P_DATA_PRODUCAO"), g.rightValue, g.rightCaption[1], g.rightText[1], rightWidth);
    filter(QStringLiteral("DataAlocacao"), {}, QStringLiteral("Data de Alocação:"), QStringLiteral("P_DATA_ALOCACAO"),
           g.rightValue, g.rightCaption[2], g.rightText[2], rightWidth);
    filter(QStringLiteral("DataAbate"), {}, QStringLiteral("Data Abate:"), QStringLiteral("P_DATA_ABATE"), g.rightValue,
           g.rightCaption[3], g.rightText[3], rightWidth);
    filter(QStringLiteral("Pallet"), {}, QStringLiteral("Pallet:"), QStringLiteral("P_PALLET"), g.rightValue,
           g.rightCaption[4], g.rightText[4], rightWidth);

    h.addShape(QStringLiteral("ppShapeCodigo") + g.suffix, 183.092, 42.333, 14.552, 5.027, kCodeGrey, false);
    h.addLabel(QStringLiteral("ppLabelCodigo") + g.suffix, QStringLiteral("RPL07"), 183.092, g.codeText,
               Font::arial(10, true), Alignment::Center, 14.552);

    // The column headings must fit between these two lines. On the analytic listing they stand at
    // 48.419, between 47.361 and 51.858; on the synthetic one at 47.625, between 47.096 and
    // 51.594. Moving a line means moving headingTop in the matching build method.
    h.addLine(QStringLiteral("ppLinhaColunas") + g.suffix, 0, g.headingsLine, full);
    h.addLine(QStringLiteral("ppLinhaCabecalho") + g.suffix, 0, g.bottomLine, full);
    return h;
}

// A column: its heading in the page header and its value on the detail line.
struct Column {
    QString headingName;
    QString heading;
    double headingLeft;
    Alignment headingAlignment;
    double headingWidth; // 0: the heading grows with its text
    QString textName;
    QString field;
    double left;
    double width; // 0: the value grows with its text
    Alignment alignment;
    QString format;
};

// Returns pointers to the heading and the value it has just added. They stay in m_detailColumns,
// so the bands must keep these elements for as long as the layouts are used.
PalletReportLayouts::DetailColumn addColumn(Band &header, double headingTop, const Font &headingFont, Band &detail,
                                            const Font &font, const Column &c)
{
    Label &heading = header.addLabel(c.headingName, c.heading, c.headingLeft, headingTop, headingFont,
                                     c.headingAlignment, c.headingWidth);
    DataText &d = detail.addDataText(c.textName, c.field, c.left, 0, c.width, font, c.alignment, c.format);
    // A width of 0 stands for "as wide as the text", so it turns automatic sizing on; a positive
    // width keeps the column fixed.
    d.autoSize = c.width <= 0;
    return {&heading, &d};
}

// "TAVREL Software", the user, the moment of printing and the page number.
void addPageFooter(ReportLayout &r, const QString &suffix)
{
    Band &f = nameBand(r.pageFooter(), QStringLiteral("ppRodapePagina") + suffix, 5.027);
    f.addLine(QStringLiteral("ppLinhaRodape") + suffix, 0, 0, fullWidth(r));
    const Font font = Font::arial(9);
    const double top = 0.529;
    f.addLabel(QStringLiteral("ppLabelSoftware") + suffix, QStringLiteral("TAVREL Software"), 0, top, font);
    captionBefore(f, QStringLiteral("ppLabelUsuario") + suffix, QStringLiteral("Usuário:"), 67.0, top, font);
    f.addDataText(QStringLiteral("ppDBTextUsuario") + suffix, QStringLiteral("P_USUARIO"), 67.0, top, 40.0, font);
    captionBefore(f, QStringLiteral("ppLabelEmissao") + suffix, QStringLiteral("Emissão:"), 130.0, top, font);
    f.addSystemVariable(QStringLiteral("ppSystemEmissao") + suffix, SystemVariable::Variable::DateTime, 130.0, top,
                        30.0, font)
        .displayFormat = QStringLiteral("dd/mm/yyyy hh:mm");
    captionBefore(f, QStringLiteral("ppLabelPagina") + suffix, QStringLiteral("Página:"), 183.0, top, font);
    // The page number gets the room from 183 to the right edge, so it follows a change of paper or
    // margins by itself.
    f.addSystemVariable(QStringLiteral("ppSystemPagina") + suffix, SystemVariable::Variable::PageNumber, 183.0, top,
                        fullWidth(r) - 183.0, font);
}

// A group footer whose totals stand under a line over their part of the page.
Band &totalsFooter(Group &group, const QString &name, double height, double lineLeft, double lineWidth,
                   Band::BeforePrint rule = {})
{
    Band &f = nameBand(group.footer(), name, height, std::move(rule));
    // mid(2) drops the "pp" so that the prefix is not repeated: ppRodapePalletAna gives the line
    // ppLinhaRodapePalletAna.
    f.addLine(QStringLiteral("ppLinha") + name.mid(2), lineLeft, 0, lineWidth);
    return f;
}

// Every group of the listings stays together on a page where it fits.
Group &addKeptGroup(ReportLayout &r, const QString &name, const QString &breakField)
{
    Group &g = r.addGroup(name, breakField);
    g.keepTogether = true;
    return g;
}

// A chamber or an address that runs onto the next page has its heading
// printed again at the top of that page, saying that it continues.
void continuesOnNewPages(Group &group, Band &header, const QString &name, double top)
{
    // Needs a header band with content of its own, since the label added here only marks the
    // repeated copies of that header.
    group.reprintHeaderOnNewPage = true;
    header
        .addLabel(name, QStringLiteral("(continuação)"), 150.0, top, Font::arial(8, false, true), Alignment::Right,
                  45.0)
        .continuationOnly = true;
}

// The listing's bookmarks: each chamber (its description names it as one),
// the addresses in it and, where given, the pallets in each address.
void bookmarks(Group &chamber, Group &address, Group *pallet)
{
    // Takes no outlineTitle, unlike the other levels, because the description already reads as a
    // title by itself.
    chamber.outlineField = QStringLiteral("DESCRICAO_CAMARA");
    address.outlineField = QStringLiteral("DESCRICAO");
    address.outlineTitle = QStringLiteral("Endereço %1");
    // The synthetic listing passes null, so its bookmarks end at the address.
    if (!pallet) return;
    pallet->outlineField = QStringLiteral("ID_PALLET");
    pallet->outlineTitle = QStringLiteral("Pallet %1");
}

// The run's filters as the page header shows them, "Caption value", one
// after the other; the captions whose value is empty are left out.
QString filtersInWords(const ReportLayout &r, DataPipeline &pipeline, const RunSetup &run)
{
    QStringList words;
    // The last label met and not yet used. The page title is met first but is replaced by the
    // first filter's caption before any value comes.
    const Label *caption = nullptr;
    for (const auto &e : r.pageHeaderBand()->elements()) {
        if (e->kind() == ElementKind::Label) caption = static_cast<const Label *>(e);
        // Passes over lines, shapes and labels, and also any data text that has no waiting caption
        // or is not a filter value.
        if (e->kind() != ElementKind::DataText || !caption || !e->name.startsWith(u"ppDBTextFiltro")) continue;
        const QString field = static_cast<const DataText &>(*e).fieldName;
        // The filter texts are fields of the report's own query, so the first record carries them.
        // With no records they come from the values kept for an empty result, and the subject is
        // still filled in.
        const Variant v = pipeline.recordCount() > 0 ? pipeline.valueAt(0, field) : pipeline.valueWhenEmpty(field);
        const QString value = v.isNullOrEmpty() ? QString() : v.toString().trimmed();
        // The caption is taken from the run rather than the layout, so a date caption replaced for
        // this run also appears here. This is why setUpRun has to come before describeRun.
        if (!value.isEmpty()) words << run.text(*caption) + QLatin1Char(' ') + value;
        // Cleared even when the value was empty, so that a caption is never joined to a later
        // value.
        caption = nullptr;
    }
    return words.join(QStringLiteral("; "));
}

// What the PDF file says of itself: the title, the user and the filters.
void describeRun(const ReportLayout &r, DataPipeline &pipeline, RunSetup &run)
{
    DocumentInfo &info = run.info;
    info.title = QStringLiteral("Relação de Pallets e Produção");
    const QString user = QStringLiteral("P_USUARIO");
    // Same choice as in filtersInWords: the first record, or the empty-result values when there is
    // none.
    const Variant v = pipeline.recordCount() > 0 ? pipeline.valueAt(0, user) : pipeline.valueWhenEmpty(user);
    info.author = v.isNullOrEmpty() ? QString() : v.toString();
    info.subject = filtersInWords(r, pipeline, run);
}

// A callback that was never set counts as not ticked, so layouts used without those callbacks
// leave out the footers that depend on them instead of failing.
bool ticked(const std::function<bool()> &box)
{
    return box && box();
}

// The packing-date column and its heading on either listing, and the
// analytic traceability column that moves into their room when they are hidden.
const char *const kPackingDateNames[] = {"ppLabelEmbalagem", "ppDBTextEmbalagem", "ppLabelEmbalagemSint",
                                         "ppDBTextEmbalagemSint"};
// These names, and the packing-date names above, are matched as text by prints and setUpRun.
// Renaming an element in a build method without changing its entry here would silently leave it
// out of the hiding or the move.
const char *const kTraceabilityNames[] = {"ppLabelRastreabilidade", "ppDBTextRastreabilidade"};

} // namespace

// The pipeline is held by reference and must outlive this object. The handlers set while building
// capture this, so the object must also stay at its address. Building fixes the order of
// m_detailColumns: the analytic columns first, then the synthetic ones.
PalletReportLayouts::PalletReportLayouts(DataPipeline &pp_Relatorio) : m_pipeline(pp_Relatorio)
{
    companyLogo = [] {
        // A company without a logo gives an empty image. The picture is copied out before the
        // pointer that owns it goes away. Nothing is fetched here: the call waits for the first
        // run that shows a logo.
        const std::unique_ptr<QImage> logo = session::BuscaLogotipoEmpresa();
        return logo ? *logo : QImage();
    };
    buildAnalitico();
    buildSintetico();
}

// The order of the steps matters: page setup, then header and detail, then the groups, then
// footers whose sums refer to those groups. Columns go in from left to right, which is also the
// order of the exported columns.
void PalletReportLayouts::buildAnalitico()
{
    ReportLayout &r = ppRelatorioAna;
    setUpPage(r, QStringLiteral("ppRelatorioAna"), m_pipeline);
    r.beforePrint = [this](const ReportLayout &s, RunSetup &run) { ppRelatorioAnaBeforePrint(s, run); };
    const double full = fullWidth(r);

    // Values follow the field order of HeaderGeometry: names, height, the left edges of both value
    // columns, the six left lines, the five right captions, the five right values, the top of the
    // report code and the two lines.
    Band &header = addPageHeader(r, {QStringLiteral("Ana"),
                                     QStringLiteral("ppLogoAnalitico"),
                                     QStringLiteral("ppLabel23"),
                                     51.858,
                                     27.252,
                                     159.015,
                                     {21.431, 25.665, 29.898, 34.131, 38.365, 42.333},
                                     {21.431, 25.665, 29.898, 34.131, 38.365},
                                     {21.431, 25.665, 29.898, 34.131, 38.365},
                                     42.598,
                                     47.361,
                                     51.858});

    Band &detail = nameBand(r.detail(), QStringLiteral("ppDetalheAna"), 3.175);
    const Font headingFont = Font::arial(7);
    const double headingTop = 48.419;
    const auto L = Alignment::Left;
    const auto R = Alignment::Right;
    // Draws the column and records it for the exports in one step, so a column added through this
    // lambda appears in the files without further work. It returns the value element for settings
    // such as the suppression of repeats.
    auto column = [&](const Column &c, const Font &f = Font::arial(7)) {
        return m_detailColumns.emplace_back(addColumn(header, headingTop, headingFont, detail, f, c)).value;
    };
    DataText *pallet =
        column({QStringLiteral("ppLabelPalletAna"), QStringLiteral("Pallet"), 0.529, L, 0,
                QStringLiteral("ppDBTextPalletAna"), QStringLiteral("ID_PALLET"), 0, 10.583, R, QString()});
    DataText *alocacao = column({QStringLiteral("ppLabelAlocacaoAna"), QStringLiteral("Alocação"), 11.377, L, 0,
                                 QStringLiteral("ppDBTextAlocacaoAna"), QStringLiteral("DATA_ALOCACAO"), 11.377, 12.965,
                                 L, QStringLiteral("dd/mm/yyyy")});
    column({QStringLiteral("ppLabelDesossaAna"), QStringLiteral("Desossa"), 25.135, L, 0,
            QStringLiteral("ppDBTextDesossaAna"), QStringLiteral("DATA_PRODUCAO"), 25.135, 12.965, L,
            QStringLiteral("dd/mm/yyyy")});
    // Hidden or shown for each run through kPackingDateNames, which lists both names used here.
    column({QStringLiteral("ppLabelEmbalagem"), QStringLiteral("Embalagem"), 38.894, L, 0,
            QStringLiteral("ppDBTextEmbalagem"), QStringLiteral("DATA_ETIQUETA"), 38.894, 14.552, L,
            QStringLiteral("dd/mm hh:mm")});
    // Designed for the case where the packing date is shown. setUpRun moves both elements into the
    // free room when it is hidden, and back to this position for a run that shows it.
    column({QStringLiteral("ppLabelRastreabilidade"), QStringLiteral("Rastreabilidade"), kRastreabilidadeLeft, L, 0,
            QStringLiteral("ppDBTextRastreabilidade"), QStringLiteral("CODIGO_RASTREABILIDADE"), kRastreabilidadeLeft,
            25.135, L, QString()});
    column({QStringLiteral("ppLabelOrdemProducaoAna"), QStringLiteral("Ordem Produção"), 80.169, L, 0,
            QStringLiteral("ppDBTextOrdemProducaoAna"), QStringLiteral("DESCRICAO_TABELA_PCP"), 80.433, 28.575, L,
            QString()});
    column({QStringLiteral("ppLabelOrdemVendaAna"), QStringLiteral("Ordem Venda"), 109.273, L, 0,
            QStringLiteral("ppDBTextOrdemVendaAna"), QStringLiteral("ID_ordem_venda"), 109.273, 15.08, R, QString()});
    column({QStringLiteral("ppLabelProdutoAna"), QStringLiteral("Produto"), 125.413, L, 0,
            QStringLiteral("ppDBTextProdutoAna"), QStringLiteral("PRODUTO"), 125.413, 32.279, L, QString()});
    column({QStringLiteral("ppLabelCaixaAna"), QStringLiteral("Caixa"), 158.221, L, 0,
            QStringLiteral("ppDBTextCaixaAna"), QStringLiteral("NUMERO_CAIXA"), 158.221, 21.696, L, QString()});
    column({QStringLiteral("ppLabelPesoAna"), QStringLiteral("Peso"), 180.183, R, 16.139,
            QStringLiteral("ppDBTextPesoAna"), QStringLiteral("PESO_LIQUIDO"), 180.183, 16.139, R, kWeightFormat},
           Font::arial(8));
    pallet->suppressRepeatedValues = true;
    alocacao->suppressRepeatedValues = true;
    // The weight prints larger than the rest of the line: the smaller texts
    // move down so that the whole line stands on one baseline.
    TextMetrics tm;
    // All values were placed at top 0, where the larger font has its baseline lower by the
    // difference of the two ascents. Texts below size 8 move down by that amount, and the weight,
    // at size 8, stays. The loop must run after the last column is added, or later columns would
    // miss the shift.
    const double shift = tm.ascent(drawFont(Font::arial(8))) - tm.ascent(drawFont(Font::arial(7)));
    for (const auto &e : detail.elements())
        if (auto *t = dynamic_cast<TextElement *>(e.get()); t && t->font.size < 8) t->top = shift;

    // Added from the widest to the narrowest: chamber, address, pallet, product. The chamber and
    // product groups break on descriptions, the other two on ids. Rows have to arrive in that same
    // order, since a value that returns after a break starts a new group with its own totals.
    Group &camara = addKeptGroup(r, QStringLiteral("ppGrupoCamaraAna"), QStringLiteral("DESCRICAO_CAMARA"));
    Group &endereco = addKeptGroup(r, QStringLiteral("ppGrupoEnderecoAna"), QStringLiteral("ID_ENDERECO_ALMOXARIFADO"));
    Group &palletGroup = addKeptGroup(r, QStringLiteral("ppGrupoPalletAna"), QStringLiteral("ID_PALLET"));
    Group &produto = addKeptGroup(r, QStringLiteral("ppGrupoProdutoAna"), QStringLiteral("DESCRICAO_PRODUTO"));
    bookmarks(camara, endereco, &palletGroup);

    const Font bold = Font::arial(8, true);
    const Font plain = Font::arial(8);

    // Chamber: a light-grey bar above and below its lines.
    Band &ch = nameBand(camara.header(), QStringLiteral("ppCabecalhoCamaraAna"), 8.467);
    ch.addShape(QStringLiteral("ppShapeCamaraAna"), 0, 1.588, full, 5.292, kChamberGrey, false);
    ch.addLabel(QStringLiteral("ppLabelCamaraAna"), QStringLiteral("Câmara:"), 1.058, 2.514, bold);
    ch.addDataText(QStringLiteral("ppDBTextCamaraAna"), QStringLiteral("DESCRICAO_CAMARA"), 14.0, 2.514, 120.0, plain);
    continuesOnNewPages(camara, ch, QStringLiteral("ppLabelContinuacaoCamaraAna"), 2.514);

    // This footer prints only for a run with the chamber filter ticked. The rule is asked as the
    // band is about to print, so it follows the filters of the current run and not those at
    // building time.
    Band &cf = nameBand(camara.footer(), QStringLiteral("ppRodapeCamaraAna"), 6.085,
                        [this](const Band &b) { return ppRodapeCamaraAnaBeforePrint(b); });
    cf.addShape(QStringLiteral("ppShapeRodapeCamaraAna"), 0, 0.397, full, 5.292, kChamberGrey, false);
    // Ends at 136.525, practically the same edge as the box totals of the pallet, the product and
    // the whole report, so the counts stand in one column.
    addTotal(cf, QStringLiteral("CaixasCamaraAna"), QStringLiteral("Total de caixas:"),
             QStringLiteral("QUANTIDADE_CAIXA"), &camara, 125.942, 10.583, 1.323, {});
    // The weight sums of all the analytic footers end at 196.056 (179.652 + 16.404 here, 179.123 +
    // 16.933 on the address), so their decimals line up.
    addTotal(cf, QStringLiteral("PesoCamaraAna"), QStringLiteral("Peso Total:"), QStringLiteral("PESO_LIQUIDO"),
             &camara, 179.652, 16.404, 1.323, kWeightFormat);

    // Address.
    Band &eh = nameBand(endereco.header(), QStringLiteral("ppCabecalhoEnderecoAna"), 5.556);
    eh.addLabel(QStringLiteral("ppLabelEnderecoAna"), QStringLiteral("Endereço:"), 1.058, 1.323, bold);
    eh.addDataText(QStringLiteral("ppDBTextEnderecoAna"), QStringLiteral("DESCRICAO"), 16.0, 1.323, 120.0, plain);
    continuesOnNewPages(endereco, eh, QStringLiteral("ppLabelContinuacaoEnderecoAna"), 1.323);

    // Shared by the address, pallet and product footers, so their lines cover the same part of the
    // page, under the totals.
    const double lineLeft = 78.317, lineWidth = 118.798;
    // Takes no rule, unlike the chamber, pallet and product footers, so the address totals do not
    // depend on which filters are ticked.
    Band &ef = totalsFooter(endereco, QStringLiteral("ppRodapeEnderecoAna"), 5.556, lineLeft, lineWidth);
    // The boxes stand further left than on the other footers: the weight's
    // long caption takes their place.
    addTotal(ef, QStringLiteral("CaixasEnderecoAna"), QStringLiteral("Total de caixas do Almoxarifado:"),
             QStringLiteral("QUANTIDADE_CAIXA"), &endereco, 122.767, 10.583, 1.058, {});
    addTotal(ef, QStringLiteral("PesoEnderecoAna"), QStringLiteral("Peso Total do Almoxarifado:"),
             QStringLiteral("PESO_LIQUIDO"), &endereco, 179.123, 16.933, 1.058, kWeightFormat);

    // Bound to the pallet tick alone. The synthetic listing has a wider rule for its pallet
    // footer.
    Band &pf = totalsFooter(palletGroup, QStringLiteral("ppRodapePalletAna"), 5.556, lineLeft, lineWidth,
                            [this](const Band &b) { return ppRodapePalletAnaBeforePrint(b); });
    addTotal(pf, QStringLiteral("CaixasPalletAna"), QStringLiteral("Total de caixas do pallet:"),
             QStringLiteral("QUANTIDADE_CAIXA"), &palletGroup, 126.207, 10.319, 1.058, kCountFormat);
    addTotal(pf, QStringLiteral("PesoPalletAna"), QStringLiteral("Peso Total do pallet:"),
             QStringLiteral("PESO_LIQUIDO"), &palletGroup, 179.652, 16.404, 1.058, kWeightFormat);

    Band &prf = totalsFooter(produto, QStringLiteral("ppRodapeProdutoAna"), 6.085, lineLeft, lineWidth,
                             [this](const Band &b) { return ppRodapeProdutoAnaBeforePrint(b); });
    addTotal(prf, QStringLiteral("CaixasProdutoAna"), QStringLiteral("Total de caixas do produto:"),
             QStringLiteral("QUANTIDADE_CAIXA"), &produto, 126.207, 10.319, 1.323, kCountFormat);
    addTotal(prf, QStringLiteral("PesoProdutoAna"), QStringLiteral("Peso Total do produto:"),
             QStringLiteral("PESO_LIQUIDO"), &produto, 179.652, 16.404, 1.323, kWeightFormat);

    // Grand totals over the whole report.
    Band &s = nameBand(r.summary(), QStringLiteral("ppSumarioAna"), 13.229);
    s.addLine(QStringLiteral("ppLinhaSumarioAna"), 0, 0.529, full);
    // No reset group, so the sum runs from the first record to the last.
    addTotal(s, QStringLiteral("CaixasGeralAna"), QStringLiteral("Total Geral de caixas:"),
             QStringLiteral("QUANTIDADE_CAIXA"), nullptr, 125.942, 10.583, 2.117, kCountFormat);
    addTotal(s, QStringLiteral("PesoGeralAna"), QStringLiteral("Peso Total Geral:"), QStringLiteral("PESO_LIQUIDO"),
             nullptr, 179.652, 16.404, 2.117, kWeightFormat);

    addPageFooter(r, QStringLiteral("Ana"));
}

// Follows the same steps as buildAnalitico but with fewer groups: there is no product group, so
// productTicked has no effect here. The chamber has no heading band; its name stands in the first
// column instead.
void PalletReportLayouts::buildSintetico()
{
    ReportLayout &r = ppRelatorioSint;
    setUpPage(r, QStringLiteral("ppRelatorioSint"), m_pipeline);
    r.beforePrint = [this](const ReportLayout &s, RunSetup &run) { ppRelatorioSintBeforePrint(s, run); };
    const double full = fullWidth(r);

    Band &header = addPageHeader(r, {QStringLiteral("Sint"),
                                     QStringLiteral("ppLogoSintetico"),
                                     QStringLiteral("ppLabel40"),
                                     53.711,
                                     28.046,
                                     159.809,
                                     {20.902, 25.135, 29.369, 33.867, 38.365, 42.333},
                                     {20.902, 24.871, 29.369, 33.602, 37.571},
                                     {20.902, 25.135, 29.369, 33.602, 37.571},
                                     42.863,
                                     47.096,
                                     51.594});

    Band &detail = nameBand(r.detail(), QStringLiteral("ppDetalheSint"), 3.44);
    const Font font = Font::arial(8);
    const double headingTop = 47.625;
    const auto L = Alignment::Left;
    const auto R = Alignment::Right;
    // Headings and values share one font here, so no baseline shift is needed as on the analytic
    // listing.
    auto column = [&](const Column &c) {
        return m_detailColumns.emplace_back(addColumn(header, headingTop, font, detail, font, c)).value;
    };
    // Kept because its repeat settings need the address group, which is only added further down.
    // Width 0 lets the chamber name take the room it needs.
    DataText *camaraText =
        column({QStringLiteral("ppLabelCamaraSint"), QStringLiteral("Câmara"), 1.058, R, 0,
                QStringLiteral("ppDBTextCamaraSint"), QStringLiteral("DESCRICAO_CAMARA"), 1.058, 0, L, QString()});
    DataText *pallet =
        column({QStringLiteral("ppLabelPalletSint"), QStringLiteral("Pallet"), 53.446, R, 0,
                QStringLiteral("ppDBTextPalletSint"), QStringLiteral("ID_PALLET"), 38.894, 21.431, R, QString()});
    // Shows a period instead of a single date, but it obeys the packing-date option all the same,
    // since kPackingDateNames lists its two names. Nothing moves into its place when it is hidden.
    column({QStringLiteral("ppLabelEmbalagemSint"), QStringLiteral("Período Desossa/Embalagem"), 64.029, L, 0,
            QStringLiteral("ppDBTextEmbalagemSint"), QStringLiteral("PERIODO_PRODUCAO"), 64.029, 34.396, L, QString()});
    column({QStringLiteral("ppLabelOrdemVendaSint"), QStringLiteral("Ordem Venda"), 103.98, L, 0,
            QStringLiteral("ppDBTextOrdemVendaSint"), QStringLiteral("ID_ordem_venda"), 103.98, 17.483, R, QString()});
    column({QStringLiteral("ppLabelProdutoSint"), QStringLiteral("Produto"), 124.354, L, 0,
            QStringLiteral("ppDBTextProdutoSint"), QStringLiteral("PRODUTO"), 124.354, 52.917, L, QString()});
    // Ends at 191.294 (179.652 + 11.642), the same edge as the totals below it (179.917 + 11.377).
    // Change both together to keep the counts in one column.
    column({QStringLiteral("ppLabelQtdeCaixasSint"), QStringLiteral("Qtde Caixas"), 174.361, R, 0,
            QStringLiteral("ppDBTextQtdeCaixasSint"), QStringLiteral("QUANTIDADE_CAIXA"), 179.652, 11.642, R,
            kCountFormat});

    Group &camara = addKeptGroup(r, QStringLiteral("ppGrupoCamaraSint"), QStringLiteral("DESCRICAO_CAMARA"));
    // Only this group gets a continued heading, because the chamber has no header band that could
    // be printed again.
    Group &endereco =
        addKeptGroup(r, QStringLiteral("ppGrupoEnderecoSint"), QStringLiteral("ID_ENDERECO_ALMOXARIFADO"));
    Group &palletGroup = addKeptGroup(r, QStringLiteral("ppGrupoPalletSint"), QStringLiteral("ID_PALLET"));
    bookmarks(camara, endereco, nullptr);

    camaraText->suppressRepeatedValues = true;
    // Repeats are blanked, but the name is printed again when the address changes, even within one
    // chamber, so each address block names its chamber.
    camaraText->reprintOnGroupBreak = &endereco;
    camaraText->reprintOnNewPage = true; // the chamber has no heading here: its name heads each page
    pallet->suppressRepeatedValues = true;

    const double lineLeft = 114.036, lineWidth = 82.815;
    const double totalLeft = 179.917, totalWidth = 11.377;

    // Prints only for a run with the chamber filter ticked, like its analytic counterpart.
    Band &cf = totalsFooter(camara, QStringLiteral("ppRodapeCamaraSint"), 5.821, lineLeft, lineWidth,
                            [this](const Band &b) { return ppRodapeCamaraSintBeforePrint(b); });
    addTotal(cf, QStringLiteral("CaixasCamaraSint"), QStringLiteral("Total de caixas da câmara"),
             QStringLiteral("QUANTIDADE_CAIXA"), &camara, totalLeft, totalWidth, 1.323, kCountFormat);

    Band &eh = nameBand(endereco.header(), QStringLiteral("ppCabecalhoEnderecoSint"), 6.615);
    eh.addLabel(QStringLiteral("ppLabelEnderecoSint"), QStringLiteral("Endereço:"), 1.058, 1.588, Font::arial(8, true));
    eh.addDataText(QStringLiteral("ppDBTextEnderecoSint"), QStringLiteral("DESCRICAO"), 16.0, 1.588, 120.0, font)
        .suppressRepeatedValues = true;
    eh.addLine(QStringLiteral("ppLinhaEnderecoSint"), 0, 6.085, full);
    continuesOnNewPages(endereco, eh, QStringLiteral("ppLabelContinuacaoEnderecoSint"), 1.588);

    // Takes no rule, so the address total does not wait for a ticked filter.
    Band &ef = totalsFooter(endereco, QStringLiteral("ppRodapeEnderecoSint"), 5.556, lineLeft, lineWidth);
    addTotal(ef, QStringLiteral("CaixasEnderecoSint"), QStringLiteral("Total de caixas por Endereço almoxarifado"),
             QStringLiteral("QUANTIDADE_CAIXA"), &endereco, totalLeft, totalWidth, 1.058, kCountFormat);

    // Its rule reads the data as well as the tick box, so most of its logic lives in the handler
    // and not here.
    Band &pf = totalsFooter(palletGroup, QStringLiteral("ppRodapePalletSint"), 5.556, lineLeft, lineWidth,
                            [this](const Band &b) { return ppRodapePalletSintBeforePrint(b); });
    addTotal(pf, QStringLiteral("CaixasPalletSint"), QStringLiteral("Total de caixas do pallet"),
             QStringLiteral("QUANTIDADE_CAIXA"), &palletGroup, totalLeft, totalWidth, 1.058, kCountFormat);

    addPageFooter(r, QStringLiteral("Sint"));
}

// Restores only the output settings, for instance after a run that printed to another device.
// Captions, the packing-date option and the page setup keep their values.
void PalletReportLayouts::resetOutputs()
{
    for (ReportLayout *r : {&ppRelatorioAna, &ppRelatorioSint}) r->output = builtOutput();
}

void PalletReportLayouts::setCaption(const QString &labelName, const QString &caption)
{
    // Stored under the upper-case name so that letter case does not matter, and a second call for
    // the same label replaces the first. The caption stays for later runs until it is set again,
    // so a caller whose captions depend on the filters has to set them for each run.
    m_captions.insert_or_assign(labelName.toUpper(), caption);
}

// Gives the caption a run would show without needing a RunSetup, for use by the exports. A label
// with no stored caption keeps its designed text. The name is turned to upper case to match the
// keys written by setCaption.
QString PalletReportLayouts::caption(const Label &label) const
{
    const auto it = m_captions.find(label.name.toUpper());
    return it == m_captions.end() ? label.text : it->second;
}

bool PalletReportLayouts::prints(const Element &element) const
{
    // The packing-date elements answer from the stored option, because setUpRun hides them in the
    // RunSetup only and their own visible flag does not change. Other elements answer from that
    // flag.
    for (const char *name : kPackingDateNames)
        if (element.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return m_packingDateShown;
    return element.visible;
}

// Writes into the run and leaves the layout untouched, so nothing has to be undone afterwards and
// one run's choices cannot leak into the next.
void PalletReportLayouts::setUpRun(const ReportLayout &listing, RunSetup &run) const
{
    // Both listings share one set of captions, and each picks up those whose label it contains:
    // ppLabel23 is found on the analytic listing only and ppLabel40 on the synthetic one only. The
    // lookup gets the upper-case key, so it has to ignore letter case for a caption to arrive.
    for (const auto &[name, text] : m_captions)
        if (const auto *label = listing.element<Label>(name)) run.setText(*label, text);
    for (const char *name : kPackingDateNames)
        if (const Element *e = listing.findElement(QString::fromLatin1(name))) run.setVisible(*e, m_packingDateShown);
    // Set for every run, whether the column is shown or hidden, so the position always matches the
    // current option. The names exist on the analytic listing only, and the synthetic one is left
    // as it is.
    const double left = m_packingDateShown ? kRastreabilidadeLeft : kRastreabilidadeLeftSemEmbalagem;
    for (const char *name : kTraceabilityNames)
        if (const Element *e = listing.findElement(QString::fromLatin1(name))) run.setLeft(*e, left);
}

// Lists the columns for the file exports in the order they were built. A hidden packing date is
// left out, and headings carry the captions of the current settings.
QList<TColunaExportacao> PalletReportLayouts::colunasDetalhe(const ReportLayout &report) const
{
    db::Query *query = m_pipeline.query();
    QList<TColunaExportacao> colunas;
    for (const DetailColumn &c : m_detailColumns) {
        // m_detailColumns holds the columns of both listings, so those belonging to the other one
        // are passed over.
        if (c.value->band()->report() != &report || !prints(*c.value)) continue;
        // The layout names fields in any letter case; the export wants the query's own name.
        const db::Field *field = query ? query->findField(c.value->fieldName) : nullptr;
        // Falls back to the name written in the layout when there is no query or the field is not
        // found, so the column keeps its place in the list.
        colunas.append({field ? field->fieldName() : c.value->fieldName, caption(*c.heading)});
    }
    return colunas;
}

void PalletReportLayouts::writeGroupedSheet(const ReportLayout &report, const QString &fileName)
{
    // The sheet takes the same columns as the flat exports, but the rows come from generating the
    // report, which brings the groups and subtotals along.
    std::vector<SheetDevice::Column> columns;
    for (const TColunaExportacao &c : colunasDetalhe(report)) columns.push_back({c.campo, c.descricao});
    SheetDevice sheet(fileName, QStringLiteral("Relatório"), std::move(columns));
    // The analytic listing counts boxes it shows no column for.
    sheet.sumHeadings.insert(QStringLiteral("QUANTIDADE_CAIXA"), QStringLiteral("Caixas"));
    ReportEngine(report).generate(sheet);
}

// Skips the fetch when the listing has no such logo or the run hides it. The result is kept for
// each image element, so the two listings fetch separately, and replacing companyLogo after a
// listing's first fetch has no effect on that listing.
void PalletReportLayouts::loadLogo(const Image *logo, RunSetup &run)
{
    if (!logo || !run.visible(*logo)) return;
    auto fetched = m_logos.find(logo);
    if (fetched == m_logos.end()) {
        // Once for the life of the layouts, also when the fetch fails.
        std::optional<QImage> picture;
        try {
            picture = companyLogo ? companyLogo() : QImage();
        } catch (...) {
            // The logo is decoration: a failure leaves the designed picture.
        }
        fetched = m_logos.emplace(logo, std::move(picture)).first;
    }
    // Only an exception leaves the optional empty and the designed picture in place. An empty
    // image returned by companyLogo counts as a result and is handed to the run.
    if (fetched->second) run.setPicture(*logo, *fetched->second);
}

void PalletReportLayouts::ppRelatorioAnaBeforePrint(const ReportLayout &Sender, RunSetup &run)
{
    // Comes first because describeRun reads the captions back from the run. With the packing date
    // chosen, the PDF subject then says "Data da Etiqueta:" as the page does.
    setUpRun(Sender, run);
    loadLogo(Sender.element<Image>(QStringLiteral("ppLogoAnalitico")), run);
    describeRun(Sender, m_pipeline, run);
}

// Does the same three steps in the same order as the analytic handler, with the logo of this
// listing.
void PalletReportLayouts::ppRelatorioSintBeforePrint(const ReportLayout &Sender, RunSetup &run)
{
    setUpRun(Sender, run);
    loadLogo(Sender.element<Image>(QStringLiteral("ppLogoSintetico")), run);
    describeRun(Sender, m_pipeline, run);
}

// The band is not looked at: the answer is the same for each chamber of a run. The two handlers
// below work the same way for their own filter.
bool PalletReportLayouts::ppRodapeCamaraAnaBeforePrint(const Band &)
{
    return ticked(chamberTicked);
}

bool PalletReportLayouts::ppRodapePalletAnaBeforePrint(const Band &)
{
    return ticked(palletTicked);
}

bool PalletReportLayouts::ppRodapeProdutoAnaBeforePrint(const Band &)
{
    return ticked(productTicked);
}

// Shares the chamber callback with the analytic footer, so one tick box governs both listings.
bool PalletReportLayouts::ppRodapeCamaraSintBeforePrint(const Band &)
{
    return ticked(chamberTicked);
}

// With the pallet filter ticked the total always prints and the data is not read. Otherwise the
// current record decides: a quantidade_caixa_pallet of 12 prints the footer, 0 leaves it out. Both
// report queries feed the same pipeline, but only the synthetic listing reads this field here, so
// its query has to supply it.
bool PalletReportLayouts::ppRodapePalletSintBeforePrint(const Band &)
{
    // Without a chosen pallet every pallet that holds boxes still gets its total.
    return ticked(palletTicked) || m_pipeline.value(QStringLiteral("quantidade_caixa_pallet")).toDouble() > 0;
}

} // namespace korva::report
