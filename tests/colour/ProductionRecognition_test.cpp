// Production recognition and the recognition entry on hand-made scans.

#include "RecognitionFixture.h"

#include <gtest/gtest.h>

namespace {

using recognition_test::PatchSpec;
using recognition_test::RecognitionTest;

class ProductionTest : public RecognitionTest {
protected:
    // The job's bar: `inks` as 5 mm solids from 10 mm on, recognised, each
    // patch's own colour its ink's solid.
    void setUpJobBar(const std::vector<int>& inks)
    {
        std::vector<PatchSpec> specs;
        for (int ink : inks) specs.push_back({kPatchSolid, ink});
        recognition_test::fillBar(repeat, specs);
        context = job.context();
        context->SetColorBarDef(repeat);
        CColorBarDef& bar = *context->GetColorBarDef();
        bar = repeat;
        for (int i = 0; i < bar.GetPatchCount(); ++i) {
            CPatchDef* p = bar.GetPatchAt(i);
            p->SetStart(10.0 + 5.0 * i);
            p->GetColor()->SetReflectances(job.inks[static_cast<std::size_t>(inks[static_cast<std::size_t>(i)])]);
        }
        bar.SetRecognized(true);
    }

    // A scan of solids of `inks` from `start`, 5 mm each.
    void scan(const std::vector<int>& inks, double start = 10.0)
    {
        auto bag = std::make_shared<devices::PropertyBag>();
        bag->setInt16("NumWavelengths", 31);
        bag->setInt16("NumSpectralDataSets", static_cast<std::int16_t>(inks.size()));
        for (std::size_t n = 0; n < inks.size(); ++n) {
            std::vector<float> data(31);
            const CReflectances& curve = inks[n] < 0 ? job.paper : job.inks[static_cast<std::size_t>(inks[n])];
            for (int w = 0; w < 31; ++w) data[static_cast<std::size_t>(w)] = static_cast<float>(curve.GetAt(w));
            const std::string i = std::to_string(n);
            bag->setFloatArray("SpectralDataSet" + i, data.data(), 31);
            bag->setFloat("PatchBeginXPos" + i, static_cast<float>(start + 5.0 * n));
            bag->setFloat("PatchEndXPos" + i, static_cast<float>(start + 5.0 * n + 5.0));
        }
        CPelmoMeasureEvent event(bag);
        ASSERT_TRUE(context->LoadScan(&event));
    }

    recognition_test::Job job;
    CColorBarDef repeat;
    std::unique_ptr<CCBRContext> context;
};

const std::vector<int> kTenSolids = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};

TEST_F(ProductionTest, FindsEveryPatchWhereItWas)
{
    setUpJobBar(kTenSolids);
    scan(kTenSolids);
    EXPECT_EQ(context->Recognize(), 1);
    const CColorBarDef& found = *context->GetSecondColorBarDef();
    ASSERT_EQ(found.GetPatchCount(), 10);
    for (const auto& p : found.GetPatchArray()) EXPECT_TRUE(p->IsActive());
    EXPECT_FALSE(context->WasReRecognized());
}

TEST_F(ProductionTest, AValidityOfExactlyTheToleranceSucceeds)
{
    setUpJobBar(kTenSolids);
    std::vector<int> scanned = kTenSolids;
    scanned[4] = -1; // paper where black belongs: 9 of 10 active patches fit
    scan(scanned);
    EXPECT_TRUE(RecognizeProductionColorBar(*context));
    EXPECT_FALSE(context->GetSecondColorBarDef()->GetPatchAt(4)->IsActive());
    scanned[5] = -1; // 8 of 10
    scan(scanned);
    EXPECT_FALSE(RecognizeProductionColorBar(*context));
}

TEST_F(ProductionTest, ABarWithoutActivePatchesFails)
{
    setUpJobBar(kTenSolids);
    for (const auto& p : context->GetColorBarDef()->GetPatchArray()) p->SetActive(false);
    scan(kTenSolids);
    EXPECT_FALSE(RecognizeProductionColorBar(*context));
}

TEST_F(ProductionTest, AnExpectedStartBelowZeroIsTakenAsZero)
{
    // Patch 1 expected at 15 - 20 = -5 mm: read at 0 mm, where the scan holds cyan.
    setUpJobBar(kTenSolids);
    scan({1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}, 0.0);
    context->SetPaperAdjustment(-20.0);
    RecognizeProductionColorBar(*context);
    const CPatchDef& cyan = *context->GetSecondColorBarDef()->GetPatchAt(1);
    EXPECT_TRUE(cyan.IsActive());
    EXPECT_NEAR(cyan.GetColor()->GetReflectances()->GetAt(5), job.inks[1].GetAt(5), 1e-4);
}

TEST_F(ProductionTest, AnExpectedPatchOverTwoRegionsTakesTheOneNearestItsOwnColour)
{
    // Shifted by half a patch, every expected patch covers the end of the region
    // before it and the start of its own, half each: its own colour must win,
    // whichever of the two comes first.
    setUpJobBar(kTenSolids);
    scan(kTenSolids);
    context->SetPaperAdjustment(-2.5);
    EXPECT_TRUE(RecognizeProductionColorBar(*context));
    const CColorBarDef& found = *context->GetSecondColorBarDef();
    ASSERT_EQ(found.GetPatchCount(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const CPatchDef& p = *found.GetPatchAt(i);
        EXPECT_TRUE(p.IsActive());
        const CReflectances& own = job.inks[static_cast<std::size_t>(kTenSolids[static_cast<std::size_t>(i)])];
        for (int w : {0, 15, 30}) EXPECT_NEAR(p.GetColor()->GetReflectances()->GetAt(w), own.GetAt(w), 1e-4);
    }
}

TEST_F(ProductionTest, DriftForcesReRecognitionAndShiftsLaterSheets)
{
    setUpJobBar(kTenSolids);
    scan(kTenSolids, 17.0); // the sheet moved 7 mm
    ASSERT_EQ(context->Recognize(), 1);
    EXPECT_TRUE(context->WasReRecognized());
    EXPECT_NEAR(context->GetPaperAdjustment(), 7.0, 1e-4);
    for (const auto& p : context->GetSecondColorBarDef()->GetPatchArray()) EXPECT_TRUE(p->IsActive());

    scan(kTenSolids, 17.0); // the next sheet where this one was: no new drift needed
    ASSERT_EQ(context->Recognize(), 1);
    EXPECT_FALSE(context->WasReRecognized());
    EXPECT_NEAR(context->GetPaperAdjustment(), 7.0, 1e-4);
}

TEST_F(ProductionTest, TooFewSolidsForADriftMeasurementFail)
{
    // Nine solids, five compared: ten would be needed.
    setUpJobBar({0, 1, 2, 3, 0, 1, 2, 3, 0});
    scan({0, 1, 2, 3, 0, 1, 2, 3, 0}, 17.0);
    EXPECT_EQ(context->Recognize(), 0);
    EXPECT_FALSE(context->WasReRecognized());
}

TEST_F(ProductionTest, InvalidContextChangesNothing)
{
    setUpJobBar(kTenSolids);
    EXPECT_EQ(context->Recognize(), 0) << "no regions";
    context->GetColorBarDef()->RemoveAllPatches();
    scan(kTenSolids);
    EXPECT_EQ(context->Recognize(), 0) << "no patches in the job's bar";
}

TEST_F(ProductionTest, EffectiveRepeatConfScalesToTheBar)
{
    // One Solid and one Paper: mean weight 0.75; "0.05" counts as 0.75.
    ASSERT_TRUE(GetApp()->WriteProfileString("CBR", "RepeatConf", "0.05"));
    recognition_test::fillBar(repeat, {{kPatchSolid, 0}, {kPatchPaper, 0}});
    context = job.context();
    context->SetColorBarDef(repeat);
    context->Recognize();
    EXPECT_DOUBLE_EQ(GetCbrParameters().repeatConf, 0.5625);
}

} // namespace
