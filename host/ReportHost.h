#pragma once
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace korva::host {

// `korva-host open`: plays the suite's host. Opens the embedded database as the
// host's own session, publishes its connection parameters for the module,
// loads the module and calls DBSync, Ex_F_RPalletProducao and LibExit.
struct OpenOptions {
    QString database;
    int company = 1;
    int language = 1;
    QString user = QStringLiteral("KORVA");
    bool modeless = false;
    QString screenshot;   // unattended run: save the report window here and close it
    QString raise;        // support: an error with this text raised in the window's first event
};

class ReportHost {
public:
    ReportHost(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}
    // Parses the arguments after "open"; 0 done, 1 failed, 2 bad arguments.
    int run(const QStringList &args);
    static bool parse(const QStringList &args, OpenOptions &options, QString &error);
    // Where the module is loaded from: $KORVA_MODULE, else the build's module.
    static QString modulePath();

private:
    int open(const OpenOptions &options);
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace korva::host
