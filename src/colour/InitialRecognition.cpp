// Initial colour-bar recognition: the real sequence of patches across the
// sheet, built from repeats of the bar's repeat definition laid onto the
// regions of a scan.
//
//   CreateInkAssignments     which ink each region shows
//   CreateSortedRegionMap    regions by descending chroma (most telling first)
//   CreatePatchMap           a lock (given, searched or best guess), then the
//     AcquireLock              repeat laydown: phase 1 the lock repeat, phase 2
//     LayDown                  the repeats before it, phase 3 those after it,
//     ValidateMapping          each repeat's regions checked and marked used
//   BuildFinalBar            one patch per used region, checked against its colour
//   PostProcessStrippedBar   unknown paper becomes Paper, paper runs combine,
//                            the scan's paper is taken
//
// Positions: a repeat placed at p puts repeat patch k at p + (widths of the
// patches before k); locking patch j on region r centres patch j on r. In the
// reverse direction the reversed repeat is placed, and patch numbers still
// count in the repeat definition (reverse index n - 1 - k).

#include "colour/CBRContext.h"
#include "colour/CbrMatching.h"
#include "colour/RecognitionLog.h"
#include "platform/system/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

using cbr::OpenRecognitionLog;

namespace {

// One patch of a laid-down repeat and the region it was given.
struct MapEntry {
    // Set only when the chosen region is measured and its reflectances are not all zero;
    // BuildFinalBar tries to confirm a patch's colour only for such entries.
    bool colour = false;     // the region given to it was measured
    // A region narrower than the patch gives a negative difference and always matches.
    // LayDownPhase anchors the next repeat only on matching entries, and BuildFinalBar links a
    // patch to its region only for them.
    bool widthMatch = false; // that region is at most MaxGap wider than the patch
    // Stays -1 when no region was given. clear() then also resets patch and start, which
    // confidenceOf reads as the edge of the sheet.
    int region = -1;
    // Stays in definition order even in a reversed repeat: entry k of a reversed repeat holds
    // patch n - 1 - k.
    int patch = -1;          // index in the repeat definition
    double start = -1.0;     // expected, mm
    double width = -1.0;

    void clear() { *this = MapEntry{}; }
};

// Entries are kept in laydown order, so a reversed repeat lists the definition backward. Patches
// that would start before 0 get no entry, so a repeat may hold fewer than m_n entries.
struct Repeat {
    std::vector<MapEntry> entries;
    bool reversed = false;
    // Can be negative when the lock patch lies near the sheet's start. LayDownPhase steps from it
    // by one repeat length when no anchor region is found.
    double placement = 0.0; // where the repeat's first patch would begin
    bool mapped = false;    // at least one entry was given a region

    // Smallest region index among the entries, or -1 when no entry has a region; cleared entries
    // fail the region >= 0 test.
    int firstMappedRegion() const
    {
        int r = -1;
        for (const MapEntry& e : entries)
            if (e.region >= 0 && (r < 0 || e.region < r)) r = e.region;
        return r;
    }
    // Largest region index, or -1 when no entry has one, because cleared entries carry -1.
    int lastMappedRegion() const
    {
        int r = -1;
        for (const MapEntry& e : entries) r = std::max(r, e.region);
        return r;
    }
};

// Inputs and results of one AcquireLock call. low and high are inclusive region indices, and only
// regions between them are tried.
struct LockSearch {
    bool allowAbort = false;
    bool reversed = false; // direction tried first
    // The search stops at the first region whose best confidence reaches this value.
    double required = 0.0;
    int low = 0;
    int high = -1;
    // Set only by the top-level search in CreatePatchMap; re-acquisitions from LayDownPhase run
    // without a time limit.
    bool useDeadline = false;
    std::uint32_t deadline = 0; // tick count
    // results
    bool resultReversed = true;
    double confidence = 0.0;
    int patch = -1;
    int region = -1;
};

const char* yn(bool b)
{
    return b ? "Y" : "N";
}

} // namespace

// The working state of one initial recognition.
class CbrInitialRecognition {
public:
    explicit CbrInitialRecognition(CCBRContext& context);
    CColorBarDef* Run();

private:
    // Reads the context's abort flag, which Run clears at its start; the loops poll it to stop
    // early.
    bool aborted() const { return m_ctx.m_abort != 0; }

    void CreateSortedRegionMap();
    bool CreatePatchMap(std::vector<MapEntry>& map);
    bool AcquireLock(LockSearch& search);
    bool LayDown(bool reversed, int region, int patch, double required, int low, int high,
                 std::deque<Repeat>& result);
    // Phase 2 (`before`) or phase 3: repeats laid one after another from the
    // current first (last) repeat toward the bar's start (end), within regions
    // low .. high.
    void LayDownPhase(bool before, double required, int low, int high, std::deque<Repeat>& repeats);

    // Places the repeat so that definition patch `patch` is centred on `region`, then maps it.
    Repeat LayRepeat(bool reversed, int region, int patch);
    // Builds the entries of a repeat whose first patch begins at `placement`, then maps them to
    // regions.
    Repeat PlaceRepeat(bool reversed, double placement);
    // Gives each entry the free region it covers most; entries that cover none are cleared.
    void MapRepeat(Repeat& repeat);
    double Confidence(const Repeat& repeat) const;
    // Keeps the entries whose region is unused and lies within the bar, and marks those regions
    // used. It clears the rest and returns how many were kept.
    int ValidateMapping(Repeat& repeat);

    void BuildFinalBar(const std::vector<MapEntry>& map);
    void PostProcessStrippedBar();
    void UnknownPerRegion();
    void LogSummary();

    CCBRContext& m_ctx;
    // Built on the same context; supplies the parameters, patch models, match scores, overlaps and
    // region lookups used throughout.
    cbr::Matcher m_match;
    const CCbrParameters& m_params;
    const std::vector<CCbrRegion>& m_regions;
    // Read once at construction; guards the logging loops that format every entry.
    bool m_log;

    int m_n = 0;                      // patches in a repeat
    double m_length = 0.0;            // repeat length, mm
    std::vector<cbr::PatchModel> m_models; // per repeat patch
    std::vector<double> m_offset[2];  // [reversed]: where patch k of that order begins within the repeat
    std::vector<double> m_width[2];

    // Nonzero for a measured region the matcher judges to be paper. It is computed once so
    // Confidence does not repeat the paper test for every trial repeat.
    std::vector<char> m_paperRegion;  // paper test per region
    std::vector<int> m_sorted;        // regions by descending chroma
    std::vector<char> m_used;         // region-used flags
    std::vector<char> m_taken;        // taken marks of the repeat being mapped
    // Lets MapRepeat clear only the marks it set instead of sweeping every region.
    std::vector<int> m_takenList;     // which marks are set
    // Reused for each entry's overlap query.
    std::vector<int> m_run;           // scratch: sliver-free overlap
};

// Precomputes where each patch starts within the repeat, in both orders. With patch widths 2, 3
// and 5, order 0 gives offsets 0, 2, 5 and widths 2, 3, 5. Order 1 walks the definition backward,
// giving widths 5, 3, 2 and offsets 0, 5, 8. The used and taken flags are sized to the region
// count here and start clear, so each recognition needs a fresh object.
CbrInitialRecognition::CbrInitialRecognition(CCBRContext& context)
    : m_ctx(context), m_match(context), m_params(m_match.params()), m_regions(context.m_regions),
      m_log(cbr::RecognitionLogEnabled())
{
    const CColorBarDef& repeat = m_ctx.m_repeat;
    m_n = repeat.GetPatchCount();
    m_length = repeat.GetLength();
    for (int order = 0; order < 2; ++order) {
        m_offset[order].resize(static_cast<std::size_t>(m_n));
        m_width[order].resize(static_cast<std::size_t>(m_n));
        double sum = 0.0;
        for (int k = 0; k < m_n; ++k) {
            // Order 1 reads the definition starting from its last patch.
            const int index = order ? m_n - 1 - k : k;
            const double w = repeat.GetPatchArray()[static_cast<std::size_t>(index)]->GetWidth();
            m_offset[order][static_cast<std::size_t>(k)] = sum;
            m_width[order][static_cast<std::size_t>(k)] = w;
            sum += w;
        }
    }
    const std::size_t regions = m_regions.size();
    m_used.assign(regions, 0);
    m_taken.assign(regions, 0);
}

// Resets the context's result and state, assigns inks, builds the per-patch models and paper
// flags, and sorts the regions, then maps patches. Either path fills ctx.m_recognized, and the
// returned pointer refers to it, so the context owns the result.
CColorBarDef* CbrInitialRecognition::Run()
{
    CCBRContext& ctx = m_ctx;
    OpenRecognitionLog(nullptr); // a fresh log per initial recognition
    OpenRecognitionLog("\n\nRecognizeColorBar\n\n");
    ctx.DumpParameters();
    OpenRecognitionLog("\nRecognizeInitialColorBar begins - ");
    cbr::LogTimestamp();

    // Cleared first, so that even a failed run leaves only this run's patches and region indices.
    ctx.m_recognized.RemoveAllPatches();
    ctx.m_patchRegion.clear();
    ctx.m_abort = 0;
    ctx.m_foundLock = false;

    ctx.CreateInkAssignments(m_match);
    // The models need the inks' colours, worked out by the assignments.
    m_models.clear();
    m_models.reserve(static_cast<std::size_t>(m_n));
    for (const auto& patch : ctx.m_repeat.GetPatchArray()) m_models.push_back(m_match.model(*patch));
    m_paperRegion.resize(m_regions.size());
    for (std::size_t r = 0; r < m_regions.size(); ++r)
        m_paperRegion[r] = m_regions[r].IsMeasured() && m_match.isPaperRegion(m_regions[r]);
    CreateSortedRegionMap();

    std::vector<MapEntry> map;
    // On failure every region becomes one inactive unknown patch, and m_foundLock stays false.
    if (!CreatePatchMap(map)) {
        OpenRecognitionLog("\nRecognizeInitialColorBar\n");
        OpenRecognitionLog("Could not create patch map\n");
        OpenRecognitionLog("Returning one unknown patch for each region\n");
        UnknownPerRegion();
    } else {
        ctx.m_foundLock = true;
        BuildFinalBar(map);
        // Post-processing is skipped on abort, but the summary is still logged for whatever was
        // built.
        if (!aborted()) PostProcessStrippedBar();
        LogSummary();
    }
    OpenRecognitionLog("\nRecognizeInitialColorBar ends - ");
    cbr::LogTimestamp();
    return &ctx.m_recognized;
}

// Gives each measured, non-paper region the index of an ink whose colour it is near, or -1.
// Achromatic regions are compared only with achromatic inks, by lightness difference. Chromatic
// regions are compared only with chromatic inks, by hue difference. The per-region table is
// formatted only when the log is enabled.
void CCBRContext::CreateInkAssignments(const cbr::Matcher& matcher)
{
    const bool logging = cbr::RecognitionLogEnabled();
    const CCbrParameters& params = matcher.params();
    // The ink colours must be ready before they are compared below and before Run builds the patch
    // models from them.
    ComputeInkColours();
    OpenRecognitionLog("\nCreateInkAssignments\n");
    OpenRecognitionLog("\nInk Data\n");
    OpenRecognitionLog("C? -> Is it considered chromatic?\n");
    OpenRecognitionLog("U? -> Is it used in the job?\n");
    OpenRecognitionLog("Num L*     C*     h\u00b0     C? U? Name\n");
    OpenRecognitionLog("--- ------ ------ ------ -- -- ----\n");
    for (int i = 0; i < GetInkCount(); ++i) {
        const CCbrInk& ink = m_inks[static_cast<std::size_t>(i)];
        OpenRecognitionLog("%03i %6.2f %6.2f %6.2f %c  %c  %s\n", i, ink.L, ink.C, ink.h, ink.chromatic ? 'Y' : 'N',
                           ink.id != 0 ? 'Y' : 'N', ink.name.c_str());
    }
    OpenRecognitionLog("\nInk Assignments\n");
    OpenRecognitionLog("\nChromatic Tolerance:%6.2f\n", params.hTolerance);
    OpenRecognitionLog("\nAchromatic Tolerance:%6.2f\n", params.lTolerance);
    OpenRecognitionLog("C? -> Is it considered chromatic?\n");
    OpenRecognitionLog("Num L*     C*     h\u00b0     C? Diff   Start   Finish  Width  Ink\n");
    OpenRecognitionLog("--- ------ ------ ------ -- ------ ------- ------- ------ -------\n");

    // Candidates: inks 0-7 that the job uses and the bar prints.
    std::vector<int> candidates;
    // Only the first eight inks are considered, or fewer when the job has fewer, and an ink must
    // pass both tests.
    for (int i = 0; i < std::min(8, GetInkCount()); ++i)
        if (IsInkUsed(i) && m_repeat.UsesInk(i)) candidates.push_back(i);

    // Reset first, so that paper and unmeasured regions, and regions skipped after an abort, keep
    // -1.
    for (CCbrRegion& region : m_regions) region.assignedInk = -1;
    for (std::size_t r = 0; r < m_regions.size(); ++r) {
        if (m_abort) break;
        CCbrRegion& region = m_regions[r];
        const bool paper = region.IsMeasured() && matcher.isPaperRegion(region);
        // Both start at 100, so the logged difference is 100 when no candidate was compared.
        double chosenDiff = 100.0;
        double smallest = 100.0;
        if (region.IsMeasured() && !paper) {
            for (int c : candidates) {
                const CCbrInk& ink = m_inks[static_cast<std::size_t>(c)];
                double d;
                bool within;
                if (!region.chromatic) {
                    if (ink.chromatic) continue;
                    d = std::fabs(region.L - ink.L);
                    // The comparison is strict, so a difference equal to the tolerance does not
                    // match.
                    within = d < params.lTolerance;
                } else {
                    if (!ink.chromatic) continue;
                    d = cbr::hueDifference(region.h, ink.h);
                    within = d < params.hTolerance;
                }
                smallest = std::min(smallest, d);
                // Candidates are visited in ink order. If inks 2 and 5 are both within tolerance
                // the region gets 5, even when 2 is closer.
                if (within) {
                    region.assignedInk = c; // the last one within tolerance wins
                    chosenDiff = d;
                }
            }
        }
        if (!logging) continue;
        const char* name = "?";
        if (region.assignedInk >= 0)
            name = m_inks[static_cast<std::size_t>(region.assignedInk)].name.c_str();
        else if (!region.IsMeasured())
            name = "Gap";
        else if (paper)
            name = "Paper";
        OpenRecognitionLog("%03i %6.2f %6.2f %6.2f %c  %6.2f %6.2f %6.2f %6.2f (%c) %s\n", static_cast<int>(r),
                           region.L, region.C, region.h, region.chromatic ? 'Y' : 'N',
                           region.assignedInk >= 0 ? chosenDiff : smallest, region.GetBegin(), region.GetEnd(),
                           region.GetWidth(), region.assignedInk >= 0 ? static_cast<char>('0' + region.assignedInk % 10) : '?',
                           name);
    }
}

namespace {

// A qsort-style comparator over pointers to regions, where a negative result puts a first. The
// pointers all point into m_regions, so the tie-break on address is a tie-break on index.
int byDescendingChroma(const void* a, const void* b)
{
    const CCbrRegion* ra = *static_cast<const CCbrRegion* const*>(a);
    const CCbrRegion* rb = *static_cast<const CCbrRegion* const*>(b);
    if (ra->C > rb->C) return -1;
    if (ra->C < rb->C) return 1;
    return ra < rb ? -1 : (ra > rb ? 1 : 0); // equal chroma: scan order, so runs repeat exactly
}

} // namespace

// Produces m_sorted, the region indices in descending chroma. AcquireLock walks this list, so the
// most saturated regions are tried as locks first.
void CbrInitialRecognition::CreateSortedRegionMap()
{
    std::vector<const CCbrRegion*> pointers;
    pointers.reserve(m_regions.size());
    for (const CCbrRegion& r : m_regions) pointers.push_back(&r);
    SortPointerArray(pointers, byDescendingChroma);
    m_sorted.clear();
    m_sorted.reserve(pointers.size());
    // Subtracting the vector's start turns each sorted pointer back into its region index.
    for (const CCbrRegion* p : pointers) m_sorted.push_back(static_cast<int>(p - m_regions.data()));

    OpenRecognitionLog("\n\nCreateSortedRegionMap - descending chroma\n\n");
    OpenRecognitionLog("Rgn L*     C*     h\u00b0     Start   Finish  Width\n");
    OpenRecognitionLog("--- ------ ------ ------ ------- ------- -----\n");
    if (!m_log) return;
    for (int r : m_sorted) {
        if (aborted()) break;
        const CCbrRegion& region = m_regions[static_cast<std::size_t>(r)];
        OpenRecognitionLog("%03i %6.2f %6.2f %6.2f %7.2f %7.2f %5.2f\n", r, region.L, region.C, region.h,
                           region.GetBegin(), region.GetEnd(), region.GetWidth());
    }
}

// Converts a lock into a placement: the region's centre minus the distance from the repeat's start
// to the centre of that patch in the laid order. A region spanning 10..16 has centre 13. If the
// patch sits at offset 4 with width 2, the repeat is placed at 13 - 5 = 8. In a reversed repeat
// the definition index is first turned into its reversed position.
Repeat CbrInitialRecognition::LayRepeat(bool reversed, int region, int patch)
{
    const int order = reversed ? 1 : 0;
    const int k = reversed ? m_n - 1 - patch : patch;
    const CCbrRegion& r = m_regions[static_cast<std::size_t>(region)];
    const double centre = r.GetBegin() + r.GetWidth() / 2.0;
    const double placement =
        centre - (m_offset[order][static_cast<std::size_t>(k)] + m_width[order][static_cast<std::size_t>(k)] / 2.0);
    return PlaceRepeat(reversed, placement);
}

Repeat CbrInitialRecognition::PlaceRepeat(bool reversed, double placement)
{
    const int order = reversed ? 1 : 0;
    Repeat repeat;
    repeat.reversed = reversed;
    repeat.placement = placement;
    repeat.entries.reserve(static_cast<std::size_t>(m_n));
    for (int k = 0; k < m_n; ++k) {
        const double start = placement + m_offset[order][static_cast<std::size_t>(k)];
        // Patches that would begin before position 0 are left out entirely. A repeat hanging off
        // the sheet's start therefore has fewer entries, and its first entry is not the first
        // patch of the order.
        if (start < 0.0) continue;
        MapEntry e;
        e.patch = reversed ? m_n - 1 - k : k;
        e.start = start;
        e.width = m_width[order][static_cast<std::size_t>(k)];
        repeat.entries.push_back(e);
    }
    MapRepeat(repeat);
    return repeat;
}

// Taken marks are cleared first, so they only stop two entries of this repeat from sharing a
// region. Regions held by earlier repeats are rejected later by ValidateMapping. Entries are
// mapped in laydown order, so the earlier entry wins a region that both cover.
void CbrInitialRecognition::MapRepeat(Repeat& repeat)
{
    for (int r : m_takenList) m_taken[static_cast<std::size_t>(r)] = 0;
    m_takenList.clear();
    repeat.mapped = false;
    for (MapEntry& e : repeat.entries) {
        // Fills m_run with the regions that overlap the patch span, as the matcher defines
        // overlap.
        m_match.sliverFreeOverlap(e.start, e.width, m_run);
        const double end = e.start + e.width;
        int best = -1;
        double bestShare = 0.0;
        for (int r : m_run) {
            if (m_taken[static_cast<std::size_t>(r)]) continue;
            const CCbrRegion& region = m_regions[static_cast<std::size_t>(r)];
            const double w = region.GetWidth();
            // Zero-width regions are skipped, since the share below divides by the width.
            if (!(w > 0.0)) continue;
            // This is the fraction of the region inside the patch span. A region spanning 10..16
            // (width 6) against a patch spanning 11..17 loses 1 mm on the left and none on the
            // right, giving (6 - 1 - 0) / 6 ≈ 0.83.
            const double share =
                (w - std::max(0.0, e.start - region.GetBegin()) - std::max(0.0, region.GetEnd() - end)) / w;
            // The test is strictly greater and starts from 0, so a region with no positive share
            // is never chosen. On equal shares, the first region in m_run wins.
            if (share > bestShare) {
                bestShare = share;
                best = r;
            }
        }
        if (best < 0) {
            // The entry also loses its patch number and position, not just its region.
            e.clear();
            continue;
        }
        const CCbrRegion& region = m_regions[static_cast<std::size_t>(best)];
        e.region = best;
        e.colour = region.IsMeasured() && !region.GetReflectances()->IsZero();
        e.widthMatch = region.GetWidth() - e.width <= m_params.maxGap;
        m_taken[static_cast<std::size_t>(best)] = 1;
        m_takenList.push_back(best);
        repeat.mapped = true;
    }
}

// Averages the match scores of the mapped entries over min(region count, patch count), not over
// the number mapped, so partial repeats score lower. With 8 patches, 20 regions and 6 mapped
// entries scoring 0.9 each, the confidence is 5.4 / 8 = 0.675. A repeat with no mapped entry
// scores 0.
double CbrInitialRecognition::Confidence(const Repeat& repeat) const
{
    const int divisor = std::min(static_cast<int>(m_regions.size()), m_n);
    if (divisor <= 0) return 0.0;
    double sum = 0.0;
    bool any = false;
    for (const MapEntry& e : repeat.entries) {
        if (e.region < 0 || e.patch < 0) continue;
        any = true;
        const std::size_t r = static_cast<std::size_t>(e.region);
        sum += m_match.matchScore(m_regions[r], m_paperRegion[r] != 0, m_models[static_cast<std::size_t>(e.patch)]);
    }
    return any ? sum / divisor : 0.0;
}

// Tries regions in descending chroma between low and high as lock points. On each region it
// centres every solid patch, or tint above 49 percent, of the region's assigned ink, in both
// directions, trying s.reversed first. An earlier candidate keeps its place on a tie. The first
// region whose best result reaches s.required ends the search with true. Otherwise the best result
// seen is left in s as a guess and false is returned.
bool CbrInitialRecognition::AcquireLock(LockSearch& s)
{
    OpenRecognitionLog("\nAcquireLock begins\n");
    OpenRecognitionLog("------------------\n");
    OpenRecognitionLog("Allow abort   = %c\n", s.allowAbort ? 'Y' : 'N');
    OpenRecognitionLog("Reversed      = %c\n", s.reversed ? 'Y' : 'N');
    OpenRecognitionLog("Required conf = %.2f%%\n", s.required * 100.0);
    OpenRecognitionLog("Low region    = %i\n", s.low);
    OpenRecognitionLog("High region   = %i\n", s.high);

    // The results are reset here, so a caller reusing a LockSearch never sees a stale lock.
    s.resultReversed = true;
    s.confidence = 0.0;
    s.patch = -1;
    s.region = -1;

    for (int r : m_sorted) {
        if (r < s.low || r > s.high) continue;
        if (s.allowAbort && aborted()) {
            OpenRecognitionLog("terminating due to user abort\n");
            break;
        }
        const CCbrRegion& region = m_regions[static_cast<std::size_t>(r)];
        // The search stops at the first unmeasured region in chroma order, so no region after it
        // in m_sorted is tried.
        if (!region.IsMeasured()) break;
        // The tick difference is computed unsigned and then read as signed, so it stays correct
        // across a counter wrap. A deadline of 0xFFFFFF00 and a tick of 0x00000010 give 0x110,
        // which is positive, so the deadline has passed.
        if (s.useDeadline && static_cast<std::int32_t>(platform::tickCount() - s.deadline) > 0) {
            OpenRecognitionLog("terminating due to timeout cutoff\n");
            break;
        }
        // Regions without an assigned ink have no candidate patch and are skipped without logging.
        if (region.assignedInk < 0) continue;
        OpenRecognitionLog("trying region %i...", r);

        double best = -1.0;
        bool bestReversed = s.reversed;
        int bestPatch = -1;
        for (int pass = 0; pass < 2; ++pass) {
            const bool reversed = pass == 0 ? s.reversed : !s.reversed;
            for (int j = 0; j < m_n; ++j) {
                const cbr::PatchModel& m = m_models[static_cast<std::size_t>(j)];
                const bool candidate = m.type == kPatchSolid || (m.type == kPatchTint && m.percent > 49.0);
                if (!candidate || m.ink != region.assignedInk) continue;
                const double confidence = Confidence(LayRepeat(reversed, r, j));
                if (confidence > best) {
                    best = confidence;
                    bestReversed = reversed;
                    bestPatch = j;
                }
            }
        }
        // Used only for the log line below: a region with no candidate patch reports 0.
        if (bestPatch < 0) best = 0.0;
        if (bestPatch >= 0 && best >= s.required) {
            s.resultReversed = bestReversed;
            s.confidence = best;
            s.patch = bestPatch;
            s.region = r;
            OpenRecognitionLog("lock acquired:\n");
            OpenRecognitionLog("Reversed   = %c\n", s.resultReversed ? 'Y' : 'N');
            OpenRecognitionLog("Confidence = %.2f%%\n", s.confidence * 100.0);
            OpenRecognitionLog("Patch      = %i\n", s.patch);
            OpenRecognitionLog("Region     = %i\n", s.region);
            OpenRecognitionLog("AcquireLock ends - Confidence %6.2f\n", s.confidence * 100.0);
            return true;
        }
        OpenRecognitionLog("Confidence %6.2f\n", best * 100.0);
        // The test is strictly greater, so on a tie the region met earlier in chroma order stays
        // the guess.
        if (bestPatch >= 0 && best > s.confidence) {
            s.resultReversed = bestReversed;
            s.confidence = best;
            s.patch = bestPatch;
            s.region = r;
        }
    }
    OpenRecognitionLog("best guess:\n");
    OpenRecognitionLog("Reversed   = %c\n", s.resultReversed ? 'Y' : 'N');
    OpenRecognitionLog("Confidence = %.2f%%\n", s.confidence * 100.0);
    OpenRecognitionLog("Patch      = %i\n", s.patch);
    OpenRecognitionLog("Region     = %i\n", s.region);
    OpenRecognitionLog("AcquireLock ends\n");
    return false;
}

// The bar is taken to span from the first region's begin to the last region's end, so the regions
// must be in scan order. An entry is kept only if no repeat has used its region so far and the
// patch lies within that span, give or take the slack. Kept regions are marked used, so later
// repeats cannot claim them. With sliverPercent 0.1 and a 5 mm patch, the slack is 0.5 mm.
int CbrInitialRecognition::ValidateMapping(Repeat& repeat)
{
    if (m_regions.empty()) return 0;
    const double barStart = m_regions.front().GetBegin();
    const double barEnd = m_regions.back().GetEnd();
    int kept = 0;
    for (MapEntry& e : repeat.entries) {
        if (e.region < 0) continue;
        const bool used = m_used[static_cast<std::size_t>(e.region)] != 0;
        // Instrument positions are single-precision and measured widths vary:
        // a patch reaching out of the bar by no more than a sliver lies within it.
        const double slack = m_params.sliverPercent * e.width;
        const bool within = e.start >= barStart - slack && e.start + e.width <= barEnd + slack;
        if (!used && within) {
            m_used[static_cast<std::size_t>(e.region)] = 1;
            ++kept;
            continue;
        }
        if (m_log) {
            OpenRecognitionLog("ValidateMapping leaving region UNUSED\n");
            OpenRecognitionLog("   Region =%d is %s\n", e.region, used ? "ALREADY USED" : "not used");
            OpenRecognitionLog("   Region =%d is %s\n", e.region, within ? "within Colorbar" : "NOT WITHIN COLORBAR");
            OpenRecognitionLog("   ColorBar Start=%02lf\n", barStart);
            OpenRecognitionLog("   ColorBar End=%02lf\n\n", barEnd);
            OpenRecognitionLog("\tPatch=%d\n", e.patch);
            OpenRecognitionLog("     Patch dStart=%02lf\n\n", e.start);
            OpenRecognitionLog("     Patch Width=%02lf\n", e.width);
        }
        // Rejected entries are cleared, so the map and BuildFinalBar no longer see them.
        e.clear();
    }
    return kept;
}

// If none of the lock repeat's entries survives validation, nothing is laid and false is returned.
// Otherwise phases 2 and 3 grow a local deque at its front and back. The finished repeats are then
// appended to `result` in bar order.
bool CbrInitialRecognition::LayDown(bool reversed, int region, int patch, double required, int low, int high,
                                    std::deque<Repeat>& result)
{
    OpenRecognitionLog("Phase 1: Laydown a repeat at the specified lock point.\n");
    Repeat lock = LayRepeat(reversed, region, patch);
    // Validation must come before the phases, because it marks the lock's regions as used and so
    // keeps later repeats from taking them.
    if (ValidateMapping(lock) == 0) return false;

    std::deque<Repeat> repeats;
    repeats.push_back(lock);
    OpenRecognitionLog("Phase 2: Laydown repeats prior to the lock repeat\n");
    LayDownPhase(true, required, low, high, repeats);
    OpenRecognitionLog("Phase 3: Laydown repeats following the lock repeat.\n");
    LayDownPhase(false, required, low, high, repeats);
    for (Repeat& r : repeats) result.push_back(std::move(r));
    return true;
}

// Extends the chain one repeat at a time at its front (before) or its back. Each candidate is
// tried first in the current direction and then in the other, and a switch persists for later
// repeats. When neither reaches `required`, a new lock is sought among the regions beyond the
// chain's edge, a nested laydown fills that range, and the phase ends. The phase also ends on
// abort, on leaving low..high, at the sheet's edge, or when a repeat keeps no entry.
void CbrInitialRecognition::LayDownPhase(bool before, double required, int low, int high, std::deque<Repeat>& repeats)
{
    bool reversed = repeats.front().reversed;
    // A negative step moves toward the bar's start.
    const double step = before ? -m_length : m_length;
    while (!aborted()) {
        // Rebound on each pass to the repeat added most recently at that end.
        const Repeat& current = before ? repeats.front() : repeats.back();

        // Placement: the same repeat patch one repeat length on, on the region there.
        const MapEntry* anchor = nullptr;
        // The anchor is the outermost width-matched entry on the side being extended: the first
        // entry for phase 2, the last for phase 3.
        if (before) {
            for (const MapEntry& e : current.entries)
                if (e.widthMatch) {
                    anchor = &e;
                    break;
                }
        } else {
            for (auto it = current.entries.rbegin(); it != current.entries.rend(); ++it)
                if (it->widthMatch) {
                    anchor = &*it;
                    break;
                }
        }
        int anchorRegion = -1;
        int anchorPatch = -1;
        if (anchor) {
            // Finds the region one repeat length from the anchor's centre. Locking the same patch
            // onto that region makes each repeat follow the measured regions rather than
            // accumulate repeat-length steps.
            anchorRegion = m_match.regionLookup(anchor->start + anchor->width / 2.0 + step);
            anchorPatch = anchor->patch;
        }
        if (anchorRegion >= 0 && (anchorRegion < low || anchorRegion > high)) break; // beyond this laydown's range
        // With no anchor, or no region at that spot, the next repeat is placed exactly one repeat
        // length from the current placement.
        const bool adjacent = anchorRegion < 0;
        // Backward adjacent steps stop once the current repeat begins at or before 0, because
        // PlaceRepeat drops every patch that starts before 0.
        if (adjacent && before && !(current.placement > 0.0)) break;
        const double adjacentPlacement = current.placement + step;

        auto place = [&](bool dir) {
            return adjacent ? PlaceRepeat(dir, adjacentPlacement) : LayRepeat(dir, anchorRegion, anchorPatch);
        };
        // If the outermost entry on the growing side was cleared because no region lay there, the
        // repeat is taken to reach the sheet's edge. It then gets exactly the required confidence,
        // so it is accepted and logged as assumed.
        auto confidenceOf = [&](const Repeat& r, bool& endOfSheet) {
            OpenRecognitionLog("   Calculating the repeat confidence\n");
            const MapEntry* edge = nullptr;
            if (!r.entries.empty()) edge = before ? &r.entries.front() : &r.entries.back();
            endOfSheet = !edge || edge->patch < 0;
            if (endOfSheet) {
                OpenRecognitionLog("   End of sheet found: set the confidence to the threshold value\n");
                return required;
            }
            return Confidence(r);
        };

        Repeat next = place(reversed);
        if (!next.mapped) break; // no repeat can be built here: the sheet has ended
        bool endOfSheet = false;
        double confidence = confidenceOf(next, endOfSheet);
        if (confidence >= required) {
            OpenRecognitionLog("   Confidence (%6.2f) over threshold (%6.2f)\n", confidence * 100.0, required * 100.0);
        } else {
            OpenRecognitionLog("   Trying Reverse Repeat\n");
            // The other direction is tried at the same anchor or placement. If it passes, later
            // repeats keep the new direction.
            Repeat other = place(!reversed);
            bool otherEnd = false;
            const double otherConfidence = other.mapped ? confidenceOf(other, otherEnd) : 0.0;
            if (other.mapped && otherConfidence >= required) {
                next = std::move(other);
                confidence = otherConfidence;
                endOfSheet = otherEnd;
                reversed = !reversed;
            } else {
                OpenRecognitionLog("   Confidence (%6.2f) LESS than threshold (%6.2f)\n", confidence * 100.0,
                                   required * 100.0);
                OpenRecognitionLog("   Trying to Re-Acquire Lock...\n");
                LockSearch s;
                s.allowAbort = (before ? current.firstMappedRegion() : current.lastMappedRegion()) < 0;
                s.reversed = reversed;
                // The nested search stops early only at the full repeat confidence. A region
                // reaching just the possibly relaxed `required` is still accepted below as the
                // best guess.
                s.required = m_params.repeatConf;
                // The search covers only regions beyond those that the current edge repeat mapped.
                // That is low up to its first region minus one, or its last region plus one up to
                // high.
                if (before) {
                    s.low = low;
                    s.high = current.firstMappedRegion() - 1;
                } else {
                    s.low = current.lastMappedRegion() + 1;
                    s.high = high;
                }
                // No regions remain on that side, so the phase ends.
                if (s.high < s.low) {
                    OpenRecognitionLog("   No repeat tried due to regions: High(%6.2f), Low(%6.2f)\n",
                                       static_cast<double>(s.high), static_cast<double>(s.low));
                    break;
                }
                AcquireLock(s);
                if (s.region >= 0 && s.confidence >= required) {
                    OpenRecognitionLog("   recursive %s repeat at region %i patch %i (%.2f%%)\n",
                                       s.resultReversed ? "reverse" : "forward", s.region, s.patch,
                                       s.confidence * 100.0);
                    std::deque<Repeat> nested;
                    // The nested laydown is confined to the same region range and marks its own
                    // regions as used as it goes.
                    LayDown(s.resultReversed, s.region, s.patch, required, s.low, s.high, nested);
                    if (before) {
                        // Pushed onto the front in reverse, so the nested repeats keep their bar
                        // order ahead of the chain.
                        for (auto it = nested.rbegin(); it != nested.rend(); ++it) repeats.push_front(std::move(*it));
                    } else {
                        for (Repeat& r : nested) repeats.push_back(std::move(r));
                    }
                }
                // The phase ends after any re-acquisition attempt, whether or not it laid
                // anything, since the nested laydown has already extended that side.
                break;
            }
        }

        // A repeat whose regions were all already used or lay outside the bar ends the phase.
        if (ValidateMapping(next) == 0) break;
        if (m_log) {
            const MapEntry* shown = nullptr;
            // The log names the repeat by its first mapped entry.
            for (const MapEntry& e : next.entries)
                if (e.region >= 0) {
                    shown = &e;
                    break;
                }
            OpenRecognitionLog("   %s %s repeat at region %i patch %i (%.2f%%)\n", endOfSheet ? "Assume" : "Laying",
                               next.reversed ? "reverse" : "forward", shown ? shown->region : -1,
                               shown ? shown->patch : -1, confidence * 100.0);
        }
        if (before)
            repeats.push_front(std::move(next));
        else
            repeats.push_back(std::move(next));
    }
}

// Chooses a lock by one of three routes and lays the bar out from it. The first route is a lock
// stored on the context, with its requirement relaxed by laydownRelax. The second is a
// chroma-ordered search that reaches repeatConf within the time limit. Failing that, and when not
// aborted, the search's best guess is used if it beats desperateConf, with laydownRelax times its
// own confidence as the requirement. Returns false when no route lays a repeat.
bool CbrInitialRecognition::CreatePatchMap(std::vector<MapEntry>& map)
{
    OpenRecognitionLog("\nCreatePatchMap\n--------------\n");
    map.clear();
    // Nothing can be laid without regions or repeat patches, and an aborted run stops here.
    if (aborted() || m_regions.empty() || m_n == 0) return false;
    const int low = 0;
    const int high = static_cast<int>(m_regions.size()) - 1;

    std::deque<Repeat> repeats;
    bool laid = false;
    // The context's lock is used only if its region and patch indices lie within this scan and
    // repeat.
    if (m_ctx.HasLock() && m_ctx.m_lockRegion < static_cast<int>(m_regions.size()) && m_ctx.m_lockPatch < m_n) {
        OpenRecognitionLog("%s lock specified by context at patch %i region %i\n",
                           m_ctx.m_lockReversed ? "Reverse" : "Forward", m_ctx.m_lockPatch, m_ctx.m_lockRegion);
        laid = LayDown(m_ctx.m_lockReversed != 0, m_ctx.m_lockRegion, m_ctx.m_lockPatch,
                       m_params.laydownRelax * m_params.repeatConf, low, high, repeats);
    } else {
        LockSearch s;
        s.allowAbort = true;
        s.reversed = false;
        s.required = m_params.repeatConf;
        s.low = low;
        s.high = high;
        s.useDeadline = true;
        // lockSearchTimeout is multiplied by 1000 to give the tick offset, and AcquireLock
        // compares against it with wraparound.
        s.deadline = platform::tickCount() + static_cast<std::uint32_t>(m_params.lockSearchTimeout) * 1000u;
        if (AcquireLock(s)) {
            OpenRecognitionLog("%s lock repeat at patch %i region %i (%.2f%%)\n", s.resultReversed ? "Reverse" : "Forward",
                               s.patch, s.region, s.confidence * 100.0);
            laid = LayDown(s.resultReversed, s.region, s.patch, m_params.repeatConf, low, high, repeats);
        } else if (!aborted()) {
            OpenRecognitionLog("Best guess %s patch %i region %i (%.2f%%)\n", s.resultReversed ? "reverse" : "forward",
                               s.patch, s.region, s.confidence * 100.0);
            if (s.region >= 0 && s.confidence > m_params.desperateConf) {
                OpenRecognitionLog("Using best guess for lock repeat\n");
                laid = LayDown(s.resultReversed, s.region, s.patch, m_params.laydownRelax * s.confidence, low, high,
                               repeats);
            }
        }
    }
    if (!laid) return false;
    OpenRecognitionLog("Make one big mapping structure.\n");
    // The repeats are already in bar order, so the concatenated entries are too. Cleared entries
    // are included and carry region -1.
    for (const Repeat& r : repeats) map.insert(map.end(), r.entries.begin(), r.entries.end());
    return !map.empty();
}

// Walks the regions in scan order and emits one patch per region the map used. The repeat's patch
// is kept only when its region was measured and its colour passes the model's test. Otherwise an
// unknown patch stands in, still carrying the region's reflectances. Positions come from the map,
// trimmed so that patches never overlap. ctx.m_patchRegion receives the region of every appended
// patch and stays parallel to the recognized bar.
void CbrInitialRecognition::BuildFinalBar(const std::vector<MapEntry>& map)
{
    CCBRContext& ctx = m_ctx;
    OpenRecognitionLog("\nCreating final color bar\n");
    OpenRecognitionLog("1? -> Is it a one-to-one mapping?\n");
    OpenRecognitionLog("Num Rgn Type       Start   Width 1?\n");
    OpenRecognitionLog("--- --- ---------- ------- ----- --\n");

    // Maps each region to its index in the map, or -1. ValidateMapping lets each region be used
    // once and cleared entries carry -1, so at most one kept entry names any region.
    std::vector<int> entryOf(m_regions.size(), -1);
    for (std::size_t i = 0; i < map.size(); ++i)
        if (map[i].region >= 0) entryOf[static_cast<std::size_t>(map[i].region)] = static_cast<int>(i);

    // Set far below any position, so the first patch is never trimmed.
    double lastEnd = -1e300;
    for (std::size_t r = 0; r < m_regions.size(); ++r) {
        if (aborted()) break;
        const int entryIndex = entryOf[r];
        if (!m_used[r] || entryIndex < 0) {
            OpenRecognitionLog("warning: dropping not used region %d\n", static_cast<int>(r));
            continue;
        }
        const MapEntry& e = map[static_cast<std::size_t>(entryIndex)];
        const CCbrRegion& region = m_regions[r];

        std::unique_ptr<CPatchDef> patch;
        if (e.patch >= 0) {
            const cbr::PatchModel& m = m_models[static_cast<std::size_t>(e.patch)];
            // An unmeasured region (a filler in a gap) has no colour to confirm any patch.
            if ((m.type == kPatchPaper || !m.paperLike) && e.colour &&
                m_match.patchColourTest(m, *region.GetReflectances(), false)) {
                patch = m.patch->Clone();
                // The recognition link is set only when the region's width fits the patch.
                if (e.widthMatch) patch->SetRecognitionLink(e.region);
            }
        }
        if (!patch) patch = CreatePatch(kPatchUnknown, 0);

        double start = e.start;
        double width = e.width;
        // Overlap with the previous patch is cut from this patch's start. With lastEnd 20, start
        // 19.5 and width 3, the patch becomes 20..22.5, with width 2.5.
        if (start < lastEnd) {
            OpenRecognitionLog("warning: map start set to right edge of last\n");
            width = start + width - lastEnd;
            start = lastEnd;
        }
        // A patch lying wholly inside the previous one ends up with zero or negative width and is
        // dropped.
        if (!(width > 0.0)) {
            OpenRecognitionLog("warning: dropping zero-width patch\n");
            continue;
        }
        patch->SetStart(start);
        patch->SetWidth(width);
        patch->GetColor()->SetReflectances(*region.GetReflectances());
        const std::string name = patch->GetPatchName();
        // A patch the bar refuses is skipped without moving lastEnd or recording a region.
        if (!AppendPatchAt(ctx.m_recognized, patch)) continue;
        lastEnd = start + width;
        ctx.m_patchRegion.push_back(static_cast<int>(r));
        OpenRecognitionLog("%03i %03i %-10s %7.2f %5.2f %s\n", ctx.m_recognized.GetPatchCount() - 1,
                           static_cast<int>(r), name.c_str(), start, width, yn(e.widthMatch));
    }
}

// Makes three passes over the recognized bar, in this order. Unknown patches whose colour the
// matcher calls paper become paper patches. Runs of adjacent paper patches then merge into their
// first patch. Finally, the paper patch nearest the paper reference supplies ctx.m_scanPaper.
// Converting first lets the converted patches join the runs.
void CbrInitialRecognition::PostProcessStrippedBar()
{
    CCBRContext& ctx = m_ctx;
    CColorBarDef& bar = ctx.m_recognized;
    std::vector<std::unique_ptr<CPatchDef>>& patches = bar.GetPatchArray();
    OpenRecognitionLog("\nPostProcessStrippedBar\n");

    // Unknown patches that show paper are paper.
    for (std::size_t i = 0; i < patches.size(); ++i) {
        CPatchDef* p = patches[i].get();
        if (p->GetPatchType() != kPatchUnknown) continue;
        if (!m_match.isPaper(cbr::colourOf(*p->GetColor()->GetReflectances(), m_match.illumObs()))) continue;
        OpenRecognitionLog("Converting patch %i to paper\n", static_cast<int>(i));
        // The replacement keeps the unknown patch's position, key, link and colour, and it is made
        // active.
        std::unique_ptr<CPatchDef> paper = CreatePatch(kPatchPaper, 0);
        paper->SetStart(p->GetStart());
        paper->SetWidth(p->GetWidth());
        paper->SetKey(p->GetKey());
        paper->SetRecognitionLink(p->GetRecognitionLink());
        paper->SetColor(*p->GetColor());
        paper->SetActive(true);
        patches[i] = std::move(paper);
    }

    // Runs of paper patches become their first patch: the mean curve, the summed width.
    for (std::size_t i = 0; i < patches.size(); ++i) {
        if (patches[i]->GetPatchType() != kPatchPaper) continue;
        std::size_t j = i + 1;
        while (j < patches.size() && patches[j]->GetPatchType() == kPatchPaper) ++j;
        // A single paper patch is left alone.
        if (j - i < 2) continue;
        OpenRecognitionLog("Combining paper patches from %i to %i\n", static_cast<int>(i), static_cast<int>(j - 1));
        CReflectances sum;
        double width = 0.0;
        // Three paper patches of widths 2, 3 and 4 mm become one 9 mm patch whose reflectances are
        // the mean of the three.
        for (std::size_t k = i; k < j; ++k) {
            sum += *patches[k]->GetColor()->GetReflectances();
            width += patches[k]->GetWidth();
        }
        sum /= static_cast<double>(j - i);
        patches[i]->GetColor()->SetReflectances(sum);
        patches[i]->SetWidth(width);
        // Removed from the back, so the indices still waiting to be removed stay valid.
        for (std::size_t k = j; k-- > i + 1;) bar.RemovePatchAt(static_cast<int>(k), false);
        // When m_patchRegion covers the run, it is trimmed in step so it stays parallel to the
        // patches.
        if (ctx.m_patchRegion.size() >= j)
            ctx.m_patchRegion.erase(ctx.m_patchRegion.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                    ctx.m_patchRegion.begin() + static_cast<std::ptrdiff_t>(j));
    }

    // The scan's paper: the paper patch nearest to the paper reference.
    double nearest = 0.0;
    const CPatchDef* best = nullptr;
    for (const auto& owned : bar.GetPatchArray()) {
        const CPatchDef* p = owned.get();
        if (p->GetPatchType() != kPatchPaper) continue;
        const double d = cbr::deltaEWeighted(m_match.paperReferenceLab(),
                                             cbr::labOf(*p->GetColor()->GetReflectances(), m_match.illumObs()), 2.0,
                                             1.0);
        // The first patch wins a tie, and a bar without paper patches leaves m_scanPaper
        // unchanged.
        if (!best || d < nearest) {
            nearest = d;
            best = p;
        }
    }
    if (best) ctx.m_scanPaper = *best->GetColor()->GetReflectances();
}

// Fallback when no lock is found: every region becomes one inactive unknown patch that spans the
// region and carries its reflectances. The first refused append stops the loop, so m_patchRegion
// never lists a region without a patch.
void CbrInitialRecognition::UnknownPerRegion()
{
    CCBRContext& ctx = m_ctx;
    for (std::size_t r = 0; r < m_regions.size(); ++r) {
        const CCbrRegion& region = m_regions[r];
        std::unique_ptr<CPatchDef> patch = CreatePatch(kPatchUnknown, 0);
        patch->SetStart(region.GetBegin());
        patch->SetWidth(region.GetWidth());
        patch->GetColor()->SetReflectances(*region.GetReflectances());
        patch->SetActive(false);
        if (!AppendPatchAt(ctx.m_recognized, patch)) break;
        ctx.m_patchRegion.push_back(static_cast<int>(r));
    }
}

void CbrInitialRecognition::LogSummary()
{
    if (!m_log) return;
    const CColorBarDef& bar = m_ctx.m_recognized;
    OpenRecognitionLog("\nFinal stripped patch to region number mapping follows\n");
    OpenRecognitionLog("Patch Region\n----- ------\n");
    for (std::size_t i = 0; i < m_ctx.m_patchRegion.size(); ++i)
        OpenRecognitionLog("%03i   %03i\n", static_cast<int>(i), m_ctx.m_patchRegion[i]);
    int active = 0, paper = 0, unknown = 0;
    for (const auto& p : bar.GetPatchArray()) {
        if (p->IsActive()) ++active;
        if (p->GetPatchType() == kPatchPaper) ++paper;
        if (p->GetPatchType() == kPatchUnknown) ++unknown;
    }
    const int count = bar.GetPatchCount();
    // Gives each count as a percentage of all recognized patches, or 0 for an empty bar; 3 of 12
    // gives 25.00%.
    const auto share = [count](int n) { return count > 0 ? 100.0 * n / count : 0.0; };
    OpenRecognitionLog("\nSummary\n-------\n");
    OpenRecognitionLog("%4i active repeat patches    (%.2f%%)\n", active, share(active));
    OpenRecognitionLog("%4i inactive repeat patches  (%.2f%%)\n", count - active, share(count - active));
    OpenRecognitionLog("%4i paper patches            (%.2f%%)\n", paper, share(paper));
    OpenRecognitionLog("%4i unknown patches          (%.2f%%)\n", unknown, share(unknown));
}

// The log scope spans the whole recognition. The result lives in the context's m_recognized, so
// the pointer stays valid as long as the context does, and the next recognition on that context
// replaces its contents.
CColorBarDef* RecognizeInitialColorBar(CCBRContext& context)
{
    cbr::CRecognitionLogScope log;
    CbrInitialRecognition recognition(context);
    return recognition.Run();
}
