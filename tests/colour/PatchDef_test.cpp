// Patch definitions: the factory, the defaults, the legend layout and the
// inactive mark.

#include "RecordingDrawContext.h"
#include "StandardColorEnvironment.h"

#include "colour/PatchDef.h"
#include "colour/PatchTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the shipped standard colour environment before each test; the default patch colour read
// through GetStandardColorEntry depends on it.
class PatchDefTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no check runs against an unloaded colour
    // table.
    void SetUp() override { ASSERT_TRUE(env.LoadShipped()); }
    StandardColorEnvironment env;
};

TEST_F(PatchDefTest, FactoryMakesEachTypeAndRefusesOthers)
{
    // The names are indexed by type code, so their order must follow the codes, and the nine
    // entries must match kPatchTypeCount.
    const char* names[] = {"Solid", "Tint", "Overprint", "Gray Balance", "Gray Balance Tint",
                           "Spot", "Paper", "Not Used", "Unknown"};
    for (int code = 0; code < kPatchTypeCount; ++code) {
        SCOPED_TRACE(code);
        auto patch = CreatePatch(code, 0);
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch->GetPatchType(), code);
        EXPECT_EQ(patch->GetPatchName(), names[code]);
    }
    // These are a negative code, the first code past the last type, one further, and one far
    // beyond; each gives nullptr rather than a patch.
    for (int code : {-1, 9, 10, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(CreatePatch(code, 0), nullptr);
    }
}

TEST_F(PatchDefTest, TintPatchesTakeTheirTintType)
{
    // The second argument of CreatePatch is the tint; both tint types copy it into their tint type
    // and their screen percentage alike.
    auto tint = CreatePatch(kPatchTint, 50);
    EXPECT_EQ(tint->GetTintType(), 50);
    EXPECT_EQ(tint->GetScreenPercentage(), 50);
    auto grayTint = CreatePatch(kPatchGrayBalanceTint, 25);
    EXPECT_EQ(grayTint->GetTintType(), 25);
    EXPECT_EQ(grayTint->GetScreenPercentage(), 25);
    // Types without a tint ignore it.
    auto solid = CreatePatch(kPatchSolid, 50);
    EXPECT_EQ(solid->GetTintType(), 0);
    EXPECT_EQ(solid->GetScreenPercentage(), 0);
}

TEST_F(PatchDefTest, NewPatchDefaults)
{
    // A default-constructed solid is 5 mm wide at position 0, active, with key and recognition
    // link -1, and coloured as standard entry 4.
    CPatchSolid patch;
    EXPECT_EQ(patch.GetWidth(), 5.0);
    EXPECT_EQ(patch.GetStart(), 0.0);
    EXPECT_TRUE(patch.IsActive());
    EXPECT_EQ(patch.GetKey(), -1);
    EXPECT_EQ(patch.GetRecognitionLink(), -1);
    EXPECT_EQ(patch.GetColor()->GetColorName(), GetStandardColorEntry(4)->name);
    EXPECT_EQ(patch.GetColor()->GetColorDescription(), "Standard Color");

    // The Not Used and Unknown types start inactive, and Not Used starts with no ink (-1).
    EXPECT_FALSE(CPatchNotUsed().IsActive());
    EXPECT_FALSE(CPatchUnknown().IsActive());
    EXPECT_EQ(CPatchNotUsed().GetInk(), -1);
}

TEST_F(PatchDefTest, InactiveMarkIsAFramedXInTheMiddle)
{
    RecordingDrawContext dc;
    CPatchSolid patch;
    // The rect is left, top, right, bottom, so 30 wide and 40 high; x = 10 + (30 - 7) / 2 rounded
    // down = 21, y = 20 + (40 - 12) / 2 = 34.
    patch.DrawInactiveMark(dc, {10, 20, 40, 60});
    // RecordingDrawContext keeps one string per drawing call, so an empty list means nothing was
    // drawn.
    EXPECT_TRUE(dc.calls.empty()) << "an active patch draws nothing";

    patch.SetActive(false);
    patch.DrawInactiveMark(dc, {10, 20, 40, 60});
    // "X" is 7 x 12: centred in 30 x 40 at (21, 34); the frame one pixel wider to the left.
    const std::vector<std::string> expected = {"text \"X\" (21,34,28,46)", "frame (20,34,28,46) 000000"};
    EXPECT_EQ(dc.calls, expected);
}

TEST_F(PatchDefTest, LegendLabelTakesTheTopStrip)
{
    RecordingDrawContext dc;
    CPatchSolid patch;
    patch.SetInk(2);
    colour::Rect rect{0, 100, 30, 160};
    // DrawLegend moves rect.top down past the label strip, by the character height plus one (13
    // here), and the label is the ink number plus one, so ink 2 prints "3".
    patch.DrawLegend(dc, rect, colour::Rgb(0, 128, 255), false);
    EXPECT_EQ(rect.top, 100 + RecordingDrawContext::kCharHeight + 1);
    // The recorder prints Rgb(0, 128, 255) as FF8000, blue first, which is why the palette below
    // reads 1E140A.
    const std::vector<std::string> expected = {"text \"3\" (0,100,30,113)", "fill (0,113,30,160) FF8000"};
    EXPECT_EQ(dc.calls, expected);
}

// One row of the legend table: the patch type, up to three SetInk calls, the screen, the active
// flag and the drawing calls expected.
struct LegendCase {
    int code;
    int ink1, ink2, ink3; // -2: leave the default
    int screen;
    bool active;
    std::vector<std::string> calls;
};

TEST_F(PatchDefTest, LegendGlyphOfEveryType)
{
    const colour::ColorRef palette = colour::Rgb(10, 20, 30); // 1E140A
    // A 40 x 50 rect splits into a 13-pixel label strip at the top and the glyph area below it.
    const std::string strip = "(0,0,40,13)";
    const std::string area = "(0,13,40,50)";
    // The inactive mark is centred in the 40 x 37 area: x = (40 - 7) / 2 = 16, y = 13 + (37 - 12)
    // / 2 = 25, and the frame starts one pixel to the left at 15.
    const std::vector<LegendCase> cases = {
        {kPatchSolid, 9, -2, -2, 0, true, {"text \"1\" " + strip, "fill " + area + " 1E140A"}},
        {kPatchTint, 0, -2, -2, 5, true, {"text \" 5%\" " + strip, "fill " + area + " 1E140A"}},
        {kPatchTint, 0, -2, -2, 100, true, {"text \"100\" " + strip, "fill " + area + " 1E140A"}},
        {kPatchOverprint, 0, 3, -2, 0, true, {"text \"1+4\" " + strip, "fill " + area + " 1E140A"}},
        {kPatchGrayBalance, 0, 1, 2, 0, true, {"text \"123\" " + strip, "fill " + area + " 1E140A"}},
        {kPatchGrayBalanceTint, 0, 1, 2, 50, true, {"text \"50G\" " + strip, "fill " + area + " 1E140A"}},
        {kPatchSpot, 0, -2, -2, 0, true, {"text \"S\" " + strip, "ellipse " + area + " 1E140A"}},
        {kPatchPaper, 0, -2, -2, 0, true,
         {"text \"P\" " + strip, "fill " + area + " FFFFFF", "frame " + area + " 000000"}},
        {kPatchNotUsed, -1, -2, -2, 0, false,
         {"text \"X\" " + strip, "hatch " + area + " 000000 origin " + area, "text \"X\" (16,25,23,37)",
          "frame (15,25,23,37) 000000"}},
        {kPatchUnknown, 0, -2, -2, 0, false,
         {"text \"?\" " + strip, "fill " + area + " 1E140A", "text \"X\" (16,25,23,37)",
          "frame (15,25,23,37) 000000"}},
    };
    for (const LegendCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.code) + " screen " + std::to_string(c.screen));
        auto patch = CreatePatch(c.code, c.screen);
        // Skipping -2 lets multi-ink types receive their inks in slot order through the shifting
        // SetInk.
        for (int ink : {c.ink1, c.ink2, c.ink3})
            if (ink != -2)
                patch->SetInk(ink);
        patch->SetActive(c.active);
        RecordingDrawContext dc;
        colour::Rect rect{0, 0, 40, 50};
        // The last argument, true, lets inactive patches add the framed X;
        // MarkFlagClearDrawsNoMark shows what false does.
        patch->DrawLegend(dc, rect, palette, true);
        EXPECT_EQ(dc.calls, c.calls);
        // The strip is 13 pixels for every type, so the remaining area starts at the same height.
        EXPECT_EQ(rect.top, 13);
    }
}

TEST_F(PatchDefTest, MarkFlagClearDrawsNoMark)
{
    // A Not Used patch is inactive, yet with the mark flag false only the label and the hatch are
    // drawn.
    CPatchNotUsed patch;
    RecordingDrawContext dc;
    colour::Rect rect{0, 0, 40, 50};
    patch.DrawLegend(dc, rect, 0, false);
    EXPECT_EQ(dc.calls.size(), 2u);
}

} // namespace
