// The sheet-information record: defaults, the alignment key in hundredths,
// copies and its SHTINFO.DB row.

#include "../colour/StandardColorEnvironment.h"

#include "data/SheetInfoRecord.h"
#include "data/SheetInfoTable.h"

#include <gtest/gtest.h>

namespace {

// Fixture shared by every test in this file; each test gets a fresh StandardColorEnvironment,
// whose path() is also used as the database folder in StoresItsRow.
class SheetInfoRecordTest : public ::testing::Test {
protected:
    // ASSERT_TRUE inside SetUp stops the test before its body runs if the shipped colours fail to
    // load, so no test below runs against an empty colour environment.
    void SetUp() override { ASSERT_TRUE(env.LoadShipped()); }
    StandardColorEnvironment env;
};

// A record built with no setters reads back width 965.0, centred flag 1, alignment key 0.0 and
// standard colour entry 4 as its stock colour.
TEST_F(SheetInfoRecordTest, Defaults)
{
    CSheetInfoRecord record;
    EXPECT_EQ(record.GetSheetWidth(), 965.0);
    EXPECT_EQ(record.IsCentered(), 1);
    EXPECT_EQ(record.GetAlignmentKey(), 0.0);
    EXPECT_EQ(record.GetStockColor()->GetColorName(), GetStandardColorEntry(4)->name);
}

TEST_F(SheetInfoRecordTest, FirstRecordOfARunHasTheStandardStockToo)
{
    // The environment loaded by SetUp is forgotten first, and a record made afterwards must still
    // report the same stock colour name as the Defaults test.
    StandardColorEnvironment::Forget();
    CSheetInfoRecord record; // its stock colour is the run's first colour value
    EXPECT_EQ(record.GetStockColor()->GetColorName(), GetStandardColorEntry(4)->name);
}

// Each case feeds SetAlignmentKey a key and expects the stored integer in hundredths. For example,
// 12.996 becomes 1299.6 and rounds to 1300, while 0.004 becomes 0.4 and rounds to 0.
TEST_F(SheetInfoRecordTest, AlignmentKeyInHundredths)
{
    struct Case {
        double key;
        int stored;
    } cases[] = {
        {3.125, 313}, // a fraction of exactly one half rounds up
        {3.124, 312}, {3.0, 300}, {0.0, 0}, {12.996, 1300}, {0.004, 0},
        {-3.125, -312}, // towards zero: the fraction of a negative key is negative
        {1e12, 2147483646}, // clamped, not an unrepresentable conversion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CSheetInfoRecord record;
        // SetAlignmentKey returns the stored hundredths, so the rounding is checked directly and
        // not only through the getter.
        EXPECT_EQ(record.SetAlignmentKey(c.key), c.stored);
        // EXPECT_DOUBLE_EQ is used here because stored * 0.01 is not exact in binary; for example,
        // 313 * 0.01 is only close to 3.13.
        EXPECT_DOUBLE_EQ(record.GetAlignmentKey(), c.stored * 0.01);
    }
}

// Copy assignment must bring over the width, centred flag, key and stock colour name from the
// source, but keep the target's own link id, unique id and number (10, 20, 30 here, not 1, 2, 3).
TEST_F(SheetInfoRecordTest, CopyKeepsTheTargetsKeys)
{
    CSheetInfoRecord source;
    source.SetSheetWidth(720.0);
    source.SetCentered(0);
    source.SetAlignmentKey(4.5);
    source.GetStockColor()->SetColorName("Matt stock");
    source.SetLinkId(1);
    source.SetUniqueId(2);
    source.SetNumber(3);

    CSheetInfoRecord target;
    target.SetLinkId(10);
    target.SetUniqueId(20);
    target.SetNumber(30);
    target = source;
    EXPECT_EQ(target.GetSheetWidth(), 720.0);
    EXPECT_EQ(target.IsCentered(), 0);
    EXPECT_EQ(target.GetAlignmentKey(), 4.5);
    EXPECT_EQ(target.GetStockColor()->GetColorName(), "Matt stock");
    EXPECT_EQ(target.GetLinkId(), 10);
    EXPECT_EQ(target.GetUniqueId(), 20);
    EXPECT_EQ(target.GetNumber(), 30);
}

TEST_F(SheetInfoRecordTest, StoresItsRow)
{
    CSheetInfoTable table;
    table.SetDirectory(env.path());
    // SHTINFO.DB is created in the environment's folder before any record writes to it.
    ASSERT_TRUE(table.Create());

    CSheetInfoRecord record;
    record.SetLinkId(5);
    record.SetSheetWidth(1020.5);
    record.SetCentered(0);
    record.SetAlignmentKey(7.25);
    record.GetStockColor()->SetStandardColor(15);
    // The link id is set before Open writes the row; the unique id is then read from this record
    // for the lookup below.
    ASSERT_TRUE(record.Open(DbMode::Write, 0, env.path()));

    CSheetInfoRecord loaded;
    loaded.SetLinkId(5);
    // The second record finds the row only through link id 5 and the unique id the written record
    // holds after its Open.
    loaded.SetUniqueId(record.GetUniqueId());
    ASSERT_TRUE(loaded.Open(DbMode::Read, 0, env.path()));
    EXPECT_EQ(loaded.GetSheetWidth(), 1020.5);
    EXPECT_EQ(loaded.IsCentered(), 0);
    EXPECT_EQ(loaded.GetAlignmentKey(), 7.25);
    EXPECT_EQ(loaded.GetStockColor()->GetColorName(), GetStandardColorEntry(15)->name);
    // Comparing the L value as well as the name checks that the colour's values come back from the
    // row, not just its name.
    EXPECT_EQ(loaded.GetStockColor()->GetL(), record.GetStockColor()->GetL());
}

} // namespace
