#pragma once
// The colour-science library: colorimetry, densitometry, colour differences and the
// print quantities, as plain value types and free functions in platform::colorscience.
//
// Which function is which operation of the library's interface (arguments in the
// operation's order; results are returned, failure as an empty optional):
//
//   XYZ                                 spectrumToXyz(curve, illum)
//   L*a*b*                              spectrumToLab(curve, illum)
//   L*C*h                               spectrumToLch(curve, illum)
//   chromatic test                      isChromatic(curve, illum)
//   display colour                      spectrumToDisplayColor(curve, illum)
//   filter choice                       chooseFilter(curve, status, paper)
//   density                             density(curve, paper, status, filter)
//     polarised                         densityPolarized(pair, paper pair, sets, status, filter)
//   four densities                      fourDensities(curve, paper, status)
//     polarised                         fourDensitiesPolarized(pair, paper pair, sets, status)
//   dot gain                            dotGain(solid, tint, paper, status, filter, 1.0, nominal tint)
//     polarised                         dotGainPolarized(solid, tint, paper, sets, status, filter, 1.0, nominal)
//   print contrast                      printContrast(solid, tint, paper, status, filter)
//     polarised                         printContrastPolarized(solid, tint, paper, sets, status, filter)
//   trap                                trap(second ink, first ink, overprint, paper, status, filter)
//     polarised                         trapPolarized(overprint, second ink, first ink, paper, sets, status, filter)
//   grayness and hue error              graynessHueError(curve, paper, status)
//     polarised                         graynessHueErrorPolarized(pair, paper pair, sets, status)
//   brightness                          brightness(curve)
//   tint density                        tintDensity(solid density, dot area, 1.0)
//   grey balance                        grayBalance(three densities)
//   weighted difference (DEcmc)         deltaECmc(L*a*b* 1, L*a*b* 2, lightness weight, chroma weight)
//   colour difference                   deltaE76(L*a*b* 1, L*a*b* 2)
//   overprint                           overprint(curve, curve)
//   filter name (status, filter)        densityFilterName(status, filter)
//   name of an illuminant/observer      illumObsName(illum)     (count: illumObsCount())
//   name of a status                    statusName(status)      (count: statusCount())
//   name of a filter                    filterName(filter)      (count: filterCount(status))
//
// Codes and their meaning: Colorimetry.h (illuminant/observer), Densitometry.h (status,
// filter); limits and defaults: Limits.h.

#include "platform/colorscience/ColorDifference.h"
#include "platform/colorscience/Colorimetry.h"
#include "platform/colorscience/Densitometry.h"
#include "platform/colorscience/Limits.h"
#include "platform/colorscience/PrintQuantities.h"
#include "platform/colorscience/Spectrum.h"
