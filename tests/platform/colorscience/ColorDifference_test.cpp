/*
 * Tests the CIE colour-difference functions. deltaECmc is checked against a table of published and
 * hand-worked pairs, for its dependence on which colour is the reference, and for failure on bad
 * input. deltaE76 is checked as a plain Euclidean distance in Lab. deltaECmc returns an
 * optional-like value that is empty on failure, while deltaE76 returns a bare double that the
 * tests expect to be 0.0 on bad input.
 */
#include "platform/colorscience/ColorDifference.h"

#include <gtest/gtest.h>

#include <limits>

namespace cs = platform::colorscience;

namespace {

// One table case; l and c are the lightness and chroma weights passed straight through as the
// third and fourth arguments of deltaECmc.
struct CmcRow {
    const char* name;
    cs::Lab reference;
    cs::Lab sample;
    double l, c;
    double expected;
};

// Published and hand-computed CMC(l:c) values.
const CmcRow kCmcRows[] = {
    // A published worked example: reference (100, 21.57210357, 272.22819350), sample
    // (100, 426.67945353, 72.39590835), 172.70477129 for 2:1 and, the lightness being equal,
    // for 1:1 too.
    {"published pair 2:1", {100.0, 21.57210357, 272.22819350}, {100.0, 426.67945353, 72.39590835}, 2.0, 1.0,
     172.70477129},
    {"published pair 1:1", {100.0, 21.57210357, 272.22819350}, {100.0, 426.67945353, 72.39590835}, 1.0, 1.0,
     172.70477129},
    // Neutral reference L* 50: SL = 0.040975 x 50 / (1 + 0.8825) = 1.088313, SC = 0.638.
    {"lightness only, 2:1", {50.0, 0.0, 0.0}, {51.0, 0.0, 0.0}, 2.0, 1.0, 1.0 / (2.0 * 1.0883134)},
    {"lightness only, 1:1", {50.0, 0.0, 0.0}, {51.0, 0.0, 0.0}, 1.0, 1.0, 1.0 / 1.0883134},
    {"chroma only", {50.0, 0.0, 0.0}, {50.0, 1.0, 0.0}, 2.0, 1.0, 1.0 / 0.638},
    {"chroma, c = 2", {50.0, 0.0, 0.0}, {50.0, 0.0, -1.0}, 2.0, 2.0, 1.0 / (2.0 * 0.638)},
    // Dark reference (L* below 16): SL = 0.511.
    {"dark reference", {10.0, 0.0, 0.0}, {11.0, 0.0, 0.0}, 1.0, 1.0, 1.0 / 0.511},
    // Hue only: reference (60, 30, 0), C 30, h 0: SC = 1.914/1.393 + 0.638 = 2.012013,
    // F = sqrt(810000 / 811900) = 0.998829, T = 0.36 + |0.4 cos 35°| = 0.687661,
    // SH = SC (F T + 1 - F) = 1.384318; sample (60, 30 cos 2°, 30 sin 2°): dC 0, dH = 2 x 30 sin 1°.
    {"hue only", {60.0, 30.0, 0.0}, {60.0, 29.98172481, 1.04698490}, 2.0, 1.0, 1.04714439 / 1.384318},
};

} // namespace

TEST(ColorDifference, CmcAgainstPublishedAndHandComputedPairs)
{
    for (const auto& row : kCmcRows) {
        SCOPED_TRACE(row.name);
        // The sample goes first and the reference second, and the hand-worked SL, SC and SH above
        // are all computed from the reference row.
        const auto d = cs::deltaECmc(row.sample, row.reference, row.l, row.c);
        ASSERT_TRUE(d);
        EXPECT_NEAR(*d, row.expected, 1e-5);
    }
}

TEST(ColorDifference, CmcWeighsByTheReference)
{
    const cs::Lab a{50.0, 20.0, 10.0}, b{55.0, 40.0, -5.0};
    // Swapping a and b changes which colour sets the weights, so the two results differ. Identical
    // colours give exactly zero.
    EXPECT_NE(*cs::deltaECmc(a, b, 2.0, 1.0), *cs::deltaECmc(b, a, 2.0, 1.0));
    EXPECT_DOUBLE_EQ(*cs::deltaECmc(a, a, 2.0, 1.0), 0.0);
}

TEST(ColorDifference, Cie1976IsTheEuclideanDistance)
{
    EXPECT_DOUBLE_EQ(cs::deltaE76({50.0, 0.0, 0.0}, {53.0, 4.0, 0.0}), 5.0);
    EXPECT_DOUBLE_EQ(cs::deltaE76({50.0, 10.0, -10.0}, {50.0, 10.0, -10.0}), 0.0);
    EXPECT_NEAR(cs::deltaE76({100.0, 21.57210357, 272.22819350}, {100.0, 426.67945353, 72.39590835}),
                451.71330197, 1e-7);
}

TEST(ColorDifference, InvalidInputGivesTheFailureResult)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const cs::Lab good{50.0, 1.0, 1.0};
    EXPECT_FALSE(cs::deltaECmc({nan, 0.0, 0.0}, good, 2.0, 1.0));
    EXPECT_FALSE(cs::deltaECmc(good, {50.0, inf, 0.0}, 2.0, 1.0));
    for (double w : {0.0, -1.0, nan, inf}) {
        EXPECT_FALSE(cs::deltaECmc(good, good, w, 1.0));
        EXPECT_FALSE(cs::deltaECmc(good, good, 2.0, w));
    }
    // Each component is finite, but 1e200 squared is 1e400, past the double range of about
    // 1.8e308, so this must fail rather than return infinity.
    EXPECT_FALSE(cs::deltaECmc({50.0, 1e200, 1e200}, {50.0, 1e200, -1e200}, 2.0, 1.0));
    // deltaE76 has no failure state: a NaN component, or a distance whose square (4e600) exceeds
    // the double range, comes back as 0.0.
    EXPECT_EQ(cs::deltaE76({nan, 0.0, 0.0}, good), 0.0);
    EXPECT_EQ(cs::deltaE76({1e300, 0.0, 0.0}, {-1e300, 0.0, 0.0}), 0.0);
}
