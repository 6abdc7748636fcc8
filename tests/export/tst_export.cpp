// The export routines of the report-parameter form base, the xlsx writer and
// the automation stand-in, the consult form base and the export dialog, on a
// small table of the embedded server; every file is read back by a real
// reader (openpyxl, poppler, the bytes themselves, LibreOffice when asked for).
#include "ExportFixture.h"
#include "SampleReport.h"
#include "TestSupport.h"
#include "automation/Automation.h"
#include "automation/LibreOffice.h"
#include "core/Exceptions.h"
#include "print/C_Consult_Form5.h"
#include "print/C_Print_Form5.h"
#include "print/U_RelatorioExportar.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include "xlsx/Workbook.h"
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <unistd.h>

using namespace korva;
using namespace korva::testing;

namespace {

// The comparisons take the message texts whole, spaces before the line break included, so a
// changed character in a routine's wording fails the tests. This one is expected for a query that
// cannot be read; a target file that cannot be written gets another text with the path and the
// reason, as badTarget checks.
const QString kErroPlanilha =
    QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
const QString kSucesso = QStringLiteral("Relatório exportado com sucesso");
// Asked as a "warning" by exportar_pdf and exportar_excel before they replace a file. The
// spreadsheet writer exportar_excel2 replaces without this question, which the dialog test relies
// on when it saves twice to one path.
const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
// Besides being compared, this text picks the moment for a check: the onDialog callback waits for
// it to learn whether the file was already complete when the user was asked.
const QString kConcluida = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");

// A file that cannot be opened gives the same empty array as an empty file. That lets a test poll
// for a file another process has yet to write, but a test that must tell the two apart needs
// QFileInfo::exists or filesIn as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from this helper alone: after a failed open the test is marked failed, yet the
// caller carries on. The data reaches the disk when the QFile goes out of scope, so the file is
// complete once the call returns.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A save dialog that adds the default suffix to a name without one, as the
// platform's dialog does, and keeps the request.
class SaveResponder : public ui::ScriptedResponder {
public:
    // The latest request replaces the one before, so a test reads it right after the click that
    // caused it.
    ui::SaveFileRequest lastSave;
    QString saveFile(const ui::SaveFileRequest &request, QWidget *parent) override
    {
        lastSave = request;
        QString name = ScriptedResponder::saveFile(request, parent);
        // An empty name means the dialog was cancelled and must stay empty, or the suffix alone
        // would become a file name. With the suffix "xlsx", "rel" becomes "rel.xlsx", while
        // "rel.pdf" has a suffix already and stays as it is.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty() && !request.defaultSuffix.isEmpty())
            name += QLatin1Char('.') + request.defaultSuffix;
        return name;
    }
};

// An "Excel.Application" for the tests that need one present.
class FakeExcel : public automation::SpreadsheetApplication, automation::Workbooks, automation::Workbook {
public:
    // Makes open() throw before it notes the path, so a failed attempt leaves `opened` empty and
    // the test can tell it from a successful one.
    bool failOpen = false;
    QStringList opened;
    bool visible = false;

    QString className() const override { return automation::ExcelApplicationClass; }
    // One object plays application, workbook collection and workbook, so the references handed out
    // stay valid as long as the application itself lives. The two other bases are inherited
    // privately: outside code reaches them through this method, not by converting the object.
    automation::Workbooks &workbooks() override { return *this; }
    void setVisible(bool v) override { visible = v; }
    void quit() override {}

private:
    int count() override { return static_cast<int>(opened.size()); }
    automation::Workbook &add(int) override { return *this; }
    automation::Workbook &open(const QString &path) override
    {
        if (failOpen) throw automation::EOleError(QStringLiteral("Open failed"));
        opened << path;
        return *this;
    }
    automation::Workbook &item(int) override { return *this; }
    automation::Worksheet &worksheet(int) override { throw automation::EOleError(QStringLiteral("no sheets")); }
    void saveAs(const QString &) override {}
};

// A soffice that only notes how it was called, in args.txt beside itself
// (with shell built-ins only: the PATH holds nothing else).
QString fakeSoffice(const QString &dir)
{
    const QString path = dir + QStringLiteral("/soffice");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    // "$@" in quotes keeps each argument whole, so a path with spaces takes one line. The word
    // "end" closes the list: a reader that finds it knows the arguments before it were all
    // written. The folder name stands between single quotes in the script and must not contain one
    // itself.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" end > '" + QFile::encodeName(dir) + "/args.txt'\n");
    // Closing writes out the buffered script and gives up the write handle; Linux refuses to
    // execute a file that is still open for writing. The execute permission follows, since without
    // it the file is no runnable program on the PATH.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A sheet without any value.
bool isEmpty(const XlsxSheet &sheet)
{
    // The reader gives a cell without a value as "NoneType:None"; anything else counts as content,
    // even a zero or an empty string. A sheet without rows passes too.
    for (const QStringList &row : sheet.rows)
        for (const QString &cell : row)
            if (cell != u"NoneType:None") return false;
    return true;
}

// The third heading is the field's label and not its name PESO, so these headings also show that
// the exports write display names. The "str:" prefix is the cell type as the reader reports it.
const QStringList kFixtureHeadings{QStringLiteral("str:ID"),
                                   QStringLiteral("str:QUANTIDADE"),
                                   QStringLiteral("str:Peso Líquido"),
                                   QStringLiteral("str:DATA_PRODUCAO"),
                                   QStringLiteral("str:DATA_EMBALAGEM"),
                                   QStringLiteral("str:PRODUTO"),
                                   QStringLiteral("str:CODIGO_TEXTO"),
                                   QStringLiteral("str:DATA_TEXTO")};

} // namespace

// Qt Test runs the private slots. A slot with a partner named `_data` runs once for each row of
// that table, with init() before and cleanup() after every such run. The embedded server is
// therefore shared by the whole class, while dialog answers and records start afresh for each row.
class TestExport : public QObject {
    Q_OBJECT

private:
    // Shared with the DialogService: the test puts scripted answers and callbacks into it and
    // afterwards reads from it what the code under test showed.
    std::shared_ptr<ui::ScriptedResponder> m_dialogs;
    // Built once in initTestCase() and used by every test after it. The tests here send only
    // SELECT statements, and must keep to that: expected rows and counts assume the same four
    // records whichever test ran before.
    std::unique_ptr<ExportFixture> m_fixture;
    // Joins kind and text of each dialog in the order shown, such as "warning:" followed by the
    // question. Comparing the whole list proves at once which dialogs came, in what order, and
    // that there was no other.
    QStringList dialogTexts() const
    {
        QStringList out;
        for (const ui::DialogRecord &r : m_dialogs->records) out << r.kind + QLatin1Char(':') + r.text;
        return out;
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<ExportFixture>(); }
    void init()
    {
        // A new responder for each run keeps answers, records and callbacks of one test out of the
        // next. The callbacks capture local variables of their test by reference, so one left in
        // place would refer to variables that are gone.
        m_dialogs = std::make_shared<ui::ScriptedResponder>();
        ui::DialogService::instance().setResponder(m_dialogs);
    }
    void cleanup()
    {
        // Also takes out a responder that a test installed itself in place of the one from init().
        ui::DialogService::instance().setResponder(nullptr);
        // An export that set a wait cursor and did not take it back, for instance on an error
        // path, fails here, whichever test caused it.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // ---------------------------------------------------------------- xlsx writer

    void workbookWritesTypedCells()
    {
        QTemporaryDir dir;
        xlsx::Workbook wb;
        // Cell coordinates are column first, then row, both from zero: (1, 0) is the second cell
        // of the first row. The reader's rows are indexed the other way round, so the cell written
        // at (0, 2) is read as rows[2][0].
        xlsx::Sheet &s = wb.sheet(0);
        s.setName(QStringLiteral("Relatório"));
        s.setText(0, 0, QStringLiteral("Texto"));
        s.setNumber(1, 0, 2.75);
        s.setInteger(2, 0, -42);
        s.setDateTime(3, 0, DateTime::fromDate(2024, 3, 5));
        // The number format follows the value's time of day: midnight is shown as a plain date,
        // and 23:59 gets the format with hours and minutes. The two cells side by side check both
        // cases.
        s.setDateTime(4, 0, DateTime::fromDateTime(2024, 3, 5, 23, 59, 0));
        // Each character takes two bytes in UTF-8. The expected 16383 characters are 32766 bytes,
        // and one more would make 32768, so the cut is made on the byte count and must not split a
        // character.
        s.setText(0, 2, QString(20000, QChar(0x00E7))); // 40000 bytes of UTF-8
        // Creates the entry for the fifth column, letter E, without setting a width. That column
        // holds the date-time, whose display "dd/mm/yyyy hh:mm" is 16 characters long; hence the
        // lower bound of 16 checked below.
        s.column(4);
        // The second sheet gets no name, so it must come out with one made from its position,
        // "Planilha2". The third is named to show that a given name wins over the numbered one.
        wb.addSheet();
        wb.addSheet().setName(QStringLiteral("Último"));
        const QString file = dir.filePath(QStringLiteral("tipos.xlsx"));
        wb.write(file);
        // The target is the sole entry in the folder, so a working file left beside it would be
        // noticed. filesIn lists hidden files too.
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("tipos.xlsx")});

        const QList<XlsxSheet> sheets = readXlsx(file);
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(sheets[0].name, QStringLiteral("Relatório"));
        QCOMPARE(sheets[1].name, QStringLiteral("Planilha2"));
        QCOMPARE(sheets[2].name, QStringLiteral("Último"));
        QCOMPARE(sheets[0].rows[0],
                 (QStringList{QStringLiteral("str:Texto"), QStringLiteral("float:2.75"), QStringLiteral("int:-42"),
                              QStringLiteral("datetime:2024-03-05T00:00:00|dd/mm/yyyy"),
                              QStringLiteral("datetime:2024-03-05T23:59:00|dd/mm/yyyy hh:mm")}));
        // A text longer than a cell takes is cut at a character boundary.
        QCOMPARE(sheets[0].rows[2][0], QStringLiteral("str:") + QString(16383, QChar(0x00E7)));
        // A column entry without a width fits its content: the date-time shows whole.
        QVERIFY(sheets[0].widths.at(QStringLiteral("E")) >= 16);

        // Indexes start at zero, so kMaxRows itself is the first row that does not exist, and
        // kMaxColumns likewise the first missing column. Both must be refused when the cell is
        // set, before anything is written.
        QVERIFY_THROWS_EXCEPTION(Exception, s.setNumber(0, xlsx::kMaxRows, 1.0));
        QVERIFY_THROWS_EXCEPTION(Exception, s.setText(xlsx::kMaxColumns, 0, QStringLiteral("x")));
    }

    // ---------------------------------------------------------------- exportar_excel2

    void excel2WritesTypedCellsAndAddsSheets()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        auto q = m_fixture->openQuery();
        const QString file = dir.filePath(QStringLiteral("relatorio.xlsx"));
        // The question comes once the file is complete.
        bool completeWhenAsked = false;
        // The callback runs while the question is being answered, that is, before exportar_excel2
        // returns. Reading the file inside it proves the order of write and question, which a
        // check after the call could not do.
        m_dialogs->onDialog = [&](const ui::DialogRecord &r) {
            if (r.text == kConcluida) completeWhenAsked = !readXlsx(file).isEmpty();
        };
        QVERIFY(form.exporter().exportar_excel2(*q, file));
        QVERIFY(completeWhenAsked);
        QCOMPARE(m_dialogs->records.size(), size_t(1));
        QCOMPARE(m_dialogs->records[0].kind, QStringLiteral("confirmation"));
        QCOMPARE(m_dialogs->records[0].title, QStringLiteral(".:: Processo Concluído ::."));
        QCOMPARE(m_dialogs->records[0].buttons,
                 (std::vector<ui::DialogButton>{ui::DialogButton::Yes, ui::DialogButton::No}));
        // The export reads the query through and leaves it at its end. The second export below
        // starts from that position and still gets every record, so the routine has to go back to
        // the first one itself.
        QVERIFY(q->eof());

        QList<XlsxSheet> sheets = readXlsx(file);
        // The exporter keeps its workbook between calls and adds one sheet in each: one sheet at
        // the start plus one makes two here, and three after the second call. The data goes to the
        // first sheet and the added ones stay empty.
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].name, QStringLiteral("Relatório"));
        QCOMPARE(sheets[0].rows.size(), 5);
        QCOMPARE(sheets[0].rows[0], kFixtureHeadings);
        // Cell types follow the field types and not the look of the text. "007" and "25/12/2023"
        // from text columns stay strings, so leading zeros survive, while the 32-bit integer and
        // plain date columns still become number and date cells.
        QCOMPARE(sheets[0].rows[1],
                 (QStringList{QStringLiteral("int:1"), QStringLiteral("int:12"), QStringLiteral("float:25.5"),
                              QStringLiteral("datetime:2023-12-25T00:00:00|dd/mm/yyyy"),
                              QStringLiteral("datetime:2023-12-25T10:30:00|dd/mm/yyyy hh:mm"),
                              QStringLiteral("str:Picanha Bovina"), QStringLiteral("str:007"),
                              QStringLiteral("str:25/12/2023")}));
        // Nulls: 0 in number and date cells, nothing in text cells.
        QCOMPARE(sheets[0].rows[3].mid(0, 6),
                 (QStringList{QStringLiteral("int:3"), QStringLiteral("int:0"), QStringLiteral("int:0"),
                              QStringLiteral("time:00:00:00|dd/mm/yyyy"), QStringLiteral("time:00:00:00|dd/mm/yyyy"),
                              QStringLiteral("NoneType:None")}));
        // A spreadsheet cell keeps the line break of the value. The CSV routines turn it into a
        // space instead, since there it would end the record.
        QCOMPARE(sheets[0].rows[4][5], QStringLiteral("str:Fígado\nBovino"));
        QCOMPARE(sheets[1].name, QStringLiteral("Planilha2"));

        // Again from the same form, over an existing file: one more empty sheet.
        QVERIFY(form.exporter().exportar_excel2(*q, file));
        sheets = readXlsx(file);
        QCOMPARE(sheets.size(), 3);
        // Still one heading row and four records: the second export writes over the first sheet's
        // cells and does not append to them.
        QCOMPARE(sheets[0].rows.size(), 5);
        QCOMPARE(sheets[1].name, QStringLiteral("Planilha2"));
        QCOMPARE(sheets[2].name, QStringLiteral("Planilha3"));
        QVERIFY(isEmpty(sheets[1]));
        QVERIFY(isEmpty(sheets[2]));
    }

    void excel2EmptyAndClosedQuery()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        auto q = m_fixture->openQuery(QStringLiteral("SELECT * FROM EXPORTA_TESTE WHERE ID < 0"));
        const QString file = dir.filePath(QStringLiteral("vazio.xlsx"));
        QVERIFY(form.exporter().exportar_excel2(*q, file));
        const QList<XlsxSheet> sheets = readXlsx(file);
        // value(0) gives an empty sheet when the file cannot be read, so the comparison fails in
        // an orderly way where an index would stop the program. The heading row is expected
        // although the query has no record.
        QCOMPARE(sheets.value(0).rows, QList<QStringList>{kFixtureHeadings});

        // A closed query is the routine's own failure: its message, not an exception.
        q->close();
        // The successful export above left its closing question in the records; without this the
        // exact comparison below would see two dialogs.
        m_dialogs->records.clear();
        QVERIFY(!form.exporter().exportar_excel2(*q, dir.filePath(QStringLiteral("fechado.xlsx"))));
        QCOMPARE(dialogTexts(), QStringList{QStringLiteral("information:") + kErroPlanilha});
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("fechado.xlsx"))));
    }

    void excelFiltroFields_data()
    {
        // A field is taken when its display name, with a comma on each side, occurs in the list.
        // In "ID,PRODUTO,DATA_TEXTO" only ",PRODUTO," is found, since the first name lacks the
        // comma before it and the last the one after it. In ",Peso Líquido,PESO," the label
        // matches and the field name PESO adds nothing.
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("one name") << QStringLiteral(",PRODUTO,") << QStringList{QStringLiteral("str:PRODUTO")};
        QTest::newRow("first and last never match without commas")
            << QStringLiteral("ID,PRODUTO,DATA_TEXTO") << QStringList{QStringLiteral("str:PRODUTO")};
        QTest::newRow("dataset order, not list order")
            << QStringLiteral(",DATA_TEXTO,ID,")
            << QStringList{QStringLiteral("str:ID"), QStringLiteral("str:DATA_TEXTO")};
        QTest::newRow("display name") << QStringLiteral(",Peso Líquido,PESO,")
                                      << QStringList{QStringLiteral("str:Peso Líquido")};
        QTest::newRow("letter case counts") << QStringLiteral(",produto,") << QStringList{};
    }

    void excelFiltroFields()
    {
        QFETCH(QString, fields);
        QFETCH(QStringList, headings);
        QTemporaryDir dir;
        TF_Print_Form5 form;
        auto q = m_fixture->openQuery();
        q->last(); // starts at the first record all the same
        const QString file = dir.filePath(QStringLiteral("campos.xlsx"));
        QVERIFY(form.exporter().exportar_excel_filtro_fields(*q, fields, file));
        const QList<XlsxSheet> sheets = readXlsx(file);
        QCOMPARE(sheets.size(), 2);
        // With no field matched the file is still written, with its two sheets, but there are no
        // heading or record rows to index, so the test must leave here.
        if (headings.isEmpty()) {
            QVERIFY(isEmpty(sheets[0]));
            return;
        }
        QCOMPARE(sheets[0].rows.size(), 5);
        QCOMPARE(sheets[0].rows[0], headings);
        // Row 2 is the record with ID 2, after the heading in row 0. Its semicolon stays in a
        // spreadsheet cell, whereas the CSV routines drop it.
        if (headings.first() == u"str:PRODUTO") QCOMPARE(sheets[0].rows[2][0], QStringLiteral("str:Coxão; Mole"));
    }

    void excelColunas()
    {
        QTemporaryDir dir;
        TF_Print_Form5 form;
        auto q = m_fixture->openQuery();
        // The list decides both order and headings: a field is looked up by its name and titled
        // with the second text. The name in the middle is in no record; that column is left out
        // with its heading, and the third moves up to second place.
        const QList<TColunaExportacao> colunas{{QStringLiteral("PRODUTO"), QStringLiteral("Produto")},
                                               {QStringLiteral("NAO_EXISTE"), QStringLiteral("Nada")},
                                               {QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Produção")}};
        const QString xlsxFile = dir.filePath(QStringLiteral("colunas.xlsx"));
        QVERIFY(form.exporter().exportar_excel_colunas(*q, colunas, xlsxFile));
        const QList<XlsxSheet> sheets = readXlsx(xlsxFile);
        QCOMPARE(sheets.value(0).rows.value(0),
                 (QStringList{QStringLiteral("str:Produto"), QStringLiteral("str:Produção")}));
        QCOMPARE(sheets.value(0).rows.value(1),
                 (QStringList{QStringLiteral("str:Picanha Bovina"),
                              QStringLiteral("datetime:2023-12-25T00:00:00|dd/mm/yyyy")}));

        const QString csvFile = dir.filePath(QStringLiteral("colunas.csv"));
        // From the first record although the query is at its end.
        form.exporter().exportar_csv_colunas(*q, colunas, csvFile);
        // Each field is followed by a semicolon, the last one too, so the record of nulls with two
        // columns gives ";;". The file begins with the UTF-8 byte order mark and its lines end in
        // CR LF. Inside values the semicolon is dropped and the line break becomes a space, which
        // keeps one record to a line.
        QCOMPARE(readAll(csvFile), QByteArray("\xEF\xBB\xBFProduto;Produção;\r\nPicanha Bovina;25/12/2023;\r\n"
                                              "Coxão Mole;01/03/2024;\r\n;;\r\nFígado Bovino;05/03/2024;\r\n"));
    }

    // ---------------------------------------------------------------- exportar_csv_filtro_fields

    void csv_data()
    {
        QTest::addColumn<int>("startAt");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QByteArray>("bytes");
        // Six descriptors give four columns. "NAO_EXISTE" is no field, and "peso" differs in
        // letter case from PESO, so both are left out without an error. The rest keep the order of
        // the array, which is not the order of the table.
        const QString columns = QStringLiteral(
            R"([{"campo":"PESO","descricao":"Peso; kg"},{"campo":"ID","descricao":"Código"},)"
            R"({"campo":"NAO_EXISTE","descricao":"x"},{"campo":"peso","descricao":"minúsculas"},)"
            R"({"campo":"DATA_TEXTO","descricao":"Data"},{"campo":"DATA_EMBALAGEM","descricao":"Embalagem"}])");
        // Values are written with a decimal comma, 25.5 as "25,5". A date-time shows its seconds,
        // but one at midnight is written as a date alone, as for ID 2. "x;y" loses its semicolon
        // and becomes "xy", and the heading "Peso; kg" becomes "Peso kg" in the same way.
        QTest::newRow("array order, from the first record")
            << 1 << columns
            << QByteArray("\xEF\xBB\xBFPeso kg;Código;Data;Embalagem;\r\n"
                          "25,5;1;25/12/2023;25/12/2023 10:30:00;\r\n"
                          "1234,125;2;xy;01/03/2024;\r\n"
                          ";3;;;\r\n"
                          "0,5;4;texto;05/03/2024 23:59:00;\r\n");
        // Unlike exportar_csv_colunas, this routine does not go back to the first record: started
        // on the third, it writes the third and fourth. A caller that wants the whole table has to
        // place the query on its first record.
        QTest::newRow("from the current record")
            << 3 << columns
            << QByteArray(
                   "\xEF\xBB\xBFPeso kg;Código;Data;Embalagem;\r\n;3;;;\r\n0,5;4;texto;05/03/2024 23:59:00;\r\n");
        QTest::newRow("line break in a value") << 4 << QStringLiteral(R"([{"campo":"PRODUTO","descricao":"Produto"}])")
                                               << QByteArray("\xEF\xBB\xBFProduto;\r\nFígado Bovino;\r\n");
        // A heading follows the values' rule: one field per column on every line.
        QTest::newRow("separator and line breaks in headings and values")
            << 2
            << QString::fromUtf8(
                   QJsonDocument(
                       QJsonArray{QJsonObject{{QStringLiteral("campo"), QStringLiteral("ID")},
                                              {QStringLiteral("descricao"), QStringLiteral("Código\r\n\"interno\"")}},
                                  QJsonObject{{QStringLiteral("campo"), QStringLiteral("PRODUTO")},
                                              {QStringLiteral("descricao"), QStringLiteral("Produto;\nnome")}}})
                       .toJson())
            << QByteArray("\xEF\xBB\xBF"
                          "Código \"interno\";Produto nome;\r\n2;Coxão Mole;\r\n3;;\r\n4;Fígado Bovino;\r\n");
        // Even without columns each line is ended: one heading line and four records make five
        // empty lines after the byte order mark.
        QTest::newRow("no columns") << 1 << QStringLiteral("[]") << QByteArray("\xEF\xBB\xBF\r\n\r\n\r\n\r\n\r\n");
    }

    void csv()
    {
        QFETCH(int, startAt);
        QFETCH(QString, json);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        TF_Print_Form5 form;
        auto q = m_fixture->openQuery();
        // Record numbers start at 1, so the value 1 in the table of cases means the first record.
        q->setRecNo(startAt);
        const QString file = dir.filePath(QStringLiteral("dados.csv"));
        form.exporter().exportar_csv_filtro_fields(*q, file, json);
        // The comparison is on raw bytes, so byte order mark, line ends and encoding are checked
        // along with the values.
        QCOMPARE(readAll(file), bytes);
        QVERIFY(q->eof());
        // This routine tells its caller nothing through dialogs: success is silent, and failure
        // comes as an exception, as csvErrors shows.
        QVERIFY(m_dialogs->records.empty());
    }

    void csvErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        // Marks the errors found in a single column descriptor. A text that is no JSON list at all
        // is reported without this prefix, so the two kinds can be told apart. Column positions in
        // the messages count from 1: the second element is "A coluna 2".
        const QString prefix = QStringLiteral("Erro ao Gerar Arquivo!\r");
        QTest::newRow("descriptor without campo")
            << QStringLiteral(R"([{"campo":"ID","descricao":"a"},{"descricao":"b"}])")
            << prefix + QStringLiteral("A coluna 2 não informa o \"campo\".");
        QTest::newRow("descriptor without descricao")
            << QStringLiteral(R"([{"campo":"ID"}])")
            << prefix + QStringLiteral("A coluna 1 não informa a \"descricao\".");
        QTest::newRow("descriptor that is no object")
            << QStringLiteral(R"(["ID"])") << prefix + QStringLiteral("A coluna 1 não informa o \"campo\".");
        QTest::newRow("not an array")
            << QStringLiteral(R"({"campo":"ID","descricao":"a"})")
            << QStringLiteral("As colunas do arquivo não formam uma lista JSON: o texto não é uma lista");
        // The empty message tells csvErrors() to compare just the fixed beginning, because the
        // parser's own explanation follows it.
        QTest::newRow("not JSON") << QStringLiteral("campo=ID") << QString();
    }

    void csvErrors()
    {
        QFETCH(QString, json);
        QFETCH(QString, message);
        QTemporaryDir dir;
        TF_Print_Form5 form;
        auto q = m_fixture->openQuery();
        const QString file = dir.filePath(QStringLiteral("erro.csv"));
        try {
            form.exporter().exportar_csv_filtro_fields(*q, file, json);
            QFAIL("no error");
        } catch (const Exception &e) {
            if (message.isEmpty())
                QVERIFY2(e.message().startsWith(QStringLiteral("As colunas do arquivo não formam uma lista JSON")),
                         qPrintable(e.message()));
            else QCOMPARE(e.message(), message);
        }
        // The descriptors are judged before any file is left behind. In the first case column 1 is
        // valid and column 2 is not, and still the folder must be empty.
        QVERIFY(filesIn(dir.path()).isEmpty());
        QVERIFY(m_dialogs->records.empty());
    }

    // ---------------------------------------------------------------- exportar_pdf

    void pdfWritesAndKeepsSettings()
    {
        QTemporaryDir dir;
        SampleData data(40, QStringLiteral("Amostra"));
        SampleReport report(QStringLiteral("Amostra"));
        report.open();
        TF_Print_Form5 form;
        const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
        bool completeWhenTold = false;
        // Finding the report's title in the PDF while the success message is on screen shows that
        // the file was finished before the user was told.
        m_dialogs->onDialog = [&](const ui::DialogRecord &r) {
            if (r.text == kSucesso)
                completeWhenTold = pdfText(file).contains(QStringLiteral("Relação de Caixas por Câmara e Pallet"));
        };
        form.exporter().exportar_pdf(report.layout, file);
        QVERIFY(completeWhenTold);
        QCOMPARE(dialogTexts(), QStringList{QStringLiteral("information:") + kSucesso});
        // The export leaves its output settings on the layout: device, file name and the print
        // dialog turned off. Code that uses the same layout afterwards finds these values and not
        // the ones from before the export.
        QCOMPARE(report.layout.output.deviceType, reporting::DeviceType::PdfFile);
        QCOMPARE(report.layout.output.outputFileName, file);
        QVERIFY(!report.layout.output.showPrintDialog);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("relatorio.pdf")});

        // An existing file: asked first; No leaves it as it is and says nothing more.
        writeFile(file, "antigo");
        m_dialogs->records.clear();
        // The answer has to be in place before the export starts, since the question is asked
        // during the call. The comparison of dialogs below holds just the warning, so a refusal
        // must end the routine without a success message.
        m_dialogs->messageAnswers = {ui::DialogButton::No};
        form.exporter().exportar_pdf(report.layout, file);
        QCOMPARE(dialogTexts(), QStringList{QStringLiteral("warning:") + kSobrescrever});
        QCOMPARE(m_dialogs->records[0].buttons,
                 (std::vector<ui::DialogButton>{ui::DialogButton::Yes, ui::DialogButton::No}));
        QCOMPARE(readAll(file), QByteArray("antigo"));

        m_dialogs->records.clear();
        m_dialogs->messageAnswers = {ui::DialogButton::Yes};
        form.exporter().exportar_pdf(report.layout, file);
        QCOMPARE(dialogTexts(),
                 (QStringList{QStringLiteral("warning:") + kSobrescrever, QStringLiteral("information:") + kSucesso}));
        // The old content was the word "antigo"; a PDF signature at the start shows that the
        // answer Yes really replaced it.
        QVERIFY(readAll(file).startsWith("%PDF"));
    }

    // ---------------------------------------------------------------- files that cannot be written

    void badTarget_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("target");
        // Three routines with five targets give fifteen rows. The target is a key word that
        // badTarget() turns into a real path, because the temporary folder does not exist yet
        // while the table is built.
        for (const char *routine : {"xlsx", "csv", "pdf"}) {
            QTest::addRow("%s, missing folder", routine) << routine << "missing";
            QTest::addRow("%s, file as folder", routine) << routine << "fileAsFolder";
            QTest::addRow("%s, path is a folder", routine) << routine << "folder";
            QTest::addRow("%s, read-only folder", routine) << routine << "readOnly";
            QTest::addRow("%s, disk full over an existing file", routine) << routine << "full";
        }
    }

    void badTarget()
    {
        QFETCH(QString, routine);
        QFETCH(QString, target);
        // Permission bits do not hold back the superuser, so the write would succeed and the
        // expected error would not come.
        if (target == u"readOnly" && ::geteuid() == 0) QSKIP("the superuser writes into read-only folders");
        QTemporaryDir dir;
        QString path;
        if (target == u"missing") {
            path = dir.filePath(QStringLiteral("nao/existe/arquivo"));
        } else if (target == u"fileAsFolder") {
            writeFile(dir.filePath(QStringLiteral("arquivo")), "x");
            path = dir.filePath(QStringLiteral("arquivo/saida"));
        } else if (target == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
            path = dir.filePath(QStringLiteral("pasta"));
        } else if (target == u"readOnly") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("leitura")));
            // Read and execute without write: the folder can be entered and listed, but no new
            // entry can be made in it.
            QFile::setPermissions(dir.filePath(QStringLiteral("leitura")), QFile::ReadOwner | QFile::ExeOwner);
            path = dir.filePath(QStringLiteral("leitura/saida"));
        } else {
            path = dir.filePath(QStringLiteral("saida"));
            writeFile(path, "antigo");
        }
        // Taken after the target is prepared and before the export, so the later comparison shows
        // exactly what the export added or removed.
        const QStringList before = filesIn(dir.path());

        TF_Print_Form5 form;
        // The table joined with itself four times gives 4 x 4 x 4 x 4 = 256 records. As CSV, the
        // products of four records take 17 + 14 + 3 + 17 = 51 bytes with separators and line ends;
        // 64 times that is 3264 bytes, above the limit of 2048 set below. A single pass over the
        // table would fit and the write would not fail.
        auto q = m_fixture->openQuery(
            QStringLiteral("SELECT * FROM EXPORTA_TESTE, EXPORTA_TESTE B, EXPORTA_TESTE C, EXPORTA_TESTE D"));
        SampleData data(60, QStringLiteral("Amostra"));
        SampleReport report(QStringLiteral("Amostra"));
        report.open();
        m_dialogs->messageAnswers = {ui::DialogButton::Yes}; // replace the existing file
        QString error;
        bool written = true;
        {
            // The limit applies to every file this process writes, so it lives only within these
            // braces and is gone before the results are checked and logged. The pointer lets it be
            // set for the one target that needs it.
            std::unique_ptr<FileSizeLimit> limit;
            if (target == u"full") limit = std::make_unique<FileSizeLimit>(2048);
            try {
                // The routines report failure in two ways: exportar_excel2 returns false and shows
                // a message, the CSV and PDF routines throw. Both end up in `written` and `error`,
                // so the checks on path and reason can be shared.
                if (routine == u"xlsx") written = form.exporter().exportar_excel2(*q, path);
                else if (routine == u"csv")
                    form.exporter().exportar_csv_filtro_fields(
                        *q, path, QStringLiteral(R"([{"campo":"PRODUTO","descricao":"Produto"}])"));
                else form.exporter().exportar_pdf(report.layout, path);
            } catch (const Exception &e) {
                error = e.message();
            }
        }
        if (routine == u"xlsx") {
            // A file that cannot be written is named with the reason, not blamed on a missing office program.
            QVERIFY(!written);
            // For this routine the message is in the dialog, and taking it from there lets the
            // common checks below read it like an exception's text.
            error = dialogTexts().last();
            QVERIFY2(error.startsWith(QStringLiteral("information:Erro ao Gerar Arquivo!\r")), qPrintable(error));
        } else {
            QVERIFY2(!error.isEmpty(), "no error");
            if (routine == u"csv")
                QVERIFY2(error.startsWith(QStringLiteral("Erro ao Gerar Arquivo!\r")), qPrintable(error));
            QVERIFY(!dialogTexts().contains(QStringLiteral("information:") + kSucesso));
        }
        QVERIFY2(error.contains(QStringLiteral("\"%1\"").arg(path)), qPrintable(error));
        // This is the system's text for a write beyond the file size limit. Expecting it at the
        // end shows that the real cause is carried through and not replaced by a general message.
        if (target == u"full") QVERIFY2(error.endsWith(QStringLiteral(": File too large")), qPrintable(error));
        // Nothing new beside the target, and the target as it was.
        QCOMPARE(filesIn(dir.path()), before);
        // The write failed midway, yet the old content must survive. A routine that emptied the
        // target before the new data was complete would fail here.
        if (target == u"full") QCOMPARE(readAll(path), QByteArray("antigo"));
        if (target == u"folder") QVERIFY(QFileInfo(path).isDir());
        if (target == u"missing" || target == u"fileAsFolder" || target == u"readOnly")
            QVERIFY(!QFileInfo::exists(path));
    }

    // ---------------------------------------------------------------- AbrePlanilha and exportar_excel

    void abrePlanilhaWithoutOffice()
    {
        QTemporaryDir bin;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.xlsx"));
        writeFile(file, "x");
        TF_Print_Form5 form;
        {
            // The PATH holds an empty folder, so no office program is found even on a machine that
            // has one. The inner braces give the old PATH back before the checks.
            ScopedPath path(bin.path());
            form.exporter().AbrePlanilha(file);
        }
        QCOMPARE(m_dialogs->records.size(), size_t(1));
        QCOMPARE(m_dialogs->records[0].kind, QStringLiteral("warning"));
        QCOMPARE(m_dialogs->records[0].title, QStringLiteral(".:: Advertência ::."));
        QCOMPARE(m_dialogs->records[0].text,
                 QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                "Verifique se algum destes softwares estão instalado!"));
        // After a failed start neither handle may be left set, as code that tests them would take
        // the application for running.
        QVERIFY(!form.exporter().ExcelApp);
        QVERIFY(!form.exporter().DocOpenOffice);
    }

    void abrePlanilhaInLibreOffice()
    {
        // Answering Yes to the closing question of the spreadsheet export opens
        // the file in a window of LibreOffice: here a soffice that notes its call.
        QTemporaryDir bin;
        QVERIFY(!fakeSoffice(bin.path()).isEmpty());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Relatório de pallets.xlsx"));
        TF_Print_Form5 form;
        auto q = m_fixture->openQuery();
        m_dialogs->messageAnswers = {ui::DialogButton::Yes};
        {
            ScopedPath path(bin.path());
            QVERIFY(form.exporter().exportar_excel2(*q, file));
        }
        QCOMPARE(dialogTexts(), QStringList{QStringLiteral("confirmation:") + kConcluida});
        QVERIFY(!form.exporter().ExcelApp);
        // The three handles of the office suite are set together, while ExcelApp stays empty
        // because no such class is registered in this test.
        QVERIFY(form.exporter().OpenOffice && form.exporter().OpenDesktop && form.exporter().DocOpenOffice);
        const QString args = bin.filePath(QStringLiteral("args.txt"));
        // The program runs as its own process and may write its notes after the export has
        // returned, hence the polling for up to 30 seconds. The whole text is compared, closing
        // word included, so a half-written file does not match. The spaces in the name prove that
        // the path went over as one argument.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readAll(args)),
                                  QStringLiteral("--calc\n") + file + QStringLiteral("\nend\n"), 30000);
    }

    void abrePlanilhaPrefersExcel_data()
    {
        QTest::addColumn<bool>("failOpen");
        QTest::newRow("Excel opens it") << false;
        QTest::newRow("Excel fails, the office suite follows") << true;
    }

    void abrePlanilhaPrefersExcel()
    {
        QFETCH(bool, failOpen);
        auto excel = std::make_shared<FakeExcel>();
        excel->failOpen = failOpen;
        // The factory hands out the very object the test holds, so its fields can be examined
        // after the call. Registration is global to the process and must be undone in this same
        // test.
        automation::Registry::instance().registerClass(automation::ExcelApplicationClass,
                                                       {[excel] { return excel; }, {}});
        QTemporaryDir bin; // no office suite
        TF_Print_Form5 form;
        {
            ScopedPath path(bin.path());
            form.exporter().AbrePlanilha(QStringLiteral("planilha.xlsx"));
        }
        // Done before the first comparison: a failing QCOMPARE leaves the function at once, and
        // the class would stay registered for the tests that follow.
        automation::Registry::instance().unregisterClass(automation::ExcelApplicationClass);
        // ExcelApp keeps the application even when it failed to open the file, so a set handle
        // does not mean that a spreadsheet is on screen.
        QCOMPARE(form.exporter().ExcelApp, excel);
        QCOMPARE(excel->opened, failOpen ? QStringList{} : QStringList{QStringLiteral("planilha.xlsx")});
        QCOMPARE(excel->visible, !failOpen);
        // When Excel opens the file there is nothing to report. When it fails, the office suite is
        // tried next; the PATH offers none, so exactly one message follows.
        QCOMPARE(m_dialogs->records.size(), size_t(failOpen ? 1 : 0));
        QVERIFY(!form.exporter().OpenOffice);
    }

    void excelWithoutLibreOffice()
    {
        QTemporaryDir bin;
        QTemporaryDir dir;
        TF_Print_Form5 form;
        auto q = m_fixture->openQuery();
        const QString file = dir.filePath(QStringLiteral("automacao.xlsx"));
        // Declared in the body of the test, so the PATH stays reduced for both halves, including
        // the second call to the export.
        ScopedPath path(bin.path());
        try {
            // Unlike exportar_excel2, this routine needs a running office program to build the
            // file. Its absence reaches the caller as an exception and no dialog is shown.
            form.exporter().exportar_excel(*q, file, 0);
            QFAIL("no error");
        } catch (const automation::EOleError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("O LibreOffice não está instalado: o programa soffice não foi encontrado."));
        }
        QVERIFY(filesIn(dir.path()).isEmpty());
        QVERIFY(m_dialogs->records.empty());

        // An existing file kept by the user: nothing starts at all.
        writeFile(file, "antigo");
        // The PATH still has no office program, so going on would throw as it did above. That the
        // call returns quietly shows the question comes before any attempt to start it.
        m_dialogs->messageAnswers = {ui::DialogButton::No};
        form.exporter().exportar_excel(*q, file, 0);
        QCOMPARE(dialogTexts(), QStringList{QStringLiteral("warning:") + kSobrescrever});
        QCOMPARE(readAll(file), QByteArray("antigo"));
    }

    // ---------------------------------------------------------------- with LibreOffice installed

    void excelThroughLibreOffice()
    {
        if (!withLibreOffice()) QSKIP("needs LibreOffice Calc and python3-uno; run with KORVA_WITH_LIBREOFFICE=1");
        QTemporaryDir dir;
        TF_Print_Form5 form;
        // Six columns are selected and five asked for below, so DATA_TEXTO must be missing from
        // the file although the query has it.
        auto q = m_fixture->openQuery(QStringLiteral(
            "SELECT ID, PESO, DATA_EMBALAGEM, PRODUTO, CODIGO_TEXTO, DATA_TEXTO FROM EXPORTA_TESTE ORDER BY ID"));
        const QString file = dir.filePath(QStringLiteral("automacao.xlsx"));
        bool completeWhenTold = false;
        m_dialogs->onDialog = [&](const ui::DialogRecord &r) {
            if (r.text == kSucesso) completeWhenTold = !readXlsx(file).isEmpty();
        };
        form.exporter().exportar_excel(*q, file, 5); // the first five fields
        QVERIFY(completeWhenTold);
        QCOMPARE(dialogTexts(), QStringList{QStringLiteral("information:") + kSucesso});
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("automacao.xlsx")});
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);

        const QList<XlsxSheet> sheets = readXlsx(file);
        // One sheet, where exportar_excel2 gives two: this route adds no extra sheet to the
        // document.
        QCOMPARE(sheets.size(), 1);
        const QList<QStringList> &rows = sheets[0].rows;
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], (QStringList{QStringLiteral("str:ID"), QStringLiteral("str:Peso Líquido"),
                                       QStringLiteral("str:DATA_EMBALAGEM"), QStringLiteral("str:PRODUTO"),
                                       QStringLiteral("str:CODIGO_TEXTO")}));
        // Text that reads as a number becomes a number, as a date a date.
        QCOMPARE(rows[1].mid(0, 5), (QStringList{QStringLiteral("int:1"), QStringLiteral("float:25.5"), rows[1][2],
                                                 QStringLiteral("str:Picanha Bovina"), QStringLiteral("int:7")}));
        // The value is fixed but the spelling of the number format is the office suite's own, so
        // only its parts are looked for, in lower case. For this reason the row comparison above
        // sets this cell against itself.
        QVERIFY2(rows[1][2].startsWith(QStringLiteral("datetime:2023-12-25T10:30:00|"))
                     && rows[1][2].toLower().contains(QStringLiteral("dd/mm/yyyy"))
                     && rows[1][2].toLower().contains(QStringLiteral("hh:mm")),
                 qPrintable(rows[1][2]));
        QCOMPARE(rows[2][4], QStringLiteral("int:123"));
        // Here a null leaves the cell empty, while exportar_excel2 writes 0 for a null number. Row
        // 3 is the record with ID 3, whose columns other than ID are null.
        QCOMPARE(rows[3][1], QStringLiteral("NoneType:None"));
        // Widths: heading + 3 characters, or a value + 10 when longer.
        QVERIFY2(sheets[0].widths.at(QStringLiteral("D")) >= 14 + 10 - 1, "PRODUTO fits 'Picanha Bovina' + 10");

        // More columns than fields: fails on the first missing one, the
        // cursor comes back, and no file is left.
        const QString failed = dir.filePath(QStringLiteral("falha.xlsx"));
        m_dialogs->records.clear();
        // The query has six fields and seven are asked for, so the error comes with the document
        // already under way. The checks after it cover what must be undone then: the cursor, and
        // any file under the new name.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, form.exporter().exportar_excel(*q, failed, q->fieldCount() + 1));
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("automacao.xlsx")});
        QVERIFY(m_dialogs->records.empty());
    }

    void excel2OpensInLibreOffice()
    {
        if (!withLibreOffice()) QSKIP("needs LibreOffice Calc; run with KORVA_WITH_LIBREOFFICE=1");
        QTemporaryDir dir;
        TF_Print_Form5 form;
        // PRODUTO is left out: one of its values has a line break, and the converted text is split
        // into records at line breaks below.
        auto q = m_fixture->openQuery(QStringLiteral(
            "SELECT ID, QUANTIDADE, PESO, DATA_PRODUCAO, DATA_EMBALAGEM, CODIGO_TEXTO FROM EXPORTA_TESTE ORDER BY ID"));
        const QString file = dir.filePath(QStringLiteral("planilha.xlsx"));
        QVERIFY(form.exporter().exportar_excel2(*q, file));
        QProcess soffice;
        // A profile inside the temporary folder keeps the run apart from the user's own settings
        // and from an office window that may be open.
        soffice.start(automation::sofficeProgram(),
                      {QStringLiteral("-env:UserInstallation=")
                           + QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString(),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                       dir.path(), file});
        QVERIFY(soffice.waitForFinished(180000));
        const QString csv = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("planilha.csv"))));
        // The conversion writes cells as they are displayed, so this checks number formats as well
        // as values. The midnight of ID 2 shows no time. The nulls of ID 3 are cells holding 0,
        // and as a date LibreOffice shows its day zero, 30/12/1899.
        QCOMPARE(csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("ID,QUANTIDADE,Peso Líquido,DATA_PRODUCAO,DATA_EMBALAGEM,CODIGO_TEXTO"),
                              QStringLiteral("1,12,25.5,25/12/2023,25/12/2023 10:30,007"),
                              QStringLiteral("2,3,1234.125,01/03/2024,01/03/2024,123"),
                              QStringLiteral("3,0,0,30/12/1899,30/12/1899,"),
                              QStringLiteral("4,8,0.5,05/03/2024,05/03/2024 23:59,A1")}));
    }

    // ---------------------------------------------------------------- the consult base

    void consultToolBar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("visible");
        QTest::newRow("B_Sair") << "B_Sair"
                                << "&Sair"
                                << "Fechar a janela" << true;
        QTest::newRow("B_Localiza") << "B_Localiza"
                                    << "&Localizar"
                                    << "Localiza um registro" << true;
        QTest::newRow("b_detalhe") << "b_detalhe"
                                   << "&Detalhes"
                                   << "Exibir detalhes do item selecionado" << true;
        QTest::newRow("b_imprime") << "b_imprime"
                                   << "&Imprime"
                                   << "Imprimir os dados da consulta" << true;
        // The button exists in the base form but starts hidden, so the test has to find it by name
        // and then see it invisible.
        QTest::newRow("b_grafico") << "b_grafico"
                                   << "&Gráfico"
                                   << "Exibir o gráfico da consulta" << false;
    }

    void consultToolBar()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, visible);
        TF_Consult_Form5 form;
        // isVisible() is true only for a widget whose window is shown; without this step the
        // visible buttons would fail the check as well.
        QVERIFY(activate(&form));
        auto *b = form.findChild<ui::SpeedButton *>(name);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolTip(), hint);
        QCOMPARE(b->isVisible(), visible);
        QCOMPARE(form.windowTitle(), QStringLiteral("F_Consult_Form5"));
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    void consultLocalizaRunsExitCheck()
    {
        TF_Consult_Form5 form;
        auto *edit = new QLineEdit(&form);
        edit->setObjectName(QStringLiteral("edtCodigo"));
        form.clientLayout()->addWidget(edit);
        QStringList log;
        ui::events(edit).OnExit = [&](QObject *) {
            log << QStringLiteral("exit");
            if (edit->text() == u"x") throw Exception(QStringLiteral("Código inválido"));
        };
        QVERIFY(activate(&form));
        edit->setFocus();
        // Focus arrives through the event loop, so the test waits for it. A click before that
        // would find no field to leave, and no exit event would come.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QTest::mouseClick(form.findChild<ui::SpeedButton *>(QStringLiteral("B_Localiza")), Qt::LeftButton);
        // Exactly one entry: the click must take the field through its exit check, and must not
        // run that check a second time when the focus then moves.
        QCOMPARE(log, QStringList{QStringLiteral("exit")});
        QVERIFY(!edit->hasFocus());
    }

    void cliqueTitulo_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("expected");
        const QString sel = QStringLiteral("SELECT ID, PRODUTO \"Produto\", PESO FROM EXPORTA_TESTE");
        const QString w = QStringLiteral("/* Clausula WHERE */");
        const QString o = QStringLiteral("/* Clausula ORDER BY */");
        // Without marker lines both are appended, the WHERE marker first, and the ordering follows
        // its own marker. The clause names the column in quotation marks, which keeps the mixed
        // case of the alias "Produto".
        QTest::newRow("no marker") << QStringList{sel}
                                   << QStringList{sel, w, o, QStringLiteral("ORDER BY \"Produto\"")};
        // What stands after the ordering marker is replaced as a whole: two lines become one. The
        // condition between the markers stays untouched.
        QTest::newRow("ordering section of several lines")
            << QStringList{sel,
                           w,
                           QStringLiteral("WHERE ID > 0"),
                           o,
                           QStringLiteral("ORDER BY"),
                           QStringLiteral("  ID DESC")}
            << QStringList{sel, w, QStringLiteral("WHERE ID > 0"), o, QStringLiteral("ORDER BY \"Produto\"")};
        // The marker is looked for from the second line on. Here the first line has to survive
        // unchanged, and a new pair of markers is added after it.
        QTest::newRow("marker on the first line does not count")
            << QStringList{o + QLatin1Char(' ') + sel}
            << QStringList{o + QLatin1Char(' ') + sel, w, o, QStringLiteral("ORDER BY \"Produto\"")};
    }

    void cliqueTitulo()
    {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, expected);
        TF_Consult_Form5 form;
        db::Query q;
        q.setDatabaseName(ExportFixture::alias());
        q.setSql(sql);
        q.open();
        auto *grid = new ui::DBGrid(QStringLiteral("DBGrid1"), &form);
        form.clientLayout()->addWidget(grid);
        grid->setQuery(&q);
        grid->OnTitleClick = [&form](const ui::GridColumn &c) { form.CliqueTitulo(c); };
        form.resize(500, 300);
        QVERIFY(activate(&form));
        QHeaderView *header = grid->horizontalHeader();
        // Section 1 is the second column, Produto. The click lands 5 pixels inside its left edge,
        // on the header's viewport, which is the widget that receives mouse events in a Qt item
        // view.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(q.sql(), expected);
        QVERIFY(q.isActive());
        QStringList produtos;
        for (q.first(); !q.eof(); q.next()) produtos << q.fieldByName(QStringLiteral("Produto")).asString();
        // Ascending order with the null product last. The list also shows that the query was
        // opened again with the new text and not merely given it.
        QCOMPARE(produtos, (QStringList{QStringLiteral("Coxão; Mole"), QStringLiteral("Fígado\nBovino"),
                                        QStringLiteral("Picanha Bovina"), QString()}));

        // Again on another column: only the ordering section changes.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        expected.last() = QStringLiteral("ORDER BY \"PESO\"");
        QCOMPARE(q.sql(), expected);
        q.first();
        // Ordered by PESO the smallest value, 0.5, comes first, and it belongs to ID 4.
        QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 4);
    }

    void cliqueTituloFailingQuery()
    {
        TF_Consult_Form5 form;
        db::Query q;
        q.setDatabaseName(ExportFixture::alias());
        q.setSqlText(QStringLiteral("SELECT ID, PESO FROM EXPORTA_TESTE"));
        q.open();
        // The column carries a name that the statement does not know but points to a real field,
        // so the failure comes from the server when the query is opened again.
        ui::GridColumn column{0, QStringLiteral("NAO_EXISTE"), &q.field(0)};
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, form.CliqueTitulo(column));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The new ordering stays in the statement after the failure and the query stays closed, so
        // a caller that catches the error has to correct the text before opening it again. mid(1)
        // leaves out the SELECT line.
        QCOMPARE(q.sql().mid(1),
                 (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                              QStringLiteral("ORDER BY \"NAO_EXISTE\"")}));
        QVERIFY(!q.isActive());
    }

    // ---------------------------------------------------------------- the export dialog

    void dialogSavesExcelAndPdf()
    {
        // Takes the place of the responder from init(), so m_dialogs records nothing in this test;
        // answers and records go through this object.
        auto dialogs = std::make_shared<SaveResponder>();
        ui::DialogService::instance().setResponder(dialogs);
        QTemporaryDir dir;
        auto q = m_fixture->openQuery();
        SampleData data(20, QStringLiteral("Amostra"));
        SampleReport report(QStringLiteral("Amostra"));
        report.open();

        TF_RelatorioExportar dlg;
        // The dialog holds plain pointers to the query and the layout. Both are declared before it
        // and are therefore destroyed after it.
        dlg.Q_Registro = q.get();
        dlg.ppRelatorio = &report.layout;
        QVERIFY(activate(&dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Exportar"));
        auto *formato = dlg.findChild<QComboBox *>(QStringLiteral("cxComboFormaExportar"));
        auto *caminho = dlg.findChild<QLineEdit *>(QStringLiteral("caminho"));
        // The dialog reuses the search button of the consult base as its save button: same object
        // name, other caption and hint. The remaining buttons of the base are hidden.
        auto *salvar = dlg.findChild<ui::SpeedButton *>(QStringLiteral("B_Localiza"));
        auto *arquivo = dlg.findChild<ui::SpeedButton *>(QStringLiteral("b_arquivo"));
        QVERIFY(formato && caminho && salvar && arquivo);
        QCOMPARE(formato->currentText(), QStringLiteral("Excel"));
        QCOMPARE(salvar->text(), QStringLiteral("&Salvar"));
        QCOMPARE(salvar->toolTip(), QStringLiteral("Salvar"));
        for (const char *hidden : {"b_detalhe", "b_imprime", "b_grafico"})
            QVERIFY(!dlg.findChild<ui::SpeedButton *>(QString::fromLatin1(hidden))->isVisible());

        // No path: the message, the cursor in the path field, nothing written.
        QTest::mouseClick(salvar, Qt::LeftButton);
        QCOMPARE(dialogs->records.size(), size_t(1));
        QCOMPARE(dialogs->records[0].kind, QStringLiteral("information"));
        QCOMPARE(dialogs->records[0].text,
                 QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        QTRY_VERIFY(caminho->hasFocus());
        QVERIFY(filesIn(dir.path()).isEmpty());

        // Excel, typed path, twice: the existing file is replaced without a
        // question, and the dialog's workbook grows by one sheet a save.
        const QString xlsxFile = dir.filePath(QStringLiteral("consulta.xlsx"));
        QTest::keyClicks(caminho, xlsxFile);
        dialogs->records.clear();
        QTest::mouseClick(salvar, Qt::LeftButton);
        QTest::mouseClick(salvar, Qt::LeftButton);
        // Two saves give two records, each the closing question, so no overwrite question came
        // between them.
        QCOMPARE(dialogs->records.size(), size_t(2));
        QCOMPARE(dialogs->records[1].text, kConcluida);
        const QList<XlsxSheet> sheets = readXlsx(xlsxFile);
        // One exporter serves the dialog for its whole life: the first sheet plus one for each of
        // the two saves makes three.
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(sheets[0].rows.value(0), kFixtureHeadings);

        // The save dialog names the file; with PDF the suffix is added to it.
        dialogs->saveAnswers = {dir.filePath(QStringLiteral("rel"))};
        QTest::mouseClick(arquivo, Qt::LeftButton);
        QCOMPARE(dialogs->lastSave.defaultSuffix, QStringLiteral("xlsx"));
        QCOMPARE(dialogs->lastSave.filter, QString());
        // The scripted answer was "rel"; the suffix comes from the request, which follows the
        // format chosen at the time of the click.
        QCOMPARE(caminho->text(), dir.filePath(QStringLiteral("rel.xlsx")));
        formato->setFocus();
        QTest::keyClick(formato, Qt::Key_Down);
        QCOMPARE(formato->currentText(), QStringLiteral("PDF"));
        dialogs->records.clear();
        QTest::mouseClick(salvar, Qt::LeftButton);
        // Choosing another format does not touch the path field, which still ends in ".xlsx". The
        // PDF export therefore adds its own suffix behind it and does not replace the old one.
        const QString pdfFile = dir.filePath(QStringLiteral("rel.xlsx.pdf"));
        QVERIFY(pdfText(pdfFile).contains(QStringLiteral("Relação de Caixas por Câmara e Pallet")));
        QCOMPARE(dialogs->records.size(), size_t(1));
        QCOMPARE(dialogs->records[0].text, kSucesso);

        // A cancelled save dialog leaves the path alone.
        QTest::mouseClick(arquivo, Qt::LeftButton);
        QCOMPARE(caminho->text(), dir.filePath(QStringLiteral("rel.xlsx")));

        // PDF over an existing file: asked first; No writes nothing.
        const QByteArray before = readAll(pdfFile);
        dialogs->records.clear();
        // This file exists from the save above. Comparing its bytes afterwards shows that a
        // refused export does not even rewrite it.
        dialogs->messageAnswers = {ui::DialogButton::No};
        QTest::mouseClick(salvar, Qt::LeftButton);
        QCOMPARE(dialogs->records.size(), size_t(1));
        QCOMPARE(dialogs->records[0].text, kSobrescrever);
        QCOMPARE(readAll(pdfFile), before);
        QVERIFY(dlg.isVisible()); // the dialog stays open after saving
    }

    void exportarRelatorioOpensTheDialog()
    {
        auto q = m_fixture->openQuery();
        SampleData data(10, QStringLiteral("Amostra"));
        SampleReport report(QStringLiteral("Amostra"));
        TF_Print_Form5 form;
        // A QPointer becomes null when its object is deleted, so it can show at the end that the
        // dialog was released. A plain pointer would dangle there.
        QPointer<TF_RelatorioExportar> seen;
        // The dialog is closed and released by the time the checks run, so its state is copied
        // into these variables while it is open. Their starting values differ from the expected
        // ones; a callback that did not run is thus noticed.
        bool modal = false, noHiddenForm = false, owned = false;
        db::Query *registro = nullptr;
        reporting::ReportLayout *relatorio = nullptr;
        int colunas = -1;
        // Runs once the dialog is up, inside its modal loop.
        testing::runInModalWindow(
            nullptr,
            [&] {
                seen = qobject_cast<TF_RelatorioExportar *>(QApplication::activeModalWidget());
                // Inside the callback this returns from the callback alone. The checks after the
                // modal loop then fail as well, because the variables keep their starting values.
                QVERIFY(seen);
                modal = seen->isModal() && seen->isVisible();
                registro = seen->Q_Registro;
                relatorio = seen->ppRelatorio;
                colunas = seen->NumeroTotalColunas;
                // The dialog exports with its own exporter: no other
                // report-parameter form is made for it.
                const auto forms = QApplication::allWidgets();
                // The form of this test is itself a TF_Print_Form5 and has to be left out of the
                // search; any other one would be a hidden helper.
                noHiddenForm = std::none_of(forms.begin(), forms.end(), [&](QWidget *w) {
                    return qobject_cast<TF_Print_Form5 *>(w) && w != &form;
                });
                const auto components = ui::Application::instance().components();
                owned = std::find(components.begin(), components.end(), seen.data()) != components.end();
                // Closes the dialog and so ends its modal loop; until then the call to
                // exportar_relatorio does not return.
                QTest::keyClick(seen, Qt::Key_Escape);
            },
            [&] { form.exportar_relatorio(*q, report.layout, 3); });
        QVERIFY(modal);
        QCOMPARE(registro, q.get());
        QCOMPARE(relatorio, &report.layout);
        QCOMPARE(colunas, 3);
        QVERIFY(noHiddenForm);
        QVERIFY(owned);
        // Released when it closes.
        QTRY_VERIFY(seen.isNull());
    }
};

// Creates the QApplication that the widgets need and runs the slots of the class. The include
// after it brings in the meta-object code, which is required because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
