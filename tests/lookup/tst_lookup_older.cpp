// The two older lookup dialogs driven by keys and clicks on the embedded
// server: the predecessor of the standard dialog, and the oldest one with its
// WordSearch parameter and its statement-rewriting sort.
#include "ImageChecks.h"
#include "LookupTestSupport.h"
#include "TestSupport.h"
#include "db/Query.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "ui/DBGrid.h"
#include "ui/PopupMenu.h"
#include <QDebug>
#include <QHeaderView>
#include <QImage>

using namespace korva;
using lookup::pgSingle;
using lookup::pgWordSearch;
using lookup::TF_PesquisaGlobal;
using lookup::TF_PesquisaGlobal2;

namespace {

// Column 0 holds the code and column 1 the name. codes() reads column 0 as a number, and the ORDER
// BY makes the six customers come out as 1 to 6. The text must stay on one line, because checks on
// sql() count the lines around it.
const QString kPlain =
    QStringLiteral("SELECT c.id_cliente \"Código\", c.nome \"Nome\" FROM korva_ven.cliente c ORDER BY c.id_cliente");
// The line breaks matter: the sort checks below expect the first two lines back untouched and only
// the WHERE line rewritten. There is no ORDER BY, so the one seen after a title click was added by
// the sort.
const QString kWordSearch = QStringLiteral(
    "SELECT c.id_cliente \"Código\", c.nome \"Nome\"\nFROM korva_ven.cliente c\nWHERE UPPER(c.nome) LIKE :WordSearch");

// The grid's rows as the picture shows them: dark text down all its rows, and
// its column titles.
void verifyGridDrawn(const QImage &shot, const QWidget *window, const ui::DBGrid *grid, int rows)
{
    // The picture is of the whole window, so the grid's place is taken in window coordinates.
    const QRect area(grid->mapTo(window, QPoint(0, 0)), grid->size());
    // The header is left out here, so that titles alone cannot pass for rows.
    const QRect ink =
        testing::inkBox(shot, area.adjusted(2, grid->horizontalHeader()->height() + 2, -2, -2), testing::isDark);
    // Text in the first and the last row spans at least the rows between them: six rows must give
    // ink over five row heights.
    QVERIFY2(ink.height() >= (rows - 1) * grid->rowHeight(0) && ink.width() > 60,
             qPrintable(QDebug::toString(ink) + QStringLiteral(" in ") + QDebug::toString(area)));
    // The titles are checked apart, in the strip of the header's height that the first box
    // skipped.
    const QRect titles = testing::inkBox(
        shot, QRect(area.topLeft(), QSize(area.width(), grid->horizontalHeader()->height())), testing::isDark);
    QVERIFY2(!titles.isEmpty(), "no column titles");
}

} // namespace

// One server and one instance of each dialog serve all the tests, so radio buttons and typed texts
// carry over from one test to the next. A test that changes a search mode has to set it back.
class TestLookupOlder : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::LookupServer> server;
    // The dialogs are declared after the server, so they are destroyed before it even if
    // cleanupTestCase() does not run.
    std::unique_ptr<TF_PesquisaGlobal2> dlg2;
    std::unique_ptr<TF_PesquisaGlobal> dlg;
    // Replaced by init() for each test; its records hold the message boxes answered during that
    // test alone.
    std::shared_ptr<ui::ScriptedResponder> dialogs;

    // Runs the script while Open() is showing the dialog and returns Open's answer, null when
    // cancelled. A failing check inside a script leaves only the script, not the test function, so
    // the code after this call still runs. The fixed 2 preselects the second field, "Nome", and
    // defaultOperator 1 preselects the first operator.
    Variant open2(const QString &sql, int defaultOperator, const std::function<void()> &script,
                  lookup::pgStyle style = pgWordSearch, int resultField = 1)
    {
        return testing::runInModalWindow(dlg2.get(), script,
                                         [&] { return dlg2->Open(sql, resultField, 2, defaultOperator, style); });
    }
    // This dialog takes its input from members instead of arguments. All three are set on every
    // call, so nothing stays from the test before.
    Variant open(const QString &sql, bool wordSearch, const std::function<void()> &script, int resultField = 1)
    {
        dlg->Query->setSqlText(sql);
        dlg->WordSearch = wordSearch;
        dlg->ResultField = resultField;
        return testing::runInModalWindow(dlg.get(), script, [&] { return dlg->Open(); });
    }
    // Lists column 0 of the rows in the query's order. A closed query gives an empty list, just
    // like a search without hits, so an expected empty list does not prove that the query is open.
    static QList<int> codes(db::Query *q)
    {
        QList<int> out;
        // isActive() is tested first, so a closed query is not asked for its record count.
        for (int r = 0; q->isActive() && r < q->recordCount(); ++r) out << q->valueAt(r, 0).toInt();
        return out;
    }
    // The click lands five pixels inside the title's left edge. It is sent to the header's
    // viewport, which is the widget that receives the mouse events, and whose coordinates allow
    // for scrolling.
    static void clickTitle(ui::DBGrid *grid, int column)
    {
        QHeaderView *header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    }

private slots:
    void initTestCase()
    {
        // The server comes first, because the dialogs run their queries on it.
        server = std::make_unique<testing::LookupServer>(testing::kClientes);
        dlg2 = std::make_unique<TF_PesquisaGlobal2>();
        dlg = std::make_unique<TF_PesquisaGlobal>();
    }
    void init() { dialogs = server->beginTest(); }
    // Checks after every test that both dialogs left their query closed and that no error went
    // unnoticed. A test that provokes an error must check it and empty the list itself, as
    // oldestMissingParameter() does.
    void cleanup()
    {
        server->endTest(dlg2.get());
        QVERIFY(!dlg2->Query->isActive());
        QVERIFY(!dlg->Query->isActive());
        QVERIFY(server->errors.isEmpty());
    }
    void cleanupTestCase()
    {
        // The dialogs and their queries go before the server they ran on.
        dlg.reset();
        dlg2.reset();
        server.reset();
    }

    // ---------------------------------------------------------------- TF_PesquisaGlobal2

    void predecessorOperatorsAndShow()
    {
        // Set before the show, to prove that opening keeps an old text without searching for it.
        dlg2->Word_Search->setText(QStringLiteral("ant"));
        open2(kPlain, 1, [&] {
            QStringList ops;
            for (int i = 0; i < dlg2->ComboBox2->count(); ++i) ops << dlg2->ComboBox2->itemText(i);
            // The order counts as much as the texts, since the default operator is given as a
            // position in this list.
            QCOMPARE(ops,
                     (QStringList{QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                                  QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                  QStringLiteral(">="), QStringLiteral("<>")}));
            QCOMPARE(dlg2->ComboBox2->currentText(), QStringLiteral("Contendo"));
            QCOMPARE(dlg2->ComboBox1->currentText(), QStringLiteral("Nome"));
            QCOMPARE(QApplication::focusWidget(), dlg2->Word_Search);
            QVERIFY(dlg2->Word_Search->selectedText().isEmpty()); // typing adds to the text
            QCOMPARE(dlg2->Query->recordCount(), 6);              // not applied until searched
            QVERIFY(dlg2->B_Pesquisa->isEnabled());
        });
        // The caller's statement is wrapped as a subquery, so its column titles become names that
        // a condition outside can use. The two marker comments are the places where the search and
        // the sort put their lines.
        QCOMPARE(testing::sqlSent(),
                 QStringList{QStringLiteral("SELECT * FROM (\n") + kPlain
                             + QStringLiteral("\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */")});
    }

    // Even a search that finds a single row leaves the dialog open; only Return in the grid then
    // accepts it.
    void predecessorSearchNeverCloses()
    {
        // Both values are taken while the dialog is up and compared after it has closed. Their
        // start values fail the checks if the script stops early.
        bool open = false;
        QWidget *focus = nullptr;
        const Variant r = open2(kPlain, 1, [&] {
            testing::typeText(dlg2->Word_Search, QStringLiteral("boa"));
            QTest::keyClick(dlg2->Word_Search, Qt::Key_Return);
            open = dlg2->isVisible();
            focus = QApplication::focusWidget();
            QCOMPARE(codes(dlg2->Query), QList<int>{1});
            QCOMPARE(dlg2->Query->sql().value(4), QStringLiteral("WHERE Upper(\"Nome\") LIKE '%BOA%' "));
            // The search moved the focus to the grid, where Return accepts the current row; result
            // field 1 answers its code, 1.
            QTest::keyClick(dlg2->DBGrid1, Qt::Key_Return);
        });
        QVERIFY(open);
        QCOMPARE(focus, dlg2->DBGrid1);
        QCOMPARE(r.toInt(), 1);
    }

    // The values are object names, which the test passes to findChild().
    void predecessorEnterInTheSearchBarSearches_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("field list") << "ComboBox1";
        QTest::newRow("operator list") << "ComboBox2";
        QTest::newRow("case mode") << "RadioIdentico";
    }
    void predecessorEnterInTheSearchBarSearches()
    {
        QFETCH(QString, control);
        open2(kPlain, 1, [&] {
            dlg2->Word_Search->setText(QStringLiteral("a"));
            // findChild() gives null for an unknown name, so renaming a control in the form breaks
            // this test at the next line.
            auto *w = dlg2->findChild<QWidget *>(control);
            w->setFocus();
            // Counted after the opening query, so that only the statements caused by the keys are
            // measured.
            const int sent = db::StatementLog::count();
            QTest::keyClick(w, Qt::Key_Return);
            // Exactly one more: the key must not be handled both by the control and by the dialog.
            QCOMPARE(db::StatementLog::count(), sent + 1);
            QVERIFY(dlg2->isVisible());
            QCOMPARE(QApplication::focusWidget(), dlg2->DBGrid1);
            QTest::keyClick(dlg2->DBGrid1, Qt::Key_F3); // the form's menu searches too
            QCOMPARE(db::StatementLog::count(), sent + 2);
        });
    }

    // Looks a row up by its rowid: the rowid of the third row is read, searched for, and must lead
    // back to code 3 through result field 2.
    void predecessorShowsAndSearchesRowid()
    {
        QStringList fields;
        int shown = 0;
        const Variant r = open2(
            QStringLiteral("SELECT c.rowid, c.id_cliente \"Código\" FROM korva_ven.cliente c ORDER BY 2"), 4,
            [&] {
                for (int i = 0; i < dlg2->ComboBox1->count(); ++i) fields << dlg2->ComboBox1->itemText(i);
                shown = dlg2->DBGrid1->fieldCount();
                // Record numbers start at 1, unlike the rows of valueAt(). In the order of the
                // second column, record 3 is code 3.
                dlg2->Query->setRecNo(3);
                // Read before the search, which replaces the rows.
                const QString rowid = dlg2->Query->field(0).asString();
                dlg2->ComboBox1->setCurrentIndex(0);
                // The default mode compares upper-cased texts; a rowid has to be compared exactly
                // as it is written.
                dlg2->RadioIdentico->setChecked(true);
                dlg2->Word_Search->setText(rowid);
                QTest::mouseClick(dlg2->B_Pesquisa, Qt::LeftButton);
                // Column 0 is the rowid here, so the numbers from codes() mean nothing and only
                // their count is used.
                QCOMPARE(codes(dlg2->Query).size(), 1);
                QTest::mouseClick(dlg2->B_OK, Qt::LeftButton);
            },
            pgWordSearch, 2);
        // The dialog is shared, so the mode goes back to its default. This stands before the
        // comparisons, because a failing one leaves the function at once.
        dlg2->RadioMaiuscula->setChecked(true);
        QCOMPARE(fields, (QStringList{QStringLiteral("ROWID"), QStringLiteral("Código")}));
        QCOMPARE(shown, 2);
        QCOMPARE(r.toInt(), 3);
    }

    // In the single style there is no search: the bar is hidden and F3 sends nothing. Title clicks
    // still sort.
    void predecessorSingleStyleAndSort()
    {
        const Variant r = open2(
            kPlain, 1,
            [&] {
                QVERIFY(!dlg2->Panel1->isVisible());
                QVERIFY(!dlg2->Pesquisar1->isEnabled());
                const int sent = db::StatementLog::count();
                QTest::keyClick(dlg2->DBGrid1, Qt::Key_F3);
                QCOMPARE(db::StatementLog::count(), sent);
                clickTitle(dlg2->DBGrid1, 1);
                // The sort's line goes below the ORDER BY marker and so ends the statement.
                QCOMPARE(dlg2->Query->sql().last(), QStringLiteral("ORDER BY \"Nome\""));
                // In order of name the Açougue (2) comes first and the Cyrillic name (6) last.
                QCOMPARE(codes(dlg2->Query), (QList<int>{2, 4, 5, 1, 3, 6}));
                QTest::keyClick(dlg2->DBGrid1, Qt::Key_Escape);
            },
            pgSingle);
        QVERIFY(r.isNull());
    }

    // ---------------------------------------------------------------- TF_PesquisaGlobal

    void oldestSearchModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<int>>("found");
        // The blanks around the word are trimmed before the percent signs are added, and ã becomes
        // Ã.
        QTest::newRow("content, accents upper-cased") << "RadioButton1"
                                                      << " são "
                                                      << "%SÃO%" << QList<int>{2};
        QTest::newRow("start") << "RadioButton2"
                               << "merc"
                               << "MERC%" << QList<int>{3};
        QTest::newRow("end") << "RadioButton3"
                             << "sul"
                             << "%SUL" << QList<int>{4};
        // The quote is not doubled in the pattern, because the value travels as a parameter and
        // not as part of a literal.
        QTest::newRow("quotes and comments") << "RadioButton1"
                                             << "' or 1=1 --"
                                             << "%' OR 1=1 --%" << QList<int>{};
        QTest::newRow("comment inside a name") << "RadioButton1"
                                               << "/* x */;"
                                               << "%/* X */;%" << QList<int>{5};
        // An empty text leaves only the two percent signs, which match every name.
        QTest::newRow("empty") << "RadioButton1"
                               << ""
                               << "%%" << QList<int>{1, 2, 3, 4, 5, 6};
    }
    void oldestSearchModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QList<int>, found);
        open(kWordSearch, true, [&] {
            dlg->findChild<QRadioButton *>(mode)->setChecked(true);
            testing::typeText(dlg->Word_Search, text);
            QTest::mouseClick(dlg->B_Pesquisa, Qt::LeftButton);
            // Checks the value bound to the parameter first, then the rows it finds, so a failure
            // tells which of the two went wrong.
            QCOMPARE(dlg->Query->paramByName(QStringLiteral("WordSearch")).asString(), pattern);
            QCOMPARE(codes(dlg->Query), found);
        });
        // Back to the default mode for the tests that follow. It stands outside the script, so it
        // also runs when a check in the script fails.
        dlg->RadioButton1->setChecked(true);
        // the text travels as a parameter: every statement is the caller's own
        for (const QString &sql : testing::sqlSent()) QCOMPARE(sql, kWordSearch);
        QCOMPARE(server->scalar(QStringLiteral("SELECT count(*) FROM korva_ven.cliente")).toInt(), 6);
    }

    void oldestShowAndKeys()
    {
        // This text must be gone on show; the predecessor, in contrast, keeps the old one.
        dlg->Word_Search->setText(QStringLiteral("velho"));
        const Variant r = open(kWordSearch, true, [&] {
            QVERIFY(dlg->Word_Search->text().isEmpty());
            QCOMPARE(QApplication::focusWidget(), dlg->Word_Search);
            // All six rows are listed before any search, although the statement has a parameter.
            QCOMPARE(dlg->Query->recordCount(), 6);
            QVERIFY(dlg->Pesquisar1->isEnabled());
            // no form menu: Esc and F3 act only in the grid
            QTest::keyClick(dlg->Word_Search, Qt::Key_Escape);
            QVERIFY(dlg->isVisible());
            testing::typeText(dlg->Word_Search, QStringLiteral("jo"));
            // Counted just before F3, so the opening query is left out and the next two checks can
            // build on the number.
            const int sent = db::StatementLog::count();
            QTest::keyClick(dlg->Word_Search, Qt::Key_F3);
            QCOMPARE(db::StatementLog::count(), sent);
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return); // searches, then the grid
            // The text jo matches only João, in the name of customer 2.
            QCOMPARE(codes(dlg->Query), QList<int>{2});
            QCOMPARE(QApplication::focusWidget(), dlg->DBGrid1);
            QTest::keyClick(dlg->DBGrid1, Qt::Key_F3);
            // One statement for Return in the search box and one for F3 in the grid.
            QCOMPARE(db::StatementLog::count(), sent + 2);
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape);
        });
        QVERIFY(r.isNull());
    }

    // Without WordSearch the dialog is a plain list: no search bar, no search by F3, and the
    // caller's statement is sent once, as it is.
    void oldestWithoutWordSearch()
    {
        open(kPlain, false, [&] {
            QVERIFY(!dlg->Panel1->isVisible());
            QVERIFY(!dlg->Pesquisar1->isEnabled());
            const int sent = db::StatementLog::count();
            QTest::keyClick(dlg->DBGrid1, Qt::Key_F3);
            QCOMPARE(db::StatementLog::count(), sent);
            QCOMPARE(codes(dlg->Query), (QList<int>{1, 2, 3, 4, 5, 6}));
        });
        QCOMPARE(testing::sqlSent(), QStringList{kPlain});
    }

    void oldestResults()
    {
        const Variant r = open(
            kWordSearch, true,
            [&] {
                // Row 1 of column 1 is the second customer's name. The click makes that row
                // current, and B_OK then takes its values.
                QTest::mouseClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {},
                                  dlg->DBGrid1->visualRect(dlg->DBGrid1->model()->index(1, 1)).center());
                QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
            },
            2);
        QCOMPARE(r.toString(), QStringLiteral("Açougue São João"));
        // Results are numbered from 1 in column order, whatever ResultField says. Positions
        // outside the row, here 0 and 3, answer null.
        QCOMPARE(dlg->GetResults(1).toInt(), 2);
        QCOMPARE(dlg->GetResults(2).toString(), QStringLiteral("Açougue São João"));
        QVERIFY(dlg->GetResults(3).isNull());
        QVERIFY(dlg->GetResults(0).isNull());
        // a later cancel keeps the accepted row
        QVERIFY(open(kWordSearch, true, [&] { QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape); }).isNull());
        QCOMPARE(dlg->GetResults(1).toInt(), 2);
    }

    void oldestTitleClicksToggleTheOrder()
    {
        // Orders and texts are collected during the lookup and compared after it: entries 0 to 2
        // come from the clicks on "Nome".
        QList<QList<int>> orders;
        QStringList texts;
        open(kWordSearch, true, [&] {
            for (int i = 0; i < 3; ++i) {
                clickTitle(dlg->DBGrid1, 1);
                orders << codes(dlg->Query);
                texts << dlg->Query->text();
            }
            // a search after the sort keeps it: only the parameter changes
            dlg->Word_Search->setText(QStringLiteral("a"));
            QTest::mouseClick(dlg->B_Pesquisa, Qt::LeftButton);
            // Entry 3 is the search for a, made while the list is sorted ascending. It must equal
            // the ascending order without customers 5 and 6.
            orders << codes(dlg->Query);
            QCOMPARE(dlg->Query->text(), texts.last());
            clickTitle(dlg->DBGrid1, 0); // another column: ascending
            texts << dlg->Query->text();
        });
        const QList<int> ascending{2, 4, 5, 1, 3, 6};
        QCOMPARE(orders[0], ascending);
        // The exact reverse, which holds because no two names sort as equal.
        QCOMPARE(orders[1], (QList<int>{6, 3, 1, 5, 4, 2}));
        QCOMPARE(orders[2], ascending);
        QCOMPARE(orders[3], (QList<int>{2, 4, 1, 3})); // names holding an A
        // each rewrite keeps the blank before "where" and adds one
        auto sorted = [](int blanks, const QString &order) {
            // Builds the expected statement: the first two lines are unchanged, and the third has
            // the given number of blanks, a lower-case where and one order by. Each sort replaces
            // the order by of the last one instead of adding another.
            return QStringLiteral("SELECT c.id_cliente \"Código\", c.nome \"Nome\"\nFROM korva_ven.cliente c\n")
                   + QString(blanks, QLatin1Char(' '))
                   + QStringLiteral("where UPPER(c.nome) LIKE :WordSearch order by ") + order;
        };
        QCOMPARE(texts[0], sorted(1, QStringLiteral("\"Nome\" ASC /* ORDER ASC */")));
        QCOMPARE(texts[1], sorted(2, QStringLiteral("\"Nome\" DESC /* ORDER DESC */")));
        QCOMPARE(texts[2], sorted(3, QStringLiteral("\"Nome\" ASC /* ORDER ASC */")));
        // The fourth rewrite has four blanks, so the search in between did not rewrite the
        // statement.
        QCOMPARE(texts[3], sorted(4, QStringLiteral("\"Código\" ASC /* ORDER ASC */")));
    }

    void oldestFailingSortRestoresTheStatement()
    {
        // The alias nowhere_id contains the letters of where, which the sort's rewriting splits
        // into separate words. The server then rejects the statement.
        const QString sql = QStringLiteral("SELECT c.id_cliente nowhere_id, c.nome \"Nome\" FROM korva_ven.cliente c "
                                           "WHERE UPPER(c.nome) LIKE :WordSearch");
        open(sql, true, [&] {
            clickTitle(dlg->DBGrid1, 1);
            // After the failure the caller's text and its six rows are back, and the dialog stays
            // open.
            QCOMPARE(dlg->Query->text(), sql);
            QCOMPARE(dlg->Query->recordCount(), 6);
            QVERIFY(dlg->isVisible());
        });
        // The cast is needed because QCOMPARE wants the same type on both sides.
        QCOMPARE(dialogs->records.size(), std::size_t(1));
        QCOMPARE(dialogs->records[0].kind, QStringLiteral("error"));
        QCOMPARE(dialogs->records[0].text, QStringLiteral("Erro no filtro!"));
        const QStringList sent = testing::sqlSent();
        // Entry 0 is the opening query and entry 1 the sort that failed.
        QVERIFY(sent[1].startsWith(QStringLiteral("SELECT c.id_cliente no where id,")));
    }

    // Both dialogs as pictures under the build folder.
    void screenshots()
    {
        const QString predecessor = testing::screenshotPath(QStringLiteral("lookup-predecessor"));
        const QString oldest = testing::screenshotPath(QStringLiteral("lookup-oldest"));
        open2(kPlain, 1, [&] {
            QVERIFY(dlg2->grab().save(predecessor));
            // The picture is read back from the file, so the saved file itself is what gets
            // checked. This happens inside the script, while the grid still has its rows and its
            // place in the window.
            verifyGridDrawn(QImage(predecessor), dlg2.get(), dlg2->DBGrid1, dlg2->Query->recordCount());
        });
        open(kWordSearch, true, [&] {
            QVERIFY(dlg->grab().save(oldest));
            verifyGridDrawn(QImage(oldest), dlg.get(), dlg->DBGrid1, dlg->Query->recordCount());
        });
    }

    // The statement has no :WordSearch for the dialog to fill. The dialog still shows, with its
    // query closed, and the error reaches the server's list.
    void oldestMissingParameter()
    {
        open(kPlain, true, [&] { QCOMPARE(dlg->Query->isActive(), false); });
        QCOMPARE(server->errors.size(), 1);
        QVERIFY2(server->errors[0].contains(QStringLiteral("WordSearch")), qPrintable(server->errors[0]));
        // Emptied because cleanup() fails on any error left in the list.
        server->errors.clear();
    }
};

// The class is declared in a .cpp file, so the .moc file has to be included after it.
QTEST_MAIN(TestLookupOlder)
#include "tst_lookup_older.moc"
