// The recognition entry and production recognition.
//
// A bar recognised once is not searched again: production recognition expects
// each patch of the job's bar at its known position (shifted by the paper
// adjustment) and checks the colour found there against the patch's own. When
// too few active patches fit, the sheet may have drifted: the bar is
// recognised anew, the drift measured from the first solids of both bars, and
// production recognition runs once more with it.

#include "colour/CBRContext.h"
#include "colour/CbrMatching.h"
#include "colour/CbrParameters.h"
#include "colour/RecognitionLog.h"

#include <algorithm>
#include <cmath>

using cbr::OpenRecognitionLog;

namespace {

// The ink and start position of one solid patch, used to line up the job bar with a freshly
// recognised bar.
struct SolidAt {
    int ink;
    double position;
};

// The first `count` Solid patches of a bar.
std::vector<SolidAt> firstSolids(const CColorBarDef& bar, int count)
{
    std::vector<SolidAt> solids;
    for (const auto& p : bar.GetPatchArray()) {
        // The limit is tested before each patch, so the loop stops once count solids are
        // collected. A bar with fewer solids returns all it has, and Recognize checks that size.
        if (static_cast<int>(solids.size()) >= count) break;
        if (p->GetPatchType() == kPatchSolid) solids.push_back({p->GetInk(), p->GetStart()});
    }
    return solids;
}

// Mean repeat weight times the configured "RepeatConf": what a laid-down repeat
// must reach, scaled to what this bar can reach at all.
void setEffectiveRepeatConf(const CColorBarDef& repeat)
{
    const int n = repeat.GetPatchCount();
    // An empty repeat leaves repeatConf as it was, avoiding a division by zero.
    if (n == 0) return;
    double sum = 0.0;
    for (const auto& p : repeat.GetPatchArray()) sum += cbr::patchWeight(*p);
    // Example: weights 1, 0.5 and 0.5 over three patches with a configured value of 0.9 give 2/3 ×
    // 0.9 = 0.6.
    GetCbrParameters().repeatConf = sum / n * ReadConfiguredRepeatConf();
}

const char* yn(bool b)
{
    return b ? "Y" : "N";
}

} // namespace

int CCBRContext::Recognize()
{
    // The scope keeps the log file open for every line written by this call and by the
    // recognitions it starts.
    cbr::CRecognitionLogScope log;
    // Computed on every call, before either the initial or the production branch runs.
    setEffectiveRepeatConf(m_repeat);

    // A job bar not yet recognised goes through initial recognition, which needs a repeat with
    // patches and at least one scanned region.
    if (!m_jobBar.IsRecognized()) {
        if (m_repeat.GetPatchCount() == 0 || m_regions.empty()) {
            OpenRecognitionLog("\n\nContext is not valid for initial recognition.\n");
            return 0;
        }
        RecognizeInitialColorBar(*this);
        m_rawDataOffset = 0.0;
        // Without a lock the bar is a row of unknown patches: nothing was recognised.
        return m_foundLock ? 1 : 0;
    }

    // Cleared before the first production attempt, so the log reports a re-recognition only when
    // the drift path below sets it on the kept copy.
    m_reRecognition = 0;
    if (m_jobBar.GetPatchCount() == 0 || m_regions.empty()) {
        OpenRecognitionLog("\n\nContext is not valid for production recognition.\n");
        return 0;
    }

    // After a failure the context is restored from this copy. The retry then starts from the state
    // before the first attempt plus the new paper adjustment, not from what the failed attempt and
    // initial recognition left behind.
    CCBRContext kept(*this);
    bool ok = RecognizeProductionColorBar(*this);
    if (!ok) {
        const int n = GetCbrParameters().numPatchesForSheetDrift;
        // The n solids of the fresh bar are compared against each window of n consecutive job
        // solids starting at offsets 0 to n−1, so 2n job solids are needed. With fewer solids the
        // call gives up without a retry.
        const std::vector<SolidAt> before = firstSolids(m_jobBar, 2 * n);
        if (static_cast<int>(before.size()) < 2 * n) return 0;

        RecognizeInitialColorBar(*this);
        const std::vector<SolidAt> after = firstSolids(m_recognized, 2 * n);
        // Drift is measured only when the fresh recognition found a lock and has 2n solids.
        // Otherwise the context is still restored and rerun with its old adjustment.
        if (m_foundLock && static_cast<int>(after.size()) == 2 * n) {
            // The first offset whose n inks agree in order wins. Example with n = 2: job inks K C
            // M Y and fresh inks C M fail at offset 0 and match at offset 1. Fresh starts 12.0 and
            // 22.5 against job starts 10.0 and 20.5 then give a drift of 2.0.
            for (int o = 0; o < n; ++o) {
                if (after[0].ink != before[static_cast<std::size_t>(o)].ink) continue;
                bool agree = true;
                for (int k = 0; k < n && agree; ++k)
                    agree = after[static_cast<std::size_t>(k)].ink == before[static_cast<std::size_t>(o + k)].ink;
                if (!agree) continue;
                double drift = 0.0;
                for (int k = 0; k < n; ++k)
                    drift += after[static_cast<std::size_t>(k)].position - before[static_cast<std::size_t>(o + k)].position;
                // The measured drift replaces the kept paper adjustment rather than adding to it.
                kept.m_paperAdjustment = drift / n;
                kept.m_reRecognition = 1;
                break;
            }
        }
        *this = kept;
        // The result of this retry is final; no further attempt is made.
        ok = RecognizeProductionColorBar(*this);
    }
    m_rawDataOffset = 0.0;
    return ok ? 1 : 0;
}

bool RecognizeProductionColorBar(CCBRContext& ctx)
{
    cbr::CRecognitionLogScope log;
    const bool logging = cbr::RecognitionLogEnabled();
    OpenRecognitionLog("\nRecognizeProductionColorBar begins - ");
    cbr::LogTimestamp();

    const CColorBarDef& job = ctx.m_jobBar;
    if (job.GetPatchCount() == 0) {
        OpenRecognitionLog("\nRecognizeProductionColorBar ends - ");
        cbr::LogTimestamp();
        return false;
    }

    cbr::Matcher match(ctx);
    const CCbrParameters& params = match.params();
    ctx.CreateInkAssignments(match);
    const int illum = ctx.m_illumObs;
    const std::vector<CCbrRegion>& regions = ctx.m_regions;

    OpenRecognitionLog("Initial Re-Recognition %s performed\n", ctx.m_reRecognition ? "Was" : "Was Not");
    OpenRecognitionLog("Paper Adjustment: %02lf\n", ctx.m_paperAdjustment);
    OpenRecognitionLog("            Target data                                  Actual data\n");
    OpenRecognitionLog("Num Rgn L*     C*     h\u00b0     C? Start   Finish  Width "
                       "L*     C*     h\u00b0     C? Start   Finish  Width Active?\n");
    OpenRecognitionLog("--- --- ------ ------ ------ -- ------- ------- ----- "
                       "------ ------ ------ -- ------- ------- ----- -------\n");

    std::vector<std::unique_ptr<CPatchDef>> found;
    found.reserve(static_cast<std::size_t>(job.GetPatchCount()));
    std::vector<int> run;
    int active = 0;
    int matching = 0;
    for (int i = 0; i < job.GetPatchCount(); ++i) {
        const CPatchDef& old = *job.GetPatchArray()[static_cast<std::size_t>(i)];
        std::unique_ptr<CPatchDef> patch = old.Clone();
        if (old.IsActive()) ++active;

        // The expected start is the job start plus the paper adjustment, floored at 0. For
        // example, a start of 1.5 with an adjustment of −2.0 gives 0.
        const double start = std::max(0.0, ctx.m_paperAdjustment + old.GetStart());
        const double width = old.GetWidth();
        // run is refilled for each patch with the indices of the regions overlapping this window.
        match.sliverFreeOverlap(start, width, run);

        const CReflectances& ownCurve = *old.GetColor()->GetReflectances();
        int region = -1;
        if (run.size() == 1) {
            region = run.front();
        } else if (run.size() > 1) {
            const cbr::Lab own = cbr::labOf(ownCurve, illum);
            double nearest = 0.0;
            for (int r : run) {
                const CCbrRegion& candidate = regions[static_cast<std::size_t>(r)];
                const double d =
                    cbr::deltaEWeighted(own, cbr::labFromLch({candidate.L, candidate.C, candidate.h}), 2.0, 1.0);
                if (region < 0 || d < nearest) {
                    nearest = d;
                    region = r;
                }
            }
        }
        const cbr::Colour target = cbr::colourOf(ownCurve, illum);

        // With no overlapping region the patch is deactivated and logged with its target columns
        // only.
        if (region < 0) {
            patch->SetActive(false);
            OpenRecognitionLog("%03i     %6.2f %6.2f %6.2f %c  %7.2f %7.2f %5.2f\n", i, target.L, target.C, target.h,
                               target.chromatic ? 'Y' : 'N', start, start + width, width);
        } else {
            const CCbrRegion& r = regions[static_cast<std::size_t>(region)];
            // The found patch takes the region's curve whether or not it passes the test, so the
            // recognised bar carries the scanned colours.
            patch->GetColor()->SetReflectances(*r.GetReflectances());
            const bool fits =
                r.IsMeasured() && match.patchColourTest(match.model(old), *r.GetReflectances(), true);
            // Inactive job patches are not switched on. An active one stays active only if its
            // region was measured and passes the colour test against the job patch's model.
            if (old.IsActive()) patch->SetActive(fits);
            if (logging)
                OpenRecognitionLog("%03i %03i %6.2f %6.2f %6.2f %c  %7.2f %7.2f %5.2f %6.2f %6.2f %6.2f %c  %7.2f "
                                   "%7.2f %5.2f %s\n",
                                   i, region, target.L, target.C, target.h, target.chromatic ? 'Y' : 'N', start,
                                   start + width, width, r.L, r.C, r.h, r.chromatic ? 'Y' : 'N', r.GetBegin(),
                                   r.GetEnd(), r.GetWidth(), yn(patch->IsActive()));
        }
        if (patch->IsActive()) ++matching;
        found.push_back(std::move(patch));
    }

    // The scan's paper: the paper patch nearest to the paper reference.
    const CPatchDef* paper = nullptr;
    double nearest = 0.0;
    for (const auto& owned : found) {
        const CPatchDef* p = owned.get();
        if (p->GetPatchType() != kPatchPaper) continue;
        const double d =
            cbr::deltaEWeighted(match.paperReferenceLab(), cbr::labOf(*p->GetColor()->GetReflectances(), illum), 2.0, 1.0);
        if (!paper || d < nearest) {
            nearest = d;
            paper = p;
        }
    }
    // Ties keep the first paper patch. Without any paper patch, m_scanPaper keeps its previous
    // curve.
    if (paper) ctx.m_scanPaper = *paper->GetColor()->GetReflectances();

    // The recognised bar is rebuilt on every call, whether or not recognition succeeds.
    ctx.m_recognized.RemoveAllPatches();
    for (auto& p : found) AppendPatchAt(ctx.m_recognized, p);

    // Example: 18 of 20 active patches matching gives 0.9, which succeeds when the tolerance is at
    // most 0.9. With no active patches the validity is 0.
    const double validity = active > 0 ? static_cast<double>(matching) / active : 0.0;
    const bool success = validity >= params.prodScanValidTolerance;
    OpenRecognitionLog("Validity of %02lf found (%d of %d active), Tolerance is set at %02lf, recoginition is %s\n",
                       validity, matching, active, params.prodScanValidTolerance,
                       success ? "Successful" : "NOT Succesful");
    OpenRecognitionLog("\nRecognizeProductionColorBar ends - ");
    cbr::LogTimestamp();
    return success;
}
