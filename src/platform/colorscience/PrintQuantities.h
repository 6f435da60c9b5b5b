#pragma once
// The print quantities of press-side quality control, from spectra through the densities
// of Densitometry.h (paper-relative with a paper, absolute without) or from densities.
//
//   apparent dot area  a = (1 - 10^(-Dt/n)) / (1 - 10^(-Ds/n)) x 100       (Murray-Davies for
//                      n = 1, Yule-Nielsen otherwise; ISO 12647-1 tone value)
//   dot gain           a - nominal tint
//   tint density       Dt = -n log10(1 - a/100 (1 - 10^(-Ds/n)))           (the inverse)
//   print contrast     (Ds - Dt) / Ds x 100
//   trap (Preucil)     (Dop - D1) / D2 x 100, all three through the filter of ink 2 (the
//                      ink printed second, on top), D1 the ink printed first
//   hue error (GATF)   (M - L) / (H - L) x 100,  grayness (GATF)  L / H x 100, with H, M, L
//                      the highest, middle and lowest of the red, green and blue densities
//   grey balance       a = Dm - (Dc + Dy) / 2, b = sqrt(3)/2 (Dy - Dc) (the colour hexagon);
//                      cast = sqrt(a^2 + b^2) in density units, hue = atan2(b, a) in degrees
//                      (0 magenta, 60 red, 120 yellow, 180 green, 240 cyan, 300 blue)
//   brightness         100 x the blue reflectance factor through the status T blue product
//                      (effective wavelength near 460 nm, close to ISO 2470's R457)
//   overprint          R(l) = R1(l) x R2(l) / 100: the two ink films' transmittances
//                      multiply over a perfect white paper
//
// Ratios need an ink film: below kMinSolidDensity (Limits.h) of the solid (or of ink 2 for
// trap) the operation fails. Hue error and grayness report a neutral (grayness 100, hue
// error 0) when the highest density is below it. No result is NaN or infinite.

#include "platform/colorscience/Densitometry.h"
#include "platform/colorscience/Spectrum.h"

#include <optional>

namespace platform::colorscience {

struct GraynessHueError {
    double grayness; // per cent: lowest / highest density
    double hueError; // per cent: (middle - lowest) / (highest - lowest)
};

struct GrayBalance {
    double cast; // density units: distance of the three densities from the neutral axis
    double hue;  // degrees 0 <= hue < 360: direction of the cast (0 for none)
};

// From densities.
std::optional<double> apparentDotArea(double solidDensity, double tintDensity, double factor);
std::optional<double> tintDensity(double solidDensity, double dotArea, double factor);
std::optional<double> printContrastOfDensities(double solidDensity, double tintDensity);
std::optional<double> preucilTrap(double overprintDensity, double firstInkDensity, double secondInkDensity);
std::optional<GraynessHueError> graynessHueErrorOfDensities(double red, double green, double blue);
std::optional<GrayBalance> grayBalance(double red, double green, double blue);

// From spectra; argument orders as the callers pass them. `factor` is the Yule-Nielsen n
// (1.0: Murray-Davies); `nominalTint` the tint's nominal dot area in per cent.
std::optional<double> dotGain(Curve solid, Curve tint, Curve paper, int status, int filter, double factor,
                              double nominalTint);
std::optional<double> dotGainPolarized(Pair solid, Pair tint, Pair paper, const FilterSets* sets, int status,
                                       int filter, double factor, double nominalTint);

std::optional<double> printContrast(Curve solid, Curve tint, Curve paper, int status, int filter);
std::optional<double> printContrastPolarized(Pair solid, Pair tint, Pair paper, const FilterSets* sets, int status,
                                             int filter);

// The plain trap takes the two solids first, the ink printed second (whose filter is
// given) before the ink printed first; the polarised trap takes the overprint first.
std::optional<double> trap(Curve secondInk, Curve firstInk, Curve overprint, Curve paper, int status, int filter);
std::optional<double> trapPolarized(Pair overprint, Pair secondInk, Pair firstInk, Pair paper, const FilterSets* sets,
                                    int status, int filter);

std::optional<GraynessHueError> graynessHueError(Curve curve, Curve paper, int status);
std::optional<GraynessHueError> graynessHueErrorPolarized(Pair sample, Pair paper, const FilterSets* sets,
                                                          int status);

std::optional<double> brightness(Curve curve);

std::optional<Spectrum> overprint(Curve first, Curve second);

} // namespace platform::colorscience
