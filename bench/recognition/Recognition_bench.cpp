// Colour-bar recognition of simulated scans: region building, initial
// recognition and production recognition of a 200-patch and a 1,024-patch
// bar. Process inks on paper, a 13-patch repeat of 5 mm patches (solids, 50 %
// tints, overprints, grey balance, paper), ink film varying per key, noise of
// about DE 1. The log is off and the pauses while regions are built go to a
// clock that does not wait.

#include "app/App.h"
#include "colour/CBRContext.h"
#include "colour/CbrParameters.h"
#include "colour/PatchDef.h"
#include "colour/SimulatedScan.h"
#include "colour/StdReflData.h"
#include "platform/devices/PelmoMeasureEvent.h"
#include "platform/system/Clock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

CReflectances spectrum(const std::string& name)
{
    CReflectances r;
    // A linear search by name over the shipped rows. If no row matches, r stays
    // default-constructed; if several match, the last one wins.
    for (const StdReflRow& row : ShippedStandardColorRows())
        if (row.name == name)
            for (int i = 0; i < 31; ++i) r.SetAt(i, row.reflectances[static_cast<std::size_t>(i)]);
    return r;
}

struct Setup {
    std::vector<CReflectances> inks;
    CReflectances paper;
    CColorBarDef repeat;
    platform::ManualClock clock;

    Setup()
    {
        // The manual clock is installed before any scan or recognition runs, so their pauses go to
        // it.
        platform::setClock(&clock);
        GetApp()->SetProfileFile("/nonexistent/Korvex32.INI"); // defaults, no log
        for (const char* n : {"04 Black", "01 Cyan", "02 Magenta", "03 Yellow"}) inks.push_back(spectrum(n));
        paper = spectrum("05 Paper");
        struct Spec { int type, ink, ink2, ink3, percent; };
        // The 13-patch repeat: four solids (type 0), four 50 % tints (type 1), three two-ink
        // overprints (type 2), one three-ink overprint (type 3) and one type 6 patch. Ink indices
        // follow the order of inks: 0 Black, 1 Cyan, 2 Magenta, 3 Yellow; -1 means unused.
        const Spec specs[] = {{0, 0, -1, -1, 0},  {0, 1, -1, -1, 0},  {0, 2, -1, -1, 0},  {0, 3, -1, -1, 0},
                              {1, 0, -1, -1, 50}, {1, 1, -1, -1, 50}, {1, 2, -1, -1, 50}, {1, 3, -1, -1, 50},
                              {2, 1, 2, -1, 0},   {2, 1, 3, -1, 0},   {2, 2, 3, -1, 0},   {3, 1, 2, 3, 0},
                              {6, 0, -1, -1, 0}};
        for (const Spec& s : specs) {
            std::unique_ptr<CPatchDef> p = CreatePatch(s.type, s.percent);
            for (int ink : {s.ink, s.ink2, s.ink3})
                if (ink >= 0) p->SetInk(ink);
            if (s.type == 1) p->SetScreenPercentage(s.percent);
            p->SetWidth(5.0);
            repeat.InsertPatch(p, -1, true);
        }
    }

    std::unique_ptr<CCBRContext> context() const
    {
        // Each case builds its own context, so no recognition state carries over between cases.
        auto ctx = std::make_unique<CCBRContext>(0, &repeat);
        ctx->SetInkCount(4);
        const char* names[] = {"Black", "Cyan", "Magenta", "Yellow"};
        // The inks are set at channel numbers 1 to 4, Black first, matching the order of inks.
        for (int i = 0; i < 4; ++i) ctx->SetInk(i, i + 1, names[i], inks[static_cast<std::size_t>(i)]);
        *ctx->GetPaperReference() = paper;
        return ctx;
    }

    devices::ScanSimulator simulator(int patches) const
    {
        // (patches + 12) / 13 rounds up to whole repeats: 200 gives 16 repeats (208 patches),
        // trimmed to 200; 1024 gives 79 repeats (1027 patches), trimmed to 1024.
        cbr::SimulatedBar bar = cbr::MakeSimulatedBar(repeat, (patches + 12) / 13, inks, paper);
        bar.job.bar.resize(static_cast<std::size_t>(patches));
        devices::PressCondition press;
        // A fixed seed keeps the simulated scan the same on every run.
        return devices::ScanSimulator(bar.job, press, 2026);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

std::shared_ptr<devices::PropertyBag> sweep(devices::ScanSimulator& sim)
{
    devices::ScanFaults faults;
    faults.noise = 0.6;
    return sim.sweep(faults, 12.0);
}

void BM_RegionBuilding(benchmark::State& state)
{
    devices::ScanSimulator sim = setup().simulator(static_cast<int>(state.range(0)));
    auto ctx = setup().context();
    CPelmoMeasureEvent event(sweep(sim));
    // Only LoadScan is timed; the region count is read once, after the loop.
    for (auto _ : state) benchmark::DoNotOptimize(ctx->LoadScan(&event));
    state.counters["regions"] = static_cast<double>(ctx->GetRegions().size());
}

void BM_InitialRecognition(benchmark::State& state)
{
    devices::ScanSimulator sim = setup().simulator(static_cast<int>(state.range(0)));
    auto ctx = setup().context();
    CPelmoMeasureEvent event(sweep(sim));
    // The scan is loaded once, outside the loop, so only Recognize is timed. A result of 1 counts
    // as recognised.
    ctx->LoadScan(&event);
    int result = 0;
    for (auto _ : state) benchmark::DoNotOptimize(result = ctx->Recognize());
    if (result != 1) state.SkipWithError("not recognised");
    state.counters["patches"] = ctx->GetSecondColorBarDef()->GetPatchCount();
}

void BM_ProductionRecognition(benchmark::State& state)
{
    devices::ScanSimulator sim = setup().simulator(static_cast<int>(state.range(0)));
    auto ctx = setup().context();
    CPelmoMeasureEvent first(sweep(sim));
    ctx->LoadScan(&first);
    if (ctx->Recognize() != 1) state.SkipWithError("not recognised");
    *ctx->GetColorBarDef() = *ctx->GetSecondColorBarDef();
    ctx->GetColorBarDef()->SetRecognized(true);
    // The next sheet comes from the same simulator, so the second scan differs from the first.
    sim.nextSheet();
    CPelmoMeasureEvent next(sweep(sim));
    ctx->LoadScan(&next);
    int result = 0;
    for (auto _ : state) benchmark::DoNotOptimize(result = ctx->Recognize());
    if (result != 1) state.SkipWithError("production recognition failed");
    // The case also fails if recognition had to fall back to a re-recognition.
    if (ctx->WasReRecognized()) state.SkipWithError("needed a drift re-recognition");
}

// A scan of another bar (orange, green, violet and grey solids and tints, no
// paper patches): no lock anywhere, so the whole search runs before giving up.
void BM_InitialRecognitionWithoutLock(benchmark::State& state)
{
    devices::SimulatedJob foreign;
    for (const char* n : {"10 Orange", "13 Spot Green", "12 Violet", "16 Light Gray"}) {
        const CReflectances r = spectrum(n);
        devices::Spectrum s{};
        // The reflectances are divided by 100 to fill the simulator's spectrum.
        for (int i = 0; i < 31; ++i) s[static_cast<std::size_t>(i)] = r.GetAt(i) / 100.0;
        foreign.inks.push_back(s);
    }
    for (int i = 0; i < 31; ++i) foreign.paper[static_cast<std::size_t>(i)] = setup().paper.GetAt(i) / 100.0;
    for (int k = 0; k < state.range(0); ++k) {
        // A pattern of 7 patches: k % 7 of 0 to 2 gives solids of inks 0 to 2, 3 to 5 gives 50 %
        // tints of inks 0 to 2, and 6 gives a solid of ink 3.
        const int ink = k % 7 < 3 ? k % 7 : (k % 7 < 6 ? k % 7 - 3 : 3);
        foreign.bar.push_back({{{ink, k % 7 >= 3 && k % 7 < 6 ? 50.0 : 100.0}}, 5.0});
    }
    // A default press condition and a fixed seed.
    devices::ScanSimulator sim(foreign, devices::PressCondition{}, 7);
    auto ctx = setup().context();
    CPelmoMeasureEvent event(sweep(sim));
    ctx->LoadScan(&event);
    int result = 1;
    for (auto _ : state) benchmark::DoNotOptimize(result = ctx->Recognize());
    // result starts at 1, so the case fails unless Recognize returned 0 (not recognised).
    if (result != 0) state.SkipWithError("a foreign bar was taken for the job's");
}

BENCHMARK(BM_RegionBuilding)->Arg(200)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitialRecognition)->Arg(200)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductionRecognition)->Arg(200)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitialRecognitionWithoutLock)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
