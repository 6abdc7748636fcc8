/*
 * Answers the session's questions about the server clock and dropped packages, reading the clock
 * offset from the database on each call.
 */
#include "sqlite/ServerSession.h"
#include "core/DateTime.h"
#include "sqlite/ServerSettings.h"
#include <QDateTime>
#include <cmath>

namespace korva::oracle {

qint64 ServerSession::clockOffsetSeconds() const
{
    return db ? ServerSettings::clockOffsetSeconds(db) : 0;
}

double ServerSession::sysdate() const
{
    const QDateTime now = DateTime::currentDateTime().addSecs(clockOffsetSeconds());
    const QDateTime toSecond(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return DateTime::fromQDateTime(toSecond).days();
}

bool ServerSession::isDropped(const QString &qualifiedName) const
{
    // Cuts the last part: A.B.C looks up A.B, and a name without a dot looks up empty text.
    return !droppedPackages.isEmpty() && droppedPackages.contains(qualifiedName.section(QLatin1Char('.'), 0, -2));
}

} // namespace korva::oracle
