// Dates, times and time stamps. Day numbers are checked against the proleptic
// Gregorian ordinals of Python's datetime.date.toordinal (0001-01-01 = 1).

#include "EngineFixture.h"

namespace {

TEST(TimeValuesTest, DatesEncodeToTheirOrdinalAndBack)
{
    // Each row pairs a calendar date with its expected day number. The rows cover the first and
    // last representable days, the day after 1900's February without a leap day, the leap day of
    // 2000, and the new years of 1970 and 1990.
    struct Row {
        int year, month, day;
        DbiDate ordinal;
    } rows[] = {
        {1, 1, 1, 1},           {1900, 3, 1, 693655},    {1970, 1, 1, 719163},     {1990, 1, 1, 726468},
        {2000, 2, 29, 730179},  {2024, 12, 31, 739251},  {9999, 12, 31, 3652059},
    };
    for (const Row& row : rows) {
        // Labels any failure in this iteration with the date, since the loop body otherwise gives
        // no clue which row failed.
        SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.month) + "-" + std::to_string(row.day));
        DbiDate date = 0;
        ASSERT_EQ(DbiDateEncode(static_cast<std::uint16_t>(row.month), static_cast<std::uint16_t>(row.day),
                                static_cast<std::int16_t>(row.year), &date),
                  dbi::ok);
        EXPECT_EQ(date, row.ordinal);
        std::uint16_t month = 0, day = 0;
        std::int16_t year = 0;
        ASSERT_EQ(DbiDateDecode(date, &month, &day, &year), dbi::ok);
        EXPECT_EQ(year, row.year);
        EXPECT_EQ(month, row.month);
        EXPECT_EQ(day, row.day);
    }
}

// 1900 to 2299 is one full 400-year Gregorian cycle. It passes three century years without a leap
// day (1900, 2100, 2200) and one with it (2000).
TEST(TimeValuesTest, EveryDayOfFourCenturiesRoundTrips)
{
    DbiDate previous = 0;
    for (std::int16_t year = 1900; year < 2300; ++year)
        for (std::uint16_t month = 1; month <= 12; ++month)
            for (std::uint16_t day = 1; day <= 31; ++day) {
                DbiDate date = 0;
                if (DbiDateEncode(month, day, year, &date) != dbi::ok) continue;
                // The first accepted date has nothing to compare with and is checked against
                // itself. Each later date must be exactly one above the previous, so a skipped or
                // repeated day number fails here.
                ASSERT_EQ(date, previous == 0 ? date : previous + 1) << year << "-" << month << "-" << day;
                previous = date;
                std::uint16_t m = 0, d = 0;
                std::int16_t y = 0;
                ASSERT_EQ(DbiDateDecode(date, &m, &d, &y), dbi::ok);
                ASSERT_TRUE(y == year && m == month && d == day);
            }
}

TEST(TimeValuesTest, InvalidPartsAreRefused)
{
    DbiDate date = 0;
    DbiTime time = 0;
    DbiTimeStamp stamp = 0;
    EXPECT_EQ(DbiDateEncode(2, 29, 2001, &date), dbi::errInvalidDate);
    EXPECT_EQ(DbiDateEncode(2, 29, 1900, &date), dbi::errInvalidDate);
    EXPECT_EQ(DbiDateEncode(2, 29, 2000, &date), dbi::ok);
    EXPECT_EQ(DbiDateEncode(13, 1, 2000, &date), dbi::errInvalidDate);
    EXPECT_EQ(DbiDateEncode(0, 1, 2000, &date), dbi::errInvalidDate);
    EXPECT_EQ(DbiDateEncode(4, 31, 2000, &date), dbi::errInvalidDate);
    // Day numbers start at year 1, so year 0 is refused.
    EXPECT_EQ(DbiDateEncode(1, 1, 0, &date), dbi::errInvalidDate);
    EXPECT_EQ(DbiDateEncode(1, 1, 2000, nullptr), dbi::errInvalidParameter);
    EXPECT_EQ(DbiTimeEncode(24, 0, 0, &time), dbi::errInvalidTime);
    EXPECT_EQ(DbiTimeEncode(23, 60, 0, &time), dbi::errInvalidTime);
    EXPECT_EQ(DbiTimeEncode(23, 59, 60000, &time), dbi::errInvalidTime);
    // Null outputs are reported as a parameter error, even though 86400000 is also out of range.
    EXPECT_EQ(DbiTimeDecode(86400000, nullptr, nullptr, nullptr), dbi::errInvalidParameter);
    std::uint16_t h = 0, m = 0, ms = 0;
    // 86400000 ms is a whole day, one past the last valid time of 86399999.
    EXPECT_EQ(DbiTimeDecode(86400000, &h, &m, &ms), dbi::errInvalidTime);
    EXPECT_EQ(DbiTimeStampEncode(-1, 0, &stamp), dbi::errInvalidDate);
    // Date 0 with a non-zero time is refused, although 0.0 decodes to date 0 and time 0 further
    // down.
    EXPECT_EQ(DbiTimeStampEncode(0, 5, &stamp), dbi::errInvalidDate);
    EXPECT_EQ(DbiTimeStampEncode(1, 86400000, &stamp), dbi::errInvalidTime);
    EXPECT_EQ(DbiTimeStampDecode(-1.0, &date, &time), dbi::errInvalidTimeStamp);
    // 5.0 is 5 ms into day 0, the decoding counterpart of the refused encode above.
    EXPECT_EQ(DbiTimeStampDecode(5.0, &date, &time), dbi::errInvalidTimeStamp);
    EXPECT_EQ(DbiTimeStampDecode(1e30, &date, &time), dbi::errInvalidTimeStamp);
}

TEST(TimeValuesTest, TimeStampsCombineDateAndTime)
{
    // 1989-12-31 23:59:59 passed as the program does: seconds in the millisecond argument.
    DbiDate date = 0;
    DbiTime time = 0;
    DbiTimeStamp stamp = 0;
    ASSERT_EQ(DbiDateEncode(12, 31, 1989, &date), dbi::ok);
    // 23 h, 59 min and 59000 ms give 82800000 + 3540000 + 59000 = 86399000 ms.
    ASSERT_EQ(DbiTimeEncode(23, 59, 59 * 1000, &time), dbi::ok);
    EXPECT_EQ(time, 86399000u);
    ASSERT_EQ(DbiTimeStampEncode(date, time, &stamp), dbi::ok);
    // 1989-12-31 is one day before 1990-01-01 (726468). The stamp is therefore 726467 whole days
    // in milliseconds plus the time.
    EXPECT_EQ(stamp, 726467.0 * 86400000.0 + 86399000.0);
    DbiDate d = 0;
    DbiTime t = 0;
    ASSERT_EQ(DbiTimeStampDecode(stamp, &d, &t), dbi::ok);
    EXPECT_EQ(d, date);
    EXPECT_EQ(t, time);
    std::uint16_t hour = 0, minute = 0, ms = 0;
    ASSERT_EQ(DbiTimeDecode(t, &hour, &minute, &ms), dbi::ok);
    EXPECT_EQ(hour, 23);
    EXPECT_EQ(minute, 59);
    EXPECT_EQ(ms, 59000);

    // No time stamp: all parts 0, which the table class repairs.
    ASSERT_EQ(DbiTimeStampDecode(0.0, &d, &t), dbi::ok);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(t, 0u);
    // Set to 9 so that a decode that wrote nothing would fail the sum check.
    std::uint16_t month = 9, day = 9;
    std::int16_t year = 9;
    ASSERT_EQ(DbiDateDecode(0, &month, &day, &year), dbi::ok);
    EXPECT_EQ(month + day + year, 0);
}

} // namespace
