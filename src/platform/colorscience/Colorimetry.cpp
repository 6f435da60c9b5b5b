// Colorimetry (CIE 15):
//   X = sum R_i Wx_i (likewise Y, Z), W folded from the 5 nm CIE tables, Y = 100 for R = 100
//   L* = 116 f(Y/Yn) - 16, a* = 500 [f(X/Xn) - f(Y/Yn)], b* = 200 [f(Y/Yn) - f(Z/Zn)]
//   f(t) = cbrt(t) for t > (24/116)^3, else (841/108) t + 16/116
// Display colour (IEC 61966-2-1 sRGB, Bradford adaptation to D65):
//   RGB_lin = M_sRGB * M_BFD^-1 * diag(rho_D65 / rho_white) * M_BFD * XYZ / 100
//   V = 12.92 v for v <= 0.0031308, else 1.055 v^(1/2.4) - 0.055

#include "platform/colorscience/Colorimetry.h"

#include "platform/colorscience/CieData.h"
#include "platform/colorscience/Limits.h"

#include <cmath>

namespace platform::colorscience {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Built once per illuminant/observer code. It holds the illuminant-times-colour-matching products
// already folded onto the measured wavelengths, that code's white point, and its matrix to linear
// sRGB, so each conversion only sums and multiplies.
struct ObserverWeights {
    double w[kSpectrumLength][3]; // x, y, z weight of each measured wavelength
    Xyz white;                    // sum of the weights times 100
    Matrix toLinearSrgb;          // adapted XYZ / 100 to linear sRGB
};

// The ordinary row-by-column product. m starts zeroed so the innermost += accumulates each dot
// product.
constexpr Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    return m;
}

constexpr std::array<double, 3> apply(const Matrix& m, double x, double y, double z)
{
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
            m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

// Inverse by the adjugate: each entry is a 2x2 cofactor of the transposed matrix over the
// determinant expanded along the first row.
constexpr Matrix inverse(const Matrix& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// Bradford cone response matrix.
constexpr Matrix kBradford = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};

// IEC 61966-2-1: CIE XYZ (D65, Y = 1) to linear sRGB, and its white (x 0.3127, y 0.3290).
constexpr Matrix kXyzToSrgb = {{{3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}}};
// The sRGB white's chromaticity turned into tristimulus values with Y = 1: X = x / y and Z = (1 -
// x - y) / y.
constexpr double kSrgbWhiteX = 0.3127 / 0.3290;
constexpr double kSrgbWhiteZ = (1.0 - 0.3127 - 0.3290) / 0.3290;

// Von Kries scaling in Bradford cone space, read right to left: XYZ to cone responses, each cone
// scaled by the D65-to-source white ratio, back to XYZ, then to linear sRGB. The source white is
// divided by 100 to match the Y = 1 scale of the sRGB white.
constexpr Matrix adaptationToSrgb(const Xyz& white)
{
    const auto src = apply(kBradford, white.X / 100.0, white.Y / 100.0, white.Z / 100.0);
    const auto dst = apply(kBradford, kSrgbWhiteX, 1.0, kSrgbWhiteZ);
    Matrix scale{};
    for (int i = 0; i < 3; ++i) scale[i][i] = dst[i] / src[i];
    return multiply(kXyzToSrgb, multiply(inverse(kBradford), multiply(scale, kBradford)));
}

// Example with 400 nm first and a 10 nm step: a 405 nm sample gives lo 0 and upper 0.5, so half
// goes to 400 and half to 410. A 410 nm sample gives lo 1 and upper 0. Samples below the first
// point keep lo 0 and upper 0, so all of it goes to the first point.
constexpr ObserverWeights buildWeights(int illuminant, const double (&cmf)[data::kCieSamples][3])
{
    ObserverWeights out{};
    double sumY = 0.0;
    for (int s = 0; s < data::kCieSamples; ++s) {
        const int nm = data::kCieFirst + s * data::kCieStep;
        const double power = data::kIlluminantSpd[s][illuminant];
        // Share of this sample at the measured points below (lo) and above (lo + 1).
        int lo = 0;
        double upper = 0.0;
        if (nm >= kFirstWavelength + (kSpectrumLength - 1) * kWavelengthStep) {
            lo = kSpectrumLength - 1;
        } else if (nm > kFirstWavelength) {
            lo = (nm - kFirstWavelength) / kWavelengthStep;
            upper = double((nm - kFirstWavelength) % kWavelengthStep) / kWavelengthStep;
        }
        for (int c = 0; c < 3; ++c) {
            const double product = power * cmf[s][c];
            out.w[lo][c] += product * (1.0 - upper);
            if (upper > 0.0) out.w[lo + 1][c] += product * upper;
        }
        // sumY uses the unfolded products. Folding splits each product into (1 - upper) and upper,
        // which conserves it, so dividing by sumY below makes the folded y weights total 1.
        sumY += power * cmf[s][1];
    }
    double white[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < kSpectrumLength; ++i)
        for (int c = 0; c < 3; ++c) {
            out.w[i][c] /= sumY; // R in per cent then gives Y = 100 for the perfect white
            white[c] += 100.0 * out.w[i][c];
        }
    out.white = {white[0], white[1], white[2]};
    out.toLinearSrgb = adaptationToSrgb(out.white);
    return out;
}

// code / 2 selects the illuminant column and the parity selects the observer: even codes are 1931
// (2°), odd codes 1964 (10°). Code 4 gives column 2 with the 1931 functions, matching "D50/2°" in
// kIllumObsNames.
constexpr std::array<ObserverWeights, kIllumObsCount> buildAllWeights()
{
    std::array<ObserverWeights, kIllumObsCount> all{};
    for (int code = 0; code < kIllumObsCount; ++code)
        all[code] = buildWeights(code / 2, code % 2 == 0 ? data::kCmf1931 : data::kCmf1964);
    return all;
}

// Evaluated at compile time, so every lookup below is a plain table read.
constexpr auto kWeights = buildAllWeights();

constexpr const char* kIllumObsNames[kIllumObsCount] = {
    "A/2°",  "A/10°",  "C/2°",  "C/10°",  "D50/2°",  "D50/10°",  "D65/2°",
    "D65/10°", "F2/2°", "F2/10°", "F7/2°", "F7/10°", "F11/2°", "F11/10°"};

bool finite(const Xyz& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// The two branches meet at the threshold. There cbrt gives 24/116, and the line gives
// (1/3)(24/116) + 16/116 = 24/116.
double labF(double t)
{
    constexpr double epsilon = (24.0 / 116.0) * (24.0 / 116.0) * (24.0 / 116.0);
    return t > epsilon ? std::cbrt(t) : (841.0 / 108.0) * t + 16.0 / 116.0;
}

// Rounds by adding 0.5 and truncating. Example: a linear value of 0.5 encodes to about 0.7354, and
// 0.7354 * 255 + 0.5 = 188.0 gives 188. Values at or above 1 return 255 before the pow.
std::uint32_t encodeChannel(double linear)
{
    if (!(linear > 0.0)) return 0; // also NaN
    if (linear >= 1.0) return 255;
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint32_t>(v * 255.0 + 0.5);
}

} // namespace

int illumObsCount() { return kIllumObsCount; }

bool isValidIllumObs(int illumObs) { return illumObs >= 0 && illumObs < kIllumObsCount; }

std::string illumObsName(int illumObs)
{
    return isValidIllumObs(illumObs) ? kIllumObsNames[illumObs] : "";
}

std::optional<Xyz> whitePoint(int illumObs)
{
    if (!isValidIllumObs(illumObs)) return std::nullopt;
    return kWeights[illumObs].white;
}

std::optional<Xyz> spectrumToXyz(Curve curve, int illumObs)
{
    // The curve is read as kSpectrumLength reflectances in per cent.
    if (curve == nullptr || !isValidIllumObs(illumObs)) return std::nullopt;
    const auto& w = kWeights[illumObs].w;
    double x = 0.0, y = 0.0, z = 0.0;
    for (int i = 0; i < kSpectrumLength; ++i) {
        x += curve[i] * w[i][0];
        y += curve[i] * w[i][1];
        z += curve[i] * w[i][2];
    }
    const Xyz xyz{x, y, z};
    // Catches NaN or infinite curve values and sums that overflow.
    if (!finite(xyz)) return std::nullopt;
    return xyz;
}

std::optional<Lab> xyzToLab(const Xyz& white, const Xyz& xyz)
{
    // A positive white keeps the ratios below free of division by zero or sign flips.
    if (!(white.X > 0.0 && white.Y > 0.0 && white.Z > 0.0) || !finite(white) || !finite(xyz))
        return std::nullopt;
    const double fx = labF(xyz.X / white.X);
    const double fy = labF(xyz.Y / white.Y);
    const double fz = labF(xyz.Z / white.Z);
    const Lab lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
    // Ratios against a tiny white can still overflow to infinity.
    if (!std::isfinite(lab.L) || !std::isfinite(lab.a) || !std::isfinite(lab.b)) return std::nullopt;
    return lab;
}

std::optional<Lab> spectrumToLab(Curve curve, int illumObs)
{
    const auto xyz = spectrumToXyz(curve, illumObs);
    if (!xyz) return std::nullopt;
    // Uses the same code's white, so the perfect white gives L* = 100 and a* = b* = 0.
    return xyzToLab(kWeights[illumObs].white, *xyz);
}

Lch labToLch(const Lab& lab)
{
    const double c = std::hypot(lab.a, lab.b);
    double h = 0.0;
    // A neutral colour keeps hue 0 instead of atan2's signed-zero results.
    if (c > 0.0) {
        h = std::atan2(lab.b, lab.a) * (180.0 / 3.14159265358979323846);
        // atan2 yields (-180, 180] degrees. For example, a = 0 and b = -1 give -90, which becomes
        // 270.
        if (h < 0.0) h += 360.0;
        if (h >= 360.0) h -= 360.0; // -0.0 and rounding at the seam
    }
    return {lab.L, c, h};
}

std::optional<Lch> spectrumToLch(Curve curve, int illumObs)
{
    const auto lab = spectrumToLab(curve, illumObs);
    if (!lab) return std::nullopt;
    const Lch lch = labToLch(*lab);
    if (!std::isfinite(lch.C)) return std::nullopt; // hypot of two huge finite values
    return lch;
}

bool isChromatic(Curve curve, int illumObs)
{
    const auto lch = spectrumToLch(curve, illumObs);
    // A colour that cannot be computed counts as not chromatic, and the threshold itself is not
    // chromatic.
    return lch && lch->C > kChromaticThreshold;
}

std::optional<std::uint32_t> spectrumToDisplayColor(Curve curve, int illumObs)
{
    const auto xyz = spectrumToXyz(curve, illumObs);
    if (!xyz) return std::nullopt;
    // The matrix expects Y = 1 scaling, hence the division by 100.
    const auto rgb = apply(kWeights[illumObs].toLinearSrgb, xyz->X / 100.0, xyz->Y / 100.0, xyz->Z / 100.0);
    // Shifts bind tighter than |, so red lands in bits 0-7, green in 8-15 and blue in 16-23. Pure
    // red packs as 0x000000FF.
    return encodeChannel(rgb[0]) | encodeChannel(rgb[1]) << 8 | encodeChannel(rgb[2]) << 16;
}

} // namespace platform::colorscience
