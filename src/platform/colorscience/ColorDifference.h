#pragma once
// Colour differences between two CIELAB colours.
//
//   CIE 1976:  dE*ab = sqrt(dL*^2 + da*^2 + db*^2)                          (CIE 15)
//   CMC(l:c):  dE = sqrt( (dL/(l SL))^2 + (dC/(c SC))^2 + (dH/SH)^2 )        (ISO 105-J03)
//     SL = 0.511 for L*r < 16, else 0.040975 L*r / (1 + 0.01765 L*r)
//     SC = 0.0638 C*r / (1 + 0.0131 C*r) + 0.638
//     SH = SC (F T + 1 - F),  F = sqrt(C*r^4 / (C*r^4 + 1900))
//     T  = 0.56 + |0.2 cos(hr + 168°)| for 164° <= hr <= 345°, else 0.36 + |0.4 cos(hr + 35°)|
//     dH^2 = da*^2 + db*^2 - dC^2;   L*r, C*r, hr those of the reference colour
//
// CMC weighs the difference by where the reference (the standard, the target) lies, so
// it is not symmetric: the operation takes the sample first and the reference second, the
// order in which the quantities pass measured and target values. Press control uses
// l:c = 2:1 for acceptability (the application's default weights).

#include "platform/colorscience/Spectrum.h"

#include <optional>

namespace platform::colorscience {

// The CIE 1976 difference; 0.0 when a value is not finite.
double deltaE76(const Lab& first, const Lab& second);

// The CMC(l:c) difference of a sample from its reference; nullopt when a weight is not
// positive or a value is not finite.
std::optional<double> deltaECmc(const Lab& sample, const Lab& reference, double lightnessWeight,
                                double chromaWeight);

} // namespace platform::colorscience
