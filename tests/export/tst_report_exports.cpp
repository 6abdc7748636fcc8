// The export routines on their own, in a process without a widget
// application: no window lends them a parent or a cursor, and the spreadsheet
// application is a stand-in that notes when each cell arrives.
#include "ExportFixture.h"
#include "automation/Automation.h"
#include "core/Exceptions.h"
#include "print/ReportExports.h"
#include "ui/DialogService.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using namespace korva::testing;

namespace {

const QString kConcluida = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString kSemOffice = QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                          "Verifique se algum destes softwares estão instalado!");
const QString kSucesso = QStringLiteral("Relatório exportado com sucesso");

// Keeps the parent each dialog was given.
class ParentResponder : public ui::ScriptedResponder {
public:
    std::vector<QWidget *> parents;
    ui::DialogButton message(const ui::MessageRequest &request, QWidget *parent) override
    {
        parents.push_back(parent);
        return ScriptedResponder::message(request, parent);
    }
};

// A spreadsheet application whose cells note whether the exporter was busy
// when they were written; its saved workbook is a file of a few bytes.
class FakeCalc : public automation::SpreadsheetApplication,
                 automation::Workbooks,
                 automation::Workbook,
                 automation::Worksheet {
public:
    explicit FakeCalc(const bool &busy) : m_busy(busy) {}
    int cells = 0;
    int cellsWhileIdle = 0;

    QString className() const override { return automation::CalcApplicationClass; }
    automation::Workbooks &workbooks() override { return *this; }
    void setVisible(bool) override {}
    void quit() override {}

private:
    const bool &m_busy;
    int m_books = 0;
    void cell()
    {
        ++cells;
        if (!m_busy) ++cellsWhileIdle;
    }
    int count() override { return m_books; }
    automation::Workbook &add(int) override
    {
        ++m_books;
        return *this;
    }
    automation::Workbook &open(const QString &) override { return *this; }
    automation::Workbook &item(int) override { return *this; }
    automation::Worksheet &worksheet(int) override { return *this; }
    void saveAs(const QString &path) override
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("xlsx") != 4) throw automation::EOleError(path);
    }
    double columnWidth(int) override { return 0; }
    void setColumnWidth(int, double) override {}
    void setNumber(int, int, double) override { cell(); }
    void setDate(int, int, DateTime) override { cell(); }
    void setText(int, int, const QString &) override { cell(); }
};

} // namespace

class TestReportExports : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ExportFixture> m_fixture;
    std::shared_ptr<ParentResponder> m_dialogs;

private slots:
    void initTestCase() { m_fixture = std::make_unique<ExportFixture>(); }
    void init()
    {
        m_dialogs = std::make_shared<ParentResponder>();
        ui::DialogService::instance().setResponder(m_dialogs);
    }
    void cleanup() { ui::DialogService::instance().setResponder(nullptr); }

    // The xlsx export, its closing question and the warning of AbrePlanilha
    // with no office suite, in a process where no widget can exist.
    void spreadsheetWithoutAWindow()
    {
        QTemporaryDir bin; // no office suite
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("relatorio.xlsx"));
        ReportExporter exporter;
        auto q = m_fixture->openQuery();
        m_dialogs->messageAnswers = {ui::DialogButton::Yes};
        {
            ScopedPath path(bin.path());
            QVERIFY(exporter.exportar_excel2(*q, file));
        }
        QCOMPARE(m_dialogs->records.size(), size_t(2));
        QCOMPARE(m_dialogs->records[0].text, kConcluida);
        QCOMPARE(m_dialogs->records[1].text, kSemOffice);
        QCOMPARE(m_dialogs->parents, (std::vector<QWidget *>{nullptr, nullptr}));

        const QList<XlsxSheet> sheets = readXlsx(file);
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].name, QStringLiteral("Relatório"));
        QCOMPARE(sheets[0].rows.size(), 5);
        QCOMPARE(sheets[0].rows[1].value(5), QStringLiteral("str:Picanha Bovina"));
    }

    // The window is told it is busy once around the filling of the sheet, and
    // told it is done also when the filling fails.
    void busyWhileTheSheetFills_data()
    {
        QTest::addColumn<int>("extraColumns");
        QTest::newRow("every field") << 0;
        QTest::newRow("a column past the last field fails") << 1;
    }

    void busyWhileTheSheetFills()
    {
        QFETCH(int, extraColumns);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("automacao.xlsx"));
        bool busy = false;
        QStringList events;
        ReportExporter exporter({{}, [&](bool b) {
                                     busy = b;
                                     events << (b ? QStringLiteral("busy") : QStringLiteral("idle"));
                                 }});
        m_dialogs->onDialog = [&](const ui::DialogRecord &r) { events << r.text; };
        auto calc = std::make_shared<FakeCalc>(busy);
        automation::Registry::instance().registerClass(automation::CalcApplicationClass, {[calc] { return calc; }, {}});
        auto q = m_fixture->openQuery();
        const int columns = extraColumns ? q->fieldCount() + extraColumns : 0;
        bool failed = false;
        try {
            exporter.exportar_excel(*q, file, columns);
        } catch (const EDatabaseError &) {
            failed = true;
        }
        automation::Registry::instance().unregisterClass(automation::CalcApplicationClass);

        QCOMPARE(failed, extraColumns != 0);
        QVERIFY(calc->cells > 0);
        QCOMPARE(calc->cellsWhileIdle, 0);
        if (failed) {
            QCOMPARE(events, (QStringList{QStringLiteral("busy"), QStringLiteral("idle")}));
            QVERIFY(filesIn(dir.path()).isEmpty());
        } else {
            QCOMPARE(events, (QStringList{QStringLiteral("busy"), QStringLiteral("idle"), kSucesso}));
            QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("automacao.xlsx")});
        }
    }
};

QTEST_GUILESS_MAIN(TestReportExports)
#include "tst_report_exports.moc"
