// The ink record: standard colours, its description, copies and INK.DB rows.

#include "../colour/StandardColorEnvironment.h"

#include "data/InkRecord.h"
#include "data/InkTable.h"

#include <gtest/gtest.h>

namespace {

// The shipped standard colour environment is loaded before each test. The GetStandardColorEntry
// lookups and the table folder passed to Open both depend on it, and a failed load ends the test
// at once.
class InkRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.LoadShipped()); }
    StandardColorEnvironment env;
};

TEST_F(InkRecordTest, Defaults)
{
    CInkRecord ink;
    EXPECT_EQ(ink.GetName(), "");
    EXPECT_FALSE(ink.IsUsed());
    // A fresh record already carries the colour of standard entry 4, while its name stays empty.
    // The name only follows a colour once SetStandardColor is called, as the next test shows.
    EXPECT_EQ(ink.GetColor()->GetColorName(), GetStandardColorEntry(4)->name);
}

TEST_F(InkRecordTest, StandardColourNamesTheInk)
{
    CInkRecord ink;
    ink.SetStandardColor(1);
    EXPECT_EQ(ink.GetName(), GetStandardColorEntry(1)->name);
    EXPECT_EQ(ink.GetColor()->GetColorName(), GetStandardColorEntry(1)->name);
}

TEST_F(InkRecordTest, DescriptionOfUsedAndUnusedInks)
{
    CInkRecord ink;
    ink.SetStandardColor(0);
    EXPECT_EQ(ink.GetDescription(false), "Not Used");
    ink.SetUsed(true);
    EXPECT_EQ(ink.GetDescription(true), ink.GetName() + "\n\n" + ink.GetColor()->GetInfoText(true));
    ink.SetName("Anything");
    ink.SetUsed(false);
    EXPECT_EQ(ink.GetDescription(true), "Not Used");
}

TEST_F(InkRecordTest, CopyTakesKeysNameFlagAndColour)
{
    CInkRecord source;
    source.SetStandardColor(2);
    source.SetUsed(true);
    source.SetLinkId(4);
    source.SetUniqueId(9);
    source.SetNumber(2);
    CInkRecord target;
    target = source;
    EXPECT_EQ(target.GetName(), source.GetName());
    EXPECT_TRUE(target.IsUsed());
    EXPECT_EQ(target.GetColor()->GetColorName(), source.GetColor()->GetColorName());
    // The colours compare equal by name, but each record holds its own colour object, so changing
    // one record's colour cannot reach the other.
    EXPECT_NE(target.GetColor(), source.GetColor()) << "each record keeps its own colour";
    EXPECT_EQ(target.GetLinkId(), 4);
    EXPECT_EQ(target.GetUniqueId(), 9);
    EXPECT_EQ(target.GetNumber(), 2);
}

TEST_F(InkRecordTest, StoresItsRowInInkAndSpotTables)
{
    // The same write-then-read round trip runs against both INK.DB and SPTCLR.DB. Each table is
    // freshly created in the environment folder.
    for (const char* file : {"INK.DB", "SPTCLR.DB"}) {
        SCOPED_TRACE(file);
        CInkTable table;
        table.SetDirectory(env.path());
        table.SetFileName(file);
        ASSERT_TRUE(table.Create());

        CInkRecord ink;
        ink.SetLinkId(3);
        ink.SetNumber(1);
        ink.SetStandardColor(5);
        ink.SetUsed(true);
        ASSERT_TRUE(ink.Open(DbMode::Write, 0, env.path(), file));

        CInkRecord loaded;
        loaded.SetLinkId(3);
        loaded.SetNumber(1);
        // The reader is keyed by the same link id and number and by the unique id that ink holds
        // after its write. Opening it in Read mode then fills the name, the used flag and the
        // colour from that row.
        loaded.SetUniqueId(ink.GetUniqueId());
        ASSERT_TRUE(loaded.Open(DbMode::Read, 0, env.path(), file));
        EXPECT_EQ(loaded.GetName(), GetStandardColorEntry(5)->name);
        EXPECT_TRUE(loaded.IsUsed());
        EXPECT_EQ(loaded.GetColor()->GetColorName(), GetStandardColorEntry(5)->name);
        // Density is compared as well, so the row carries more of the colour than its name.
        EXPECT_EQ(loaded.GetColor()->GetDensity(), ink.GetColor()->GetDensity());
    }
}

} // namespace
