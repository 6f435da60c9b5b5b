/*
 * Checks the print-quality measures against hand-computed values: apparent dot area and its
 * inverse, dot gain, print contrast, Preucil trap, GATF grayness and hue error, gray balance,
 * brightness and the overprint product. Each measure is tested from plain densities and, where one
 * exists, from spectra read through a status filter, with or without a paper curve to make
 * densities relative. The polarised variants take brace lists of curves and must agree with the
 * plain ones. Every function returns an optional-like result, and the last test checks that bad,
 * missing or non-finite input gives an empty one rather than a number.
 */
#include "platform/colorscience/PrintQuantities.h"

#include "platform/colorscience/Limits.h"

#include "TestSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cs = platform::colorscience;

namespace {

using testspectra::flat;

// A flat curve of the given absolute density.
cs::Spectrum ofDensity(double density, double paper = 100.0) { return flat(paper * std::pow(10.0, -density)); }

// Reflectances per status A band (their products do not overlap): 600-700, 500-590 and
// 400-490 nm, so the status A densities are exactly -log10 of these.
cs::Spectrum threeBands(double red, double green, double blue)
{
    cs::Spectrum s;
    // Index 0 is 400 nm and each step is 10 nm, as the comments here and in the brightness test
    // use them. Indices 0-9 get blue, 10-19 get green, and 20 and up get red.
    for (int i = 0; i < cs::kSpectrumLength; ++i) s[i] = i >= 20 ? red : i >= 10 ? green : blue;
    return s;
}

// Fed as a density, factor or area wherever a result must come back empty.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Area = (1 - 10^(-Dt/n)) / (1 - 10^(-Ds/n)) x 100. Murray-Davies is n = 1 and Yule-Nielsen is n >
// 1.
TEST(DotArea, MurrayDaviesAndYuleNielsenTextbookValues)
{
    // (1 - 10^-0.5) / (1 - 10^-1.4) = 0.683772 / 0.960189 = 71.21 %.
    EXPECT_NEAR(*cs::apparentDotArea(1.40, 0.50, 1.0), 71.2122, 1e-4);
    // n = 2: (1 - 10^-0.25) / (1 - 10^-0.7) = 54.67 %.
    EXPECT_NEAR(*cs::apparentDotArea(1.40, 0.50, 2.0), 54.6750, 1e-4);
    // The end points: a tint as dense as the solid is a full 100 %, and a tint of zero density is
    // 0 %.
    EXPECT_NEAR(*cs::apparentDotArea(1.40, 1.40, 1.0), 100.0, 1e-12);
    EXPECT_NEAR(*cs::apparentDotArea(1.40, 0.0, 1.0), 0.0, 1e-12);

    // The inverse: -log10(1 - 0.5 (1 - 10^-1.4)) = 0.28408; n = 2: -2 log10(1 - 0.5 (1 - 10^-0.7)).
    EXPECT_NEAR(*cs::tintDensity(1.40, 50.0, 1.0), 0.284076, 1e-6);
    // With n = 2: -2 log10(1 - 0.5 x (1 - 10^-0.7)) = -2 log10(0.5998) = 0.44404.
    EXPECT_NEAR(*cs::tintDensity(1.40, 50.0, 2.0), 0.444040, 1e-6);
    // Feeding back the area from the first check must recover the 0.50 tint density.
    EXPECT_NEAR(*cs::tintDensity(1.40, 71.2122335, 1.0), 0.50, 1e-8);
    EXPECT_NEAR(*cs::tintDensity(1.40, 100.0, 1.0), 1.40, 1e-12);
    EXPECT_NEAR(*cs::tintDensity(1.40, 0.0, 1.0), 0.0, 1e-12);
}

// tintDensity and apparentDotArea must invert each other on every solid, area and factor in the
// grid, to within 1e-9 percentage points.
TEST(DotArea, RoundTripOverAGrid)
{
    double worst = 0.0;
    for (double solid = 0.5; solid <= 2.5; solid += 0.1)
        for (double area = 1.0; area <= 99.0; area += 1.0)
            for (double n : {1.0, 1.7, 2.5}) {
                const auto tint = cs::tintDensity(solid, area, n);
                // ASSERT stops before the dereference. Every area from 1 to 99 % must be reachable
                // for these solids.
                ASSERT_TRUE(tint);
                worst = std::max(worst, std::abs(*cs::apparentDotArea(solid, *tint, n) - area));
            }
    EXPECT_LT(worst, 1e-9);
}

// Dot gain is the apparent area minus the nominal one: 71.2122 - 50 = 21.2122 %.
TEST(DotGain, FromSpectraPaperRelativeOrAbsolute)
{
    // Solid 1.40 and tint 0.50 above the paper: dot gain on a 50 % nominal tint 21.21 %.
    const cs::Spectrum paper = flat(80.0);
    // On an 80 % paper, 80 x 10^-1.4 is 1.40 above the paper. The same relative densities come
    // from absolute curves when no paper is given.
    const cs::Spectrum solidOnPaper = ofDensity(1.40, 80.0), tintOnPaper = ofDensity(0.50, 80.0);
    const cs::Spectrum solid = ofDensity(1.40), tint = ofDensity(0.50);
    // Flat curves have one density in every band, so each status tried must give the same gain.
    for (int status : {0, 2, 3, 5}) {
        SCOPED_TRACE(cs::statusName(status));
        // The spectral status takes a different filter argument (22) from the other statuses,
        // which read the red filter.
        const int filter = status == cs::kStatusSpectral ? 22 : cs::kFilterRed;
        EXPECT_NEAR(*cs::dotGain(solidOnPaper.data(), tintOnPaper.data(), paper.data(), status, filter, 1.0, 50.0),
                    21.2122, 1e-4);
        EXPECT_NEAR(*cs::dotGain(solid.data(), tint.data(), nullptr, status, filter, 1.0, 50.0), 21.2122, 1e-4);
        // The polarised form takes lists of curves plus a further pointer, left null here. With
        // one curve each, it must match the plain result.
        EXPECT_NEAR(*cs::dotGainPolarized({solidOnPaper.data()}, {tintOnPaper.data()}, {paper.data()}, nullptr,
                                          status, filter, 1.0, 50.0),
                    21.2122, 1e-4);
    }
}

TEST(PrintContrastAndTrap, TextbookValues)
{
    // Print contrast (1.40 - 1.00) / 1.40 = 28.57 %.
    EXPECT_NEAR(*cs::printContrastOfDensities(1.40, 1.00), 28.5714, 1e-4);
    // Preucil: overprint 1.20, first-down ink 0.10, second-down ink 1.25 -> (1.20 - 0.10) / 1.25 = 88 %.
    EXPECT_NEAR(*cs::preucilTrap(1.20, 0.10, 1.25), 88.0, 1e-9);

    // Absolute densities 1.40 and 1.00, read through status 3 and filter 1 with no paper.
    const cs::Spectrum solid = ofDensity(1.40), tint = ofDensity(1.00);
    EXPECT_NEAR(*cs::printContrast(solid.data(), tint.data(), nullptr, 3, 1), 28.5714, 1e-4);
    // An empty paper list plays the part of the null paper.
    EXPECT_NEAR(*cs::printContrastPolarized({solid.data()}, {tint.data()}, {}, nullptr, 3, 1), 28.5714, 1e-4);

    const cs::Spectrum second = ofDensity(1.25), first = ofDensity(0.10), over = ofDensity(1.20);
    // Plain: the two solids first, the ink printed second leading; polarised: overprint first.
    EXPECT_NEAR(*cs::trap(second.data(), first.data(), over.data(), nullptr, 3, 2), 88.0, 1e-9);
    // The polarised argument order differs: overprint, second-down, first-down, then the paper
    // list.
    EXPECT_NEAR(*cs::trapPolarized({over.data()}, {second.data()}, {first.data()}, {}, nullptr, 3, 2), 88.0, 1e-9);
}

// GATF: with densities sorted into high H, middle M and low L, hue error = (M - L) / (H - L) and
// grayness = L / H, both in per cent.
TEST(GraynessHueError, GatfFromTheThreeProcessFilters)
{
    // Cyan ink reading R 1.30, G 0.45, B 0.20: hue error (0.45 - 0.20) / (1.30 - 0.20) = 22.73 %,
    // grayness 0.20 / 1.30 = 15.38 %.
    const auto fromDensities = cs::graynessHueErrorOfDensities(1.30, 0.45, 0.20);
    // ASSERT_TRUE guards the dereferences through -> that follow.
    ASSERT_TRUE(fromDensities);
    EXPECT_NEAR(fromDensities->hueError, 22.7273, 1e-4);
    EXPECT_NEAR(fromDensities->grayness, 15.3846, 1e-4);

    // The same ink as a spectrum read through status A.
    const cs::Spectrum cyan = threeBands(100.0 * std::pow(10.0, -1.30), 100.0 * std::pow(10.0, -0.45),
                                         100.0 * std::pow(10.0, -0.20));
    // threeBands makes the status A densities exactly 1.30, 0.45 and 0.20, so the spectral path
    // must reproduce the density results.
    const auto fromSpectrum = cs::graynessHueError(cyan.data(), nullptr, cs::kStatusA);
    ASSERT_TRUE(fromSpectrum);
    EXPECT_NEAR(fromSpectrum->hueError, 22.7273, 1e-4);
    EXPECT_NEAR(fromSpectrum->grayness, 15.3846, 1e-4);
    const auto polar = cs::graynessHueErrorPolarized({cyan.data()}, {}, nullptr, cs::kStatusA);
    ASSERT_TRUE(polar);
    EXPECT_DOUBLE_EQ(polar->hueError, fromSpectrum->hueError);

    // The order of the three filters does not matter.
    const auto shuffled = cs::graynessHueErrorOfDensities(0.45, 0.20, 1.30);
    EXPECT_NEAR(shuffled->hueError, 22.7273, 1e-4);
    EXPECT_NEAR(shuffled->grayness, 15.3846, 1e-4);
}

// Cases where H - L is zero or tiny must not divide by it. They report a neutral: grayness 100 %
// and hue error 0.
TEST(GraynessHueError, NeutralsAndPaper)
{
    struct Row {
        const char* name;
        double r, g, b;
        double grayness, hueError;
    } rows[] = {
        {"equal densities", 0.8, 0.8, 0.8, 100.0, 0.0},
        {"paper against itself", 0.0, 0.0, 0.0, 100.0, 0.0},
        {"below an ink film", 0.005, 0.0, 0.001, 100.0, 0.0},
        {"two equal, one lower", 1.0, 1.0, 0.5, 50.0, 100.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto v = cs::graynessHueErrorOfDensities(row.r, row.g, row.b);
        ASSERT_TRUE(v);
        EXPECT_NEAR(v->grayness, row.grayness, 1e-9);
        EXPECT_NEAR(v->hueError, row.hueError, 1e-9);
    }
    const cs::Spectrum paper = flat(90.0);
    // A curve read against itself as paper has zero relative density in every filter. EXPECT_EQ
    // requires exactly 100 and 0.
    const auto onPaper = cs::graynessHueError(paper.data(), paper.data(), 3);
    ASSERT_TRUE(onPaper);
    EXPECT_EQ(onPaper->grayness, 100.0);
    EXPECT_EQ(onPaper->hueError, 0.0);
    EXPECT_FALSE(cs::graynessHueErrorOfDensities(kNaN, 0.1, 0.1));
}

// The cast is the spread of the three densities, here 0.6 - 0.5 = 0.1. The hue is an angle in
// 60-degree steps, with the six rows fixing which pattern maps to which angle, starting from a
// high green density at 0.
TEST(GrayBalance, CastAndItsDirectionOnTheColourHexagon)
{
    struct Row {
        const char* name;
        double r, g, b;
        double cast, hue;
    } rows[] = {
        {"neutral", 0.6, 0.6, 0.6, 0.0, 0.0},
        {"magenta cast", 0.5, 0.6, 0.5, 0.1, 0.0},
        {"red cast", 0.5, 0.6, 0.6, 0.1, 60.0},
        {"yellow cast", 0.5, 0.5, 0.6, 0.1, 120.0},
        {"green cast", 0.6, 0.5, 0.6, 0.1, 180.0},
        {"cyan cast", 0.6, 0.5, 0.5, 0.1, 240.0},
        {"blue cast", 0.6, 0.6, 0.5, 0.1, 300.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto gb = cs::grayBalance(row.r, row.g, row.b);
        ASSERT_TRUE(gb);
        EXPECT_NEAR(gb->cast, row.cast, 1e-12);
        EXPECT_NEAR(gb->hue, row.hue, 1e-9);
    }
    // A NaN or infinite density in any channel gives an empty result.
    EXPECT_FALSE(cs::grayBalance(kNaN, 0.5, 0.5));
    EXPECT_FALSE(cs::grayBalance(0.5, std::numeric_limits<double>::infinity(), 0.5));
}

TEST(Brightness, BlueReflectanceThroughStatusT)
{
    const cs::Spectrum paper = flat(85.0);
    // A flat curve gives its own reflectance, whatever the filter weights are.
    EXPECT_NEAR(*cs::brightness(paper.data()), 85.0, 1e-9);
    // 80 % from 400 to 490 nm, 100 % above: the status T blue products weigh 647.87 of their
    // 711.09 there (those below 400 nm count to 400), so 100 - 20 x 647.87 / 711.09 = 81.778.
    cs::Spectrum s = flat(100.0);
    // Indices 0-9 are 400-490 nm.
    for (int i = 0; i < 10; ++i) s[i] = 80.0;
    EXPECT_NEAR(*cs::brightness(s.data()), 81.7781, 1e-4);
    EXPECT_FALSE(cs::brightness(nullptr));
}

// Each wavelength of the result is a x b / 100: 50 x 40 / 100 = 20, 100 x 40 / 100 = 40 at index
// 0, and 0 at index 30.
TEST(Overprint, ProductOfTheTwoCurves)
{
    cs::Spectrum a = flat(50.0), b = flat(40.0);
    a[0] = 100.0;
    b[30] = 0.0;
    const auto mix = cs::overprint(a.data(), b.data());
    ASSERT_TRUE(mix);
    EXPECT_DOUBLE_EQ((*mix)[0], 40.0);
    EXPECT_DOUBLE_EQ((*mix)[15], 20.0);
    EXPECT_DOUBLE_EQ((*mix)[30], 0.0);
    EXPECT_FALSE(cs::overprint(nullptr, b.data()));
    EXPECT_FALSE(cs::overprint(a.data(), nullptr));
    const cs::Spectrum huge = flat(1e300);
    // 1e300 x 1e300 overflows a double, and the product must come back empty rather than infinite.
    EXPECT_FALSE(cs::overprint(huge.data(), huge.data()));
}

TEST(PrintQuantityFailures, NoInkFilmNoCurveOrBadArguments)
{
    const cs::Spectrum paper = flat(90.0), tint = ofDensity(0.5), solid = ofDensity(1.4);
    // A "solid" as light as the paper has no ink film to compare with.
    EXPECT_FALSE(cs::dotGain(paper.data(), tint.data(), paper.data(), 3, 1, 1.0, 50.0));
    EXPECT_FALSE(cs::printContrast(paper.data(), tint.data(), paper.data(), 3, 1));
    // The second-down ink is the paper here, so the trap denominator has no ink film.
    EXPECT_FALSE(cs::trap(paper.data(), solid.data(), solid.data(), paper.data(), 3, 1));
    // A solid below kMinSolidDensity is refused even from plain densities.
    EXPECT_FALSE(cs::apparentDotArea(cs::kMinSolidDensity / 2.0, 0.0, 1.0));
    EXPECT_FALSE(cs::printContrastOfDensities(0.0, 0.0));
    // A negative second-down density is refused.
    EXPECT_FALSE(cs::preucilTrap(1.0, 0.1, -0.5));

    // Missing curves, unknown codes.
    EXPECT_FALSE(cs::dotGain(nullptr, tint.data(), nullptr, 3, 1, 1.0, 50.0));
    EXPECT_FALSE(cs::dotGain(solid.data(), nullptr, nullptr, 3, 1, 1.0, 50.0));
    EXPECT_FALSE(cs::dotGain(solid.data(), tint.data(), nullptr, 9, 1, 1.0, 50.0));
    EXPECT_FALSE(cs::dotGain(solid.data(), tint.data(), nullptr, 3, 4, 1.0, 50.0));
    EXPECT_FALSE(cs::printContrast(solid.data(), nullptr, nullptr, 3, 1));
    EXPECT_FALSE(cs::trap(solid.data(), solid.data(), nullptr, nullptr, 3, 1));
    // An empty overprint list counts as a missing curve.
    EXPECT_FALSE(cs::trapPolarized({}, {solid.data()}, {solid.data()}, {}, nullptr, 3, 1));
    EXPECT_FALSE(cs::graynessHueError(nullptr, nullptr, 3));
    EXPECT_FALSE(cs::graynessHueError(solid.data(), nullptr, -1));

    // The Yule-Nielsen factor must be positive; a dot area the solid cannot give has no density.
    for (double n : {0.0, -1.0, kNaN}) {
        EXPECT_FALSE(cs::apparentDotArea(1.4, 0.5, n));
        EXPECT_FALSE(cs::tintDensity(1.4, 50.0, n));
        EXPECT_FALSE(cs::dotGain(solid.data(), tint.data(), nullptr, 3, 1, n, 50.0));
    }
    // No tint can look larger than the solid, so a 200 % area has no density.
    EXPECT_FALSE(cs::tintDensity(1.4, 200.0, 1.0));
    EXPECT_FALSE(cs::tintDensity(kNaN, 50.0, 1.0));
    // A NaN nominal area fails even though both curves are fine.
    EXPECT_FALSE(cs::dotGain(solid.data(), tint.data(), nullptr, 3, 1, 1.0, kNaN));
}
