/*
 * Tests the conversions from a reflectance spectrum to XYZ, CIELAB, LCh and a packed sRGB display
 * colour, and the table of the fourteen illuminant/observer codes that name them. Each spectrum
 * function takes a pointer to kSpectrumLength per-cent values and a code. Each returns an
 * optional-like result that is empty for a null pointer, an unknown code or a non-finite value.
 * Expectations come from flat spectra, whose Lab is known in closed form, and from block spectra
 * standing in for coloured inks.
 */
#include "platform/colorscience/Colorimetry.h"

#include "TestSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cs = platform::colorscience;

namespace {

using testspectra::flat;

// Low reflectance from 600 nm up, high below: the shape of a cyan ink.
cs::Spectrum cyanLike()
{
    cs::Spectrum s;
    // Indexes 0-19 are at 60 % and 20 onwards at 5 %. With index 20 at 600 nm, the drop falls
    // where the comment says.
    for (int i = 0; i < cs::kSpectrumLength; ++i) s[i] = i < 20 ? 60.0 : 5.0;
    return s;
}

// The table lists codes 0-13 in order, so code and name can be checked against each other row by
// row.
struct WhitePointRow {
    const char* name;
    int code;
    double X, Z; // Y = 100
};

// White points of the CIE illuminants (CIE 15:2004 Table T.3; ASTM E308 Table 5, to three
// decimals), Y = 100.
const WhitePointRow kWhitePoints[] = {
    {"A/2°", 0, 109.850, 35.585},   {"A/10°", 1, 111.144, 35.200},   {"C/2°", 2, 98.074, 118.232},
    {"C/10°", 3, 97.285, 116.145},  {"D50/2°", 4, 96.422, 82.521},   {"D50/10°", 5, 96.720, 81.427},
    {"D65/2°", 6, 95.047, 108.883}, {"D65/10°", 7, 94.811, 107.304}, {"F2/2°", 8, 99.187, 67.395},
    {"F2/10°", 9, 103.280, 69.026}, {"F7/2°", 10, 95.044, 108.755},  {"F7/10°", 11, 95.792, 107.687},
    {"F11/2°", 12, 100.966, 64.370}, {"F11/10°", 13, 103.866, 65.627},
};

} // namespace

TEST(ColorimetryCodes, FourteenCodesNamedByIlluminantAndObserver)
{
    EXPECT_EQ(cs::illumObsCount(), 14);
    for (const auto& row : kWhitePoints) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cs::illumObsName(row.code), row.name);
        EXPECT_TRUE(cs::isValidIllumObs(row.code));
    }
    // Both codes just past each end (-1, 14) and one far outside must give an empty name, be
    // invalid and give no white point.
    for (int unknown : {-1, 14, 1000}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(cs::illumObsName(unknown), "");
        EXPECT_FALSE(cs::isValidIllumObs(unknown));
        EXPECT_FALSE(cs::whitePoint(unknown));
    }
}

TEST(ColorimetryCodes, PerfectWhiteGivesTheIlluminantsWhitePoint)
{
    // A flat 100 % reflector returns all of the illuminant, so its XYZ is the illuminant's white
    // point with Y normalised to exactly 100.
    const cs::Spectrum white = flat(100.0);
    for (const auto& row : kWhitePoints) {
        SCOPED_TRACE(row.name);
        const auto xyz = cs::spectrumToXyz(white.data(), row.code);
        ASSERT_TRUE(xyz);
        // The 0.05 margin covers the three-decimal rounding of the published table.
        EXPECT_NEAR(xyz->X, row.X, 0.05);
        EXPECT_NEAR(xyz->Y, 100.0, 1e-9);
        EXPECT_NEAR(xyz->Z, row.Z, 0.05);
        const auto wp = cs::whitePoint(row.code);
        ASSERT_TRUE(wp);
        // EXPECT_DOUBLE_EQ (within four ULPs) ties whitePoint to the integrated perfect white
        // itself, not merely to the rounded table.
        EXPECT_DOUBLE_EQ(wp->X, xyz->X);
        EXPECT_DOUBLE_EQ(wp->Z, xyz->Z);
    }
}

TEST(ColorimetryLab, NeutralsUnderEveryCode)
{
    // L* = 116 (Y/100)^(1/3) - 16; a* = b* = 0 for any neutral.
    struct Row {
        const char* name;
        double reflectance;
        double L;
        // The tolerance is tight where L* is exact (white, black) and looser where the expected
        // value is rounded.
        double tolerance;
    } rows[] = {
        {"perfect white", 100.0, 100.0, 1e-9},
        {"flat 18 %", 18.0, 49.50, 0.01},      // 116 x 0.18^(1/3) - 16 = 49.496
        {"flat 50 %", 50.0, 76.0693, 1e-4},    // 116 x 0.5^(1/3) - 16
        {"flat 0.5 % (linear part)", 0.5, 4.5165, 1e-4}, // 903.3 x 0.005 = (24389/27) x 0.005
        {"black", 0.0, 0.0, 1e-9},
    };
    for (const auto& row : rows) {
        const cs::Spectrum s = flat(row.reflectance);
        // Lab is taken relative to the same code's white, so a flat spectrum gives the same L* and
        // zero a*, b* under every code.
        for (int code = 0; code < cs::illumObsCount(); ++code) {
            SCOPED_TRACE(std::string(row.name) + " under " + cs::illumObsName(code));
            const auto lab = cs::spectrumToLab(s.data(), code);
            ASSERT_TRUE(lab);
            EXPECT_NEAR(lab->L, row.L, row.tolerance);
            EXPECT_NEAR(lab->a, 0.0, 1e-9);
            EXPECT_NEAR(lab->b, 0.0, 1e-9);
            EXPECT_FALSE(cs::isChromatic(s.data(), code));
        }
    }
}

TEST(ColorimetryLab, XyzToLabAgainstHandComputation)
{
    // D65 white (95.047, 100, 108.883); X/Xn = 0.5, Y/Yn = 0.2, Z/Zn = 0.1:
    // f = 0.793701, 0.584804, 0.464159 -> L* 51.8372, a* 104.4485, b* 24.1289.
    const cs::Xyz white{95.047, 100.0, 108.883};
    // Y is given as 20 directly, since Yn is 100 and Y/Yn must be 0.2.
    const auto lab = cs::xyzToLab(white, {0.5 * 95.047, 20.0, 0.1 * 108.883});
    ASSERT_TRUE(lab);
    EXPECT_NEAR(lab->L, 51.8372, 1e-4);
    EXPECT_NEAR(lab->a, 104.4485, 1e-4);
    EXPECT_NEAR(lab->b, 24.1289, 1e-4);

    // A zero X in the white would make X/Xn a division by zero, so the conversion must refuse. A
    // NaN sample must also be refused.
    EXPECT_FALSE(cs::xyzToLab({0.0, 100.0, 100.0}, {1.0, 1.0, 1.0}));
    EXPECT_FALSE(cs::xyzToLab(white, {std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0}));
}

TEST(ColorimetryLch, HueInDegreesFromZeroTo360)
{
    struct Row {
        double a, b, C, h;
    } rows[] = {
        {3.0, 4.0, 5.0, 53.1301},  {-3.0, 4.0, 5.0, 126.8699}, {-3.0, -4.0, 5.0, 233.1301},
        {3.0, -4.0, 5.0, 306.8699}, {0.0, 0.0, 0.0, 0.0},        {10.0, -0.0, 10.0, 0.0},
        {0.0, -2.0, 2.0, 270.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "a " << row.a << " b " << row.b);
        // Rows put 3-4-5 triangles in each quadrant: h = atan2(4, 3) = 53.1301° and its
        // reflections. a = b = 0 must give h 0, b = -0.0 must not wrap to 360, and (0, -2) maps
        // atan2's -90° to 270°.
        const cs::Lch lch = cs::labToLch({50.0, row.a, row.b});
        EXPECT_DOUBLE_EQ(lch.L, 50.0);
        EXPECT_NEAR(lch.C, row.C, 1e-9);
        EXPECT_NEAR(lch.h, row.h, 1e-4);
        EXPECT_GE(lch.h, 0.0);
        EXPECT_LT(lch.h, 360.0);
    }
}

TEST(ColorimetryLch, CyanInkIsChromaticWithABluishGreenHue)
{
    // The cyan-like block absorbs from 600 nm up, so under every code it must have chroma above 20
    // and a hue between green and blue.
    const cs::Spectrum cyan = cyanLike();
    for (int code = 0; code < cs::illumObsCount(); ++code) {
        SCOPED_TRACE(cs::illumObsName(code));
        const auto lch = cs::spectrumToLch(cyan.data(), code);
        ASSERT_TRUE(lch);
        EXPECT_GT(lch->C, 20.0);
        EXPECT_GT(lch->h, 180.0); // between green (180) and blue (270): negative a*, negative b*
        EXPECT_LT(lch->h, 270.0);
        EXPECT_TRUE(cs::isChromatic(cyan.data(), code));
    }
}

TEST(ColorimetryDisplay, NeutralsAndPrimariesInSrgb)
{
    const cs::Spectrum white = flat(100.0), black = flat(0.0), grey = flat(18.0), cyan = cyanLike();
    cs::Spectrum red;
    // The red block is 3 % below index 22 (620 nm) and 90 % from there up.
    for (int i = 0; i < cs::kSpectrumLength; ++i) red[i] = i >= 22 ? 90.0 : 3.0; // high from 620 nm
    for (int code = 0; code < cs::illumObsCount(); ++code) {
        SCOPED_TRACE(cs::illumObsName(code));
        // White and black reach the two ends of every channel, and the top byte stays zero.
        EXPECT_EQ(cs::spectrumToDisplayColor(white.data(), code), 0x00FFFFFFu);
        EXPECT_EQ(cs::spectrumToDisplayColor(black.data(), code), 0x00000000u);
        // Linear 0.18 encodes as 1.055 x 0.18^(1/2.4) - 0.055 = 0.4614 -> 118 = 0x76.
        EXPECT_EQ(cs::spectrumToDisplayColor(grey.data(), code), 0x00767676u);

        const auto r = cs::spectrumToDisplayColor(red.data(), code);
        ASSERT_TRUE(r);
        // The packing is red in bits 0-7, green in 8-15 and blue in 16-23.
        const unsigned rr = *r & 0xFF, rg = (*r >> 8) & 0xFF, rb = (*r >> 16) & 0xFF;
        EXPECT_GT(rr, 120u); // red sits in the low byte
        EXPECT_LT(rg, rr / 2);
        EXPECT_LT(rb, rr / 2);
        EXPECT_EQ(*r >> 24, 0u);

        const auto c = cs::spectrumToDisplayColor(cyan.data(), code);
        ASSERT_TRUE(c);
        // Cyan reflects little red, so its red byte must be lower than both green and blue.
        EXPECT_LT(*c & 0xFF, (*c >> 8) & 0xFF);
        EXPECT_LT(*c & 0xFF, (*c >> 16) & 0xFF);
    }
}

TEST(ColorimetryFailures, NullCurveUnknownCodeAndNonFiniteValues)
{
    const cs::Spectrum grey = flat(18.0);
    cs::Spectrum nan = grey, inf = grey;
    // A single non-finite value anywhere in the curve must make every function refuse.
    nan[7] = std::numeric_limits<double>::quiet_NaN();
    inf[30] = std::numeric_limits<double>::infinity();

    // Code 4 is D50/2°, a valid code, so only the null pointer can cause these failures.
    EXPECT_FALSE(cs::spectrumToXyz(nullptr, 4));
    EXPECT_FALSE(cs::spectrumToLab(nullptr, 4));
    EXPECT_FALSE(cs::spectrumToLch(nullptr, 4));
    EXPECT_FALSE(cs::spectrumToDisplayColor(nullptr, 4));
    EXPECT_FALSE(cs::isChromatic(nullptr, 4));
    // 14 is one past the last code.
    for (int code : {-1, 14}) {
        EXPECT_FALSE(cs::spectrumToXyz(grey.data(), code));
        EXPECT_FALSE(cs::spectrumToLab(grey.data(), code));
        EXPECT_FALSE(cs::spectrumToLch(grey.data(), code));
        EXPECT_FALSE(cs::spectrumToDisplayColor(grey.data(), code));
        EXPECT_FALSE(cs::isChromatic(grey.data(), code));
    }
    for (const auto* bad : {&nan, &inf}) {
        EXPECT_FALSE(cs::spectrumToXyz(bad->data(), 4));
        EXPECT_FALSE(cs::spectrumToLab(bad->data(), 4));
        EXPECT_FALSE(cs::spectrumToLch(bad->data(), 4));
        EXPECT_FALSE(cs::spectrumToDisplayColor(bad->data(), 4));
        EXPECT_FALSE(cs::isChromatic(bad->data(), 4));
    }
}

TEST(ColorimetryFailures, NegativeAndOverRangeReflectancesStayFinite)
{
    // Instrument noise can give slightly negative values, fluorescent paper values above 100.
    for (double value : {-2.0, -1e6, 180.0, 1e6}) {
        SCOPED_TRACE(value);
        // Flat values far below 0 or above 100 must still give a finite Lab and a display colour.
        const cs::Spectrum s = flat(value);
        const auto lab = cs::spectrumToLab(s.data(), 4);
        ASSERT_TRUE(lab);
        EXPECT_TRUE(std::isfinite(lab->L));
        EXPECT_TRUE(std::isfinite(lab->a));
        EXPECT_TRUE(std::isfinite(lab->b));
        EXPECT_TRUE(cs::spectrumToDisplayColor(s.data(), 4));
    }
}
