/*
 * Wraps the platform colour-science library for colour-bar recognition. Each spectral function
 * turns a CReflectances curve into the library's curve type through curveOf and passes the
 * illuminant/observer code along. It then copies the library's optional result into a plain
 * struct, or returns the zero-initialised struct when there is none. labFromLch and deltaE work on
 * plain values only.
 */
#include "CbrColour.h"

#include "platform/colorscience/ColorScience.h"

#include <cmath>

namespace cs = platform::colorscience;

namespace cbr {
namespace {

cs::Curve curveOf(const CReflectances& r)
{
    return r.Reflectances();
}

} // namespace

Lch lchOf(const CReflectances& curve, int illumObs)
{
    const auto lch = cs::spectrumToLch(curveOf(curve), illumObs);
    return lch ? Lch{lch->L, lch->C, lch->h} : Lch{};
}

Lab labOf(const CReflectances& curve, int illumObs)
{
    const auto lab = cs::spectrumToLab(curveOf(curve), illumObs);
    return lab ? Lab{lab->L, lab->a, lab->b} : Lab{};
}

Xyz xyzOf(const CReflectances& curve, int illumObs)
{
    const auto xyz = cs::spectrumToXyz(curveOf(curve), illumObs);
    return xyz ? Xyz{xyz->X, xyz->Y, xyz->Z} : Xyz{};
}

bool isChromatic(const CReflectances& curve, int illumObs)
{
    return cs::isChromatic(curveOf(curve), illumObs);
}

Lab labFromLch(const Lch& lch)
{
    // std::cos and std::sin take radians, so the hue in degrees is scaled first; for example, h =
    // 90 gives a near 0 and b = C.
    const double h = lch.h * 0.017453292519444445;
    return {lch.L, lch.C * std::cos(h), lch.C * std::sin(h)};
}

double deltaE(const Lab& a, const Lab& b)
{
    return cs::deltaE76({a.L, a.a, a.b}, {b.L, b.a, b.b});
}

double deltaEWeighted(const Lab& reference, const Lab& sample, double l, double c)
{
    const auto d = cs::deltaECmc({sample.L, sample.a, sample.b}, {reference.L, reference.a, reference.b}, l, c);
    return d ? *d : 1e9; // not computable: never the nearest
}

CReflectances overprint(const CReflectances& a, const CReflectances& b)
{
    CReflectances result;
    // When the library gives no mix, the default-constructed result is returned as it is;
    // otherwise the first 31 mix values are copied in index order.
    if (const auto mix = cs::overprint(curveOf(a), curveOf(b))) {
        for (int i = 0; i < 31; ++i) result.SetAt(i, (*mix)[static_cast<std::size_t>(i)]);
    }
    return result;
}

} // namespace cbr
