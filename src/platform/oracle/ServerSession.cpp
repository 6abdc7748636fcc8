/*
 * Computes SYSDATE from the machine's clock plus the stored offset, which counts as 0 while the
 * session has no database.
 */
#include "oracle/ServerSession.h"
#include "core/DateTime.h"
#include <QDateTime>
#include <cmath>
#include "oracle/schema/ServerSettings.h"

namespace korva::oracle {

qint64 ServerSession::clockOffsetSeconds() const
{
    return db ? ServerSettings::clockOffsetSeconds(db) : 0;
}

double ServerSession::sysdate() const
{
    const QDateTime now = DateTime::currentDateTime().addSecs(clockOffsetSeconds());
    // Drops the milliseconds: 10:15:30.750 becomes 10:15:30.
    const QDateTime toSecond(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return DateTime::fromQDateTime(toSecond).days();
}

} // namespace korva::oracle
