// Initial recognition on hand-made scans: each patch of a scan is a known
// spectrum at a known place, so every lock, confidence and width is worked
// out on paper.

#include "RecognitionFixture.h"

#include <gtest/gtest.h>

namespace {

using recognition_test::PatchSpec;
using recognition_test::RecognitionTest;

struct Measured {
    double begin, end;
    CReflectances curve;
};

std::shared_ptr<devices::PropertyBag> eventOf(const std::vector<Measured>& patches)
{
    auto bag = std::make_shared<devices::PropertyBag>();
    bag->setInt16("NumWavelengths", 31);
    bag->setInt16("NumSpectralDataSets", static_cast<std::int16_t>(patches.size()));
    for (std::size_t n = 0; n < patches.size(); ++n) {
        std::vector<float> data(31);
        for (int w = 0; w < 31; ++w) data[static_cast<std::size_t>(w)] = static_cast<float>(patches[n].curve.GetAt(w));
        const std::string i = std::to_string(n);
        bag->setFloatArray("SpectralDataSet" + i, data.data(), 31);
        bag->setFloat("PatchBeginXPos" + i, static_cast<float>(patches[n].begin));
        bag->setFloat("PatchEndXPos" + i, static_cast<float>(patches[n].end));
    }
    return bag;
}

CReflectances flat(double value)
{
    CReflectances r;
    for (int i = 0; i < 31; ++i) r.SetAt(i, value);
    return r;
}

class InitialRecognitionTest : public RecognitionTest {
protected:
    // A context for a repeat of `specs` (5 mm patches) with the job's inks.
    void setUpBar(const std::vector<PatchSpec>& specs)
    {
        recognition_test::fillBar(bar, specs);
        context = job.context();
        context->SetColorBarDef(bar);
    }

    // Patches laid side by side from `start`, 5 mm each unless widths are given.
    void scan(const std::vector<CReflectances>& curves, double start = 0.0, std::vector<double> widths = {})
    {
        std::vector<Measured> patches;
        double at = start;
        for (std::size_t i = 0; i < curves.size(); ++i) {
            const double w = i < widths.size() ? widths[i] : 5.0;
            patches.push_back({at, at + w, curves[i]});
            at += w;
        }
        auto bag = eventOf(patches);
        CPelmoMeasureEvent event(bag);
        ASSERT_TRUE(context->LoadScan(&event));
    }

    void configure(const char* key, const char* value) { ASSERT_TRUE(GetApp()->WriteProfileString("CBR", key, value)); }

    const CReflectances& K() const { return job.inks[0]; }
    const CReflectances& C() const { return job.inks[1]; }
    const CReflectances& M() const { return job.inks[2]; }
    const CReflectances& Y() const { return job.inks[3]; }
    const CReflectances& P() const { return job.paper; }

    recognition_test::Job job;
    CColorBarDef bar;
    std::unique_ptr<CCBRContext> context;
};

TEST_F(InitialRecognitionTest, RecognisesRepeatsOfSolids)
{
    setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}, {kPatchSolid, 2}, {kPatchSolid, 3}});
    scan({K(), C(), M(), Y(), K(), C(), M(), Y()});
    ASSERT_EQ(context->Recognize(), 1);
    const CColorBarDef& found = *context->GetSecondColorBarDef();
    ASSERT_EQ(found.GetPatchCount(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const CPatchDef& p = *found.GetPatchAt(i);
        EXPECT_EQ(p.GetPatchType(), kPatchSolid);
        EXPECT_EQ(p.GetInk(), i % 4);
        EXPECT_NEAR(p.GetStart(), 5.0 * i, 1e-4);
        EXPECT_NEAR(p.GetWidth(), 5.0, 1e-9);
        EXPECT_EQ(context->GetPatchRegionMap()[static_cast<std::size_t>(i)], i);
    }
    EXPECT_TRUE(context->FoundLock());
    EXPECT_EQ(context->GetRawDataOffset(), 0.0);
}

TEST_F(InitialRecognitionTest, AnAchromaticRegionTakesTheLastAchromaticInkWithinTolerance)
{
    // Ink 0 black (L* about 16) and a second black-like ink: a flat 3 %
    // (L* 20.3): a region of flat 2.5 % (L* 17.9) is within 15 of both.
    job.inks[1] = flat(3.0);
    setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}});
    scan({flat(2.5), flat(2.5)});
    context->Recognize();
    EXPECT_EQ(context->GetRegions()[0].assignedInk, 1);
}

TEST_F(InitialRecognitionTest, ATintOf49PercentIsNoLockCandidateAnd50Is)
{
    // Tints printed so heavily that they read as the ink itself.
    const CReflectances& tint = C();
    for (int percent : {49, 50}) {
        SCOPED_TRACE(percent);
        setUpBar({{kPatchTint, 1, -1, -1, percent}, {kPatchPaper, 0}});
        scan({tint, P(), tint, P(), tint, P()});
        ASSERT_EQ(context->GetRegions()[0].assignedInk, -1) << "not before recognition";
        EXPECT_EQ(context->Recognize(), percent == 50 ? 1 : 0);
        EXPECT_EQ(context->GetRegions()[0].assignedInk, 1) << "the tint shows cyan either way";
    }
}

TEST_F(InitialRecognitionTest, AConfidenceEqualToTheRequiredOneLocks)
{
    // Two solids a repeat, both found: confidence 2 / 2 = 1.0, required 1.0 x 1.0.
    configure("RepeatConf", "1.0");
    setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}});
    scan({K(), C(), K(), C()});
    EXPECT_EQ(context->Recognize(), 1);
}

TEST_F(InitialRecognitionTest, ABestGuessExactlyAtDesperateConfIsNotUsed)
{
    // Repeat black, cyan; the scan shows black, magenta: every lock try finds
    // one patch of two, confidence 0.5 < 1.0 required.
    configure("RepeatConf", "1.0");
    setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}});
    scan({K(), M(), K(), M()});
    GetCbrParameters().desperateConf = 0.5;
    EXPECT_EQ(context->Recognize(), 0) << "no lock: a failure, not a success of unknown patches";
    const CColorBarDef& found = *context->GetSecondColorBarDef();
    ASSERT_EQ(found.GetPatchCount(), 4) << "one unknown patch per region";
    for (const auto& p : found.GetPatchArray()) {
        EXPECT_EQ(p->GetPatchType(), kPatchUnknown);
        EXPECT_FALSE(p->IsActive());
    }
    EXPECT_FALSE(context->FoundLock());

    GetCbrParameters().desperateConf = 0.49;
    EXPECT_EQ(context->Recognize(), 1) << "a best guess above it is laid down";
    EXPECT_EQ(context->GetSecondColorBarDef()->GetPatchAt(0)->GetPatchType(), kPatchSolid);
}

TEST_F(InitialRecognitionTest, WidthMatchUpToMaxGapWider)
{
    // The black region is 8.0 (then 8.01) mm wide for a 5 mm patch: 3.0 mm
    // wider keeps the width match (the patch records its region), 3.01 does not.
    for (double width : {8.0, 8.01}) {
        SCOPED_TRACE(width);
        setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}});
        scan({K(), C(), K(), C()}, 0.0, {width, 5.0, 5.0, 5.0});
        ASSERT_EQ(context->Recognize(), 1);
        const CPatchDef& black = *context->GetSecondColorBarDef()->GetPatchAt(0);
        ASSERT_EQ(black.GetPatchType(), kPatchSolid);
        EXPECT_EQ(black.GetRecognitionLink(), width == 8.0 ? 0 : -1);
    }
}

TEST_F(InitialRecognitionTest, AdjacentPaperPatchesCombineAndTheNearestGivesTheScanPaper)
{
    CReflectances paper2 = P();
    for (int i = 0; i < 31; ++i) paper2.SetAt(i, P().GetAt(i) - 2.0);
    setUpBar({{kPatchSolid, 0}, {kPatchPaper, 0}, {kPatchPaper, 0}, {kPatchSolid, 1}, {kPatchPaper, 0}});
    scan({K(), P(), paper2, C(), paper2, K(), P(), paper2, C(), P()});
    ASSERT_EQ(context->Recognize(), 1);
    const CColorBarDef& found = *context->GetSecondColorBarDef();
    // K PP C P K PP C P: each run of two becomes one 10 mm patch; single ones stay.
    ASSERT_EQ(found.GetPatchCount(), 8);
    const int types[] = {kPatchSolid, kPatchPaper, kPatchSolid, kPatchPaper,
                         kPatchSolid, kPatchPaper, kPatchSolid, kPatchPaper};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(found.GetPatchAt(i)->GetPatchType(), types[i]) << i;
    EXPECT_NEAR(found.GetPatchAt(1)->GetWidth(), 10.0, 1e-4);
    EXPECT_NEAR(found.GetPatchAt(3)->GetWidth(), 5.0, 1e-4);
    EXPECT_NEAR(found.GetPatchAt(1)->GetColor()->GetReflectances()->GetAt(10), P().GetAt(10) - 1.0, 1e-4);
    EXPECT_EQ(context->GetPatchRegionMap().size(), 8u);
    EXPECT_EQ(context->GetPatchRegionMap()[2], 3);
    // The scan's paper: the patch nearest the reference, the last (a plain P).
    EXPECT_NEAR(context->GetScanPaper()->GetAt(10), P().GetAt(10), 1e-4);
}

TEST_F(InitialRecognitionTest, AnUnknownPatchShowingPaperBecomesAnActivePaperPatch)
{
    // Bare paper where the first repeat's magenta belongs: the solid fails its
    // colour test and is Unknown, then tidied into Paper, which gives the scan's paper.
    setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}, {kPatchSolid, 2}, {kPatchSolid, 3}});
    scan({K(), C(), P(), Y(), K(), C(), M(), Y()});
    ASSERT_EQ(context->Recognize(), 1);
    const CColorBarDef& found = *context->GetSecondColorBarDef();
    ASSERT_EQ(found.GetPatchCount(), 8);
    const CPatchDef& paper = *found.GetPatchAt(2);
    EXPECT_EQ(paper.GetPatchType(), kPatchPaper);
    EXPECT_TRUE(paper.IsActive());
    EXPECT_NEAR(paper.GetStart(), 10.0, 1e-4);
    EXPECT_NEAR(paper.GetWidth(), 5.0, 1e-4);
    EXPECT_EQ(found.GetPatchAt(6)->GetPatchType(), kPatchSolid);
    EXPECT_EQ(context->GetPatchRegionMap()[2], 2);
    EXPECT_NEAR(context->GetScanPaper()->GetAt(20), P().GetAt(20), 1e-4);
}

TEST_F(InitialRecognitionTest, AGivenLockIsLaidDownWithoutASearch)
{
    setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}, {kPatchSolid, 2}, {kPatchSolid, 3}});
    scan({K(), C(), M(), Y(), K(), C(), M(), Y()});
    ASSERT_EQ(context->Recognize(), 1);
    // Recognized patch 5 (cyan, region 5) is repeat patch 1.
    EXPECT_EQ(context->SetLock(5, 1, false), 1);
    EXPECT_EQ(context->GetLockRegion(), 5);
    EXPECT_EQ(context->SetLock(8, 1, false), 0) << "no recognized patch 8";
    EXPECT_EQ(context->SetLock(5, 4, false), 0) << "no repeat patch 4";
    ASSERT_EQ(context->Recognize(), 1);
    EXPECT_EQ(context->GetSecondColorBarDef()->GetPatchCount(), 8);
}

TEST_F(InitialRecognitionTest, TheLogHoldsTheLatestInitialRecognitionAndWhatFollowed)
{
    ASSERT_TRUE(GetApp()->WriteProfileString("CBR", "Log", dir.file("cbr.log")));
    setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}, {kPatchSolid, 2}, {kPatchSolid, 3}});
    scan({K(), C(), M(), Y()});
    ASSERT_EQ(context->Recognize(), 1);
    scan({K(), C(), M(), Y(), K(), C(), M(), Y()});
    ASSERT_EQ(context->Recognize(), 1);
    const std::string log = testsupport::readFile(dir.file("cbr.log"));
    // Deleted when initial recognition began: no "opened" line, one recognition.
    EXPECT_EQ(log.rfind("\n\nRecognizeColorBar\n\nContext Parameters\n", 0), 0u) << log.substr(0, 200);
    EXPECT_EQ(log.find("RecognizeColorBar\n", 10), std::string::npos);
    for (const char* line : {"Max. Gap              =   3.00 mm.\n", "Minimum Patch Size    =   5.00 mm.\n",
                             "000      Solid  5.00 Black\n", "lock acquired:\n", "Phase 3: Laydown repeats",
                             "   8 active repeat patches    (100.00%)\n", "RecognizeInitialColorBar ends - "}) {
        SCOPED_TRACE(line);
        EXPECT_NE(log.find(line), std::string::npos);
    }

    // Production recognition follows in the same log.
    *context->GetColorBarDef() = *context->GetSecondColorBarDef();
    context->GetColorBarDef()->SetRecognized(true);
    ASSERT_EQ(context->Recognize(), 1);
    const std::string more = testsupport::readFile(dir.file("cbr.log"));
    EXPECT_EQ(more.rfind(log, 0), 0u);
    EXPECT_NE(more.find("Validity of 1.000000 found (8 of 8 active), Tolerance is set at 0.900000, recoginition is "
                        "Successful\n"),
              std::string::npos);
}

TEST_F(InitialRecognitionTest, InvalidContexts)
{
    context = job.context(); // no bar
    EXPECT_EQ(context->Recognize(), 0);
    EXPECT_EQ(context->SetLock(0, 0, false), 0);
    setUpBar({{kPatchSolid, 0}});
    EXPECT_EQ(context->Recognize(), 0) << "no regions";
}

TEST_F(InitialRecognitionTest, ReversedScanIsFound)
{
    setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}, {kPatchSolid, 2}, {kPatchSolid, 3}, {kPatchPaper, 0}});
    scan({P(), Y(), M(), C(), K(), P(), Y(), M(), C(), K()});
    ASSERT_EQ(context->Recognize(), 1);
    const CColorBarDef& found = *context->GetSecondColorBarDef();
    ASSERT_EQ(found.GetPatchCount(), 10);
    const int inks[] = {-1, 3, 2, 1, 0, -1, 3, 2, 1, 0};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const CPatchDef& p = *found.GetPatchAt(i);
        if (inks[i] < 0) {
            EXPECT_EQ(p.GetPatchType(), kPatchPaper);
        } else {
            EXPECT_EQ(p.GetPatchType(), kPatchSolid);
            EXPECT_EQ(p.GetInk(), inks[i]);
        }
    }
}

TEST_F(InitialRecognitionTest, TheLockSearchStopsAtItsDeadline)
{
    // A scan that holds no lock, searched with no time at all: the first
    // region tried ends the search at once (the clock stands past the deadline
    // after the first try).
    class SteppingClock : public platform::ManualClock {
    public:
        std::uint32_t tickCount() override
        {
            advance(20000);
            return platform::ManualClock::tickCount();
        }
    } stepping;
    platform::ScopedClock scoped(stepping);
    configure("RepeatConf", "1.0");
    ASSERT_TRUE(GetApp()->WriteProfileString("CBR", "Log", dir.file("cbr.log")));
    GetCbrParameters().lockSearchTimeout = 0;
    setUpBar({{kPatchSolid, 0}, {kPatchSolid, 1}});
    scan({K(), M(), K(), M()});
    EXPECT_EQ(context->Recognize(), 0);
    const std::string log = testsupport::readFile(dir.file("cbr.log"));
    EXPECT_NE(log.find("terminating due to timeout cutoff"), std::string::npos);
}

} // namespace
