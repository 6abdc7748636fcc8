// The report window driven with keys and clicks on the embedded server: the
// filter panel's switching, exit checks, lookups and the report run's
// statements.
#include "ReportFixture.h"
#include "TestSupport.h"
#include "controls/NumEdit.h"
#include "core/Exceptions.h"
#include "db/Query.h"
#include "db/StatementLog.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "report/SavedFilters.h"
#include "report/U_RPalletProducao.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"
#include "ui/UserSettings.h"
#include <QClipboard>
#include <QTemporaryDir>

using namespace korva;
using korva::testing::ReportFixture;
using report::FilterValues;
using report::SavedFilters;
using report::TF_RPalletProducao;

// Drives a real report window with simulated keys and clicks against an embedded database and
// judges it from outside: by label texts, focus, recorded dialogs and the SQL in the statement
// log. init() builds a new environment before a test, in an order that matters: dialog responder,
// cleared settings, database, session company 7, lookup dialog, window. cleanup() takes the window
// down before what it depends on. In between, tests reach controls by object name, clear the
// statement log just before the action whose statements they look for, and queue dialog answers
// before the click that asks for them.
class TestWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportFixture> fixture;
    // Owns the dialog that lookup::F_PesquisaGlobal5 points to; the global is a plain pointer and
    // has to be nulled before this is reset.
    std::unique_ptr<lookup::TF_PesquisaGlobal5> lookupDialog;
    // Replaced by reopen() in the middle of a test, so a pointer got from control() before that
    // call is dangling after it.
    std::unique_ptr<TF_RPalletProducao> form;
    // Shared with the DialogService: tests queue textAnswers and messageAnswers here and read back
    // in `records` what the window showed. The records pile up over a whole test, across reopened
    // windows too.
    std::shared_ptr<ui::ScriptedResponder> dialogs;
    QStringList handled; // messages that reached the exception handler
    QString lookupSql;   // the statement the last lookup opened with

    // Searches the current window by object name, which is case-sensitive ("LblEndereco" is not
    // "lblDestino" in style). A control of another type than T counts as not found. Either way
    // qFatal ends the whole test program, so callers use the result without a null check.
    template <class T = QWidget>
    T *control(const char *name)
    {
        T *w = form->findChild<T *>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }

    // Brings a check box to the wanted state and clicks only when it is not there yet, so ticking
    // a ticked box does not toggle it back.
    void tick(const char *box, bool on = true)
    {
        auto *b = control<QCheckBox>(box);
        // The click lands 4 pixels from the left edge, on the indicator. The default position is
        // the middle of the widget, which in a box wider than its text lies outside the part that
        // reacts to the mouse.
        if (b->isChecked() != on) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        QCOMPARE(b->isChecked(), on);
    }

    // Does what opens the lookup and answers it with the row whose first
    // column reads `choose` (empty: cancel), recording the statement it opened with.
    void answerLookup(const QString &choose, const std::function<void()> &open)
    {
        // The answer is passed as a callback, with its own copy of `choose`, because it has to run
        // while `open` is still inside the modal dialog.
        testing::runInModalWindow(
            lookupDialog.get(),
            [this, choose] {
                // The dialog wraps the caller's statement in its search frame.
                const QString framed = lookupDialog->Query->text();
                const qsizetype from = framed.indexOf(QLatin1Char('\n')) + 1;
                lookupSql = framed.mid(from, framed.indexOf(QStringLiteral("\n)\n/* Clausula WHERE */")) - from);
                if (choose.isEmpty()) {
                    lookupDialog->B_CancelaClick(nullptr);
                    return;
                }
                db::Query *q = lookupDialog->Query;
                // Stops with the query's cursor on the matching row, so that OK is pressed with
                // that row current. Reaching the end means no row has this text in its first
                // column, which fails with the wanted value as the message.
                for (q->first(); !q->eof(); q->next())
                    if (q->field(0).asString() == choose) break;
                QVERIFY2(!q->eof(), qPrintable(choose));
                lookupDialog->B_OKClick(nullptr);
            },
            open);
    }

    // Searches the SQL text without regard to case; bound values are not searched. The result
    // holds copies in log order, so it stays usable after the log is cleared.
    std::vector<db::LoggedStatement> statementsContaining(const QString &part)
    {
        std::vector<db::LoggedStatement> out;
        for (const db::LoggedStatement &s : db::StatementLog::entries())
            if (s.sql.contains(part, Qt::CaseInsensitive)) out.push_back(s);
        return out;
    }

    // A new window in place of the test's, opened as the library opens one
    // for a person when `remembers`.
    void reopen(bool remembers)
    {
        // The new window is built before the assignment destroys the old one, so both exist for a
        // moment. The flag is set before activation, so that it is already in force while the
        // window opens.
        form = std::make_unique<TF_RPalletProducao>();
        form->remembersFilters = remembers;
        QVERIFY(testing::activate(form.get()));
    }

    // Picks a saved set as a user would. Entry 0 is the neutral one shown after Limpar, and
    // findText gives -1 for an unknown name, so only an index above 0 is a stored set.
    void chooseSet(const QString &name)
    {
        auto *list = control<QComboBox>("cbFiltrosSalvos");
        const int index = list->findText(name);
        QVERIFY2(index > 0, qPrintable(name));
        list->setCurrentIndex(index);
        // Qt emits activated() for a user's choice only, not for setCurrentIndex(), so the signal
        // is sent by hand; without it the list would show the name and the window would not hear
        // of the choice.
        emit list->activated(index);
    }

    // Leaves out the text prompts and confirmations that the responder records as well, so a test
    // can count warnings even after it saved a set.
    QStringList warnings() const
    {
        QStringList out;
        for (const ui::DialogRecord &r : dialogs->records)
            if (r.kind == u"warning") out << r.text;
        return out;
    }

    // Report runs with the PDF written to a temporary file (no preview).
    bool visualiza(const QString &pdf)
    {
        // Success is read from the file's existence, so the path must not exist beforehand;
        // callers pass a name inside a new QTemporaryDir. The path stays set in the window after
        // the call.
        form->pdfOutputFile = pdf;
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        return QFileInfo::exists(pdf);
    }

private slots:
    void initTestCase()
    {
        KORVA_REQUIRE_REPORT_BACKEND();
        ui::Application::ensureQtApplication();
        // Installed once for the whole program. It collects messages instead of showing them, so a
        // test can state that an action raised nothing by checking that `handled` is empty.
        // Exceptions that are not the library's own are taken by what(), read as UTF-8.
        ui::Application::instance().setOnException([this](const std::exception &e) {
            const auto *k = dynamic_cast<const korva::Exception *>(&e);
            handled << (k ? k->message() : QString::fromUtf8(e.what()));
        });
    }

    void init()
    {
        cleanup(); // a failed init() is not followed by cleanup()
        dialogs = std::make_shared<ui::ScriptedResponder>();
        // Set before any window is created, so that a dialog raised while one opens is already
        // answered and recorded.
        ui::DialogService::instance().setResponder(dialogs);
        ui::UserSettings::open()->clear(); // no saved filters from an earlier test
        fixture = std::make_unique<ReportFixture>();
        // Has to come before the window is created: its company list selects the session's
        // company, and the later checks for company 7 rest on that.
        fixture->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(7); END;"));
        lookupDialog = std::make_unique<lookup::TF_PesquisaGlobal5>();
        // Publishes the dialog for code that reaches it through the global; it must be in place
        // before a lookup button or F3 is used.
        lookup::F_PesquisaGlobal5 = lookupDialog.get();
        form = std::make_unique<TF_RPalletProducao>();
        QVERIFY(testing::activate(form.get()));
        // Messages raised while the window opened do not count against the test. The statement log
        // is switched on only now for the same reason. Dialog records are not cleared, so a dialog
        // shown during opening would still be counted.
        handled.clear();
        db::StatementLog::setEnabled(true);
        db::StatementLog::clear();
    }

    // Also called at the start of init(), when nothing may have been built yet, so each step has
    // to work with empty members.
    void cleanup()
    {
        db::StatementLog::setEnabled(false);
        // The window goes first, while the lookup dialog and the database are still there. The
        // global is nulled before the dialog it points to is destroyed, and the fixture with the
        // database goes after both.
        form.reset();
        lookup::F_PesquisaGlobal5 = nullptr;
        lookupDialog.reset();
        fixture.reset();
        ui::DialogService::instance().setResponder(nullptr);
    }

    // Pins the untouched window: geometry, neutral texts, which controls are disabled and the tab
    // order. A moved control or a changed default shows up here first.
    void panelAtCreation()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("Relatório de Pallets e Produção"));
        QCOMPARE(form->size(), QSize(572, 536));
        // Positions are the window's: the client area starts below the tool bar.
        auto at = [this](const char *name) { return control(name)->mapTo(form.get(), QPoint(0, 0)); };
        QCOMPARE(at("nedtPallet"), QPoint(142, 130));
        QCOMPARE(at("psqPallet"), QPoint(224, 130));
        QCOMPARE(control("psqPallet")->size(), QSize(21, 21));
        // The label starts at 248 and is 318 wide, so it ends at 566, inside the 572 pixels of the
        // window.
        QCOMPARE(at("lblDestino"), QPoint(248, 267));
        QCOMPARE(control("lblDestino")->width(), 318);
        // 255 plus a width of 105 ends at 360, which leaves 4 pixels before the date kind group at
        // 364.
        QCOMPARE(at("dtProducaoFim"), QPoint(255, 317));
        QCOMPARE(control("dtProducaoFim")->width(), 105);
        QCOMPARE(at("rdgTipoData").x(), 364);
        QCOMPARE(control<QLabel>("lblCamara")->text(), QStringLiteral("<Todas>"));
        QCOMPARE(control<QLabel>("lblPallet")->text(), QStringLiteral("<Todos>"));
        QCOMPARE(control<QLineEdit>("edtProduto")->text(), QStringLiteral("0"));
        QCOMPARE(control<QLineEdit>("edtEtiqueta")->text(), QStringLiteral("0"));
        QCOMPARE(control<QCheckBox>("cbValidaPalletizacao")->text(),
                 QStringLiteral("Listar somente Linhas de Produto que \"Validam Palletização na Expedição\""));
        // A filter's field, button and label are disabled until its box is ticked. The name is the
        // failure message, so the log tells which control was enabled.
        for (const char *name : {"nedtCamara", "psqCamara", "lblCamara", "edtMixProduto", "btnMix", "edtEtiqueta",
                                 "dtProducaoIni", "rdgTipoData", "dtAlocacaoFim", "edtDataAbateIni"})
            QVERIFY2(!control(name)->isEnabled(), name);
        QVERIFY(control<QCheckBox>("cbExibirDataEmb")->isChecked());
        QVERIFY(!control<QCheckBox>("cbCamara")->isChecked());
        QCOMPARE(control<ui::RadioGroup>("rgTipoImpressao")->ItemIndex(), 0);
        QCOMPARE(control<ui::RadioGroup>("rdgTipoData")->ItemIndex(), 0);
        QVERIFY(control("rdgTipoData")->toolTip().startsWith(QStringLiteral("Produção - Data de Produção impressa")));
        QCOMPARE(control<QLabel>("lblCamara")->font().bold(), true);

        // Tab order: the rows from top to bottom.
        QWidget *w = control("dblEmpresa");
        // Follows Qt's focus chain for five stops. The inner loop passes over widgets without a
        // Tab focus policy, such as labels and the lookup buttons, and the step in the for header
        // leaves the current stop so it is not counted twice. Focus policy does not depend on the
        // enabled state, which is why the disabled nedtCamara still appears.
        QStringList order;
        for (int i = 0; i < 5; ++i, w = w->nextInFocusChain()) {
            while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
            order << w->objectName();
        }
        QCOMPARE(order, (QStringList{"dblEmpresa", "cbCamara", "nedtCamara", "cbPallet", "nedtPallet"}));
    }

    // The key value is the company's code and not its position: code 7 sits at index 2, after the
    // entry for all companies and company 01.
    void companyListSelectsTheSessionCompany()
    {
        auto *list = control<ui::DBLookupComboBox>("dblEmpresa");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("<Todas>"));
        QCOMPARE(list->itemText(1), QStringLiteral("  01 - Frigorífico Korva Ltda"));
        QCOMPARE(list->itemText(2), QStringLiteral("  07 - Carnes São João"));
        QCOMPARE(list->keyValue().toInt(), 7);
        QCOMPARE(list->currentIndex(), 2);
        QVERIFY(form->Q_Empresa->isActive());
    }

    // One row per filter that goes back to a neutral label when unticked. The mix has no row
    // because unticking leaves its label as it was; unknownMixWarnsAndEmpties covers that.
    void untickingRestoresTheNeutralValue_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("described"); // label after the exit check
        QTest::addColumn<QString>("neutralLabel");
        QTest::newRow("chamber") << "cbCamara"
                                 << "nedtCamara"
                                 << "12"
                                 << "lblCamara"
                                 << "Câmara Fria 12"
                                 << "<Todas>";
        // A pallet has no description of its own, so a known one is described by its number: typed
        // 99, label 99.
        QTest::newRow("pallet") << "cbPallet"
                                << "nedtPallet"
                                << "99"
                                << "lblPallet"
                                << "99"
                                << "<Todos>";
        // An unknown pallet only empties the label; no dialog appears and the number stays in the
        // field until the box is unticked.
        QTest::newRow("unknown pallet") << "cbPallet"
                                        << "nedtPallet"
                                        << "4711"
                                        << "lblPallet"
                                        << ""
                                        << "<Todos>";
        // No chamber is ticked here, so 5 is taken as a search code and not as an identifier.
        QTest::newRow("address") << "chEndereco"
                                 << "nedEndereco"
                                 << "5"
                                 << "LblEndereco"
                                 << "Rua B - Nível 2"
                                 << "<Todos>";
        QTest::newRow("order") << "cbOrdemProducao"
                               << "nedtOrdemProducao"
                               << "50"
                               << "lblOrdemProducao"
                               << "OP Cortes Março"
                               << "<Todas>";
        QTest::newRow("product") << "cbProduto"
                                 << "edtProduto"
                                 << "1002"
                                 << "lblProduto"
                                 << "Alcatra"
                                 << "<Todos>";
        // A blank product turns into "0", the value for no restriction, so the label already reads
        // neutral before the box is unticked.
        QTest::newRow("product blank") << "cbProduto"
                                       << "edtProduto"
                                       << "  "
                                       << "lblProduto"
                                       << "<Todos>"
                                       << "<Todos>";
        QTest::newRow("destination") << "cbDestinoAbate"
                                     << "edtDestino"
                                     << "249"
                                     << "lblDestino"
                                     << "Estados Unidos"
                                     << "<Todos>";
    }
    // Ticks, types, leaves the field so that its exit check describes the code, then unticks and
    // expects field and label back at their starting values.
    void untickingRestoresTheNeutralValue()
    {
        QFETCH(QString, box);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(QString, described);
        QFETCH(QString, neutralLabel);
        tick(qPrintable(box));
        QWidget *edit = control(qPrintable(field));
        QVERIFY(edit->isEnabled() && control(qPrintable(label))->isEnabled());
        // The label is compared right after this call, so the helper must also leave the field:
        // the description is filled in by the exit check and not while typing.
        testing::typeInto(edit, typed);
        QCOMPARE(control<QLabel>(qPrintable(label))->text(), described);
        QVERIFY(dialogs->records.empty()); // only the mix and destination checks complain
        tick(qPrintable(box), false);
        QVERIFY(!edit->isEnabled());
        // Plain and numeric fields are both read as a QLineEdit here; a field of a type not
        // derived from it would make the cast null.
        QCOMPARE(qobject_cast<QLineEdit *>(edit)->text(), QStringLiteral("0"));
        QCOMPARE(control<QLabel>(qPrintable(label))->text(), neutralLabel);
        QVERIFY(handled.isEmpty());
    }

    // Blanks only and nothing at all must both end as "0", the value that means no restriction, so
    // that a ticked box with an empty field never searches for an empty code.
    void blankCodesBecomeZero()
    {
        tick("cbEtiqueta");
        testing::typeInto(control("edtEtiqueta"), QStringLiteral("   "));
        QCOMPARE(control<QLineEdit>("edtEtiqueta")->text(), QStringLiteral("0"));
        tick("cbProduto");
        testing::typeInto(control("edtProduto"), QString());
        QCOMPARE(control<QLineEdit>("edtProduto")->text(), QStringLiteral("0"));
        QCOMPARE(control<QLabel>("lblProduto")->text(), QStringLiteral("<Todos>"));
    }

    // The same field is read in two ways: as a search code while no chamber is ticked, and as an
    // identifier within the chamber once one is.
    void addressDependsOnTheChamber()
    {
        // Search code 5 is address 2 (chamber 13); identifier 5 is in chamber 12.
        tick("chEndereco");
        testing::typeInto(control("nedEndereco"), QStringLiteral("5"));
        QCOMPARE(control<QLabel>("LblEndereco")->text(), QStringLiteral("Rua B - Nível 2"));
        tick("cbCamara");
        testing::typeInto(control("nedtCamara"), QStringLiteral("12"));
        testing::typeInto(control("nedEndereco"), QStringLiteral("1"));
        QCOMPARE(control<QLabel>("LblEndereco")->text(), QStringLiteral("Rua A - Nível 1"));
        // The log still holds the first search, by code, yet just one statement has this
        // parameter. So the search by identifier is a different statement, and it binds the
        // address first (1) and the chamber second (12).
        const auto sent = statementsContaining(QStringLiteral(":endereco"));
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].params.size(), size_t(2));
        QCOMPARE(sent[0].params[0].value.toDouble(), 1.0);
        QCOMPARE(sent[0].params[1].value.toDouble(), 12.0);
        // The identifier exists, but the chamber is part of the condition, so the address counts
        // as unknown and the label is emptied without a message.
        testing::typeInto(control("nedEndereco"), QStringLiteral("2")); // address 2 lies in chamber 13
        QCOMPARE(control<QLabel>("LblEndereco")->text(), QString());
    }

    // The date kind goes back to the first entry on both changes of the box, so a kind chosen
    // earlier cannot carry over unnoticed into a new date filter.
    void tickingTheDateAlwaysResetsTheDateKind()
    {
        tick("cbDataProducao");
        auto *kind = control<ui::RadioGroup>("rdgTipoData");
        QVERIFY(kind->isEnabled());
        QTest::mouseClick(kind->button(1), Qt::LeftButton);
        QCOMPARE(kind->ItemIndex(), 1);
        tick("cbDataProducao", false);
        QCOMPARE(kind->ItemIndex(), 0);
        QVERIFY(!kind->isEnabled());
        // Unticking has already reset the kind to 0. Setting it to 1 from code, while the group is
        // disabled, is what lets the next check prove that ticking resets it too.
        kind->setItemIndex(1);
        tick("cbDataProducao");
        QCOMPARE(kind->ItemIndex(), 0);
    }

    // Unlike the product or the pallet, an unknown mix gets a warning, and its field is left empty
    // instead of "0".
    void unknownMixWarnsAndEmpties()
    {
        tick("cbMix");
        testing::typeInto(control("edtMixProduto"), QStringLiteral("7"));
        QCOMPARE(control<QLabel>("lblMixProduto")->text(), QStringLiteral("Mix Churrasco"));
        testing::typeInto(control("edtMixProduto"), QStringLiteral("99"));
        // Exactly one record: the known mix 7 entered before must not have raised a dialog.
        QCOMPARE(dialogs->records.size(), size_t(1));
        QCOMPARE(dialogs->records[0].kind, QStringLiteral("warning"));
        QCOMPARE(dialogs->records[0].text,
                 QStringLiteral("Mix de Produto não encontrado ou não cadastrado no sistema!"));
        QCOMPARE(control<QLineEdit>("edtMixProduto")->text(), QString());
        QCOMPARE(control<QLabel>("lblMixProduto")->text(), QString());
        QVERIFY(!control("edtMixProduto")->hasFocus()); // the focus moved on
        // Unticking puts "0" back and leaves the label alone.
        testing::typeInto(control("edtMixProduto"), QStringLiteral("8"));
        tick("cbMix", false);
        QCOMPARE(control<QLineEdit>("edtMixProduto")->text(), QStringLiteral("0"));
        QCOMPARE(control<QLabel>("lblMixProduto")->text(), QStringLiteral("Mix Miúdos"));
    }

    // Text that cannot be read as a number raises an exception instead of the warning for an
    // unknown mix, and it does so again when the report is run.
    void mixThatIsNoNumberReachesTheHandler()
    {
        tick("cbMix");
        testing::typeInto(control("edtMixProduto"), QStringLiteral("abc"));
        QCOMPARE(handled.size(), 1);
        QVERIFY2(handled[0].contains(QStringLiteral("abc")), qPrintable(handled[0]));
        // The check failed before it could write a description, so the label still shows its
        // starting text.
        QCOMPARE(control<QLabel>("lblMixProduto")->text(), QStringLiteral("<Todos>"));
        // The report run stops after list 4 was emptied; no report query is sent.
        handled.clear();
        // Drops what the exit check sent, so that the statements below are those of the run alone.
        db::StatementLog::clear();
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QCOMPARE(handled.size(), 1);
        // The report query carries this mark in an SQL comment, as reportRunBindsThePanel shows,
        // so finding it nowhere means that the query was not sent.
        QVERIFY(statementsContaining(QStringLiteral("#5264")).empty());
        QVERIFY(!form->Q_Relatorio->isActive());
    }

    // 400 digits pasted into the ticked pallet field: refused with a warning,
    // kept as pasted, and Visualiza runs nothing (never "all pallets").
    void palletFieldRefusesTooManyDigits()
    {
        tick("cbPallet");
        auto *pallet = control<TNumEdit>("nedtPallet");
        // Remembered before the paste, to show afterwards that the refused text did not get as far
        // as a description.
        const QString label = control<QLabel>("lblPallet")->text();
        pallet->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(pallet->hasFocus());
        QApplication::clipboard()->setText(QString(400, u'9'));
        // Selects the "0" in the field first, so the paste replaces it. Without this the text
        // would not be the plain 400 digits compared below.
        QTest::keyClick(pallet, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pallet, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(pallet, Qt::Key_Tab);
        QCOMPARE(dialogs->records.size(), size_t(1));
        QCOMPARE(dialogs->records[0].kind, QStringLiteral("warning"));
        // Waits instead of checking once: the focus may come back only after Tab's own focus
        // change has been processed.
        QTRY_VERIFY(pallet->hasFocus());
        QCOMPARE(pallet->text(), QString(400, u'9'));
        QCOMPARE(control<QLabel>("lblPallet")->text(), label); // no exit check ran

        db::StatementLog::clear();
        QTemporaryDir dir;
        // The run has to meet the same refusal and add a second warning. Taking the unreadable
        // number as 0 would have printed all pallets.
        QVERIFY(!visualiza(dir.filePath(QStringLiteral("r.pdf"))));
        QCOMPARE(dialogs->records.size(), size_t(2));
        QVERIFY(statementsContaining(QStringLiteral("#5264")).empty());
    }

    // Destinations are stricter than the other codes: the warning sends the user back into the
    // emptied field, while an unknown mix lets the focus move on.
    void unknownDestinationKeepsTheFocusAndStopsTheRun()
    {
        tick("cbDestinoAbate");
        auto *dest = control<TNumEdit>("edtDestino");
        testing::typeInto(dest, QStringLiteral("23")); // Áustria: no sales order goes there
        QCOMPARE(dialogs->records.size(), size_t(1));
        QCOMPARE(dialogs->records[0].text, QStringLiteral("Destino não encontrado no Sistema!"));
        QTRY_VERIFY(dest->hasFocus());
        QCOMPARE(dest->text(), QString());
        QCOMPARE(control<QLabel>("lblDestino")->text(), QString());

        // Still in the field with the unknown code: Visualiza warns and runs nothing.
        QTest::keyClicks(dest, QStringLiteral("23"));
        // Cleared after typing, so that what is searched for below can come only from the click on
        // Visualiza.
        db::StatementLog::clear();
        QTemporaryDir dir;
        QVERIFY(!visualiza(dir.filePath(QStringLiteral("r.pdf"))));
        // The second warning proves that the run makes the exit check itself for the field still
        // being edited, instead of using a code nobody has verified.
        QCOMPARE(dialogs->records.size(), size_t(2));
        QCOMPARE(dialogs->records[1].text, QStringLiteral("Destino não encontrado no Sistema!"));
        QVERIFY(statementsContaining(QStringLiteral("clausula_in")).empty());
        QVERIFY(dest->hasFocus());
        QVERIFY(handled.isEmpty()); // aborted silently
    }

    // F3 follows the state of the lookup button and not that of the field it is pressed in.
    void f3OpensTheLookupOnlyWhenItsButtonIsEnabled()
    {
        // Enabled directly and not by its check box, which would enable the button as well. This
        // is the one combination in which field and button disagree.
        control("nedtPallet")->setEnabled(true); // the button stays disabled
        control("nedtPallet")->setFocus();
        QTest::keyClick(control("nedtPallet"), Qt::Key_F3);
        QVERIFY(!lookupDialog->isVisible());
        QVERIFY(statementsContaining(QStringLiteral("korva_pcp.pallet p")).empty());

        // Ticked ahead of the pallet, so that the pallet lookup has a chamber to restrict itself
        // to.
        tick("cbCamara");
        testing::typeInto(control("nedtCamara"), QStringLiteral("12"));
        tick("cbPallet");
        control("nedtPallet")->setFocus();
        answerLookup(QStringLiteral("100"), [this] { QTest::keyClick(control("nedtPallet"), Qt::Key_F3); });
        // The statement is compared with its exact spacing. Chamber 12 appears as a literal in the
        // text and not as a parameter.
        QVERIFY(lookupSql.endsWith(QStringLiteral("WHERE p.id_camara = c.id_camara(+)    AND c.codigo_camara = 12")));
        QCOMPARE(control<TNumEdit>("nedtPallet")->Value(), 100.0);
        // The field has not been left since the lookup closed, so the label was filled by the
        // choice itself and not by the exit check.
        QCOMPARE(control<QLabel>("lblPallet")->text(), QStringLiteral("100")); // refreshed at once
    }

    // Each row names a lookup button and the exact tail of its statement, trailing blanks
    // included. The tail is where restrictions taken from other filters appear.
    void lookupStatements_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("ending");
        QTest::newRow("camara") << "psqCamara"
                                << "FROM korva_mat.camara c ";
        // The address lookup is narrowed to the chamber entered in the panel, here 12.
        QTest::newRow("endereco") << "psqEndereco"
                                  << "c.id_camara(+) and c.codigo_camara = 12 order by id_endereco_almoxarifado ";
        // The order lookup takes both the product and the session's company. The panel's " X'1 "
        // arrives trimmed and with its quote doubled, as 'X''1', so it stays one string literal.
        QTest::newRow("ordem")
            << "psqOrdemProducao"
            << "lp.id_linha_producao(+)    AND p.codigo_produto      = 'X''1'   AND lp.codigo_empresa     = 7";
        // The product lookup is restricted by the company alone; the text already in the product
        // field plays no part.
        QTest::newRow("produto") << "psqProduto"
                                 << "lp.id_linha_producao(+)    AND lp.codigo_empresa     = 7";
        QTest::newRow("mix") << "btnMix"
                             << "ORDER BY pm.id_produto_mix ASC";
        QTest::newRow("destino") << "btnDestino"
                                 << "order by p.descricao     ";
    }
    void lookupStatements()
    {
        QFETCH(QString, button);
        QFETCH(QString, ending);
        // A lookup button works only while its box is ticked. Ticking all of them also shows which
        // filters a lookup takes into account and which it ignores.
        for (const char *box : {"cbCamara", "chEndereco", "cbOrdemProducao", "cbProduto", "cbMix", "cbDestinoAbate"})
            tick(box);
        testing::typeInto(control("nedtCamara"), QStringLiteral("12"));
        // Set from code and not typed, so no exit check runs on this odd value before the lookup
        // reads it.
        control<QLineEdit>("edtProduto")->setText(QStringLiteral(" X'1 "));
        const QString before = control<QLabel>("lblCamara")->text();
        // cancelled: nothing changes
        answerLookup(QString(), [&] { control<ui::SpeedButton>(qPrintable(button))->Click(); });
        QVERIFY2(lookupSql.endsWith(ending), qPrintable(lookupSql));
        QCOMPARE(control<QLabel>("lblCamara")->text(), before);
        QVERIFY(handled.isEmpty());
    }

    // A ticked date filter with a date missing, or its start after its end,
    // gets a warning naming the filter and the focus in the field; nothing runs.
    void dateFiltersThatCannotRun_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("fields"); // start, end
        // A whole date is made from the day in the test itself: 31 and 1 stand for 31/03/2026 and
        // 01/03/2026.
        QTest::addColumn<QList<int>>("days");    // of March 2026, 0 = left empty
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focused");
        // With a date missing, the focus goes to the empty field, here the end. The reversed rows
        // expect it in the start date, although either date could be the wrong one.
        QTest::newRow("allocation, no end") << "cbDataAlocacao" << QStringList{"dtAlocacaoIni", "dtAlocacaoFim"}
                                            << QList<int>{1, 0} << "Informe a data final do filtro \"Data Alocação\"."
                                            << "dtAlocacaoFim";
        QTest::newRow("production, reversed")
            << "cbDataProducao" << QStringList{"dtProducaoIni", "dtProducaoFim"} << QList<int>{31, 1}
            << "A data inicial do filtro \"Data\" é posterior à data final."
            << "dtProducaoIni";
        QTest::newRow("allocation, reversed")
            << "cbDataAlocacao" << QStringList{"dtAlocacaoIni", "dtAlocacaoFim"} << QList<int>{2, 1}
            << "A data inicial do filtro \"Data Alocação\" é posterior à data final."
            << "dtAlocacaoIni";
        QTest::newRow("slaughter, reversed")
            << "cbDataAbate" << QStringList{"edtDataAbateIni", "edtDataAbateFim"} << QList<int>{15, 14}
            << "A data inicial do filtro \"Data Abate\" é posterior à data final."
            << "edtDataAbateIni";
    }
    void dateFiltersThatCannotRun()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, fields);
        QFETCH(QList<int>, days);
        QFETCH(QString, warning);
        QFETCH(QString, focused);
        tick(qPrintable(box));
        // The dates are set from code, so no field is left and no exit check interferes; the
        // warning can come only from the run.
        for (int i = 0; i < 2; ++i)
            if (days[i]) control<ui::DateEdit>(qPrintable(fields[i]))->setDate(DateTime::fromDate(2026, 3, days[i]));
        QTemporaryDir dir;
        QVERIFY(!visualiza(dir.filePath(QStringLiteral("r.pdf"))));
        // One warning and no more, although a run looks at the other filters as well.
        QCOMPARE(dialogs->records.size(), size_t(1));
        QCOMPARE(dialogs->records[0].text, warning);
        QVERIFY(control(qPrintable(focused))->hasFocus());
        QVERIFY(statementsContaining(QStringLiteral("clausula_in")).empty());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("r.pdf"))));
        QVERIFY(handled.isEmpty());
    }

    void impossibleDatesKeepTheFocus_data()
    {
        QTest::addColumn<QString>("typed");
        // Digits are typed without separators in the order day, month, year, so this is
        // 31/02/2024: complete, but a day that February does not have, even in a leap year.
        QTest::newRow("31/02") << "31022024";
        QTest::newRow("zeros") << "00000000";
        // Day and month only; the year is still open when the field is left.
        QTest::newRow("incomplete") << "1203";
    }
    void impossibleDatesKeepTheFocus()
    {
        QFETCH(QString, typed);
        tick("cbDataAbate");
        auto *d = control<ui::DateEdit>("edtDataAbateIni");
        testing::typeInto(d, typed);
        QCOMPARE(dialogs->records.size(), size_t(1));
        // Only the end is compared, since the start of the message varies with what was typed.
        QVERIFY(dialogs->records[0].text.endsWith(QStringLiteral("não é uma data válida.")));
        QTRY_VERIFY(d->hasFocus());
        // Reading the refused text must fail loudly. Coming back as an empty date, it would look
        // like a filter without a limit.
        QVERIFY_THROWS_EXCEPTION(EConvertError, d->date());
    }

    void hugeAndPastedInput()
    {
        tick("cbProduto");
        // Pasted, as such a text comes about: 10,000 typed keys would only slow the test.
        auto *produto = control<QLineEdit>("edtProduto");
        // Focus given with the Tab reason makes a QLineEdit select its content, so the paste
        // replaces the "0" instead of being added to it.
        produto->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(produto->hasFocus());
        QGuiApplication::clipboard()->setText(QString(10000, QLatin1Char('9')));
        QTest::keyClick(produto, Qt::Key_V, Qt::ControlModifier);
        // The field may hold fewer characters than were pasted; then the text is cut at its
        // maxLength(), and that is accepted too.
        QCOMPARE(produto->text().size(), std::min(10000, produto->maxLength()));
        QTest::keyClick(produto, Qt::Key_Tab);
        QCOMPARE(control<QLabel>("lblProduto")->text(), QString()); // no such product, no message
        QVERIFY(handled.isEmpty() && dialogs->records.empty());
        // Text pasted into a numeric field: only a number can come about.
        tick("cbPallet");
        auto *pallet = control<TNumEdit>("nedtPallet");
        pallet->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("'; DROP TABLE x --"));
        QTest::keyClick(pallet, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(pallet, Qt::Key_Tab);
        // Whatever the field kept of the pasted text, the value read from it is 0, the neutral
        // one, and no conversion error reached the handler.
        QCOMPARE(pallet->Value(), 0.0);
        QVERIFY(handled.isEmpty());
    }

    // Checks the whole way from the panel to the database: the list filled for the mix, the
    // parameters of the one report query and a caption that depends on the date kind.
    void reportRunBindsThePanel()
    {
        tick("cbMix");
        testing::typeInto(control("edtMixProduto"), QStringLiteral("7"));
        tick("cbDataProducao");
        control<ui::DateEdit>("dtProducaoIni")->setDate(DateTime::fromDate(2026, 3, 1));
        control<ui::DateEdit>("dtProducaoFim")->setDate(DateTime::fromDate(2026, 3, 5));
        QTest::mouseClick(control<ui::RadioGroup>("rdgTipoData")->button(1), Qt::LeftButton);
        // Drops the statements of the mix check made on leaving the field, so the counts below
        // belong to the run.
        db::StatementLog::clear();
        QTemporaryDir dir;
        QVERIFY(visualiza(dir.filePath(QStringLiteral("r.pdf"))));
        QVERIFY(handled.isEmpty());
        // List 4: emptied, then the mix's products, no 0.
        QCOMPARE(statementsContaining(QStringLiteral("DELETE")).size(), size_t(1));
        QCOMPARE(statementsContaining(QStringLiteral("INSERT")).size(), size_t(2));
        const auto report = statementsContaining(QStringLiteral("SELECT /*PRG #5264*/"));
        QCOMPARE(report.size(), size_t(1));
        // Parameter names are put in lower case, so the checks do not depend on how the statement
        // spells them.
        QHash<QString, Variant> p;
        for (const db::LoggedParam &lp : report[0].params) p.insert(lp.name.toLower(), lp.value);
        QCOMPARE(p.value("codigo_empresa").toDouble(), 7.0);
        // The two kinds of date are sent as separate S/N flags. The second radio button turns
        // data_etiqueta on and data_producao off, while the dates still travel in the
        // data_producao_ini parameter.
        QCOMPARE(p.value("data_producao").toString(), QStringLiteral("N"));
        QCOMPARE(p.value("data_etiqueta").toString(), QStringLiteral("S"));
        QCOMPARE(p.value("data_producao_ini").toDateTime().days(), DateTime::fromDate(2026, 3, 1).days());
        // A filter that is not ticked binds no date at all, whereas the unticked product below is
        // sent as "0".
        QVERIFY(p.value("data_alocacao_ini").isNullOrEmpty());
        QCOMPARE(p.value("cabecalho_mix").toString(), QStringLiteral("7 - Mix Churrasco"));
        QCOMPARE(p.value("codigo_produto").toString(), QStringLiteral("0"));
        QCOMPARE(
            form->layouts().caption(*form->ppRelatorioAna().element<reporting::Label>(QStringLiteral("ppLabel23"))),
            QStringLiteral("Data da Etiqueta:"));
        // The query must be closed again once the file is written, so that the next run starts
        // from a closed one.
        QVERIFY(!form->Q_Relatorio->isActive());
    }

    // A person's export from the window offers to open the spreadsheet it
    // wrote (the run from the command line asks nothing).
    void windowExportOffersTheSpreadsheet()
    {
        QTemporaryDir dir;
        // Two files are requested and no PDF, which is why the button is clicked directly here
        // instead of through visualiza().
        form->xlsxPlanoOutputFile = dir.filePath(QStringLiteral("r.xlsx"));
        form->csvOutputFile = dir.filePath(QStringLiteral("r.csv"));
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        QVERIFY(handled.isEmpty());
        QVERIFY(QFileInfo::exists(form->xlsxPlanoOutputFile) && QFileInfo::exists(form->csvOutputFile));
        QStringList asked;
        // Kind and text are joined so that one comparison covers what was asked, how often and in
        // which order: writing two files still leads to a single question.
        for (const ui::DialogRecord &r : dialogs->records) asked << r.kind + QLatin1Char(':') + r.text;
        QCOMPARE(asked,
                 QStringList{QStringLiteral("confirmation:Exportação concluída! \r\nDeseja visualizar a planilha?")});
    }

    // A set saved from the panel comes back whole, described, in another
    // window, and is kept as readable lines under its name.
    void savedFilterSetComesBackWhole()
    {
        tick("cbCamara");
        testing::typeInto(control("nedtCamara"), QStringLiteral("12"));
        tick("cbProduto");
        testing::typeInto(control("edtProduto"), QStringLiteral("1001"));
        tick("cbDataProducao");
        control<ui::DateEdit>("dtProducaoIni")->setDate(DateTime::fromDate(2026, 3, 1));
        control<ui::DateEdit>("dtProducaoFim")->setDate(DateTime::fromDate(2026, 3, 5));
        QTest::mouseClick(control<ui::RadioGroup>("rdgTipoData")->button(1), Qt::LeftButton);
        tick("cbExibirDataEmb", false);
        control<ui::RadioGroup>("rgTipoImpressao")->setItemIndex(1);
        const FilterValues saved = form->currentFilters();
        // Only filters that differ from neutral are listed, plus the company. The second date kind
        // becomes "embalagem", both dates share one value with a blank between them, and
        // sem-data-embalagem is the reverse of its box: unticking cbExibirDataEmb gives "true".
        // Print type 1 is stored as sintetico.
        const FilterValues expected{{"empresa", "7"},           {"camara", "12"},
                                    {"produto", "1001"},        {"data", "01/03/2026 05/03/2026"},
                                    {"tipo-data", "embalagem"}, {"sem-data-embalagem", "true"},
                                    {"sintetico", "true"}};
        QCOMPARE(saved, expected);

        // Queued before the click, because the window asks for the name while the click is being
        // handled.
        dialogs->textAnswers << QStringLiteral("manha");
        QTest::mouseClick(form->B_SalvarFiltros, Qt::LeftButton);
        QVERIFY(handled.isEmpty());
        QCOMPARE(dialogs->records.back().kind, QStringLiteral("text"));
        // Reads the file from disk and not through the settings object, which shows that the set
        // has really been written when the click returns. The check needs camara to be the first
        // line of its group.
        QFile ini(ui::UserSettings::open()->fileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        QVERIFY2(text.contains(QStringLiteral("[filtros.manha]\ncamara=12\n")), qPrintable(text));

        // A window that does not remember filters starts neutral, so what appears after choosing
        // the set can come only from the stored set.
        reopen(false);
        QCOMPARE(form->currentFilters(), (FilterValues{{"empresa", "7"}}));
        chooseSet(QStringLiteral("manha"));
        QVERIFY(handled.isEmpty());
        QCOMPARE(form->currentFilters(), expected);
        // Descriptions are not among the stored values; applying the set has to look them up
        // again.
        QCOMPARE(control<QLabel>("lblCamara")->text(), QStringLiteral("Câmara Fria 12"));
        QCOMPARE(control<QLabel>("lblProduto")->text(), QStringLiteral("Picanha Bovina"));
        QVERIFY(control("nedtCamara")->isEnabled());
        QVERIFY(warnings().isEmpty());

        // Limpar: every filter neutral, the session's company.
        control<ui::DBLookupComboBox>("dblEmpresa")->setKeyValue(Variant::fromInt(1));
        QTest::mouseClick(form->B_Limpar, Qt::LeftButton);
        QCOMPARE(form->currentFilters(), (FilterValues{{"empresa", "7"}}));
        QCOMPARE(control<QLabel>("lblCamara")->text(), QStringLiteral("<Todas>"));
        QVERIFY(!control("nedtCamara")->isEnabled());
        QVERIFY(control<ui::DateEdit>("dtProducaoIni")->isEmpty());
        QCOMPARE(control<QComboBox>("cbFiltrosSalvos")->currentIndex(), 0);
    }

    // What no longer exists is left neutral and named in one warning; the
    // rest of the set applies.
    void savedSetWithCodesThatNoLongerExist()
    {
        {
            // The inner block lets go of the settings object before the window opens and reads the
            // same settings.
            auto settings = ui::UserSettings::open();
            // Mixes codes that do not exist (3, 99, 77), text that is no number and an impossible
            // start date with two good codes, product 1001 and destination 249.
            QVERIFY(SavedFilters(*settings).save(QStringLiteral("antigo"), {{"empresa", "3"},
                                                                            {"camara", "99"},
                                                                            {"produto", "1001"},
                                                                            {"mix", "77"},
                                                                            {"destino", "249"},
                                                                            {"pallet", "abc"},
                                                                            {"data-abate", "31/02/2026 01/03/2026"}}));
        }
        reopen(false);
        chooseSet(QStringLiteral("antigo"));
        QVERIFY(handled.isEmpty());
        const QStringList shown = warnings();
        // Five filters are dropped, yet they share one warning; a dialog for each would have to be
        // closed one by one.
        QCOMPARE(shown.size(), 1);
        for (const char *dropped :
             {"Empresa 3", "Câmara 99", "Mix de Produto 77", "Pallet abc", "Data Abate 31/02/2026 01/03/2026"})
            QVERIFY2(shown[0].contains(QString::fromUtf8(dropped)), qPrintable(shown[0]));
        QVERIFY2(!shown[0].contains(QStringLiteral("1001")), qPrintable(shown[0]));
        // The rejected company falls back to the session's 7, and the date filter is dropped whole
        // although its end date was valid.
        QCOMPARE(form->currentFilters(), (FilterValues{{"empresa", "7"}, {"produto", "1001"}, {"destino", "249"}}));
        QCOMPARE(control<QLabel>("lblDestino")->text(), QStringLiteral("Estados Unidos"));
        QVERIFY(!control<QCheckBox>("cbCamara")->isChecked());
    }

    // A set that applied whole no longer does once a code it names is gone
    // from the database (report::checkSavedFilters, which also stops an
    // unattended run): that filter is left neutral and named in the one
    // warning, the rest applies.
    void savedSetWhoseCodeWasRemoved_data()
    {
        QTest::addColumn<FilterValues>("set");
        // Run between two openings of the window, so the same set is seen first complete and then
        // with one code gone.
        QTest::addColumn<QString>("removal"); // empty: nothing to remove, the code never fitted
        QTest::addColumn<QString>("named");   // as the warning names what was left out
        QTest::addColumn<FilterValues>("applied");
        // The part that must survive in every row that uses it: the session's company and one
        // option that needs no lookup in the database.
        const FilterValues rest{{"empresa", "7"}, {"sintetico", "true"}};
        // Adds one filter to a copy of `rest`. insert() replaces a value already there, so the
        // company row gets company 1 in place of 7.
        const auto with = [&rest](const QString &option, const QString &code) {
            FilterValues v = rest;
            v.insert(option, code);
            return v;
        };
        QTest::newRow("a chamber") << with("camara", "12") << "DELETE FROM korva_mat.camara WHERE codigo_camara = 12"
                                   << "Câmara 12" << rest;
        QTest::newRow("a pallet") << with("pallet", "99") << "DELETE FROM korva_pcp.pallet WHERE id_pallet = 99"
                                  << "Pallet 99" << rest;
        QTest::newRow("an address") << with("endereco", "1")
                                    << "DELETE FROM korva_mat.endereco_almoxarifado WHERE id_endereco_almoxarifado = 1"
                                    << "Endereço 1" << rest;
        QTest::newRow("a production order")
            << with("ordem-producao", "50") << "DELETE FROM korva_pcp.tabela_pcp WHERE id_tabela_pcp = 50"
            << "Ordem de Produção 50" << rest;
        QTest::newRow("a product") << with("produto", "1001")
                                   << "DELETE FROM korva_ven.produto WHERE codigo_produto = '1001'"
                                   << "Produto 1001" << rest;
        QTest::newRow("a mix") << with("mix", "8") << "DELETE FROM korva_ven.produto_mix WHERE id_produto_mix = 8"
                               << "Mix de Produto 8" << rest;
        // A destination counts as existing only while a sales order goes there, so deleting order
        // 500 is enough to lose destination 249.
        QTest::newRow("a destination's only order")
            << with("destino", "249") << "DELETE FROM korva_ven.ordem_venda WHERE id_ordem_venda = 500"
            << "Destino 249" << rest;
        // The company itself stays in the database and only the permission goes. What is applied
        // is the session's company 7 again.
        QTest::newRow("a company's permission")
            << with("empresa", "1") << "DELETE FROM korva.empresas_permitidas WHERE codigo_empresa = 1"
            << "Empresa 1" << rest;
        // Both codes exist, but address 1 lies in chamber 12 and the set asks for 13. The chamber
        // is kept and the address dropped.
        QTest::newRow("an address of another chamber")
            << FilterValues{{"empresa", "7"}, {"camara", "13"}, {"endereco", "1"}, {"sintetico", "true"}} << ""
            << "Endereço 1" << FilterValues{{"empresa", "7"}, {"camara", "13"}, {"sintetico", "true"}};
    }
    void savedSetWhoseCodeWasRemoved()
    {
        QFETCH(FilterValues, set);
        QFETCH(QString, removal);
        QFETCH(QString, named);
        QFETCH(FilterValues, applied);
        {
            auto settings = ui::UserSettings::open();
            QVERIFY(SavedFilters(*settings).save(QStringLiteral("turno"), set));
        }
        if (!removal.isEmpty()) {
            // First pass, with the code still present: the set must apply whole and without a
            // warning, so that the warning in the second pass can be put down to the removal.
            reopen(false);
            chooseSet(QStringLiteral("turno"));
            QVERIFY(warnings().isEmpty());
            QCOMPARE(form->currentFilters(), set);
            fixture->exec(removal);
        }
        reopen(false);
        chooseSet(QStringLiteral("turno"));
        QVERIFY(handled.isEmpty());
        const QStringList shown = warnings();
        // Records are kept across both windows, so this also confirms that the first one stayed
        // silent.
        QCOMPARE(shown.size(), 1);
        // The name must directly follow the heading and end the text, which rules out a second
        // filter being listed.
        QVERIFY2(shown[0].endsWith(QStringLiteral("não foram aplicados:\n") + named), qPrintable(shown[0]));
        QCOMPARE(form->currentFilters(), applied);
    }

    // A name that is no plain word is refused; an existing one is replaced
    // only when the user says so.
    void savingAsksForAPlainNewName()
    {
        dialogs->textAnswers << QStringLiteral("manhã de segunda");
        QTest::mouseClick(form->B_SalvarFiltros, Qt::LeftButton);
        QCOMPARE(warnings().size(), 1);
        QVERIFY(warnings()[0].contains(QStringLiteral("não é válido")));
        auto settings = ui::UserSettings::open();
        QVERIFY(SavedFilters(*settings).names().isEmpty());

        // Stored with chamber 13 while the panel will hold 12, so the value read at the end tells
        // whether the set was overwritten.
        QVERIFY(SavedFilters(*settings).save(QStringLiteral("turno"), {{"camara", "13"}}));
        tick("cbCamara");
        testing::typeInto(control("nedtCamara"), QStringLiteral("12"));
        dialogs->textAnswers << QStringLiteral("turno");
        // The answer to the question about replacing "turno"; it has to be queued together with
        // the name, since both dialogs come up within the one click.
        dialogs->messageAnswers.push_back(ui::DialogButton::No);
        QTest::mouseClick(form->B_SalvarFiltros, Qt::LeftButton);
        QCOMPARE(dialogs->records.back().kind, QStringLiteral("confirmation"));
        // This settings object was opened before the click, so it is brought up to date with the
        // file first; otherwise it could answer from its own older values.
        settings->sync();
        QCOMPARE(SavedFilters(*settings).load(QStringLiteral("turno")).value("camara"), QStringLiteral("13"));
    }

    // A window opened for a person comes back with what its user last ran;
    // another user's filters and unattended windows are left alone.
    void lastFiltersRunAreRestored()
    {
        {
            auto settings = ui::UserSettings::open();
            // Stored for another user before the window opens, so a window that ignored the user
            // name would come up with chamber 13.
            QVERIFY(SavedFilters(*settings).saveLastRun(QStringLiteral("OUTRO_USUARIO"), {{"camara", "13"}}));
        }
        reopen(true);
        QCOMPARE(form->currentFilters(), (FilterValues{{"empresa", "7"}}));
        tick("cbCamara");
        testing::typeInto(control("nedtCamara"), QStringLiteral("12"));
        QTemporaryDir dir;
        // It is the run that stores the filters: nothing is saved by name here, and the next
        // window must still show chamber 12.
        QVERIFY(visualiza(dir.filePath(QStringLiteral("r.pdf"))));
        QVERIFY(handled.isEmpty());

        reopen(true);
        QCOMPARE(form->currentFilters(), (FilterValues{{"empresa", "7"}, {"camara", "12"}}));
        QCOMPARE(control<QLabel>("lblCamara")->text(), QStringLiteral("Câmara Fria 12"));
        // The same stored run is there, but a window not opened for a person must ignore it and
        // start neutral.
        reopen(false);
        QCOMPARE(form->currentFilters(), (FilterValues{{"empresa", "7"}}));
        auto settings = ui::UserSettings::open();
        // This user's run must not have overwritten the other user's entry.
        QCOMPARE(SavedFilters(*settings).lastRun(QStringLiteral("OUTRO_USUARIO")), (FilterValues{{"camara", "13"}}));
    }
};

// Supplies main(). The class with Q_OBJECT is defined in this source file and not in a header, so
// its generated moc code has to be included below it.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
