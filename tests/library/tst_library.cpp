// The library's life cycle: start-up, DBSync, the report window's clock check,
// and release, on the embedded server.
#include "TestServer.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "db/Database.h"
#include "library/Library.h"
#include "report/U_RPalletProducao.h"
#include "session/U_Datamodule_Library.h"
#include "sqlite/OracleConnection.h"
#include "sqlite/ServerSettings.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/LanguageDispatcher.h"
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace korva;
using oracle::OracleConnection;
namespace lib = korva::library;

// Each test runs between init, which opens a fresh host connection and calls Startup, and cleanup,
// which calls LibExit and then undoes the clock settings. Tests that need a session publish rows
// first, then pass the host's connection to DBSync; report windows are opened only after that,
// because the clock check reads the server through the adopted connection.
class TestLibrary : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestServer> server; // the demo data on a file the host opens
    QString dbPath;
    // Stands in for the host program's own connection. The library receives it only as a raw
    // pointer, so the test decides how long it lives: it is opened in init and dropped in cleanup
    // after LibExit.
    std::unique_ptr<OracleConnection> host;
    std::shared_ptr<ui::ScriptedResponder> dialogs;
    // Counts the modal report windows that the closer timer has shut. Modeless windows are not
    // counted, and init sets it back to 0.
    int windowsShown = 0;
    QTimer closer;

    // Stores each pair under the prefix *BDE*, so LANGUAGE becomes *BDE*LANGUAGE, with n_value
    // numbering the rows 1, 2, 3 in list order. The numbering starts again at 1 on each call.
    void publish(const QList<QPair<QString, QString>> &rows)
    {
        int order = 0;
        for (const auto &[name, value] : rows)
            host->execute(
                QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:n, :v, :o)"),
                {{QStringLiteral("N"), Variant::fromString(QStringLiteral("*BDE*") + name)},
                 {QStringLiteral("V"), Variant::fromString(value)},
                 {QStringLiteral("O"), Variant::fromInt(++order)}});
    }

    // A positive offset puts the server ahead of the local clock, a negative one behind. The
    // setting goes through the host's handle, so host must be open.
    void setServerClockOffset(qint64 seconds)
    {
        oracle::ServerSettings::set(host->handle(), QStringLiteral("clock_offset_seconds"), QString::number(seconds));
    }

    // The cast to db::Connection has to come before the conversion to void*. A void* carries no
    // type, so the receiver can only cast it back to the type it was made from, and a base class
    // may sit at another address than the derived object.
    void *handle() { return static_cast<db::Connection *>(host.get()); }

private slots:
    void initTestCase()
    {
        server = std::make_unique<testing::TestServer>(
            testing::ServerSetup().onFile().withDemoData(100, 5).withoutDatabase());
        dbPath = server->path;
        // Closes each modal report window as soon as it is shown.
        closer.setInterval(20);
        // A modal report keeps the test's own code waiting until it closes, so the closing is done
        // from a timer event. The visibility test keeps a window that is already closed from being
        // counted again, and the modal test leaves modeless windows open for the tests that
        // inspect them.
        connect(&closer, &QTimer::timeout, this, [this]() {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == u"F_RPalletProducao" && w->isVisible() && w->isModal()) {
                    ++windowsShown;
                    w->close();
                }
            }
        });
        closer.start();
    }

    void init()
    {
        // The scripted responder is in place before Startup, so a message box from then on is
        // recorded instead of waiting for a user.
        dialogs = std::make_shared<ui::ScriptedResponder>();
        ui::DialogService::instance().setResponder(dialogs);
        host = server->openAgain();
        windowsShown = 0;
        lib::Startup();
    }

    // The order matters: LibExit runs first, the server's clock offset is reset while host is
    // still open, and only then is the connection dropped.
    void cleanup()
    {
        lib::LibExit();
        QVERIFY(!lib::F_PesquisaGlobal5 && !lib::F_Erro && !session::DataModule_Library);
        // LibExit frees every report window; a leftover one is a fault, and is
        // collected first and deleted after, since deleting a window also
        // deletes the top-level windows it owns (its menus, its dialogs).
        QList<QPointer<QWidget>> leftovers;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"F_RPalletProducao") leftovers << w;
        // A window that was deleted along with its owner leaves a null QPointer, and deleting null
        // does nothing.
        for (const QPointer<QWidget> &w : leftovers) delete w.data();
        QVERIFY2(leftovers.isEmpty(), "a report window outlived LibExit");
        setServerClockOffset(0);
        // Ends the frozen clock that clockCheck sets, so it does not carry over into the next
        // test.
        DateTime::setClockOverride(std::nullopt);
        host.reset();
        ui::DialogService::instance().setResponder(nullptr);
    }

    void startupCreatesTheInstancesInOrder()
    {
        std::vector<QObject *> owned = ui::Application::instance().components();
        QStringList names;
        for (QObject *o : owned) names << o->objectName();
        // The whole list is compared, so a missing, extra or reordered instance fails the test.
        QCOMPARE(names, (QStringList{QStringLiteral("F_PesquisaGlobal"), QStringLiteral("F_PesquisaGlobal2"),
                                     QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("F_PesquisaGlobal5Report"),
                                     QStringLiteral("F_Erro"), QStringLiteral("DataModule_Library")}));
        for (QObject *o : owned)
            if (auto *w = qobject_cast<QWidget *>(o)) QVERIFY(!w->isVisible());
        // Startup alone leaves the database unconnected, with language 1 active; a connection
        // arrives only with DBSync.
        QVERIFY(!session::DataModule_Library->Database1->isConnected());
        QCOMPARE(session::DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
        QCOMPARE(FormatSettings::global().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    }

    void libExitWithoutDBSync()
    {
        // cleanup() releases everything; nothing else to do
        QVERIFY(session::DataModule_Library);
    }

    // Only the numeric values 3 and 2 select another language; a missing row, the text x and an
    // empty value all end at language 1.
    void dbSyncAdoptsTheHostSession_data()
    {
        QTest::addColumn<QString>("language"); // null: no LANGUAGE row
        QTest::addColumn<int>("active");
        QTest::newRow("missing") << QString() << 1;
        QTest::newRow("x") << "x" << 1;
        // The literal gives an empty but non-null string, so a LANGUAGE row with an empty value is
        // published. The null QString of the first case publishes no such row.
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("english") << "3" << 3;
        QTest::newRow("spanish") << "2" << 2;
    }
    void dbSyncAdoptsTheHostSession()
    {
        QFETCH(QString, language);
        QFETCH(int, active);
        QList<QPair<QString, QString>> rows{{QStringLiteral("SERVER NAME"), dbPath},
                                            {QStringLiteral("USER NAME"), QStringLiteral("KORVA")}};
        if (!language.isNull()) rows << qMakePair(QStringLiteral("LANGUAGE"), language);
        publish(rows);
        lib::DBSync(handle());
        db::Database *db = session::DataModule_Library->Database1;
        // DBSync takes over the very connection it was given: the database reports the same
        // pointer back.
        QCOMPARE(db->handle(), handle());
        QCOMPARE(db->paramValue(QStringLiteral("SERVER NAME")), dbPath);
        // The parameters are exactly the published rows: two without LANGUAGE, three with it.
        QCOMPARE(db->params().size(), rows.size());
        QCOMPARE(session::DataModule_Library->siLangDispatcher_Main->activeLanguage(), active);
        QVERIFY(ui::Application::instance().hasExceptionHandler());
        // the published rows are gone
        QCOMPARE(
            host->execute(QStringLiteral("select count(*) from korva.korva_session"), {}).rows->value(0, 0).toInt(), 0);
    }

    // The first DBSync uses up the published rows, so the second finds none. It must replace the
    // old parameters rather than keep them, which takes the language from 3 back to 1.
    void secondDBSyncWithNothingPublished()
    {
        publish({{QStringLiteral("LANGUAGE"), QStringLiteral("3")}});
        lib::DBSync(handle());
        QCOMPARE(session::DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);
        lib::DBSync(handle());
        QVERIFY(session::DataModule_Library->Database1->params().isEmpty());
        QCOMPARE(session::DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
    }

    // Null and the address of a plain int are both refused with EDatabaseError, and neither
    // attempt leaves the database connected.
    void dbSyncRefusesBadHandles()
    {
        int local = 0;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lib::DBSync(nullptr));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lib::DBSync(&local));
        QVERIFY(!session::DataModule_Library->Database1->isConnected());
    }

    void dbSyncPassesServerErrorsBack()
    {
        host->execute(QStringLiteral("DROP TABLE korva.korva_session"), {});
        try {
            lib::DBSync(handle());
            QFAIL("no error");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
        }
    }

    // The limit is three hours, 10800 seconds, in either direction and inclusive: 10740 and 10800
    // open the window, 10801 gives the warning.
    void clockCheck_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("shown");
        QTest::newRow("2h59 ahead") << (2 * 3600 + 59 * 60) << true << true;
        QTest::newRow("2h59 behind") << -(2 * 3600 + 59 * 60) << true << true;
        QTest::newRow("exactly 3h ahead") << 3 * 3600 << true << true;
        QTest::newRow("exactly 3h behind") << -3 * 3600 << true << true;
        QTest::newRow("3h00m01 ahead") << 3 * 3600 + 1 << true << false;
        QTest::newRow("3h00m01 behind") << -(3 * 3600 + 1) << true << false;
        // A modeless window opens even at ten hours apart, so the clock check applies to the modal
        // call only.
        QTest::newRow("modeless 10h apart") << 10 * 3600 << false << true;
    }
    void clockCheck()
    {
        QFETCH(int, offset);
        QFETCH(bool, modal);
        QFETCH(bool, shown);
        lib::DBSync(handle());
        // A frozen clock with a fraction of a second, so the comparison is exact.
        DateTime::setClockOverride(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
        setServerClockOffset(offset);
        lib::Ex_F_RPalletProducao(modal);
        if (modal) {
            // A modal call ends in exactly one of two ways: one window shown and no message, or no
            // window and one warning. The global pointer is null afterwards in both.
            QCOMPARE(windowsShown, shown ? 1 : 0);
            QVERIFY(!lib::F_RPalletProducao);
            QCOMPARE(dialogs->records.size(), std::size_t(shown ? 0 : 1));
            if (!shown) {
                QCOMPARE(dialogs->records[0].kind, QStringLiteral("warning"));
                QCOMPARE(dialogs->records[0].text,
                         QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
                QCOMPARE(dialogs->records[0].buttons, std::vector<ui::DialogButton>{ui::DialogButton::OK});
            }
        } else {
            QVERIFY(lib::F_RPalletProducao && lib::F_RPalletProducao->isVisible());
            QVERIFY(dialogs->records.empty());
        }
    }

    // 0.125 of a day is three hours and has an exact binary value, so both limits can be tested
    // directly; one second more, 1/86400 of a day, is too far.
    void clockComparisonIsStrict()
    {
        const DateTime local = DateTime::fromDateTime(2026, 12, 15, 10, 30, 0, 123);
        QVERIFY(!lib::ClocksTooFarApart(DateTime(local.days() + 0.125), local));
        QVERIFY(!lib::ClocksTooFarApart(DateTime(local.days() - 0.125), local));
        QVERIFY(lib::ClocksTooFarApart(DateTime(local.days() + 0.125 + 1.0 / 86400), local));
    }

    // The global pointer follows the newest window, so the first one is reachable only through the
    // pointer saved here.
    void twoModelessWindows()
    {
        lib::DBSync(handle());
        lib::Ex_F_RPalletProducao(false);
        report::TF_RPalletProducao *first = lib::F_RPalletProducao;
        lib::Ex_F_RPalletProducao(false);
        report::TF_RPalletProducao *second = lib::F_RPalletProducao;
        QVERIFY(first && second && first != second);
        QVERIFY(first->isVisible() && second->isVisible());
        QCOMPARE(second->windowTitle(), QStringLiteral("Relatório de Pallets e Produção"));
        // closing only hides a modeless window
        first->close();
        QVERIFY(!first->isVisible());
        // Six objects from Startup plus the two report windows make eight; the closed window still
        // counts.
        QVERIFY(ui::Application::instance().components().size() >= 8);
        // LibExit closes and frees both, the hidden and the visible one, before
        // the start-up objects; nothing is left for the host to free.
        QPointer<QWidget> firstAlive(first), secondAlive(second);
        lib::LibExit();
        QVERIFY(!firstAlive && !secondAlive);
        QVERIFY(!lib::F_RPalletProducao);
        QVERIFY(ui::Application::instance().components().empty());
        lib::Startup(); // cleanup() releases again: a second LibExit frees nothing twice
    }

    void clockReadFailureGoesToTheHost()
    {
        lib::DBSync(handle());
        host.reset(); // the host closes its connection
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, lib::Ex_F_RPalletProducao(true));
        QVERIFY(!lib::F_RPalletProducao);
        // cleanup sends the clock offset through host, so a connection has to be there again.
        host = server->openAgain();
    }
};

QTEST_MAIN(TestLibrary)
#include "tst_library.moc"
