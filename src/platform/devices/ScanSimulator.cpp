/*
 * Turns a simulated job into the measurement events of a scanning instrument. The constructor
 * sizes the ink keys from the bar's length and draws the first sheet's film factors. nextSheet
 * redraws those factors, and patchSpectrum reads them through film and keyAt. sweep walks the bar,
 * applies the requested faults to positions and spectra, and packs the result into a PropertyBag.
 * One random engine, seeded at construction, drives film factors, dust and noise, so the same seed
 * and the same call order give the same events.
 */
#include "ScanSimulator.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace devices {
namespace {

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Keeps reflectance factors strictly positive before they are divided by and raised to powers, and
// caps them above.
double clampUnit(double x)
{
    return std::clamp(x, 0.0005, 1.2);
}

} // namespace

ScanSimulator::ScanSimulator(SimulatedJob job, PressCondition press, std::uint64_t seed)
    : job_(std::move(job)), press_(std::move(press)), random_(seed)
{
    double length = 0.0;
    for (const SimulatedPatch& p : job_.bar) length += p.width;
    // Keys cover the whole bar, rounded up, with at least one: ten 6 mm patches are 60 mm, and at
    // 32.5 mm a key that is ceil(1.85) = 2 keys. A key width under 1 mm counts as 1 mm.
    keyCount_ = std::max(1, static_cast<int>(std::ceil(length / std::max(press_.keyWidth, 1.0))));
    nextSheet();
}

void ScanSimulator::nextSheet()
{
    std::normal_distribution<double> spread(0.0, press_.filmSpread);
    film_.assign(job_.inks.size(), std::vector<double>(static_cast<std::size_t>(keyCount_), 1.0));
    for (std::size_t ink = 0; ink < film_.size(); ++ink) {
        // Inks beyond inkFilm use nominal 1.0, and no factor drops below 0.2 however far the
        // spread draws.
        const double nominal = ink < press_.inkFilm.size() ? press_.inkFilm[ink] : 1.0;
        for (double& f : film_[ink]) f = std::max(0.2, nominal + spread(random_));
    }
}

int ScanSimulator::keyAt(double position) const
{
    // Positions past either end fall into the first or last key; at 32.5 mm a key, position 40
    // lies in key 1.
    const int key = static_cast<int>(std::floor(position / std::max(press_.keyWidth, 1.0)));
    return std::clamp(key, 0, keyCount_ - 1);
}

double ScanSimulator::film(int ink, double position) const
{
    // An unknown ink reads as nominal film.
    if (ink < 0 || static_cast<std::size_t>(ink) >= film_.size()) return 1.0;
    return film_[static_cast<std::size_t>(ink)][static_cast<std::size_t>(keyAt(position))];
}

Spectrum ScanSimulator::patchSpectrum(const SimulatedPatch& patch, double position) const
{
    const double n = std::max(press_.yuleNielsen, 1.0);
    const double gain = press_.dotGain50 / 100.0;
    Spectrum result{};
    for (std::size_t w = 0; w < result.size(); ++w) {
        const double paper = clampUnit(job_.paper[w]);
        double product = 1.0;
        for (const InkLayer& layer : patch.layers) {
            if (layer.ink < 0 || static_cast<std::size_t>(layer.ink) >= job_.inks.size()) continue;
            const double a = std::clamp(layer.tint / 100.0, 0.0, 1.0);
            // Gain is largest at 50 % and vanishes at 0 and 1: a = 0.5 with 14 % gain prints as
            // 0.5 + 0.14 * 4 * 0.25 = 0.64.
            const double printed = std::clamp(a + gain * 4.0 * a * (1.0 - a), 0.0, 1.0);
            // Taking each ink relative to paper makes it a transmittance, and capping that at 1
            // keeps an ink from brightening the paper.
            const double transmittance = clampUnit(job_.inks[static_cast<std::size_t>(layer.ink)][w]) / paper;
            const double solid = std::pow(std::min(transmittance, 1.0), film(layer.ink, position));
            product *= 1.0 - printed + printed * std::pow(solid, 1.0 / n);
        }
        // With one solid layer the product is solid^(1/n), so this reduces to paper * solid; with
        // no usable layer it is bare paper.
        result[w] = paper * std::pow(product, n);
    }
    return result;
}

std::shared_ptr<PropertyBag> ScanSimulator::sweep(const ScanFaults& faults, double offset)
{
    struct Measured {
        Spectrum spectrum;
        double begin, end;
    };
    std::normal_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> dirt(0.03, 0.25);

    const int count = static_cast<int>(job_.bar.size());
    std::vector<Measured> measured;
    measured.reserve(job_.bar.size());
    double position = offset;
    for (int i = 0; i < count; ++i) {
        const SimulatedPatch& patch = job_.bar[static_cast<std::size_t>(i)];
        // Widths stretch linearly from 1 at the first patch to 1 + skew at the last: with five
        // patches and skew 0.1, patch 2 is 5 % wider. A single patch is left as it is, avoiding a
        // division by zero.
        const double stretch = count > 1 ? 1.0 + faults.skew * i / (count - 1) : 1.0;
        const double width = patch.width * stretch;
        const double begin = position;
        position += width;
        if (contains(faults.gapAfter, i)) position += faults.gapWidth;
        // A dropped patch still takes its width and any gap, so later patches keep their
        // positions. It draws no random numbers, so dropping one changes the noise of those after
        // it.
        if (contains(faults.dropped, i)) continue;

        // The film is looked up at the patch centre measured from the bar's start, not from the
        // sheet's edge.
        Spectrum s = patchSpectrum(patch, begin - offset + width / 2.0);
        if (contains(faults.dust, i)) {
            const double level = dirt(random_);
            for (double& r : s) r = level * (0.8 + 0.4 * (r + 0.1)); // dull and nearly flat
        }
        if (faults.noise > 0.0) {
            // Mostly a per-patch offset and gain (as real instruments err), a little per band.
            const double shift = unit(random_) * faults.noise / 100.0;
            const double scale = 1.0 + unit(random_) * faults.noise / 200.0;
            for (double& r : s) r = std::max(0.0, r * scale + shift + unit(random_) * faults.noise / 400.0);
        }
        measured.push_back({s, begin, begin + width});
    }

    // Positions are mirrored about far = bar end + offset: with offset 2 and a 60 mm bar, far is
    // 64, and a patch at 2..8 reports 56..62.
    if (faults.reversed) {
        // Swept from the far edge, with the same margin there: order reversed,
        // positions measured from that edge.
        const double far = position + offset;
        std::reverse(measured.begin(), measured.end());
        for (Measured& m : measured) {
            const double begin = far - m.end;
            m.end = far - m.begin;
            m.begin = begin;
        }
    }
    for (Measured& m : measured) {
        m.begin += faults.startShift;
        m.end += faults.startShift;
    }

    auto event = std::make_shared<PropertyBag>();
    // Only 31 values are computed; with extraValues, the array's last four stay zero.
    const int values = faults.extraValues ? 35 : 31;
    event->setText("Type", "Measurement");
    event->setInt16("NumWavelengths", static_cast<std::int16_t>(values));
    event->setInt16("NumSpectralDataSets", static_cast<std::int16_t>(measured.size()));
    for (std::size_t n = 0; n < measured.size(); ++n) {
        std::array<float, 35> data{};
        // Reflectance factors become per cent, as the event carries them.
        for (std::size_t w = 0; w < 31; ++w) data[w] = static_cast<float>(measured[n].spectrum[w] * 100.0);
        const std::string index = std::to_string(n);
        event->setFloatArray("SpectralDataSet" + index, data.data(), values);
        event->setFloat("PatchBeginXPos" + index, static_cast<float>(measured[n].begin));
        event->setFloat("PatchEndXPos" + index, static_cast<float>(measured[n].end));
    }
    return event;
}

} // namespace devices
