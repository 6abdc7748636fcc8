// `korva-host report` on a seeded demo database (a file, or a PostgreSQL
// database as tst_report_groups_pg): the PDF's bookmarks read back
// with qpdf (levels, titles, the pages they open) and its document
// information with pdfinfo; the spreadsheet that keeps the groups read back
// with openpyxl (outline levels, SUBTOTAL formulas and the values they give,
// the frozen heading row and its filter), against the totals the PDF prints.
#include "DemoDatabase.h"
#include "HostProcess.h"
#include "ReadBack.h"
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

using korva::testing::korvaHost;
using korva::testing::pdfBookmarks;
using korva::testing::readSheet;
using korva::testing::runReader;
using korva::testing::Sheet;
using korva::testing::SheetRow;
using Run = korva::testing::HostRun;

QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return runReader(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

// A number as the listing prints it ("1.234,567") as a number.
double printedNumber(QString text)
{
    return text.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The numbers printed after a label, in the order of the document.
QList<double> valuesAfter(const QString &text, const QString &label)
{
    QList<double> out;
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s+(-?[0-9.]+(,[0-9]+)?)"));
    for (auto it = re.globalMatch(text); it.hasNext();) out << printedNumber(it.next().captured(1));
    return out;
}

// LibreOffice's user settings with one change: files from other office
// programs are recalculated whenever they are loaded.
const char *const kRecalculateOnLoad =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\""
    " oor:op=\"fuse\"><value>0</value></prop></item>\n"
    "</oor:items>\n";

} // namespace

class TestReportGroups : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    korva::testing::DemoDatabase demo;
    QString db;

    QString scalar(const QString &sql)
    {
        const Run r = korvaHost({QStringLiteral("sql"), db, sql});
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return r.status == 0 && lines.size() >= 2 ? lines[1] : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        KORVA_CREATE_DEMO_DATABASE(demo, 400);
        db = demo.name();
    }

    // One bookmark for each chamber, address and (analytic) pallet heading,
    // nested in that order, each opening the page its heading is on, the
    // chambers open and the addresses over pallets closed; the
    // document information names the report, the user and the filters.
    void bookmarks_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("prefixes"); // of the titles, by level; the rest names the group
        QTest::newRow("analytic") << QStringList{} << QStringList{"", "Endereço ", "Pallet "};
        QTest::newRow("synthetic") << QStringList{"--sintetico"} << QStringList{"", "Endereço "};
    }
    void bookmarks()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, prefixes);
        const QString pdf = dir.filePath(QStringLiteral("marcadores.pdf"));
        const Run r =
            korvaHost(QStringList{QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf, QStringLiteral("--user"),
                                  QStringLiteral("MARIA"), QStringLiteral("--empresa"), QStringLiteral("0")}
                      + options);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QCOMPARE(korva::testing::readerComplaints(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}), QString());

        const std::vector<korva::testing::PdfBookmark> marks = pdfBookmarks(pdf);
        QVERIFY(marks.size() > 3);
        const QString text = pdfText(pdf);
        QList<int> perLevel(prefixes.size(), 0);
        int previous = -1;
        for (const auto &m : marks) {
            QVERIFY2(m.level >= 0 && m.level < prefixes.size() && m.level <= previous + 1, qPrintable(m.title));
            previous = m.level;
            ++perLevel[m.level];
            QVERIFY2(m.title.startsWith(prefixes[m.level]), qPrintable(m.title));
            QVERIFY2(m.top > 0 && m.top < 842, qPrintable(m.title));
            // The chambers show their addresses; deeper levels start closed.
            QVERIFY2(m.open == (m.level == 0 || m.level == prefixes.size() - 1), qPrintable(m.title));
            // The page it opens shows what it names.
            const QString name = m.title.mid(prefixes[m.level].size());
            QVERIFY2(!name.isEmpty() && pdfText(pdf, m.page).contains(name),
                     qPrintable(QStringLiteral("%1 on page %2").arg(m.title).arg(m.page)));
        }
        QCOMPARE(marks.front().level, 0);
        // As many as the listing has headings (an address heading repeated on
        // the next page says "(continuação)" and has none).
        const QRegularExpression addressHeading(QStringLiteral("^[ \\t]*Endereço:(?!.*continuação)"),
                                                QRegularExpression::MultilineOption);
        QCOMPARE(perLevel[1], int(text.count(addressHeading)));
        if (prefixes.size() > 2) {
            const QRegularExpression chamberHeading(QStringLiteral("^[ \\t]*Câmara:(?!.*continuação)"),
                                                    QRegularExpression::MultilineOption);
            QCOMPARE(perLevel[0], int(text.count(chamberHeading)));
        }

        const QString info = runReader(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Relação de Pallets e Produção\n"))),
                 qPrintable(info));
        // On PostgreSQL the user is the server's login (--user names the embedded server's).
        const QString author =
            demo.isPostgres() ? scalar(QStringLiteral("SELECT USER FROM DUAL")) : QStringLiteral("MARIA");
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+%1\n").arg(author))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+.*Empresa: "))), qPrintable(info));
    }

    // The spreadsheet keeps the listing's groups: headings, details and
    // subtotals at the outline levels of their groups, every SUBTOTAL showing
    // what it computes, and every total the PDF prints standing in the sheet
    // with the same value, in the same order.
    void groupedSheet_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("headingPatterns"); // by level
        QTest::addColumn<QStringList>("totalLabels");     // the PDF's, with their sheet column heading
        QTest::newRow("analytic, all") << QStringList{} << QStringList{"^Câmara:", "^Endereço:", "^Pallet "}
                                       << QStringList{"Total de caixas do Almoxarifado:=Caixas",
                                                      "Peso Total do Almoxarifado:=Peso",
                                                      "Total Geral de caixas:=Caixas", "Peso Total Geral:=Peso"};
        QTest::newRow("analytic, one chamber")
            << QStringList{"--camara", "CAMARA"} << QStringList{"^Câmara:", "^Endereço:", "^Pallet "}
            << QStringList{"Total de caixas:=Caixas", "Peso Total:=Peso", "Total de caixas do Almoxarifado:=Caixas",
                           "Total Geral de caixas:=Caixas", "Peso Total Geral:=Peso"};
        // The chamber has no heading here: its row holds the chamber's description alone.
        QTest::newRow("synthetic") << QStringList{"--sintetico"} << QStringList{"^(?!Endereço:)", "^Endereço:"}
                                   << QStringList{"Total de caixas por Endereço almoxarifado=Qtde Caixas",
                                                  "Total de caixas do pallet=Qtde Caixas"};
    }
    void groupedSheet()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, headingPatterns);
        QFETCH(QStringList, totalLabels);
        options.replaceInStrings(QStringLiteral("CAMARA"),
                                 scalar(QStringLiteral("select min(codigo_camara) from korva_mat.camara")));
        const QString pdf = dir.filePath(QStringLiteral("g.pdf")), xlsx = dir.filePath(QStringLiteral("g.xlsx"));
        const Run r = korvaHost(
            QStringList{QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf, QStringLiteral("--xlsx"), xlsx}
            + options);
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        // No question after the grouped export: it is not the window's export.
        QVERIFY2(!r.out.contains(QStringLiteral("dialog:")), qPrintable(r.out));
        const Sheet sheet = readSheet(xlsx);
        QVERIFY2(sheet.wrong.isEmpty(), qPrintable(sheet.wrong.join('\n')));
        QVERIFY(sheet.rows.size() > 5);
        QCOMPARE(sheet.freeze, QStringLiteral("A2"));
        QVERIFY2(sheet.filter.startsWith(QStringLiteral("A1:")), qPrintable(sheet.filter));
        QVERIFY(sheet.buttonsAbove);

        // Headings at their group's level, the details below the innermost.
        const int detailLevel = int(headingPatterns.size());
        int details = 0;
        for (const SheetRow &row : sheet.rows.mid(1)) {
            bool heading = false;
            for (int level = 0; level < headingPatterns.size() && !heading; ++level)
                if (row.first.contains(QRegularExpression(headingPatterns[level]))
                    && row.formulas.mid(1).join(QString()).isEmpty()) {
                    QVERIFY2(row.level == level, qPrintable(row.first));
                    heading = true;
                }
            if (!heading && !row.first.startsWith(QStringLiteral("Total"))
                && !row.first.startsWith(QStringLiteral("Peso"))) {
                QVERIFY2(row.level == detailLevel, qPrintable(row.formulas.join('|')));
                ++details;
            }
        }
        QVERIFY(details > 0);

        compareTotals(sheet, pdfText(pdf), totalLabels);
        labelsFollowTheColumns(sheet, totalLabels);
    }

    // The grouped sheet opened in LibreOffice, made to compute every formula
    // (the values the file keeps are dropped first, and the profile asks for a
    // recalculation on load): the values it computes are the PDF's.
    void recalculatedByLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty()) QSKIP("LibreOffice is not installed (package libreoffice-calc-nogui)");
        const QString pdf = dir.filePath(QStringLiteral("lo.pdf")), xlsx = dir.filePath(QStringLiteral("lo.xlsx"));
        const Run r =
            korvaHost({QStringLiteral("report"), db, QStringLiteral("--pdf"), pdf, QStringLiteral("--xlsx"), xlsx});
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        const QString bare = dir.filePath(QStringLiteral("sem-valores.xlsx"));
        runReader(korva::testing::systemPython(),
                  {QStringLiteral("-c"),
                   QStringLiteral("import openpyxl, sys; openpyxl.load_workbook(sys.argv[1]).save(sys.argv[2])"), xlsx,
                   bare});
        const Sheet stripped = readSheet(bare);
        const int boxes = int(stripped.rows.value(0).formulas.indexOf(QStringLiteral("Caixas")));
        QVERIFY(boxes > 0);
        QVERIFY(std::isnan(stripped.totals(QStringLiteral("Total Geral de caixas:"), boxes).value(0, 0)));

        // A private profile whose one setting is "always recalculate files
        // from other office programs on load".
        QTemporaryDir profile;
        QVERIFY(QDir().mkpath(profile.filePath(QStringLiteral("user"))));
        QFile settings(profile.filePath(QStringLiteral("user/registrymodifications.xcu")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(kRecalculateOnLoad);
        settings.close();
        QTemporaryDir out;
        QProcess lo;
        lo.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                           QStringLiteral("--outdir"), out.path(), bare});
        lo.closeWriteChannel();
        QVERIFY2(lo.waitForFinished(300000) && lo.exitCode() == 0, qPrintable(lo.readAllStandardError()));
        const Sheet sheet = readSheet(out.filePath(QStringLiteral("sem-valores.xlsx")));
        QVERIFY(sheet.rows.size() > 5);
        compareTotals(sheet, pdfText(pdf),
                      {"Total de caixas do Almoxarifado:=Caixas", "Peso Total do Almoxarifado:=Peso",
                       "Total Geral de caixas:=Caixas", "Peso Total Geral:=Peso"});
    }

private:
    // A row of several totals names them in the order of its columns (the
    // boxes' column stands after the weight's, the PDF prints them the other
    // way round): each caption's column, from the "label=column" entries,
    // left of the next one's. There are such rows where the entries name
    // totals of more than one column.
    static void labelsFollowTheColumns(const Sheet &sheet, const QStringList &totalLabels)
    {
        const QStringList headings = sheet.rows.first().formulas;
        QSet<QString> totalled;
        for (const QString &entry : totalLabels) totalled << entry.section(QLatin1Char('='), 1);
        int checked = 0;
        for (const SheetRow &row : sheet.rows) {
            const QStringList captions = row.first.split(QStringLiteral(" / "));
            if (captions.size() < 2) continue;
            QList<qsizetype> columns;
            for (const QString &caption : captions)
                for (const QString &entry : totalLabels)
                    if (entry.section(QLatin1Char('='), 0, 0) == caption)
                        columns << headings.indexOf(entry.section(QLatin1Char('='), 1));
            if (columns.size() != captions.size()) continue;
            QVERIFY2(std::is_sorted(columns.begin(), columns.end()) && columns.first() < columns.last(),
                     qPrintable(row.first));
            ++checked;
        }
        QCOMPARE(checked > 0, totalled.size() > 1);
    }

    // Every total the PDF prints after each label, in the sheet's rows of that
    // label in the column named after "=" ("label=column heading").
    static void compareTotals(const Sheet &sheet, const QString &text, const QStringList &totalLabels)
    {
        const QStringList headings = sheet.rows.first().formulas;
        for (const QString &entry : totalLabels) {
            const QString label = entry.section(QLatin1Char('='), 0, 0);
            const int column = int(headings.indexOf(entry.section(QLatin1Char('='), 1)));
            QVERIFY2(column > 0, qPrintable(entry));
            const QList<double> printed = valuesAfter(text, label);
            const QList<double> inSheet = sheet.totals(label, column);
            QVERIFY2(!printed.isEmpty(), qPrintable(label));
            QCOMPARE(inSheet.size(), printed.size());
            for (qsizetype i = 0; i < printed.size(); ++i)
                QVERIFY2(qAbs(inSheet[i] - printed[i]) < 0.0005,
                         qPrintable(QStringLiteral("%1 #%2: %3 in the sheet, %4 in the PDF")
                                        .arg(label)
                                        .arg(i)
                                        .arg(inSheet[i])
                                        .arg(printed[i])));
        }
    }
};

QTEST_GUILESS_MAIN(TestReportGroups)
#include "tst_report_groups.moc"
