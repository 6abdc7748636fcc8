// Errors of the report window's parts reach the library's error dialog: the
// library started and synchronised as a host does it, the lookups it opens,
// the handler DBSync installs.
#include "ErrorsFixture.h"
#include "TestSupport.h"
#include "core/Exceptions.h"
#include "errors/U_Erro.h"
#include "library/Library.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "report/U_RPalletProducao.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/DialogService.h"
#include "ui/SpeedButton.h"
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using testing::ErrorsFixture;
using testing::WindowScript;
namespace lib = korva::library;

namespace {

// The code comes first and is numeric. The lookup test depends on both: it picks "Código" by index
// 0 and provokes a number error on it.
const QString kCamaras = QStringLiteral(
    "SELECT /*PRG #5264*/ c.codigo_camara \"Código\", c.descricao \"Câmara\"   FROM korva_mat.camara c ");

} // namespace

// Each test gets a fresh database and a freshly started library. Errors then show up in three
// places the tests compare: the names of the windows shown, the texts collected from F_Erro, and
// the plain messages recorded by the responder.
class TestErrorPaths : public QObject {
    Q_OBJECT

    std::unique_ptr<ErrorsFixture> fx;
    std::unique_ptr<WindowScript> windows;
    // Shared with the dialog service, so the tests can read what it recorded.
    std::shared_ptr<ui::ScriptedResponder> dialogs;
    // One entry for each time F_Erro opened, in step with each other: the wording for the user and
    // the server's or program's own message.
    QStringList memos, tecnicas;

private slots:
    void init()
    {
        // No alias from the fixture: the library has to provide it when DBSync() takes over the
        // handle below.
        fx = std::make_unique<ErrorsFixture>(false);
        dialogs = std::make_shared<ui::ScriptedResponder>();
        // Set before the library starts, so a message during startup is recorded and does not wait
        // for a click.
        ui::DialogService::instance().setResponder(dialogs);
        lib::Startup();
        lib::DBSync(fx->handle());
        // Created after the start, so the list of shown windows begins with the test's own
        // actions.
        windows = std::make_unique<WindowScript>();
        memos.clear();
        tecnicas.clear();
        // The texts are read while the dialog is open; pressing SpeedButton1 then lets the
        // interrupted code go on.
        windows->scripts[QStringLiteral("F_Erro")] = [this](QWidget *) {
            memos << lib::F_Erro->Memo1->toPlainText();
            tecnicas << lib::F_Erro->sMensagemTecnica;
            lib::F_Erro->SpeedButton1->Click();
        };
    }

    void cleanup()
    {
        // The order matters: the library has to shut down while the connection it was given still
        // exists, so the fixture goes last.
        windows.reset();
        lib::LibExit();
        ui::DialogService::instance().setResponder(nullptr);
        fx.reset();
    }

    // A lookup whose statement fails as it opens is never shown; the error
    // reaches the dialog with the server's wording.
    void lookupThatCannotOpen()
    {
        // A value no chamber has. It must survive, because Open() throws before the assignment
        // takes place.
        Variant result = Variant::fromInt(-1);
        // guarded() returns false when an exception got out of the call and was passed to the
        // application's handler.
        QVERIFY(!ui::guarded([&] {
            result = lookup::F_PesquisaGlobal5->Open(
                QStringLiteral("SELECT c.codigo \"Código\" FROM korva_mat.camara_antiga c"), 1, 2, 1,
                lookup::pgWordSearch, QString());
        }));
        QCOMPARE(windows->shown, QStringList{QStringLiteral("F_Erro")});
        QCOMPARE(memos, QStringList{QStringLiteral("Tabela ou visão inexistente no banco de dados.")});
        QCOMPARE(tecnicas, QStringList{QStringLiteral("ORA-00942: table or view does not exist")});
        QCOMPARE(result.toDouble(), -1.0);
    }

    // A search the server cannot run shows the dialog over the lookup, which
    // stays usable: the next search finds the row.
    void lookupSearchThatFails()
    {
        bool stillOpen = false;
        int rowsAfterError = -1;
        // Runs inside the lookup's modal loop. The captured locals are still alive then, because
        // Open() returns only after the lookup has closed.
        windows->scripts[QStringLiteral("F_PesquisaGlobal5")] = [&](QWidget *) {
            auto *dlg = lookup::F_PesquisaGlobal5;
            dlg->ComboBox1->setCurrentIndex(0); // "Código", a number
            dlg->ComboBox2->setCurrentIndex(4); // "<"
            dlg->RadioIdentico->setChecked(true);
            // Comparing a numeric column with "abc" makes the server refuse the search.
            dlg->Word_Search->setText(QStringLiteral("abc"));
            QTest::mouseClick(dlg->B_Localiza, Qt::LeftButton);
            // The click comes back only when F_Erro has been shown and closed by its own script,
            // so this reads the state after the error.
            stillOpen = dlg->isVisible();
            rowsAfterError = dlg->DBGrid1->model()->rowCount();
            dlg->ComboBox2->setCurrentIndex(3); // "="
            dlg->Word_Search->setText(QStringLiteral("30"));
            // Exactly one chamber has the code 30, and Open() returns it without a further step in
            // the script.
            QTest::mouseClick(dlg->B_Localiza, Qt::LeftButton);
        };
        Variant result;
        // True this time: the error was dealt with inside the lookup's click and did not leave
        // Open().
        QVERIFY(ui::guarded(
            [&] { result = lookup::F_PesquisaGlobal5->Open(kCamaras, 1, 2, 1, lookup::pgWordSearch, QString()); }));
        QCOMPARE(windows->shown, QStringList({QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("F_Erro")}));
        QCOMPARE(memos, QStringList{QStringLiteral("Número inválido.")});
        QCOMPARE(tecnicas, QStringList{QStringLiteral("ORA-01722: invalid number")});
        QVERIFY(stillOpen);
        QCOMPARE(rowsAfterError, 0);
        // A wait cursor set for the failed search must have been taken back.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(result.toDouble(), 30.0);
    }

    // Any error that escapes a handler goes through the application's guard
    // to the dialog DBSync installed; an accounting error to the listing.
    void handlerErrorsReachTheDialog()
    {
        // Gives the listing a row for company 1, the session's current one.
        fx->addInconsistency(1, DateTime::fromDate(2024, 3, 4), 12, QStringLiteral("Cheque"), QStringLiteral("CH-5"),
                             QStringLiteral("Centro de custo inativo"));
        QVERIFY(!ui::guarded([] { throw EConvertError(QStringLiteral("'12a' is not a valid floating point value")); }));
        // The CTB_ONLINE text in the server's message is what leads to the listing instead of
        // F_Erro.
        QVERIFY(!ui::guarded([] { throw EDatabaseError(QStringLiteral("ORA-20001: CTB_ONLINE: conta sem saldo")); }));
        // EAbort ends an action silently: guarded() still reports false, but three errors make
        // just two windows.
        QVERIFY(!ui::guarded([] { throw EAbort(); }));
        // The listing has no script here, so WindowScript closes it as soon as it is up.
        QCOMPARE(windows->shown,
                 QStringList({QStringLiteral("F_Erro"), QStringLiteral("F_ProcessarContabilizacaoInconsistencia")}));
        QCOMPARE(memos, QStringList{QStringLiteral("'12a' is not a valid floating point value")});
        // The row added at the start is gone once the listing has been opened and closed.
        QCOMPARE(fx->count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 0);
        QVERIFY(dialogs->records.empty()); // no plain message box instead
    }

    // The report window's own errors reach the dialog: a server error behind a
    // code field's description, a mix code that is no number, a report query
    // the server refuses. A mix that does not exist is a plain warning.
    void reportWindowErrors_data()
    {
        // Setup is a statement run once the window is open, box the check box that enables the
        // field, and field the one typed into. An empty box means that the row runs the report
        // instead.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tecnica"); // empty: the error dialog does not appear
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("warning");
        const QString missing = QStringLiteral("ORA-00942: table or view does not exist");
        const QString missingWorded = QStringLiteral("Tabela ou visão inexistente no banco de dados.");
        QTest::newRow("description lookup fails") << "DROP TABLE korva_mat.camara"
                                                  << "cbCamara"
                                                  << "nedtCamara"
                                                  << "10" << missing << missingWorded << "";
        // No server is involved in this message, so the user's wording and the technical text are
        // the same.
        QTest::newRow("mix code no number") << ""
                                            << "cbMix"
                                            << "edtMixProduto"
                                            << "12a"
                                            << "'12a' is not a valid floating point value"
                                            << "'12a' is not a valid floating point value"
                                            << "";
        QTest::newRow("mix not found") << ""
                                       << "cbMix"
                                       << "edtMixProduto"
                                       << "99"
                                       << ""
                                       << ""
                                       << "Mix de Produto não encontrado ou não cadastrado no sistema!";
        QTest::newRow("report query fails") << "DROP TABLE korva_pcp.lote_entrada"
                                            << ""
                                            << ""
                                            << "" << missing << missingWorded << "";
    }

    void reportWindowErrors()
    {
        QFETCH(QString, setup);
        QFETCH(QString, box);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, tecnica);
        QFETCH(QString, memo);
        QFETCH(QString, warning);
        // An empty script replaces the default, which would close the report window at once.
        windows->scripts[QStringLiteral("F_RPalletProducao")] = [](QWidget *) {}; // stays open
        lib::Ex_F_RPalletProducao(false);
        report::TF_RPalletProducao *form = lib::F_RPalletProducao;
        QVERIFY(form);
        QVERIFY(testing::activate(form));
        // The table is dropped after the window has opened, so the action under test is the first
        // to miss it.
        if (!setup.isEmpty()) fx->exec(setup);
        QTemporaryDir tmp;
        const QString pdf = tmp.filePath(QStringLiteral("relatorio.pdf"));
        if (box.isEmpty()) {
            form->pdfOutputFile = pdf;
            QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
            // The query failed, so no report file may have been written.
            QVERIFY(!QFileInfo::exists(pdf));
        } else {
            auto *check = form->findChild<QCheckBox *>(box);
            // Clicks near the left edge, on the box itself: a check box ignores clicks beyond its
            // label, where the middle of a wide one can lie.
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
            QVERIFY(check->isChecked());
            auto *edit = form->findChild<QWidget *>(field);
            edit->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(edit->hasFocus());
            QTest::keyClicks(edit, text);
            // Leaving the field is what sets off the check of the code and with it the error.
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        // Also proves the opposite case: with no technical text expected, the error dialog must
        // not have opened at all.
        QCOMPARE(memos, tecnica.isEmpty() ? QStringList() : QStringList{memo});
        QCOMPARE(tecnicas, tecnica.isEmpty() ? QStringList() : QStringList{tecnica});
        QStringList warnings;
        // The kind is put in front of the text, so the right message in the wrong sort of box
        // fails as well.
        for (const ui::DialogRecord &r : dialogs->records) warnings << r.kind + QStringLiteral(": ") + r.text;
        QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{QStringLiteral("warning: ") + warning});
        QVERIFY(form->isVisible()); // the window stays usable
    }
};

QTEST_MAIN(TestErrorPaths)
#include "tst_error_paths.moc"
