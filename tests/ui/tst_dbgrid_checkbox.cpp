// Check-box columns of the data grid: a field shown as a check box whose
// toggles go into the query's cache, driven with the mouse and the keyboard.
#include "TestServer.h"
#include "TestSupport.h"
#include "db/Query.h"
#include "ui/DBGrid.h"
#include "ui/Form.h"
#include <QAbstractItemModelTester>
#include <QVBoxLayout>

using namespace korva;

namespace {
// The test server is registered under this name in initTestCase() and query() opens its queries by
// it, so both must use the same constant.
const QString kAlias = QStringLiteral("CheckBox_Test");
}

// Qt Test finds the private slots through the meta-object: initTestCase() runs once before the
// tests, init() before each test function or data row, cleanupTestCase() once at the end. The
// server is therefore shared by all tests here, and a test must leave the table as it found it.
class TestDBGridCheckBox : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestServer> server;
    std::shared_ptr<ui::ScriptedResponder> dialogs;

    // Returns the query already open. The grids get a bare pointer to it, so the tests declare the
    // query before the grid or form and it is destroyed after them.
    std::unique_ptr<db::Query> query(const QString &sql, bool cached = true)
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(kAlias);
        q->setSqlText(sql);
        q->setCachedUpdates(cached);
        q->open();
        return q;
    }
    // Reads from the query itself, past the grid's model, so it shows what reached the cache. Rows
    // count from zero here while recNo() counts from one: row 2 is record 3. A null comes back as
    // an empty string.
    static QString value(db::Query *q, int row, const QString &field)
    {
        return q->valueAt(row, q->fieldByName(field).index()).toString();
    }

private slots:
    void initTestCase()
    {
        // The three rows give each check-box field its three cases: the checked value, the
        // unchecked value and null.
        server = std::make_unique<testing::TestServer>(testing::ServerSetup().named(kAlias).run({
            QStringLiteral("CREATE TABLE T_MARCA (ID NUMBER, NOME VARCHAR2(30), SEL NUMBER, USA VARCHAR2(1))"),
            QStringLiteral("INSERT INTO T_MARCA VALUES (1, 'Alcatra', 1, 'S')"),
            QStringLiteral("INSERT INTO T_MARCA VALUES (2, 'Picanha', 0, 'N')"),
            QStringLiteral("INSERT INTO T_MARCA VALUES (3, 'Maminha', NULL, NULL)"),
        }));
    }
    void init()
    {
        // A new responder for each run starts with no records, so a test can count just the
        // dialogs it caused.
        dialogs = std::make_shared<ui::ScriptedResponder>();
        ui::DialogService::instance().setResponder(dialogs);
    }
    void cleanupTestCase()
    {
        ui::DialogService::instance().setResponder(nullptr);
        server.reset();
    }

    void checkBoxFieldInTheModel_data()
    {
        // One column holds numbers and the other text, yet both pass through the same test body
        // with the values given as strings.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("unchecked");
        QTest::newRow("number, 1 and 0") << "SEL"
                                         << "1"
                                         << "0";
        QTest::newRow("text, S and N") << "USA"
                                       << "S"
                                       << "N";
    }
    void checkBoxFieldInTheModel()
    {
        QFETCH(QString, field);
        QFETCH(QString, checked);
        QFETCH(QString, unchecked);
        auto q = query(QStringLiteral("SELECT ID, NOME, SEL, USA FROM T_MARCA ORDER BY ID"));
        ui::DBGrid grid(QStringLiteral("DBGrid1"));
        grid.setQuery(q.get());
        // The tester listens to the model's signals from here on and reports a broken model
        // contract as a test failure, also during the toggles below.
        QAbstractItemModelTester tester(grid.queryModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setCheckBoxField(field.toLower(), checked, unchecked, QStringLiteral("Marca")); // names match in any case
        QAbstractItemModel *m = grid.model();
        // The column is looked up because it differs by data row: SEL is column 2 of this SELECT
        // and USA is column 3.
        const int c = q->fieldByName(field).index();
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), QStringLiteral("Marca"));
        QCOMPARE(m->data(m->index(0, c), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->data(m->index(1, c), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m->data(m->index(2, c), Qt::CheckStateRole).toInt(), int(Qt::Unchecked)); // null
        QCOMPARE(m->data(m->index(0, c)).toString(), checked);                             // shown as its value
        // Column 1 is NOME, an ordinary text column, so it must offer no check state at all.
        QVERIFY(!m->data(m->index(0, 1), Qt::CheckStateRole).isValid());
        // checkable in a read-only grid, and never a text editor
        QVERIFY(grid.isReadOnly());
        QVERIFY(m->flags(m->index(0, c)) & Qt::ItemIsUserCheckable);
        grid.setReadOnly(false);
        QVERIFY(!(m->flags(m->index(0, c)) & Qt::ItemIsEditable));
        QVERIFY(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
        grid.setReadOnly(true);

        // The grid is read-only again at this point, and the toggle must still pass. Row 2 held
        // null, becomes the checked value, and the query moves to that record.
        QVERIFY(m->setData(m->index(2, c), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(value(q.get(), 2, field), checked);
        QCOMPARE(q->recNo(), 3);
        QVERIFY(m->setData(m->index(0, c), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(value(q.get(), 0, field), unchecked);
        QCOMPARE(m->data(m->index(0, c), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // the cache only: the table keeps its values
        QCOMPARE(
            server->connection->execute(QStringLiteral("SELECT count(*) FROM T_MARCA WHERE SEL = 1 AND USA = 'S'"), {})
                .rows->value(0, 0)
                .toInt(),
            1);

        // The field was registered in lower case and is removed by its own spelling. Its title
        // then falls back from "Marca" to the field name.
        grid.removeCheckBoxField(field);
        QVERIFY(!m->data(m->index(0, c), Qt::CheckStateRole).isValid());
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), field);
    }

    void toggledByMouseAndKeys()
    {
        auto q = query(QStringLiteral("SELECT SEL, ID, NOME FROM T_MARCA ORDER BY ID"));
        ui::Form form;
        new QVBoxLayout(&form);
        auto *grid = new ui::DBGrid(QStringLiteral("DBGrid1"), &form);
        form.layout()->addWidget(grid);
        form.resize(400, 250);
        grid->setQuery(q.get());
        grid->setCheckBoxField(QStringLiteral("SEL"));
        int doubleClicks = 0;
        // Counts double clicks, to show that the check box does not swallow them.
        grid->OnDblClick = [&](QObject *) { ++doubleClicks; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        grid->setFocus();
        // The rectangle is worked out at each call, in viewport coordinates. Column 0 is SEL in
        // this SELECT.
        auto cell = [&](int row) { return grid->visualRect(grid->model()->index(row, 0)); };
        auto marks = [&] {
            return QStringList{value(q.get(), 0, QStringLiteral("SEL")), value(q.get(), 1, QStringLiteral("SEL")),
                               value(q.get(), 2, QStringLiteral("SEL"))};
        };

        // a click anywhere in the cell, not only on the box
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(1).topLeft() + QPoint(2, 2));
        // The column starts as 1, 0, null; the click turns row 1 from 0 to 1 and makes it the
        // current record.
        QCOMPARE(marks(), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QString()}));
        QCOMPARE(q->recNo(), 2);
        // a double click, as the window system delivers it, toggles once and is still a double click
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, grid->viewport()->mapTo(&form, cell(0).center()));
        QCOMPARE(doubleClicks, 1);
        // One toggle takes row 0 from 1 to 0. If both presses of the double click toggled, it
        // would be back at 1.
        QCOMPARE(marks(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QString()}));
        // Space on the current cell; a click on another column leaves the marks alone
        QTest::keyClick(grid, Qt::Key_Down);
        // Two steps down from row 0 reach row 2, whose null counts as unchecked, so Space gives it
        // the value 1.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(marks(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));
        // This makes NOME the current column, so the Space that follows is not on a check box.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 2)).center());
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(marks(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));

        // the column follows its field when the query brings it elsewhere
        q->close();
        q->setSqlText(QStringLiteral("SELECT ID, SEL FROM T_MARCA ORDER BY ID"));
        q->open();
        // SEL was column 0 and is now column 1. The delegate must move along, or ID would be drawn
        // and toggled as a check box.
        QVERIFY(grid->itemDelegateForColumn(1) && !grid->itemDelegateForColumn(0));
        QVERIFY(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsUserCheckable);
    }

    void withoutCachedUpdatesNothingChanges()
    {
        auto q = query(QStringLiteral("SELECT ID, SEL FROM T_MARCA ORDER BY ID"), false);
        ui::DBGrid grid(QStringLiteral("DBGrid1"));
        grid.setQuery(q.get());
        grid.setCheckBoxField(QStringLiteral("SEL"));
        QAbstractItemModel *m = grid.model();
        // Row 1 holds 0. With cached updates off the toggle has no cache to go to, so setData()
        // returns false and the box stays unchecked.
        QVERIFY(!m->setData(m->index(1, 1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(dialogs->records.size(), std::size_t(1)); // the refusal is shown
        QCOMPARE(m->data(m->index(1, 1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }
};

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDBGridCheckBox)
#include "tst_dbgrid_checkbox.moc"
