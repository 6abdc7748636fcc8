// The multi-selection lookup dialog driven by keys and clicks on the embedded
// server: column slots, status filter, marks kept in the query's cache, the
// answer list, cell colours, and search texts that must stay literals.
#include "ImageChecks.h"
#include "LookupTestSupport.h"
#include "TestSupport.h"
#include "db/Query.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "ui/DBGrid.h"
#include "ui/PopupMenu.h"
#include <QCollator>
#include <QDebug>
#include <QDir>
#include <QHeaderView>
#include <QImage>

using namespace korva;
using lookup::TF_PesquisaGlobal5Report;
using lookup::TParametrosPesquisa;

namespace {

// Neither SEL nor a status column: the plainest lookup, with no status filter and nothing to mark.
const QString kPlain =
    QStringLiteral("SELECT c.id_cliente \"Código\", c.nome \"Nome\" FROM korva_ven.cliente c ORDER BY c.id_cliente");
// The status column has no alias and is found by its name. It is not shown or offered for
// searching, yet a single-row answer includes its value.
const QString kStatus = QStringLiteral("SELECT c.id_cliente \"Código\", c.nome \"Nome\", c.cidade \"Cidade\", c.ativo "
                                       "FROM korva_ven.cliente c ORDER BY c.id_cliente");
// SEL is a constant 0 and not a column of the table. It gives each cached row a number that the
// dialog can set to 1 as a mark.
const QString kSel = QStringLiteral(
    "SELECT 0 SEL, c.id_cliente \"Código\", c.nome \"Nome\" FROM korva_ven.cliente c ORDER BY c.id_cliente");
// Both at once: marks in the first column and a status filter on the last.
const QString kSelStatus = QStringLiteral(
    "SELECT 0 SEL, c.id_cliente \"Código\", c.nome \"Nome\", c.ativo FROM korva_ven.cliente c ORDER BY c.id_cliente");

// How a row of the answer table ends the lookup.
enum class Ending { OkOnSecondRow, Ok, SearchToOneRow, DoubleClickThirdRow, EmptyList, Cancel };

} // namespace

// Lets addColumn() and QFETCH carry the enum in a QVariant. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Ending)

class TestLookupReport : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::LookupServer> server;
    // Shared by all the tests. The ticks, the title sort and the marks belong to one show, but the
    // search text stays for the next one.
    std::unique_ptr<TF_PesquisaGlobal5Report> dlg;
    std::shared_ptr<ui::ScriptedResponder> dialogs;

    // Runs the script once the dialog is on screen and returns Open's answer.
    // The test fails when the dialog never showed, unless `shown` is given to
    // tell whether it did (an Open that refuses never shows it).
    std::unique_ptr<QStringList> openWith(const TParametrosPesquisa &p, const std::function<void()> &script,
                                          bool *shown = nullptr)
    {
        // The record is filled before every Open, because the dialog puts its defaults back
        // afterwards. A null answer means cancelled; an empty list means accepted with nothing to
        // report. The two must not be mixed up.
        dlg->parametrosPesquisa = p;
        return testing::runInModalWindow(
            dlg.get(), script, [&] { return dlg->Open(); }, shown);
    }
    // What is not set here keeps its default, so result field 1, search field 2 and operator 3
    // apply.
    static TParametrosPesquisa params(const QString &sql, bool multi = false, const QString &status = QString())
    {
        TParametrosPesquisa p;
        p.Sql = sql;
        p.utilizaMultiplasSelecao = multi;
        p.nomeCampoAtivo = status;
        return p;
    }

    ui::DBGrid *grid() const { return dlg->cxGrid1; }
    // Rows and columns count from 0 as the grid shows them, so after a title click row 0 need not
    // be the query's first record. The rectangle is in viewport coordinates.
    QRect cell(int row, int column) const { return grid()->visualRect(grid()->model()->index(row, column)); }
    // In column 0 of a SEL query the click toggles the mark and makes the row current; in the text
    // columns it only makes the row current.
    void clickCell(int row, int column)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell(row, column).center());
    }
    // The cached SEL of every row.
    QList<int> marks() const
    {
        // Reads the query and not the grid, so the values come in the query's order whatever the
        // sorting. It makes sense only for statements with SEL as their first field.
        QList<int> out;
        for (int r = 0; r < dlg->Query->recordCount(); ++r) out << dlg->Query->valueAt(r, 0).toInt();
        return out;
    }
    QStringList visibleTitles() const
    {
        // The column of check boxes counts as visible and has an empty title, so it appears as an
        // empty entry in the list.
        QStringList out;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            if (!grid()->isColumnHidden(c)) out << grid()->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    QStringList fieldList() const
    {
        QStringList out;
        for (int i = 0; i < dlg->ComboBox1->count(); ++i) out << dlg->ComboBox1->itemText(i);
        return out;
    }
    // Open() must leave the parameter record at these values. cleanup() checks this after every
    // test, including those where Open() refused or failed, so no lookup can inherit settings from
    // the one before.
    void verifyDefaults() const
    {
        const TParametrosPesquisa &p = dlg->parametrosPesquisa;
        QVERIFY(p.Sql.isEmpty());
        QCOMPARE(p.ResultField.toInt(), 1);
        QCOMPARE(p.DefaultField.toInt(), 2);
        QCOMPARE(p.DefaultOperator.toInt(), 3);
        QVERIFY(p.nomeCampoAtivo.isEmpty());
        QCOMPARE(p.Style, lookup::pgWordSearch);
        QVERIFY(!p.utilizaMultiplasSelecao);
        QVERIFY(!p.EscondeCheckAtivoInativo);
    }

private slots:
    void initTestCase()
    {
        // The dialog needs the server for its queries, so it is created second and released first.
        server = std::make_unique<testing::LookupServer>(testing::kClientes);
        dlg = std::make_unique<TF_PesquisaGlobal5Report>();
    }
    void init() { dialogs = server->beginTest(); }
    // Each test must end with a closed query, a parameter record at its defaults and no error left
    // unread.
    void cleanup()
    {
        server->endTest(dlg.get());
        QVERIFY(!dlg->Query->isActive());
        verifyDefaults();
        QVERIFY(server->errors.isEmpty());
    }
    void cleanupTestCase()
    {
        dlg.reset();
        server.reset();
    }

    void layoutByQuery_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("fields"); // ComboBox1
        QTest::addColumn<QStringList>("titles"); // the columns shown
        QTest::addColumn<bool>("statusFilter");
        QTest::addColumn<int>("rows");         // listed on show
        QTest::addColumn<QString>("lastLine"); // of the statement on show
        QTest::addColumn<bool>("sharedWidth");
        // Without a status filter nothing follows this marker, so it is the last line of the
        // statement.
        const QString marker = QStringLiteral("/* Clausula ORDER BY */");
        const QStringList codeName{QStringLiteral("Código"), QStringLiteral("Nome")};
        QTest::newRow("data only") << kPlain << false << QString() << codeName << codeName << false << 6 << marker
                                   << true;
        // Only four of the six customers are active, and the filter for active ones is on from the
        // start. The status column itself appears in neither list.
        QTest::newRow("status detected") << kStatus << false << QString()
                                         << (codeName + QStringList{QStringLiteral("Cidade")})
                                         << (codeName + QStringList{QStringLiteral("Cidade")}) << true << 4
                                         << " AND ATIVO = 1 " << true;
        // SEL is missing from the search fields but heads the visible columns, under its empty
        // title.
        QTest::newRow("SEL") << kSel << true << QString() << codeName << (QStringList{QString()} + codeName) << false
                             << 6 << marker << true;
        QTest::newRow("SEL and status") << kSelStatus << true << QString() << codeName
                                        << (QStringList{QString()} + codeName) << true << 4 << " AND ATIVO = 1 "
                                        << true;
        // The table name cliente_inativo contains ativo, but only a field of that name may switch
        // the filter on.
        QTest::newRow("ATIVO inside another word")
            << QStringLiteral("SELECT i.id \"Código\", i.nome \"Nome\" FROM korva_ven.cliente_inativo i ORDER BY i.id")
            << false << QString() << codeName << codeName << false << 2 << marker << true;
        // The name is matched without regard to case, and the condition uses the column's own
        // spelling in quotes.
        QTest::newRow("status named, quoted alias") << QStringLiteral(
            "SELECT c.id_cliente \"Código\", c.nome \"Nome\", c.ativo \"Situação\" FROM korva_ven.cliente c ORDER BY 1")
                                                    << false << QStringLiteral("SITUAÇÃO") << codeName << codeName
                                                    << true << 4 << " AND \"Situação\" = 1 " << true;
        // Dez is a calculated number, so the best fit is also tried on a column that is not text.
        const QStringList four{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Cidade"),
                               QStringLiteral("Dez")};
        // Three visible fields still share the grid's width; the fourth changes to best fit. The
        // hidden status column, fifth in the query, does not change that.
        QTest::newRow("four fields: best fit")
            << QStringLiteral("SELECT c.id_cliente \"Código\", c.nome \"Nome\", c.cidade \"Cidade\", c.id_cliente * 10 "
                              "\"Dez\", c.ativo FROM korva_ven.cliente c ORDER BY 1")
            << false << QString() << four << four << true << 4 << " AND ATIVO = 1 " << false;
    }
    void layoutByQuery()
    {
        QFETCH(QString, sql);
        QFETCH(bool, multi);
        QFETCH(QString, status);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, titles);
        QFETCH(bool, statusFilter);
        QFETCH(int, rows);
        QFETCH(QString, lastLine);
        QFETCH(bool, sharedWidth);
        openWith(params(sql, multi, status), [&] {
            QCOMPARE(fieldList(), fields);
            QCOMPARE(dlg->ComboBox1->currentText(), QStringLiteral("Nome"));
            QCOMPARE(dlg->ComboBox2->currentText(), QStringLiteral("Contendo"));
            QCOMPARE(visibleTitles(), titles);
            QCOMPARE(dlg->pnlAtivo->isVisible(), statusFilter);
            QCOMPARE(dlg->pnlMultiplasSelecao->isVisible(), multi);
            QVERIFY(dlg->B_Localiza->isVisible());
            QCOMPARE(QApplication::focusWidget(), dlg->Word_Search);
            QCOMPARE(dlg->Query->recordCount(), rows);
            // The condition starts with AND because the show's first search has already written a
            // WHERE line further up, even when no text was typed.
            QCOMPARE(dlg->Query->sql().last(), lastLine);
            for (int c = 0; c < grid()->model()->columnCount(); ++c) {
                if (grid()->isColumnHidden(c)) continue;
                // The comparison works both ways: columns must stretch when the width is shared
                // and must not when they are fitted to their texts.
                QCOMPARE(grid()->horizontalHeader()->sectionResizeMode(c) == QHeaderView::Stretch, sharedWidth);
                // best fit: no text is cut
                for (int r = 0; !sharedWidth && r < rows; ++r)
                    QVERIFY(grid()->columnWidth(c)
                            >= grid()->fontMetrics().horizontalAdvance(grid()->model()->index(r, c).data().toString()));
            }
        });
        // the caller's query opened, then the first search of the show
        QCOMPARE(testing::sqlSent().size(), 2);
    }

    void refusedBeforeShowing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("resultField");
        QTest::addColumn<QString>("message");
        // Ten data fields are the limit, so eleven is the smallest number refused.
        QTest::newRow("eleven fields without SEL")
            << QStringLiteral("SELECT 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k FROM dual") << false
            << QString() << 1 << QStringLiteral("A consulta da pesquisa tem 11 campos; a lista mostra no máximo 10.");
        // SEL raises the limit to 11 in all, which still means ten data fields; here there are
        // eleven besides SEL.
        QTest::newRow("twelve fields with SEL")
            << QStringLiteral("SELECT 0 sel, 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k FROM dual") << true
            << QString() << 1 << QStringLiteral("A consulta da pesquisa tem 12 campos; a lista mostra no máximo 11.");
        // The first field is the code, so there is nothing to keep the marks in.
        QTest::newRow("multi-selection without SEL first")
            << kPlain << true << QString() << 1
            << QStringLiteral("A consulta da pesquisa com seleção múltipla deve ter SEL como primeiro campo.");
        QTest::newRow("named status field missing")
            << kPlain << false << QStringLiteral("SITUACAO") << 1
            << QStringLiteral("A consulta da pesquisa não tem o campo de situação \"SITUACAO\".");
        // Result fields are counted after SEL: this query has three columns, but only 1 (code) and
        // 2 (name) can be answered, so 3 is outside.
        QTest::newRow("result field outside")
            << kSel << true << QString() << 3
            << QStringLiteral("A consulta da pesquisa não tem o campo de resultado 3.");
    }
    void refusedBeforeShowing()
    {
        QFETCH(QString, sql);
        QFETCH(bool, multi);
        QFETCH(QString, status);
        QFETCH(int, resultField);
        QFETCH(QString, message);
        TParametrosPesquisa p = params(sql, multi, status);
        // Set after params(), which leaves the default of 1.
        p.ResultField = Variant::fromInt(resultField);
        QString raised;
        // Starts as true, so the last check passes only if openWith() really reports that the
        // dialog was not shown.
        bool shown = true;
        try {
            openWith(
                p, [] {}, &shown);
        } catch (const korva::Exception &e) {
            // Kept for the comparison below; if nothing is raised the text stays empty and the
            // comparison fails.
            raised = e.message();
        }
        QCOMPARE(raised, message);
        QVERIFY(!shown);
    }

    void openFailsWithTheDatabaseError()
    {
        // Without filling the record again, Sql is empty.
        bool shown = true;
        // Hands the dialog its own record, which is back at its defaults after the previous test.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, openWith(
                                                     dlg->parametrosPesquisa, [] {}, &shown));
        QVERIFY(!shown);
        // The same for a statement that the server rejects, this time with multi-selection on.
        TParametrosPesquisa p = params(QStringLiteral("SELECT x FROM korva_ven.nada"), true);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, openWith(p, [] {}));
    }

    // Return in the search box accepts at once when a single row is found. The answer then holds
    // every field of that row, the hidden status included.
    void searchLinesAndSingleRow()
    {
        const auto answer = openWith(params(kStatus), [&] {
            testing::typeText(dlg->Word_Search, QStringLiteral("são"));
            QVERIFY(dlg->B_Localiza->isEnabled());
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
            QVERIFY(!dlg->isVisible()); // one row: accepted
        });
        QVERIFY(answer);
        // The final 1 is the value of the hidden ativo column.
        QCOMPARE(*answer, (QStringList{QStringLiteral("2"), QStringLiteral("Açougue São João"),
                                       QStringLiteral("Goiânia"), QStringLiteral("1")}));
        const QStringList sql = testing::sqlSent();
        QCOMPARE(sql.size(), 3); // open, first search, search: the caller's query never runs twice for a search
        // Compared character by character, with the double blank after T.* and the blanks at the
        // line ends. The search goes below the WHERE marker, while the status condition is the
        // last line, below the ORDER BY marker.
        QCOMPARE(sql.last(), QStringLiteral("SELECT T.*  FROM (\n") + kStatus
                                 + QStringLiteral("\n) T \n/* Clausula WHERE */\nWHERE Upper(\"Nome\") LIKE '%SÃO%' "
                                                  "\n/* Clausula ORDER BY */\n AND ATIVO = 1 "));
        // the next lookup opens filtered by the text typed before, and stays open on one row
        openWith(params(kStatus), [&] {
            // The old text comes up selected, so typing replaces it.
            QCOMPARE(dlg->Word_Search->selectedText(), QStringLiteral("são"));
            // Only one row matches, but the dialog stays: a lone row is accepted after a search by
            // the user, not after the one made by the show.
            QCOMPARE(dlg->Query->recordCount(), 1);
            QVERIFY(dlg->isVisible());
        });
    }

    // With no search field there is no search condition, but the status filter must still hold.
    void searchWithoutFieldKeepsTheStatusFilter()
    {
        TParametrosPesquisa p = params(kStatus);
        p.DefaultField = Variant::fromInt(9); // no such field
        openWith(p, [&] {
            QCOMPARE(dlg->ComboBox1->currentIndex(), -1);
            QCOMPARE(dlg->Query->recordCount(), 4);
            // Skips the SELECT line, the caller's one-line statement and the closing bracket. With
            // no search line above it, the status condition has to start with WHERE instead of
            // AND.
            QCOMPARE(dlg->Query->sql().mid(3),
                     (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                                  QStringLiteral(" WHERE ATIVO = 1 ")}));
        });
    }

    // Goes through the states of the two boxes: active only, both, inactive only, neither. Each
    // change that leaves a box ticked searches again, and the fresh rows come without marks.
    void statusBoxes()
    {
        openWith(params(kSelStatus, true), [&] {
            QVERIFY(dlg->chkAtivos->isChecked() && !dlg->chkInativos->isChecked());
            clickCell(0, 0);
            QCOMPARE(marks(), (QList<int>{1, 0, 0, 0}));
            QTest::mouseClick(dlg->chkInativos, Qt::LeftButton); // both: every row, marks dropped
            QCOMPARE(dlg->Query->recordCount(), 6);
            // With both boxes ticked there is no status condition, and an empty line stands in its
            // place.
            QCOMPARE(dlg->Query->sql().last(), QString());
            // The server sends SEL as 0 again for each row. The outer brackets keep the macro from
            // splitting the expression at its comma.
            QCOMPARE(marks(), (QList<int>(6, 0)));
            // The box was ticked, so this click clears it and leaves only the inactive box.
            QTest::mouseClick(dlg->chkAtivos, Qt::LeftButton); // inactive only
            QCOMPARE(dlg->Query->recordCount(), 2);
            QCOMPARE(dlg->Query->sql().last(), QStringLiteral(" AND ATIVO = 0 "));
            QVERIFY(dlg->isInactiveRow(0) && dlg->isInactiveRow(1));
            // From here on no statement may be sent: with neither box ticked the dialog only shows
            // its message and keeps the two rows it had.
            const int sent = db::StatementLog::count();
            QTest::mouseClick(dlg->chkInativos, Qt::LeftButton); // neither: only the message
            grid()->setFocus();
            // F3 tries the search again and brings the message a second time.
            QTest::keyClick(grid(), Qt::Key_F3);
            QCOMPARE(db::StatementLog::count(), sent);
            QCOMPARE(dlg->Query->recordCount(), 2);
            QVERIFY(dlg->isVisible());
        });
        // One message for unticking the last box and one for F3.
        QCOMPARE(dialogs->records.size(), std::size_t(2));
        for (const auto &r : dialogs->records) {
            QCOMPARE(r.kind, QStringLiteral("information"));
            QCOMPARE(r.text, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        }
        // every show starts again from active rows
        openWith(params(kStatus), [&] {
            QVERIFY(dlg->chkAtivos->isChecked() && !dlg->chkInativos->isChecked());
            QCOMPARE(dlg->Query->recordCount(), 4);
        });
    }

    void hiddenStatusBoxes()
    {
        TParametrosPesquisa p = params(kStatus);
        // Hides the two boxes but not their panel. The filter for active customers still applies,
        // though the user can no longer change it.
        p.EscondeCheckAtivoInativo = true;
        openWith(p, [&] {
            QVERIFY(dlg->pnlAtivo->isVisible());
            QVERIFY(!dlg->chkAtivos->isVisible() && !dlg->chkInativos->isVisible());
            QCOMPARE(dlg->Query->recordCount(), 4);
            QCOMPARE(dlg->Query->sql().last(), QStringLiteral(" AND ATIVO = 1 "));
        });
    }

    // Marking works on the cached rows alone. Select all, invert and clear must reach every row,
    // keep the current one and send nothing to the server.
    void selectionCommandsStayInTheCache()
    {
        TParametrosPesquisa p = params(kSelStatus, true);
        p.ResultField = Variant::fromInt(2); // "Nome"
        const auto answer = openWith(p, [&] {
            grid()->setFocus();
            // Moves off the first record, so the check on recNo() shows that the command came back
            // to where it started.
            dlg->Query->setRecNo(3);
            QTest::mouseClick(dlg->b_SelecionarTodos, Qt::LeftButton);
            QCOMPARE(marks(), (QList<int>{1, 1, 1, 1}));
            QCOMPARE(dlg->Query->recNo(), 3);
            QTest::mouseClick(dlg->b_InverterSelecao, Qt::LeftButton);
            QCOMPARE(marks(), (QList<int>{0, 0, 0, 0}));
            // The fourth row is clicked before the second, so the current row ends up as record 2.
            clickCell(3, 0);
            clickCell(1, 0);
            QCOMPARE(marks(), (QList<int>{0, 1, 0, 1}));
            QTest::mouseClick(dlg->b_InverterSelecao, Qt::LeftButton);
            // Each mark is turned round: 0, 1, 0, 1 becomes 1, 0, 1, 0.
            QCOMPARE(marks(), (QList<int>{1, 0, 1, 0}));
            QCOMPARE(dlg->Query->recNo(), 2); // the row clicked last
            QTest::mouseClick(dlg->b_DesmarcarTodos, Qt::LeftButton);
            QCOMPARE(marks(), (QList<int>{0, 0, 0, 0}));
            clickCell(3, 0);
            clickCell(0, 0);
            // Space toggles the current row, which the last click made the first one. After two
            // presses its mark is back, so rows 1 and 4 remain marked.
            QTest::keyClick(grid(), Qt::Key_Space); // row 1 again: off
            QTest::keyClick(grid(), Qt::Key_Space); // and on
            QCOMPARE(marks(), (QList<int>{1, 0, 0, 1}));
            QTest::keyClick(grid(), Qt::Key_Return);
        });
        // Only active customers are listed, codes 1, 2, 4 and 6, so the marked rows 1 and 4 are
        // customers 1 and 6. Row 4 was clicked first, yet it is answered last.
        QVERIFY(answer);
        // marked rows in the query's order
        QCOMPARE(*answer, (QStringList{QStringLiteral("Frigorífico Água Boa"), QStringLiteral("Мясной дом")}));
        // nothing but the lookup's own queries reached the server
        for (const QString &sql : testing::sqlSent())
            QVERIFY2(sql.startsWith(QStringLiteral("SELECT T.*  FROM (")), qPrintable(sql));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<Ending>("ending");
        // Kept apart from the expected list, because a cancelled lookup and an accepted one
        // without rows would otherwise look alike.
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("single: every field of the current row")
            << kStatus << false << Ending::OkOnSecondRow << false
            << QStringList{QStringLiteral("2"), QStringLiteral("Açougue São João"), QStringLiteral("Goiânia"),
                           QStringLiteral("1")};
        QTest::newRow("single: double click accepts")
            << kPlain << false << Ending::DoubleClickThirdRow << false
            << QStringList{QStringLiteral("3"), QStringLiteral("Mercado O'Brien")};
        // The current row is not taken in place of a mark: without marks the answer is empty.
        QTest::newRow("multi: nothing marked") << kSel << true << Ending::Ok << false << QStringList{};
        // A search down to one row answers all its fields, with SEL first and still 0, instead of
        // just the result field.
        QTest::newRow("multi: one row, SEL first, unmarked")
            << kSel << true << Ending::SearchToOneRow << false
            << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Frigorífico Água Boa")};
        // The double click sets the mark itself, so the answer is the result field of that row,
        // its code.
        QTest::newRow("multi: double click marks and accepts")
            << kSel << true << Ending::DoubleClickThirdRow << false << QStringList{QStringLiteral("3")};
        QTest::newRow("empty list: double click does nothing, OK answers nothing")
            << kSel << true << Ending::EmptyList << false << QStringList{};
        QTest::newRow("single: empty list answers nothing")
            << kPlain << false << Ending::EmptyList << false << QStringList{};
        QTest::newRow("cancel") << kSel << true << Ending::Cancel << true << QStringList{};
    }
    void answers()
    {
        QFETCH(QString, sql);
        QFETCH(bool, multi);
        QFETCH(Ending, ending);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, expected);
        const auto answer = openWith(params(sql, multi), [&] {
            switch (ending) {
            case Ending::OkOnSecondRow:
                // The click is outside column 0 and only makes the second row current.
                clickCell(1, 2);
                QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
                break;
            case Ending::Ok: QTest::mouseClick(dlg->B_OK, Qt::LeftButton); break;
            case Ending::SearchToOneRow:
                // Only one name contains boa, so F3 both searches and closes the dialog.
                dlg->Word_Search->setText(QStringLiteral("boa"));
                QTest::keyClick(dlg->Word_Search, Qt::Key_F3);
                break;
            case Ending::DoubleClickThirdRow:
                QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell(2, 1).center());
                break;
            case Ending::EmptyList:
                // No name contains zzz, which leaves the grid empty.
                dlg->Word_Search->setText(QStringLiteral("zzz"));
                QTest::mouseClick(dlg->B_Localiza, Qt::LeftButton);
                QCOMPARE(dlg->Query->recordCount(), 0);
                // There is no cell to aim at, so the double click goes to a fixed point near the
                // grid's top left corner.
                QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
                QVERIFY(dlg->isVisible());
                grid()->setFocus();
                // Return in the grid accepts, even with an empty list.
                QTest::keyClick(grid(), Qt::Key_Return);
                break;
            case Ending::Cancel:
                grid()->setFocus();
                QTest::keyClick(grid(), Qt::Key_Escape);
                break;
            }
            // Whatever the ending, the dialog must be closed by now, either by the step itself or
            // by its search.
            QVERIFY(!dlg->isVisible());
        });
        QCOMPARE(!answer, cancelled);
        // The pointer is null after a cancel, so the list is compared only if there is one.
        if (answer) QCOMPARE(*answer, expected);
    }

    // A click on a column's title sorts the rows shown by it, a second click
    // the other way round; the answer still follows the query's order, and
    // rows are as tall as the font needs.
    void titleClicksSortTheRowsShown()
    {
        // Reads the names from the grid's model, in the order shown, whereas marks() follows the
        // query.
        const auto names = [&] {
            QStringList out;
            for (int r = 0; r < grid()->model()->rowCount(); ++r) out << grid()->model()->index(r, 2).data().toString();
            return out;
        };
        const auto answer = openWith(params(kSel, true), [&] {
            const QStringList queryOrder = names();
            // With too few rows the sorted order could easily equal the query's own.
            QVERIFY(queryOrder.size() > 3);
            QVERIFY2(grid()->rowHeight(0) <= 22 && grid()->rowHeight(0) >= grid()->fontMetrics().height(),
                     qPrintable(QString::number(grid()->rowHeight(0))));
            QHeaderView *titles = grid()->horizontalHeader();
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                              QPoint(titles->sectionViewportPosition(2) + 5, titles->height() / 2));
            // The expected order is worked out here with a collator that ignores case, since
            // comparing character codes would misplace accented letters.
            QStringList ascending = queryOrder;
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::stable_sort(ascending.begin(), ascending.end(),
                             [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
            QCOMPARE(names(), ascending);
            // Shows that the click changed something; if the query's order were already sorted,
            // the check before would prove nothing.
            QVERIFY(names() != queryOrder);
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                              QPoint(titles->sectionViewportPosition(2) + 5, titles->height() / 2));
            QStringList descending = ascending;
            // Reversing the ascending list is right only as long as no two names compare as equal.
            std::reverse(descending.begin(), descending.end());
            QCOMPARE(names(), descending);
            // The first row shown is marked; the answer is its code.
            clickCell(0, 0);
            const QString first = grid()->model()->index(0, 1).data().toString();
            // Record numbers start at 1 and valueAt() rows at 0, hence the minus one. The click on
            // the first row shown must lead to the query record with the same code, wherever that
            // record stands in the query.
            QCOMPARE(grid()->query()->valueAt(grid()->query()->recNo() - 1, 1).toString(), first);
            QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
        });
        QVERIFY(answer);
        // One mark gives one entry, even though the rows were marked in sorted order.
        QCOMPARE(answer->size(), 1);
    }

    // Typed texts reach the statement only inside a quoted literal.
    void searchTextsStayLiterals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("codes"); // rows found, by code
        // The quote is doubled inside the literal and still matches the single one in O'Brien.
        QTest::newRow("single quote") << "o'brien" << QList<int>{3};
        // If the quote ended the literal, the added condition would list every row; as plain text
        // it matches none.
        QTest::newRow("quote that closes the literal") << "' OR '1'='1" << QList<int>{};
        // The two dashes are part of the name that is found, so they do not start a comment.
        QTest::newRow("line comment") << "-- sul" << QList<int>{4};
        QTest::newRow("block comment and semicolon") << "/* x */;" << QList<int>{5};
        QTest::newRow("statement after a semicolon") << "'; DELETE FROM korva_ven.cliente; --" << QList<int>{};
        QTest::newRow("percent keeps its LIKE meaning") << "%" << QList<int>{1, 2, 3, 4, 5, 6};
        // The underscore stands for any one character, so the text asks for a 5 followed by at
        // least one more; only customer 5 has that.
        QTest::newRow("underscore keeps its LIKE meaning") << "5_%" << QList<int>{5};
        QTest::newRow("accents") << "são joão" << QList<int>{2};
        QTest::newRow("non-Latin") << "мясной" << QList<int>{6};
        // With the two percent signs the pattern has 4002 characters. The search must find nothing
        // and raise no error, which cleanup() verifies.
        QTest::newRow("4000 characters") << QString(4000, QLatin1Char('a')) << QList<int>{};
    }
    void searchTextsStayLiterals()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, codes);
        QList<int> found;
        QString where;
        // A search that finds one row also closes the dialog, but the script still runs inside
        // Open(), so the rows and the statement can be read here.
        openWith(params(kPlain), [&] {
            dlg->Word_Search->setText(text);
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
            for (int r = 0; r < dlg->Query->recordCount(); ++r) found << dlg->Query->valueAt(r, 0).toInt();
            where = dlg->Query->sql().value(4);
        });
        QCOMPARE(found, codes);
        // Rebuilds the expected literal on its own: upper case first, then each quote doubled, so
        // o'brien becomes O''BRIEN.
        QString literal = text.toUpper();
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        QCOMPARE(where, QStringLiteral("WHERE Upper(\"Nome\") LIKE '%") + literal + QStringLiteral("%' "));
        // All six customers must still be there, above all after the text that contains a DELETE.
        QCOMPARE(server->scalar(QStringLiteral("SELECT count(*) FROM korva_ven.cliente")).toInt(), 6);
    }

    // In the search box Return searches; in these other controls it accepts the current row
    // instead.
    void enterAcceptsOutsideTheSearchBox_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("status box") << "chkInativos";
        QTest::newRow("operator list") << "ComboBox2";
        QTest::newRow("grid") << "cxGrid1";
    }
    void enterAcceptsOutsideTheSearchBox()
    {
        QFETCH(QString, control);
        const auto answer = openWith(params(kStatus), [&] {
            auto *w = dlg->findChild<QWidget *>(control);
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        });
        QVERIFY(answer);
        // Nothing was clicked, so the current row is the first one, code 1. value() gives an empty
        // text for an empty list, so the comparison fails without a crash.
        QCOMPARE(answer->value(0), QStringLiteral("1"));
    }

    // Checks the drawing by its pixels. Colours are tested by range, because the smoothed edges of
    // the letters blend into the background.
    void cellColours()
    {
        openWith(params(kSelStatus, true), [&] {
            QTest::mouseClick(dlg->chkInativos, Qt::LeftButton); // every row: 3 and 5 are inactive
            clickCell(1, 0);                                     // marks row 2, which becomes current
            QCOMPARE(dlg->Query->recNo(), 2);
            // Only the viewport is captured, so the rectangles from cell() fit the picture without
            // shifting.
            const QImage image = grid()->viewport()->grab().toImage();
            auto pixels = [&](int row, int column) {
                QList<QRgb> out;
                // One pixel less on each side keeps the lines between cells out of the sample.
                const QRect r = cell(row, column).adjusted(1, 1, -1, -1);
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) out << image.pixel(x, y);
                return out;
            };
            auto has = [](const QList<QRgb> &px, auto test) { return std::any_of(px.begin(), px.end(), test); };
            auto red = [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; };
            auto dark = [](QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; };
            // the current row: dark blue with white text
            const QList<QRgb> current = pixels(1, 2);
            // The last pixel is the cell's lower right corner, which the name does not reach, so
            // it shows the plain background.
            QCOMPARE(QColor(current.last()), QColor(10, 36, 106));
            QVERIFY(has(current, [](QRgb c) { return qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230; }));
            // inactive rows red, active ones black
            QVERIFY(has(pixels(2, 2), red));
            // Row 2 is customer 3, inactive, and row 3 is customer 4, active. Each must show its
            // own colour and none of the other's.
            QVERIFY(!has(pixels(2, 2), dark));
            QVERIFY(has(pixels(3, 2), dark));
            QVERIFY(!has(pixels(3, 2), red));
            // a marked check box is drawn unlike an unmarked one
            clickCell(3, 2);
            // Taken after the current row has moved to row 3. Rows 0 and 1 are now both active and
            // not current, so their first cells can differ only by the mark.
            const QImage after = grid()->viewport()->grab().toImage();
            QVERIFY(after.copy(cell(1, 0)) != after.copy(cell(0, 0)));
        });
    }

    // The multi-selection lookup with marked and inactive rows, as a picture
    // under the build folder.
    void screenshot()
    {
        const QString file = testing::screenshotPath(QStringLiteral("lookup-multiselection"));
        TParametrosPesquisa p =
            params(QStringLiteral("SELECT 0 SEL, c.id_cliente \"Código\", c.nome \"Nome\", c.cidade \"Cidade\", "
                                  "c.ativo FROM korva_ven.cliente c ORDER BY 1"),
                   true);
        openWith(p, [&] {
            // Ticks the second box too, so all six customers are listed, inactive ones included.
            QTest::mouseClick(dlg->chkInativos, Qt::LeftButton);
            clickCell(0, 0);
            clickCell(2, 0);
            clickCell(5, 0);
            // Moves the current row to one that is not marked, so its dark background does not
            // cover any of the three marks.
            clickCell(3, 2);
            QVERIFY(dlg->grab().save(file));
            // The rows' texts drawn, and the three marks in the check-box column.
            const QImage shot(file);
            // The picture shows the whole dialog, so the grid's place is worked out in the
            // dialog's coordinates.
            const QRect area(grid()->mapTo(dlg.get(), QPoint(0, 0)), grid()->size());
            // Starts at column 1 and below the header, so neither check marks nor titles count as
            // row texts.
            const QRect texts = testing::inkBox(
                shot, area.adjusted(cell(0, 1).left(), grid()->horizontalHeader()->height(), 0, 0), testing::isDark);
            // Six rows of text must span at least five row heights.
            QVERIFY2(texts.height() >= 5 * grid()->rowHeight(0), qPrintable(QDebug::toString(texts)));
            // The current row (3) is drawn selected; the others show their mark or none.
            QList<int> marked;
            for (int row = 0; row < grid()->model()->rowCount(); ++row) {
                if (row == 3) continue;
                // The rectangle from cell() is relative to the viewport. Adding the grid's corner
                // and the header's height turns it into a place in the picture.
                const QRect box =
                    cell(row, 0).translated(area.topLeft() + QPoint(0, grid()->horizontalHeader()->height()));
                // Three pixels are cut off on each side, so that only ink inside the cell counts
                // as a mark.
                if (!testing::inkBox(shot, box.adjusted(3, 3, -3, -3), testing::isDark).isEmpty()) marked << row;
            }
            // These are the three rows clicked in column 0; row 3 was skipped in the loop.
            QCOMPARE(marked, (QList<int>{0, 2, 5}));
        });
    }
};

QTEST_MAIN(TestLookupReport)
#include "tst_lookup_report.moc"
