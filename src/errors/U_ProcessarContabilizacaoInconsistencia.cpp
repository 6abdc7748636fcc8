/*
 * Shows recorded accounting inconsistencies in a read-only grid and prints the same rows as a
 * listing. The constructor builds the query, the data source and the grid, lays out the report
 * over that same data source, and only then opens the query and calls FormCreate. FormCreate keeps
 * the company name and the period in two strings, and RelatorioBeforePrint copies them into the
 * header labels at each click on the print button. DefineRelatorio has to run before that copy,
 * because it creates the two labels the pointers refer to.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "core/Convert.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "session/U_Library.h"
#include "ui/DBGrid.h"
#include "ui/GridFooter.h"
#include "ui/Look.h"
#include <QHeaderView>

namespace korva::errors {

using reporting::Alignment;
using reporting::Font;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    // An empty widget 8 pixels wide, used as a gap before the print button.
    ToolButton1 = new QWidget(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedSize(8, kToolButtonSize.height());
    ToolBar1->addWidget(ToolButton1);
    B_Imprime =
        addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_Imprime->setFixedSize(65, 26);
    B_Imprime->setFont(ui::msSansSerif(11, true));
    ui::setNavy(B_Imprime);
    B_Imprime->OnClick = [this](QObject *sender) { B_ImprimeClick(sender); };

    Q_Inconsistencia = new db::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(session::DataBaseAlias());
    // Both lengths of the message come back in each row: i.* brings descricao_erro in full for the
    // report's memo, and descricao is its first 250 characters for the grid. A message of 400
    // characters therefore shows 250 on screen and can print all 400.
    Q_Inconsistencia->setSql(
        {QStringLiteral("select i.*,"), QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
         QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"), QStringLiteral("order by i.data,"),
         QStringLiteral("         i.especie"), QStringLiteral(" ")});
    DS_Inconsistencia = new db::DataSource(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    // The grid and the report pipeline both read through this data source, so the listing needs no
    // query of its own. A change to the select affects the screen and the paper together.
    DS_Inconsistencia->setDataSet(Q_Inconsistencia);

    cxGrid1 = new ui::DBGrid(QStringLiteral("cxGrid1"), this);
    cxGrid1->setSortableByTitle(true);
    cxGrid1->setDataSource(DS_Inconsistencia);
    cxGrid1->setReadOnly(true);
    cxGrid1->setTitleAlignment(Qt::AlignCenter);
    // The field names must match the query's result columns. DESCRICAO is the shortened alias, not
    // a column of its own in the select's table list.
    cxGrid1->setColumnLayout({{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 76},
                              {QStringLiteral("DATA"), QStringLiteral("Data"), 74},
                              {QStringLiteral("CHAVE"), QStringLiteral("Chave"), 69},
                              {QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 126},
                              {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 146},
                              {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 0}});
    cxGrid1->setFooterVisible(true);
    cxGrid1->footer()->setCount(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Total:,0"));
    // The grid pack's Office 11 look: pale blue titles.
    cxGrid1->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9fcff, stop:1 #c5d9f1);"
        " border: none; border-right: 1px solid #9ebbdd; border-bottom: 1px solid #9ebbdd; padding: 3px; }"));
    clientLayout()->addWidget(cxGrid1, 1);

    // The layout comes after DS_Inconsistencia because it hands that object to the pipeline. It
    // refers to fields by name only, so the query need not be open yet.
    DefineRelatorio();

    // The rows are read as the window is created; a failure leaves the constructor.
    Q_Inconsistencia->open();
    // Called here by hand once the rows are in. It asks the session for the company and the
    // server's date, so an exception from it also ends the construction.
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    sEmpresaContabil = session::BuscaNomeEmpresa(session::EmpresaAtual().toDouble());
    // Both ends of the period are the server's current day, so the text has the form dd/mm/yyyy a
    // dd/mm/yyyy with the same day twice. It is fixed at creation: a window left open past
    // midnight still prints the day it was created.
    sPeriodoContabil =
        dateToStr(session::DataHoraServidor()) + QStringLiteral(" a ") + dateToStr(session::DataHoraServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    TF_Single_Form5::FormShow();
}

// Writes through the label pointers, which are null until DefineRelatorio has run. It replaces the
// "-" that both labels are created with.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    pplbEmpresa->text = sEmpresaContabil;
    pplbPeriodo->text = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    // The company and period are the listing's before it prints.
    RelatorioBeforePrint();
    // Set again at every click, so the output goes to the printer whatever device the report was
    // last given.
    Relatorio.setDeviceType(QStringLiteral("Printer"));
    Relatorio.print(this);
}

// A4 portrait; positions in millimetres from the left margin and the band's top.
void TF_ProcessarContabilizacaoInconsistencia::DefineRelatorio()
{
    Relatorio.name = QStringLiteral("Relatorio");
    // The page setup comes before the bands because the footer, at the end of this method, reads
    // the printable width from it to size the page number.
    Relatorio.pageSetup.paperWidth = 210.079;
    Relatorio.pageSetup.paperHeight = 296.863;
    Relatorio.pageSetup.marginTop = 6.35;
    Relatorio.pageSetup.marginBottom = 19.05;
    Relatorio.pageSetup.marginLeft = 6.35;
    Relatorio.pageSetup.marginRight = 6.35;
    Relatorio.pageSetup.documentName = QStringLiteral("Relação Inconsistências Contabilização");
    Q_Relatorio.name = QStringLiteral("Q_Relatorio");
    Q_Relatorio.setDataSource(DS_Inconsistencia);
    Relatorio.setDataPipeline(&Q_Relatorio);

    // The lines start at 0.265 and should end at 202.407, and addLine takes a width rather than a
    // right edge, hence 202.142.
    const double across = 202.407 - 0.265;
    const Font arial8 = Font::arial(8);
    const Font arial9 = Font::arial(9);
    const Font arial9Italic = Font::arial(9, false, true);

    reporting::Band &header = Relatorio.pageHeader();
    header.name = QStringLiteral("ppHeaderBand1");
    header.height = 38.1;
    // The title is right-aligned in a box from 99.748 to 196.850, so its width is 97.102 and a
    // longer title would grow to the left.
    header.addLabel(QStringLiteral("ppLabel1"), QStringLiteral("Relação Inconsistências Contabilização"), 99.748,
                    11.377, Font::arial(14, true), Alignment::Right, 196.850 - 99.748);
    header.addLine(QStringLiteral("ppLine1"), 0.265, 18.256, across);
    header.addLabel(QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), 0.794, 20.638, arial9Italic);
    // The band keeps the label and only its address is stored here, for RelatorioBeforePrint to
    // fill in. More labels are added to this band afterwards, so the code relies on earlier
    // elements staying where they are in memory.
    pplbEmpresa = &header.addLabel(QStringLiteral("pplbEmpresa"), QStringLiteral("-"), 15.610, 20.638, arial9Italic,
                                   Alignment::Left, 113.242);
    header.addLabel(QStringLiteral("ppLabel3"), QStringLiteral("Período:"), 2.117, 25.400, arial9Italic);
    pplbPeriodo = &header.addLabel(QStringLiteral("pplbPeriodo"), QStringLiteral("-"), 15.610, 25.400, arial9Italic,
                                   Alignment::Left, 67.733);
    header.addLine(QStringLiteral("ppLine2"), 0.265, 32.808, across);
    const struct {
        const char *name, *caption;
        double left;
    } headings[] = {
        {"ppLabel4", "Empresa", 0.794},  {"ppLabel5", "Data", 13.229},      {"ppLabel6", "Chave", 40.217},
        {"ppLabel7", "Espécie", 49.477}, {"ppLabel8", "Documento", 86.519}, {"ppLabel9", "Descrição", 107.950},
    };
    // Captions such as "Espécie" carry accents and are read as UTF-8, while the element names are
    // plain ASCII. Reading the captions as Latin-1 would garble the accented letters.
    for (const auto &h : headings)
        header.addLabel(QString::fromLatin1(h.name), QString::fromUtf8(h.caption), h.left, 33.338, arial8);
    header.addLine(QStringLiteral("ppLine3"), 0.265, 37.306, across);

    reporting::Band &detail = Relatorio.detail();
    detail.name = QStringLiteral("ppDetailBand1");
    detail.height = 3.704;
    // Widths are written as right edge minus left edge. This one ends at 11.642, which leaves
    // 1.587 mm before the date at 13.229 although the text is aligned to the right.
    detail.addDataText(QStringLiteral("ppDBText1"), QStringLiteral("CODIGO_EMPRESA"), 0.529, 0, 11.642 - 0.529, arial8,
                       Alignment::Right);
    detail.addDataText(QStringLiteral("ppDBText2"), QStringLiteral("DATA"), 13.229, 0, 16.933, arial8);
    // Right-aligned up to 48.419, just short of ESPECIE at 49.213. Moving either edge means
    // checking the neighbouring column as well.
    detail.addDataText(QStringLiteral("ppDBText3"), QStringLiteral("CHAVE"), 30.956, 0, 48.419 - 30.956, arial8,
                       Alignment::Right);
    detail.addDataText(QStringLiteral("ppDBText4"), QStringLiteral("ESPECIE"), 49.213, 0, 35.983, arial8);
    detail.addDataText(QStringLiteral("ppDBText5"), QStringLiteral("DOCUMENTO"), 86.519, 0, 20.638, arial8);
    // The memo starts at the band's own height of 3.704, one line of text, and stretch lets a long
    // message continue on further lines within its 85.461 mm width.
    auto &descricao = detail.add<reporting::Memo>(QStringLiteral("ppDBMemo1"));
    descricao.fieldName = QStringLiteral("DESCRICAO_ERRO"); // whole, not the grid's 250 characters
    descricao.font = arial8;
    descricao.stretch = true;
    descricao.setBounds(107.950, 0, 85.461, 3.704);

    reporting::Band &footer = Relatorio.pageFooter();
    footer.name = QStringLiteral("ppFooterBand1");
    footer.height = 5.027;
    footer.addLine(QStringLiteral("ppLine4"), 0.265, 0, across);
    footer.addLabel(QStringLiteral("ppLabel10"), QStringLiteral("Korva - Sistemas Corporativos - RB"), 0, 1.058,
                    arial9);
    footer.addLabel(QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), 138.377, 1.058, arial9);
    // The variable carries date and time, and the display format reduces it to the day of issue.
    footer
        .addSystemVariable(QStringLiteral("ppSystemVariable1"), reporting::SystemVariable::Variable::DateTime, 153.723,
                           1.058, 20.0, arial9)
        .displayFormat = QStringLiteral("dd/mm/yyyy");
    footer.addLabel(QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), 178.859, 1.058, arial9);
    // The page number keeps its right edge at the printable width.
    footer.addSystemVariable(QStringLiteral("ppSystemVariable2"), reporting::SystemVariable::Variable::PageNumber,
                             194.998, 1.058, Relatorio.pageSetup.printableWidth() - 194.998, arial9, Alignment::Right);
}

} // namespace korva::errors
