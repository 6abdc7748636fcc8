// The error dialog and the accounting inconsistency listing, driven on the
// real windows over the embedded server on a temporary database.
#include "ErrorsFixture.h"
#include "ReadBack.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "db/StatementLog.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/DialogService.h"
#include "ui/GridFooter.h"
#include "ui/PopupMenu.h"
#include "ui/SpeedButton.h"
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

using namespace korva;
using errors::TF_Erro;
using errors::TF_ProcessarContabilizacaoInconsistencia;
using testing::ErrorsFixture;
using testing::sqlSent;
using testing::WindowScript;

namespace {

// Object name the listing window carries. It keys the window's script, appears in the record of
// shown windows, and is searched for among the top-level widgets to prove the window was released.
const QString kListing = QStringLiteral("F_ProcessarContabilizacaoInconsistencia");
// Compared character for character with the logged statements, so the two blanks after BEGIN and
// the capitals matter, here and in the constants below.
const QString kGrava = QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
const QString kZera = QStringLiteral("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                                     "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
// The raw message travels as the single bind value, so the logged text stays the same whichever
// error is translated.
const QString kTraducao = QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual");
const QString kInconsistencias = QStringLiteral(
    "select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n  from korva_fis.inconsistencia_contabilizacao i\n"
    "order by i.data,\n         i.especie\n ");
// An error of the on-line accounting: the marker after the Oracle number and other words.
const QString kCtb = QStringLiteral(
    "ORA-20001: Lançamento 15 rejeitado pela contabilização CTB_ONLINE: conta 3.1.01 sem centro de custo\n"
    "ORA-06512: at \"KORVA_FIS.PKG_CTB\", line 88");
// Separates the entries of sMensagemTecnica. A single entry may contain bare line feeds, so
// splitting on the pair keeps an Oracle text of several lines whole.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// Each test, and each data row, gets a new database, dialog and set of scripts from init().
// Translate() runs its windows modally, so a test registers a script under the window's name
// first; the script does its checks while the window is up and must also close it, or Translate()
// would not return. What a script sees is stored and compared afterwards.
class TestErrors : public QObject {
    Q_OBJECT

    std::unique_ptr<ErrorsFixture> fx;
    std::unique_ptr<TF_Erro> dlg;
    std::unique_ptr<WindowScript> windows;
    // Held here as well as by the dialog service, so that a test can read the recorded messages
    // after the call.
    std::shared_ptr<ui::ScriptedResponder> dialogs;
    // The error dialog as it stood on screen, each time it showed.
    QStringList memos, tecnicas;

    // The error dialog's script: note what it shows, run the test's own steps, press OK.
    void onDialog(std::function<void()> steps = {})
    {
        // Assigning to the same key replaces the script set by init(). The steps are captured by
        // value because the script runs long after this call has returned. Both texts are noted
        // before the steps run, so changes made by a step, such as a second error, do not show up
        // in memos or tecnicas.
        windows->scripts[QStringLiteral("F_Erro")] = [this, steps](QWidget *) {
            memos << dlg->Memo1->toPlainText();
            tecnicas << dlg->sMensagemTecnica;
            if (steps) steps();
            // A step may already have closed the dialog; OK is pressed only if it is still up.
            if (dlg->isVisible()) dlg->SpeedButton1->Click();
        };
    }

    void addRows()
    {
        // Inserted out of order on purpose of the sort check: the keys go in as 15, 9, 12, and
        // ordering by date and then kind gives 12 (Cheque, 4 March), 9 (Duplicata, 4 March), 15 (6
        // March). The long description therefore ends up in the last row.
        fx->addInconsistency(1, DateTime::fromDate(2024, 3, 6), 15, QStringLiteral("NF Entrada"),
                             QStringLiteral("000123"), testing::longDescription());
        fx->addInconsistency(7, DateTime::fromDate(2024, 3, 4), 9, QStringLiteral("Duplicata"), QStringLiteral("D-77"),
                             QStringLiteral("Conta contábil não cadastrada"));
        fx->addInconsistency(1, DateTime::fromDate(2024, 3, 4), 12, QStringLiteral("Cheque"), QStringLiteral("CH-5"),
                             QStringLiteral("Centro de custo inativo"));
        // Drops the inserts from the log, so the tests can compare the complete list of statements
        // that the code under test sends.
        db::StatementLog::clear();
    }

private slots:
    void init()
    {
        // The fixture comes first because the dialog works on its database.
        fx = std::make_unique<ErrorsFixture>();
        dlg = std::make_unique<TF_Erro>();
        windows = std::make_unique<WindowScript>();
        dialogs = std::make_shared<ui::ScriptedResponder>();
        ui::DialogService::instance().setResponder(dialogs);
        memos.clear();
        tecnicas.clear();
        // A default script that only notes the texts and presses OK, so a test without steps of
        // its own still ends.
        onDialog();
        // Logging starts after the fixture is built, which keeps its set-up statements out of the
        // comparisons.
        db::StatementLog::setEnabled(true);
        db::StatementLog::clear();
    }

    void cleanup()
    {
        // Qt Test runs this after a failed test too, so global state is put back here and not at
        // the end of each test.
        db::StatementLog::setEnabled(false);
        // The handler that some tests install calls dlg, so it has to go before the dialog is
        // destroyed.
        ui::Application::instance().setOnException({});
        ui::DialogService::instance().setResponder(nullptr);
        // The scripts refer to dlg and go before it; the fixture with the database goes last.
        windows.reset();
        dlg.reset();
        fx.reset();
    }

    void dialogAsDefined();
    void ordinaryErrorIsTranslated_data();
    void ordinaryErrorIsTranslated();
    void technicalInformationOnTheClipboard_data();
    void technicalInformationOnTheClipboard();
    void enterOrOkClosesTheDialog_data();
    void enterOrOkClosesTheDialog();
    void accountingErrorShowsTheListing();
    void emptyListingIsNeverShown();
    void failuresShowTheRawText_data();
    void failuresShowTheRawText();
    void errorWhileTheDialogShows();
    void errorInsideTheListing();
    void listingHeaderAndPrintedReport_data();
    void listingHeaderAndPrintedReport();
    void unattendedRunsDoNotWait();
};

void TestErrors::dialogAsDefined()
{
    // Pins the fixed layout: sizes and positions in pixels, captions, and the menu attached to the
    // memo. The background picture is one pixel taller than the window, 209 against 208.
    QVERIFY(dlg->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Mensagem"));
    QCOMPARE(dlg->size(), QSize(479, 208));
    QCOMPARE(dlg->Image1->pixmap().size(), QSize(479, 209));
    QCOMPARE(dlg->Image2->pixmap().size(), QSize(48, 49));
    QCOMPARE(dlg->Image2->geometry(), QRect(164, 14, 53, 57));
    QCOMPARE(dlg->Memo1->geometry(), QRect(159, 71, 305, 90));
    QVERIFY(dlg->Memo1->isReadOnly());
    QCOMPARE(dlg->SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    QCOMPARE(dlg->SpeedButton1->text(), QStringLiteral("&OK"));
    QCOMPARE(ui::popupMenuOf(dlg->Memo1), dlg->PopupMenu1);
    QCOMPARE(dlg->Copiarinformaestcnicas1->caption(), QStringLiteral("Copiar informações técnicas"));
    QCOMPARE(dlg->Fechar1->caption(), QStringLiteral("Fechar"));
    // The shortcut covers the main Enter key only; the keypad key has a different key code and
    // gets its own row in enterOrOkClosesTheDialog.
    QCOMPARE(dlg->Fechar1->shortCut(), QKeySequence(Qt::Key_Return));
}

void TestErrors::ordinaryErrorIsTranslated_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("memo");
    QTest::newRow("Oracle error") << "ORA-01722: invalid number"
                                  << "Número inválido.";
    // An application error loses both the number in front and the call stack behind, leaving only
    // the sentence meant for the user.
    QTest::newRow("application error") << "ORA-20005: Pallet 123 já expedido.\nORA-06512: at line 3"
                                       << "Pallet 123 já expedido.";
    // The accounting marker is matched by case: in lower case the error takes the ordinary path
    // and is translated like any other.
    QTest::newRow("marker in lower case") << "ORA-20001: ctb_online: conta sem saldo\nORA-06512: at line 1"
                                          << "ctb_online: conta sem saldo";
    // A CR LF pair, a lone CR and a lone LF each count as one break, so the memo has four lines
    // and no blank ones between them.
    QTest::newRow("line breaks") << "Falha na gravação\r\nverifique o pallet\rterceira linha\nquarta"
                                 << "Falha na gravação\nverifique o pallet\nterceira linha\nquarta";
    // Nothing follows the number, so the translation is null. The memo stays empty and does not
    // fall back to the raw text.
    QTest::newRow("null translation") << "ORA-20001: "
                                      << "";
}

void TestErrors::ordinaryErrorIsTranslated()
{
    QFETCH(QString, raw);
    QFETCH(QString, memo);
    // Returns only after the script has pressed OK, so everything below looks at the finished run.
    dlg->Translate(EDatabaseError(raw));
    QCOMPARE(windows->shown, QStringList{QStringLiteral("F_Erro")});
    QCOMPARE(memos, QStringList{memo});
    QCOMPARE(tecnicas, QStringList{raw});
    // One statement exactly: an ordinary error must not touch the accounting package. It also
    // guarantees that entries[0] exists below.
    QCOMPARE(sqlSent(), QStringList{kTraducao});
    const auto entries = db::StatementLog::entries();
    QCOMPARE(entries[0].params.size(), std::size_t(1));
    // The whole raw text is bound, stack lines and line breaks included; the shortening is left to
    // the database function.
    QCOMPARE(entries[0].params[0].value.toString(), raw);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->modalResult(), int(ui::mrOk));
}

void TestErrors::technicalInformationOnTheClipboard_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("one line")
        << "ORA-00942: table or view does not exist"
        << "****** Mensagem Exibida ******\r\nTabela ou visão inexistente no banco de dados.\r\n\r\n"
           "****** Mensagem Técnica ******\r\nORA-00942: table or view does not exist\r\n";
    // Bare line feeds in the raw message become CR LF on the clipboard, and the stack line dropped
    // from the displayed part is kept in the technical one.
    QTest::newRow("several lines")
        << "ORA-20003: Estoque negativo\nsaldo -4\nORA-06512: at \"KORVA_PCP.PKG_ESTOQUE\", line 12"
        << "****** Mensagem Exibida ******\r\nEstoque negativo\r\n\r\n"
           "****** Mensagem Técnica ******\r\nORA-20003: Estoque negativo\r\nsaldo -4\r\n"
           "ORA-06512: at \"KORVA_PCP.PKG_ESTOQUE\", line 12\r\n";
    QTest::newRow("translated into several lines")
        << "Pallet bloqueado\r\npela expedição"
        << "****** Mensagem Exibida ******\r\nPallet bloqueado\r\npela expedição\r\n\r\n"
           "****** Mensagem Técnica ******\r\nPallet bloqueado\r\npela expedição\r\n";
    // An empty message adds no line of its own: the heading is followed directly by the blank
    // separator line, giving two line breaks where a one-line message has three around its text.
    QTest::newRow("empty translation")
        << "ORA-20001: "
        << "****** Mensagem Exibida ******\r\n\r\n****** Mensagem Técnica ******\r\nORA-20001: \r\n";
}

void TestErrors::technicalInformationOnTheClipboard()
{
    QFETCH(QString, raw);
    QFETCH(QString, clipboard);
    // Text left by an earlier row must not be able to satisfy the comparison.
    QApplication::clipboard()->clear();
    // The menu item is triggered while the dialog is on screen, before the script presses OK.
    onDialog([this] { dlg->Copiarinformaestcnicas1->trigger(); });
    dlg->Translate(EDatabaseError(raw));
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QVERIFY(QApplication::clipboard()->mimeData()->hasText());
}

void TestErrors::enterOrOkClosesTheDialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("keypad Enter") << "keypad";
    QTest::newRow("OK clicked") << "ok";
}

void TestErrors::enterOrOkClosesTheDialog()
{
    QFETCH(QString, how);
    bool leftOpen = false;
    QWidget *focused = nullptr;
    // Takes the place of the default script, which would press OK itself and hide a key that does
    // nothing.
    windows->scripts[QStringLiteral("F_Erro")] = [&](QWidget *w) {
        // Key events need a focused widget, and there is one only once the window is active.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        focused = QApplication::focusWidget();
        if (how == u"enter") QTest::keyClick(focused, Qt::Key_Return);
        else if (how == u"keypad") QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
        else QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
        // Still on screen once the key or click is handled: a failure, not a hang.
        QMetaObject::invokeMethod(
            w,
            [&, w] {
                // Queued, so it runs when the event loop gets control again, after the key or
                // click has been dealt with. A closed dialog needs nothing more.
                if (!w->isVisible()) return;
                leftOpen = true;
                // Ends the modal loop with a result other than mrOk, so a dialog that ignored the
                // input also fails the check on modalResult.
                dlg->done(ui::mrCancel);
            },
            Qt::QueuedConnection);
    };
    dlg->Translate(EDatabaseError(QStringLiteral("ORA-01722: invalid number")));
    // The focus starts in the read-only memo, so the key presses prove that the memo does not
    // swallow Enter.
    QCOMPARE(focused, static_cast<QWidget *>(dlg->Memo1));
    QVERIFY(!leftOpen);
    QCOMPARE(dlg->modalResult(), int(ui::mrOk));
}

void TestErrors::accountingErrorShowsTheListing()
{
    addRows();
    // Filled in while the listing is open, because the window has been destroyed by the time the
    // comparisons run.
    struct Seen {
        bool modal = false;
        QString caption, footer;
        QStringList titles, keys;
        QList<int> widths;
        QString cutDescription;
        Qt::Alignment titleAlignment;
        bool owned = false;
    } seen;
    windows->scripts[kListing] = [&](QWidget *w) {
        auto *listing = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        QVERIFY(listing);
        seen.modal = listing->isModal();
        seen.caption = listing->windowTitle();
        ui::DBGrid *grid = listing->cxGrid1;
        QAbstractItemModel *m = grid->model();
        // Walks the grid's columns in display order; each field's index gives its column in the
        // model, which need not be the same number.
        for (int i = 0; i < grid->fieldCount(); ++i) {
            const ui::GridColumn c = grid->column(i);
            seen.titles << m->headerData(c.field->index(), Qt::Horizontal).toString();
            if (i < 5) seen.widths << grid->columnWidth(c.field->index());
        }
        const int chave = listing->Q_Inconsistencia->fieldByName(QStringLiteral("CHAVE")).index();
        const int descricao = listing->Q_Inconsistencia->fieldByName(QStringLiteral("DESCRICAO")).index();
        for (int r = 0; r < m->rowCount(); ++r) seen.keys << m->data(m->index(r, chave)).toString();
        // Row 2 is the entry of 6 March, the one with the long description; the query cuts it with
        // substr to 250 characters.
        seen.cutDescription = m->data(m->index(2, descricao)).toString();
        seen.footer = grid->footer()->text(QStringLiteral("CODIGO_EMPRESA"));
        seen.titleAlignment = grid->horizontalHeader()->defaultAlignment();
        // Looks for the listing among the application's components, which shows who owns it while
        // it is open.
        for (QObject *o : ui::Application::instance().components()) seen.owned = seen.owned || o == listing;
        // Leaves through the window's own exit button; the clean-up statement is sent after that.
        listing->B_Sair->Click();
    };
    dlg->Translate(EDatabaseError(kCtb));

    QCOMPARE(windows->shown, QStringList{kListing}); // the error dialog does not appear
    QVERIFY(seen.modal);
    QVERIFY(seen.owned);
    QCOMPARE(seen.caption, QStringLiteral("Inconsistências Contábeis"));
    QCOMPARE(seen.titles, QStringList({"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    QCOMPARE(seen.widths, QList<int>({76, 74, 69, 126, 146}));
    QCOMPARE(seen.titleAlignment, Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(seen.keys, QStringList({"12", "9", "15"})); // by date, then kind
    QCOMPARE(seen.cutDescription, testing::longDescription().left(250));
    QCOMPARE(seen.footer, QStringLiteral("Total:3"));
    // The full sequence: fill the table, open the query as the listing is created, read company
    // and name, read the server date twice, reopen the query, and clean up last.
    QCOMPARE(
        sqlSent(),
        QStringList({kGrava, kInconsistencias, QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"),
                     QStringLiteral("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
                     QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"),
                     QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"), kInconsistencias, kZera}));
    // The block in kZera deletes the rows, so an inconsistency is listed once and then gone.
    QCOMPARE(fx->count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 0);
    for (QWidget *w : QApplication::topLevelWidgets()) QVERIFY(w->objectName() != kListing); // released
    QVERIFY(memos.isEmpty());
}

void TestErrors::emptyListingIsNeverShown()
{
    // No addRows() here, so the query finds nothing. The listing is created and its query run
    // twice, yet no window opens, and the clean-up is still sent.
    dlg->Translate(EDatabaseError(kCtb));
    QVERIFY(windows->shown.isEmpty());
    const QStringList sent = sqlSent();
    QCOMPARE(sent.first(), kGrava);
    QCOMPARE(sent.count(kInconsistencias), 2); // created (opened), then closed and reopened
    QCOMPARE(sent.last(), kZera);
    for (QWidget *w : QApplication::topLevelWidgets()) QVERIFY(w->objectName() != kListing);
}

void TestErrors::failuresShowTheRawText_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<int>("rowsLeft"); // -1: the table is gone
    // Each row breaks one thing. The expected failures are the texts added after the raw message
    // in the technical information, in the order in which they happen.
    const QString missingTable = QStringLiteral("ORA-00942: table or view does not exist");
    // %1 takes the procedure name, in capitals as Oracle reports it.
    const QString undeclared = QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier "
                                              "'KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.%1' must be declared");
    // The error is not an accounting one, so the three rows stay untouched.
    QTest::newRow("translation function dropped")
        << QStringList{"DROP PACKAGE korva.pkg_erro"} << "ORA-01722: invalid number"
        << QStringList{"ORA-00904: \"KORVA\".\"PKG_ERRO\".\"MENSAGEM_ERRO\": invalid identifier"} << 3;
    // "<detach>" is no SQL but a signal to the test to take the connection away. "<any>" accepts
    // whatever text the failure produces, and the rows cannot be counted afterwards.
    QTest::newRow("connection gone") << QStringList{"<detach>"} << "ORA-01722: invalid number" << QStringList{"<any>"}
                                     << -1;
    // Both calls fail, and both are reported. The clean-up block does not compile without the
    // package, so its DELETE does not run either and three rows remain.
    QTest::newRow("accounting package dropped")
        << QStringList{"DROP PACKAGE KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL"} << kCtb
        << QStringList{undeclared.arg("GRAVA_INCONSISTENCIA"), undeclared.arg("ZERA_INCONSISTENCIA")} << 3;
    // The failure comes between filling and clean-up; the count of 0 shows that the clean-up ran
    // all the same.
    QTest::newRow("company unreadable: clean-up still runs")
        << QStringList{"DROP TABLE korva_fis.empresa"} << kCtb << QStringList{missingTable} << 0;
    // The same text is expected twice: equal failures are listed one by one, not merged.
    QTest::newRow("inconsistency table missing") << QStringList{"DROP TABLE korva_fis.inconsistencia_contabilizacao"}
                                                 << kCtb << QStringList{missingTable, missingTable} << -1;
}

void TestErrors::failuresShowTheRawText()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, raw);
    QFETCH(QStringList, failures);
    QFETCH(int, rowsLeft);
    addRows();
    for (const QString &sql : setup) {
        if (sql == u"<detach>") fx->database().detachHandle();
        else fx->exec(sql);
    }
    // Translate() is itself the last handler of an error, so a failure inside it has to end up in
    // the dialog and not as a new exception.
    try {
        dlg->Translate(EDatabaseError(raw));
    } catch (...) {
        QFAIL("the handler raised");
    }
    QCOMPARE(windows->shown, QStringList{QStringLiteral("F_Erro")});
    // The memo shows the raw message with its number and stack lines, since no translation was
    // available. Carriage returns are removed because the memo's text has plain line feeds.
    QCOMPARE(memos, QStringList{QString(raw).replace(QLatin1Char('\r'), QString())});
    // value(0) gives an empty string when no dialog was noted, so the comparison fails instead of
    // reading past the list.
    const QStringList tecnica = tecnicas.value(0).split(kCrLf);
    QCOMPARE(tecnica.value(0), raw);
    if (failures == QStringList{QStringLiteral("<any>")}) {
        // Two entries: the raw message and one failure of unknown wording.
        QCOMPARE(tecnica.size(), 2);
        QVERIFY(!tecnica[1].isEmpty());
    } else {
        QCOMPARE(tecnica.mid(1), failures);
    }
    if (rowsLeft >= 0) QCOMPARE(fx->count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), rowsLeft);
    if (raw.contains(QLatin1String("CTB_ONLINE"))) QCOMPARE(sqlSent().count(kZera), 1); // always attempted
}

void TestErrors::errorWhileTheDialogShows()
{
    // Sends errors caught by ui::guarded back to the same dialog, so the second error enters
    // Translate() while the first call is still waiting.
    ui::Application::instance().setOnException([this](const std::exception &e) { dlg->Translate(e); });
    const QString second = QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified");
    onDialog([&] {
        ui::guarded([&] { throw EDatabaseError(second); });
        // Copied after the second error, so the clipboard must hold both technical texts.
        dlg->Copiarinformaestcnicas1->trigger();
    });
    dlg->Translate(EDatabaseError(QStringLiteral("ORA-01722: invalid number")));
    QCOMPARE(windows->shown, QStringList{QStringLiteral("F_Erro")}); // no second dialog on top
    QCOMPARE(memos, QStringList{QStringLiteral("Número inválido.")});
    // Read from the dialog itself, because tecnicas was filled before the second error arrived.
    QCOMPARE(dlg->sMensagemTecnica, QStringLiteral("ORA-01722: invalid number") + kCrLf + second);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("****** Mensagem Exibida ******\r\nNúmero inválido.\r\n\r\n"
                            "****** Mensagem Técnica ******\r\nORA-01722: invalid number\r\n")
                 + second + kCrLf);
    // Only the first error is translated; the second is added raw, without a query.
    QCOMPARE(sqlSent(), QStringList{kTraducao});
}

// An accounting error raised while the listing is on screen is shown by the
// error dialog over it; the accounting steps do not run a second time.
void TestErrors::errorInsideTheListing()
{
    addRows();
    ui::Application::instance().setOnException([this](const std::exception &e) { dlg->Translate(e); });
    // The error is raised inside the listing's modal loop, and the script then closes the listing
    // so that the outer Translate() can finish.
    windows->scripts[kListing] = [](QWidget *w) {
        ui::guarded([] { throw EDatabaseError(kCtb); });
        w->close();
    };
    dlg->Translate(EDatabaseError(kCtb));
    QCOMPARE(windows->shown, QStringList({kListing, QStringLiteral("F_Erro")}));
    // Translated like an ordinary error, number and stack line removed, although the text carries
    // the accounting marker.
    QCOMPARE(memos, QStringList{QStringLiteral(
                        "Lançamento 15 rejeitado pela contabilização CTB_ONLINE: conta 3.1.01 sem centro de custo")});
    QCOMPARE(sqlSent().count(kGrava), 1);
    QCOMPARE(sqlSent().count(kZera), 1);
    QCOMPARE(fx->count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 0);
}

void TestErrors::listingHeaderAndPrintedReport_data()
{
    QTest::addColumn<int>("company");
    QTest::addColumn<QString>("name");
    QTest::newRow("current company") << 7 << QStringLiteral("CARNES SãO JOãO"); // only a-z are upper-cased
    // Company 0 stands for no single company, so a fixed text takes the place of a name from the
    // table.
    QTest::newRow("company 0") << 0 << QStringLiteral("<Todas>");
}

void TestErrors::listingHeaderAndPrintedReport()
{
    QFETCH(int, company);
    QFETCH(QString, name);
    addRows();
    // Set before the listing is built, because the header texts are already filled in when the
    // constructor returns.
    fx->setCompany(company);
    TF_ProcessarContabilizacaoInconsistencia listing;
    windows->scripts[kListing] = [](QWidget *) {}; // stays on screen
    QCOMPARE(listing.sEmpresaContabil, name);
    // The rows are dated 4 and 6 March, so the period is not derived from them.
    QCOMPARE(listing.sPeriodoContabil, QStringLiteral("05/03/2024 a 05/03/2024"));

    QTemporaryDir tmp;
    auto printer = std::make_shared<testing::FilePrintResponder>();
    printer->file = tmp.filePath(QStringLiteral("inconsistencias.pdf"));
    // Replaces the responder from init() before the click; it answers the print request by sending
    // the report to the file.
    ui::DialogService::instance().setResponder(printer);
    QVERIFY(testing::activate(&listing));
    QTest::mouseClick(listing.B_Imprime, Qt::LeftButton);
    QCOMPARE(int(printer->records.size()), 1);
    QCOMPARE(printer->records[0].kind, QStringLiteral("print"));
    QCOMPARE(listing.pplbEmpresa->text, name);

    const QString text = testing::runReader(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-layout"), printer->file, QStringLiteral("-")});
    // Listed in reading order, since missingInOrder() looks for one text after another: header,
    // column titles, then the rows sorted by date and kind. The description is split into words
    // because a line may wrap at any blank.
    QStringList expected{"Relação Inconsistências Contabilização",
                         "Empresa:",
                         name,
                         "Período:",
                         "05/03/2024 a 05/03/2024",
                         "Empresa",
                         "Data",
                         "Chave",
                         "Espécie",
                         "Documento",
                         "Descrição",
                         "04/03/2024",
                         "12",
                         "Cheque",
                         "CH-5",
                         "Centro de custo inativo",
                         "Duplicata",
                         "D-77",
                         "Conta contábil não cadastrada",
                         "06/03/2024",
                         "15",
                         "NF Entrada",
                         "000123"};
    // The whole description, past the grid's 250 characters, over several lines.
    expected << testing::longDescription().split(QLatin1Char(' '));
    expected << QStringList{"Korva - Sistemas Corporativos - RB", "Emissão:", "Pag.:"};
    const QString missing = testing::missingInOrder(text, expected);
    // Prints the first gap together with the whole extracted text, so a failure can be understood
    // without opening the PDF.
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("missing in order: ") + missing + QStringLiteral("\n") + text));
    QVERIFY(!text.contains(testing::longDescription())); // wrapped, not one line
}

// Unattended: no window waits; the message goes to the dialog service, and an
// accounting error with inconsistencies reports its own text there.
void TestErrors::unattendedRunsDoNotWait()
{
    addRows();
    // Both kinds of error go through the same dialog object, one after the other, with no script
    // needed to close anything.
    dlg->setUnattended(true);
    dlg->Translate(EDatabaseError(QStringLiteral("ORA-01722: invalid number")));
    dlg->Translate(EDatabaseError(kCtb));
    QVERIFY(windows->shown.isEmpty());
    QStringList boxes;
    for (const ui::DialogRecord &r : dialogs->records) boxes << r.kind + QStringLiteral(": ") + r.text;
    // The ordinary error arrives translated, the accounting one in full, with its number and stack
    // line.
    QCOMPARE(boxes, QStringList({QStringLiteral("error: Número inválido."), QStringLiteral("error: ") + kCtb}));
    QCOMPARE(sqlSent().count(kZera), 1);
    QCOMPARE(fx->count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 0);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestErrors)
#include "tst_errors.moc"
