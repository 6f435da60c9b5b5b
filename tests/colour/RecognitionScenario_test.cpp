// Recognition of simulated scans of a small job: the shipped process inks on
// the shipped paper, a 13-patch repeat (solids, 50 % tints, overprints, grey
// balance, paper) laid ten times across 20 ink keys of 32.5 mm, printed with
// ink film varying per key and scanned by the simulated instrument with one
// fault at a time.

#include "RecognitionFixture.h"
#include "colour/CbrColour.h"
#include "colour/CbrMatching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using recognition_test::RecognitionTest;

constexpr int kRepeats = 10;
constexpr double kSheetOffset = 12.0; // mm from the sheet's edge to the bar

// Reflectance noise (per cent) that gives a mean colour error of about DE*ab 1.
constexpr double kNoiseDe1 = 0.3;

class RecognitionScenario : public RecognitionTest {
protected:
    RecognitionScenario() : bar(job.bar(kRepeats)), simulator(bar.job, recognition_test::press(), 2026) {}

    std::unique_ptr<CCBRContext> loaded(const devices::ScanFaults& faults, double offset = kSheetOffset)
    {
        auto ctx = job.context();
        auto event = simulator.sweep(faults, offset);
        CPelmoMeasureEvent e(event);
        EXPECT_TRUE(ctx->LoadScan(&e));
        return ctx;
    }

    // For every recognized patch, the bar patch it was made from (-1: none).
    std::vector<int> barPatchOf(const CCBRContext& ctx) const
    {
        std::vector<int> result;
        const auto& sweep = simulator.lastSweepPatches();
        for (int region : ctx.GetPatchRegionMap()) {
            const CCbrRegion& r = ctx.GetRegions()[static_cast<std::size_t>(region)];
            result.push_back(r.IsMeasured() ? sweep[static_cast<std::size_t>(r.GetIndex())] : -1);
        }
        return result;
    }

    // Checks that each bar patch measured well is recognised exactly once as
    // its own definition, and that what is not (dust, dropped) is no patch of
    // the bar.
    void expectEveryPatchMapped(const CCBRContext& ctx, const std::vector<int>& faulty)
    {
        const CColorBarDef& found = *ctx.GetSecondColorBarDef();
        const std::vector<int> source = barPatchOf(ctx);
        ASSERT_EQ(source.size(), static_cast<std::size_t>(found.GetPatchCount()));
        std::map<int, int> seen;
        for (int i = 0; i < found.GetPatchCount(); ++i) {
            const CPatchDef& p = *found.GetPatchAt(i);
            const int b = source[static_cast<std::size_t>(i)];
            SCOPED_TRACE("recognized patch " + std::to_string(i) + " from bar patch " + std::to_string(b));
            if (b < 0 || std::find(faulty.begin(), faulty.end(), b) != faulty.end()) {
                EXPECT_EQ(p.GetPatchType(), kPatchUnknown);
                continue;
            }
            const CPatchDef& def = *job.repeat.GetPatchAt(bar.definition[static_cast<std::size_t>(b)]);
            EXPECT_EQ(p.GetPatchType(), def.GetPatchType());
            EXPECT_EQ(p.GetInk(), def.GetInk());
            EXPECT_EQ(p.GetInk2(), def.GetInk2());
            EXPECT_EQ(p.GetInk3(), def.GetInk3());
            EXPECT_EQ(p.GetScreenPercentage(), def.GetScreenPercentage());
            ++seen[b];
        }
        for (int b = 0; b < static_cast<int>(bar.definition.size()); ++b) {
            if (std::find(faulty.begin(), faulty.end(), b) != faulty.end()) continue;
            EXPECT_EQ(seen[b], 1) << "bar patch " << b;
        }
    }

    recognition_test::Job job;
    cbr::SimulatedBar bar;
    devices::ScanSimulator simulator;
};

TEST_F(RecognitionScenario, TheNoiseLevelIsAboutOneDeltaE)
{
    // Independent of recognition: the scenario's noise level, measured.
    devices::ScanFaults noisy;
    noisy.noise = kNoiseDe1;
    auto clean = simulator.sweep({}, kSheetOffset);
    auto noise = simulator.sweep(noisy, kSheetOffset);
    CPelmoMeasureEvent a(clean), b(noise);
    double sum = 0.0;
    const int n = static_cast<int>(bar.definition.size());
    for (int i = 0; i < n; ++i) {
        float x[31], y[31];
        ASSERT_TRUE(a.GetSpectralDataSet(i, x, 31));
        ASSERT_TRUE(b.GetSpectralDataSet(i, y, 31));
        CReflectances rx, ry;
        rx.SetFromFloats(x);
        ry.SetFromFloats(y);
        sum += cbr::deltaE(cbr::labOf(rx, 4), cbr::labOf(ry, 4));
    }
    EXPECT_GT(sum / n, 0.6);
    EXPECT_LT(sum / n, 1.5);
}

TEST_F(RecognitionScenario, SimulatedScans)
{
    struct Row {
        const char* name;
        devices::ScanFaults faults;
        std::vector<int> faulty; // bar patches that cannot be recognised
    };
    std::vector<Row> rows;
    rows.push_back({"forward", {}, {}});
    {
        devices::ScanFaults f;
        f.reversed = true;
        rows.push_back({"reversed", f, {}});
    }
    {
        devices::ScanFaults f;
        f.startShift = 7.3;
        rows.push_back({"shifted start", f, {}});
    }
    {
        devices::ScanFaults f;
        f.noise = kNoiseDe1;
        rows.push_back({"noise at DE 1", f, {}});
    }
    {
        devices::ScanFaults f;
        f.dropped = {39}; // a black solid: its filler, black itself, must not pass for it
        rows.push_back({"a dropped patch", f, {39}});
    }
    {
        devices::ScanFaults f;
        f.gapAfter = {60};
        f.gapWidth = 2.0;
        rows.push_back({"a small gap inside a repeat", f, {}});
    }
    {
        // The bar printed in two segments with 9 mm between them.
        devices::ScanFaults f;
        f.gapAfter = {64};
        f.gapWidth = 9.0;
        rows.push_back({"a wide gap between repeats", f, {}});
    }
    {
        devices::ScanFaults f;
        f.dust = {27};
        rows.push_back({"a dust patch", f, {27}});
    }
    {
        // A skewed sheet: patch widths shrink along the bar, 3 % narrower at the
        // far end; the last patch ends a little before the definition expects.
        devices::ScanFaults f;
        f.skew = -0.03;
        rows.push_back({"a skewed sheet", f, {}});
    }
    {
        devices::ScanFaults f;
        f.extraValues = true;
        f.noise = kNoiseDe1 / 2.0;
        rows.push_back({"35 values and some noise", f, {}});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto ctx = loaded(row.faults);
        ASSERT_EQ(ctx->Recognize(), 1);
        expectEveryPatchMapped(*ctx, row.faulty);
    }
}

TEST_F(RecognitionScenario, ABarThatIsNotInTheScanIsRefused)
{
    // The scan shows another bar: colours the job does not print, in another layout.
    const recognition_test::Job other(true);
    devices::ScanSimulator foreign(other.bar(18).job, recognition_test::press(), 7);
    auto ctx = job.context();
    CPelmoMeasureEvent e(foreign.sweep({}, kSheetOffset));
    ASSERT_TRUE(ctx->LoadScan(&e));
    EXPECT_EQ(ctx->Recognize(), 0);
    EXPECT_FALSE(ctx->FoundLock());
    for (const auto& p : ctx->GetSecondColorBarDef()->GetPatchArray()) EXPECT_EQ(p->GetPatchType(), kPatchUnknown);
}

// The job's bar after a successful initial recognition, as the context list
// marks it: the recognized bar, recognised.
void markRecognized(CCBRContext& ctx)
{
    CColorBarDef& jobBar = *ctx.GetColorBarDef();
    jobBar = *ctx.GetSecondColorBarDef();
    jobBar.SetRecognized(true);
}

// Every patch recognition judges by colour (solids, tints, overprints, paper)
// is found again as it was. The grey balance patch, three solids over each
// other, is too dark for a stable hue; the sanity check may let it go.
void expectSameActivePatches(const CCBRContext& ctx)
{
    const CColorBarDef& job = *ctx.GetColorBarDef();
    const CColorBarDef& found = *ctx.GetSecondColorBarDef();
    ASSERT_EQ(found.GetPatchCount(), job.GetPatchCount());
    for (int i = 0; i < job.GetPatchCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found.GetPatchAt(i)->GetPatchType(), job.GetPatchAt(i)->GetPatchType());
        if (cbr::patchWeight(*job.GetPatchAt(i)) > 0.0) {
            EXPECT_EQ(found.GetPatchAt(i)->IsActive(), job.GetPatchAt(i)->IsActive());
        }
    }
}

TEST_F(RecognitionScenario, ProductionRecognitionOfTheNextSheets)
{
    auto ctx = loaded({});
    ASSERT_EQ(ctx->Recognize(), 1);
    markRecognized(*ctx);
    const int patches = ctx->GetColorBarDef()->GetPatchCount();

    for (int sheet = 0; sheet < 3; ++sheet) {
        SCOPED_TRACE("sheet " + std::to_string(sheet));
        simulator.nextSheet();
        devices::ScanFaults noisy;
        noisy.noise = kNoiseDe1;
        CPelmoMeasureEvent e(simulator.sweep(noisy, kSheetOffset));
        ASSERT_TRUE(ctx->LoadScan(&e));
        ASSERT_EQ(ctx->Recognize(), 1);
        EXPECT_FALSE(ctx->WasReRecognized());
        ASSERT_EQ(ctx->GetSecondColorBarDef()->GetPatchCount(), patches);
        expectSameActivePatches(*ctx);
    }
}

TEST_F(RecognitionScenario, DriftForcesReRecognition)
{
    auto ctx = loaded({});
    ASSERT_EQ(ctx->Recognize(), 1);
    markRecognized(*ctx);

    simulator.nextSheet();
    CPelmoMeasureEvent e(simulator.sweep({}, kSheetOffset + 9.0)); // the sheet lies 9 mm further on
    ASSERT_TRUE(ctx->LoadScan(&e));
    ASSERT_EQ(ctx->Recognize(), 1);
    EXPECT_TRUE(ctx->WasReRecognized());
    EXPECT_NEAR(ctx->GetPaperAdjustment(), 9.0, 0.05);
    expectSameActivePatches(*ctx);
}

TEST_F(RecognitionScenario, WithoutDriftMeasurementABadSheetFails)
{
    auto ctx = loaded({});
    ASSERT_EQ(ctx->Recognize(), 1);
    markRecognized(*ctx);
    // A scan of a foreign bar: production fails, and so does the drift measurement.
    const recognition_test::Job other(true);
    devices::ScanSimulator foreign(other.bar(18).job, recognition_test::press(), 7);
    CPelmoMeasureEvent e(foreign.sweep({}, kSheetOffset));
    ASSERT_TRUE(ctx->LoadScan(&e));
    EXPECT_EQ(ctx->Recognize(), 0);
}

} // namespace
