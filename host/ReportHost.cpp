#include "ReportHost.h"
#include "HostSession.h"
#include "core/Exceptions.h"
#include "db/Connection.h"
#include "oracle/OracleConnection.h"
#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>

namespace korva::host {

namespace {

using DBSyncFn = void (*)(void *, void *, void *);
using ExFn = void (*)(void *, unsigned char);
using LibExitFn = void (*)();

bool readInt(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok) value = v;
    return ok;
}

// Saves the report window once it is on screen, then closes it.
void scheduleScreenshot(const QString &file, bool &saved)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, file, &saved]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != u"F_RPalletProducao" || !w->isVisible()) continue;
            QApplication::processEvents();
            saved = w->grab().save(file, "PNG");
            timer->stop();
            timer->deleteLater();
            w->close();
            return;
        }
    });
    timer->start();
}

} // namespace

QString ReportHost::modulePath()
{
    const QString env = qEnvironmentVariable("KORVA_MODULE");
    if (!env.isEmpty()) return env;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/librpalletproducao.so");
    if (QFileInfo::exists(beside)) return beside;
    return QStringLiteral(KORVA_MODULE_PATH);
}

bool ReportHost::parse(const QStringList &args, OpenOptions &o, QString &error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &out) {
            if (i + 1 >= args.size()) { error = QStringLiteral("%1 needs a value").arg(a); return false; }
            out = args[++i];
            return true;
        };
        QString v;
        if (a == u"--company") {
            if (!value(v) || !readInt(v, o.company)) { if (error.isEmpty()) error = QStringLiteral("--company needs a number"); return false; }
        } else if (a == u"--language") {
            if (!value(v) || !readInt(v, o.language)) { if (error.isEmpty()) error = QStringLiteral("--language needs a number"); return false; }
        } else if (a == u"--user") {
            if (!value(o.user)) return false;
        } else if (a == u"--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == u"--modeless") {
            o.modeless = true;
        } else if (a.startsWith(u"--")) {
            error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else if (o.database.isEmpty()) {
            o.database = a;
        } else {
            error = QStringLiteral("unexpected argument %1").arg(a);
            return false;
        }
    }
    if (o.database.isEmpty()) { error = QStringLiteral("open needs a database file"); return false; }
    return true;
}

int ReportHost::run(const QStringList &args)
{
    OpenOptions options;
    QString error;
    if (!parse(args, options, error)) {
        m_err << "korva-host: " << error << "\nusage: korva-host open DB [--company N] [--language N] [--user NAME] [--modeless] [--screenshot FILE]\n";
        m_err.flush();
        return 2;
    }
    return open(options);
}

int ReportHost::open(const OpenOptions &o)
{
    if (!o.screenshot.isEmpty()) qputenv("KORVA_DIALOGS", "stdout");
    std::unique_ptr<oracle::OracleConnection> conn;
    try {
        conn = openHostSession(o.database, o.company, o.user, o.language);
    } catch (const korva::Exception &e) {
        m_err << "korva-host: " << e.message() << '\n';
        m_err.flush();
        return 1;
    }

    const QString path = modulePath();
    void *module = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        m_err << "korva-host: cannot load " << path << ": " << dlerror() << '\n';
        m_err.flush();
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    auto exReport = reinterpret_cast<ExFn>(dlsym(module, "Ex_F_RPalletProducao"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
    if (!dbSync || !exReport || !libExit) {
        m_err << "korva-host: " << path << " lacks DBSync, Ex_F_RPalletProducao or LibExit\n";
        m_err.flush();
        dlclose(module);
        return 1;
    }

    int status = 0;
    bool saved = false;
    try {
        dbSync(nullptr, static_cast<db::Connection *>(conn.get()), nullptr);
        if (!o.screenshot.isEmpty()) scheduleScreenshot(o.screenshot, saved);
        exReport(nullptr, o.modeless ? 0 : 1);
        if (o.modeless) {
            bool open = false;
            for (QWidget *w : QApplication::topLevelWidgets()) open |= w->objectName() == u"F_RPalletProducao" && w->isVisible();
            if (open) {
                QApplication::setQuitOnLastWindowClosed(true);
                QApplication::exec();
            }
        }
        if (!o.screenshot.isEmpty() && saved) m_out << "screenshot: " << o.screenshot << '\n';
    } catch (const std::exception &e) {
        m_err << "korva-host: " << QString::fromUtf8(e.what()) << '\n';
        status = 1;
    }
    try {
        libExit();
    } catch (const std::exception &e) {
        m_err << "korva-host: LibExit: " << QString::fromUtf8(e.what()) << '\n';
        status = 1;
    }
    m_out.flush();
    m_err.flush();
    // The module keeps Qt objects registered with the process; it stays loaded
    // until exit, as the suite's hosts keep their libraries.
    return status;
}

} // namespace korva::host
