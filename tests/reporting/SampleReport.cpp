/*
 * Builds a repeatable data set in a test server and the report layout that lists it. The data
 * constructor creates one table, fills it by arithmetic on row and pallet counters and adds up
 * totals as it goes, so a test can compare the printed grand totals with figures that never went
 * through the query. The report constructor links query, pipeline and layout and designs the
 * bands, but reads no data. The two halves meet only through the server alias and the table's
 * column names, so the data must be loaded before open() runs the query.
 */
#include "SampleReport.h"
#include "core/DateTime.h"
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>

using namespace korva::reporting;

namespace korva::testing {

namespace {
// Names go into SQL literals as they stand, here and in kProducts: an apostrophe would end the
// literal early, and a % with a digit would be taken for a marker by the later arg() calls. The 5
// in the loading loop is the length of this list.
const char *const kChambers[] = {"Câmara Fria 01 - Resfriados", "Câmara Fria 02 - Congelados",
                                 "Túnel de Congelamento 03", "Câmara de Estocagem 04", "Câmara de Miúdos 05"};
const char *const kProducts[] = {"Picanha Bovina Resfriada", "Alcatra com Maminha", "Contrafilé Bovino Congelado",
                                 "Fraldinha Bovina",         "Coxão Mole sem Capa", "Músculo Dianteiro",
                                 "Língua Bovina Congelada",  "Fígado Bovino"};

// The ground is transparent so that the PDF has a soft mask to keep. Qt needs a QGuiApplication to
// draw the two texts.
QImage sampleLogo()
{
    QImage img(480, 200, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 70, 140));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 20, 160, 160), 28, 28);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(120);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 20, 160, 160), Qt::AlignCenter, QStringLiteral("K"));
    p.setPen(QColor(0, 70, 140));
    // The painter holds its own copy of the font, so the new size counts only after another
    // setFont.
    f.setPixelSize(84);
    p.setFont(f);
    p.drawText(QRectF(180, 20, 300, 160), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("KORVA"));
    return img;
}
} // namespace

// m_server is declared before m_alias and is built first, so the set-up has to use the parameter:
// m_alias does not exist yet. With no rows the table stays empty and both totals are 0.
SampleData::SampleData(int rows, const QString &alias)
    : m_server(ServerSetup().named(alias).run({QStringLiteral(
        "CREATE TABLE CAIXA_AMOSTRA (NUMERO_CAIXA VARCHAR2(12), ID_CAMARA NUMBER, CAMARA VARCHAR2(60),\n"
        "  ID_PALLET NUMBER, PRODUTO VARCHAR2(60), DATA_PRODUCAO DATE, DATA_ETIQUETA DATE,\n"
        "  QUANTIDADE_CAIXA NUMBER, PESO_LIQUIDO NUMBER)")})),
      m_alias(alias),
      m_rows(rows)
{

    // Inserted in chunks of one statement each, so that large sets load quickly.
    // Each column carries an alias: the server takes the union's column names
    // from its first branch, and equal literals there would share one name.
    const DateTime base = DateTime::fromDateTime(2026, 3, 2, 6, 0, 0);
    int row = 0;
    int pallet = 0;
    QStringList selects;
    // Returns when nothing is collected, as an INSERT without a SELECT is not valid SQL. The
    // statement names no columns, so values land by position and must follow the order of CREATE
    // TABLE.
    auto flush = [&] {
        if (selects.isEmpty()) return;
        db::Query ins;
        ins.setDatabaseName(alias);
        ins.setSqlText(QStringLiteral("INSERT INTO CAIXA_AMOSTRA\n") + selects.join(QStringLiteral("\nUNION ALL\n")));
        ins.execSQL();
        selects.clear();
    };
    // Each turn makes one pallet, and the last may be cut short. With 160 rows, pallets 1 to 20
    // take 158 boxes and pallet 21 gets the remaining 2 instead of its 10.
    while (row < rows) {
        ++pallet;
        // Integer division: pallets 1 to 6 give chamber 1, pallet 7 gives 6 / 6 + 1 = 2.
        const int chamber = (pallet - 1) / 6 + 1;
        // The remainder runs from 0 to 8: pallet 1 gets 4 + 5 = 9 boxes, pallet 2 gets 4 + 10 % 9
        // = 5.
        const int size = 4 + (pallet * 5) % 9;
        for (int b = 0; b < size && row < rows; ++b, ++row) {
            const int product = (pallet * 3 + b / 3) % 8;
            // Kept to three decimals because the SQL text carries three; otherwise the stored
            // weights would not add up to m_totalWeight. Row 1, the second box of pallet 1, weighs
            // 8.37 + 0.125 = 8.495.
            const double weight = std::round((8.0 + (row * 37 % 1900) / 100.0) * 1000.0) / 1000.0 + 0.125 * (b % 3);
            const int boxes = 1 + (row % 4 == 0 ? 1 : 0);
            const DateTime made(base.days() + (pallet % 5));
            // Times count in days: 0.25 is six hours and 1 / 1440 a minute. Pallet 1 is made on 3
            // March at 06:00 and its third box is labelled at 12:14.
            const DateTime labelled(made.days() + 0.25 + (b * 7 % 60) / 1440.0);
            m_totalBoxes += boxes;
            m_totalWeight += weight;
            // From chamber 6 on the names come round again, so the number is added to keep them
            // distinct: chamber 6 is the first name with " / 6" after it.
            const QString chamberName = QString::fromUtf8(kChambers[(chamber - 1) % 5])
                                        + (chamber > 5 ? QStringLiteral(" / %1").arg(chamber) : QString());
            // The Qt pattern and the SQL mask must describe the same text. Minutes are mm in the
            // first but MI in the second, where MM is the month.
            auto fmtDate = [](DateTime d) {
                const QDateTime q = d.toQDateTime();
                return QStringLiteral("TO_DATE('%1','DD/MM/YYYY HH24:MI')")
                    .arg(q.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            };
            // Each arg() fills the lowest marker left, so the calls must keep the order of the
            // columns. Box numbers are padded to nine digits, 000700000 for row 0, so that sorting
            // them as text gives their numeric order.
            selects << QStringLiteral(
                           "SELECT '%1' C1, %2 C2, '%3' C3, %4 C4, '%5' C5, %6 C6, %7 C7, %8 C8, %9 C9 FROM DUAL")
                           .arg(QStringLiteral("%1").arg(700000 + row, 9, 10, QLatin1Char('0')))
                           .arg(chamber)
                           .arg(chamberName)
                           .arg(pallet)
                           .arg(QString::fromUtf8(kProducts[product]))
                           .arg(fmtDate(made), fmtDate(labelled))
                           .arg(boxes)
                           .arg(weight, 0, 'f', 3);
            if (selects.size() == 200) flush();
        }
    }
    // Sends the rest. For 160 rows this is the only INSERT; for 600 the loop has already sent
    // three of 200 and nothing is left.
    flush();
}

SampleData::~SampleData() = default;

// The members are linked by address, and chamber and pallet point at groups of this layout, so a
// SampleReport must stay where it was built and not be copied.
SampleReport::SampleReport(const QString &alias)
{
    query.setDatabaseName(alias);
    // A group breaks when its field changes, so the rows of one chamber, and of one pallet, must
    // come together. Sorting by ID_CAMARA keeps the chambers in number order, which their names
    // would not.
    query.setSqlText(QStringLiteral("SELECT CAMARA, ID_PALLET, NUMERO_CAIXA, PRODUTO, DATA_PRODUCAO, DATA_ETIQUETA,\n"
                                    "       QUANTIDADE_CAIXA, PESO_LIQUIDO\n"
                                    "  FROM CAIXA_AMOSTRA\n"
                                    " ORDER BY ID_CAMARA, ID_PALLET, NUMERO_CAIXA"));
    pipeline.setQuery(&query);
    pipeline.name = QStringLiteral("pp_Amostra");

    layout.name = QStringLiteral("ppAmostra");
    layout.setDataPipeline(&pipeline);
    layout.pageSetup.marginBottom = 8.89;
    const double full = layout.pageSetup.printableWidth(); // 197.38
    // The part after the semicolon is for negative numbers: 1234.5 prints as 1.234,500 and -1 as
    // -1,000.
    const QString weightFormat = QStringLiteral("#,0.000;-#,0.000");
    const QString countFormat = QStringLiteral("0;-0");
    const QColor navy(0, 45, 98);

    // Page header.
    Band &header = layout.pageHeader();
    header.name = QStringLiteral("ppCabecalho");
    header.height = 32.0;
    Image &logo = header.add<Image>(QStringLiteral("ppLogo"));
    logo.setBounds(0, 1.323, 41.54, 16.0);
    logo.picture = sampleLogo();
    // The 480 x 200 picture is scaled to the height of its box, giving 38.4 x 16 mm, and centred
    // with 1.57 mm free at each side.
    logo.stretch = logo.keepAspect = logo.center = true;
    Label &title = header.addLabel(QStringLiteral("ppTitulo"), QStringLiteral("Relação de Caixas por Câmara e Pallet"),
                                   70.0, 5.0, Font::arial(14, true), Alignment::Right, full - 70.0);
    title.font.color = navy;
    header.addLabel(QStringLiteral("ppSubtitulo"), QStringLiteral("Estoque das câmaras frias"), 70.0, 11.6,
                    Font::arial(9, false, true), Alignment::Right, full - 70.0);
    header.addLine(QStringLiteral("ppLinha1"), 0, 19.844, full);
    header.addLabel(QStringLiteral("ppLblEmpresa"), QStringLiteral("Empresa:"), 0, 21.4, Font::arial(8, false, true),
                    Alignment::Right, 18.0);
    header.addLabel(QStringLiteral("ppEmpresa"), QStringLiteral("Frigorífico Korva Ltda"), 19.5, 21.4, Font::arial(8),
                    Alignment::Left, 90.0);
    header.addLabel(QStringLiteral("ppLblFiltro"), QStringLiteral("Câmaras:"), 110.0, 21.4, Font::arial(8, false, true),
                    Alignment::Right, 30.0);
    header.addLabel(QStringLiteral("ppFiltro"), QStringLiteral("Todas"), 141.5, 21.4, Font::arial(8), Alignment::Left,
                    36.0);
    // Added before its text, since a filled shape drawn later would cover it.
    header.addShape(QStringLiteral("ppCodigo"), full - 14.552, 20.9, 14.552, 4.6, QColor(215, 215, 215), false);
    header.addLabel(QStringLiteral("ppCodigoTexto"), QStringLiteral("RPL99"), full - 14.552, 21.2, Font::arial(9, true),
                    Alignment::Center, 14.552);
    header.addLine(QStringLiteral("ppLinha2"), 0, 27.0, full);
    const Font headFont = Font::arial(7.5, true);
    const double hy = 27.7;
    // The headings repeat the left edges and widths of the detail columns; moving a column means
    // changing both, and its sums in the footers and the summary.
    header.addLabel(QStringLiteral("ppTitPallet"), QStringLiteral("Pallet"), 0, hy, headFont, Alignment::Right, 14.0);
    header.addLabel(QStringLiteral("ppTitCaixa"), QStringLiteral("Caixa"), 18.0, hy, headFont, Alignment::Left, 20.0);
    header.addLabel(QStringLiteral("ppTitProduto"), QStringLiteral("Produto"), 40.0, hy, headFont, Alignment::Left,
                    70.0);
    header.addLabel(QStringLiteral("ppTitProducao"), QStringLiteral("Produção"), 112.0, hy, headFont, Alignment::Left,
                    18.0);
    header.addLabel(QStringLiteral("ppTitEtiqueta"), QStringLiteral("Etiqueta"), 132.0, hy, headFont, Alignment::Left,
                    18.0);
    header.addLabel(QStringLiteral("ppTitQtde"), QStringLiteral("Caixas"), 150.0, hy, headFont, Alignment::Right, 16.0);
    header.addLabel(QStringLiteral("ppTitPeso"), QStringLiteral("Peso Líquido"), 170.0, hy, headFont, Alignment::Right,
                    full - 170.0);
    header.addLine(QStringLiteral("ppLinha3"), 0, 31.0, full);

    // The order of these calls nests the groups: the chamber is the outer one, and its break ends
    // the pallet too. Both must exist before the bands below refer to them.
    chamber = &layout.addGroup(QStringLiteral("ppGrupoCamara"), QStringLiteral("camara"));
    pallet = &layout.addGroup(QStringLiteral("ppGrupoPallet"), QStringLiteral("Id_Pallet"));
    // The largest pallet takes 12 x 3.6 + 5.6 = 48.8 mm, so it fits on a page and can be moved
    // whole.
    pallet->keepTogether = true;

    // Chamber header: a light bar with the chamber's name.
    Band &ch = chamber->header();
    ch.name = QStringLiteral("ppCabecalhoCamara");
    ch.height = 7.4;
    ch.addShape(QStringLiteral("ppBarraCamara"), 0, 1.2, full, 5.2, QColor(238, 238, 238), false);
    // Without a width the label grows to fit its text.
    ch.addLabel(QStringLiteral("ppLblCamara"), QStringLiteral("Câmara:"), 1.5, 2.0, Font::arial(9, true));
    ch.addDataText(QStringLiteral("ppCamara"), QStringLiteral("CAMARA"), 16.5, 2.0, 120.0, Font::arial(9, true));

    // Detail line.
    Band &detail = layout.detail();
    detail.name = QStringLiteral("ppDetalhe");
    detail.height = 3.6;
    const Font df = Font::arial(8);
    DataText &dPallet =
        detail.addDataText(QStringLiteral("ppPallet"), QStringLiteral("ID_PALLET"), 0, 0.2, 14.0, df, Alignment::Right);
    // Pallet 1 shows its number on the first of its nine lines and leaves the other eight blank.
    // The two settings below print a repeated value again after a chamber break or at the top of a
    // page.
    dPallet.suppressRepeatedValues = true;
    dPallet.reprintOnGroupBreak = chamber;
    dPallet.reprintOnNewPage = true;
    detail.addDataText(QStringLiteral("ppCaixa"), QStringLiteral("numero_caixa"), 18.0, 0.2, 20.0, df);
    detail.addDataText(QStringLiteral("ppProduto"), QStringLiteral("Produto"), 40.0, 0.2, 70.0, df);
    detail.addDataText(QStringLiteral("ppProducao"), QStringLiteral("DATA_PRODUCAO"), 112.0, 0.2, 18.0, df,
                       Alignment::Left, QStringLiteral("dd/mm/yyyy"));
    // After dd the mm is the month, after hh the minutes.
    detail.addDataText(QStringLiteral("ppEtiqueta"), QStringLiteral("DATA_ETIQUETA"), 132.0, 0.2, 18.0, df,
                       Alignment::Left, QStringLiteral("dd/mm hh:mm"));
    detail.addDataText(QStringLiteral("ppQtde"), QStringLiteral("QUANTIDADE_CAIXA"), 150.0, 0.2, 16.0, df,
                       Alignment::Right, countFormat);
    detail.addDataText(QStringLiteral("ppPeso"), QStringLiteral("PESO_LIQUIDO"), 170.0, 0.2, full - 170.0, df,
                       Alignment::Right, weightFormat);

    // Pallet footer.
    Band &pf = pallet->footer();
    pf.name = QStringLiteral("ppRodapePallet");
    pf.height = 5.6;
    pf.addLine(QStringLiteral("ppLinhaPallet"), 112.0, 0.6, full - 112.0, 0.5);
    pf.addLabel(QStringLiteral("ppLblTotalPallet"), QStringLiteral("Total do pallet:"), 100.0, 1.4,
                Font::arial(8, false, true), Alignment::Right, 48.0);
    // Starts again with each pallet. Pallet 1 has nine lines, three of them counting 2, so it
    // prints 12 here and 86,445 as its weight.
    pf.addRunningSum(QStringLiteral("ppQtdePallet"), QStringLiteral("QUANTIDADE_CAIXA"), pallet, 150.0, 1.4, 16.0,
                     Font::arial(8, false, true), Alignment::Right, countFormat);
    pf.addRunningSum(QStringLiteral("ppPesoPallet"), QStringLiteral("PESO_LIQUIDO"), pallet, 170.0, 1.4, full - 170.0,
                     Font::arial(8, false, true), Alignment::Right, weightFormat);

    // Chamber footer.
    Band &cf = chamber->footer();
    cf.name = QStringLiteral("ppRodapeCamara");
    cf.height = 8.0;
    cf.addLine(QStringLiteral("ppLinhaCamara"), 100.0, 0.8, full - 100.0, 0.75);
    cf.addLabel(QStringLiteral("ppLblTotalCamara"), QStringLiteral("Total da câmara:"), 100.0, 1.8,
                Font::arial(8, true), Alignment::Right, 48.0);
    // Runs on over the pallets of one chamber. A full chamber 1 has 48 lines, 12 of them counting
    // 2, and prints 60.
    cf.addRunningSum(QStringLiteral("ppQtdeCamara"), QStringLiteral("QUANTIDADE_CAIXA"), chamber, 150.0, 1.8, 16.0,
                     Font::arial(8, true), Alignment::Right, countFormat);
    cf.addRunningSum(QStringLiteral("ppPesoCamara"), QStringLiteral("PESO_LIQUIDO"), chamber, 170.0, 1.8, full - 170.0,
                     Font::arial(8, true), Alignment::Right, weightFormat);

    // Grand totals.
    Band &summary = layout.summary();
    summary.name = QStringLiteral("ppResumo");
    summary.height = 11.0;
    summary.addLine(QStringLiteral("ppLinhaGeral"), 0, 2.0, full, 1.0);
    summary.addLabel(QStringLiteral("ppLblTotalGeral"), QStringLiteral("Total Geral:"), 100.0, 3.6,
                     Font::arial(9, true), Alignment::Right, 48.0);
    // With no group the sum never restarts, so it must end at totalBoxes(): 200 for 160 rows.
    summary.addRunningSum(QStringLiteral("ppQtdeGeral"), QStringLiteral("QUANTIDADE_CAIXA"), nullptr, 150.0, 3.6, 16.0,
                          Font::arial(9, true), Alignment::Right, countFormat);
    summary.addRunningSum(QStringLiteral("ppPesoGeral"), QStringLiteral("PESO_LIQUIDO"), nullptr, 170.0, 3.6,
                          full - 170.0, Font::arial(9, true), Alignment::Right, weightFormat);

    // Page footer.
    Band &footer = layout.pageFooter();
    footer.name = QStringLiteral("ppRodape");
    footer.height = 5.027;
    footer.addLine(QStringLiteral("ppLinhaRodape"), 0, 0, full);
    const Font ff = Font::arial(8);
    footer.addLabel(QStringLiteral("ppSistema"), QStringLiteral("KORVA Sistemas Corporativos"), 0, 0.9, ff);
    footer.addLabel(QStringLiteral("ppLblEmissao"), QStringLiteral("Emissão:"), 96.0, 0.9, ff, Alignment::Right, 16.0);
    // Prints the moment set on the engine, or the clock when none is set; a test that compares
    // this text has to set it.
    footer.addSystemVariable(QStringLiteral("ppEmissao"), SystemVariable::Variable::DateTime, 113.0, 0.9, 30.0, ff);
    footer.addLabel(QStringLiteral("ppLblPagina"), QStringLiteral("Página:"), 165.0, 0.9, ff, Alignment::Right, 16.0);
    footer.addSystemVariable(QStringLiteral("ppPagina"), SystemVariable::Variable::PageNumber, 182.0, 0.9, full - 182.0,
                             ff, Alignment::Right);
}

} // namespace korva::testing
