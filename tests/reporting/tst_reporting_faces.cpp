// One face for a report's font, matched once: the layout measures and the PDF
// draws the same face, also when only fontconfig's rules know the family. The
// test runs under a fontconfig configuration of its own (FONTCONFIG_FILE, set
// before anything asks fontconfig): the system's, plus a family that only a
// rule maps to Liberation Sans, and copies of Liberation Sans whose names the
// PDF must escape and one whose file breaks after fontconfig has read it.
#include "OneTextPage.h"
#include "ReadBack.h"
#include "core/Exceptions.h"
#include "reporting/Devices.h"
#include "reporting/FontFaces.h"
#include "reporting/PdfFile.h"
#include "reporting/ReportEngine.h"
#include "reporting/TextMetrics.h"
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

using namespace korva;
using namespace korva::reporting;
using korva::testing::readAll;
using korva::testing::readerComplaints;
using korva::testing::runReader;
using korva::testing::writeFile;

namespace {

// The family only fontconfig's rule maps (to Liberation Sans).
const QString kRuleFamily = QStringLiteral("Korva Teste Sans");
// Copies of Liberation Sans under families of their own: PostScript names
// holding '#', or none valid (a blank), so that the family names the font;
// and one whose file is emptied once fontconfig has read it.
const QString kHashFamily = QStringLiteral("Korva Cerquilha");
const QString kUnnamedFamily = QStringLiteral("Korva Ímpar #2");
const QString kBrokenFamily = QStringLiteral("Korva Quebrada");

QTemporaryDir *g_dir = nullptr;

QString fontPath(const QString &file)
{
    return g_dir->filePath(QStringLiteral("fonts/") + file);
}

// A TrueType font with the PostScript name (name id 6) replaced by another
// of the same length, in every record; empty when the font has no such name.
QByteArray withPostScriptName(QByteArray font, const QByteArray &name)
{
    auto u16 = [&](qsizetype at) { return at + 2 <= font.size() ? (uchar(font[at]) << 8) | uchar(font[at + 1]) : -1; };
    auto u32 = [&](qsizetype at) { return (qint64(u16(at)) << 16) | u16(at + 2); };
    const int tables = u16(4);
    qint64 table = -1;
    for (int i = 0; i < tables; ++i)
        if (font.mid(12 + 16 * i, 4) == "name") table = u32(12 + 16 * i + 8);
    if (table < 0) return {};
    const int count = u16(table + 2);
    const qint64 strings = table + u16(table + 4);
    bool replaced = false;
    for (int i = 0; i < count; ++i) {
        const qint64 record = table + 6 + 12 * i;
        if (u16(record + 6) != 6) continue;
        const int platform = u16(record);
        const int length = u16(record + 8);
        const qint64 at = strings + u16(record + 10);
        QByteArray text;
        if (platform == 1) {
            text = name;
        } else {
            for (const char c : name) text.append('\0').append(c); // UTF-16BE
        }
        if (text.size() != length || at + length > font.size()) return {};
        font.replace(at, length, text);
        replaced = true;
    }
    return replaced ? font : QByteArray();
}

// The file of Liberation Sans, as the system's fontconfig finds it (asked in
// a process of its own: this one must not start fontconfig yet).
QString liberationSans()
{
    const QString file = runReader(QStringLiteral("fc-match"), {QStringLiteral("--format=%{file}"),
                                                                QStringLiteral("Liberation Sans:style=Regular")});
    return file.endsWith(QLatin1String("LiberationSans-Regular.ttf")) ? file : QString();
}

// The configuration: the system's (a relative name is read from the
// system's configuration folder), the fonts folder, the rules. Returns an
// error text, empty when all is in place.
QString setUpFontconfig()
{
    const QString source = liberationSans();
    if (source.isEmpty()) return QStringLiteral("Liberation Sans is not installed (fonts-liberation)");
    const QByteArray original = readAll(source);
    QDir().mkpath(g_dir->filePath(QStringLiteral("fonts")));
    // "LiberationSans": 14 characters, and so each replacement.
    const QByteArray hashed = withPostScriptName(original, "Korva#Teste-Sa");
    const QByteArray unnamed = withPostScriptName(original, "Korva Teste Sa");
    if (hashed.isEmpty() || unnamed.isEmpty()) return QStringLiteral("no PostScript name in ") + source;
    if (!writeFile(fontPath(QStringLiteral("hash.ttf")), hashed)
        || !writeFile(fontPath(QStringLiteral("unnamed.ttf")), unnamed)
        || !writeFile(fontPath(QStringLiteral("broken.ttf")), original))
        return QStringLiteral("cannot write the fonts");
    auto family = [](const QString &file, const QString &name) {
        return QStringLiteral("  <match target=\"scan\">\n"
                              "    <test name=\"file\"><string>%1</string></test>\n"
                              "    <edit name=\"family\" mode=\"assign_replace\"><string>%2</string></edit>\n"
                              "  </match>\n")
            .arg(fontPath(file).toHtmlEscaped(), name.toHtmlEscaped());
    };
    const QString conf =
        QStringLiteral(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            "<fontconfig>\n"
            "  <cachedir>%1</cachedir>\n"
            "  <include ignore_missing=\"no\">fonts.conf</include>\n"
            "  <dir>%2</dir>\n"
            "  <match target=\"pattern\">\n"
            "    <test name=\"family\"><string>%3</string></test>\n"
            "    <edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>Liberation Sans</string></edit>\n"
            "  </match>\n")
            .arg(g_dir->filePath(QStringLiteral("cache")), g_dir->filePath(QStringLiteral("fonts")), kRuleFamily)
        + family(QStringLiteral("hash.ttf"), kHashFamily) + family(QStringLiteral("unnamed.ttf"), kUnnamedFamily)
        + family(QStringLiteral("broken.ttf"), kBrokenFamily) + QStringLiteral("</fontconfig>\n");
    const QString confPath = g_dir->filePath(QStringLiteral("fonts.conf"));
    if (!writeFile(confPath, conf.toUtf8())) return QStringLiteral("cannot write ") + confPath;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(confPath));
    return QString();
}

// The lines pdftotext reads, blanks at their ends dropped.
QStringList pdfLines(const QString &pdf)
{
    QStringList lines;
    for (const QString &line :
         runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return lines;
}

// pdffonts' rows: name type encoding emb sub uni object ID.
QStringList pdfFonts(const QString &pdf)
{
    return runReader(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
}

} // namespace

class TestReportingFaces : public QObject {
    Q_OBJECT
private slots:
    void ruleMappedFaceIsMeasuredAndDrawn();
    void pdfNamesAreEscaped_data();
    void pdfNamesAreEscaped();
    void fontNamesComeBackFromReaders_data();
    void fontNamesComeBackFromReaders();
    void brokenFaceIsReportedAsSuch();
};

// A text too wide for its box, at widths a step apart: the engine says where
// each is cut, the PDF draws exactly that, in the face fontconfig's rule maps
// the family to.
void TestReportingFaces::ruleMappedFaceIsMeasuredAndDrawn()
{
    const FaceMatch &match = matchFace(DrawFont{kRuleFamily, 10, false, false});
    QCOMPARE(match.family, QStringLiteral("Liberation Sans"));
    QVERIFY2(match.path.endsWith("LiberationSans-Regular.ttf"), match.path.constData());

    ReportLayout layout;
    Font font;
    font.family = kRuleFamily;
    font.size = 10;
    const QString text = QStringLiteral("Câmara Fria Sul — Pallet 0042 Coxão Traseiro");
    Band &header = layout.pageHeader();
    // A tenth of a millimetre apart: where Qt's measure (at its rounded pixel
    // size) and the face's own advances part, a cut moves by a character.
    const int count = 61;
    header.height = count * 4.5;
    for (int i = 0; i < count; ++i)
        header.addLabel(QStringLiteral("l%1").arg(i), text, 0, i * 4.5, font, Alignment::Left, 20 + 0.1 * i).height =
            4.2;
    const ReportDocument doc = ReportEngine(layout).generate();
    QCOMPARE(doc.pageCount(), 1);

    // The engine's own cut, and that it is a cut where the face says.
    TextMetrics metrics;
    QStringList shown;
    for (const PageItem &item : doc.pages.front().items) {
        const auto *t = std::get_if<TextItem>(&item);
        if (!t) continue;
        QCOMPARE(t->font.family, kRuleFamily);
        const TextCut cut = metrics.cut(*t);
        QVERIFY(cut.clipped);
        QVERIFY(cut.length > 0 && cut.length < text.size());
        QVERIFY(metrics.width(t->font, text.left(cut.length)) <= t->box.width() + 0.01);
        QVERIFY(metrics.width(t->font, text.left(cut.length + 1)) > t->box.width());
        QCOMPARE(metrics.shownText(*t), text.left(cut.length));
        shown << text.left(cut.length);
    }
    QCOMPARE(shown.size(), count);
    QVERIFY2(count - shown.removeDuplicates() >= 3, "the widths should cut the text at several places");

    const QString pdf = g_dir->filePath(QStringLiteral("regra.pdf"));
    PdfDevice::write(doc, pdf);
    QCOMPARE(readerComplaints(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}), QString());
    QStringList expected;
    for (const PageItem &item : doc.pages.front().items)
        if (const auto *t = std::get_if<TextItem>(&item)) expected << metrics.shownText(*t).trimmed();
    QCOMPARE(pdfLines(pdf), expected);
    // The face drawn is the one the rule maps to, embedded.
    const QStringList fonts = pdfFonts(pdf);
    QCOMPARE(fonts.size(), 1);
    QVERIFY2(fonts.at(0).contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans +CID TrueType +"
                                                                    "Identity-H +yes yes yes"))),
             qPrintable(fonts.at(0)));
    // Qt is handed the same face for the screen and the printer.
    QCOMPARE(toQFont(doc.pages.front().findByName(QStringLiteral("l0"))->font, 10).family(),
             QStringLiteral("Liberation Sans"));
}

void TestReportingFaces::pdfNamesAreEscaped_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QByteArray("LiberationSans-Bold") << QByteArray("/LiberationSans-Bold ");
    QTest::newRow("blank") << QByteArray("Liberation Sans") << QByteArray("/Liberation#20Sans ");
    QTest::newRow("number sign") << QByteArray("Korva#1") << QByteArray("/Korva#231 ");
    QTest::newRow("delimiters") << QByteArray("a(b)c<d>e[f]g{h}i/j%k")
                                << QByteArray("/a#28b#29c#3Cd#3Ee#5Bf#5Dg#7Bh#7Di#2Fj#25k ");
    QTest::newRow("beyond ASCII") << QStringLiteral("Ímpar").toUtf8() << QByteArray("/#C3#8Dmpar ");
    QTest::newRow("controls") << QByteArray("a\tb\x7f", 4) << QByteArray("/a#09b#7F ");
    QTest::newRow("empty") << QByteArray() << QByteArray("/ ");
}

void TestReportingFaces::pdfNamesAreEscaped()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, written);
    QByteArray out;
    pdf::Tokens(out).name(name);
    QCOMPARE(out, written);
}

// Font names with '#' or beyond ASCII go into the file escaped; the readers
// take the file without a word and give the names back as they were.
void TestReportingFaces::fontNamesComeBackFromReaders_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("name");     // as pdffonts shows it, after the subset tag
    QTest::addColumn<QByteArray>("token"); // as the file holds it
    QTest::newRow("# in the PostScript name") << kHashFamily << "Korva#Teste-Sa" << QByteArray("Korva#23Teste-Sa");
    // No valid PostScript name: the family's, without its blanks, as PDF derives it.
    QTest::newRow("named by its family") << kUnnamedFamily << QStringLiteral("KorvaÍmpar#2")
                                         << QByteArray("Korva#C3#8Dmpar#232");
}

void TestReportingFaces::fontNamesComeBackFromReaders()
{
    QFETCH(QString, family);
    QFETCH(QString, name);
    QFETCH(QByteArray, token);
    const QString text = QStringLiteral("Etiqueta 0042 Coxão");
    const DrawFont font{family, 10, false, false};
    const ReportDocument doc = testing::oneTextPage(text, font);
    QVERIFY2(matchFace(font).path.startsWith(QFile::encodeName(fontPath(QString()))), matchFace(font).path.constData());
    const QString pdf = g_dir->filePath(QStringLiteral("nome.pdf"));
    PdfDevice::write(doc, pdf);

    QCOMPARE(readerComplaints(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}), QString());
    QCOMPARE(readerComplaints(QStringLiteral("pdffonts"), {pdf}), QString());
    const QStringList fonts = pdfFonts(pdf);
    QCOMPARE(fonts.size(), 1);
    QVERIFY2(fonts.at(0).contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+"))), qPrintable(fonts.at(0)));
    const QString tag = fonts.at(0).left(7);
    QVERIFY2(fonts.at(0).startsWith(tag + name + QLatin1Char(' ')), qPrintable(fonts.at(0)));
    const QByteArray baseFont = "/BaseFont /" + tag.toLatin1() + token + ' ';
    QVERIFY2(readAll(pdf).contains(baseFont), baseFont.constData());
    QCOMPARE(pdfLines(pdf), QStringList{text});
}

// A face fontconfig found but FreeType cannot open is an error that says so,
// naming FreeType and the file, when the layout measures and when a PDF is
// written; no file is left.
void TestReportingFaces::brokenFaceIsReportedAsSuch()
{
    const DrawFont font{kBrokenFamily, 10, false, false};
    const QString file = fontPath(QStringLiteral("broken.ttf"));
    QCOMPARE(QString::fromUtf8(matchFace(font).path), file);
    // The file breaks after fontconfig read it.
    QVERIFY(writeFile(file, QByteArray("not a font")));

    auto failure = [](auto &&run) {
        try {
            run();
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };
    const QString measuring = failure([&] { TextMetrics().width(font, QStringLiteral("Caixa")); });
    QVERIFY2(measuring.contains(QLatin1String("FreeType")) && measuring.contains(QLatin1String("FT_New_Face"))
                 && measuring.contains(file) && measuring.contains(kBrokenFamily),
             qPrintable(measuring));

    const ReportDocument doc = testing::oneTextPage(QStringLiteral("Caixa"), font);
    const QString pdf = g_dir->filePath(QStringLiteral("quebrada.pdf"));
    QCOMPARE(failure([&] { PdfDevice::write(doc, pdf); }), measuring);
    QVERIFY(!QFile::exists(pdf));
}

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    g_dir = &dir;
    // Before anything (Qt included) asks fontconfig.
    if (const QString error = setUpFontconfig(); !error.isEmpty()) {
        qCritical("%s", qPrintable(error));
        return 1;
    }
    QGuiApplication app(argc, argv);
    TestReportingFaces test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reporting_faces.moc"
