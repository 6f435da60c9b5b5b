#pragma once
// Spectra the colour-science tests build their cases from.

#include "platform/colorscience/Spectrum.h"

namespace testspectra {

// The same reflectance (per cent) at every wavelength.
inline platform::colorscience::Spectrum flat(double value)
{
    platform::colorscience::Spectrum s;
    s.fill(value);
    return s;
}

} // namespace testspectra
