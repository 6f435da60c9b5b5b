#pragma once
// The value types every colour-science operation takes and returns.
//
// A spectrum is 31 reflectances in per cent at 400, 410, ..., 700 nm (index i is
// 400 + 10 i nm); 0 is black, 100 the perfect reflecting diffuser. Operations read
// it in place through a plain pointer (the 31-value block of a CReflectances), so
// a missing curve is a null pointer and every operation checks for it.
//
// A pair is a spectrum with the four further values a scanning instrument may send
// after the 31 spectral ones; the polarised operations take pairs so that their
// argument lists match the plain ones value for value. The further values carry no
// filter meaning we rely on and are not used in any formula.
//
// Filter sets are the sheet's four polarisation filter responses R, G, B1, B2, each
// a 31-value curve on the same grid (normalised by its owner so that it sums to 1;
// the operations normalise again, so any positive scale works). A set that is null
// or sums to zero is absent.

#include <array>

namespace platform::colorscience {

constexpr int kSpectrumLength = 31;  // reflectances in one spectrum
constexpr int kFurtherLength = 4;    // further values of a pair
constexpr int kFirstWavelength = 400; // nm, index 0
constexpr int kWavelengthStep = 10;   // nm between neighbours

using Curve = const double*; // 31 reflectances in per cent; null = none

struct Pair {
    const double* curve = nullptr;   // 31 reflectances in per cent; null = none
    const double* further = nullptr; // the four further values (not used in formulas)
};

// The sheet's polarisation filter sets, in the order R, G, B1, B2.
using FilterSets = std::array<const double*, 4>;

using Spectrum = std::array<double, kSpectrumLength>;

struct Xyz {
    double X; // CIE tristimulus values, Y = 100 for the perfect white
    double Y;
    double Z;
};

struct Lab {
    double L; // CIE 1976 lightness, 0..100
    double a; // red (+) / green (-)
    double b; // yellow (+) / blue (-)
};

struct Lch {
    double L; // lightness, as in Lab
    double C; // chroma C*ab, 0 or more
    double h; // hue angle h_ab in degrees, 0 <= h < 360 (0 for a neutral)
};

} // namespace platform::colorscience
