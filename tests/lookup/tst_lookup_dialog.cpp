// The standard lookup dialog driven by keys and clicks, on the embedded server,
// with the report's own lookup statements.
#include "ImageChecks.h"
#include "LookupTestSupport.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/StatementLog.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/DialogService.h"
#include "ui/PopupMenu.h"
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <functional>

using namespace korva;
using lookup::pgSingle;
using lookup::pgStyle;
using lookup::pgWordSearch;
using lookup::TF_PesquisaGlobal5;

namespace {

// The quoted aliases are what the dialog works with: they fill its field list and grid headings,
// and its search condition names them, as in Upper("Câmara"). With no ORDER BY of its own, this
// statement also suits the tests that let the dialog do the sorting.
const QString kCamaras = QStringLiteral(
    "SELECT /*PRG #5264*/ c.codigo_camara \"Código\", c.descricao \"Câmara\"   FROM korva_mat.camara c ");
// The outer join keeps pallets without a chamber, and nvl gives them the text 'Nenhuma', so they
// can be found by typing it.
const QString kPallets =
    QStringLiteral("SELECT /*PRG #5264*/ p.Id_Pallet \"Pallet\", nvl(c.descricao,'Nenhuma') \"Câmara\"   FROM "
                   "korva_pcp.pallet p       ,korva_mat.camara c  WHERE p.id_camara = c.id_camara(+) ");
// Unlike the chamber statement, this one brings its own ORDER BY, which ends up inside the
// dialog's surrounding select.
const QString kMixes = QStringLiteral("SELECT pm.id_produto_mix \"Código\",        pm.descricao \"Descrição\"    FROM "
                                      "korva_ven.produto_mix pm  ORDER BY pm.id_produto_mix ASC");
// Only countries that some sales order names as destination are listed. In the fixture that is
// Brasil and Japão; Áustria has no order and stays out.
const QString kDestinos =
    QStringLiteral(" select p.codigo_pais \"Código\",           p.descricao  \"Descrição\"      from korva_fis.pais p  "
                   "           where exists (select 1                            from korva_ven.ordem_venda ov         "
                   "       where ov.pais_destino  = p.id_pais )   order by p.descricao     ");

// The rows are chosen for the searches below: two chambers contain "câmara" in different case, one
// has a quote in its name, pallet 17 has no chamber, and both mixes begin with "Mix ", so a search
// must go one letter further to tell them apart.
const char *const kFixture[] = {
    "CREATE TABLE korva_mat.camara (id_camara NUMBER, codigo_camara NUMBER, descricao VARCHAR2(60))",
    "CREATE TABLE korva_pcp.pallet (id_pallet NUMBER, id_camara NUMBER)",
    "CREATE TABLE korva_ven.produto_mix (id_produto_mix NUMBER, descricao VARCHAR2(60))",
    "CREATE TABLE korva_fis.pais (id_pais NUMBER, codigo_pais NUMBER, descricao VARCHAR2(60))",
    "CREATE TABLE korva_ven.ordem_venda (id_ordem_venda NUMBER, pais_destino NUMBER)",
    "INSERT INTO korva_mat.camara VALUES (1, 10, 'Câmara Fria 01 - Congelados')",
    "INSERT INTO korva_mat.camara VALUES (2, 20, 'CÂMARA DE ESTOCAGEM SÃO JOÃO')",
    "INSERT INTO korva_mat.camara VALUES (3, 30, 'Túnel d''Água')",
    "INSERT INTO korva_pcp.pallet VALUES (100, 1)",
    "INSERT INTO korva_pcp.pallet VALUES (99, 2)",
    "INSERT INTO korva_pcp.pallet VALUES (17, NULL)",
    "INSERT INTO korva_ven.produto_mix VALUES (7, 'Mix Churrasco')",
    "INSERT INTO korva_ven.produto_mix VALUES (5, 'Mix Vazio')",
    "INSERT INTO korva_fis.pais VALUES (1, 105, 'Brasil')",
    "INSERT INTO korva_fis.pais VALUES (2, 399, 'Japão')",
    "INSERT INTO korva_fis.pais VALUES (3, 72, 'Áustria')",
    "INSERT INTO korva_ven.ordem_venda VALUES (1, 1)",
    "INSERT INTO korva_ven.ordem_venda VALUES (2, 2)",
};

} // namespace

// One server and one dialog serve all the tests. A test passes openWith a script that acts on the
// open dialog, then checks the value Open returned and the statements the log collected. The
// dialog remembers its search text between openings, so cleanup empties it and returns to
// upper-case mode; without that, one test's text would appear in the next.
class TestLookupDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::LookupServer> server;
    // Uses the database that the server sets up, so it is destroyed before the server.
    std::unique_ptr<TF_PesquisaGlobal5> dlg;
    std::shared_ptr<ui::ScriptedResponder> dialogs;

    // Runs the script once the dialog is on screen (a dialog it leaves open is
    // cancelled), then returns Open's result.
    Variant openWith(const QString &sql, int defaultOperator, const std::function<void()> &script,
                     pgStyle style = pgWordSearch, const QString &orderField = QString(), int resultField = 1)
    {
        // Open returns only when the dialog has closed, so the script may capture the caller's
        // local variables by reference. The fixed 2 preselects the second column as the search
        // field, while resultField says which column's value is returned.
        return testing::runInModalWindow(
            dlg.get(), script, [&] { return dlg->Open(sql, resultField, 2, defaultOperator, style, orderField); });
    }

    static QStringList sqlSent() { return testing::sqlSent(); }
    static void type(QWidget *w, const QString &text) { testing::typeText(w, text); }
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        server = std::make_unique<testing::LookupServer>(kFixture);
        dlg = std::make_unique<TF_PesquisaGlobal5>();
    }

    void init() { dialogs = server->beginTest(); }

    void cleanup()
    {
        server->endTest(dlg.get());
        // The query must be closed however the dialog ended: accepted, cancelled or after a
        // database error.
        QVERIFY(!dlg->Query->isActive()); // closed after every lookup
    }

    void cleanupTestCase()
    {
        dlg.reset();
        server.reset();
    }

    void cancelInThreeWays_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("button") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("menu") << 2;
    }
    // The button, Esc in the grid and the menu entry must all return null, and none of them may
    // send a further statement.
    void cancelInThreeWays()
    {
        QFETCH(int, way);
        const Variant r = openWith(kCamaras, 3, [&]() {
            if (way == 0) click(dlg->B_Cancela);
            else if (way == 1) QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape);
            else dlg->Cancela1->trigger();
        });
        QVERIFY(r.isNull());
        // Opening sends a single statement. The lookup is wrapped in an outer select, with a
        // marker line for the condition and one for the order; searching and sorting later put
        // their clause after its marker.
        QCOMPARE(sqlSent(), (QStringList{QStringLiteral("SELECT * FROM (\n") + kCamaras
                                         + QStringLiteral("\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */")}));
    }

    void formShowFocusAndState()
    {
        openWith(kCamaras, 3, [&]() {
            QCOMPARE(QApplication::focusWidget(), dlg->Word_Search);
            QCOMPARE(dlg->ComboBox1->count(), 2);
            QCOMPARE(dlg->ComboBox1->currentText(), QStringLiteral("Câmara"));
            // The default operator is not an index into this list: 3 selects "Contendo" here,
            // while the list's index 3 is "=".
            QCOMPARE(dlg->ComboBox2->currentText(), QStringLiteral("Contendo"));
            // The search button follows the text: disabled while it is empty, enabled once
            // something is typed.
            QVERIFY(!dlg->B_Localiza->isEnabled());
            QCOMPARE(dlg->DBGrid1->fieldCount(), 2);
            QCOMPARE(dlg->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Câmara"));
            QTest::keyClicks(dlg->Word_Search, QStringLiteral("fria"));
            QVERIFY(dlg->B_Localiza->isEnabled());
        });
        // the text comes back selected, the list opens unfiltered
        openWith(kCamaras, 3, [&]() {
            QCOMPARE(dlg->Word_Search->text(), QStringLiteral("fria"));
            QCOMPARE(dlg->Word_Search->selectedText(), QStringLiteral("fria"));
            QVERIFY(dlg->B_Localiza->isEnabled());
            // All three chambers are listed, although "fria" matches only one of them: the
            // remembered text is not applied until the user searches.
            QCOMPARE(dlg->Query->recordCount(), 3);
        });
        // single style: no search bar, focus in the grid
        openWith(
            kCamaras, 3,
            [&]() {
                QVERIFY(!dlg->Panel1->isVisible());
                QVERIFY(!dlg->B_Localiza->isVisible());
                QVERIFY(!dlg->Pesquisar1->isEnabled());
                QCOMPARE(QApplication::focusWidget(), dlg->DBGrid1);
            },
            pgSingle);
    }

    // The names are object names, which the test passes to findChild, so they must match those of
    // the dialog's controls.
    void enterAcceptsTheCurrentRow_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("grid") << "DBGrid1";
        QTest::newRow("field list") << "ComboBox1";
        QTest::newRow("operator list") << "ComboBox2";
        QTest::newRow("case mode") << "RadioIdentico";
    }
    // Enter must accept the grid's current row whichever of these controls has the focus. Key Down
    // moves from the first chamber, code 10, to the second, so 20 is the expected result.
    void enterAcceptsTheCurrentRow()
    {
        QFETCH(QString, control);
        const Variant r = openWith(kCamaras, 3, [&]() {
            dlg->DBGrid1->setFocus();
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
            auto *w = dlg->findChild<QWidget *>(control);
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        });
        QCOMPARE(r.toDouble(), 20.0);
    }

    // Accepting with no row in the grid has no value to return, so the result is null, the same as
    // after cancelling.
    void okOnAnEmptyGridIsNull()
    {
        const Variant r = openWith(kCamaras, 3, [&]() {
            QTest::keyClicks(dlg->Word_Search, QStringLiteral("nada disso"));
            click(dlg->B_Localiza);
            QCOMPARE(dlg->Query->recordCount(), 0);
            click(dlg->B_OK);
        });
        QVERIFY(r.isNull());
    }

    // A search with one hit accepts it and closes the dialog. With several hits the focus stays in
    // the search text, and with none it moves to the grid.
    void searchResults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");    // rows left in the grid
        QTest::addColumn<bool>("closed"); // the dialog accepted by itself
        QTest::addColumn<bool>("focusInSearch");
        QTest::newRow("one match closes") << "congelados" << 1 << true << false;
        QTest::newRow("two matches stay") << "câmara" << 2 << false << true;
        QTest::newRow("no match goes to the grid") << "xyz" << 0 << false << false;
        QTest::newRow("single quote") << "d'água" << 1 << true << false;
    }
    void searchResults()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(bool, closed);
        QFETCH(bool, focusInSearch);
        // What the script sees is copied into these variables, because the query is closed and the
        // dialog hidden by the time openWith returns.
        bool stillOpen = false;
        QWidget *focus = nullptr;
        int count = -1, current = -1;
        const Variant r = openWith(kCamaras, 3, [&]() {
            type(dlg->Word_Search, text);
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
            stillOpen = dlg->isVisible();
            focus = QApplication::focusWidget();
            // The query is still active right after the dialog has accepted by itself, which is
            // why the closing cases can expect one row here; -1 would mean it was already closed.
            count = dlg->Query->isActive() ? dlg->Query->recordCount() : -1;
            current = dlg->Query->recNo();
        });
        QCOMPARE(!stillOpen, closed);
        QCOMPARE(count, rows);
        if (closed) {
            QVERIFY(!r.isNull());
        } else {
            QVERIFY(r.isNull());
            QCOMPARE(focus,
                     focusInSearch ? static_cast<QWidget *>(dlg->Word_Search) : static_cast<QWidget *>(dlg->DBGrid1));
            // Record numbers start at 1, so after a search with several hits the first row is the
            // current one.
            if (rows >= 2) QCOMPARE(current, 1);
        }
        // exactly one search statement, with the text as a literal
        const QStringList sql = sqlSent();
        // One statement comes from opening the dialog and one from the search.
        QCOMPARE(sql.size(), 2);
        // Builds the expected literal the way the dialog does: d'água becomes D'ÁGUA, then
        // D''ÁGUA. The doubled quote keeps the text inside the SQL string.
        QString literal = text.toUpper();
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        QVERIFY2(sql[1].endsWith(QStringLiteral("/* Clausula WHERE */\nWHERE Upper(\"Câmara\") LIKE '%") + literal
                                 + QStringLiteral("%' \n/* Clausula ORDER BY */")),
                 qPrintable(sql[1]));
    }

    // F3 searches even though the button is disabled for an empty text. The pattern becomes '%%',
    // which matches every value except null; all three pallets remain because the statement turns
    // the missing chamber into 'Nenhuma'.
    void emptyTextFromTheKeyboard()
    {
        openWith(kPallets, 3, [&]() {
            dlg->ComboBox1->setCurrentIndex(1); // "Câmara": 'Nenhuma' for the pallet without chamber
            QVERIFY(!dlg->B_Localiza->isEnabled());
            QTest::keyClick(dlg->Word_Search, Qt::Key_F3);
            QCOMPARE(dlg->Query->recordCount(), 3);
            QVERIFY(dlg->isVisible());
        });
        QVERIFY(sqlSent().last().contains(QStringLiteral("WHERE Upper(\"Câmara\") LIKE '%%' ")));
    }

    // Upper and lower mode ignore the case of both the text and the column, accented letters
    // included. Identical mode compares as typed, so the small letters of "são joão" do not match
    // the capitals in the table.
    void caseModes_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("result"); // null: no single row
        QTest::newRow("upper finds accents") << "RadioMaiuscula"
                                             << "são joão" << QVariant(20.0);
        QTest::newRow("lower") << "RadioMinuscula"
                               << "ESTOCAGEM" << QVariant(20.0);
        QTest::newRow("identical is exact") << "RadioIdentico"
                                            << "são joão" << QVariant();
    }
    void caseModes()
    {
        QFETCH(QString, radio);
        QFETCH(QString, text);
        QFETCH(QVariant, result);
        const Variant r = openWith(kCamaras, 3, [&]() {
            click(dlg->findChild<QRadioButton *>(radio));
            // The click on the case mode may take the focus, so it is put back in the search text
            // before typing.
            dlg->Word_Search->setFocus();
            type(dlg->Word_Search, text);
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        });
        // Without a match the dialog stays open and openWith cancels it, which gives the null
        // result.
        if (result.isNull()) QVERIFY(r.isNull());
        else QCOMPARE(r.toDouble(), result.toDouble());
    }

    // Sorting must keep the current search condition, and a new search must keep the current
    // order. The text "c" matches both chambers named câmara but not 'Túnel d''Água', so two rows
    // stay on screen to be sorted.
    void sortAndSearchKeepEachOther()
    {
        QStringList last;
        openWith(kCamaras, 3, [&]() {
            QTest::keyClicks(dlg->Word_Search, QStringLiteral("c"));
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return); // two rows: stays
            dlg->DBGrid1TitleClick(QStringLiteral("Câmara"));
            QCOMPARE(dlg->Query->recordCount(), 2);
            QCOMPARE(dlg->Query->field(0).asInteger(), 20); // "CÂMARA ..." sorts before "Câmara ..."
            dlg->Word_Search->setFocus();
            dlg->Word_Search->selectAll();
            QTest::keyClicks(dlg->Word_Search, QStringLiteral("r"));
            dlg->ComboBox2->setCurrentIndex(0); // Iniciado
            click(dlg->B_Localiza);
            // Copied while the dialog is still open. No chamber starts with R, so this last search
            // finds nothing and does not close it.
            last = dlg->Query->sql();
        });
        QCOMPARE(
            last.mid(3),
            (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("WHERE Upper(\"Câmara\") LIKE 'R%' "),
                         QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"Câmara\"")}));
    }

    // The order field arrives with spaces around it; inside the quotes they would be part of the
    // column name and match no column, so they must be gone from the statement.
    void orderFieldIsTrimmed()
    {
        QList<double> codes;
        openWith(
            kCamaras, 3,
            [&]() {
                for (dlg->Query->first(); !dlg->Query->eof(); dlg->Query->next())
                    codes << dlg->Query->field(0).asFloat();
            },
            pgWordSearch, QStringLiteral("  Câmara  "));
        QCOMPARE(sqlSent().first().split(QLatin1Char('\n')).last(), QStringLiteral("ORDER BY \"Câmara\""));
        // Capitals sort before small letters, so "CÂMARA" (20) comes before "Câmara" (10), and
        // "Túnel" (30) is last.
        QCOMPARE(codes, (QList<double>{20, 10, 30}));
    }

    // The row id is left out of the field list and of the grid but still counts as column 1, so a
    // result field of 1 returns it as text while the user sees only the other two columns.
    void rowidHiddenYetReturnable()
    {
        QStringList fields;
        int visible = -1;
        const Variant r = openWith(
            QStringLiteral("select c.rowid, c.codigo_camara \"Código\", c.descricao \"Câmara\" from korva_mat.camara c "
                           "order by 2"),
            3,
            [&]() {
                for (int i = 0; i < dlg->ComboBox1->count(); ++i) fields << dlg->ComboBox1->itemText(i);
                visible = dlg->DBGrid1->fieldCount();
                click(dlg->B_OK);
            },
            pgWordSearch, QString(), 1);
        QCOMPARE(fields, (QStringList{QStringLiteral("Código"), QStringLiteral("Câmara")}));
        QCOMPARE(visible, 2);
        QVERIFY(r.isString() && !r.toString().isEmpty());
    }

    // A failed search must leave the dialog open, the wait cursor removed and the next search
    // working. The error does not come out of Open; it goes to the application's handler, which
    // the test server collects in errors.
    void databaseErrorKeepsTheDialogUsable()
    {
        const Variant r = openWith(kCamaras, 3, [&]() {
            dlg->ComboBox1->setCurrentIndex(0); // "Código", a number
            dlg->ComboBox2->setCurrentIndex(4); // "<"
            // Identical mode compares the bare column, without Upper around it, so the server has
            // to convert 'abc' to a number and fails.
            click(dlg->RadioIdentico);
            QTest::keyClicks(dlg->Word_Search, QStringLiteral("abc"));
            click(dlg->B_Localiza);
            QCOMPARE(server->errors, QStringList{QStringLiteral("ORA-01722: invalid number")});
            QVERIFY(dlg->isVisible());
            QCOMPARE(QApplication::overrideCursor(), nullptr);
            dlg->ComboBox2->setCurrentIndex(3); // "="
            dlg->Word_Search->selectAll();
            QTest::keyClicks(dlg->Word_Search, QStringLiteral("30"));
            click(dlg->B_Localiza);
        });
        QCOMPARE(r.toDouble(), 30.0);
        // The new condition has replaced the failed one. Had it been added to the statement, there
        // would be two WHERE lines.
        QCOMPARE(sqlSent().last().count(QStringLiteral("\nWHERE ")), 1);
        QVERIFY(sqlSent().last().contains(QStringLiteral("WHERE \"Código\" = '30' ")));
    }

    // The operators differ: 3 finds the text anywhere, 1 only at the start. "nenhuma" leads to
    // pallet 17, "mix c" to Mix Churrasco with code 7, and "ja" to Japão with code 399.
    void reportLookups_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("result");
        QTest::newRow("pallet with outer join") << kPallets << 3 << "nenhuma" << 17.0;
        QTest::newRow("mix") << kMixes << 1 << "mix c" << 7.0;
        QTest::newRow("destination") << kDestinos << 1 << "ja" << 399.0;
    }
    void reportLookups()
    {
        QFETCH(QString, sql);
        QFETCH(int, op);
        QFETCH(QString, text);
        QFETCH(double, result);
        const Variant r = openWith(sql, op, [&]() {
            type(dlg->Word_Search, text);
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        });
        QCOMPARE(r.toDouble(), result);
    }

    // The chamber lookup on the demo database, as a picture under the build folder.
    void screenshot()
    {
        const testing::TestServer demo(testing::ServerSetup().onFile().withDemoData(300, 1).withoutDatabase());
        // The dialog's database is switched to the demo server for this test only, by releasing
        // the current handle before taking the other.
        server->database->detachHandle();
        server->database->adoptHandle(demo.handle());
        const QString file = testing::screenshotPath(QStringLiteral("lookup-camaras"));
        int rows = 0;
        QList<QRect> cells; // the chamber column's cells, in the dialog's coordinates
        QImage shot;
        openWith(kCamaras, 3, [&]() {
            rows = dlg->Query->recordCount();
            shot = dlg->grab().toImage();
            // A failed check in here leaves only the script, not the test function, so the lines
            // after openWith still run and give the database its own server back.
            QVERIFY(shot.save(file));
            const ui::DBGrid *grid = dlg->DBGrid1;
            for (int r = 0; r < rows; ++r) {
                // visualRect counts from the grid's viewport, while the picture shows the whole
                // dialog, so each corner is converted. This has to happen while the dialog is open
                // and laid out.
                const QRect cell = grid->visualRect(grid->model()->index(r, 1));
                cells << QRect(grid->viewport()->mapTo(dlg.get(), cell.topLeft()), cell.size());
            }
        });
        // Goes back to the fixture's server before demo is destroyed at the end of this function,
        // so the database is not left holding a closed connection.
        server->database->detachHandle();
        server->database->adoptHandle(server->handle());
        QVERIFY(rows > 2);
        // Every row's chamber is written in its cell, from its left; nothing below the last row.
        for (const QRect &cell : cells) {
            // The cell is shrunk by one pixel on each side, so lines along its edge are not taken
            // for text.
            const QRect ink = korva::testing::inkBox(shot, cell.adjusted(1, 1, -1, -1), korva::testing::isDark);
            QVERIFY(!ink.isEmpty());
            // Text that is centred or right-aligned would start further in than six pixels.
            QVERIFY(ink.left() - cell.left() <= 6);
        }
        // A strip three rows high under the last cell. QRect's bottom is the last pixel inside the
        // cell, so adding 2 leaves one pixel free for the line between rows.
        const QRect below(cells.last().left(), cells.last().bottom() + 2, cells.last().width(),
                          3 * cells.last().height());
        QVERIFY(korva::testing::inkBox(shot, below, korva::testing::isDark).isEmpty());
    }
};

QTEST_MAIN(TestLookupDialog)
#include "tst_lookup_dialog.moc"
