#pragma once
// One region of a scan: the gap-free row that recognition matches against
// the colour bar. A region is a measured patch (state 1) with its curve
// scaled by the colour correction, or an empty filler (state 0) standing in
// a gap. Regions lie in order of increasing begin, each beginning where the
// one before ends; the first may begin after 0.

#include "colour/ScanPatch.h"

class CCbrRegion : public CScanPatch {
public:
    bool IsMeasured() const { return m_state == 1; }

    int assignedInk = -1; // index into the context's ink table, -1 none
    bool taken = false;   // given to a patch of the repeat being mapped
    int chromatic = 0;    // the colour library's chromatic test; 0 for a filler
    double L = 0.0;       // CIE lightness of the corrected curve; 0 for a filler
    double C = 0.0;       // chroma C*ab
    double h = 0.0;       // hue angle, degrees
};
