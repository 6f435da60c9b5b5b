/*
 * Converts between calendar dates and the engine's day numbers by counting days in 400-year eras
 * of 146097 days, with each computed year starting in March so the leap day falls at its end.
 * dayNumber and civilDate undo each other, both shifted so that 0001-01-01 is day 1.
 */
#include "platform/dbengine/TimeValues.h"

namespace dbengine {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysSinceEpoch(int year, int month, int day)
{
    // January and February count as months 10 and 11 of the previous year: for 0001-01-01 the year
    // becomes 0 and dayOfYear is (153 * 10 + 2) / 5 = 306.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;                                   // 0..399
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // 0..365
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;  // 0..146096
    return era * 146097 + dayOfEra - 719468;
}

const std::int64_t kFirstDay = daysSinceEpoch(1, 1, 1);

} // namespace

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

DbiDate dayNumber(const CivilDate& date)
{
    return static_cast<DbiDate>(daysSinceEpoch(date.year, date.month, date.day) - kFirstDay + 1);
}

CivilDate civilDate(DbiDate number)
{
    // Adding 719468 back undoes the shift made in daysSinceEpoch, so z counts days from the start
    // of era 0.
    std::int64_t z = number - 1 + kFirstDay + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
    return {year, month, day};
}

} // namespace dbengine
