#pragma once
// CCBRContext: the recognition context of one colour bar of a job.
//
// It holds what recognition needs (the bar's repeat definition, the job's
// inks with their curves, the scanned patches and the regions made of them,
// the paper reference, a lock given by the caller) and what recognition
// produces (the recognized bar, the scan's paper, the patch-to-region map).
// It is also the record of the job table "CBRCTX.DB", one row per bar:
//
//   #  field            engine type          member
//   0  LINK ID          INT32                record base (link key)
//   1  NUMBER           INT32                record base (integer key)
//   2  UNIQUE ID        INT32 auto-increment record base (key)
//   3  CBAR NUMBER      INT32                the bar's number in the job
//   4  VALID            INT32                not bound, never set (a save writes 0)
//   5  PROFILE          BYTES 255            the instrument's recognition profile
//   6  SIZE OF PROFILE  INT32                bytes of it in use, 0 .. 255
//   7  MAX SCAN TIME    INT32                scan-time limit (16-bit in memory)
//
// Inks, bars, regions and the paper adjustment live in memory only.
//
// The four bars:
//   repeat definition  the patches of one repeat of the bar (SetColorBarDef)
//   reversed repeat    the same patches last to first, positions from 0
//   job's bar          GetColorBarDef: the bar as last stored; RECOGNIZED
//                      chooses initial or production recognition
//   recognized bar     GetSecondColorBarDef: what recognition produced
//
// Recognition stages and the functions that run them:
//
//   LoadScan ──► InitRegionData (regions)        ScanRegions.cpp
//   Recognize ─┬► RecognizeInitialColorBar       InitialRecognition.cpp
//              └► RecognizeProductionColorBar    ProductionRecognition.cpp
//                   └ on failure: initial recognition again for the sheet
//                     drift, then production once more with it

#include "colour/CbrRegion.h"
#include "colour/ColorBarDef.h"
#include "colour/Reflectances.h"
#include "colour/ScanPatch.h"
#include "data/DbRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPelmoMeasureEvent;
namespace cbr {
class Matcher;
}

// One ink of the job, in the job's ink order.
struct CCbrInk {
    std::int32_t id = 0;          // 0: the ink is not used in the job
    std::string name;
    CReflectances reflectances;   // the ink's solid
    std::int32_t chromatic = 0;   // the colour library's chromatic test
    double L = 0.0;               // under the context's illuminant/observer
    double C = 0.0;
    double h = 0.0;               // degrees
};

// Called every fifth scanned patch while regions are built, so the user
// interface can process its messages and set the abort flag.
using CbrProgressCallback = void (*)(void* argument);

class CCBRContext : public CDbRecord {
public:
    static constexpr int kProfileCapacity = 255;

    explicit CCBRContext(int cbarNumber = 0, const CColorBarDef* bar = nullptr);
    CCBRContext(const CCBRContext& other);
    CCBRContext& operator=(const CCBRContext& other);
    ~CCBRContext() override;

    // --- Record ---------------------------------------------------------------
    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;

    // --- Bars -----------------------------------------------------------------
    // Copies the bar into the repeat definition and rebuilds the reversed repeat.
    CColorBarDef* SetColorBarDef(const CColorBarDef& bar);
    CColorBarDef* GetRepeatDef() { return &m_repeat; }
    const CColorBarDef* GetRepeatDef() const { return &m_repeat; }
    const CColorBarDef* GetReversedRepeatDef() const { return &m_reversed; }
    CColorBarDef* GetColorBarDef() { return &m_jobBar; }
    const CColorBarDef* GetColorBarDef() const { return &m_jobBar; }
    CColorBarDef* GetSecondColorBarDef() { return &m_recognized; }
    const CColorBarDef* GetSecondColorBarDef() const { return &m_recognized; }

    // --- Inks -----------------------------------------------------------------
    // Frees the ink table and makes `count` new entries (none for count <= 0).
    void SetInkCount(int count);
    // 0 when `index` is outside the table, else 1.
    int SetInk(int index, std::int32_t id, const std::string& name, const CReflectances& reflectances);
    // The chromatic flag and L*, C*, h of every entry.
    void ComputeInkColours();
    int GetInkCount() const { return static_cast<int>(m_inks.size()); }
    const CCbrInk* GetInk(int index) const;
    // The ink is in the table and used in the job (its id is not 0).
    bool IsInkUsed(int index) const;

    // --- Stored fields ----------------------------------------------------------
    int GetCbarNumber() const { return m_cbarNumber; }
    // Copies SIZE OF PROFILE bytes, never more than `length`; returns 1.
    int SetProfile(const std::uint8_t* bytes, std::size_t length);
    // n, or 255 for n of 256 or more (0 for a negative n); returns 1.
    int SetProfileSize(int size);
    int SetMaxScanTime(std::uint16_t time);
    const std::uint8_t* GetProfile() const { return m_profile.data(); }
    int GetProfileSize() const { return m_profileSize; }
    std::uint16_t GetMaxScanTime() const { return m_maxScanTime; }

    // --- Lock -----------------------------------------------------------------
    // Locks recognized patch `index` (through the region it was made from) to
    // repeat patch `patch`. 0 without a repeat definition or with an index
    // out of range, else 1.
    int SetLock(int index, int patch, bool reversed);
    int GetLockRegion() const { return m_lockRegion; }
    int GetLockPatch() const { return m_lockPatch; }
    bool IsLockReversed() const { return m_lockReversed != 0; }
    bool HasLock() const { return m_lockRegion != -1 && m_lockPatch != -1; }
    // One region number per patch of the recognized bar.
    const std::vector<int>& GetPatchRegionMap() const { return m_patchRegion; }

    // --- Scan -------------------------------------------------------------------
    // Takes a scan: regions and scanned patches are emptied, then filled from
    // the event. False for a null event, a scan that cannot be loaded, or when
    // the user aborted while the regions were built.
    bool LoadScan(const CPelmoMeasureEvent* event);
    // Rebuilds the regions from scanned patches.
    void InitRegionData(const CScanPatchArray& patches);
    // Y(standard) / Y(measured) becomes the process-wide colour correction;
    // 1.0 when either is null or the measured Y is 0.
    void SetColorCorrectionFactor(const CReflectances* standard, const CReflectances* measured);

    const CScanPatchArray& GetScanPatches() const { return m_scanPatches; }
    const std::vector<CCbrRegion>& GetRegions() const { return m_regions; }
    std::vector<CCbrRegion>& GetRegions() { return m_regions; }

    // --- Recognition ------------------------------------------------------------
    // Initial recognition for a bar not recognized yet, production recognition
    // for one that is. 0 on failure: an invalid context, an initial
    // recognition that found no lock, or production recognition failing twice.
    int Recognize();

    void SetAbort(bool abort) { m_abort = abort ? 1 : 0; }
    bool IsAborted() const { return m_abort != 0; }
    void SetProgressCallback(CbrProgressCallback callback, void* argument)
    {
        m_callback = callback;
        m_callbackArgument = argument;
    }

    int GetIllumObs() const { return m_illumObs; }
    void SetIllumObs(int illumObs) { m_illumObs = illumObs; }

    CReflectances* GetPaperReference() { return &m_paperReference; }
    const CReflectances* GetPaperReference() const { return &m_paperReference; }
    const CReflectances* GetScanPaper() const { return &m_scanPaper; }

    double GetPaperAdjustment() const { return m_paperAdjustment; }
    void SetPaperAdjustment(double mm) { m_paperAdjustment = mm; }
    bool WasReRecognized() const { return m_reRecognition != 0; }
    double GetRawDataOffset() const { return m_rawDataOffset; }

    // True when the last initial recognition found a lock (given or searched)
    // and laid the bar down from it.
    bool FoundLock() const { return m_foundLock; }

private:
    friend class CbrInitialRecognition;
    friend class CbrProductionRecognition;
    friend CColorBarDef* RecognizeInitialColorBar(CCBRContext& context);
    friend bool RecognizeProductionColorBar(CCBRContext& context);

    void BuildReversedRepeat();
    // Which ink each region shows (-1 none); logs the ink table and the assignments.
    void CreateInkAssignments(const cbr::Matcher& matcher);
    void DumpParameters() const;

    std::int32_t m_abort = 0;
    std::int32_t m_lockReversed = 0;
    std::array<std::uint8_t, kProfileCapacity> m_profile{};
    CbrProgressCallback m_callback = nullptr;
    std::vector<CCbrRegion> m_regions;
    CScanPatchArray m_scanPatches;
    CColorBarDef m_repeat;
    CColorBarDef m_reversed;
    CColorBarDef m_jobBar;
    CColorBarDef m_recognized;
    CReflectances m_paperReference;
    CReflectances m_scanPaper;
    std::vector<int> m_patchRegion;
    void* m_callbackArgument = nullptr;
    std::vector<CCbrInk> m_inks;
    std::int32_t m_illumObs = 4;
    std::int32_t m_cbarNumber = 0;
    std::int32_t m_lockRegion = -1;
    std::int32_t m_lockPatch = -1;
    std::int32_t m_profileSize = 0;
    std::uint16_t m_maxScanTime = 0;
    double m_rawDataOffset = 0.0;
    double m_paperAdjustment = 0.0; // mm: sheet drift added to every expected position in production
    std::int32_t m_reRecognition = 0;
    bool m_foundLock = false;       // outcome of the last initial recognition

    // Stored-field scratch for the 32-bit MAX SCAN TIME field.
    std::int32_t m_maxScanTimeField = 0;
};

// Initial recognition: the recognized bar from the regions (never null).
CColorBarDef* RecognizeInitialColorBar(CCBRContext& context);
// Production recognition: true when enough active patches of the job's bar
// were found where expected.
bool RecognizeProductionColorBar(CCBRContext& context);

// Appends a patch keeping its START (InsertPatch puts the first patch of a bar
// at 0). False when the bar is full; the patch then stays the caller's.
bool AppendPatchAt(CColorBarDef& bar, std::unique_ptr<CPatchDef>& patch);
