/*
 * Turns a colour-bar repeat definition and per-cent ink, spot and paper spectra into a simulator
 * job. MakeSimulatedBar converts each spectrum with spectrumOf and lays the repeat's patches out
 * `repeats` times through simulatedPatch. For each simulated patch it records which definition
 * patch it came from.
 */
#include "SimulatedScan.h"

namespace cbr {
namespace {

devices::Spectrum spectrumOf(const CReflectances& r)
{
    devices::Spectrum s{};
    // Per cent becomes a fraction, so 100 becomes 1.0; only the 31 reflectances are passed, not
    // the further values.
    for (int i = 0; i < 31; ++i) s[static_cast<std::size_t>(i)] = r.GetAt(i) / 100.0;
    return s;
}

devices::SimulatedPatch simulatedPatch(const CPatchDef& patch, int inkCount, int spotCount)
{
    devices::SimulatedPatch sim;
    sim.width = patch.GetWidth();
    const auto add = [&](int ink, double tint) {
        // An ink number outside 0 .. inkCount - 1 adds no layer, so such a patch prints with fewer
        // inks or as bare paper.
        if (ink >= 0 && ink < inkCount) sim.layers.push_back({ink, tint});
    };
    switch (patch.GetPatchType()) {
    case kPatchSolid:
        add(patch.GetInk(), 100.0);
        break;
    case kPatchTint:
        add(patch.GetInk(), patch.GetScreenPercentage());
        break;
    case kPatchOverprint:
        add(patch.GetInk(), 100.0);
        add(patch.GetInk2(), 100.0);
        break;
    case kPatchGrayBalance:
        add(patch.GetInk(), 100.0);
        add(patch.GetInk2(), 100.0);
        add(patch.GetInk3(), 100.0);
        break;
    case kPatchGrayBalanceTint:
        add(patch.GetInk(), patch.GetScreenPercentage());
        add(patch.GetInk2(), patch.GetScreenPercentage());
        add(patch.GetInk3(), patch.GetScreenPercentage());
        break;
    case kPatchSpot:
        // Spot spectra follow the inks in job.inks, so spot s is job ink inkCount + s; with 4
        // inks, spot 1 is ink 5.
        if (patch.GetInk() >= 0 && patch.GetInk() < spotCount) sim.layers.push_back({inkCount + patch.GetInk(), 100.0});
        break;
    default:
        break; // bare paper
    }
    return sim;
}

} // namespace

SimulatedBar MakeSimulatedBar(const CColorBarDef& repeat, int repeats, const std::vector<CReflectances>& inks,
                              const CReflectances& paper, const std::vector<CReflectances>& spotColors)
{
    SimulatedBar bar;
    bar.job.paper = spectrumOf(paper);
    for (const CReflectances& ink : inks) bar.job.inks.push_back(spectrumOf(ink));
    for (const CReflectances& spot : spotColors) bar.job.inks.push_back(spectrumOf(spot));
    const int inkCount = static_cast<int>(inks.size());
    const int spotCount = static_cast<int>(spotColors.size());
    for (int r = 0; r < repeats; ++r) {
        for (int k = 0; k < repeat.GetPatchCount(); ++k) {
            bar.job.bar.push_back(simulatedPatch(*repeat.GetPatchArray()[static_cast<std::size_t>(k)], inkCount, spotCount));
            // With three patches and two repeats, definition reads 0, 1, 2, 0, 1, 2.
            bar.definition.push_back(k);
        }
    }
    return bar;
}

} // namespace cbr
