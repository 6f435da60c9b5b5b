// Scan regions and the colour correction of a recognition context.
//
// The raw patches of a scan become a gap-free row of regions:
//
//   patch i:  [begin_i, end_i)          gap_i = begin_i - previous end
//
//   gap_i > MaxGap       empty regions of the filler width (the smallest
//                        measurable patch of the bar) fill the gap
//   0 < gap_i <= MaxGap  the region before grows by RawDivideFraction * gap,
//                        the new region begins where it now ends
//   (before the first region a small gap stays uncovered)
//
// A patch with an all-zero curve, or one that does not begin at or after the
// previous end, gives no region and leaves the previous end where it was.

#include "colour/CBRContext.h"
#include "colour/CbrColour.h"
#include "colour/CbrParameters.h"
#include "colour/RecognitionLog.h"
#include "platform/devices/PelmoMeasureEvent.h"
#include "platform/system/Clock.h"

#include <algorithm>
#include <cmath>

using cbr::OpenRecognitionLog;

namespace {

// Fillers per gap at most: a wild instrument position must not make millions.
constexpr double kMaxFillersPerGap = 4096.0;

void logCurve(const CReflectances& curve)
{
    for (int i = 0; i < 31; ++i) OpenRecognitionLog("%06.2f\t", curve.GetAt(i));
}

} // namespace

bool CCBRContext::LoadScan(const CPelmoMeasureEvent* event)
{
    cbr::CRecognitionLogScope log;
    m_regions.clear();
    m_scanPatches.RemoveAll();
    if (!event) return false;
    if (!m_scanPatches.LoadFromMeasurement(*event, false)) return false;
    m_abort = 0;
    InitRegionData(m_scanPatches);
    return m_abort == 0;
}

void CCBRContext::SetColorCorrectionFactor(const CReflectances* standard, const CReflectances* measured)
{
    cbr::CRecognitionLogScope log;
    const bool logging = cbr::RecognitionLogEnabled();
    OpenRecognitionLog("CCBRContext::SetColorCorrectionFactor\n");
    double factor = 1.0;
    if (standard && measured) {
        if (logging) {
            OpenRecognitionLog("std refls: ");
            logCurve(*standard);
            OpenRecognitionLog("\ntri refls: ");
            logCurve(*measured);
            OpenRecognitionLog("\n");
        }
        const cbr::Xyz s = cbr::xyzOf(*standard, m_illumObs);
        const cbr::Xyz m = cbr::xyzOf(*measured, m_illumObs);
        OpenRecognitionLog("std XYZ: %6.2f %6.2f %6.2f\n", s.X, s.Y, s.Z);
        OpenRecognitionLog("tri XYZ: %6.2f %6.2f %6.2f\n", m.X, m.Y, m.Z);
        const double ratio = s.Y / m.Y;
        if (m.Y > 0.0 && std::isfinite(ratio) && ratio > 0.0) {
            factor = ratio;
        } else {
            // A black (or unreadable) measurement gives no ratio; scans stay uncorrected.
            OpenRecognitionLog("measured Y is %6.2f: no correction\n", m.Y);
        }
    }
    GetCbrParameters().colorCorrection = factor;
    OpenRecognitionLog("\ncorrection factor set to %6.4f\n\n", factor);
}

void CCBRContext::InitRegionData(const CScanPatchArray& patches)
{
    cbr::CRecognitionLogScope log;
    const bool logging = cbr::RecognitionLogEnabled();
    const CCbrParameters& params = GetCbrParameters();

    OpenRecognitionLog("\n\nCCBRContext::InitRegionData - pre-processing raw data\n\n");
    OpenRecognitionLog("Num L*     C*     h\u00b0     Start   Finish  Width Refls\n");
    OpenRecognitionLog("--- ------ ------ ------ ------- ------- ----- -----\n");

    m_regions.clear();
    m_regions.reserve(static_cast<std::size_t>(patches.GetSize()));
    double filler = m_repeat.GetMinPatchWidth();
    // A zero-width patch in the bar would never use a gap up: fill with the gap limit instead.
    if (!(filler > 0.0)) filler = params.maxGap;
    const double correction = params.colorCorrection;

    double previousEnd = 0.0;
    for (int i = 0; i < patches.GetSize(); ++i) {
        if (i > 0 && i % 5 == 0) {
            if (m_abort) break;
            platform::sleepMs(10);
            if (m_callback) m_callback(m_callbackArgument);
        }
        const CScanPatch& patch = *patches.GetAt(i);
        CReflectances curve = *patch.GetCurrentReflectances();
        if (correction != 1.0) {
            for (int w = 0; w < 31; ++w) curve.SetAt(w, curve.GetAt(w) * correction);
        }
        const cbr::Lch lch = cbr::lchOf(curve, m_illumObs);

        const double begin = patch.GetBegin();
        const double end = begin + patch.GetWidth();
        const double gap = begin - previousEnd;
        if (gap > 0.0) OpenRecognitionLog("Gap                      %7.2f %7.2f %5.2f\n", previousEnd, begin, gap);

        const bool measured = !curve.IsZero();
        if (measured)
            OpenRecognitionLog("%03i %6.2f %6.2f %6.2f %7.2f %7.2f %5.2f ", i, lch.L, lch.C, lch.h, begin, end,
                               patch.GetWidth());
        else
            OpenRecognitionLog("%03i                      %7.2f %7.2f %5.2f\n", i, begin, end, patch.GetWidth());

        if (!measured || !(previousEnd <= begin) || !(begin < end)) {
            if (measured) OpenRecognitionLog("\n");
            continue;
        }
        if (logging) logCurve(curve);

        if (gap > params.maxGap) {
            double step = filler > 0.0 ? filler : gap;
            if (gap / step > kMaxFillersPerGap) step = gap / kMaxFillersPerGap;
            // Fillers from the previous end (0.0 before the first region) up to the patch.
            int count = static_cast<int>(std::ceil(gap / step - 1e-9));
            count = std::max(count, 1);
            for (int k = 0; k < count; ++k) {
                CCbrRegion empty;
                empty.SetState(0);
                empty.SetBegin(previousEnd + k * step);
                empty.SetWidth(k + 1 < count ? step : begin - empty.GetBegin());
                m_regions.push_back(empty);
            }
            previousEnd = begin;
        } else if (gap > 0.0) {
            if (!m_regions.empty()) {
                CCbrRegion& left = m_regions.back();
                left.SetWidth(left.GetWidth() + params.rawDivideFraction * gap);
                previousEnd = left.GetBegin() + left.GetWidth();
            } else {
                previousEnd = begin; // before the first region a small gap stays uncovered
            }
        }

        CCbrRegion region;
        region.SetState(1);
        region.SetIndex(i);
        region.SetBegin(previousEnd);
        region.SetWidth(end - previousEnd);
        *region.GetReflectances() = curve;
        region.chromatic = cbr::isChromatic(curve, m_illumObs) ? 1 : 0;
        region.L = lch.L;
        region.C = lch.C;
        region.h = lch.h;
        m_regions.push_back(region);
        previousEnd = end;
        OpenRecognitionLog("\n");
    }
    OpenRecognitionLog("\n");
}
