/*
 * Drives the colour bar recognition context through scans built from synthetic measurement events
 * and checks the regions it lays out. eventOf writes flat reflectance curves and patch positions
 * into a property bag. load wraps that bag in a measure event for LoadScan, and expectRegions
 * compares the resulting regions by begin, width and state. The fixture's bar sets the filler
 * width used for gaps, and the correction factor, the progress callback and the abort flag are set
 * before a scan. Several tests load more than one scan into the same context, so every LoadScan
 * must replace the regions of the one before.
 */
#include "RecognitionFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using recognition_test::RecognitionTest;

// One measured patch: begin and end are the x positions written as PatchBeginXPos and
// PatchEndXPos, in the millimetres the expected regions use.
struct RawPatch {
    double begin, end;
    double value; // flat reflectance in per cent; 0 is an all-zero curve
};

// Builds an event in the key layout LoadScan reads: 31 wavelengths, a data set count, and for each
// patch n a constant 31-value curve plus its begin and end, all keyed with the suffix n. Patch 0,
// for example, gives SpectralDataSet0, PatchBeginXPos0 and PatchEndXPos0.
std::shared_ptr<devices::PropertyBag> eventOf(const std::vector<RawPatch>& patches)
{
    auto bag = std::make_shared<devices::PropertyBag>();
    bag->setInt16("NumWavelengths", 31);
    bag->setInt16("NumSpectralDataSets", static_cast<std::int16_t>(patches.size()));
    for (std::size_t n = 0; n < patches.size(); ++n) {
        std::vector<float> data(31, static_cast<float>(patches[n].value));
        const std::string i = std::to_string(n);
        bag->setFloatArray("SpectralDataSet" + i, data.data(), 31);
        bag->setFloat("PatchBeginXPos" + i, static_cast<float>(patches[n].begin));
        bag->setFloat("PatchEndXPos" + i, static_cast<float>(patches[n].end));
    }
    return bag;
}

// The expected layout of one region; state is 1 for a region built from a measured patch and 0 for
// a filler laid into a gap, as the filler test checks.
struct Expected {
    double begin, width;
    int state;
};

class ScanRegionsTest : public RecognitionTest {
protected:
    // A bar whose smallest patch is 2 mm wide: the filler width.
    ScanRegionsTest()
    {
        recognition_test::fillBar(bar, {{kPatchSolid, 0}, {kPatchSolid, 1}}, 2.0);
        // The context keeps the address of bar; bar is declared before context, so it is destroyed
        // after the context.
        context = std::make_unique<CCBRContext>(0, &bar);
    }

    void load(const std::vector<RawPatch>& patches)
    {
        auto bag = eventOf(patches);
        CPelmoMeasureEvent event(bag);
        ASSERT_TRUE(context->LoadScan(&event));
    }

    void expectRegions(const std::vector<Expected>& expected)
    {
        // The size is asserted first, so the indexing in the loop stays in range.
        const auto& regions = context->GetRegions();
        ASSERT_EQ(regions.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("region " + std::to_string(i));
            EXPECT_NEAR(regions[i].GetBegin(), expected[i].begin, 1e-6);
            EXPECT_NEAR(regions[i].GetWidth(), expected[i].width, 1e-6);
            EXPECT_EQ(regions[i].GetState(), expected[i].state);
        }
    }

    CColorBarDef bar;
    std::unique_ptr<CCBRContext> context;
};

TEST_F(ScanRegionsTest, GapRules)
{
    struct Row {
        const char* name;
        std::vector<RawPatch> patches;
        std::vector<Expected> regions;
    } rows[] = {
        {"a gap of exactly MaxGap is shared out, 0.6 to the left",
         {{0, 5, 50}, {8, 13, 50}},
         {{0, 6.8, 1}, {6.8, 6.2, 1}}},
        {"a gap of 3.01 mm is filled with 2.0 and 1.01 mm",
         {{0, 5, 50}, {8.01, 13, 50}},
         {{0, 5, 1}, {5, 2, 0}, {7, 1.01, 0}, {8.01, 4.99, 1}}},
        {"a small gap before the first region stays uncovered",
         {{2.5, 7, 50}, {7, 12, 50}},
         {{2.5, 4.5, 1}, {7, 5, 1}}},
        {"a wide gap before the first region is filled from 0.0",
         {{5, 10, 50}},
         {{0, 2, 0}, {2, 2, 0}, {4, 1, 0}, {5, 5, 1}}},
        {"an all-zero curve makes no region and keeps the previous end",
         {{0, 5, 50}, {5, 6, 0}, {6, 11, 50}},
         {{0, 5.6, 1}, {5.6, 5.4, 1}}},
        {"an overlapping patch makes no region",
         {{0, 5, 50}, {4, 9, 50}, {6, 11, 50}},
         {{0, 5.6, 1}, {5.6, 5.4, 1}}},
        {"touching patches need no sharing",
         {{0, 5, 50}, {5, 10, 30}},
         {{0, 5, 1}, {5, 5, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(row.patches);
        expectRegions(row.regions);
    }
}

TEST_F(ScanRegionsTest, FillerRegionsAreEmptyAndMeasuredOnesCarryTheirColour)
{
    // The 5 mm gap from 5 to 10 is over the limit and takes fillers of 2, 2 and 1 mm, so there are
    // five regions and index 1 is the first filler.
    load({{0, 5, 50}, {10, 15, 20}});
    const auto& regions = context->GetRegions();
    ASSERT_EQ(regions.size(), 5u);
    const CCbrRegion& filler = regions[1];
    EXPECT_EQ(filler.GetState(), 0);
    EXPECT_EQ(filler.assignedInk, -1);
    EXPECT_EQ(filler.L, 0.0);
    EXPECT_EQ(filler.C, 0.0);
    EXPECT_TRUE(filler.GetReflectances()->IsZero());
    // A flat 50 % reflectance: Y = 50, L* = 116 * 0.5^(1/3) - 16 = 76.07; neutral.
    EXPECT_NEAR(regions[0].L, 76.07, 0.01);
    EXPECT_NEAR(regions[0].C, 0.0, 1e-6);
    // A flat curve has a* = b* = 0, so its chroma is zero and the region is expected to count as
    // not chromatic.
    EXPECT_EQ(regions[0].chromatic, 0);
}

TEST_F(ScanRegionsTest, AZeroWidthPatchInTheBarFallsBackToTheGapLimitAsFiller)
{
    // With a smallest bar patch of 0 mm there is no usable filler width, so the context is
    // expected to use the 3 mm gap limit instead: 7 mm becomes 3 + 3 + 1.
    recognition_test::fillBar(bar, {{kPatchSolid, 0}, {kPatchSolid, 1}}, 0.0);
    context->SetColorBarDef(bar);
    load({{0, 5, 50}, {12, 17, 50}}); // a 7 mm gap in 3 mm fillers
    expectRegions({{0, 5, 1}, {5, 3, 0}, {8, 3, 0}, {11, 1, 0}, {12, 5, 1}});
}

TEST_F(ScanRegionsTest, CorrectionFactorScalesEveryCurve)
{
    // The factor is a global parameter applied when regions are built: each of the 31 values of 40
    // becomes 40 × 1.1 = 44 in the region, while the stored scan patch keeps the raw 40.
    GetCbrParameters().colorCorrection = 1.1;
    load({{0, 5, 40}});
    const CCbrRegion& scaled = context->GetRegions()[0];
    for (int i = 0; i < 31; ++i) EXPECT_NEAR(scaled.GetReflectances()->GetAt(i), 44.0, 1e-5);
    // L* of a flat 44 %: 116 * 0.44^(1/3) - 16 = 72.23.
    EXPECT_NEAR(scaled.L, 72.23, 0.01);
    EXPECT_EQ(context->GetScanPatches().GetAt(0)->GetReflectances()->GetAt(0), 40.0) << "the scan itself stays";

    // With a factor of 1.0 the curves come through unchanged, and the shared parameter is back at
    // its neutral value for later tests.
    GetCbrParameters().colorCorrection = 1.0;
    load({{0, 5, 40}});
    EXPECT_EQ(context->GetRegions()[0].GetReflectances()->GetAt(3), 40.0);
}

TEST_F(ScanRegionsTest, SetColorCorrectionFactorFromTheYOfBothCurves)
{
    // Points the CBR log at a file in the test folder, so the lines SetColorCorrectionFactor
    // writes can be read back below.
    ASSERT_TRUE(GetApp()->WriteProfileString("CBR", "Log", dir.file("cbr.log")));
    CReflectances standard, measured, black;
    for (int i = 0; i < 31; ++i) {
        standard.SetAt(i, 90.0);
        measured.SetAt(i, 80.0);
    }
    // Both curves are flat, so their Y values stand in the same ratio as the curves: 90 / 80 =
    // 1.125 becomes the factor.
    context->SetColorCorrectionFactor(&standard, &measured);
    EXPECT_NEAR(GetCbrParameters().colorCorrection, 90.0 / 80.0, 1e-9);

    // A missing standard resets the factor to 1.0, and the log records it with four decimals.
    context->SetColorCorrectionFactor(nullptr, &measured);
    EXPECT_EQ(GetCbrParameters().colorCorrection, 1.0);
    EXPECT_NE(testsupport::readFile(dir.file("cbr.log")).find("\ncorrection factor set to 1.0000\n\n"), std::string::npos);

    // A black measurement gives no ratio: no correction, and the log says why.
    GetCbrParameters().colorCorrection = 1.3;
    // The factor is raised to 1.3 first, so the reset to 1.0 after a measurement with no usable Y
    // can be seen.
    context->SetColorCorrectionFactor(&standard, &black);
    EXPECT_EQ(GetCbrParameters().colorCorrection, 1.0);
    EXPECT_NE(testsupport::readFile(dir.file("cbr.log")).find("no correction"), std::string::npos);
}

// State shared with the callback through its void pointer: the context to abort, the number of
// calls so far, and the call number that raises the abort.
struct Progress {
    CCBRContext* context = nullptr;
    int calls = 0;
    int abortAt = -1; // call on which the user presses Abort
};

// Calls are counted from 1, so abortAt 1 aborts on the first call and the default -1 never
// matches.
void onProgress(void* argument)
{
    auto* p = static_cast<Progress*>(argument);
    if (++p->calls == p->abortAt) p->context->SetAbort(true);
}

TEST_F(ScanRegionsTest, PausesAndCallsBackEveryFifthPatch)
{
    std::vector<RawPatch> patches;
    // Twelve touching 5 mm patches, so there are no fillers and one region per patch.
    for (int i = 0; i < 12; ++i) patches.push_back({5.0 * i, 5.0 * i + 5, 50});
    Progress progress{context.get()};
    context->SetProgressCallback(onProgress, &progress);
    load(patches);
    EXPECT_EQ(progress.calls, 2);     // at patches 5 and 10
    EXPECT_EQ(clock.totalSlept(), 20u); // 10 ms each, on the injectable clock
    EXPECT_EQ(context->GetRegions().size(), 12u);
}

TEST_F(ScanRegionsTest, AbortStopsAtTheNextFifthPatch)
{
    std::vector<RawPatch> patches;
    for (int i = 0; i < 12; ++i) patches.push_back({5.0 * i, 5.0 * i + 5, 50});
    // With abortAt 1, the callback at patch 5 sets the abort. The scan is expected to stop when it
    // reaches the next fifth patch, keeping 10 regions, and LoadScan to return false.
    Progress progress{context.get(), 0, 1};
    context->SetProgressCallback(onProgress, &progress);
    auto bag = eventOf(patches);
    CPelmoMeasureEvent event(bag);
    context->SetAbort(true); // a stale abort is cleared by a new scan
    EXPECT_FALSE(context->LoadScan(&event));
    EXPECT_EQ(context->GetRegions().size(), 10u) << "regions built so far stay";
    EXPECT_TRUE(context->IsAborted());
}

TEST_F(ScanRegionsTest, NoEventOrABadOneLeavesNothing)
{
    // A successful load comes first, so the test can see that a failed LoadScan also clears the
    // earlier regions and scan patches.
    load({{0, 5, 50}});
    EXPECT_FALSE(context->LoadScan(nullptr));
    EXPECT_TRUE(context->GetRegions().empty());
    EXPECT_EQ(context->GetScanPatches().GetSize(), 0);

    load({{0, 5, 50}});
    auto bag = eventOf({{0, 5, 50}});
    // One wavelength short of 31; this event is expected to be rejected and to leave nothing, just
    // like a missing one.
    bag->setInt16("NumWavelengths", 30);
    CPelmoMeasureEvent event(bag);
    EXPECT_FALSE(context->LoadScan(&event));
    EXPECT_TRUE(context->GetRegions().empty());
    EXPECT_EQ(context->GetScanPatches().GetSize(), 0);
}

} // namespace
