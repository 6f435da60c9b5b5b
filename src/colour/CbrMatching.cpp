/*
 * Judges scanned regions against colour-bar patches. A Matcher is built once per context. It
 * copies the process-wide parameters, so later changes to that set do not reach it, and it derives
 * the paper reference from the context's paper curve in both L*C*h and L*a*b*. model() condenses a
 * patch into a PatchModel, which matchScore and patchColourTest read together with the per-region
 * paper test that the caller gets from isPaperRegion. regionLookup and sliverFreeOverlap map patch
 * positions onto the context's region list, which is held by reference, so it must outlive the
 * matcher and stay ordered by begin.
 */
#include "CbrMatching.h"

#include "colour/CBRContext.h"
#include "colour/PatchDef.h"
#include "colour/RecognitionLog.h"

#include <algorithm>
#include <cmath>

namespace cbr {

// Joins the library's L*C*h with its separate chromatic test; a curve the library cannot convert
// gives L, C and h of zero.
Colour colourOf(const CReflectances& curve, int illumObs)
{
    const Lch lch = lchOf(curve, illumObs);
    return {lch.L, lch.C, lch.h, isChromatic(curve, illumObs)};
}

double patchWeight(const CPatchDef& patch)
{
    switch (patch.GetPatchType()) {
    case kPatchSolid:
        return 1.0;
    case kPatchTint: {
        const int p = patch.GetScreenPercentage();
        // Bands by the integer screen percentage: 24 gives 0.1, 50 and 74 give 0.4, and 75 gives
        // 0.6.
        if (p < 25) return 0.1;
        if (p < 50) return 0.25;
        if (p < 75) return 0.4;
        return 0.6;
    }
    case kPatchOverprint:
        return 0.6;
    case kPatchPaper:
        return 0.5;
    // Grey balance, spot and every other type weigh 0, which makes matchScore return 0 for them.
    default:
        return 0.0;
    }
}

// Writes only the first n entries of inks, where n is the returned count; callers must stop
// reading at that count.
int printedInks(const CPatchDef& patch, int inks[3])
{
    switch (patch.GetPatchType()) {
    case kPatchSolid:
    case kPatchTint:
        inks[0] = patch.GetInk();
        return 1;
    case kPatchOverprint:
        inks[0] = patch.GetInk();
        inks[1] = patch.GetInk2();
        return 2;
    case kPatchGrayBalance:
    case kPatchGrayBalanceTint:
        inks[0] = patch.GetInk();
        inks[1] = patch.GetInk2();
        inks[2] = patch.GetInk3();
        return 3;
    default:
        return 0;
    }
}

// The paper reference is dereferenced without a check, so the context must have one.
Matcher::Matcher(const CCBRContext& context)
    : m_context(context), m_regions(context.GetRegions()), m_params(GetCbrParameters()),
      m_illumObs(context.GetIllumObs()), m_log(RecognitionLogEnabled())
{
    m_paper = colourOf(*context.GetPaperReference(), m_illumObs);
    m_paperLab = labOf(*context.GetPaperReference(), m_illumObs);
}

PatchModel Matcher::model(const CPatchDef& patch) const
{
    PatchModel m;
    m.patch = &patch;
    m.type = patch.GetPatchType();
    m.ink = patch.GetInk();
    m.weight = patchWeight(patch);

    int inks[3];
    const int n = printedInks(patch, inks);
    // Types that print no ink: Spot, Not Used and Unknown count as using inks, so they are never
    // paper-like; Paper and the rest do not.
    if (n == 0) {
        m.inksUsed = m.type == kPatchSpot || m.type == kPatchNotUsed || m.type == kPatchUnknown;
    } else {
        // One used ink is enough, so an overprint with a single used ink is still not paper-like.
        for (int i = 0; i < n; ++i) m.inksUsed = m.inksUsed || m_context.IsInkUsed(inks[i]);
    }
    m.paperLike = m.type == kPatchPaper || !m.inksUsed;

    // Only Solid, Tint and Overprint get an expected colour; for the others, expected stays zero
    // and expectedValid stays false.
    if (m.type == kPatchSolid || m.type == kPatchTint) {
        m.percent = m.type == kPatchSolid ? 100.0 : patch.GetScreenPercentage();
        // When the ink is missing from the table, inkColour stays zero and achromatic.
        if (const CCbrInk* ink = m_context.GetInk(m.ink)) m.inkColour = {ink->L, ink->C, ink->h, ink->chromatic != 0};
        m.expected = expectedTint(m.ink, m.percent);
        m.expectedValid = true;
    } else if (m.type == kPatchOverprint) {
        m.expected = expectedOverprint(patch.GetInk(), patch.GetInk2());
        m.expectedValid = true;
    }
    return m;
}

bool Matcher::isPaper(const Colour& colour) const
{
    const Lab lab = labFromLch({colour.L, colour.C, colour.h});
    // Rebuilds L*a*b* from the stored L*C*h, not from a curve. The test is strict, so a difference
    // exactly equal to PaperDE is not paper.
    return deltaE(lab, m_paperLab) < m_params.paperDE;
}

bool Matcher::isPaperRegion(const CCbrRegion& region) const
{
    return isPaper({region.L, region.C, region.h, region.chromatic != 0});
}

Colour Matcher::expectedTint(int ink, double percent) const
{
    const CCbrInk* entry = m_context.GetInk(ink);
    // A missing ink, an ink id of 0, and a zero, negative or NaN percentage all give the paper
    // colour.
    if (!entry || entry->id == 0 || !(percent > 0.0)) return m_paper;
    const Colour own{entry->L, entry->C, entry->h, entry->chromatic != 0};
    if (percent > 99.0) return own;
    const double p = percent / 100.0;
    // Only lightness is blended towards paper; chroma and hue keep the full ink values. For ink L
    // 50, paper L 95 and 40 per cent: 0.4*50 + 0.6*95 = 77.
    return {p * entry->L + (1.0 - p) * m_paper.L, entry->C, entry->h, own.chromatic};
}

Colour Matcher::expectedOverprint(int ink1, int ink2) const
{
    const bool used1 = m_context.IsInkUsed(ink1);
    const bool used2 = m_context.IsInkUsed(ink2);
    if (used1 && used2) {
        const CReflectances mix = overprint(m_context.GetInk(ink1)->reflectances, m_context.GetInk(ink2)->reflectances);
        return colourOf(mix, m_illumObs);
    }
    // With only one ink used, the overprint reads as that ink alone; with neither used, it reads
    // as paper.
    if (used1) return colourOf(m_context.GetInk(ink1)->reflectances, m_illumObs);
    if (used2) return colourOf(m_context.GetInk(ink2)->reflectances, m_illumObs);
    return m_paper;
}

bool Matcher::chromaClose(double expectedC, double sampleC) const
{
    // Strict: a chroma gap exactly equal to AchromaCheck fails.
    return std::fabs(expectedC - sampleC) < m_params.achromaCheck;
}

bool Matcher::matchesPaperReference(const CCbrRegion& region, bool regionIsPaper) const
{
    const bool regionChromatic = region.chromatic != 0;
    const double dL = std::fabs(region.L - m_paper.L);
    // The case depends on the chromatic tests. Both achromatic compare lightness only, a mixed
    // pair compares chroma and lightness, and both chromatic compare hue and also need the
    // caller's paper test.
    if (!m_paper.chromatic && !regionChromatic) return dL < m_params.lTolerance;
    if (m_paper.chromatic != regionChromatic) return chromaClose(m_paper.C, region.C) && dL < m_params.lTolerance;
    return hueDifference(region.h, m_paper.h) < m_params.hTolerance && regionIsPaper;
}

double Matcher::matchScore(const CCbrRegion& region, bool regionIsPaper, const PatchModel& patch) const
{
    // Unmeasured fillers and zero-weight patch types score nothing.
    if (!region.IsMeasured() || patch.weight == 0.0) return 0.0;
    // Paper-like patches score a fixed 0.5 instead of their own weight.
    if (patch.paperLike) return matchesPaperReference(region, regionIsPaper) ? 0.5 : 0.0;
    // A region that passed the paper test can never match an inked patch.
    if (regionIsPaper) return 0.0;

    const bool regionChromatic = region.chromatic != 0;
    switch (patch.type) {
    case kPatchSolid:
        // Solids are judged by the ink already assigned to the region, not by its colour.
        return region.assignedInk == patch.ink ? patch.weight : 0.0;
    case kPatchTint: {
        const Colour& e = patch.expected;
        const double dL = std::fabs(e.L - region.L);
        bool match;
        // When both are chromatic, only hue is compared and lightness is ignored.
        if (e.chromatic && regionChromatic)
            match = hueDifference(e.h, region.h) < m_params.hTolerance;
        else if (e.chromatic != regionChromatic)
            match = chromaClose(e.C, region.C) && dL < m_params.lTolerance;
        else
            match = dL < m_params.lTolerance;
        return match ? patch.weight : 0.0;
    }
    case kPatchOverprint:
        // Only chromatic expected colours and chromatic regions can match, with hue inside the
        // wider overprint tolerance; an achromatic overprint never scores.
        return patch.expected.chromatic && regionChromatic &&
                       hueDifference(patch.expected.h, region.h) < m_params.overprintHueTolerance
                   ? patch.weight
                   : 0.0;
    default:
        return 0.0;
    }
}

bool Matcher::patchColourTest(const PatchModel& patch, const CReflectances& curve, bool ownColourMode) const
{
    const Colour c = colourOf(curve, m_illumObs);
    // A paper-looking curve passes only for the patch types that may show paper.
    if (isPaper(c)) return patch.type == kPatchPaper || patch.type == kPatchNotUsed || patch.type == kPatchUnknown;

    const CCbrParameters& p = m_params;
    if (ownColourMode) {
        const Colour own = colourOf(*patch.patch->GetColor()->GetReflectances(), m_illumObs);
        const double dL = std::fabs(own.L - c.L);
        // Own-colour mode uses the same three-way split as matching, but with inclusive bounds and
        // the sanity-check tolerances.
        if (own.chromatic && c.chromatic) return hueDifference(own.h, c.h) <= p.sanityCheckHueTolerance;
        if (!own.chromatic && !c.chromatic) return dL <= p.sanityCheckLTolerance;
        return std::fabs(own.C - c.C) <= p.achromaCheck && dL <= p.sanityCheckLTolerance;
    }

    // Paper-like patches go to the Paper case, so a curve that is not paper fails them.
    const int type = patch.paperLike ? kPatchPaper : patch.type;
    switch (type) {
    case kPatchSolid:
    case kPatchTint: {
        const Colour& ink = patch.inkColour;
        // Hue is compared with the ink's own hue, not with the tint's.
        if (ink.chromatic && c.chromatic) return hueDifference(ink.h, c.h) <= p.sanityCheckHueTolerance;
        const Colour& e = patch.expected;
        const double dL = std::fabs(e.L - c.L);
        if (!ink.chromatic && !c.chromatic) return dL <= p.sanityCheckLTolerance;
        // The mixed case bounds lightness by LTolerance rather than by SanityCheckLTolerance.
        return std::fabs(e.C - c.C) <= p.achromaCheck && dL <= p.lTolerance;
    }
    case kPatchOverprint: {
        const Colour& e = patch.expected;
        const double dL = std::fabs(e.L - c.L);
        if (e.chromatic && c.chromatic) return hueDifference(e.h, c.h) <= p.overprintHueTolerance;
        if (!e.chromatic && !c.chromatic) return dL <= p.overprintLTolerance;
        return std::fabs(e.C - c.C) <= p.achromaCheck && dL <= p.overprintLTolerance;
    }
    case kPatchPaper:
        return false; // a paper curve was settled above
    default:
        return true;  // grey balance, spot, not used, unknown
    }
}

int Matcher::regionLookup(double position) const
{
    // An empty region list and negative or NaN positions give -1.
    if (m_regions.empty() || !(position >= 0.0)) return -1;
    const CCbrRegion& last = m_regions.back();
    // Allows half the last region's width past its end; a last region 100..110 accepts positions
    // up to 115.
    if (position > last.GetEnd() + last.GetWidth() / 2.0) return -1;
    // Regions lie in order of begin: the last one beginning at or before the position.
    const auto it = std::upper_bound(m_regions.begin(), m_regions.end(), position,
                                     [](double pos, const CCbrRegion& r) { return pos < r.GetBegin(); });
    if (it == m_regions.begin()) return 0; // before the first region: the nearest one
    // upper_bound finds the first region beginning after the position, and the one before it holds
    // the position. Because regions are gap-free, that is either the holding region or, past the
    // last end, the last region.
    return static_cast<int>(it - m_regions.begin()) - 1;
}

void Matcher::sliverFreeOverlap(double start, double width, std::vector<int>& run) const
{
    run.clear();
    // A zero, negative or NaN width gives an empty run and keeps the division below finite.
    if (!(width > 0.0)) return;
    const int first = regionLookup(start);
    if (first < 0) return;
    const double end = start + width;
    bool found = false;
    for (int i = first; i < static_cast<int>(m_regions.size()); ++i) {
        const CCbrRegion& r = m_regions[static_cast<std::size_t>(i)];
        // From here on every region lies beyond the patch: all slivers.
        if (r.GetBegin() > end) break;
        const double commonStart = std::max(start, r.GetBegin());
        const double commonEnd = std::min(end, r.GetEnd());
        const double shared = commonEnd - commonStart;
        // The share of the patch width this region covers: width 10 with an overlap of 0.2 gives
        // 0.02, which is a sliver under the default 0.03. A negative overlap gives a negative
        // share and so also counts as a sliver.
        const double fraction = shared / width;
        if (m_log)
            OpenRecognitionLog("\nrgn:%d, CommonStart=(%6.2lf), CommonEnd=(%6.2lf), SharedArea=(%6.2lf), "
                               "PercentShared=(%6.2lf)\n",
                               i, commonStart, commonEnd, shared, fraction);
        // Slivers before the first real overlap are skipped; a sliver after it ends the run, so
        // the run stays consecutive.
        if (fraction < m_params.sliverPercent) {
            if (!found) {
                if (m_log) OpenRecognitionLog("  Pre-sliver being skipped (%d = %6.2lf)\n", i, fraction);
                continue;
            }
            if (m_log) OpenRecognitionLog("  Post-sliver stopping loop(%d = %6.2lf)\n", i, fraction);
            break;
        }
        found = true;
        run.push_back(i);
        // A region reaching the patch end covers the rest, so later regions could add only
        // slivers.
        if (r.GetEnd() >= end) break;
    }
}

} // namespace cbr
