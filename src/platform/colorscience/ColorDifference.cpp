// CIE 1976 (CIE 15): dE*ab = sqrt(dL^2 + da^2 + db^2)
// CMC(l:c) (ISO 105-J03), weights from the reference colour r:
//   SL = L_r < 16 ? 0.511 : 0.040975 L_r / (1 + 0.01765 L_r)
//   SC = 0.0638 C_r / (1 + 0.0131 C_r) + 0.638
//   F  = sqrt(C_r^4 / (C_r^4 + 1900))
//   T  = 164 <= h_r <= 345 ? 0.56 + |0.2 cos(h_r + 168)| : 0.36 + |0.4 cos(h_r + 35)|
//   SH = SC (F T + 1 - F)
//   dE = sqrt((dL / (l SL))^2 + (dC / (c SC))^2 + dH^2 / SH^2),  dH^2 = da^2 + db^2 - dC^2

#include "platform/colorscience/ColorDifference.h"

#include "platform/colorscience/Colorimetry.h"

#include <algorithm>
#include <cmath>

namespace platform::colorscience {

namespace {

bool finite(const Lab& v) { return std::isfinite(v.L) && std::isfinite(v.a) && std::isfinite(v.b); }

constexpr double kDegree = 3.14159265358979323846 / 180.0;

} // namespace

double deltaE76(const Lab& first, const Lab& second)
{
    if (!finite(first) || !finite(second)) return 0.0;
    const double d = std::sqrt((first.L - second.L) * (first.L - second.L) + (first.a - second.a) * (first.a - second.a) +
                               (first.b - second.b) * (first.b - second.b));
    return std::isfinite(d) ? d : 0.0;
}

std::optional<double> deltaECmc(const Lab& sample, const Lab& reference, double lightnessWeight,
                                double chromaWeight)
{
    if (!finite(sample) || !finite(reference)) return std::nullopt;
    if (!(lightnessWeight > 0.0) || !(chromaWeight > 0.0) || !std::isfinite(lightnessWeight) ||
        !std::isfinite(chromaWeight))
        return std::nullopt;

    const Lch ref = labToLch(reference);
    const double sampleChroma = std::hypot(sample.a, sample.b);
    const double dL = sample.L - reference.L;
    const double dC = sampleChroma - ref.C;
    const double da = sample.a - reference.a;
    const double db = sample.b - reference.b;
    const double dH2 = std::max(0.0, da * da + db * db - dC * dC); // rounding can make it slightly negative

    const double sl = reference.L < 16.0 ? 0.511 : 0.040975 * reference.L / (1.0 + 0.01765 * reference.L);
    const double sc = 0.0638 * ref.C / (1.0 + 0.0131 * ref.C) + 0.638;
    const double c4 = ref.C * ref.C * ref.C * ref.C;
    const double f = std::sqrt(c4 / (c4 + 1900.0));
    const double t = ref.h >= 164.0 && ref.h <= 345.0 ? 0.56 + std::abs(0.2 * std::cos((ref.h + 168.0) * kDegree))
                                                      : 0.36 + std::abs(0.4 * std::cos((ref.h + 35.0) * kDegree));
    const double sh = sc * (f * t + 1.0 - f);

    const double l = dL / (lightnessWeight * sl);
    const double c = dC / (chromaWeight * sc);
    const double result = std::sqrt(l * l + c * c + dH2 / (sh * sh));
    if (!std::isfinite(result)) return std::nullopt;
    return result;
}

} // namespace platform::colorscience
