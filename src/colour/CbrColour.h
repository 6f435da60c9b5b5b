#pragma once
// The colour-library operations colour-bar recognition uses, in one place:
// spectra are CReflectances, results plain values. A colour the library
// cannot compute reads as black and achromatic (all zeros).

#include "colour/Reflectances.h"

namespace cbr {

struct Lch {
    double L = 0.0; // CIE lightness
    double C = 0.0; // chroma C*ab
    double h = 0.0; // hue angle, degrees 0..360
};

struct Lab {
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

struct Xyz {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

Lch lchOf(const CReflectances& curve, int illumObs);
Lab labOf(const CReflectances& curve, int illumObs);
Xyz xyzOf(const CReflectances& curve, int illumObs);
bool isChromatic(const CReflectances& curve, int illumObs);

// L*C*h back to L*a*b* (a = C cos h, b = C sin h).
Lab labFromLch(const Lch& lch);

// CIE 1976 colour difference.
double deltaE(const Lab& a, const Lab& b);
// The weighted colour difference (lightness weight l, chroma weight c).
double deltaEWeighted(const Lab& reference, const Lab& sample, double l, double c);

// Curve of two inks printed over each other.
CReflectances overprint(const CReflectances& a, const CReflectances& b);

// |h1 - h2| folded to at most 180 degrees (360 - d when that is not larger).
inline double hueDifference(double h1, double h2)
{
    double d = h1 - h2;
    if (d < 0.0) d = -d;
    const double other = 360.0 - d;
    return other <= d ? other : d;
}

} // namespace cbr
