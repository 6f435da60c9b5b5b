/*
 * Tests the report records and the tables they are stored in. A summary record's statistics come
 * from two passes over the values: summing them and counting keys, finishing the average, then
 * adding each squared deviation and finishing the deviation. Accumulate keeps that order for every
 * summary test. The value record's tests check its defaults and its two clearing methods, which
 * reset different groups of members. The table tests open a database session before each test,
 * create a table in a fresh temporary directory, write rows through a record's write-mode Open and
 * read them back through a cursor or a read-mode Open.
 */
#include "data/ReportRecords.h"

#include "DbTestTables.h"

#include "data/ReportTables.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// --- The summary accumulator -------------------------------------------------------

// The statistics of a few value sets, worked out by hand: the mean and the
// population standard deviation (divided by n, not n - 1).
struct StatsCase {
    const char* name;
    std::vector<double> values;
    double average;
    double deviation;
};

// Worked by hand: the eight values sum to 40, so the mean is 5; their squared deviations
// 9,1,1,1,0,0,4,16 sum to 32, and 32/8 = 4 gives 2. The negative set has mean 0 and squares
// 9+1+1+9 = 20, so 20/4 = 5 gives sqrt(5). The empty set must still give 0 for both.
const StatsCase kStats[] = {
    {"no value", {}, 0.0, 0.0},
    {"one value", {1.25}, 1.25, 0.0},
    {"two values", {1.0, 2.0}, 1.5, 0.5},
    {"eight values", {2, 4, 4, 4, 5, 5, 7, 9}, 5.0, 2.0},
    {"equal values", {0.1, 0.1, 0.1}, 0.1, 0.0},
    {"negative values", {-3.0, -1.0, 1.0, 3.0}, 0.0, std::sqrt(5.0)},
};

// The two passes the computations make over their values.
void Accumulate(CReportJobSummaryRecord& summary, const std::vector<double>& values)
{
    // totalKeys is raised with each sum because the average depends on it; without keys the
    // average stays 0, as StartsAtItsDefaults shows.
    for (double value : values) {
        summary.AddToSum(value);
        ++summary.totalKeys;
    }
    // The expected deviations are taken about the mean, so the average is finished before the
    // second pass begins.
    summary.FinishAverage();
    for (double value : values)
        summary.AddSquaredDeviation(value);
    // The sum of squares is divided by the number of deviations added, which must equal the number
    // of values.
    summary.FinishStandardDeviation();
}

TEST(ReportJobSummaryRecord, AverageAndStandardDeviation)
{
    // Each case gets a fresh summary, so no sum or count carries over from the case before.
    for (const StatsCase& c : kStats) {
        SCOPED_TRACE(c.name);
        CReportJobSummaryRecord summary;
        Accumulate(summary, c.values);
        EXPECT_NEAR(c.average, summary.average, 1e-12);
        EXPECT_NEAR(c.deviation, summary.standardDeviation, 1e-12);
        // For the empty set the deviation count is 0, and the deviation must still come out as 0
        // rather than NaN from 0/0, which the next check confirms.
        EXPECT_EQ(static_cast<int>(c.values.size()), summary.GetDeviationCount());
        EXPECT_FALSE(std::isnan(summary.standardDeviation));
    }
}

// A quotient that is exactly 0 gives 0, never the square root's -0 or NaN.
TEST(ReportJobSummaryRecord, ZeroSpreadIsExactlyZero)
{
    CReportJobSummaryRecord summary;
    Accumulate(summary, {3.0, 3.0});
    // For {3, 3} the average is 3 and both squared deviations are 0, so the quotient is 0/2 = 0.
    // EXPECT_EQ also accepts -0.0, so the sign is checked separately.
    EXPECT_EQ(0.0, summary.standardDeviation);
    EXPECT_FALSE(std::signbit(summary.standardDeviation));
}

TEST(ReportJobSummaryRecord, StartsAtItsDefaults)
{
    CReportJobSummaryRecord summary;
    EXPECT_EQ(1, summary.identification);
    EXPECT_EQ(0, summary.totalKeys);
    EXPECT_EQ(0, summary.totalKeysOut);
    EXPECT_EQ(0.0, summary.average);
    EXPECT_EQ(0.0, summary.standardDeviation);
    // The maximum starts at the lowest finite double and the minimum at the highest, so any real
    // value is at least the starting maximum and at most the starting minimum.
    EXPECT_EQ(-1.7976931348623157e308, summary.maximum);
    EXPECT_EQ(1.7976931348623157e308, summary.minimum);
    EXPECT_TRUE(summary.computationType.empty() && summary.patchType.empty() && summary.inkName.empty());

    // Without keys the average stays 0, however much was summed.
    summary.AddToSum(4.0);
    // A sum of 4.0 with totalKeys still 0 leaves the average at 0.
    summary.FinishAverage();
    EXPECT_EQ(0.0, summary.average);
}

// --- CReportValueRecord -------------------------------------------------------------

TEST(ReportValueRecord, DefaultsAndClearing)
{
    CReportValueRecord value;
    EXPECT_EQ(1, value.identification);
    EXPECT_EQ(0, value.sampleNumber);
    // Print units default to -1 in all three slots and tint to -1; ResetComputationFields restores
    // these same values.
    EXPECT_EQ((std::array<std::int32_t, 3>{-1, -1, -1}), value.printUnits);
    EXPECT_EQ(-1, value.tintType);
    EXPECT_EQ(0, value.failed);
    EXPECT_EQ(0, value.dud);

    value.computationType = "Density";
    value.patchType = "Solid";
    value.inkName = "Cyan";
    value.calculationType = "Absolute";
    value.tintType = 50;
    value.printUnits = {0, 1, 2};
    value.actionLimit = 0.1;
    value.controlLimit = 0.2;
    value.values = {1.0, 2.0, 3.0};
    value.targets = {1.5, 2.5, 3.5};
    value.independentDiff = 0.3;
    value.failed = 1;
    value.dud = 1;
    value.sheetName = "Production";
    value.filter = "Cyan";

    // ClearValues zeroes the values, targets, independent difference and flags, but keeps the
    // computation strings and the limits.
    value.ClearValues();
    EXPECT_EQ((std::array<double, 3>{}), value.values);
    EXPECT_EQ((std::array<double, 3>{}), value.targets);
    EXPECT_EQ(0.0, value.independentDiff);
    EXPECT_EQ(0, value.failed);
    EXPECT_EQ(0, value.dud);
    EXPECT_EQ("Density", value.computationType); // not a value
    EXPECT_EQ(0.1, value.actionLimit);

    // ResetComputationFields clears the computation strings, tint, print units and limits, but not
    // the sheet name or filter.
    value.ResetComputationFields();
    EXPECT_TRUE(value.computationType.empty() && value.patchType.empty() && value.inkName.empty() &&
                value.calculationType.empty());
    EXPECT_EQ(-1, value.tintType);
    EXPECT_EQ((std::array<std::int32_t, 3>{-1, -1, -1}), value.printUnits);
    EXPECT_EQ(0.0, value.actionLimit);
    EXPECT_EQ(0.0, value.controlLimit);
    EXPECT_EQ("Production", value.sheetName); // not the computation's
    EXPECT_EQ("Cyan", value.filter);
}

class ReportTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::OpenDbSession()); }
    testsupport::TempDir m_dir;
};

// Rows go into the unindexed table in the order they are written and come
// back so; the misspelt "CALCUATION TYPE" and the mixed-case "Filter" fields
// carry their members.
TEST_F(ReportTablesTest, ValueRowsRoundTripInOrder)
{
    CReportValueTable create;
    create.SetDirectory(m_dir.path());
    ASSERT_TRUE(create.Create());

    std::vector<CReportValueRecord> written(3);
    for (int i = 0; i < 3; ++i) {
        CReportValueRecord& row = written[static_cast<std::size_t>(i)];
        // Identification counts down 9, 8, 7, so getting the rows back in this order shows they
        // return as written, not sorted by id.
        row.identification = 9 - i;
        row.sampleNumber = i + 1;
        row.sheetName = "OK Sheet";
        row.sheetDate = "12/12/2026";
        row.sheetTime = "02:13:09";
        row.computationType = "Dot Gain";
        row.patchType = "Tint";
        row.inkName = "Magenta";
        row.calculationType = "Relative to paper";
        row.printUnits = {1, -1, -1};
        row.actionLimit = 3.0;
        row.controlLimit = 5.0;
        row.keyNumber = 12;
        row.values = {14.25, 0.5, -0.75};
        row.targets = {13.0, 0.0, 0.0};
        row.independentDiff = 1.25;
        // Failed alternates 0, 1, 0, so two swapped rows would show.
        row.failed = i % 2;
        row.dud = 0;
        row.filter = "Green";
        row.tintType = 50;
        // Each write-mode Open adds one row, so three rows end up in the table.
        ASSERT_TRUE(row.Open(DbMode::Write, 0, m_dir.path()));
    }

    CReportValueRecord read;
    CDbCursor cursor(&read, m_dir.path());
    ASSERT_TRUE(cursor.IsOpen());
    for (const CReportValueRecord& expected : written) {
        ASSERT_TRUE(cursor.FetchNext());
        EXPECT_EQ(expected.identification, read.identification);
        EXPECT_EQ(expected.sampleNumber, read.sampleNumber);
        EXPECT_EQ(expected.sheetName, read.sheetName);
        EXPECT_EQ(expected.sheetDate, read.sheetDate);
        EXPECT_EQ(expected.sheetTime, read.sheetTime);
        EXPECT_EQ(expected.computationType, read.computationType);
        EXPECT_EQ(expected.patchType, read.patchType);
        EXPECT_EQ(expected.inkName, read.inkName);
        EXPECT_EQ(expected.calculationType, read.calculationType);
        EXPECT_EQ(expected.printUnits, read.printUnits);
        EXPECT_EQ(expected.actionLimit, read.actionLimit);
        EXPECT_EQ(expected.controlLimit, read.controlLimit);
        EXPECT_EQ(expected.keyNumber, read.keyNumber);
        EXPECT_EQ(expected.values, read.values);
        EXPECT_EQ(expected.targets, read.targets);
        EXPECT_EQ(expected.independentDiff, read.independentDiff);
        EXPECT_EQ(expected.failed, read.failed);
        EXPECT_EQ(expected.dud, read.dud);
        EXPECT_EQ(expected.filter, read.filter);
        EXPECT_EQ(expected.tintType, read.tintType);

        // Fields 8 and 24 are read straight from the table, so the check does not rely on the
        // record's own mapping of those names.
        CDbTable& table = *cursor.GetTable();
        std::string text;
        ASSERT_TRUE(table.GetStringField(8, &text)); // "CALCUATION TYPE"
        EXPECT_EQ(expected.calculationType, text);
        ASSERT_TRUE(table.GetStringField(24, &text)); // "Filter"
        EXPECT_EQ(expected.filter, text);
    }
    // Exactly the three written rows are there.
    EXPECT_FALSE(cursor.FetchNext());

    // Opened for reading, a record takes the first row.
    CReportValueRecord first;
    // The first row is the one written with identification 9.
    ASSERT_TRUE(first.Open(DbMode::Read, 0, m_dir.path()));
    EXPECT_EQ(9, first.identification);
    EXPECT_EQ("Relative to paper", first.calculationType);
}

TEST_F(ReportTablesTest, ReadingAnEmptyReportTableFails)
{
    CReportJobSummaryTable create;
    create.SetDirectory(m_dir.path());
    ASSERT_TRUE(create.Create());
    CReportJobSummaryRecord summary;
    EXPECT_FALSE(summary.Open(DbMode::Read, 0, m_dir.path()));
    // Reading fails both on an empty table and in a directory that does not exist.
    EXPECT_FALSE(summary.Open(DbMode::Read, 0, m_dir.path() + "/missing"));
}

TEST_F(ReportTablesTest, SummaryRowsRoundTrip)
{
    CReportJobSummaryTable create;
    create.SetDirectory(m_dir.path());
    ASSERT_TRUE(create.Create());

    CReportJobSummaryRecord summary;
    summary.identification = 14;
    summary.computationType = "DEcmc";
    summary.patchType = "Solid";
    summary.inkName = "Black";
    summary.totalKeysOut = 2;
    // For {1, 2, 4} there are three keys and the average is 7/3. Maximum, minimum and range are
    // set by hand, since Accumulate does not set them.
    Accumulate(summary, {1.0, 2.0, 4.0});
    summary.maximum = 4.0;
    summary.minimum = 1.0;
    summary.range = 3.0;
    summary.tintType = 0;
    ASSERT_TRUE(summary.Open(DbMode::Write, 0, m_dir.path()));

    CReportJobSummaryRecord read;
    CDbCursor cursor(&read, m_dir.path());
    ASSERT_TRUE(cursor.FetchNext());
    EXPECT_EQ(14, read.identification);
    EXPECT_EQ("DEcmc", read.computationType);
    EXPECT_EQ("Solid", read.patchType);
    EXPECT_EQ("Black", read.inkName);
    EXPECT_EQ(3, read.totalKeys);
    EXPECT_EQ(2, read.totalKeysOut);
    EXPECT_DOUBLE_EQ(7.0 / 3.0, read.average);
    EXPECT_EQ(4.0, read.maximum);
    EXPECT_EQ(1.0, read.minimum);
    EXPECT_EQ(3.0, read.range);
    // The deviation is compared with the value that was written, so any loss in storage shows.
    EXPECT_DOUBLE_EQ(summary.standardDeviation, read.standardDeviation);
    EXPECT_EQ(0, read.tintType);
    EXPECT_FALSE(cursor.FetchNext());
}

TEST_F(ReportTablesTest, InfoRowIsReadByItsId)
{
    CReportInfoTable create;
    create.SetDirectory(m_dir.path());
    ASSERT_TRUE(create.Create());

    // Texts are "id-index", so reading the wrong row gives different strings.
    for (int id : {1, 2}) {
        CReportInfoRecord info;
        info.id = id;
        for (int t = 0; t < CReportInfoRecord::TextCount; ++t)
            info.texts[static_cast<std::size_t>(t)] = std::to_string(id) + "-" + std::to_string(t);
        ASSERT_TRUE(info.Open(DbMode::Write, 0, m_dir.path()));
    }

    CReportInfoRecord read;
    read.id = 2;
    ASSERT_TRUE(read.Open(DbMode::Read, 0, m_dir.path()));
    for (int t = 0; t < CReportInfoRecord::TextCount; ++t)
        EXPECT_EQ("2-" + std::to_string(t), read.texts[static_cast<std::size_t>(t)]);

    // No row has id 3, so the read fails.
    read.id = 3;
    EXPECT_FALSE(read.Open(DbMode::Read, 0, m_dir.path()));
}

} // namespace
