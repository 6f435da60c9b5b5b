/*
 * Table-driven checks of the application helper functions. They cover rounding tint percentages, a
 * capped sorted insert, table names from the string table, and conversion of profile doubles to
 * and from text. Each row runs under SCOPED_TRACE, so a failure names the input that caused it.
 */
#include "app/AppHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RoundTintPercent, RoundsToMultiplesOfFiveInsideTheTintRange)
{
    // Inputs round to the nearest multiple of five and are then held within 5 to 95. So 13 becomes
    // 15, 2 rounds to 0 and rises to 5, and 99 rounds to 100 and drops to 95.
    struct Row { int in; int out; } rows[] = {
        {12, 10}, {13, 15}, {2, 5},  {98, 95}, {0, 5},   {100, 95},
        {25, 25}, {7, 5},   {8, 10}, {97, 95}, {99, 95}, {50, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        int value = row.in;
        app::RoundTintPercent(value);
        EXPECT_EQ(value, row.out);
    }
}

TEST(InsertSortedUnique, KeepsAscendingOrderWithoutDuplicates)
{
    // An equal value is dropped, and an empty vector simply takes the value.
    struct Row { const char* name; std::vector<int> before; int value; std::vector<int> after; } rows[] = {
        {"into empty", {}, 40, {40}},
        {"before all", {10, 20}, 5, {5, 10, 20}},
        {"between", {10, 20}, 15, {10, 15, 20}},
        {"after all", {10, 20}, 25, {10, 20, 25}},
        {"equal ignored", {10, 20, 30}, 20, {10, 20, 30}},
        {"negative", {0, 3}, -1, {-1, 0, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> values = row.before;
        app::InsertSortedUnique(values, row.value);
        EXPECT_EQ(values, row.after);
    }
}

// The cap is nineteen entries. At the cap, even a value smaller than every entry is refused, as 1
// is here.
TEST(InsertSortedUnique, StopsAtNineteenEntries)
{
    std::vector<int> values;
    for (int i = 1; i <= 18; ++i) app::InsertSortedUnique(values, i * 10);
    ASSERT_EQ(values.size(), 18u);

    app::InsertSortedUnique(values, 5); // the 19th entry still goes in
    ASSERT_EQ(values.size(), 19u);
    EXPECT_EQ(values.front(), 5);

    app::InsertSortedUnique(values, 1); // a 20th does not
    app::InsertSortedUnique(values, 1000);
    EXPECT_EQ(values.size(), 19u);
    EXPECT_EQ(values.front(), 5);
    EXPECT_EQ(values.back(), 180);
}

// The names overwrite whatever the string held before, and the default press table has the same
// name as the press table.
TEST(TableNames, ComeFromTheStringTable)
{
    std::string name = "stale";
    app::GetColorBarTableName(name);
    EXPECT_EQ(name, "COLORBAR.DB");
    name = "stale";
    app::GetPressTableName(name);
    EXPECT_EQ(name, "PRESS.DB");
    name.clear();
    app::GetDefaultPressTableName(name);
    EXPECT_EQ(name, "PRESS.DB");
}

TEST(ProfileDoubles, WrittenWithFifteenSignificantDigits)
{
    // Values are written with at most fifteen significant digits in shortest form: trailing zeros
    // dropped, and exponent form for very large or small values such as 1e+20 and 1e-05.
    struct Row { double value; const char* text; } rows[] = {
        {2.5, "2.5"},
        {0.1, "0.1"},
        {100.0, "100"},
        {-0.25, "-0.25"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789.123456789, "123456789.123457"},
        {38.1, "38.1"},
        {1e20, "1e+20"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(app::doubleToProfileText(row.value), row.text);
    }
}

TEST(ProfileDoubles, ReadAsTheLeadingNumberOfTheText)
{
    // Leading spaces and a '+' sign are accepted, and text after the number is ignored. Text with
    // no leading number reads as 0.
    struct Row { const char* text; double value; } rows[] = {
        {"2.5", 2.5},   {"-3", -3.0},   {"1e3", 1000.0}, {"10.0mm", 10.0},
        {"abc", 0.0},   {"", 0.0},      {" 7.5", 7.5},   {"+4.25", 4.25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(app::profileTextToDouble(row.text), row.value);
    }
}

} // namespace
