#pragma once
// A small job for recognition tests: the shipped process inks and paper, a
// 13-patch repeat (four solids, four 50 % tints, three overprints, a grey
// balance and a paper patch, 5 mm each), and the simulated press and
// instrument that print and scan it.

#include "TempDir.h"
#include "app/App.h"
#include "colour/CBRContext.h"
#include "colour/CbrParameters.h"
#include "colour/ColorBarDef.h"
#include "colour/PatchDef.h"
#include "colour/RecognitionLog.h"
#include "colour/SimulatedScan.h"
#include "colour/StdReflData.h"
#include "platform/devices/PelmoMeasureEvent.h"
#include "platform/devices/ScanSimulator.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace recognition_test {

inline CReflectances standardSpectrum(const std::string& name)
{
    for (const StdReflRow& row : ShippedStandardColorRows()) {
        if (row.name == name) {
            CReflectances r;
            for (int i = 0; i < 31; ++i) r.SetAt(i, row.reflectances[static_cast<std::size_t>(i)]);
            return r;
        }
    }
    ADD_FAILURE() << "no standard colour " << name;
    return {};
}

struct PatchSpec {
    int type;
    int ink;
    int ink2 = -1;
    int ink3 = -1;
    int percent = 0;
};

inline std::unique_ptr<CPatchDef> makePatch(const PatchSpec& s, double width)
{
    std::unique_ptr<CPatchDef> p = CreatePatch(s.type, s.percent);
    // Multi-ink types shift their inks along: set them first to last.
    if (s.ink >= 0) p->SetInk(s.ink);
    if (s.ink2 >= 0) p->SetInk(s.ink2);
    if (s.ink3 >= 0) p->SetInk(s.ink3);
    if (s.type == kPatchTint || s.type == kPatchGrayBalanceTint) p->SetScreenPercentage(s.percent);
    p->SetWidth(width);
    return p;
}

inline void fillBar(CColorBarDef& bar, const std::vector<PatchSpec>& specs, double width = 5.0)
{
    bar.RemoveAllPatches();
    for (const PatchSpec& s : specs) {
        std::unique_ptr<CPatchDef> p = makePatch(s, width);
        bar.InsertPatch(p, -1, true);
    }
}

// Inks: 0 black, 1 cyan, 2 magenta, 3 yellow.
inline std::vector<PatchSpec> processRepeat()
{
    return {
        {kPatchSolid, 0},           {kPatchSolid, 1},           {kPatchSolid, 2},           {kPatchSolid, 3},
        {kPatchTint, 0, -1, -1, 50}, {kPatchTint, 1, -1, -1, 50}, {kPatchTint, 2, -1, -1, 50}, {kPatchTint, 3, -1, -1, 50},
        {kPatchOverprint, 1, 2},    {kPatchOverprint, 1, 3},    {kPatchOverprint, 2, 3},    {kPatchGrayBalance, 1, 2, 3},
        {kPatchPaper, 0},
    };
}

struct Job {
    std::vector<CReflectances> inks;
    std::vector<std::string> names;
    CReflectances paper;
    CColorBarDef repeat;

    // The process job; or, when `foreign`, a job of other colours and another
    // layout (no paper patches): orange, green and violet solids and tints and
    // a light grey, none of which the process job prints.
    explicit Job(bool foreign = false)
    {
        paper = standardSpectrum("05 Paper");
        if (foreign) {
            names = {"Orange", "Green", "Violet", "Grey"};
            for (const char* n : {"10 Orange", "13 Spot Green", "12 Violet", "16 Light Gray"})
                inks.push_back(standardSpectrum(n));
            fillBar(repeat, {{kPatchSolid, 0}, {kPatchSolid, 1}, {kPatchSolid, 2}, {kPatchTint, 0, -1, -1, 50},
                             {kPatchTint, 1, -1, -1, 50}, {kPatchTint, 2, -1, -1, 50}, {kPatchSolid, 3}});
            return;
        }
        names = {"Black", "Cyan", "Magenta", "Yellow"};
        for (const char* n : {"04 Black", "01 Cyan", "02 Magenta", "03 Yellow"}) inks.push_back(standardSpectrum(n));
        fillBar(repeat, processRepeat());
    }

    // A context for the bar with the job's inks and paper.
    std::unique_ptr<CCBRContext> context() const
    {
        auto ctx = std::make_unique<CCBRContext>(0, &repeat);
        ctx->SetInkCount(static_cast<int>(inks.size()));
        for (std::size_t i = 0; i < inks.size(); ++i)
            ctx->SetInk(static_cast<int>(i), static_cast<int>(i) + 1, names[i], inks[i]);
        *ctx->GetPaperReference() = paper;
        return ctx;
    }

    // The repeat laid `repeats` times, cut to `patches` when that is given.
    cbr::SimulatedBar bar(int repeats, int patches = -1) const
    {
        cbr::SimulatedBar b = cbr::MakeSimulatedBar(repeat, repeats, inks, paper);
        if (patches >= 0 && patches < static_cast<int>(b.definition.size())) {
            b.job.bar.resize(static_cast<std::size_t>(patches));
            b.definition.resize(static_cast<std::size_t>(patches));
        }
        return b;
    }
};

inline devices::PressCondition press()
{
    devices::PressCondition p;
    p.keyWidth = 32.5;
    p.filmSpread = 0.05;
    p.dotGain50 = 14.0;
    return p;
}

// Every test: an empty profile of its own (no log, default [CBR] values),
// parameters at their defaults, and a manual clock, so the pauses while
// regions are built take no time.
class RecognitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetApp()->SetProfileFile(dir.file("Korvex32.INI"));
        cbr::ResetRecognitionLog();
        GetCbrParameters() = CCbrParameters{};
    }
    void TearDown() override
    {
        GetCbrParameters() = CCbrParameters{};
        cbr::ResetRecognitionLog();
        GetApp()->SetProfileFile({});
    }

    testsupport::TempDir dir;
    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
};

} // namespace recognition_test
