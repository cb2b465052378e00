/*
 * Builds TDateTime values from calendar and clock parts and splits them again, with QDate's Julian
 * day for the calendar and whole milliseconds for the clock. The encoders return false for bad
 * parts and leave the output untouched. CombineDateTime and DecodeDateTime keep the same sign rule
 * for days before day 0.
 */
#include "DateTime.h"

#include "SysUtils.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace {

// Julian day of 1899-12-30, day 0.
constexpr qint64 JulianDayOfZero = 2415019;
// Beyond 9999-12-31 in either direction.
constexpr double MaxDays = 2958466.0;

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    if (year < 1 || year > 9999)
        return false;
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    date = TDateTime(d.toJulianDay() - JulianDayOfZero);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
    if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= MinsPerHour || sec < 0 || sec >= SecsPerMin ||
        msec < 0 || msec >= MSecsPerSec)
        return false;
    const int ms = ((hour * MinsPerHour + min) * SecsPerMin + sec) * MSecsPerSec + msec;
    time = TDateTime(ms) / MSecsPerDay;
    return true;
}

TDateTime CombineDateTime(TDateTime date, TDateTime time) {
    // Date -1 with 6:00 (0.25) must give -1.25, hence the subtraction.
    return date >= 0 ? date + time : date - time;
}

TDateTime Now() {
    const QDateTime now = QDateTime::currentDateTime();
    TDateTime date = 0;
    TDateTime time = 0;
    TryEncodeDate(now.date().year(), now.date().month(), now.date().day(), date);
    TryEncodeTime(now.time().hour(), now.time().minute(), now.time().second(), now.time().msec(), time);
    return CombineDateTime(date, time);
}

TDateTimeParts DecodeDateTime(TDateTime value) {
    TDateTimeParts parts;
    // NaN, infinities and values out of range give the default parts, day 0 at midnight; the limit
    // also keeps the product below within 64 bits.
    if (!std::isfinite(value) || std::fabs(value) > MaxDays)
        return parts;
    const std::int64_t total = Round(value * MSecsPerDay);
    // Division truncates toward zero: -1.25 is -108000000 ms, so day -1 with 21600000 ms left,
    // which is 6:00.
    const std::int64_t days = total / MSecsPerDay;
    std::int64_t ms = (total < 0 ? -total : total) % MSecsPerDay;
    const QDate d = QDate::fromJulianDay(JulianDayOfZero + days);
    parts.Year = d.year();
    parts.Month = d.month();
    parts.Day = d.day();
    // Qt counts Monday as 1 and Sunday as 7, so Sunday becomes 7 % 7 + 1 = 1.
    parts.DayOfWeek = d.dayOfWeek() % 7 + 1;
    parts.MSec = int(ms % MSecsPerSec);
    ms /= MSecsPerSec;
    parts.Sec = int(ms % SecsPerMin);
    ms /= SecsPerMin;
    parts.Min = int(ms % MinsPerHour);
    parts.Hour = int(ms / MinsPerHour);
    return parts;
}
