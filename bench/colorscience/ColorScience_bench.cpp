// Conversions per second on one core: spectrum to L*a*b* and the four densities.
// Run from the release build: build/release/bin/bench_colorscience

#include "platform/colorscience/ColorScience.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace cs = platform::colorscience;

namespace {

// A spread of ink-like spectra, so that branches and cube roots see varied input.
std::vector<cs::Spectrum> sampleSpectra()
{
    std::vector<cs::Spectrum> spectra;
    // Builds 64 spectra. Each one is a ramp over the bands, rotated by k and scaled by (k % 7 + 1)
    // / 7, so its values run from 2 up to 2 + 88 * (k % 7 + 1) / 7. For k = 6 the top band reaches
    // 90; for k = 0 it reaches about 14.6.
    for (int k = 0; k < 64; ++k) {
        cs::Spectrum s;
        for (int i = 0; i < cs::kSpectrumLength; ++i) {
            const int band = (i + k) % cs::kSpectrumLength;
            s[i] = 2.0 + 88.0 * band / (cs::kSpectrumLength - 1) * (k % 7 + 1) / 7.0;
        }
        spectra.push_back(s);
    }
    return spectra;
}

void SpectrumToLab(benchmark::State& state)
{
    const auto spectra = sampleSpectra();
    std::size_t n = 0;
    for (auto _ : state) {
        // n++ % size cycles through the 64 spectra, so successive iterations never convert the
        // same input twice in a row.
        auto lab = cs::spectrumToLab(spectra[n++ % spectra.size()].data(), cs::kDefaultIllumObs);
        benchmark::DoNotOptimize(lab);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SpectrumToLab);

void FourDensitiesPaperRelative(benchmark::State& state)
{
    const auto spectra = sampleSpectra();
    cs::Spectrum paper;
    // A flat paper spectrum of 90 is passed as the paper argument here; the absolute case below
    // passes nullptr instead.
    paper.fill(90.0);
    std::size_t n = 0;
    for (auto _ : state) {
        auto d = cs::fourDensities(spectra[n++ % spectra.size()].data(), paper.data(), cs::kDefaultStatus);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FourDensitiesPaperRelative);

void FourDensitiesAbsolute(benchmark::State& state)
{
    const auto spectra = sampleSpectra();
    std::size_t n = 0;
    for (auto _ : state) {
        auto d = cs::fourDensities(spectra[n++ % spectra.size()].data(), nullptr, cs::kDefaultStatus);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FourDensitiesAbsolute);

} // namespace
