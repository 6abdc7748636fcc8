#include "ReportHost.h"
#include "HostSession.h"
#include "Language.h"
#include "OutputTargets.h"
#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include "db/Connection.h"
#include "ui/DialogService.h"
#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace korva::host {

namespace {

using DBSyncFn = void (*)(void *, void *, void *);
using ExFn = void (*)(void *, unsigned char);
using LibExitFn = void (*)();

// What became of the picture an unattended open was asked for.
struct Picture {
    bool taken = false;
    QString error; // why it could not be saved
    void take(QWidget &window, const QString &file)
    {
        taken = true;
        error = savePicture(window, file);
    }
};

// With a raised error: saves the first window its handler shows (the error
// dialog or the accounting listing) and closes each, printing the dialog's
// message; closes the report window once the handler is done.
void captureRaisedError(QTimer *timer, const QString &file, Picture &picture)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()
            || (w->objectName() != u"F_Erro" && w->objectName() != u"F_ProcessarContabilizacaoInconsistencia"))
            continue;
        QApplication::processEvents();
        if (!picture.taken) picture.take(*w, file); // the first window the handler showed
        if (auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
            std::printf("%s\n", qUtf8Printable(ui::dialogLine(QStringLiteral("error"), memo->toPlainText())));
        std::fflush(stdout);
        w->close();
        return;
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() != u"F_RPalletProducao" || !w->property("korvaRaiseHandled").toBool()) continue;
        timer->stop();
        timer->deleteLater();
        w->close();
        return;
    }
}

// Saves the report window once it is on screen, then closes it.
void scheduleScreenshot(const QString &file, bool raised, Picture &picture)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, file, raised, &picture]() {
        if (raised) {
            captureRaisedError(timer, file, picture);
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != u"F_RPalletProducao" || !w->isVisible()) continue;
            QApplication::processEvents();
            picture.take(*w, file);
            timer->stop();
            timer->deleteLater();
            w->close();
            return;
        }
    });
    timer->start();
}

// What Qt said while the widget application was being made: held back, and
// given to the usual handler once it is made, or replaced by one line when
// there is no display.
struct StartMessages {
    QtMessageHandler previous = nullptr;
    QList<std::pair<QtMsgType, QString>> held;
    QByteArray noDisplay; // the line, made before Qt runs: nothing is translated inside its handler
};
StartMessages g_start;

void holdStartMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtFatalMsg) {
        g_start.held.append({type, text});
        return;
    }
    // Qt found no platform to run on and would abort: a run without a display
    // is no crash. Nothing is written yet but temporary files.
    AtomicFile::removeLiveTemporaries();
    std::fflush(stdout);
    std::fputs(g_start.noDisplay.constData(), stderr);
    std::fflush(stderr);
    ::_exit(Failed);
}

} // namespace

std::unique_ptr<QApplication> startWidgetApplication(int &argc, char **argv)
{
    g_start.noDisplay = QByteArrayLiteral("korva-host: ") + noDisplayMessage().toUtf8() + '\n';
    g_start.held.clear();
    g_start.previous = qInstallMessageHandler(holdStartMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_start.previous);
    for (const auto &[type, text] : std::as_const(g_start.held)) {
        const QMessageLogContext context;
        if (g_start.previous) g_start.previous(type, context, text);
        else std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }
    g_start.held.clear();
    return app;
}

QString savePicture(QWidget &window, const QString &file)
{
    try {
        AtomicFile out(file);
        if (!window.grab().save(&out.device(), "PNG"))
            return out.deviceFailed()
                       ? out.writeError(out.deviceError())
                       : KorvaHost::tr("Cannot write the file \"%1\": the picture was not made").arg(file);
        out.commit();
        return QString();
    } catch (const korva::Exception &e) {
        return e.message();
    }
}

QString ReportHost::modulePath()
{
    const QString env = qEnvironmentVariable("KORVA_MODULE");
    if (!env.isEmpty()) return env;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/librpalletproducao.so");
    if (QFileInfo::exists(beside)) return beside;
    return QStringLiteral(KORVA_MODULE_PATH);
}

Subcommand ReportHost::openCommand()
{
    return OpenCommand::subcommand([this](const OpenOptions &o) { return open(o); });
}

int ReportHost::open(const OpenOptions &o)
{
    if (!o.screenshot.isEmpty()) {
        // Checked before anything is opened.
        OutputTargets(o.database).add(o.screenshot);
        qputenv("KORVA_DIALOGS", "stdout");
    }
    // The window needs a display; where none is named, Qt's default platform
    // has none to reach (a display named but not there is met when the
    // application is made: startWidgetApplication).
    if (noDisplayGiven()) throw CommandError::failed(noDisplayMessage());
    if (!o.raise.isEmpty()) qputenv("KORVA_RAISE", o.raise.toUtf8());
    std::unique_ptr<db::Connection> conn;
    try {
        conn = openHostSession(o.database, o.company, o.user, o.language);
    } catch (const korva::Exception &e) {
        throw CommandError::failed(e.message());
    }

    // The module's windows need the widget application before it loads.
    if (m_startWidgets) m_startWidgets();
    const QString path = modulePath();
    void *module = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        throw CommandError::failed(KorvaHost::tr("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    auto exReport = reinterpret_cast<ExFn>(dlsym(module, "Ex_F_RPalletProducao"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
    if (!dbSync || !exReport || !libExit) {
        dlclose(module);
        throw CommandError::failed(KorvaHost::tr("%1 lacks DBSync, Ex_F_RPalletProducao or LibExit").arg(path));
    }

    QStringList failures;
    Picture picture;
    try {
        dbSync(nullptr, conn.get(), nullptr);
        if (!o.screenshot.isEmpty()) scheduleScreenshot(o.screenshot, !o.raise.isEmpty(), picture);
        exReport(nullptr, o.modeless ? 0 : 1);
        if (o.modeless) {
            bool open = false;
            for (QWidget *w : QApplication::topLevelWidgets())
                open |= w->objectName() == u"F_RPalletProducao" && w->isVisible();
            if (open) {
                QApplication::setQuitOnLastWindowClosed(true);
                QApplication::exec();
            }
        }
        if (!o.screenshot.isEmpty()) {
            if (!picture.error.isEmpty()) failures << picture.error;
            else if (picture.taken) m_out << "screenshot: " << o.screenshot << '\n';
            else if (!o.raise.isEmpty()) failures << KorvaHost::tr("the error's handler showed no window to save");
            else failures << KorvaHost::tr("the report window was not shown, so there is no picture");
        }
    } catch (const std::exception &e) {
        failures << QString::fromUtf8(e.what());
    }
    // LibExit runs also after a failure, as a host unloading the module would.
    try {
        libExit();
    } catch (const std::exception &e) {
        failures << QStringLiteral("LibExit: ") + QString::fromUtf8(e.what());
    }
    // The module keeps Qt objects registered with the process; it stays loaded
    // until exit, as the suite's hosts keep their libraries.
    if (!failures.isEmpty()) throw CommandError::failed(failures.join(QStringLiteral("\nkorva-host: ")));
    return Ok;
}

} // namespace korva::host
