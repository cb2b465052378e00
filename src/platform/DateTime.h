// Dates and times as days since 1899-12-30.
#pragma once

// A date and time as days since 1899-12-30; the fraction is the time of day. Before that day the
// integer part is negative and the fraction still counts forward from midnight (-1.25 is 1899-12-29 6:00).
using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerHour = 60;
inline constexpr int SecsPerMin = 60;
inline constexpr int MSecsPerSec = 1000;
inline constexpr int MSecsPerDay = HoursPerDay * MinsPerHour * SecsPerMin * MSecsPerSec;

bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
// Joins a whole-day date and a time of day.
TDateTime CombineDateTime(TDateTime date, TDateTime time);

struct TDateTimeParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Min = 0, Sec = 0, MSec = 0;
    int DayOfWeek = 7; // 1 = Sunday .. 7 = Saturday
};
// Splits at the nearest millisecond.
TDateTimeParts DecodeDateTime(TDateTime value);
