/*
 * Tests optical density of a reflectance spectrum: the status and filter code tables,
 * single-filter and four-density reads, automatic filter choice, the polarized variant that takes
 * caller-supplied filter sets, and failure and limit behaviour. A density is -log10 of the
 * weighted reflectance, optionally divided by a paper's, so expectations are worked by hand from
 * flat or block curves whose weighted mean is plain. Filter 0 is visual and 1-3 are red, green and
 * blue (V, C, M, Y) under every status except Spectral. Spectral's filters 1-30 are single
 * wavelengths at 400 + 10 × filter nm. Filters 4-6 belong only to status 6, and 7-9 only to status
 * 7.
 */
#include "platform/colorscience/Densitometry.h"

#include "platform/colorscience/Limits.h"

#include "TestSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cs = platform::colorscience;

namespace {

using testspectra::flat;

// `low` per cent over the wavelength indexes [first, last], 100 elsewhere.
cs::Spectrum block(int first, int last, double low)
{
    cs::Spectrum s = flat(100.0);
    // The range is inclusive of both first and last.
    for (int i = first; i <= last; ++i) s[i] = low;
    return s;
}

// The bands in which the status A products are non-zero, as measured-wavelength indexes.
constexpr int kRedBand[2] = {20, 30};   // 600-700 nm
constexpr int kGreenBand[2] = {10, 19}; // 500-590 nm
constexpr int kBlueBand[2] = {0, 9};    // 400-490 nm

// Each ink darkens to 5 % exactly the band its complementary filter reads, so it is dense in that
// filter and clear in the other two.
cs::Spectrum cyanBlock() { return block(kRedBand[0], kRedBand[1], 5.0); }
cs::Spectrum magentaBlock() { return block(kGreenBand[0], kGreenBand[1], 5.0); }
cs::Spectrum yellowBlock() { return block(kBlueBand[0], kBlueBand[1], 5.0); }

const double kD5 = -std::log10(0.05); // density of a 5 % reflectance, 1.30103

} // namespace

TEST(DensityCodes, StatusNamesAndCounts)
{
    // Status 5 (Spectral) has visual plus thirty wavelengths, 31 in all. Status 6 counts up to
    // filter 6, and status 7 up to filter 9 even though 4-6 are invalid in it.
    const char* names[] = {"Status A", "Status M", "Status E",    "Status T",
                           "Visual",   "Spectral", "Status E+NB", "Status T+NB"};
    const int filterCounts[] = {4, 4, 4, 4, 4, 31, 7, 10};
    ASSERT_EQ(cs::statusCount(), 8);
    for (int status = 0; status < 8; ++status) {
        SCOPED_TRACE(status);
        EXPECT_EQ(cs::statusName(status), names[status]);
        EXPECT_EQ(cs::filterCount(status), filterCounts[status]);
    }
    EXPECT_EQ(cs::statusName(-1), "");
    EXPECT_EQ(cs::statusName(8), "");
    // An out-of-range status gives an empty name and zero filters.
    EXPECT_EQ(cs::filterCount(8), 0);
    EXPECT_EQ(cs::kDefaultStatus, cs::kStatusT);
}

TEST(DensityCodes, FiltersFromFourUpBelongToStatusSixOrSeven)
{
    // Filters 4-6 serve under status 6 only, 7 and up under status 7 only; every other
    // status has the visual filter and the three process filters.
    struct Row {
        int status, filter;
        bool valid;
        const char* name;
    } rows[] = {
        {3, 0, true, "V"},   {3, 1, true, "C"},   {3, 2, true, "M"},   {3, 3, true, "Y"},
        {3, 4, false, ""},   {3, 7, false, ""},   {0, 3, true, "Y"},   {4, 3, true, "Y"},
        {6, 3, true, "Y"},   {6, 4, true, "Cn"},  {6, 5, true, "Mn"},  {6, 6, true, "Yn"},
        {6, 7, false, ""},   {6, 8, false, ""},   {7, 3, true, "Y"},   {7, 4, false, ""},
        {7, 6, false, ""},   {7, 7, true, "Cn"},  {7, 8, true, "Mn"},  {7, 9, true, "Yn"},
        {7, 10, false, ""},  {3, -1, false, ""},  {-1, 0, false, ""},  {8, 0, false, ""},
        {5, 0, true, "v"},   {5, 1, true, "410"}, {5, 15, true, "550"}, {5, 30, true, "700"},
        {5, 31, false, ""},
    };
    // density on a 10 % grey exists exactly where isValidFilter says a filter is valid. The value
    // itself is checked in a later test.
    const cs::Spectrum grey = flat(10.0);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "status " << row.status << " filter " << row.filter);
        EXPECT_EQ(cs::isValidFilter(row.status, row.filter), row.valid);
        EXPECT_EQ(cs::densityFilterName(row.status, row.filter), row.name);
        EXPECT_EQ(cs::density(grey.data(), nullptr, row.status, row.filter).has_value(), row.valid);
    }
    // filterName takes no status, so 4-6 and 7-9 share the narrow-band names.
    const char* filterNames[] = {"V", "C", "M", "Y", "Cn", "Mn", "Yn", "Cn", "Mn", "Yn"};
    for (int filter = 0; filter < 10; ++filter) EXPECT_EQ(cs::filterName(filter), filterNames[filter]);
    EXPECT_EQ(cs::filterName(10), "");
    EXPECT_EQ(cs::filterName(-1), "");
}

TEST(DensityCodes, SpectralFilterNamesFitAnEightCharacterBuffer)
{
    // Every name must fit seven characters, leaving room for a terminating null in eight bytes.
    for (int status = 0; status < cs::statusCount(); ++status)
        for (int filter = 0; filter < cs::filterCount(status); ++filter)
            EXPECT_LE(cs::densityFilterName(status, filter).size(), 7u) << status << "/" << filter;
    // Spectral filter f is named for 400 + 10 f nm; for example, filter 22 is "620".
    for (int filter = 1; filter <= 30; ++filter)
        EXPECT_EQ(cs::densityFilterName(5, filter), std::to_string(400 + 10 * filter));
}

TEST(Density, FlatTenPercentIsOneInEveryFilter)
{
    // A flat 10 % curve has weighted mean 0.1 under any normalised weights, so every filter reads
    // -log10(0.1) = 1.
    const cs::Spectrum ten = flat(10.0);
    for (int status = 0; status < cs::statusCount(); ++status) {
        for (int filter = 0; filter < cs::filterCount(status); ++filter) {
            // This skips status 7's filters 4-6, which filterCount includes but which are not
            // valid.
            if (!cs::isValidFilter(status, filter)) continue;
            SCOPED_TRACE(cs::statusName(status) + " " + cs::densityFilterName(status, filter));
            const auto d = cs::density(ten.data(), nullptr, status, filter);
            ASSERT_TRUE(d);
            EXPECT_NEAR(*d, 1.0, 1e-12);
        }
        SCOPED_TRACE(cs::statusName(status));
        const auto four = cs::fourDensities(ten.data(), nullptr, status);
        ASSERT_TRUE(four);
        EXPECT_NEAR(four->visual, 1.0, 1e-12);
        EXPECT_NEAR(four->red, 1.0, 1e-12);
        EXPECT_NEAR(four->green, 1.0, 1e-12);
        EXPECT_NEAR(four->blue, 1.0, 1e-12);
    }
}

TEST(Density, RelativeToPaperWhenOneIsGiven)
{
    const cs::Spectrum ink = flat(10.0), paper = flat(80.0);
    for (int status = 0; status < cs::statusCount(); ++status) {
        SCOPED_TRACE(cs::statusName(status));
        // -log10(0.10 / 0.80) = 1 + log10(0.8); absolute paper -log10(0.8).
        EXPECT_NEAR(*cs::density(ink.data(), paper.data(), status, 1), 0.9030900, 1e-7);
        EXPECT_NEAR(*cs::density(paper.data(), nullptr, status, 1), 0.0969100, 1e-7);
        // The paper measured against itself cancels to zero.
        EXPECT_NEAR(*cs::density(paper.data(), paper.data(), status, 1), 0.0, 1e-12);
    }
}

TEST(Density, StatusAFiltersSeeOnlyTheirOwnBand)
{
    // The status A products are zero outside 600-700 (red), 500-590 (green) and 420-490 nm
    // (blue), so an ink at 5 % in one band reads 1.30103 in its filter and 0 in the others;
    // so do the narrow-band filters of statuses 6 and 7, which use them.
    struct Row {
        const char* name;
        cs::Spectrum curve;
        double red, green, blue;
    } rows[] = {
        {"cyan", cyanBlock(), kD5, 0.0, 0.0},
        {"magenta", magentaBlock(), 0.0, kD5, 0.0},
        {"yellow", yellowBlock(), 0.0, 0.0, kD5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto four = cs::fourDensities(row.curve.data(), nullptr, cs::kStatusA);
        ASSERT_TRUE(four);
        EXPECT_NEAR(four->red, row.red, 1e-12);
        EXPECT_NEAR(four->green, row.green, 1e-12);
        EXPECT_NEAR(four->blue, row.blue, 1e-12);
        // The visual filter also sees the darkened band, so it reads above zero.
        EXPECT_GT(four->visual, 0.0);
        // Filters 4 and 7 are the narrow red filter of statuses 6 and 7; +1 is green and +2 is
        // blue.
        for (int first : {4, 7}) {
            const int status = first == 4 ? cs::kStatusENarrow : cs::kStatusTNarrow;
            EXPECT_NEAR(*cs::density(row.curve.data(), nullptr, status, first), row.red, 1e-12);
            EXPECT_NEAR(*cs::density(row.curve.data(), nullptr, status, first + 1), row.green, 1e-12);
            EXPECT_NEAR(*cs::density(row.curve.data(), nullptr, status, first + 2), row.blue, 1e-12);
        }
    }
}

TEST(Density, StatusTRedAgainstHandComputation)
{
    // Black at 620 nm only: the status T red products from 570 to 710 nm sum to 312.88 and
    // weigh 620 nm with 54.95, so D = -log10(1 - 54.95 / 312.88) = 0.0838759.
    cs::Spectrum s = flat(100.0);
    s[22] = 0.0;
    // Status T+NB's red filter 1 must give the same value as Status T's.
    EXPECT_NEAR(*cs::density(s.data(), nullptr, cs::kStatusT, cs::kFilterRed), 0.0838759, 1e-6);
    EXPECT_NEAR(*cs::density(s.data(), nullptr, cs::kStatusTNarrow, cs::kFilterRed), 0.0838759, 1e-6);
}

TEST(Density, SpectralStatusReadsSingleWavelengths)
{
    cs::Spectrum s = flat(100.0);
    s[22] = 1.0;  // 620 nm
    s[13] = 10.0; // 530 nm
    s[5] = 50.0;  // 450 nm
    // Expected reads are -log10(0.01) = 2, -log10(0.1) = 1 and -log10(0.5) = 0.30103.
    EXPECT_NEAR(*cs::density(s.data(), nullptr, cs::kStatusSpectral, 22), 2.0, 1e-12);
    EXPECT_NEAR(*cs::density(s.data(), nullptr, cs::kStatusSpectral, 13), 1.0, 1e-12);
    EXPECT_NEAR(*cs::density(s.data(), nullptr, cs::kStatusSpectral, 5), 0.3010300, 1e-7);
    // Filter 1 is 410 nm, still at 100 %, so it reads zero.
    EXPECT_NEAR(*cs::density(s.data(), nullptr, cs::kStatusSpectral, 1), 0.0, 1e-12);

    // Four densities: visual, then the densest wavelength of 600-700, 500-590, 400-490 nm.
    const auto four = cs::fourDensities(s.data(), nullptr, cs::kStatusSpectral);
    ASSERT_TRUE(four);
    EXPECT_NEAR(four->red, 2.0, 1e-12);
    EXPECT_NEAR(four->green, 1.0, 1e-12);
    EXPECT_NEAR(four->blue, 0.3010300, 1e-7);
    // Spectral's visual filter must match Status T's visual filter.
    EXPECT_NEAR(four->visual, *cs::density(s.data(), nullptr, cs::kStatusT, cs::kFilterVisual), 1e-12);

    // The densest single wavelength wins: index 22 at density 2.
    EXPECT_EQ(cs::chooseFilter(s.data(), cs::kStatusSpectral, nullptr), 22);
}

TEST(FilterChoice, ProcessInksGetTheirComplementaryFilter)
{
    struct Row {
        const char* name;
        cs::Spectrum curve;
        int filter;       // wide band
        int narrowOffset; // the narrow-band filter is first + this
    } rows[] = {
        {"cyan", cyanBlock(), cs::kFilterRed, 0},
        {"magenta", magentaBlock(), cs::kFilterGreen, 1},
        {"yellow", yellowBlock(), cs::kFilterBlue, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int status : {cs::kStatusA, cs::kStatusM, cs::kStatusE, cs::kStatusT})
            EXPECT_EQ(cs::chooseFilter(row.curve.data(), status, nullptr), row.filter) << cs::statusName(status);
        // The block fills the narrow band completely and the wide band only partly.
        EXPECT_EQ(cs::chooseFilter(row.curve.data(), cs::kStatusENarrow, nullptr), 4 + row.narrowOffset);
        EXPECT_EQ(cs::chooseFilter(row.curve.data(), cs::kStatusTNarrow, nullptr), 7 + row.narrowOffset);
        // The Visual status has only the visual filter to choose.
        EXPECT_EQ(cs::chooseFilter(row.curve.data(), cs::kStatusVisual, nullptr), cs::kFilterVisual);
    }
}

TEST(FilterChoice, PaperDecidesAndTiesGoToTheLowerCode)
{
    // Flat 50 % reads log10 2 in every filter, so the lowest code, red, wins the tie.
    const cs::Spectrum grey = flat(50.0);
    cs::Spectrum bluishPaper = flat(100.0);
    // A paper at 50 % in the red band cancels the ink's red density to 0, leaving green and blue
    // tied at log10 2.
    for (int i = kRedBand[0]; i <= kRedBand[1]; ++i) bluishPaper[i] = 50.0;
    // Absolute: all filters equal, the lowest code wins.
    EXPECT_EQ(cs::chooseFilter(grey.data(), cs::kStatusA, nullptr), cs::kFilterRed);
    // Relative to a paper as dark as the ink in red: green and blue tie, green wins.
    EXPECT_EQ(cs::chooseFilter(grey.data(), cs::kStatusA, bluishPaper.data()), cs::kFilterGreen);
}

TEST(DensityPolarized, SetsReplaceTheStatusProducts)
{
    cs::Spectrum curve = flat(100.0);
    curve[22] = 10.0; // 620 nm
    curve[5] = 1.0;   // 450 nm
    curve[3] = 50.0;  // 430 nm
    const double further[4] = {1.0, 2.0, 3.0, 4.0};
    // Pair joins a curve with four further values, which none of these densities use.
    const cs::Pair sample{curve.data(), further};

    // The sets replace the status weights: red reads only 620 nm, green is a flat mean of all 31
    // points, B1 reads only 450 nm and B2 only 430 nm.
    cs::Spectrum r{}, g{}, b1{}, b2{};
    r[22] = 1.0;
    g.fill(1.0 / 31.0);
    b1[5] = 1.0;
    b2[3] = 2.0; // any positive scale: the set is normalised
    const cs::FilterSets sets{r.data(), g.data(), b1.data(), b2.data()};

    // Red is 10 % at 620 nm, so it reads 1. Blue under Status T uses B1, which is 1 % at 450 nm,
    // so it reads 2.
    EXPECT_NEAR(*cs::densityPolarized(sample, {}, &sets, cs::kStatusT, cs::kFilterRed), 1.0, 1e-12);
    // The green mean covers 28 points at 100 plus the 10, 1 and 50 set above, over 31 points.
    const double meanGreen = -std::log10((28.0 * 100.0 + 10.0 + 1.0 + 50.0) / 31.0 / 100.0);
    EXPECT_NEAR(*cs::densityPolarized(sample, {}, &sets, cs::kStatusT, cs::kFilterGreen), meanGreen, 1e-12);
    EXPECT_NEAR(*cs::densityPolarized(sample, {}, &sets, cs::kStatusT, cs::kFilterBlue), 2.0, 1e-12);
    // Status E's narrower blue uses B2, under status 6 too.
    EXPECT_NEAR(*cs::densityPolarized(sample, {}, &sets, cs::kStatusE, cs::kFilterBlue), 0.3010300, 1e-7);
    EXPECT_NEAR(*cs::densityPolarized(sample, {}, &sets, cs::kStatusENarrow, cs::kFilterBlue), 0.3010300, 1e-7);

    // Visual, narrow-band and spectral filters keep their own weights.
    for (auto [status, filter] : {std::pair{cs::kStatusT, 0}, {cs::kStatusTNarrow, 7}, {cs::kStatusSpectral, 22}})
        EXPECT_DOUBLE_EQ(*cs::densityPolarized(sample, {}, &sets, status, filter),
                         *cs::density(curve.data(), nullptr, status, filter));

    // Paper-relative with a paper pair; the further values take no part.
    const cs::Spectrum paper = flat(50.0);
    const double otherFurther[4] = {90.0, 0.0, -1.0, 7.0};
    // Against the 50 % paper, red is -log10(0.10 / 0.50) = 1 - log10 2.
    EXPECT_NEAR(*cs::densityPolarized({curve.data(), otherFurther}, {paper.data(), further}, &sets, cs::kStatusT,
                                      cs::kFilterRed),
                1.0 - 0.3010300, 1e-7);

    const auto four = cs::fourDensitiesPolarized(sample, {}, &sets, cs::kStatusT);
    ASSERT_TRUE(four);
    EXPECT_NEAR(four->red, 1.0, 1e-12);
    EXPECT_NEAR(four->blue, 2.0, 1e-12);
}

TEST(DensityPolarized, AbsentSetsLeaveThePlainDensity)
{
    const cs::Spectrum curve = cyanBlock();
    // An all-zero set, a set of nulls and a null set pointer must each fall back to the plain
    // status weights.
    const cs::Spectrum zero{};
    const cs::FilterSets zeroSets{zero.data(), zero.data(), zero.data(), zero.data()};
    const cs::FilterSets nullSets{};
    for (int status = 0; status < cs::statusCount(); ++status)
        for (int filter = 0; filter < cs::filterCount(status); ++filter) {
            if (!cs::isValidFilter(status, filter)) continue;
            SCOPED_TRACE(cs::statusName(status) + " " + cs::densityFilterName(status, filter));
            const double plain = *cs::density(curve.data(), nullptr, status, filter);
            EXPECT_DOUBLE_EQ(*cs::densityPolarized({curve.data(), nullptr}, {}, nullptr, status, filter), plain);
            EXPECT_DOUBLE_EQ(*cs::densityPolarized({curve.data(), nullptr}, {}, &zeroSets, status, filter), plain);
            EXPECT_DOUBLE_EQ(*cs::densityPolarized({curve.data(), nullptr}, {}, &nullSets, status, filter), plain);
        }
}

TEST(DensityFailures, RefusedOrLimitedNeverInfinite)
{
    const cs::Spectrum grey = flat(10.0), zero = flat(0.0), negative = flat(-3.0);
    cs::Spectrum nan = grey;
    nan[12] = std::numeric_limits<double>::quiet_NaN();

    // A null curve, or a default Pair for the polarized calls, is refused.
    EXPECT_FALSE(cs::density(nullptr, nullptr, 3, 1));
    EXPECT_FALSE(cs::fourDensities(nullptr, nullptr, 3));
    EXPECT_FALSE(cs::chooseFilter(nullptr, 3, nullptr));
    EXPECT_FALSE(cs::densityPolarized({}, {}, nullptr, 3, 1));
    EXPECT_FALSE(cs::fourDensitiesPolarized({}, {}, nullptr, 3));
    // Statuses -1 and 8 lie just outside 0-7.
    for (int status : {-1, 8}) {
        EXPECT_FALSE(cs::density(grey.data(), nullptr, status, 0));
        EXPECT_FALSE(cs::fourDensities(grey.data(), nullptr, status));
        EXPECT_FALSE(cs::chooseFilter(grey.data(), status, nullptr));
    }
    EXPECT_FALSE(cs::density(nan.data(), nullptr, 3, 2));
    // A NaN in the paper curve is refused just as one in the ink is.
    EXPECT_FALSE(cs::density(grey.data(), nan.data(), 3, 2));
    // The NaN is at index 12 (520 nm), inside the band that Spectral's four-density read scans.
    EXPECT_FALSE(cs::fourDensities(nan.data(), nullptr, 5));

    // No logarithm of zero or of a negative value: the density stops at its limit.
    for (int status = 0; status < cs::statusCount(); ++status) {
        SCOPED_TRACE(cs::statusName(status));
        // Zero and negative reflectance clamp to kMaxDensity. Against zero paper, the 10 % ink
        // reads 1 - kMaxDensity.
        EXPECT_DOUBLE_EQ(*cs::density(zero.data(), nullptr, status, 1), cs::kMaxDensity);
        EXPECT_DOUBLE_EQ(*cs::density(negative.data(), nullptr, status, 1), cs::kMaxDensity);
        EXPECT_DOUBLE_EQ(*cs::density(grey.data(), zero.data(), status, 1), 1.0 - cs::kMaxDensity);
        // Ink and paper both clamp to the same limit, so the relative red density is exactly zero.
        const auto four = cs::fourDensities(zero.data(), zero.data(), status);
        ASSERT_TRUE(four);
        EXPECT_DOUBLE_EQ(four->red, 0.0);
        // Even an all-black curve, where every filter is at the limit, must still yield a filter.
        EXPECT_TRUE(cs::chooseFilter(zero.data(), status, nullptr));
    }
}
