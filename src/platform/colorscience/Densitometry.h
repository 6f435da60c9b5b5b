#pragma once
// Reflection densities of a spectrum under a density status and filter (ISO 5-3).
//
//   D = -log10( sum_i R_i W_i / sum_i P_i W_i )     (ISO 5-3 reflection density)
//
// with W the filter's spectral product on the 31 measured wavelengths (the standard's
// 10 nm products, whose values below 400 nm and above 700 nm count to the end points, as
// the reflectance is taken constant beyond the measured range) and P the paper curve, or
// the perfect white (P = 100) when no paper is given: densities are paper-relative with a
// paper, absolute without. A filter reflectance below kMinReflectanceFactor (Limits.h)
// reads as that factor, so a density never exceeds kMaxDensity.
//
// Status codes (the application default is 3):
//   0 "Status A"   1 "Status M"   2 "Status E"   3 "Status T"   4 "Visual"
//   5 "Spectral"   6 "Status E+NB"   7 "Status T+NB"
//
// Filter codes:
//   0 "V"  visual (ISO visual response), with every status
//   1 "C"  red filter (cyan ink), 2 "M" green filter (magenta), 3 "Y" blue filter (yellow):
//          the status's products, with every status but 5; under status 4 the visual response
//   4 "Cn", 5 "Mn", 6 "Yn": narrow-band red, green and blue filters, status 6 only
//   7 "Cn", 8 "Mn", 9 "Yn": the same for status 7 only
//   The narrow-band filters use the status A products, the narrowest ISO 5-3 responses
//   (peaks at 620, 530 and 440 nm), beside the wide-band status E or T filters 1 to 3.
//   Under status 5 the filter is a wavelength index: 0 "v" visual, k = 1..30 the single
//   wavelength 400 + 10 k nm, named "410" .. "700".
// A filter that its status does not have is refused, which is how a filter from 4 up
// serves only under its own status 6 or 7.
//
// Polarised variants: when the sheet's filter sets are given, the red, green and blue
// filters 1 to 3 weight the curve with the sets R, G and B1 (B2 under the status E based
// statuses 2 and 6) in place of the status products; a set that is absent leaves its
// filter on the product, and the visual, narrow-band and single-wavelength filters keep
// theirs.
//
// Every operation fails (nullopt) for a null curve, an unknown status or filter, or
// values that give no finite density.

#include "platform/colorscience/Spectrum.h"

#include <optional>
#include <string>

namespace platform::colorscience {

constexpr int kStatusCount = 8;
constexpr int kStatusA = 0;
constexpr int kStatusM = 1;
constexpr int kStatusE = 2;
constexpr int kStatusT = 3;
constexpr int kStatusVisual = 4;
constexpr int kStatusSpectral = 5;
constexpr int kStatusENarrow = 6;
constexpr int kStatusTNarrow = 7;
constexpr int kFilterVisual = 0;
constexpr int kFilterRed = 1;   // cyan ink's filter
constexpr int kFilterGreen = 2; // magenta ink's filter
constexpr int kFilterBlue = 3;  // yellow ink's filter

struct Densities {
    double visual; // filter 0
    double red;    // filter 1: cyan
    double green;  // filter 2: magenta
    double blue;   // filter 3: yellow
};

// Number of status codes (0 .. count - 1); empty name for an unknown status.
int statusCount();
std::string statusName(int status);

// Number of filter codes a status spans (0 .. count - 1; not every code below the
// count belongs to statuses 6 and 7, see isValidFilter); 0 for an unknown status.
int filterCount(int status);

bool isValidFilter(int status, int filter);

// Name of a filter code of any status other than 5 ("V", "C", ...); empty when unknown.
std::string filterName(int filter);

// Name of a filter under a status, at most 7 characters: the wavelength names under
// status 5, else filterName; empty when the status does not have the filter.
std::string densityFilterName(int status, int filter);

// The filter in which the colour is densest (paper-relative with a paper), the visual
// filter excepted: the complementary filter of a process ink (wide or narrow band under
// statuses 6 and 7), the densest wavelength under status 5, the visual filter under
// status 4. Ties go to the lower code.
std::optional<int> chooseFilter(Curve curve, int status, Curve paper);

std::optional<double> density(Curve curve, Curve paper, int status, int filter);
std::optional<double> densityPolarized(Pair sample, Pair paper, const FilterSets* sets, int status, int filter);

// Visual, red, green and blue densities (filters 0 to 3). Under status 5 the red, green
// and blue densities are the highest single-wavelength densities of 600-700, 500-590 and
// 400-490 nm; under statuses 6 and 7 those of status E and status T.
std::optional<Densities> fourDensities(Curve curve, Curve paper, int status);
std::optional<Densities> fourDensitiesPolarized(Pair sample, Pair paper, const FilterSets* sets, int status);

} // namespace platform::colorscience
