// The nine patch types: ink rules, colour derivation and copies.

#include "StandardColorEnvironment.h"

#include "colour/PatchTypes.h"
#include "data/InkRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A list of `count` inks, ink i a flat spectrum of `base` + i percent.
CInkList flatInks(int count, double base)
{
    // Builds `count` ink records named "Ink i", each with the same value at all 31 wavelengths.
    CInkList inks;
    for (int i = 0; i < count; ++i) {
        auto ink = std::make_unique<CInkRecord>();
        double spectrum[31];
        for (double& r : spectrum)
            r = base + i;
        // The description is empty and the source is SourceEntered; only the name and the spectrum
        // matter to the checks.
        ink->GetColor()->Set(spectrum, "Ink " + std::to_string(i), "", CColorValue::SourceEntered);
        inks.push_back(std::move(ink));
    }
    return inks;
}

class PatchTypesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.LoadShipped()); }
    StandardColorEnvironment env;
};

TEST_F(PatchTypesTest, InkSlotsOfEachType)
{
    // The ink slots of a freshly created patch of each type; -1 marks a slot the type does not
    // use.
    struct Case {
        int code;
        int ink1, ink2, ink3;
    } cases[] = {
        {kPatchSolid, 0, -1, -1},       {kPatchTint, 0, -1, -1},  {kPatchOverprint, 0, 1, -1},
        {kPatchGrayBalance, 0, 1, 2},   {kPatchGrayBalanceTint, 0, 1, 2}, {kPatchSpot, 0, -1, -1},
        {kPatchPaper, 0, -1, -1},       {kPatchNotUsed, -1, -1, -1}, {kPatchUnknown, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto patch = CreatePatch(c.code, 0);
        EXPECT_EQ(patch->GetInk(), c.ink1);
        EXPECT_EQ(patch->GetInk2(), c.ink2);
        EXPECT_EQ(patch->GetInk3(), c.ink3);
    }
}

TEST_F(PatchTypesTest, MultiInkSetInkShiftsAlong)
{
    // In multi-ink types each SetInk call fills the next slot, and a negative number is stored as
    // 0: 2, -3, 1 give 2, 0, 1.
    CPatchGrayBalance gray;
    gray.SetInk(2);
    gray.SetInk(-3);
    gray.SetInk(1);
    EXPECT_EQ(gray.GetInk(), 2);
    EXPECT_EQ(gray.GetInk2(), 0);
    EXPECT_EQ(gray.GetInk3(), 1);

    CPatchGrayBalanceTint grayTint;
    grayTint.SetInk(5);
    grayTint.SetInk(6);
    grayTint.SetInk(7);
    EXPECT_EQ(grayTint.GetInk(), 5);
    EXPECT_EQ(grayTint.GetInk2(), 6);
    EXPECT_EQ(grayTint.GetInk3(), 7);

    // An overprint has two slots, so its second call, with -1, also lands as 0.
    CPatchOverprint over;
    over.SetInk(3);
    over.SetInk(-1);
    EXPECT_EQ(over.GetInk(), 3);
    EXPECT_EQ(over.GetInk2(), 0);

    // Single-ink types take the number as it is, negative or not.
    CPatchSolid solid;
    // A single-ink type keeps -1 as it is, unlike the multi-ink types above.
    solid.SetInk(-1);
    EXPECT_EQ(solid.GetInk(), -1);
}

TEST_F(PatchTypesTest, TintLightensTowardsWhite)
{
    // Ink 0 reflects 40 % everywhere.
    const CInkList inks = flatInks(1, 40.0);
    struct Case {
        int screen;
        double expected; // 40 + 60 * (100 - s) * 0.006
    } cases[] = {{100, 40.0}, {0, 76.0}, {50, 58.0}, {75, 49.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        CPatchTint tint;
        tint.SetScreenPercentage(c.screen);
        // With no SetInk call the tint reads ink 0, the only one in the list.
        tint.SetColorFromInks(inks);
        for (int i = 0; i < 31; ++i)
            ASSERT_NEAR(tint.GetColor()->GetReflectances()->GetAt(i), c.expected, 1e-9) << "index " << i;
        // Lightening changes the spectrum but keeps the ink's name.
        EXPECT_EQ(tint.GetColor()->GetColorName(), "Ink 0");
    }
    // The derived values follow the lightened spectrum.
    CPatchTint light;
    light.SetScreenPercentage(0);
    light.SetColorFromInks(inks);
    CPatchTint full;
    full.SetScreenPercentage(100);
    full.SetColorFromInks(inks);
    // The lighter spectrum must carry through to a higher L* and a lower density, so the derived
    // values are recomputed from the lightened curve.
    EXPECT_GT(light.GetColor()->GetL(), full.GetColor()->GetL());
    EXPECT_LT(light.GetColor()->GetDensity(), full.GetColor()->GetDensity());
}

TEST_F(PatchTypesTest, InkOutsideTheListGivesStandardColourFour)
{
    const CInkList inks = flatInks(8, 20.0);
    const std::string paperName = GetStandardColorEntry(4)->name;
    // 8 is one past the last of eight inks, and -1 and 100 are also outside the list; Solid and
    // Unknown both fall back to standard entry 4.
    for (int ink : {8, -1, 100}) {
        SCOPED_TRACE(ink);
        CPatchSolid solid;
        solid.SetInk(ink);
        solid.SetColorFromInks(inks);
        EXPECT_EQ(solid.GetColor()->GetColorName(), paperName);
        CPatchUnknown unknown;
        unknown.SetInk(ink);
        unknown.SetColorFromInks(inks);
        EXPECT_EQ(unknown.GetColor()->GetColorName(), paperName);
    }
    // Index 7, the last valid one, takes the ink's own name.
    CPatchSolid solid;
    solid.SetInk(7);
    solid.SetColorFromInks(inks);
    EXPECT_EQ(solid.GetColor()->GetColorName(), "Ink 7");
}

TEST_F(PatchTypesTest, MixingTypesOverprintTheirInks)
{
    const CInkList inks = flatInks(4, 50.0);
    // The two SetInk calls put inks 1 and 2 into the overprint's two slots.
    CPatchOverprint over;
    over.SetInk(1);
    over.SetInk(2);
    over.SetColorFromInks(inks);
    EXPECT_EQ(over.GetColor()->GetColorName(), "2 Color Mix");

    CColorValue expected;
    // The expected value comes from the same MixTwoColors call, so the comparison at wavelength 15
    // is exact.
    expected.MixTwoColors(*inks[1]->GetColor(), *inks[2]->GetColor());
    EXPECT_EQ(over.GetColor()->GetReflectances()->GetAt(15), expected.GetReflectances()->GetAt(15));

    // With its default inks 0, 1 and 2 a Gray Balance mixes three colours.
    CPatchGrayBalance gray;
    gray.SetColorFromInks(inks);
    EXPECT_EQ(gray.GetColor()->GetColorName(), "3 Color Mix");

    // A Gray Balance Tint is the mix, lightened as a tint.
    CPatchGrayBalanceTint grayTint;
    grayTint.SetScreenPercentage(50);
    grayTint.SetColorFromInks(inks);
    const double mixed = gray.GetColor()->GetReflectances()->GetAt(10);
    // At screen 50 the mix moves 50 * 0.006 = 30 % of its gap towards 100, the same rule as a
    // tint.
    EXPECT_NEAR(grayTint.GetColor()->GetReflectances()->GetAt(10), mixed + (100 - mixed) * 50 * 0.006, 1e-9);

    // An ink beyond the list mixes in a new colour value, the paper.
    CPatchOverprint offList;
    // Ink 9 is beyond the four-ink list, so a default CColorValue takes its place in the mix.
    offList.SetInk(0);
    offList.SetInk(9);
    offList.SetColorFromInks(inks);
    CColorValue paperMix;
    paperMix.MixTwoColors(*inks[0]->GetColor(), CColorValue());
    EXPECT_EQ(offList.GetColor()->GetReflectances()->GetAt(20), paperMix.GetReflectances()->GetAt(20));
}

TEST_F(PatchTypesTest, PaperIsNamedPaperWhateverTheInks)
{
    const CInkList inks = flatInks(8, 30.0);
    // SetInk(2) changes neither the name nor the spectrum; the spectrum equals standard entry 4.
    CPatchPaper paper;
    paper.SetInk(2);
    paper.SetColorFromInks(inks);
    EXPECT_EQ(paper.GetColor()->GetColorName(), "Paper");
    EXPECT_EQ(paper.GetColor()->GetReflectances()->GetAt(5), GetStandardColorEntry(4)->reflectances[5]);
}

TEST_F(PatchTypesTest, SpotTakesTheSpotList)
{
    const CInkList spots = flatInks(3, 10.0);
    CPatchSpot spot;
    // The spot index picks from the list passed to SetColorFromInks, here three spot inks, and
    // GetInk reports the same index.
    spot.SetSpotColor(2);
    spot.SetColorFromInks(spots);
    EXPECT_EQ(spot.GetColor()->GetColorName(), "Ink 2");
    EXPECT_EQ(spot.GetSpotColor(), 2);
}

TEST_F(PatchTypesTest, ClonesKeepEveryField)
{
    const CInkList spots = flatInks(3, 10.0);
    // Every field gets a value unlike its default, so each one proves that the copy carries it.
    CPatchSpot spot;
    spot.SetSpotColor(1);
    spot.SetPatchName("Spot 2");
    spot.SetStart(12.5);
    spot.SetWidth(4.0);
    spot.SetKey(7);
    spot.SetActive(false);
    spot.SetRecognitionLink(3);
    spot.SetColorFromInks(spots);

    // Clone gives a new patch of the same type, here a Spot.
    const auto copy = spot.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPatchType(), kPatchSpot);
    // The spot colour index set above comes back through GetInk.
    EXPECT_EQ(copy->GetInk(), 1);
    EXPECT_EQ(copy->GetPatchName(), "Spot 2");
    EXPECT_EQ(copy->GetStart(), 12.5);
    EXPECT_EQ(copy->GetWidth(), 4.0);
    EXPECT_EQ(copy->GetKey(), 7);
    EXPECT_FALSE(copy->IsActive());
    EXPECT_EQ(copy->GetRecognitionLink(), 3);
    EXPECT_EQ(copy->GetColor()->GetColorName(), "Ink 1");

    // The multi-ink slots, the screen and the tint type are set apart from each other, so the copy
    // must keep all five separately.
    CPatchGrayBalanceTint grayTint;
    grayTint.SetInk(4);
    grayTint.SetInk(5);
    grayTint.SetInk(6);
    grayTint.SetScreenPercentage(40);
    grayTint.SetTintType(40);
    const auto grayCopy = grayTint.Clone();
    EXPECT_EQ(grayCopy->GetInk(), 4);
    EXPECT_EQ(grayCopy->GetInk2(), 5);
    EXPECT_EQ(grayCopy->GetInk3(), 6);
    EXPECT_EQ(grayCopy->GetScreenPercentage(), 40);
    EXPECT_EQ(grayCopy->GetTintType(), 40);
}

} // namespace
