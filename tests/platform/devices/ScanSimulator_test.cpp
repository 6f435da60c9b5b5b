/*
 * Tests a simulator that turns a job (paper spectrum, ink spectra and a bar of patches) and a
 * press condition into instrument-like scans. Single patches are computed directly with
 * patchSpectrum. A sweep emits a whole bar as a PropertyBag, which the helpers here read back
 * through CPelmoMeasureEvent, so simulator and event must agree on property names. ScanFaults
 * alter a sweep (reversal, dropped patches, gaps, shifts, skew, noise, dust). A seed makes the
 * random parts repeatable, and lastSweepPatches maps each data set back to its bar patch.
 */
#include "platform/devices/PelmoMeasureEvent.h"
#include "platform/devices/ScanSimulator.h"

#include <gtest/gtest.h>

using namespace devices;

namespace {

Spectrum flat(double r)
{
    Spectrum s;
    s.fill(r);
    return s;
}

// Paper 0.9, ink A 0.1, ink B 0.45 everywhere: easy to work out by hand.
SimulatedJob smallJob()
{
    SimulatedJob job;
    job.paper = flat(0.9);
    job.inks = {flat(0.1), flat(0.45)};
    // Five patches, each 5 wide: paper, solid ink A, ink A at 50, solids A and B overprinted, and
    // solid ink B. Each patch lists pairs of ink index and percent.
    job.bar = {{{}, 5.0}, {{{0, 100}}, 5.0}, {{{0, 50}}, 5.0}, {{{0, 100}, {1, 100}}, 5.0}, {{{1, 100}}, 5.0}};
    return job;
}

// With film spread 0, the only press effects left are the given dot gain and Yule-Nielsen factor;
// n = 1 keeps the tint mix linear.
PressCondition ideal(double gain = 0.0, double n = 1.0)
{
    PressCondition press;
    press.filmSpread = 0.0;
    press.dotGain50 = gain;
    press.yuleNielsen = n;
    return press;
}

struct Patch {
    std::vector<float> values;
    float begin = 0, end = 0;
};

// The EXPECT checks report a missing property without stopping the loop, so every data set the
// counts promise is still returned.
std::vector<Patch> read(const std::shared_ptr<PropertyBag>& bag)
{
    CPelmoMeasureEvent event(bag);
    std::uint16_t count = 0, values = 0;
    EXPECT_TRUE(event.GetNumSpectralDataSets(count));
    EXPECT_TRUE(event.GetNumWavelengths(values));
    std::vector<Patch> patches(count);
    for (int n = 0; n < count; ++n) {
        patches[n].values.resize(values);
        EXPECT_TRUE(event.GetSpectralDataSet(n, patches[n].values.data(), values));
        EXPECT_TRUE(event.GetFloat("PatchBeginXPos" + std::to_string(n), patches[n].begin));
        EXPECT_TRUE(event.GetFloat("PatchEndXPos" + std::to_string(n), patches[n].end));
    }
    return patches;
}

TEST(ScanSimulator, PhysicalModelMatchesHandWorkedValues)
{
    // The solid row shows that gain and n leave full coverage untouched: it still reads 0.1 with
    // gain 14 and n 1.7.
    struct Row { const char* name; SimulatedPatch patch; double gain, n, expected; } rows[] = {
        {"paper", {{}, 5}, 0, 1, 0.9},
        {"solid", {{{0, 100}}, 5}, 14, 1.7, 0.1},
        // 0.9 * (0.5 + 0.5 * 0.1 / 0.9)
        {"tint, no gain, n = 1", {{{0, 50}}, 5}, 0, 1, 0.5},
        // dot area 0.5 + 0.14 = 0.64: 0.9 * (0.36 + 0.64 * 0.1 / 0.9)
        {"tint with 14 % gain", {{{0, 50}}, 5}, 14, 1, 0.388},
        // 0.9 * (0.1 / 0.9) * (0.45 / 0.9): transmittances multiply
        {"overprint of two solids", {{{0, 100}, {1, 100}}, 5}, 14, 1.7, 0.05},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScanSimulator sim(smallJob(), ideal(row.gain, row.n), 1);
        // The spectra are flat, so index 10 stands for every wavelength.
        EXPECT_NEAR(sim.patchSpectrum(row.patch, 2.5)[10], row.expected, 1e-12);
    }
}

TEST(ScanSimulator, ThickerFilmDarkensBeerLambert)
{
    PressCondition press = ideal();
    // Doubles the film of ink 0 only; by Beer-Lambert its transmittance is then squared.
    press.inkFilm = {2.0};
    ScanSimulator sim(smallJob(), press, 1);
    // 0.9 * (0.1 / 0.9)^2
    EXPECT_NEAR(sim.patchSpectrum({{{0, 100}}, 5}, 2.5)[0], 0.9 * (0.1 / 0.9) * (0.1 / 0.9), 1e-12);
}

TEST(ScanSimulator, SweepReportsEveryPatchWithPositionsInPercent)
{
    ScanSimulator sim(smallJob(), ideal(), 7);
    // Margin 10 places the first patch at 10, and the last of five 5-wide patches ends at 10 + 25
    // = 35. Reflectances appear as percent, so paper 0.9 reads 90.
    const auto patches = read(sim.sweep({}, 10.0));
    ASSERT_EQ(patches.size(), 5u);
    EXPECT_EQ(patches[0].values.size(), 31u);
    EXPECT_NEAR(patches[0].values[0], 90.0f, 1e-4);
    EXPECT_NEAR(patches[1].values[30], 10.0f, 1e-4);
    EXPECT_FLOAT_EQ(patches[0].begin, 10.0f);
    EXPECT_FLOAT_EQ(patches[4].end, 35.0f);
}

TEST(ScanSimulator, FaultsChangeTheSweepAsAnInstrumentWould)
{
    ScanSimulator sim(smallJob(), ideal(), 7);
    ScanFaults reversed;
    reversed.reversed = true;
    auto back = read(sim.sweep(reversed, 10.0));
    ASSERT_EQ(back.size(), 5u);
    EXPECT_NEAR(back[0].values[0], 45.0f, 1e-4) << "the last patch comes first";
    EXPECT_FLOAT_EQ(back[0].begin, 10.0f) << "the far margin equals the near one";

    ScanFaults faults;
    faults.dropped = {1};
    faults.gapAfter = {2};
    faults.gapWidth = 7.5;
    faults.startShift = 3.0;
    faults.extraValues = true;
    // With no margin and a start shift of 3, dropped patch 1 removes a data set but not its width,
    // so patch 2 begins at 3 + 10 = 13. The 7.5 gap after patch 2 puts patch 3 at 3 + 15 + 7.5 =
    // 25.5. extraValues makes the spectra 35 values long instead of 31.
    auto patches = read(sim.sweep(faults, 0.0));
    ASSERT_EQ(patches.size(), 4u);
    EXPECT_EQ(patches[0].values.size(), 35u);
    EXPECT_FLOAT_EQ(patches[1].begin, 13.0f) << "patch 2 keeps its place after the dropped one";
    EXPECT_FLOAT_EQ(patches[2].begin, 3.0f + 15.0f + 7.5f) << "the gap pushes what follows";

    ScanFaults skewed;
    skewed.skew = 0.04;
    auto wide = read(sim.sweep(skewed, 0.0));
    EXPECT_FLOAT_EQ(wide[0].end - wide[0].begin, 5.0f);
    // With skew 0.04 the last patch measures 5 × 1.04 = 5.2, while the first keeps 5.
    EXPECT_NEAR(wide[4].end - wide[4].begin, 5.2f, 1e-5);
}

TEST(ScanSimulator, SameSeedSameScanAndNoiseStaysSmall)
{
    PressCondition press;
    ScanFaults noisy;
    noisy.noise = 0.5;
    noisy.dust = {3};
    // Uses the default press condition rather than ideal(). Two simulators seeded 42 must scan
    // alike, and one seeded 43 must differ.
    ScanSimulator a(smallJob(), press, 42), b(smallJob(), press, 42), c(smallJob(), press, 43);
    const auto pa = read(a.sweep(noisy)), pb = read(b.sweep(noisy)), pc = read(c.sweep(noisy));
    EXPECT_EQ(pa[0].values, pb[0].values);
    EXPECT_NE(pa[0].values, pc[0].values);
    EXPECT_NEAR(pa[0].values[15], 90.0f, 3.0f);
    EXPECT_LT(pa[3].values[15], 30.0f) << "dust reads dull";
    // Noise must never push a reading below zero.
    for (const Patch& p : pa)
        for (float v : p.values) EXPECT_GE(v, 0.0f);
}

TEST(ScanSimulator, FilmVariesPerKeyAndSheet)
{
    SimulatedJob job = smallJob();
    // 40 patches of 6.5 span 260, which the simulator divides into eight keys of 32.5.
    job.bar.assign(40, {{{0, 100}}, 6.5}); // 260 mm: eight keys of 32.5
    PressCondition press;
    press.filmSpread = 0.1;
    ScanSimulator sim(job, press, 5);
    EXPECT_EQ(sim.keyCount(), 8);
    EXPECT_EQ(sim.keyAt(32.4), 0);
    // 32.5 is the first position of key 1, not the last of key 0.
    EXPECT_EQ(sim.keyAt(32.5), 1);
    const double first = sim.film(0, 10.0);
    // With filmSpread 0.1, moving the second argument from 10 to 100 (keys 0 and 3 by keyAt, 100 /
    // 32.5 ≈ 3.1) changes the result.
    EXPECT_NE(first, sim.film(0, 100.0));
    sim.nextSheet();
    // After nextSheet, the same call returns a different value.
    EXPECT_NE(first, sim.film(0, 10.0));
}

TEST(ScanSimulator, TellsWhichBarPatchEachDataSetMeasured)
{
    ScanSimulator sim(smallJob(), ideal(), 1);
    sim.sweep();
    EXPECT_EQ(sim.lastSweepPatches(), (std::vector<int>{0, 1, 2, 3, 4}));
    ScanFaults faults;
    faults.dropped = {1, 3};
    faults.reversed = true;
    sim.sweep(faults);
    // Dropping patches 1 and 3 and reversing leaves bar patches 4, 2 and 0 in measuring order.
    EXPECT_EQ(sim.lastSweepPatches(), (std::vector<int>{4, 2, 0}));
}

} // namespace
