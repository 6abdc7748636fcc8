// `korva-host report` run as a process on a seeded demo database (a file, or
// a PostgreSQL database as tst_report_cli_pg): the PDF read
// back with pdftotext for a table of filter combinations, the listing's rows
// read back from the xlsx file with openpyxl and from the CSV file byte by
// byte, and the runs a warning, an error, bad arguments or a folder that
// cannot take the file stop, which leave no file and replace none.
#include "DemoDatabase.h"
#include "HostProcess.h"
#include "ReadBack.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using korva::testing::korvaHost;
using korva::testing::runReader;
using Run = korva::testing::HostRun;
using korva::testing::readAll;
using korva::testing::writeFile;

QString pdfText(const QString &pdf)
{
    return runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The number printed after a label on its line, e.g. "Total Geral de caixas:   123".
QStringList valuesAfter(const QString &text, const QString &label)
{
    QStringList out;
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s+([-0-9.,]+)"));
    for (auto it = re.globalMatch(text); it.hasNext();) out << it.next().captured(1);
    return out;
}

// The workbook's sheets: their names, and the cells of the first one as
// "TYPE:VALUE" (str, int, float with up to 15 digits, datetime as
// "YYYY-MM-DD HH:MM:SS", none for an empty cell).
struct Workbook {
    QStringList sheets;
    QList<QStringList> rows;
};

const char *const kXlsxReader = R"PY(
import datetime, json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
def cell(v):
    if v is None: return "none:"
    if isinstance(v, datetime.datetime): return "datetime:" + v.isoformat(" ")
    if isinstance(v, float): return "float:%.15g" % v
    return "%s:%s" % (type(v).__name__, v)
rows = [[cell(c.value) for c in row] for row in wb.worksheets[0].iter_rows()]
print(json.dumps({"sheets": wb.sheetnames, "rows": rows}))
)PY";

Workbook readXlsx(const QString &path)
{
    // The system's python3 has openpyxl (scripts/install-deps).
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QJsonDocument json = QJsonDocument::fromJson(
        runReader(python, {QStringLiteral("-c"), QString::fromUtf8(kXlsxReader), path}).toUtf8());
    Workbook wb;
    for (const QJsonValue &s : json[QStringLiteral("sheets")].toArray()) wb.sheets << s.toString();
    for (const QJsonValue &row : json[QStringLiteral("rows")].toArray()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray()) cells << c.toString();
        wb.rows << cells;
    }
    return wb;
}

QStringList values(const QStringList &cells)
{
    QStringList out;
    for (const QString &c : cells) out << c.section(QLatin1Char(':'), 1);
    return out;
}

// A spreadsheet cell as the CSV writes the same field's value: dates as
// dd/mm/yyyy with the time when it has one, numbers with a decimal comma. The
// spreadsheet writes an empty number or date as 0 (1899-12-30): in the CSV it
// is an empty value.
QString csvValue(const QString &cell)
{
    const QString type = cell.section(QLatin1Char(':'), 0, 0);
    QString v = cell.section(QLatin1Char(':'), 1);
    if (type == u"int" || type == u"float")
        return v == u"0" ? QString() : v.replace(QLatin1Char('.'), QLatin1Char(','));
    if (type == u"datetime") {
        if (v.startsWith(QLatin1String("1899-12-30"))) return QString();
        const QDateTime d = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return d.toString(d.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                  : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return type == u"none" ? QString() : v;
}

// What korva-host left in the folder beside the files asked for.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestReportCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    korva::testing::DemoDatabase demo;
    QString db;
    // A database whose rows a test removes, made when first needed.
    std::unique_ptr<korva::testing::DemoDatabase> scratch;

    // One value the server computes on the demo database.
    QString scalar(const QString &sql)
    {
        const Run r = korvaHost({QStringLiteral("sql"), db, sql});
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return r.status == 0 && lines.size() >= 2 ? lines[1] : QString();
    }

    QString camara() { return scalar(QStringLiteral("select min(codigo_camara) from korva_mat.camara")); }

    // Boxes on pallets, neither shipped nor cancelled, whose order item has a
    // product, and whose warehouse meets the condition.
    QString boxes(const QString &condition)
    {
        return scalar(
            QStringLiteral(
                "select count(*) from korva_pcp.lote_entrada l, korva_pcp.item_tabela_pcp i, korva_mat.almoxarifado "
                "al, "
                "korva_pcp.pallet pa, korva_mat.camara c "
                "where l.id_item_tabela_pcp = i.id_item_tabela_pcp and l.id_pallet = pa.id_pallet "
                "and pa.id_camara = c.id_camara(+) and l.codigo_almoxarifado = al.codigo_almoxarifado(+) and %1 "
                "and l.expedido = 0 and l.cancelado = 0 and i.sequencial_produto is not null")
                .arg(condition));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        KORVA_CREATE_DEMO_DATABASE(demo, 400);
        db = demo.name();
    }

    void listings_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expected"); // texts the PDF must hold
        QTest::addColumn<QStringList>("absent");   // texts it must not
        QTest::addColumn<QString>("totalLabel");   // a total line the PDF must print
        QTest::newRow("analytic, all") << QStringList{}
                                       << QStringList{"Relação de Pallets e Produção", "RPL07", "Embalagem",
                                                      "(continuação)"}
                                       << QStringList{"Total de caixas do pallet:", "Nenhum registro"}
                                       << "Total Geral de caixas:";
        QTest::newRow("synthetic, all") << QStringList{"--sintetico"} << QStringList{"Qtde Caixas", "RPL07"}
                                        << QStringList{"Total Geral"} << "Total de caixas por Endereço almoxarifado";
        QTest::newRow("analytic, chamber")
            << QStringList{"--camara", "CAMARA"} << QStringList{"Câmara:"} << QStringList{} << "Total de caixas:";
        QTest::newRow("synthetic, pallet") << QStringList{"--sintetico", "--pallet", "PALLET"} << QStringList{"Pallet:"}
                                           << QStringList{} << "Total de caixas do pallet";
        QTest::newRow("analytic, no packing date")
            << QStringList{"--sem-data-embalagem"} << QStringList{"Rastreabilidade"} << QStringList{"Embalagem"}
            << "Total Geral de caixas:";
    }
    void listings()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        QFETCH(QString, totalLabel);
        const QString pallet =
            scalar(QStringLiteral("select min(id_pallet) from korva_pcp.lote_entrada where expedido = 0"));
        QVERIFY(!camara().isEmpty() && !pallet.isEmpty());
        options.replaceInStrings(QStringLiteral("CAMARA"), camara());
        options.replaceInStrings(QStringLiteral("PALLET"), pallet);
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        QFile::remove(pdf);
        const Run r = korvaHost(QStringList{QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf} + options);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        const QString text = pdfText(pdf);
        for (const QString &e : expected) QVERIFY2(text.contains(e), qPrintable(e));
        QVERIFY2(!valuesAfter(text, totalLabel).isEmpty(), qPrintable(totalLabel));
        QVERIFY(text.contains(QStringLiteral("TAVREL Software")));
        for (const QString &a : absent) QVERIFY2(!text.contains(a), qPrintable(a));
        // A continuation is said only on the heading of a chamber or an address.
        for (const QString &line : text.split(u'\n'))
            if (line.contains(QStringLiteral("(continuação)")))
                QVERIFY2(line.trimmed().startsWith(QStringLiteral("Câmara:"))
                             || line.trimmed().startsWith(QStringLiteral("Endereço:")),
                         qPrintable(line));
        // No temporary file is left beside the PDF.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".r.pdf*")}, QDir::Files | QDir::Hidden).size(), 0);
    }

    void grandTotalCountsTheBoxes_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("company"); // the condition on the box's warehouse
        // The window opens on the session's company (1): boxes of its warehouses
        // and of warehouses without a company. "<Todas>" takes every box.
        QTest::newRow("session company") << QStringList{} << "nvl(al.codigo_empresa, 1) = 1";
        QTest::newRow("all companies") << QStringList{"--empresa", "0"} << "1 = 1";
    }
    void grandTotalCountsTheBoxes()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, company);
        const QString pdf = dir.filePath(QStringLiteral("total.pdf"));
        QCOMPARE(korvaHost(QStringList{QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf} + options).status,
                 0);
        QCOMPARE(valuesAfter(pdfText(pdf), QStringLiteral("Total Geral de caixas:")), QStringList{boxes(company)});
    }

    // The listing's rows in a spreadsheet and a CSV file, written in the same
    // run as its PDF: one row per detail line of the PDF, in the listing's
    // columns under its headings, the same rows in both files.
    void spreadsheets_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("types");    // of the first row's cells
        QTest::addColumn<QString>("detailLine");   // matches once on each detail line of the PDF
        QTest::addColumn<QString>("boxesColumn");  // sums the boxes; empty: a row is a box
        QTest::addColumn<QString>("boxCondition"); // which boxes the listing holds
        // A box number (pdftotext may join it to the product before it).
        const QString box = QStringLiteral("(?<!\\d)1\\d{9}(?!\\d)");
        const QString period = QStringLiteral("\\d\\d/\\d\\d/\\d{4} à \\d\\d/\\d\\d/\\d{4}");
        const QString company = QStringLiteral("nvl(al.codigo_empresa, 1) = 1");
        QTest::newRow("analytic") << QStringList{} << QStringList{"Pallet",      "Alocação",        "Desossa",
                                                                  "Embalagem",   "Rastreabilidade", "Ordem Produção",
                                                                  "Ordem Venda", "Produto",         "Caixa",
                                                                  "Peso"}
                                  << QStringList{"str", "datetime", "datetime", "datetime", "str",
                                                 "str", "int",      "str",      "str",      "float"}
                                  << box << "" << company;
        QTest::newRow("analytic, no packing date, one chamber")
            << QStringList{"--sem-data-embalagem", "--camara", "CAMARA"}
            << QStringList{"Pallet",  "Alocação", "Desossa", "Rastreabilidade", "Ordem Produção", "Ordem Venda",
                           "Produto", "Caixa",    "Peso"}
            << QStringList{"str", "datetime", "datetime", "str", "str", "int", "str", "str", "float"} << box << ""
            << company + " and c.codigo_camara = CAMARA";
        QTest::newRow("synthetic") << QStringList{"--sintetico"}
                                   << QStringList{"Câmara",      "Pallet",  "Período Desossa/Embalagem",
                                                  "Ordem Venda", "Produto", "Qtde Caixas"}
                                   << QStringList{"str", "str", "str", "int", "str", "int"} << period << "Qtde Caixas"
                                   << company;
        QTest::newRow("synthetic, all companies")
            << QStringList{"--sintetico", "--empresa", "0"}
            << QStringList{"Câmara", "Pallet", "Período Desossa/Embalagem", "Ordem Venda", "Produto", "Qtde Caixas"}
            << QStringList{"str", "str", "str", "int", "str", "int"} << period << "Qtde Caixas"
            << "1 = 1";
    }
    void spreadsheets()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, types);
        QFETCH(QString, detailLine);
        QFETCH(QString, boxesColumn);
        QFETCH(QString, boxCondition);
        options.replaceInStrings(QStringLiteral("CAMARA"), camara());
        boxCondition.replace(QStringLiteral("CAMARA"), camara());
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("r.pdf")), xlsx = out.filePath(QStringLiteral("r.xlsx")),
                      csv = out.filePath(QStringLiteral("r.csv"));
        const Run r = korvaHost(QStringList{QStringLiteral("report"), db, QStringLiteral("--xlsx-plano"), xlsx,
                                            QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv}
                                + options);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("xlsx-plano: ") + xlsx) && r.out.contains(QStringLiteral("csv: ") + csv),
                 qPrintable(r.out));
        QCOMPARE(filesIn(out.path()), (QStringList{"r.csv", "r.pdf", "r.xlsx"}));
        // Nobody is there: the run asks nothing (such as whether to open the spreadsheet).
        QVERIFY2(!r.out.contains(QStringLiteral("dialog:")), qPrintable(r.out));

        const Workbook wb = readXlsx(xlsx);
        QCOMPARE(wb.sheets.value(0), QStringLiteral("Relatório"));
        QVERIFY(wb.rows.size() > 2);
        QStringList headingCells = headings;
        QCOMPARE(wb.rows[0],
                 headingCells.replaceInStrings(QRegularExpression(QStringLiteral("^")), QStringLiteral("str:")));
        QStringList firstTypes;
        for (const QString &c : wb.rows[1]) firstTypes << c.section(QLatin1Char(':'), 0, 0);
        QCOMPARE(firstTypes, types);

        // As many rows as the report prints detail lines, holding its boxes.
        const QString text = pdfText(pdf);
        QCOMPARE(wb.rows.size() - 1, text.count(QRegularExpression(detailLine)));
        const qsizetype column = headings.indexOf(boxesColumn);
        double sum = 0;
        for (qsizetype i = 1; i < wb.rows.size(); ++i)
            sum += column < 0 ? 1 : values(wb.rows[i]).value(column).toDouble();
        QCOMPARE(QString::number(sum), boxes(boxCondition));

        // The CSV holds the same rows: BOM, ";" after every value, CR LF.
        QByteArray expected("\xEF\xBB\xBF");
        for (qsizetype i = 0; i < wb.rows.size(); ++i) {
            QString line;
            for (const QString &c : wb.rows[i]) line += (i == 0 ? values({c}).first() : csvValue(c)) + QLatin1Char(';');
            expected += line.toUtf8() + "\r\n";
        }
        QCOMPARE(readAll(csv), expected);
    }

    // A report that finds nothing heads its page with the filters as chosen,
    // says so under the header and on a dialog line, totals zero, exit 0.
    void emptyResultShowsTheFilters_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("header"); // texts the header shows
        QTest::addColumn<QString>("total");      // the listing's total line
        QTest::newRow("analytic") << QStringList{"--pallet", "999999", "--data", "01/01/2020", "31/01/2020"}
                                  << QStringList{"Pallet: 999999", "01/01/2020 à 31/01/2020", "Empresa: 1 -"}
                                  << "Total Geral de caixas: 0";
        QTest::newRow("synthetic") << QStringList{"--sintetico", "--etiqueta", "NAO-EXISTE", "--empresa", "0"}
                                   << QStringList{"Empresa: Todas", "Pallet: Todos"} << "";
    }
    void emptyResultShowsTheFilters()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, header);
        QFETCH(QString, total);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("vazio.pdf")), csv = out.filePath(QStringLiteral("vazio.csv"));
        const Run r = korvaHost(
            QStringList{QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv}
            + options);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral(
                     "dialog: information: Nenhum registro foi encontrado para os filtros informados.\n")),
                 qPrintable(r.out));
        const QString text = pdfText(pdf).simplified();
        for (const QString &h : header) QVERIFY2(text.contains(h), qPrintable(h + QStringLiteral(" in ") + text));
        QVERIFY(text.contains(QStringLiteral("Nenhum registro foi encontrado para os filtros informados.")));
        if (!total.isEmpty()) QVERIFY2(text.contains(total), qPrintable(text));
        QCOMPARE(readAll(csv).count("\r\n"), 1); // the headings alone
    }

    // Dates read dd/mm/yyyy whatever the locale; numbers follow a real locale,
    // and with none chosen (C.UTF-8, as on most servers) the suite's own ","
    // decimals, never C's "93.250" that reads as ninety-three thousand.
    void formatsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("weight"); // the first row's weight as the CSV writes it
        QTest::newRow("no locale") << "C.UTF-8"
                                   << "comma";
        QTest::newRow("Brazilian") << "pt_BR.UTF-8"
                                   << "comma";
        QTest::newRow("American") << "en_US.UTF-8"
                                  << "point";
    }
    void formatsFollowTheLocale()
    {
        QFETCH(QString, lang);
        QFETCH(QString, weight);
        QTemporaryDir out;
        const QString csv = out.filePath(QStringLiteral("r.csv"));
        const Run r = korva::testing::korvaHostIn(
            {QStringLiteral("report"), db, QStringLiteral("--csv"), csv}, [&](QProcessEnvironment &env) {
                for (const char *name : {"KORVA_LOCALE", "LC_ALL", "LC_NUMERIC", "LC_TIME", "LANGUAGE"})
                    env.remove(QString::fromLatin1(name));
                env.insert(QStringLiteral("LANG"), lang);
            });
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        const QStringList cells = QString::fromUtf8(readAll(csv)).split(QStringLiteral("\r\n")).value(1).split(u';');
        // Pallet;Alocação;Desossa;Embalagem;...;Peso;
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                     .match(cells.value(1))
                     .hasMatch(),
                 qPrintable(cells.join(u';')));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(cells.value(2)).hasMatch(),
                 qPrintable(cells.join(u';')));
        const QString peso = cells.value(9);
        QVERIFY2(
            QRegularExpression(weight == u"comma" ? QStringLiteral("^\\d+,\\d+$") : QStringLiteral("^\\d+\\.\\d+$"))
                .match(peso)
                .hasMatch(),
            qPrintable(peso));
    }

    // A scheduled run has no display and names no platform: the report is
    // drawn off screen all the same.
    void runsWithoutADisplay()
    {
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("r.pdf"));
        const Run r = korva::testing::korvaHostIn(
            {QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf}, [](QProcessEnvironment &env) {
                for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                    env.remove(QString::fromLatin1(name));
            });
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Relação de Pallets e Produção")));
    }

    // A run for one file reads the report's rows once, a window at a time,
    // holding only those; its file is the one a run for several files, which
    // holds every row, writes.
    void streamedFilesAreTheWholeOnes()
    {
        korva::testing::DemoDatabase big;
        KORVA_CREATE_DEMO_DATABASE(big, 9000); // about a third of the boxes stand in the listing
        QTemporaryDir out;
        auto file = [&out](const char *name) { return out.filePath(QString::fromLatin1(name)); };
        for (const QStringList &single : {QStringList{QStringLiteral("--pdf"), file("s.pdf")},
                                          QStringList{QStringLiteral("--csv"), file("s.csv")}}) {
            const Run r = korvaHost(QStringList{QStringLiteral("report"), big.name()} + single);
            QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        }
        const Run r = korvaHost({QStringLiteral("report"), big.name(), QStringLiteral("--pdf"), file("w.pdf"),
                                 QStringLiteral("--csv"), file("w.csv")});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        auto pages = [](const QString &pdf) {
            QStringList lines = pdfText(pdf).split(u'\n');
            lines.removeIf([](const QString &l) { return l.contains(QStringLiteral("Emissão:")); });
            return lines;
        };
        const QStringList whole = pages(file("w.pdf"));
        QVERIFY(whole.size() > 3000);
        QCOMPARE(pages(file("s.pdf")), whole);
        const QByteArray rows = readAll(file("w.csv"));
        QVERIFY(rows.count('\n') > 3000);
        QCOMPARE(readAll(file("s.csv")), rows);
    }

    // The report is drawn without any widget: a platform that cannot show a
    // window (which a widget application refuses to start on) does not stop
    // it, filters, their checks and every output included; only a picture of
    // the window needs one.
    void runsWithoutWidgets()
    {
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("r.pdf")), csv = out.filePath(QStringLiteral("r.csv")),
                      png = out.filePath(QStringLiteral("r.png"));
        auto noPlatform = [](QProcessEnvironment &env) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        };
        const QStringList run{QStringLiteral("report"),   db,
                              QStringLiteral("--pdf"),    pdf,
                              QStringLiteral("--csv"),    csv,
                              QStringLiteral("--camara"), QStringLiteral("12"),
                              QStringLiteral("--mix"),    QStringLiteral("7")};
        Run r = korva::testing::korvaHostIn(run, noPlatform);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Relação de Pallets e Produção")));
        QVERIFY(QFileInfo(csv).size() > 0);
        // An unknown mix is refused by the same check as in the window.
        r = korva::testing::korvaHostIn({QStringLiteral("report"), db, QStringLiteral("--csv"), csv,
                                         QStringLiteral("--mix"), QStringLiteral("999")},
                                        noPlatform);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.out.contains(QStringLiteral("dialog: warning: Mix de Produto não encontrado")), qPrintable(r.out));
        // A picture of the window needs a platform that shows one.
        r = korva::testing::korvaHostIn(run + QStringList{QStringLiteral("--screenshot"), png}, noPlatform);
        QVERIFY(r.status != 0);
        QVERIFY(!QFileInfo::exists(png));
    }

    // A filter set saved under a name runs again by that name; filters given
    // beside it override its own; each user has sets of their own.
    void savedFilterSets()
    {
        QTemporaryDir ana, bia, out;
        const auto as = [](const QTemporaryDir &user) {
            return [&user](QProcessEnvironment &env) { env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.path()); };
        };
        const QString c1 = camara();
        const QString c2 = scalar(QStringLiteral(
            "select max(c.codigo_camara) from korva_mat.camara c, korva_pcp.pallet pa, korva_pcp.lote_entrada l "
            "where pa.id_camara = c.id_camara and l.id_pallet = pa.id_pallet and l.expedido = 0 and l.cancelado = 0"));
        QVERIFY(c1 != c2);
        Run r = korva::testing::korvaHostIn({QStringLiteral("report"), db, QStringLiteral("--save-preset"),
                                             QStringLiteral("estoque"), QStringLiteral("--camara"), c1,
                                             QStringLiteral("--sintetico")},
                                            as(ana));
        QVERIFY2(r.status == 0 && r.out.contains(QStringLiteral("preset: estoque")), qPrintable(r.out + r.err));
        // The chamber column of every row of the CSV: "CODE-NAME".
        const auto chambers = [&](const QStringList &options, const QTemporaryDir &user) {
            const QString csv = out.filePath(QStringLiteral("r.csv"));
            QFile::remove(csv);
            const Run run = korva::testing::korvaHostIn(
                QStringList{QStringLiteral("report"), db, QStringLiteral("--csv"), csv} + options, as(user));
            QSet<QString> seen;
            if (run.status != 0) return QStringList{QStringLiteral("status %1: %2").arg(run.status).arg(run.err)};
            const QStringList lines = QString::fromUtf8(readAll(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            if (!lines.value(0).contains(QStringLiteral("Qtde Caixas"))) return QStringList{lines.value(0)};
            for (const QString &line : lines.mid(1)) seen << line.section(u';', 0, 0).section(u'-', 0, 0);
            QStringList sorted(seen.begin(), seen.end());
            sorted.removeAll(QString()); // a chamber named once for its rows
            return sorted;
        };
        QCOMPARE(chambers({QStringLiteral("--preset"), QStringLiteral("estoque")}, ana), QStringList{c1});
        QCOMPARE(chambers({QStringLiteral("--preset"), QStringLiteral("estoque"), QStringLiteral("--camara"), c2}, ana),
                 QStringList{c2});
        // Another user has no such set.
        r = korva::testing::korvaHostIn({QStringLiteral("report"), db, QStringLiteral("--preset"),
                                         QStringLiteral("estoque"), QStringLiteral("--csv"),
                                         out.filePath(QStringLiteral("b.csv"))},
                                        as(bia));
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("não existe conjunto de filtros 'estoque'")), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("b.csv"))));
    }

    // A saved set is checked by the window's rules: what it names that no
    // longer exists (removed after it was saved, or never there) stops an
    // unattended run with status 1 and one message naming it, and no file is
    // written or replaced. Filters the line gives are not the set's.
    void savedSetNamingWhatNoLongerExists_data()
    {
        QTest::addColumn<QStringList>("saved"); // the options saved with --save-preset
        QTest::addColumn<QByteArray>("byHand"); // or the set as written into the settings by hand
        QTest::addColumn<QString>("removal");   // what is deleted from the database after saving
        QTest::addColumn<QStringList>("line");  // options given beside --preset
        QTest::addColumn<QString>("leftOut");   // what the message names; empty: the run goes on
        // Each row removes rows no other row uses: they share one database.
        QTest::newRow("a company no longer permitted")
            << QStringList{"--empresa", "2"} << QByteArray()
            << "DELETE FROM korva.empresas_permitidas WHERE codigo_empresa = 2" << QStringList{} << "--empresa 2";
        QTest::newRow("a company never permitted")
            << QStringList{"--empresa", "3"} << QByteArray() << "" << QStringList{} << "--empresa 3";
        QTest::newRow("a chamber removed")
            << QStringList{"--camara", "20", "--sintetico"} << QByteArray()
            << "DELETE FROM korva_mat.camara WHERE codigo_camara = 20" << QStringList{} << "--camara 20";
        QTest::newRow("a product removed")
            << QStringList{"--produto", "1008"} << QByteArray()
            << "DELETE FROM korva_ven.produto WHERE codigo_produto = '1008'" << QStringList{} << "--produto 1008";
        QTest::newRow("a mix removed") << QStringList{"--mix", "5"} << QByteArray()
                                       << "DELETE FROM korva_ven.produto_mix WHERE id_produto_mix = 5" << QStringList{}
                                       << "--mix 5";
        QTest::newRow("a destination no order goes to")
            << QStringList{"--destino", "728"} << QByteArray() << "" << QStringList{} << "--destino 728";
        QTest::newRow("an address of another chamber")
            << QStringList{"--camara", "2", "--endereco", "5"} << QByteArray() << "" << QStringList{} << "--endereco 5";
        QTest::newRow("a pallet and an order that never existed")
            << QStringList{"--pallet", "999999", "--ordem-producao", "999999"} << QByteArray() << "" << QStringList{}
            << "--pallet 999999, --ordem-producao 999999";
        QTest::newRow("a date written by hand")
            << QStringList{} << QByteArray("[filtros.estoque]\ndata-abate=31/02/2026 01/03/2026\n") << ""
            << QStringList{} << "--data-abate 31/02/2026 01/03/2026";
        QTest::newRow("a chamber the line replaces")
            << QStringList{"--camara", "999"} << QByteArray() << "" << QStringList{"--camara", "1"} << "";
    }
    void savedSetNamingWhatNoLongerExists()
    {
        QFETCH(QStringList, saved);
        QFETCH(QByteArray, byHand);
        QFETCH(QString, removal);
        QFETCH(QStringList, line);
        QFETCH(QString, leftOut);
        if (!scratch) {
            scratch = std::make_unique<korva::testing::DemoDatabase>();
            KORVA_CREATE_DEMO_DATABASE(*scratch, 200);
        }
        const QString base = scratch->name();
        QTemporaryDir user, out;
        const auto asUser = [&user](QProcessEnvironment &env) {
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.path());
        };
        if (byHand.isEmpty()) {
            const Run r = korva::testing::korvaHostIn(
                QStringList{QStringLiteral("report"), base, QStringLiteral("--save-preset"), QStringLiteral("estoque")}
                    + saved,
                asUser);
            QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        } else {
            QVERIFY(QDir(user.path()).mkpath(QStringLiteral("KORVA")));
            QVERIFY(writeFile(user.filePath(QStringLiteral("KORVA/relatorios.ini")), byHand));
        }
        if (!removal.isEmpty()) {
            const Run r = korvaHost({QStringLiteral("sql"), base, removal});
            QVERIFY2(r.status == 0, qPrintable(r.err));
        }

        const QString csv = out.filePath(QStringLiteral("estoque.csv"));
        QVERIFY(writeFile(csv, "antigo"));
        const Run r = korva::testing::korvaHostIn(QStringList{QStringLiteral("report"), base,
                                                              QStringLiteral("--preset"), QStringLiteral("estoque"),
                                                              QStringLiteral("--csv"), csv, QStringLiteral("--pdf"),
                                                              out.filePath(QStringLiteral("estoque.pdf"))}
                                                      + line,
                                                  asUser);
        if (leftOut.isEmpty()) {
            QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
            QVERIFY(readAll(csv) != "antigo");
            return;
        }
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err,
                 QStringLiteral("korva-host: o conjunto de filtros 'estoque' tem filtros que não existem mais no "
                                "sistema: %1; o relatório não foi gravado\n")
                     .arg(leftOut));
        QVERIFY2(!r.out.contains(QStringLiteral("dialog:")), qPrintable(r.out));
        QCOMPARE(filesIn(out.path()), QStringList{"estoque.csv"});
        QCOMPARE(readAll(csv), QByteArray("antigo"));
    }

    // A few rows of the analytic spreadsheet against their boxes on the server.
    void spreadsheetRowsAreTheBoxes()
    {
        const QString xlsx = dir.filePath(QStringLiteral("caixas.xlsx"));
        QCOMPARE(korvaHost({QStringLiteral("report"), db, QStringLiteral("--xlsx-plano"), xlsx}).status, 0);
        const Workbook wb = readXlsx(xlsx);
        QVERIFY(wb.rows.size() > 3);
        const QStringList headings = values(wb.rows[0]);
        for (qsizetype i : {qsizetype(1), wb.rows.size() / 2, wb.rows.size() - 1}) {
            const QStringList row = values(wb.rows[i]);
            const auto cell = [&](const char *heading) {
                return row.value(headings.indexOf(QString::fromUtf8(heading)));
            };
            const QString box = scalar(QStringLiteral("select to_char(l.id_pallet) || '|' || to_char(pa.data_alocacao, "
                                                      "'YYYY-MM-DD HH24:MI:SS') || '|' || l.peso "
                                                      "from korva_pcp.lote_entrada l, korva_pcp.pallet pa "
                                                      "where pa.id_pallet = l.id_pallet and l.numero_caixa = '%1'")
                                           .arg(cell("Caixa")));
            QCOMPARE(box, QStringList({cell("Pallet"), cell("Alocação"), cell("Peso")}).join(QLatin1Char('|')));
        }
    }

    void stoppedRunsLeaveNoFile_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printed");
        QTest::newRow("unknown destination")
            << QStringList{"--destino", "999"} << 1 << "dialog: warning: Destino não encontrado no Sistema!";
        QTest::newRow("reversed range") << QStringList{
            "--data-abate", "31/03/2024",
            "01/03/2024"} << 1 << "dialog: warning: A data inicial do filtro \"Data Abate\" é posterior à data final.";
        QTest::newRow("unknown mix") << QStringList{"--mix", "999999"} << 1
                                     << "dialog: warning: Mix de Produto não encontrado ou não cadastrado no sistema!";
        QTest::newRow("company not listed") << QStringList{"--empresa", "99"} << 2 << "99";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "";
        QTest::newRow("one date") << QStringList{"--data", "01/03/2024"} << 2 << "";
    }
    void stoppedRunsLeaveNoFile()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, printed);
        // The PDF is new; the spreadsheet and the CSV would replace files of an earlier run.
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("stopped.pdf")),
                      xlsx = out.filePath(QStringLiteral("old.xlsx")), csv = out.filePath(QStringLiteral("old.csv"));
        QVERIFY(writeFile(xlsx, "antigo") && writeFile(csv, "antigo"));
        const Run r = korvaHost(QStringList{QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf,
                                            QStringLiteral("--xlsx"), xlsx, QStringLiteral("--csv"), csv}
                                + options);
        QCOMPARE(r.status, status);
        QVERIFY2((r.out + r.err).contains(printed), qPrintable(r.out + r.err));
        QCOMPARE(filesIn(out.path()), (QStringList{"old.csv", "old.xlsx"}));
        QCOMPARE(readAll(xlsx), QByteArray("antigo"));
        QCOMPARE(readAll(csv), QByteArray("antigo"));
    }

    // A target whose folder cannot take it stops the run before anything is
    // opened, with one message naming the file (status 2, no usage): no output
    // is left, not even those whose folders could take them.
    void unwritableFolder_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("folder");
        for (const char *option : {"--pdf", "--xlsx", "--csv"}) {
            QTest::addRow("%s, missing folder", option) << option << "falta/pasta";
            QTest::addRow("%s, a file as folder", option) << option << "arquivo";
        }
    }
    void unwritableFolder()
    {
        QFETCH(QString, option);
        QFETCH(QString, folder);
        QTemporaryDir out;
        QVERIFY(writeFile(out.filePath(QStringLiteral("arquivo")), "x"));
        QStringList args{QStringLiteral("report"), db};
        const QString bad = out.filePath(folder + QStringLiteral("/saida"));
        for (const QString &o : {QStringLiteral("--pdf"), QStringLiteral("--xlsx"), QStringLiteral("--csv")})
            args << o
                 << (o == option ? bad : out.filePath(QStringLiteral("saida") + o.mid(1).prepend(QLatin1Char('.'))));
        const Run r = korvaHost(args);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.err.trimmed().split(QLatin1Char('\n')).size(), 1);
        QVERIFY2(r.err.contains(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(bad)),
                 qPrintable(r.err));
        QVERIFY2(!r.out.contains(QStringLiteral("dialog:")), qPrintable(r.out));
        QCOMPARE(filesIn(out.path()), QStringList{"arquivo"});
    }

    void outputsRequired_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("usage");
        QTest::newRow("no output")
            << QStringList{}
            << "report precisa de pelo menos uma saída entre --pdf FILE, --xlsx FILE, --xlsx-plano FILE, --csv FILE"
            << true;
        QTest::newRow("one file twice") << QStringList{"--pdf", "same", "--csv", "same"}
                                        << "Não foi possível gravar o arquivo \"same\": foi informado para duas saídas"
                                        << false;
    }
    void outputsRequired()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, printed);
        QFETCH(bool, usage);
        QTemporaryDir out;
        options.replaceInStrings(QStringLiteral("same"), out.filePath(QStringLiteral("same")));
        const Run r = korvaHost(QStringList{QStringLiteral("report"), db} + options);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(printed.replace(QStringLiteral("same"), out.filePath(QStringLiteral("same")))),
                 qPrintable(r.err));
        QCOMPARE(r.err.contains(QStringLiteral("uso: korva-host report DB")), usage);
        QVERIFY(filesIn(out.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReportCli)
#include "tst_report_cli.moc"
