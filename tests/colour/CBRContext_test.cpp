/*
 * Tests CCBRContext, which keeps for one colour bar number its repeat definition and a reversed
 * copy of it. It also holds an ink table, a profile buffer, regions, a paper reference and scan
 * settings. ContextTest takes inks and a ready context from a recognition_test::Job.
 * ContextTableTest opens a database session and creates an empty CBRCTX.DB in a fresh folder
 * before each test. Saving and loading go through Open with a mode and a folder.
 */
#include "RecognitionFixture.h"
#include "DbTestSession.h"
#include "data/CbrContextTable.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using recognition_test::RecognitionTest;

class ContextTest : public RecognitionTest {
protected:
    recognition_test::Job job;
};

TEST_F(ContextTest, NewContextWithoutABar)
{
    // A context built from a bar number alone has empty repeat and reversed definitions and no
    // locked region or patch.
    CCBRContext ctx(3);
    EXPECT_EQ(ctx.GetCbarNumber(), 3);
    EXPECT_EQ(ctx.GetRepeatDef()->GetPatchCount(), 0);
    EXPECT_EQ(ctx.GetReversedRepeatDef()->GetPatchCount(), 0);
    EXPECT_EQ(ctx.GetIllumObs(), 4);
    EXPECT_EQ(ctx.GetLockRegion(), -1);
    EXPECT_EQ(ctx.GetLockPatch(), -1);
    EXPECT_EQ(ctx.GetPaperAdjustment(), 0.0);
    EXPECT_FALSE(ctx.WasReRecognized());
    // SetLock returns 0 on this empty context.
    EXPECT_EQ(ctx.SetLock(0, 0, false), 0);
}

TEST_F(ContextTest, ReversedRepeatRunsLastToFirstFromZero)
{
    // Three patches of widths 4, 5 and 7 are appended in turn: ink 0, ink 1, then paper.
    CColorBarDef bar;
    {
        auto p = recognition_test::makePatch({kPatchSolid, 0}, 4.0);
        bar.InsertPatch(p, -1, true);
    }
    {
        auto p = recognition_test::makePatch({kPatchSolid, 1}, 5.0);
        bar.InsertPatch(p, -1, true);
    }
    {
        auto p = recognition_test::makePatch({kPatchPaper, 0}, 7.0);
        bar.InsertPatch(p, -1, true);
    }
    // The reversed copy puts the last patch first and recomputes starts from 0 by summing widths.
    // Paper (7) starts at 0, ink 1 (5) at 7, and ink 0 (4) at 12.
    CCBRContext ctx(0, &bar);
    const CColorBarDef& reversed = *ctx.GetReversedRepeatDef();
    ASSERT_EQ(reversed.GetPatchCount(), 3);
    EXPECT_EQ(reversed.GetPatchAt(0)->GetPatchType(), kPatchPaper);
    EXPECT_EQ(reversed.GetPatchAt(0)->GetStart(), 0.0);
    EXPECT_EQ(reversed.GetPatchAt(1)->GetInk(), 1);
    EXPECT_EQ(reversed.GetPatchAt(1)->GetStart(), 7.0);
    EXPECT_EQ(reversed.GetPatchAt(2)->GetInk(), 0);
    EXPECT_EQ(reversed.GetPatchAt(2)->GetStart(), 12.0);
    EXPECT_EQ(ctx.GetRepeatDef()->GetPatchAt(0)->GetStart(), 0.0) << "the repeat itself is unchanged";

    CColorBarDef shorter;
    {
        auto p = recognition_test::makePatch({kPatchSolid, 2}, 5.0);
        shorter.InsertPatch(p, -1, true);
    }
    // SetColorBarDef replaces the repeat, returns it, and rebuilds the reversed copy, which now
    // holds only the new patch.
    EXPECT_EQ(ctx.SetColorBarDef(shorter), ctx.GetRepeatDef());
    ASSERT_EQ(ctx.GetReversedRepeatDef()->GetPatchCount(), 1);
    EXPECT_EQ(ctx.GetReversedRepeatDef()->GetPatchAt(0)->GetInk(), 2);
}

TEST_F(ContextTest, InkTable)
{
    CCBRContext ctx(0);
    // The table has entries 0 and 1. SetInk returns 1 for an index in range and 0 for 2 or -1.
    ctx.SetInkCount(2);
    EXPECT_EQ(ctx.SetInk(0, 5, "Cyan", job.inks[1]), 1);
    EXPECT_EQ(ctx.SetInk(2, 6, "Out", job.inks[1]), 0);
    EXPECT_EQ(ctx.SetInk(-1, 6, "Out", job.inks[1]), 0);
    EXPECT_TRUE(ctx.IsInkUsed(0));
    EXPECT_FALSE(ctx.IsInkUsed(1)) << "a new entry has id 0";
    EXPECT_FALSE(ctx.IsInkUsed(2));
    const CCbrInk& fresh = *ctx.GetInk(1);
    EXPECT_TRUE(fresh.name.empty());
    EXPECT_TRUE(fresh.reflectances.IsZero());

    // ComputeInkColours fills in L, C, h and the chromatic flag from each entry's reflectances.
    ctx.ComputeInkColours();
    const CCbrInk& cyan = *ctx.GetInk(0);
    EXPECT_EQ(cyan.chromatic, 1);
    // The shipped cyan is fitted to L* 55, a* -37, b* -50 (D50/2°): C* 62.2, h 233.5°.
    EXPECT_NEAR(cyan.L, 55.0, 0.1);
    EXPECT_NEAR(cyan.C, 62.2, 0.1);
    EXPECT_NEAR(cyan.h, 233.5, 0.1);

    // Zero is an accepted count and empties the table.
    ctx.SetInkCount(0);
    EXPECT_EQ(ctx.GetInkCount(), 0);
}

TEST_F(ContextTest, ProfileIsKeptToItsBuffer)
{
    CCBRContext ctx(0);
    std::vector<std::uint8_t> bytes(300);
    std::iota(bytes.begin(), bytes.end(), 0);
    // Sizes are capped at 255: asking for 300, or later 256, leaves 255, and the call still
    // returns 1.
    EXPECT_EQ(ctx.SetProfileSize(300), 1);
    EXPECT_EQ(ctx.GetProfileSize(), 255);
    // Only as many bytes as the current size are copied, so of the 300 supplied, values 0 to 254
    // are kept.
    EXPECT_EQ(ctx.SetProfile(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(ctx.GetProfile()[254], 254);
    ctx.SetProfileSize(256);
    EXPECT_EQ(ctx.GetProfileSize(), 255);
    // A size below the cap is taken as given.
    ctx.SetProfileSize(10);
    EXPECT_EQ(ctx.GetProfileSize(), 10);
    // Never more than the caller handed over.
    CCBRContext other(0);
    other.SetProfileSize(200);
    const std::uint8_t few[3] = {7, 8, 9};
    other.SetProfile(few, 3);
    EXPECT_EQ(other.GetProfile()[2], 9);
    // Beyond the 3 bytes supplied, the buffer holds zeros.
    EXPECT_EQ(other.GetProfile()[3], 0);
    // 65535 is accepted as a scan-time limit and kept unchanged.
    EXPECT_EQ(ctx.SetMaxScanTime(65535), 1);
    EXPECT_EQ(ctx.GetMaxScanTime(), 65535);
}

TEST_F(ContextTest, AssignmentCopiesEverythingDeeply)
{
    // The Job's context has four inks and a 13-patch repeat. The test sets further fields to
    // non-default values so the copy can be told apart from a fresh one.
    auto ctx = job.context();
    ctx->SetProfileSize(4);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    ctx->SetProfile(bytes, 4);
    ctx->SetMaxScanTime(12);
    ctx->SetIllumObs(7);
    ctx->SetPaperAdjustment(2.5);
    auto added = recognition_test::makePatch({kPatchSolid, 3}, 5.0);
    ctx->GetColorBarDef()->InsertPatch(added, -1, true);
    CCbrRegion region;
    region.SetBegin(3.0);
    ctx->GetRegions().push_back(region);

    // The target starts with bar number 9, so copying the source's 0 is visible.
    CCBRContext copy(9);
    copy = *ctx;
    EXPECT_EQ(copy.GetCbarNumber(), 0);
    EXPECT_EQ(copy.GetProfileSize(), 4);
    EXPECT_EQ(copy.GetProfile()[3], 4);
    EXPECT_EQ(copy.GetMaxScanTime(), 12);
    EXPECT_EQ(copy.GetIllumObs(), 7);
    EXPECT_EQ(copy.GetPaperAdjustment(), 2.5);
    EXPECT_EQ(copy.GetInkCount(), 4);
    EXPECT_EQ(copy.GetInk(2)->name, "Magenta");
    ASSERT_EQ(copy.GetRepeatDef()->GetPatchCount(), 13);
    // The copy owns its own patch objects rather than sharing the source's pointers.
    EXPECT_NE(copy.GetRepeatDef()->GetPatchAt(0), ctx->GetRepeatDef()->GetPatchAt(0));
    EXPECT_EQ(copy.GetReversedRepeatDef()->GetPatchCount(), 13);
    ASSERT_EQ(copy.GetColorBarDef()->GetPatchCount(), 1);
    ASSERT_EQ(copy.GetRegions().size(), 1u);
    EXPECT_EQ(copy.GetRegions()[0].GetBegin(), 3.0);
    // Each copied region's current reflectances equal its stored ones.
    EXPECT_EQ(copy.GetRegions()[0].GetCurrentReflectances(), copy.GetRegions()[0].GetReflectances());
    EXPECT_EQ(copy.GetPaperReference()->GetAt(10), ctx->GetPaperReference()->GetAt(10));
}

// CBRCTX.DB keeps the bar number, the profile and its size and the scan-time
// limit; inks, bars, regions and the paper adjustment stay in memory.
class ContextTableTest : public ::testing::Test {
protected:
    // A database session must be open before the table is created empty in the fresh folder.
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::OpenDbSession());
        CCbrContextTable table;
        table.SetDirectory(folder.path());
        ASSERT_TRUE(table.Create());
    }

    // Counts rows by walking a freshly opened table from its start until NextRow returns false.
    int rowCount()
    {
        CCbrContextTable table;
        table.SetDirectory(folder.path());
        EXPECT_TRUE(table.Open());
        EXPECT_TRUE(table.SetToBegin());
        int rows = 0;
        bool atEnd = false;
        while (table.NextRow(atEnd)) ++rows;
        return rows;
    }

    testsupport::TempDir folder;
    recognition_test::Job job;
};

TEST_F(ContextTableTest, SavedFieldsComeBackAndNothingElse)
{
    auto saved = job.context();
    saved->SetLinkId(7);
    saved->SetNumber(2);
    std::vector<std::uint8_t> bytes(300);
    // Bytes run 255, 254, and so on downward. After the cap at 255, the stored profile starts at
    // 255 and ends at 1, because byte 254 holds 255 minus 254.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(255 - i % 256);
    saved->SetProfileSize(300);
    saved->SetProfile(bytes.data(), bytes.size());
    saved->SetMaxScanTime(65000);
    saved->SetPaperAdjustment(4.0);
    // Opening in write mode saves the row.
    ASSERT_TRUE(saved->Open(DbMode::Write, 0, folder.path()));
    EXPECT_NE(saved->GetUniqueId(), 0) << "the engine numbers a new row";

    // The loader starts from bar number 9, so reading 0 back shows the stored value. It takes the
    // saved link id, number and unique id before reading.
    CCBRContext loaded(9);
    loaded.SetLinkId(7);
    loaded.SetNumber(2);
    loaded.SetUniqueId(saved->GetUniqueId());
    ASSERT_TRUE(loaded.Open(DbMode::Read, 0, folder.path()));
    EXPECT_EQ(loaded.GetCbarNumber(), 0);
    EXPECT_EQ(loaded.GetProfileSize(), 255);
    EXPECT_EQ(loaded.GetProfile()[0], 255);
    EXPECT_EQ(loaded.GetProfile()[254], 1);
    EXPECT_EQ(loaded.GetMaxScanTime(), 65000);
    EXPECT_EQ(loaded.GetInkCount(), 0);
    EXPECT_EQ(loaded.GetRepeatDef()->GetPatchCount(), 0);
    EXPECT_EQ(loaded.GetPaperAdjustment(), 0.0);
}

TEST_F(ContextTableTest, ASavedContextIsRewrittenInPlace)
{
    // The first write creates the row and its unique id. The second rewrites that same row, so the
    // table ends with one row holding scan time 30.
    CCBRContext ctx(1);
    ASSERT_TRUE(ctx.Open(DbMode::Write, 0, folder.path()));
    ctx.SetMaxScanTime(30);
    ASSERT_TRUE(ctx.Open(DbMode::Write, 0, folder.path()));
    EXPECT_EQ(rowCount(), 1);
    CCBRContext loaded(0);
    loaded.SetUniqueId(ctx.GetUniqueId());
    ASSERT_TRUE(loaded.Open(DbMode::Read, 0, folder.path()));
    EXPECT_EQ(loaded.GetMaxScanTime(), 30);
    EXPECT_EQ(loaded.GetCbarNumber(), 1);
}

} // namespace
