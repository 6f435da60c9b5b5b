// Print quantities (densities D through one status and filter, relative to paper):
//   Murray-Davies / Yule-Nielsen (ISO 12647-1): a = (1 - 10^(-Dt/n)) / (1 - 10^(-Ds/n)) x 100
//   tint density:   Dt = -n log10(1 - a/100 (1 - 10^(-Ds/n)))
//   print contrast: (Ds - Dt) / Ds x 100
//   Preucil trap:   (Dop - D1) / D2 x 100
//   GATF:           hue error (M - L) / (H - L) x 100, grayness L / H x 100
//   grey balance:   a = Dm - (Dc + Dy) / 2, b = sqrt(3)/2 (Dy - Dc); cast |(a, b)|, hue atan2(b, a)
//   brightness:     100 x 10^(-D), D the absolute status T blue density
//   overprint:      R = R1 R2 / 100

#include "platform/colorscience/PrintQuantities.h"

#include "platform/colorscience/Limits.h"

#include <algorithm>
#include <cmath>

namespace platform::colorscience {

namespace {

// Wraps each operation's last arithmetic step, so NaN or infinity becomes an empty result and no
// public result is NaN or infinite.
std::optional<double> finiteOrNothing(double v)
{
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// The Yule-Nielsen n divides each density inside an exponent, so zero, negative, NaN and infinite
// values are refused. NaN fails the first comparison.
bool validFactor(double factor) { return factor > 0.0 && std::isfinite(factor); }

// Densities of two curves through the same status and filter.
struct DensityPair {
    double first;
    double second;
};

// One failed density empties the pair, so a missing curve fails the whole quantity and is never
// computed from half its inputs.
std::optional<DensityPair> twoDensities(const std::optional<double>& a, const std::optional<double>& b)
{
    if (!a || !b) return std::nullopt;
    return DensityPair{*a, *b};
}

// first is the solid and second the tint, as every caller pairs them. Example: solid 1.40, tint
// 0.60 and n 1 give an area of 77.98; with nominal 50 the gain is 27.98.
std::optional<double> dotGainOf(const std::optional<DensityPair>& d, double factor, double nominalTint)
{
    if (!d || !std::isfinite(nominalTint)) return std::nullopt;
    const auto area = apparentDotArea(d->first, d->second, factor);
    if (!area) return std::nullopt;
    return finiteOrNothing(*area - nominalTint);
}

std::optional<double> printContrastOf(const std::optional<DensityPair>& d)
{
    if (!d) return std::nullopt;
    return printContrastOfDensities(d->first, d->second);
}

std::optional<GraynessHueError> graynessOf(const std::optional<Densities>& d)
{
    if (!d) return std::nullopt;
    return graynessHueErrorOfDensities(d->red, d->green, d->blue);
}

} // namespace

std::optional<double> apparentDotArea(double solidDensity, double tintDensity, double factor)
{
    // The negated comparison below also refuses a NaN solid, because any comparison with NaN is
    // false.
    if (!validFactor(factor) || !std::isfinite(tintDensity)) return std::nullopt;
    // No ink film, no dot area: a solid this light would divide by (almost) zero.
    if (!(solidDensity >= kMinSolidDensity) || !std::isfinite(solidDensity)) return std::nullopt;
    // Example with n 1: solid 1.40 gives 1 - 0.0398 = 0.9602 and tint 0.60 gives 1 - 0.2512 =
    // 0.7488, so the area is 77.98.
    const double solid = 1.0 - std::pow(10.0, -solidDensity / factor);
    const double tint = 1.0 - std::pow(10.0, -tintDensity / factor);
    return finiteOrNothing(tint / solid * 100.0);
}

std::optional<double> tintDensity(double solidDensity, double dotArea, double factor)
{
    if (!validFactor(factor) || !std::isfinite(solidDensity) || !std::isfinite(dotArea)) return std::nullopt;
    // This inverts apparentDotArea. Solid 1.40, area 77.98 and n 1 give 1 - 0.7798 x 0.9602 =
    // 0.2512, and -log10 of that is 0.60. remaining reaches zero once the area exceeds 100 /
    // 0.9602 = 104.1 for this solid.
    const double remaining = 1.0 - dotArea / 100.0 * (1.0 - std::pow(10.0, -solidDensity / factor));
    if (!(remaining > 0.0)) return std::nullopt; // a dot area beyond what the solid can give
    return finiteOrNothing(-factor * std::log10(remaining));
}

std::optional<double> printContrastOfDensities(double solidDensity, double tintDensity)
{
    if (!(solidDensity >= kMinSolidDensity) || !std::isfinite(solidDensity) || !std::isfinite(tintDensity))
        return std::nullopt;
    // Example: solid 1.40 and tint 0.60 give 57.14. A tint darker than the solid gives a negative
    // contrast.
    return finiteOrNothing((solidDensity - tintDensity) / solidDensity * 100.0);
}

std::optional<double> preucilTrap(double overprintDensity, double firstInkDensity, double secondInkDensity)
{
    if (!(secondInkDensity >= kMinSolidDensity) || !std::isfinite(secondInkDensity) ||
        !std::isfinite(overprintDensity) || !std::isfinite(firstInkDensity))
        return std::nullopt;
    // Example: overprint 1.50, first ink 0.20 and second ink 1.40 give 1.30 / 1.40 x 100 = 92.86.
    return finiteOrNothing((overprintDensity - firstInkDensity) / secondInkDensity * 100.0);
}

std::optional<GraynessHueError> graynessHueErrorOfDensities(double red, double green, double blue)
{
    if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue)) return std::nullopt;
    const double high = std::max({red, green, blue});
    const double low = std::min({red, green, blue});
    // Subtracting both extremes from the sum finds the middle even when two densities tie.
    // Example: 1.20, 0.30 and 0.10 give middle 0.30, grayness 8.33 and hue error 0.20 / 1.10 =
    // 18.18.
    const double middle = red + green + blue - high - low;
    // Paper or the faintest tint: no ink to have a hue, report a neutral.
    if (high < kMinSolidDensity) return GraynessHueError{100.0, 0.0};
    const double span = high - low;
    // A zero span means all three densities are equal, a perfect grey. Hue error is 0 there
    // instead of 0/0.
    const double hueError = span > 0.0 ? (middle - low) / span * 100.0 : 0.0;
    return GraynessHueError{low / high * 100.0, hueError};
}

std::optional<GrayBalance> grayBalance(double red, double green, double blue)
{
    if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue)) return std::nullopt;
    // Red, green and blue densities stand for cyan, magenta and yellow. Example: 0.50, 0.60 and
    // 0.50 give a = 0.10 and b = 0, so the cast is 0.10 at hue 0 (magenta).
    const double a = green - (red + blue) / 2.0;
    const double b = std::sqrt(3.0) / 2.0 * (blue - red);
    const double cast = std::hypot(a, b);
    if (!std::isfinite(cast)) return std::nullopt;
    double hue = 0.0;
    if (cast > 0.0) {
        // atan2 lies in [-180, 180] degrees. Adding 360 to a tiny negative can round to exactly
        // 360.0, which the second test folds back to 0.
        hue = std::atan2(b, a) * (180.0 / 3.14159265358979323846);
        if (hue < 0.0) hue += 360.0;
        if (hue >= 360.0) hue -= 360.0;
    }
    return GrayBalance{cast, hue};
}

std::optional<double> dotGain(Curve solid, Curve tint, Curve paper, int status, int filter, double factor,
                              double nominalTint)
{
    // Both densities go through the same status and filter and are taken relative to the same
    // paper.
    return dotGainOf(twoDensities(density(solid, paper, status, filter), density(tint, paper, status, filter)),
                     factor, nominalTint);
}

std::optional<double> dotGainPolarized(Pair solid, Pair tint, Pair paper, const FilterSets* sets, int status,
                                       int filter, double factor, double nominalTint)
{
    return dotGainOf(twoDensities(densityPolarized(solid, paper, sets, status, filter),
                                  densityPolarized(tint, paper, sets, status, filter)),
                     factor, nominalTint);
}

std::optional<double> printContrast(Curve solid, Curve tint, Curve paper, int status, int filter)
{
    return printContrastOf(
        twoDensities(density(solid, paper, status, filter), density(tint, paper, status, filter)));
}

std::optional<double> printContrastPolarized(Pair solid, Pair tint, Pair paper, const FilterSets* sets, int status,
                                             int filter)
{
    return printContrastOf(twoDensities(densityPolarized(solid, paper, sets, status, filter),
                                        densityPolarized(tint, paper, sets, status, filter)));
}

std::optional<double> trap(Curve secondInk, Curve firstInk, Curve overprint, Curve paper, int status, int filter)
{
    // All three densities go through the one filter passed in, the filter of the ink printed
    // second. preucilTrap takes them as overprint, first ink, second ink.
    const auto d2 = density(secondInk, paper, status, filter);
    const auto d1 = density(firstInk, paper, status, filter);
    const auto dop = density(overprint, paper, status, filter);
    if (!d2 || !d1 || !dop) return std::nullopt;
    return preucilTrap(*dop, *d1, *d2);
}

std::optional<double> trapPolarized(Pair overprint, Pair secondInk, Pair firstInk, Pair paper, const FilterSets* sets,
                                    int status, int filter)
{
    // The argument order differs from trap: the overprint comes first here, but the densities
    // reach preucilTrap in the same order.
    const auto dop = densityPolarized(overprint, paper, sets, status, filter);
    const auto d2 = densityPolarized(secondInk, paper, sets, status, filter);
    const auto d1 = densityPolarized(firstInk, paper, sets, status, filter);
    if (!d2 || !d1 || !dop) return std::nullopt;
    return preucilTrap(*dop, *d1, *d2);
}

std::optional<GraynessHueError> graynessHueError(Curve curve, Curve paper, int status)
{
    return graynessOf(fourDensities(curve, paper, status));
}

std::optional<GraynessHueError> graynessHueErrorPolarized(Pair sample, Pair paper, const FilterSets* sets,
                                                          int status)
{
    return graynessOf(fourDensitiesPolarized(sample, paper, sets, status));
}

std::optional<double> brightness(Curve curve)
{
    // The null paper gives an absolute density. Example: a blue density of 0.05 gives 100 x
    // 10^-0.05 = 89.1.
    const auto blue = density(curve, nullptr, kStatusT, kFilterBlue);
    if (!blue) return std::nullopt;
    return 100.0 * std::pow(10.0, -*blue);
}

std::optional<Spectrum> overprint(Curve first, Curve second)
{
    if (first == nullptr || second == nullptr) return std::nullopt;
    Spectrum mix{};
    for (int i = 0; i < kSpectrumLength; ++i) {
        // Example: 80 and 50 per cent at one wavelength give 40. Any non-finite product empties
        // the whole result.
        mix[i] = first[i] * second[i] / 100.0;
        if (!std::isfinite(mix[i])) return std::nullopt;
    }
    return mix;
}

} // namespace platform::colorscience
