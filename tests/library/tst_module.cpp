// The built module as a host sees it: loaded with dlopen, driven through its
// three exported routines.
#include "TestServer.h"
#include "core/Exceptions.h"
#include "db/Connection.h"
#include <QApplication>
#include <QTest>
#include <dlfcn.h>

using namespace korva;

class TestModule : public QObject {
    Q_OBJECT

    void *module = nullptr;
    void (*dbSync)(void *, void *, void *) = nullptr;
    void (*exReport)(void *, unsigned char) = nullptr;
    void (*libExit)() = nullptr;

    static int reportWindows(bool visibleOnly = true)
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->objectName() == u"F_RPalletProducao" && (w->isVisible() || !visibleOnly);
        return n;
    }

private slots:
    void initTestCase()
    {
        // Message boxes of the module are answered on standard output.
        qputenv("KORVA_DIALOGS", "stdout");
        module = dlopen(KORVA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(module, dlerror());
        dbSync = reinterpret_cast<decltype(dbSync)>(dlsym(module, "DBSync"));
        exReport = reinterpret_cast<decltype(exReport)>(dlsym(module, "Ex_F_RPalletProducao"));
        libExit = reinterpret_cast<decltype(libExit)>(dlsym(module, "LibExit"));
        QVERIFY(dbSync && exReport && libExit);
        // Nothing else of the library is visible to the host.
        QVERIFY(!dlsym(module, "_ZN5korva7library7StartupEv"));
    }

    void foreignHandleIsRefused()
    {
        int notAConnection = 0;
        QVERIFY_THROWS_EXCEPTION(std::exception, dbSync(nullptr, nullptr, nullptr));
        QVERIFY_THROWS_EXCEPTION(std::exception, dbSync(nullptr, &notAConnection, nullptr));
    }

    // The host frees its connection while the module still holds it: opening the
    // report says so through the usual path (an exception to the host, no window
    // left behind), a stale handle is refused, and a new DBSync mends it.
    void hostConnectionGoneAfterDBSync()
    {
        const testing::TestServer server(testing::ServerSetup().onFile().withDemoData(20, 1).withoutDatabase());
        auto host = server.openAgain();
        void *handle = static_cast<db::Connection *>(host.get());
        dbSync(nullptr, handle, nullptr);
        host.reset();
        try {
            exReport(nullptr, 0);
            QFAIL("the report opened on a freed connection");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("The connection attached to database 'Data_Base' is no longer open"));
        }
        QCOMPARE(reportWindows(), 0);
        QVERIFY_THROWS_EXCEPTION(std::exception, dbSync(nullptr, handle, nullptr));

        auto again = server.openAgain();
        dbSync(nullptr, static_cast<db::Connection *>(again.get()), nullptr);
        exReport(nullptr, 0);
        QCOMPARE(reportWindows(), 1);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"F_RPalletProducao") w->close();
    }

    void hostRunsTheReportModeless()
    {
        const testing::TestServer server(testing::ServerSetup().onFile().withDemoData(50, 2).withoutDatabase());
        auto host = server.openAgain();
        host->execute(
            QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)"),
            {});
        dbSync(reinterpret_cast<void *>(0x1), static_cast<db::Connection *>(host.get()), reinterpret_cast<void *>(0x2));
        QCOMPARE(
            host->execute(QStringLiteral("select count(*) from korva.korva_session"), {}).rows->value(0, 0).toInt(), 0);
        const int earlier = reportWindows(false); // closed windows of earlier tests stay until LibExit
        exReport(reinterpret_cast<void *>(0x3), 0);
        exReport(nullptr, 0);
        QCOMPARE(reportWindows(), 2);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"F_RPalletProducao") w->close();
        QCOMPARE(reportWindows(false), earlier + 2); // closing only hid them
        libExit();
        QCOMPARE(reportWindows(false), 0); // LibExit freed them before the module goes
        // the host's connection is still the host's
        QCOMPARE(host->execute(QStringLiteral("select 1 from dual"), {}).rows->rowCount(), 1);
    }
};

QTEST_MAIN(TestModule)
#include "tst_module.moc"
