#pragma once
// A simulated scanning instrument: from a colour bar laid out as patches of
// inks, the inks' solid spectra and the paper, it produces the measurement
// event one sweep of a real instrument would send. Deterministic from a seed.
//
// Physical model, per wavelength, with reflectance factors 0..1:
//   ink film:   a solid at film factor f (1 = nominal) reflects
//                 Rs(f) = Rp * (Rs / Rp)^f            (Beer-Lambert, double pass)
//   dot gain:   a nominal dot area a (0..1) prints as
//                 a' = a + g * 4a(1 - a)              (g = gain at 50 %, as a fraction)
//   tints and overprints (Yule-Nielsen with factor n, one layer per ink):
//                 R^(1/n) = Rp^(1/n) * prod_i [1 - a'_i + a'_i * (Rs_i(f_i) / Rp)^(1/n)]
//               so solids overprint by multiplying their transmittances, and one
//               ink alone reduces to the Yule-Nielsen tint formula.
// Film factors vary per ink and per ink key around nominal (a normal spread).
//
// The event carries "NumWavelengths" (31, or 35 with four further values),
// "NumSpectralDataSets", and per patch n "SpectralDataSet<n>" (reflectances in
// per cent), "PatchBeginXPos<n>" and "PatchEndXPos<n>" (millimetres along the
// sweep).

#include "platform/devices/PropertyBag.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace devices {

using Spectrum = std::array<double, 31>; // reflectance factors 0..1, 400..700 nm in 10 nm steps

struct InkLayer {
    int ink = 0;         // index into SimulatedJob::inks
    double tint = 100.0; // nominal dot area in per cent; 100 is a solid
};

struct SimulatedPatch {
    std::vector<InkLayer> layers; // none: bare paper
    double width = 6.0;           // millimetres along the bar
};

struct SimulatedJob {
    std::vector<Spectrum> inks; // each ink's solid on this paper at nominal film
    Spectrum paper{};
    std::vector<SimulatedPatch> bar; // the whole bar across the sheet, first patch first
};

struct PressCondition {
    double keyWidth = 32.5;        // millimetres
    double filmSpread = 0.05;      // standard deviation of the per-key film factor
    double dotGain50 = 14.0;       // tone value increase at 50 %, in per cent
    double yuleNielsen = 1.7;      // the n of the tint model
    std::vector<double> inkFilm;   // nominal film factor per ink (missing: 1.0)
};

struct ScanFaults {
    double noise = 0.0;           // per-patch reflectance error, standard deviation in per cent
    bool reversed = false;        // swept from the far end
    double startShift = 0.0;      // millimetres added to every position
    std::vector<int> dropped;     // patches the instrument did not report
    std::vector<int> gapAfter;    // a gap of gapWidth follows these patches
    double gapWidth = 0.0;        // millimetres
    std::vector<int> dust;        // patches measured through dirt (a wild spectrum)
    double skew = 0.0;            // relative width change from first to last patch (sheet skewed)
    bool extraValues = false;     // 35 values per patch instead of 31
};

class ScanSimulator {
public:
    ScanSimulator(SimulatedJob job, PressCondition press, std::uint64_t seed);

    // Draws new film factors for every ink and key (the next sheet off the press).
    void nextSheet();

    // One sweep along the bar, starting `offset` millimetres from the sheet's edge.
    std::shared_ptr<PropertyBag> sweep(const ScanFaults& faults = {}, double offset = 0.0);

    // The spectrum of one patch centred at `position` (for its ink key's film).
    Spectrum patchSpectrum(const SimulatedPatch& patch, double position) const;

    // Film factor of an ink in the key under `position`.
    double film(int ink, double position) const;
    int keyAt(double position) const;
    int keyCount() const { return keyCount_; }

    const SimulatedJob& job() const { return job_; }

private:
    SimulatedJob job_;
    PressCondition press_;
    std::mt19937_64 random_;
    int keyCount_ = 1;
    std::vector<std::vector<double>> film_; // [ink][key]
};

} // namespace devices
