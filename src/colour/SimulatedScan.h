#pragma once
// The colour side of the simulated scanning instrument: a simulator job made
// from a colour-bar definition and the job's ink, spot-colour and paper
// spectra (the device layer knows nothing of colour bars).
//
// Patch types print as:
//   Solid                 its ink at 100 %
//   Tint                  its ink at the screen percentage
//   Overprint             both inks at 100 %
//   Gray Balance          all three inks at 100 % (the spectral mix of the colour model)
//   Gray Balance Tint     all three inks at the screen percentage
//   Spot                  its spot colour at 100 %
//   Paper, Not Used, Unknown   bare paper
// Ink numbers outside the lists print nothing.

#include "colour/ColorBarDef.h"
#include "colour/Reflectances.h"
#include "platform/devices/ScanSimulator.h"

#include <vector>

namespace cbr {

struct SimulatedBar {
    devices::SimulatedJob job;
    std::vector<int> definition; // per simulated patch: its index in the repeat definition
};

// The repeat definition laid `repeats` times across the sheet. Spectra in per
// cent, as CReflectances hold them; spot colours follow the inks in the job.
SimulatedBar MakeSimulatedBar(const CColorBarDef& repeat, int repeats, const std::vector<CReflectances>& inks,
                              const CReflectances& paper, const std::vector<CReflectances>& spotColors = {});

} // namespace cbr
