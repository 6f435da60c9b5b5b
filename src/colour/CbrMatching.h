#pragma once
// The colour and position tests colour-bar recognition judges regions with:
// patch weights, the paper test, expected colours of tints and overprints,
// the match score of a region against a repeat patch, the patch-colour test,
// the region lookup and the sliver-free overlap.
//
// Hue differences are folded to at most 180 degrees. Where an achromatic and
// a chromatic colour meet, their chroma must lie within "AchromaCheck" of
// each other in either direction: a signed difference would let every
// strongly chromatic region pass for an achromatic one (a yellow solid for
// paper, a blue for black) whenever the lightness happened to agree.

#include "colour/CbrColour.h"
#include "colour/CbrParameters.h"

#include <vector>

class CCBRContext;
class CCbrRegion;
class CPatchDef;
class CReflectances;

namespace cbr {

struct Colour {
    double L = 0.0;
    double C = 0.0;
    double h = 0.0;
    bool chromatic = false;
};

Colour colourOf(const CReflectances& curve, int illumObs);

// Recognition weight of a patch: Solid 1.0; Tint 0.1 up to 24 per cent, 0.25
// from 25, 0.4 from 50, 0.6 from 75; Overprint 0.6; Paper 0.5; others 0.
double patchWeight(const CPatchDef& patch);

// The inks a patch prints (Solid and Tint one, Overprint two, the grey
// balance types three; none for the others); returns their number.
int printedInks(const CPatchDef& patch, int inks[3]);

// What matching needs of one patch, worked out once.
struct PatchModel {
    const CPatchDef* patch = nullptr;
    int type = 7;
    int ink = -1;              // first ink
    double percent = 0.0;      // Tint: screen percentage; Solid 100
    double weight = 0.0;
    bool paperLike = false;    // a Paper patch, or one none of whose inks is used in the job
    bool inksUsed = false;     // some ink of it is used (Spot, Not Used and Unknown always)
    Colour inkColour;          // Solid and Tint: the ink's own colour
    Colour expected;           // Solid, Tint: the tint at its percentage; Overprint: the overprint
    bool expectedValid = false;
};

class Matcher {
public:
    explicit Matcher(const CCBRContext& context);

    const CCbrParameters& params() const { return m_params; }
    const Colour& paperReference() const { return m_paper; }
    const Lab& paperReferenceLab() const { return m_paperLab; }
    int illumObs() const { return m_illumObs; }

    PatchModel model(const CPatchDef& patch) const;

    // Colour difference from the paper reference below "PaperDE".
    bool isPaper(const Colour& colour) const;
    bool isPaperRegion(const CCbrRegion& region) const;

    Colour expectedTint(int ink, double percent) const;
    Colour expectedOverprint(int ink1, int ink2) const;

    // `regionIsPaper`: the region's paper test, worked out once by the caller.
    double matchScore(const CCbrRegion& region, bool regionIsPaper, const PatchModel& patch) const;

    // The patch-colour test of a patch against a measured curve; in the
    // own-stored-colour mode against the patch's own colour value.
    bool patchColourTest(const PatchModel& patch, const CReflectances& curve, bool ownColourMode) const;

    // The region holding `position`; -1 below 0 or beyond the last region's
    // end plus half its width; the nearest region where none holds it.
    int regionLookup(double position) const;

    // The consecutive regions an expected patch [start, start + width]
    // covers, slivers at either side left out (empty when none).
    void sliverFreeOverlap(double start, double width, std::vector<int>& run) const;

private:
    bool matchesPaperReference(const CCbrRegion& region, bool regionIsPaper) const;
    bool chromaClose(double expectedC, double sampleC) const;

    const CCBRContext& m_context;
    const std::vector<CCbrRegion>& m_regions;
    CCbrParameters m_params;
    int m_illumObs;
    Colour m_paper;   // the paper reference
    Lab m_paperLab;
    bool m_log;
};

} // namespace cbr
