#pragma once
// Dates, times and time stamps of the engine (their forms are in Dbi.h).
//
// Day numbers come from the civil-calendar count of days since 1970-01-01:
// with March as the first month of a computed year, each 400-year era has
// 146097 days, and the day of the computed year is (153 * month' + 2) / 5 + day - 1,
// where month' counts from March = 0. Day 1 is 0001-01-01.

#include "platform/dbengine/Dbi.h"

#include <cstdint>

namespace dbengine {

struct CivilDate {
    int year;
    int month;  // 1..12
    int day;    // 1..31
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// The day number of a valid date.
DbiDate dayNumber(const CivilDate& date);
// The date of a day number of at least 1.
CivilDate civilDate(DbiDate dayNumber);

constexpr double kMillisecondsPerDay = 86400000.0;
constexpr DbiDate kMaxDayNumber = 3652059;  // 9999-12-31

} // namespace dbengine
