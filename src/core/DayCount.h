// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Date-times as day counts: whole days since 30 December 1899 plus the time of day as a
// fraction, in local time. The one place where the two forms meet.
#include <QDateTime>
#include <cmath>

namespace qx {

inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kMsPerDay = kSecondsPerDay * 1000.0;

inline QDate dayCountEpoch() { return QDate(1899, 12, 30); }

// A calendar day and a time of day as the meter's clock gives them, whatever the local
// zone makes of that hour.
inline double toDayCount(const QDate &date, const QTime &time)
{
    return double(dayCountEpoch().daysTo(date)) + double(time.msecsSinceStartOfDay()) / kMsPerDay;
}

inline double toDayCount(const QDateTime &dt) { return toDayCount(dt.date(), dt.time()); }

// The calendar day and the time of day a day count stands for, as the meter's clock
// shows them: no time zone is consulted, which would cost a look at the system's zone
// on every call.
struct DayCountParts {
    QDate date;
    QTime time;
};

// Beyond about 2.7 million years from the epoch there is no date to show (and no integer
// to hold the day number).
inline constexpr double kMaxDayCount = 1e9;

// The same as whole days from the epoch and milliseconds into the day, for writers of
// many points that only need a date when the day changes; false where there is no date.
inline bool splitDayCount(double days, qint64 &dayNumber, int &msOfDay)
{
    if (!std::isfinite(days) || std::fabs(days) > kMaxDayCount)
        return false;
    const double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * kMsPerDay));
    dayNumber = qint64(whole);
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        ++dayNumber;
    }
    msOfDay = int(ms);
    return true;
}

inline DayCountParts splitDayCount(double days)
{
    qint64 dayNumber = 0;
    int ms = 0;
    if (!splitDayCount(days, dayNumber, ms))
        return {};
    return {dayCountEpoch().addDays(dayNumber), QTime::fromMSecsSinceStartOfDay(ms)};
}

inline QDateTime fromDayCount(double days)
{
    const DayCountParts parts = splitDayCount(days);
    if (!parts.date.isValid())
        return {};
    return QDateTime(parts.date, parts.time);
}

} // namespace qx
