#pragma once
#include "core/Variant.h"
#include <QSet>
#include <QString>

struct sqlite3;

namespace korva::oracle {

// Per-connection state of the server, as an Oracle session keeps it.
class ServerSession {
public:
    QString user = QStringLiteral("KORVA");
    Variant company = Variant::null(); // KORVA.PKG_KORVA current company
    QString nlsDateFormat = QStringLiteral("DD/MM/YYYY");
    QChar nlsDecimal = QLatin1Char('.');
    QChar nlsGroup = QLatin1Char(',');
    QSet<QString> enabledRoles;
    // Server packages dropped in this session (dotted, upper case). The packages
    // are built into the server, so a drop lasts until the connection closes.
    QSet<QString> droppedPackages;
    sqlite3 *db = nullptr;

    // Seconds the server's clock runs ahead of this machine's (a server setting).
    qint64 clockOffsetSeconds() const;
    // The server's clock: local time plus the offset, to the second.
    double sysdate() const;

    // The package of a dotted procedure or function name when it has been dropped.
    bool isDropped(const QString &qualifiedName) const;
};

} // namespace korva::oracle
