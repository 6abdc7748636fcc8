// The window platform's base: the handler guard, the dialog service, deferred
// unit initialisation and the language dispatcher with its translators.
#include "core/Exceptions.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/InitRegistry.h"
#include "ui/LanguageDispatcher.h"
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace korva;
using namespace korva::ui;

// Qt Test cases that drive the dialog service, the exception guard, the init registry and the
// language dispatcher through their public calls and compare the visible results. The dialog
// service and the application object are reached through instance(), so their state outlasts a
// single test. For that reason a fresh scripted responder is installed before each test and
// removed after it. Tests queue answers in that responder, run the code, then read back the
// dialogs it recorded. The language tests build their own dispatcher and make it current before
// they read any caption.
class TestUiBase : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedResponder> dialogs;

private slots:
    // Qt Test calls this before every test function and again before each data row, so the
    // recorded dialogs and queued answers start empty for each row.
    void init()
    {
        dialogs = std::make_shared<ScriptedResponder>();
        DialogService::instance().setResponder(dialogs);
        Application::instance().setOnException({});
    }
    void cleanup()
    {
        // The handler installed by guard() captures a local by reference, so it must not stay
        // registered once that test has returned.
        Application::instance().setOnException({});
        DialogService::instance().setResponder(nullptr);
    }

    void guard_data()
    {
        // A row with raise 2 and no handler expects the text in box and nothing in handled; with a
        // handler the two swap. At most one of the two columns is filled in a row.
        QTest::addColumn<int>("raise"); // 0 none, 1 EAbort, 2 database error, 3 std::exception
        QTest::addColumn<bool>("handler");
        QTest::addColumn<QString>("handled"); // what the handler saw
        QTest::addColumn<QString>("box");     // the plain error box's text
        QTest::newRow("no error") << 0 << true << ""
                                  << "";
        // The handler is installed here, yet it must see nothing: an abort bypasses the handler as
        // well as the error box.
        QTest::newRow("abort is silent") << 1 << true << ""
                                         << "";
        QTest::newRow("abort silent without handler") << 1 << false << ""
                                                      << "";
        QTest::newRow("to the handler") << 2 << true << "ORA-00942: table or view does not exist"
                                        << "";
        QTest::newRow("plain box before a handler") << 2 << false << ""
                                                    << "ORA-00942: table or view does not exist";
        QTest::newRow("any exception") << 3 << true << "boom"
                                       << "";
    }
    void guard()
    {
        QFETCH(int, raise);
        QFETCH(bool, handler);
        QFETCH(QString, handled);
        QFETCH(QString, box);
        QString seen;
        // Without a handler the empty one set by init() stays in place, which is the case that
        // leads to the plain error box.
        if (handler)
            Application::instance().setOnException(
                [&](const std::exception &e) { seen = QString::fromUtf8(e.what()); });
        const bool ok = guarded([&]() {
            if (raise == 1) throw EAbort();
            if (raise == 2) throw EDatabaseError(QStringLiteral("ORA-00942: table or view does not exist"), 942);
            if (raise == 3) throw std::runtime_error("boom");
        });
        // An abort is silent but still counts as not completed: raise 1 expects false, just as 2
        // and 3 do.
        QCOMPARE(ok, raise == 0);
        // An untouched seen is a null QString, which compares equal to the empty text in the rows.
        QCOMPARE(seen, handled);
        if (box.isEmpty()) {
            QVERIFY(dialogs->records.empty());
        } else {
            // The size is checked first because a failed QCOMPARE returns from the test, so
            // records[0] is never read from an empty list.
            QCOMPARE(dialogs->records.size(), std::size_t(1));
            QCOMPARE(dialogs->records[0].kind, QStringLiteral("error"));
            QCOMPARE(dialogs->records[0].text, box);
        }
    }

    void failingHandlerDoesNotEscape()
    {
        // The handler itself throws while dealing with "first". The guard must contain that second
        // exception too, still return false, and show the handler's own message in the one error
        // box.
        Application::instance().setOnException(
            [](const std::exception &) { throw std::runtime_error("handler failed"); });
        QVERIFY(!guarded([]() { throw std::runtime_error("first"); }));
        QCOMPARE(dialogs->records.size(), std::size_t(1));
        QCOMPARE(dialogs->records[0].text, QStringLiteral("handler failed"));
    }

    void scriptedAnswers()
    {
        // Only one answer is queued. The first confirm uses it up and returns false; the second
        // finds the queue empty and gets the default.
        dialogs->messageAnswers = {DialogButton::No};
        QVERIFY(!DialogService::instance().confirm(QStringLiteral("Continuar?")));
        QVERIFY(DialogService::instance().confirm(QStringLiteral("Continuar?"))); // default: Yes
        dialogs->saveAnswers = {QStringLiteral("relatorios/x.pdf")};
        QCOMPARE(DialogService::instance().saveFile(
                     {QStringLiteral("Salvar"), QStringLiteral("x.pdf"), QString(), QString()}),
                 QStringLiteral("relatorios/x.pdf"));
        // With no save answer left the result is an empty string, as when no file is chosen, and
        // the request is still recorded.
        QCOMPARE(DialogService::instance().saveFile({}), QString());
        // Two confirmations and two save requests make four records in call order, so index 2 is
        // the first save.
        QCOMPARE(dialogs->records.size(), std::size_t(4));
        QCOMPARE(dialogs->records[0].kind, QStringLiteral("confirmation"));
        QCOMPARE(dialogs->records[0].buttons, (std::vector<DialogButton>{DialogButton::Yes, DialogButton::No}));
        QCOMPARE(dialogs->records[2].kind, QStringLiteral("save"));
    }

    void initialisationOrder()
    {
        QStringList calls;
        InitRegistry registry;
        registry.add([&]() { calls << QStringLiteral("init a"); }, [&]() { calls << QStringLiteral("final a"); });
        registry.add([&]() { calls << QStringLiteral("init b"); }, [&]() { calls << QStringLiteral("final b"); });
        registry.runInitialization();
        registry.runInitialization(); // once only
        registry.runFinalization();
        registry.runFinalization();
        // Finalization runs in reverse order of registration, so b, added last, is torn down
        // before a. Four entries also prove that the repeated calls added nothing.
        QCOMPARE(calls, (QStringList{QStringLiteral("init a"), QStringLiteral("init b"), QStringLiteral("final b"),
                                     QStringLiteral("final a")}));
    }

    void translatorsFollowTheDispatcher()
    {
        LanguageDispatcher dispatcher;
        // The static caption functions take no dispatcher, so they follow whichever one is
        // current; the buttonCaption checks below depend on this call.
        dispatcher.makeCurrent();
        QWidget window;
        window.setObjectName(QStringLiteral("F_Janela"));
        auto *button = new QPushButton(QStringLiteral("&Sair"), &window);
        button->setObjectName(QStringLiteral("B_Sair"));
        auto *translator = new Translator(&window);
        // Entries are matched by object name, and the texts stand in language order: 1 Portuguese,
        // 2 Spanish, 3 English.
        translator->addProperty(QStringLiteral("F_Janela"), QStringLiteral("Caption"),
                                {QStringLiteral("Relatório"), QStringLiteral("Informe"), QStringLiteral("Report")});
        translator->addProperty(QStringLiteral("B_Sair"), QStringLiteral("Caption"),
                                {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("&Exit")});
        translator->addProperty(QStringLiteral("B_Sair"), QStringLiteral("Hint"),
                                {QStringLiteral("Fechar a tela"), QStringLiteral("Cerrar la pantalla"),
                                 QStringLiteral("Close the screen")});
        translator->addString(QStringLiteral("msg"),
                              {QStringLiteral("Aguarde"), QStringLiteral("Espere"), QStringLiteral("Wait")});
        translator->setDispatcher(&dispatcher);
        // The title was never set directly, so this shows that attaching the dispatcher applies
        // the active language at once, without waiting for a change.
        QCOMPARE(window.windowTitle(), QStringLiteral("Relatório"));
        dispatcher.setActiveLanguage(3);
        QCOMPARE(window.windowTitle(), QStringLiteral("Report"));
        QCOMPARE(button->text(), QStringLiteral("&Exit"));
        QCOMPARE(button->toolTip(), QStringLiteral("Close the screen"));
        QCOMPARE(translator->string(QStringLiteral("msg")), QStringLiteral("Wait"));
        QCOMPARE(DialogService::buttonCaption(DialogButton::Cancel), QStringLiteral("Cancel"));
        dispatcher.setActiveLanguage(2);
        QCOMPARE(button->text(), QStringLiteral("&Salir"));
        QCOMPARE(DialogService::buttonCaption(DialogButton::Yes), QStringLiteral("&Sí"));
        // An index outside the three languages falls back to 1 instead of keeping the previous 2,
        // and the widgets are retranslated to match.
        dispatcher.setActiveLanguage(9); // out of range
        QCOMPARE(dispatcher.activeLanguage(), 1);
        QCOMPARE(button->text(), QStringLiteral("&Sair"));
        QCOMPARE(DialogService::buttonCaption(DialogButton::No), QStringLiteral("&Não"));
    }

    // The standard message boxes and Qt's own dialogs speak the language the
    // current dispatcher selected.
    void standardDialogsSpeakTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("expected"); // warning caption, Yes, Retry, Qt's "Save As", Qt's "Print"
        QTest::newRow("Portuguese") << 1 << QStringList{"Aviso", "&Sim", "&Repetir", "Salvar como", "Imprimir"};
        QTest::newRow("Spanish") << 2 << QStringList{"Advertencia", "&Sí", "&Reintente", "Guardar como", "Imprimir"};
        QTest::newRow("English") << 3 << QStringList{"Warning", "&Yes", "&Retry", "Save As", "Print"};
    }
    void standardDialogsSpeakTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, expected);
        LanguageDispatcher dispatcher;
        dispatcher.makeCurrent();
        dispatcher.setActiveLanguage(language);
        // The order must match the columns of expected, since the lists are compared position by
        // position.
        const QStringList seen{
            LanguageDispatcher::standardCaption(MessageKind::Warning), DialogService::buttonCaption(DialogButton::Yes),
            DialogService::buttonCaption(DialogButton::Retry), QCoreApplication::translate("QFileDialog", "Save As"),
            QCoreApplication::translate("QPrintDialog", "Print")};
        QCOMPARE(seen, expected);
        // Qt's own print dialog, as the user meets it.
        QPrinter printer;
        // Built after the language is selected, so its title is taken from the translation already
        // in force. Portuguese and Spanish share "Imprimir", so the other entries tell those two
        // apart.
        QPrintDialog print(&printer);
        QCOMPARE(print.windowTitle(), expected.last());
        if (language == 1) {
            print.show();
            // The picture is written beside the test executable for viewing; the test does not
            // compare it with anything.
            print.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/print_dialog_pt.png"));
            print.hide();
        }
        dispatcher.setActiveLanguage(1);
    }
};

// Supplies a main() that creates the application object the widgets need. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestUiBase)
#include "tst_uibase.moc"
