/*
 * Converts between calendar values and one signed count of days whose fraction is the time of day.
 * The factories build the count from whole days and a fraction, and the readers take the two apart
 * again by truncation, so both sides must agree on how negative counts are laid out. now() goes
 * through currentDateTime(), which prefers the override when one is set.
 */
#include "core/DateTime.h"
#include <cmath>

namespace korva {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

DateTime DateTime::fromDate(int year, int month, int day)
{
    return fromQDate(QDate(year, month, day));
}

DateTime DateTime::fromDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const double whole = static_cast<double>(kEpoch.daysTo(QDate(year, month, day)));
    const double frac = QTime(hour, minute, second, msec).msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction is subtracted, because the readers truncate toward zero and
    // take the fraction's absolute value. Adding 06:00 to day -1 would give -0.75, which reads
    // back as day 0 at 18:00.
    return DateTime(whole >= 0 ? whole + frac : whole - frac);
}

DateTime DateTime::fromQDate(const QDate &date)
{
    return DateTime(static_cast<double>(kEpoch.daysTo(date)));
}

DateTime DateTime::fromQDateTime(const QDateTime &dt)
{
    const double whole = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // OLE dates before the epoch keep the fraction positive: -1.25 is 29/12/1899 06:00.
    return DateTime(whole >= 0 ? whole + frac : whole - frac);
}

namespace {
std::optional<QDateTime> &clockOverride()
{
    static std::optional<QDateTime> fixed;
    return fixed;
}
} // namespace

QDateTime DateTime::currentDateTime()
{
    return clockOverride() ? *clockOverride() : QDateTime::currentDateTime();
}

void DateTime::setClockOverride(std::optional<QDateTime> fixed)
{
    clockOverride() = std::move(fixed);
}

DateTime DateTime::now()
{
    return fromQDateTime(currentDateTime());
}

QDate DateTime::date() const
{
    // Truncation, not floor: -1.25 belongs to day -1, while floor would give -2.
    return kEpoch.addDays(static_cast<qint64>(std::trunc(m_days)));
}

QTime DateTime::time() const
{
    double frac = std::fabs(m_days - std::trunc(m_days));
    qint64 ms = std::llround(frac * kMsPerDay);
    // A fraction that rounds up to a full day is held at the last millisecond, since date() does
    // not move to another day; split() carries instead.
    if (ms >= 86400000) ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

void DateTime::split(QDate &date, QTime &time) const
{
    // Rounding to the millisecond may carry into the next day.
    const double frac = std::fabs(m_days - std::trunc(m_days));
    qint64 ms = std::llround(frac * kMsPerDay);
    date = this->date();
    if (ms >= 86400000) {
        date = date.addDays(m_days >= 0 ? 1 : -1);
        ms -= 86400000;
    }
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime DateTime::toQDateTime() const
{
    QDate d;
    QTime t;
    split(d, t);
    return QDateTime(d, t);
}

DateTime DateTime::dateOnly() const
{
    return DateTime(std::trunc(m_days));
}

bool DateTime::isValid() const
{
    return std::isfinite(m_days) && m_days >= -657434.0 && m_days < 2958466.0;
}

} // namespace korva
