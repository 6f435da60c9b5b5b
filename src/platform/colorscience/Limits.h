#pragma once
// Limits and defaults of the colour-science library, each with what it bounds and why.

namespace platform::colorscience {

// Default density status: status T, the wide-band response most press densitometers
// use. The application keeps its own [Options] Status (default 3 as well); this is the
// value a caller uses when it has none.
constexpr int kDefaultStatus = 3;

// Default illuminant/observer: D50/2°, the graphic-arts viewing condition (ISO 3664,
// ISO 13655). Same reasoning as the default status.
constexpr int kDefaultIllumObs = 4;

// Smallest filter reflectance factor a density is taken of. A curve that is zero or
// negative over a filter's band has no logarithm; it reads as this factor instead, so
// every density is at most 5.00, well above what ink on paper reaches (about 2.5) and
// what a 16-bit stored density (thousandths) can hold.
constexpr double kMinReflectanceFactor = 1e-5;
constexpr double kMaxDensity = 5.0; // -log10(kMinReflectanceFactor)

// Smallest solid density a ratio of densities is formed with (dot area, print contrast,
// trap, and the highest density of the hue error). Below it there is no ink film to
// speak of and the ratio is noise; the operation fails (or, for hue error and grayness,
// reports a neutral). A hundredth is ten times the stored resolution of a density.
constexpr double kMinSolidDensity = 0.01;

// C*ab above which a colour counts as chromatic. Unprinted paper (even with optical
// brighteners) and black ink stay below it; process-ink solids and their tints down to
// about a quarter lie well above.
constexpr double kChromaticThreshold = 10.0;

} // namespace platform::colorscience
