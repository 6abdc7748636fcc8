#pragma once
#include <QDateTime>
#include <optional>

namespace korva {

// A point in time counted in days since 30/12/1899, the time of day being the
// fraction (the OLE automation date). Negative values are days before the epoch;
// as in OLE dates, the fraction of a negative value still counts forward from
// midnight of its day.
class DateTime {
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : m_days(days) {}

    static DateTime fromDate(int year, int month, int day);
    static DateTime fromDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
    static DateTime fromQDate(const QDate &date);
    static DateTime fromQDateTime(const QDateTime &dt);
    static DateTime now(); // local clock (see setClockOverride)
    // The current local date-time every part of the process reads; a test may
    // freeze it (nullopt restores the machine's clock).
    static QDateTime currentDateTime();
    static void setClockOverride(std::optional<QDateTime> fixed);

    constexpr double days() const { return m_days; }
    QDateTime toQDateTime() const; // local, no time zone shift
    // Calendar day and time of day, rounded to the millisecond (which may carry
    // into the next day). Never passes through a local QDateTime, so a time that
    // a daylight-saving change skips (midnight in some zones) stays as it is.
    void split(QDate &date, QTime &time) const;
    QDate date() const;
    QTime time() const;
    DateTime dateOnly() const; // midnight of the same day
    bool isValid() const;      // within 01/01/0100 .. 31/12/9999

    friend constexpr bool operator==(DateTime a, DateTime b) { return a.m_days == b.m_days; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.m_days <=> b.m_days; }

private:
    double m_days = 0.0;
};

} // namespace korva
