/*
 * Tests the colour-bar matching helpers in cbr: hue difference, patch weights by type and tint,
 * and Matcher. Matcher, built over a CCBRContext, tests for paper colour, scores a region against
 * a patch model, predicts tint colours from ink and paper, and maps positions to regions.
 * MatcherTest takes the Job's context and computes its ink colours first. It builds regions whose
 * L, C, h and chromatic flag come from colourOf on their reflectance curve.
 */
#include "RecognitionFixture.h"
#include "colour/CbrMatching.h"

#include <gtest/gtest.h>

namespace {

using recognition_test::RecognitionTest;

TEST(HueDifference, FoldsToAtMostHalfACircle)
{
    // Differences wrap around 360 and are absolute. 355 and 5 are 10 apart, not 350, and 10 and
    // 190 are exactly 180 apart.
    struct Row { double h1, h2, d; } rows[] = {
        {355, 5, 10}, {5, 355, 10}, {0, 350, 10}, {10, 190, 180}, {90, 100, 10}, {0, 0, 0}, {359.5, 0.5, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.h1) + " / " + std::to_string(r.h2));
        EXPECT_NEAR(cbr::hueDifference(r.h1, r.h2), r.d, 1e-12);
    }
}

TEST(PatchWeight, ByTypeAndTintPercentage)
{
    // Tints weigh by percentage steps: below 25 gives 0.1, 25 to 49 gives 0.25, 50 to 74 gives
    // 0.4, and 75 up gives 0.6. Solids weigh 1, overprints 0.6 and paper 0.5. Gray-balance, spot,
    // unused and unknown types weigh 0.
    struct Row { recognition_test::PatchSpec spec; double weight; } rows[] = {
        {{kPatchSolid, 0}, 1.0},
        {{kPatchTint, 0, -1, -1, 10}, 0.1},   {{kPatchTint, 0, -1, -1, 24}, 0.1},
        {{kPatchTint, 0, -1, -1, 25}, 0.25},  {{kPatchTint, 0, -1, -1, 49}, 0.25},
        {{kPatchTint, 0, -1, -1, 50}, 0.4},   {{kPatchTint, 0, -1, -1, 74}, 0.4},
        {{kPatchTint, 0, -1, -1, 75}, 0.6},   {{kPatchTint, 0, -1, -1, 100}, 0.6},
        {{kPatchOverprint, 0, 1}, 0.6},       {{kPatchPaper, 0}, 0.5},
        {{kPatchGrayBalance, 0, 1, 2}, 0.0},  {{kPatchGrayBalanceTint, 0, 1, 2, 50}, 0.0},
        {{kPatchSpot, 0}, 0.0},               {{kPatchNotUsed, 0}, 0.0},
        {{kPatchUnknown, 0}, 0.0},
    };
    for (const Row& r : rows) {
        std::unique_ptr<CPatchDef> p(recognition_test::makePatch(r.spec, 5.0));
        SCOPED_TRACE(std::to_string(r.spec.type) + " at " + std::to_string(r.spec.percent));
        EXPECT_EQ(cbr::patchWeight(*p), r.weight);
    }
}

class MatcherTest : public RecognitionTest {
protected:
    MatcherTest() : context(job.context()) { context->ComputeInkColours(); }

    // Builds a region in state 1 holding the curve and the colour colourOf gives for it under the
    // context's illuminant/observer setting.
    CCbrRegion region(const CReflectances& curve, double begin = 0.0, double width = 5.0)
    {
        CCbrRegion r;
        r.SetState(1);
        r.SetBegin(begin);
        r.SetWidth(width);
        *r.GetReflectances() = curve;
        const cbr::Colour c = cbr::colourOf(curve, context->GetIllumObs());
        r.L = c.L;
        r.C = c.C;
        r.h = c.h;
        r.chromatic = c.chromatic;
        return r;
    }

    recognition_test::Job job;
    std::unique_ptr<CCBRContext> context;
};

TEST_F(MatcherTest, PaperTestAgainstThePaperReference)
{
    cbr::Matcher m(*context);
    EXPECT_TRUE(m.isPaper(cbr::colourOf(job.paper, 4)));
    EXPECT_FALSE(m.isPaper(cbr::colourOf(job.inks[3], 4))) << "yellow is no paper";
    EXPECT_FALSE(m.isPaper({}));
}

TEST_F(MatcherTest, AStronglyChromaticRegionIsNoPaperPatchEvenWhenItsLightnessAgrees)
{
    // Yellow ink is almost as light as paper (L* 89 against 95): a signed
    // chroma difference (paper minus yellow, far below zero) would pass it.
    cbr::Matcher m(*context);
    std::unique_ptr<CPatchDef> paper(recognition_test::makePatch({kPatchPaper, 0}, 5.0));
    const cbr::PatchModel model = m.model(*paper);
    const CCbrRegion yellow = region(job.inks[3]);
    // Yellow fails the paper test and scores 0 against a paper patch. The paper curve scores 0.5,
    // the same as paper's patch weight.
    EXPECT_EQ(m.matchScore(yellow, m.isPaperRegion(yellow), model), 0.0);
    const CCbrRegion blank = region(job.paper);
    EXPECT_EQ(m.matchScore(blank, m.isPaperRegion(blank), model), 0.5);
}

TEST_F(MatcherTest, ExpectedTintMixesLightnessKeepsInkChromaAndHue)
{
    cbr::Matcher m(*context);
    const CCbrInk& cyan = *context->GetInk(1);
    const cbr::Colour paper = m.paperReference();
    // At 50 %, lightness is the mean of ink and paper, while chroma and hue stay the ink's.
    const cbr::Colour half = m.expectedTint(1, 50.0);
    EXPECT_NEAR(half.L, 0.5 * cyan.L + 0.5 * paper.L, 1e-9);
    EXPECT_EQ(half.C, cyan.C);
    EXPECT_EQ(half.h, cyan.h);
    // 99.5 % already gives the full ink lightness, and 0 % gives paper's.
    const cbr::Colour full = m.expectedTint(1, 99.5);
    EXPECT_EQ(full.L, cyan.L);
    EXPECT_EQ(m.expectedTint(1, 0.0).L, paper.L);
    EXPECT_EQ(m.expectedTint(9, 50.0).L, paper.L) << "an ink outside the table prints nothing";
}

TEST_F(MatcherTest, RegionLookup)
{
    auto& regions = context->GetRegions();
    // Three regions of width 5 begin at 10, 15 and 20, covering 10 to 25.
    for (int i = 0; i < 3; ++i) regions.push_back(region(job.paper, 10.0 + 5.0 * i));
    cbr::Matcher m(*context);
    // Positions from 0 up to the first region map to region 0, and positions inside a region map
    // to it. Up to half a width (2.5) past the last end still maps to region 2. Negative positions
    // and anything beyond 27.5 give -1.
    struct Row { double position; int region; } rows[] = {
        {-0.1, -1}, {0.0, 0} /* before the first: the nearest */, {10.0, 0}, {14.99, 0}, {15.0, 1},
        {24.99, 2}, {25.0, 2}, {27.5, 2} /* up to half a width past the end */, {27.51, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        EXPECT_EQ(m.regionLookup(r.position), r.region);
    }
}

TEST_F(MatcherTest, SliverFreeOverlapLeavesSliversOut)
{
    auto& regions = context->GetRegions();
    // Four regions of width 5 cover 0 to 20.
    for (int i = 0; i < 4; ++i) regions.push_back(region(job.paper, 5.0 * i));
    cbr::Matcher m(*context); // slivers: below 3 % of the patch width
    struct Row { const char* name; double start, width; std::vector<int> run; } rows[] = {
        {"inside one region", 5.5, 4.0, {1}},
        {"across two", 3.0, 5.0, {0, 1}},
        {"a sliver before is skipped", 4.9, 5.0, {1}},       // 0.1 of 5 = 2 %
        {"a sliver after ends the run", 5.0, 5.1, {1}},      // 0.1 of 5.1 < 3 %
        {"just not a sliver", 4.8, 5.0, {0, 1}},            // 0.2 of 5 = 4 %
        {"beyond the regions", 40.0, 5.0, {}},
        {"zero width", 5.0, 0.0, {}},
    };
    // One vector is reused across rows. The empty results show each call replaces its contents
    // rather than appending.
    std::vector<int> run;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        m.sliverFreeOverlap(r.start, r.width, run);
        EXPECT_EQ(run, r.run);
    }
}

} // namespace
