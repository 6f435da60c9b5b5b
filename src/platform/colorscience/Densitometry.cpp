// Reflection density (ISO 5-3):
//   D = -log10( sum R_i W_i / sum P_i W_i ),  W the status spectral product, P paper or 100
// Status 5: D_k = -log10(R_k / P_k) at the single wavelength 400 + 10 k nm.

#include "platform/colorscience/Densitometry.h"

#include "platform/colorscience/IsoDensityData.h"
#include "platform/colorscience/Limits.h"

#include <algorithm>
#include <cmath>

namespace platform::colorscience {

namespace {

constexpr int kMaxFilterCodes = 10; // filter codes of the statuses other than 5
constexpr int kSpectralFilterCount = kSpectrumLength; // "v", "410" .. "700"

enum Channel { kRed, kGreen, kBlue, kVisual };

struct FilterDef {
    bool valid = false; // false: the status does not have this filter
    Channel channel{};
    int isoStatus = -1; // whose products; unused for the visual channel
};

// The ISO status whose products a status uses for filters 1 to 3.
constexpr int isoStatusOf(int status)
{
    switch (status) {
    case kStatusA: return data::kIsoA;
    case kStatusM: return data::kIsoM;
    case kStatusE: return data::kIsoE;
    case kStatusT: return data::kIsoT;
    case kStatusENarrow: return data::kIsoE;
    case kStatusTNarrow: return data::kIsoT;
    default: return -1;
    }
}

constexpr FilterDef filterDef(int status, int filter)
{
    if (status < 0 || status >= kStatusCount || status == kStatusSpectral || filter < 0) return {};
    if (filter == kFilterVisual || (status == kStatusVisual && filter <= kFilterBlue)) return {true, kVisual};
    if (filter <= kFilterBlue) return {true, Channel(filter - kFilterRed), isoStatusOf(status)};
    // The narrow-band filters: 4 to 6 of status 6, 7 to 9 of status 7.
    const int first = status == kStatusENarrow ? 4 : status == kStatusTNarrow ? 7 : -1;
    if (first < 0 || filter < first || filter > first + 2) return {};
    return {true, Channel(filter - first), data::kIsoA};
}

using Weights = std::array<double, kSpectrumLength>;

// One ISO 5-3 column on the measured wavelengths, tails folded to the end points,
// normalised to a sum of 1.
constexpr Weights isoWeights(int column)
{
    Weights w{};
    for (int s = 0; s < data::kIsoSamples; ++s) {
        const int nm = data::kIsoFirst + s * data::kIsoStep;
        const int i = std::clamp((nm - kFirstWavelength) / kWavelengthStep, 0, kSpectrumLength - 1);
        w[i] += data::kIsoProducts[s][column];
    }
    double sum = 0.0;
    for (double v : w) sum += v;
    for (double& v : w) v /= sum;
    return w;
}

constexpr Weights channelWeights(const FilterDef& def)
{
    return def.channel == kVisual ? isoWeights(data::kIsoVisualColumn)
                                  : isoWeights(data::isoColumn(data::IsoStatus(def.isoStatus), def.channel));
}

using FilterTable = std::array<std::array<Weights, kMaxFilterCodes>, kStatusCount>;

constexpr FilterTable buildFilterTable()
{
    FilterTable table{};
    for (int status = 0; status < kStatusCount; ++status)
        for (int filter = 0; filter < kMaxFilterCodes; ++filter) {
            const FilterDef def = filterDef(status, filter);
            if (def.valid) table[status][filter] = channelWeights(def);
        }
    return table;
}

constexpr FilterTable kFilterWeights = buildFilterTable();
constexpr Weights kVisualWeights = isoWeights(data::kIsoVisualColumn);

constexpr const char* kFilterNames[kMaxFilterCodes] = {"V", "C", "M", "Y", "Cn", "Mn", "Yn", "Cn", "Mn", "Yn"};
constexpr const char* kStatusNames[kStatusCount] = {"Status A", "Status M", "Status E",      "Status T",
                                                    "Visual",   "Spectral", "Status E+NB", "Status T+NB"};

// -log10 of a reflectance factor relative to the paper's (1 without paper), each factor
// limited below at kMinReflectanceFactor; nullopt when a factor is not finite.
std::optional<double> densityOfFactors(double sample, const double* paper)
{
    if (!std::isfinite(sample)) return std::nullopt;
    sample = std::max(sample, kMinReflectanceFactor);
    if (paper == nullptr) return -std::log10(sample);
    if (!std::isfinite(*paper)) return std::nullopt;
    const double white = std::max(*paper, kMinReflectanceFactor);
    const double ratio = sample / white; // one logarithm instead of two
    if (std::isfinite(ratio) && ratio > 0.0) return -std::log10(ratio);
    return std::log10(white) - std::log10(sample);
}

double weightedFactor(const double* curve, const double* w)
{
    double sum = 0.0;
    for (int i = 0; i < kSpectrumLength; ++i) sum += curve[i] * w[i];
    return sum / 100.0;
}

std::optional<double> weightedDensity(Curve curve, Curve paper, const double* w)
{
    if (paper == nullptr) return densityOfFactors(weightedFactor(curve, w), nullptr);
    const double white = weightedFactor(paper, w);
    return densityOfFactors(weightedFactor(curve, w), &white);
}

// Density at measured wavelength i (status 5).
std::optional<double> wavelengthDensity(Curve curve, Curve paper, int i)
{
    if (paper == nullptr) return densityOfFactors(curve[i] / 100.0, nullptr);
    const double white = paper[i] / 100.0;
    return densityOfFactors(curve[i] / 100.0, &white);
}

std::optional<double> spectralDensity(Curve curve, Curve paper, int filter)
{
    if (filter == kFilterVisual) return weightedDensity(curve, paper, kVisualWeights.data());
    return wavelengthDensity(curve, paper, filter);
}

// Highest single-wavelength density in [first, last] (indexes).
std::optional<double> bandMaximum(Curve curve, Curve paper, int first, int last)
{
    std::optional<double> best;
    for (int i = first; i <= last; ++i) {
        const auto d = wavelengthDensity(curve, paper, i);
        if (!d) return std::nullopt;
        if (!best || *d > *best) best = d;
    }
    return best;
}

// A polarisation set normalised to a sum of 1; false when it is absent.
bool normalisedSet(const double* set, Weights& out)
{
    if (set == nullptr) return false;
    double sum = 0.0;
    for (int i = 0; i < kSpectrumLength; ++i) sum += set[i];
    if (!(sum > 0.0) || !std::isfinite(sum)) return false;
    for (int i = 0; i < kSpectrumLength; ++i) out[i] = set[i] / sum;
    return true;
}

// The set that stands in for a filter's product, or null when the status product stays:
// R, G, B1 for the red, green and blue filters, B2 for blue under the status E statuses.
const double* polarizationSet(int status, int filter, const FilterSets& sets)
{
    switch (filter) {
    case kFilterRed: return sets[0];
    case kFilterGreen: return sets[1];
    case kFilterBlue: return isoStatusOf(status) == data::kIsoE ? sets[3] : sets[2];
    default: return nullptr;
    }
}

std::optional<double> filterDensity(Curve curve, Curve paper, const FilterSets* sets, int status, int filter)
{
    if (curve == nullptr || !isValidFilter(status, filter)) return std::nullopt;
    if (status == kStatusSpectral) return spectralDensity(curve, paper, filter);
    Weights set{};
    if (sets != nullptr && status != kStatusVisual && normalisedSet(polarizationSet(status, filter, *sets), set))
        return weightedDensity(curve, paper, set.data());
    return weightedDensity(curve, paper, kFilterWeights[status][filter].data());
}

std::optional<Densities> fourFilterDensities(Curve curve, Curve paper, const FilterSets* sets, int status)
{
    if (curve == nullptr || status < 0 || status >= kStatusCount) return std::nullopt;
    std::optional<double> d[4];
    if (status == kStatusSpectral) {
        d[0] = spectralDensity(curve, paper, kFilterVisual);
        d[1] = bandMaximum(curve, paper, 20, 30); // 600-700 nm
        d[2] = bandMaximum(curve, paper, 10, 19); // 500-590 nm
        d[3] = bandMaximum(curve, paper, 0, 9);   // 400-490 nm
    } else {
        for (int f = 0; f < 4; ++f) d[f] = filterDensity(curve, paper, sets, status, f);
    }
    for (const auto& v : d)
        if (!v) return std::nullopt;
    return Densities{*d[0], *d[1], *d[2], *d[3]};
}

} // namespace

int statusCount() { return kStatusCount; }

std::string statusName(int status)
{
    return status >= 0 && status < kStatusCount ? kStatusNames[status] : "";
}

int filterCount(int status)
{
    switch (status) {
    case kStatusA: case kStatusM: case kStatusE: case kStatusT: case kStatusVisual: return 4;
    case kStatusSpectral: return kSpectralFilterCount;
    case kStatusENarrow: return 7;
    case kStatusTNarrow: return 10;
    default: return 0;
    }
}

bool isValidFilter(int status, int filter)
{
    if (status == kStatusSpectral) return filter >= 0 && filter < kSpectralFilterCount;
    return filterDef(status, filter).valid;
}

std::string filterName(int filter)
{
    return filter >= 0 && filter < kMaxFilterCodes ? kFilterNames[filter] : "";
}

std::string densityFilterName(int status, int filter)
{
    if (!isValidFilter(status, filter)) return "";
    if (status == kStatusSpectral)
        return filter == kFilterVisual ? "v" : std::to_string(kFirstWavelength + filter * kWavelengthStep);
    return kFilterNames[filter];
}

std::optional<int> chooseFilter(Curve curve, int status, Curve paper)
{
    if (curve == nullptr || status < 0 || status >= kStatusCount) return std::nullopt;
    if (status == kStatusVisual) return kFilterVisual;
    std::optional<int> best;
    double bestDensity = 0.0;
    for (int filter = 1; filter < filterCount(status); ++filter) {
        if (!isValidFilter(status, filter)) continue;
        const auto d = filterDensity(curve, paper, nullptr, status, filter);
        if (!d) return std::nullopt;
        if (!best || *d > bestDensity) {
            best = filter;
            bestDensity = *d;
        }
    }
    return best;
}

std::optional<double> density(Curve curve, Curve paper, int status, int filter)
{
    return filterDensity(curve, paper, nullptr, status, filter);
}

std::optional<double> densityPolarized(Pair sample, Pair paper, const FilterSets* sets, int status, int filter)
{
    return filterDensity(sample.curve, paper.curve, sets, status, filter);
}

std::optional<Densities> fourDensities(Curve curve, Curve paper, int status)
{
    return fourFilterDensities(curve, paper, nullptr, status);
}

std::optional<Densities> fourDensitiesPolarized(Pair sample, Pair paper, const FilterSets* sets, int status)
{
    return fourFilterDensities(sample.curve, paper.curve, sets, status);
}

} // namespace platform::colorscience
