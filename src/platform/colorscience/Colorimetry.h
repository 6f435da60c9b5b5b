#pragma once
// Colorimetry of a spectrum: tristimulus values, CIELAB, CIE LCh, the chromatic test
// and the display colour, under one of fourteen illuminant/observer codes.
//
//   X = sum_i R_i Wx_i,  Y = sum_i R_i Wy_i,  Z = sum_i R_i Wz_i      (CIE 15 summation)
//   L* = 116 f(Y/Yn) - 16,  a* = 500 [f(X/Xn) - f(Y/Yn)],  b* = 200 [f(Y/Yn) - f(Z/Zn)]
//   f(t) = t^(1/3) for t > (24/116)^3, else (841/108) t + 16/116         (CIE 15, CIELAB)
//   C* = sqrt(a*^2 + b*^2),  h = atan2(b*, a*) in degrees, 0 <= h < 360
//
// The weights W are the CIE 15 5 nm summation of illuminant x colour-matching function
// over 360-830 nm, folded onto the 31 measured wavelengths the way ASTM E308 folds its
// tails: a 5 nm sample between two measured points counts half to each (the reflectance
// taken as linear between them), a sample beyond 400 or 700 nm counts wholly to the end
// point (the reflectance taken as constant beyond the measured range). They are scaled so
// that the perfect white (R = 100 everywhere) gives Y = 100; its X and Z are the white
// point (Xn, Yn, Zn) of the code, equal to CIE 15's tabulated white points.
//
// Codes (the application default is 4):
//    0 A/2°    1 A/10°    2 C/2°    3 C/10°    4 D50/2°   5 D50/10°   6 D65/2°
//    7 D65/10°  8 F2/2°   9 F2/10°  10 F7/2°  11 F7/10°  12 F11/2°   13 F11/10°
//
// Every operation fails (nullopt, false for the chromatic test) for a null curve, an
// unknown code or values that give no finite result; none returns NaN or infinity.

#include "platform/colorscience/Spectrum.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::colorscience {

constexpr int kIllumObsCount = 14;

// Number of illuminant/observer codes (0 .. count - 1).
int illumObsCount();

// "D50/2°" and so on (UTF-8); empty for an unknown code.
std::string illumObsName(int illumObs);

bool isValidIllumObs(int illumObs);

// The white point (Xn, Yn = 100, Zn) of a code.
std::optional<Xyz> whitePoint(int illumObs);

std::optional<Xyz> spectrumToXyz(Curve curve, int illumObs);

// CIELAB relative to the given white. nullopt when the white is not positive or a
// value is not finite.
std::optional<Lab> xyzToLab(const Xyz& white, const Xyz& xyz);

std::optional<Lab> spectrumToLab(Curve curve, int illumObs);

// L*, C*ab and h_ab (degrees, 0 <= h < 360; 0 for a = b = 0).
Lch labToLch(const Lab& lab);

std::optional<Lch> spectrumToLch(Curve curve, int illumObs);

// True when C*ab exceeds kChromaticThreshold (Limits.h); false also when the colour
// cannot be computed.
bool isChromatic(Curve curve, int illumObs);

// The colour for painting: sRGB (IEC 61966-2-1) 8 bits a channel, packed as
// 0x00BBGGRR (red in the low byte). The tristimulus values are adapted from the code's
// white to D65 with the Bradford transform, then converted and gamma-encoded; channels
// outside 0..1 are clipped.
std::optional<std::uint32_t> spectrumToDisplayColor(Curve curve, int illumObs);

} // namespace platform::colorscience
