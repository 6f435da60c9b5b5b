/*
 * Implements the recognition context's storage as a row of CBRCTX.DB, the copying of bars with the
 * reversed repeat derived from the repeat definition, the ink table, the stored profile and
 * scan-time fields, the lock, and a dump of the parameters to the recognition log. SetColorBarDef
 * must run whenever the repeat changes, because the reversed repeat is rebuilt only there. SetLock
 * reads the patch-to-region map, so it works only after that map has been filled. BindFields
 * passes the 255-byte profile and the 16-bit scan time through the row buffer around the base
 * exchange.
 */
#include "CBRContext.h"

#include "colour/CbrColour.h"
#include "colour/CbrParameters.h"
#include "colour/RecognitionLog.h"
#include "data/CbrContextTable.h"
#include "data/DbTable.h"

#include <algorithm>
#include <cstring>

using cbr::OpenRecognitionLog;

// The bar is optional: with a null bar, the repeat definition and the reversed repeat stay empty.
CCBRContext::CCBRContext(int cbarNumber, const CColorBarDef* bar) : m_cbarNumber(cbarNumber)
{
    if (bar) SetColorBarDef(*bar);
}

// The base is default-constructed and then every member is taken over by the assignment operator
// below.
CCBRContext::CCBRContext(const CCBRContext& other) : CDbRecord()
{
    *this = other;
}

CCBRContext::~CCBRContext() = default;

CCBRContext& CCBRContext::operator=(const CCBRContext& other)
{
    if (this == &other) return *this;
    // m_maxScanTimeField is not copied, because BindFields sets it from m_maxScanTime before each
    // write.
    CopyKeys(other);
    m_abort = other.m_abort;
    m_lockReversed = other.m_lockReversed;
    m_profile = other.m_profile;
    // The callback and its argument are copied as pointers, so the copy reports to the same
    // receiver.
    m_callback = other.m_callback;
    m_regions = other.m_regions;
    m_scanPatches = other.m_scanPatches;
    m_repeat = other.m_repeat;
    m_reversed = other.m_reversed;
    m_jobBar = other.m_jobBar;
    m_recognized = other.m_recognized;
    m_paperReference = other.m_paperReference;
    m_scanPaper = other.m_scanPaper;
    m_patchRegion = other.m_patchRegion;
    m_callbackArgument = other.m_callbackArgument;
    m_inks = other.m_inks;
    m_illumObs = other.m_illumObs;
    m_cbarNumber = other.m_cbarNumber;
    m_lockRegion = other.m_lockRegion;
    m_lockPatch = other.m_lockPatch;
    m_profileSize = other.m_profileSize;
    m_maxScanTime = other.m_maxScanTime;
    m_rawDataOffset = other.m_rawDataOffset;
    m_paperAdjustment = other.m_paperAdjustment;
    m_reRecognition = other.m_reRecognition;
    m_foundLock = other.m_foundLock;
    return *this;
}

namespace {

// Column numbers of CBRCTX.DB. Column 4 (VALID) has no constant because it is not bound.
constexpr int kFieldLinkId = 0;
constexpr int kFieldNumber = 1;
constexpr int kFieldUniqueId = 2;
constexpr int kFieldCbarNumber = 3;
constexpr int kFieldProfile = 5;
constexpr int kFieldProfileSize = 6;
constexpr int kFieldMaxScanTime = 7;

} // namespace

// PROFILE is 255 raw bytes, which no binder of the table knows: it is put into
// the row buffer before the exchange writes it, and taken from the buffer after
// the exchange has read the row. VALID (field 4) is not bound.
bool CCBRContext::BindFields(CDbTable& table)
{
    table.BindLinkKey(kFieldLinkId, &m_linkId);
    table.BindIntKey(kFieldNumber, &m_number);
    table.BindAutoIncKey(kFieldUniqueId, &m_uniqueId);
    table.BindInt(kFieldCbarNumber, &m_cbarNumber);
    table.BindInt(kFieldProfileSize, &m_profileSize);
    table.BindInt(kFieldMaxScanTime, &m_maxScanTimeField);

    // For a row being deleted, the profile bytes and the scan-time conversion are skipped in both
    // directions.
    const bool deleting = (m_flags & DbFlag::Delete) != 0;
    if (m_mode == DbMode::Write && !deleting) {
        // The 16-bit time is widened into the 32-bit scratch that is bound to field 7.
        m_maxScanTimeField = m_maxScanTime;
        if (!table.PutBytesField(kFieldProfile, m_profile)) return false;
    }
    if (!CDbRecord::BindFields(table)) return false;
    if (m_mode == DbMode::Read && !deleting) {
        if (!table.GetBytesField(kFieldProfile, m_profile)) return false;
        // A size read from a row is clamped to the array, e.g. 300 becomes 255 and -1 becomes 0,
        // so SetProfile never copies past m_profile.
        m_profileSize = std::clamp(m_profileSize, 0, kProfileCapacity);
        // The narrowing wraps modulo 65536, e.g. a stored 70000 gives 4464.
        m_maxScanTime = static_cast<std::uint16_t>(m_maxScanTimeField);
    }
    return true;
}

std::unique_ptr<CDbTable> CCBRContext::NewTable()
{
    return std::make_unique<CCbrContextTable>();
}

bool AppendPatchAt(CColorBarDef& bar, std::unique_ptr<CPatchDef>& patch)
{
    // InsertPatch at the end (-1) can reset the start, so the start is saved and restored on the
    // patch just appended.
    const double start = patch->GetStart();
    if (!bar.InsertPatch(patch, -1, false)) return false;
    bar.GetPatchAt(bar.GetPatchCount() - 1)->SetStart(start);
    return true;
}

CColorBarDef* CCBRContext::SetColorBarDef(const CColorBarDef& bar)
{
    // The check lets a caller pass GetRepeatDef() just to rebuild the reversed repeat.
    if (&bar != &m_repeat) m_repeat = bar;
    BuildReversedRepeat();
    return &m_repeat;
}

void CCBRContext::BuildReversedRepeat()
{
    // Patches are cloned last to first and packed from 0 by width, so the original gaps are
    // dropped. Widths 2, 3 and 5 give the reversed order 5, 3, 2 with starts 0, 5 and 8.
    m_reversed.RemoveAllPatches();
    double position = 0.0;
    const auto& patches = m_repeat.GetPatchArray();
    for (auto it = patches.rbegin(); it != patches.rend(); ++it) {
        std::unique_ptr<CPatchDef> copy = (*it)->Clone();
        copy->SetStart(position);
        position += copy->GetWidth();
        AppendPatchAt(m_reversed, copy);
    }
}

void CCBRContext::SetInkCount(int count)
{
    // Every new entry is default, with id 0, so it counts as unused until SetInk fills it.
    m_inks.clear();
    if (count > 0) m_inks.resize(static_cast<std::size_t>(count));
}

int CCBRContext::SetInk(int index, std::int32_t id, const std::string& name, const CReflectances& reflectances)
{
    // The chromatic flag and L*, C*, h are not updated here; ComputeInkColours must follow.
    if (index < 0 || index >= GetInkCount()) return 0;
    CCbrInk& ink = m_inks[static_cast<std::size_t>(index)];
    ink.id = id;
    ink.name = name;
    ink.reflectances = reflectances;
    return 1;
}

void CCBRContext::ComputeInkColours()
{
    for (CCbrInk& ink : m_inks) {
        // Uses the illuminant/observer current at the call, so a later SetIllumObs needs another
        // call.
        ink.chromatic = cbr::isChromatic(ink.reflectances, m_illumObs) ? 1 : 0;
        const cbr::Lch lch = cbr::lchOf(ink.reflectances, m_illumObs);
        ink.L = lch.L;
        ink.C = lch.C;
        ink.h = lch.h;
    }
}

const CCbrInk* CCBRContext::GetInk(int index) const
{
    if (index < 0 || index >= GetInkCount()) return nullptr;
    return &m_inks[static_cast<std::size_t>(index)];
}

bool CCBRContext::IsInkUsed(int index) const
{
    const CCbrInk* ink = GetInk(index);
    // An index outside the table and an id of 0 both count as unused.
    return ink && ink->id != 0;
}

int CCBRContext::SetProfile(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes) return 1;
    // Set the size first: with a size of 100 and a length of 255, 100 bytes are copied, and with a
    // size of 0 nothing is. Bytes past n keep their old contents.
    const std::size_t n = std::min(static_cast<std::size_t>(m_profileSize), length);
    std::memcpy(m_profile.data(), bytes, n);
    return 1;
}

int CCBRContext::SetProfileSize(int size)
{
    m_profileSize = std::clamp(size, 0, kProfileCapacity);
    return 1;
}

int CCBRContext::SetMaxScanTime(std::uint16_t time)
{
    m_maxScanTime = time;
    return 1;
}

int CCBRContext::SetLock(int index, int patch, bool reversed)
{
    // The lock stores the region the recognized patch came from, taken through m_patchRegion, not
    // the patch index itself.
    if (m_repeat.GetPatchCount() == 0) return 0;
    if (index < 0 || index >= static_cast<int>(m_patchRegion.size())) return 0;
    if (patch < 0 || patch >= m_repeat.GetPatchCount()) return 0;
    m_lockRegion = m_patchRegion[static_cast<std::size_t>(index)];
    m_lockPatch = patch;
    m_lockReversed = reversed ? 1 : 0;
    return 1;
}

namespace {

const char* patchTypeName(int type)
{
    static const char* const names[] = {"Solid", "Tint",  "Overprint", "Gray Solid", "Gray Tint",
                                        "Spot.", "Paper", "Not used",  "UnknownAll"};
    // Types outside 0..8 print "UnknownAll".
    return type >= 0 && type < 9 ? names[type] : "UnknownAll";
}

} // namespace

void CCBRContext::DumpParameters() const
{
    // Returns before reading any parameter when the recognition log is off.
    if (!cbr::RecognitionLogEnabled()) return;
    const CCbrParameters& p = GetCbrParameters();
    OpenRecognitionLog("Context Parameters\n------------------------------\n");
    OpenRecognitionLog("Max. Gap              = %6.2f mm.\n", p.maxGap);
    OpenRecognitionLog("Repeat Conf.          = %6.2f%%\n", p.repeatConf * 100.0);
    OpenRecognitionLog("Desperate Conf.       = %6.2f%%\n", p.desperateConf * 100.0);
    OpenRecognitionLog("Max. Width Delta      = %6.2f mm.\n", p.maxWidthDelta);
    OpenRecognitionLog("L* Tol.               = %6.2f\n", p.lTolerance);
    OpenRecognitionLog("h\u00b0 Tol.               = %6.2f\u00b0\n", p.hTolerance);
    OpenRecognitionLog("Overprint h\u00b0 Tol.     = %6.2f\u00b0\n", p.overprintHueTolerance);
    OpenRecognitionLog("Overprint L* Tol.     = %6.2f\n", p.overprintLTolerance);
    OpenRecognitionLog("Combine Fraction      = %6.2f\n", p.combineFraction);
    OpenRecognitionLog("Laydown Relax         = %6.2f\n", p.laydownRelax);
    OpenRecognitionLog("Lock Search Timeout   = %i s.\n", p.lockSearchTimeout);
    OpenRecognitionLog("Raw Data Offset       = %6.2f mm.\n", 0.0);
    OpenRecognitionLog("h\u00b0 Sanity Tol.        = %6.2f\u00b0\n", p.sanityCheckHueTolerance);
    OpenRecognitionLog("L* Sanity Tol.        = %6.2f\n", p.sanityCheckLTolerance);
    OpenRecognitionLog("Achroma Check         = %6.2f\n", p.achromaCheck);
    OpenRecognitionLog("Stock h\u00b0 Tol.         = %6.2f\u00b0\n", p.stockHueTolerance);
    OpenRecognitionLog("Stock L* Tol.         = %6.2f\n", p.stockLTolerance);
    OpenRecognitionLog("Stock C* Tol.         = %6.2f\n", p.stockCTolerance);
    OpenRecognitionLog("Prod. Scan Valid Tol. = %6.2f\n", p.prodScanValidTolerance);
    OpenRecognitionLog("Paper DE Tolerance    = %6.2f\n", p.paperDE);
    OpenRecognitionLog("Color correction      = %6.2f\n", p.colorCorrection);
    OpenRecognitionLog("Raw Divide Fraction   = %6.2f\n", p.rawDivideFraction);
    // The minimum patch size comes from the repeat definition, not from the parameters.
    OpenRecognitionLog("Minimum Patch Size    = %6.2f mm.\n", m_repeat.GetMinPatchWidth());
    OpenRecognitionLog("Sliver Percent        = %6.2f \n", p.sliverPercent);

    OpenRecognitionLog("\nRepeat Definition\n");
    OpenRecognitionLog("Num Patch Type Width Plate(s)\n");
    OpenRecognitionLog("--- ---------- ----- --------\n");
    const auto& patches = m_repeat.GetPatchArray();
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const CPatchDef* patch = patches[i].get();
        std::string plates;
        // Up to three inks per patch. Indexes outside the ink table, such as -1, are skipped, and
        // the names are separated by spaces.
        for (int ink : {patch->GetInk(), patch->GetInk2(), patch->GetInk3()}) {
            const CCbrInk* entry = GetInk(ink);
            if (!entry) continue;
            if (!plates.empty()) plates += ' ';
            plates += entry->name;
        }
        // The patch number is zero-padded to three digits, e.g. 7 prints as "007".
        OpenRecognitionLog("%03i %10s %5.2f %s\n", static_cast<int>(i), patchTypeName(patch->GetPatchType()),
                           patch->GetWidth(), plates.c_str());
    }
}
