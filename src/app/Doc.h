#pragma once
// CDoc: one open job. Its path is the job folder, which holds "JOB.INI" and
// every table of the job; it owns the job's five data objects, through which
// every other subsystem reaches the job (GetActiveDoc()->GetSheetRecord(), ...).
//
// Ownership of the data objects: the document holds owning raw pointers and
// deletes what it holds when it is destroyed, in this order: targets,
// job-information record, recognition-context list, sheet record, sheet list.
// The setters only store (the caller deletes what it replaces): the job
// conversion swaps all five for fresh objects and back. The record classes are
// only declared here; Doc.cpp includes each one's header as it arrives and
// adds its delete to the destructor. Until then the slots hold null.
//
// JOB.INI is a profile file (see platform/system/Profile.h) read and written
// one value at a time, without caching. Its sections and keys:
//
//   [Identification] JobName, Project (text), Version (text, "1.00"),
//                    Setup, InitialSetup (0), BasedOn (written only)
//   [Database]       Master (0): 1 while a document holds the job open
//   [Options]        DensityAbsolute, PrintContrastAbsolute, HueErrorAbsolute,
//                    GrayBalanceAbsolute, GraynessAbsolute (1)
//   [Target Group]   Name;  [Defaults] DefaultTargetGroupName (text)
//   [SelectedKeys]   Press, Ink1..Ink8: key selection, one character per key
//   [Key]            "1".."80" (1): the older key selection, read only to
//                    build [SelectedKeys]
//   [Ribbons]        Number, Length1..LengthN, Thickness
//   [RecognitionWizard] LeftEdgeXOffsetN, RightEdgeXOffsetN, LeftCenterXOffsetN,
//                    RightCenterXOffsetN, MaxYSweep, LeftEdgeXOffset, ...
//   [Gravure] ColorBarShift; [Web] ColorbarLocationTab; [View Options] Current
//   [KeyViewPort], [SheetAnalysisRange] Enabled, Start, End
//   [KeyTrend], [KeyLABTrend], [SheetTrend], [SheetLABTrend], [TintTrend]
//                    NumberGraphs (0), Graph1...
//   [MeasInfoDlg]    LineWidth (2), AutoscaleYAxis (0), HaveHHStd (0)
// The readers pass the defaults; the table above names the usual ones.

#include <string>
#include <string_view>

class CJobInfoRecord;
class CCbrContextList;
class CSheetRecord;
class CSheetListRecord;
class CJobTargets;

class CDoc {
public:
    // Texts read from JOB.INI are cut to this many characters (a 100-character buffer).
    static constexpr std::size_t kJobIniTextLength = 99;
    // Key selection strings hold one character per ink key; migration builds this many.
    static constexpr int kSelectedKeyCount = 80;
    // Inks with a key selection of their own ([SelectedKeys] Ink1..Ink8).
    static constexpr int kSelectedKeyInks = 8;

    CDoc();
    ~CDoc();
    CDoc(const CDoc&) = delete;
    CDoc& operator=(const CDoc&) = delete;

    // The job folder.
    const std::string& GetPathName() const { return m_pathName; }
    void SetPathName(std::string folder) { m_pathName = std::move(folder); }

    // --- The job's data objects (null until made) ---------------------------
    CJobInfoRecord* GetJobInfoRecord() const { return m_pJobInfoRecord; }
    CCbrContextList* GetCbrContextList() const { return m_pCbrContextList; }
    CSheetRecord* GetSheetRecord() const { return m_pSheetRecord; }
    CSheetListRecord* GetSheetListRecord() const { return m_pSheetListRecord; }
    CJobTargets* GetJobTargets() const { return m_pJobTargets; }
    // Replace the pointer; the old object is not deleted.
    void SetJobInfoRecord(CJobInfoRecord* record) { m_pJobInfoRecord = record; }
    void SetCbrContextList(CCbrContextList* list) { m_pCbrContextList = list; }
    void SetSheetRecord(CSheetRecord* record) { m_pSheetRecord = record; }
    void SetSheetListRecord(CSheetListRecord* record) { m_pSheetListRecord = record; }
    CJobTargets* SetJobTargets(CJobTargets* targets) { return m_pJobTargets = targets; }

    // --- JOB.INI ----------------------------------------------------------------
    // With no job folder set the reads give their defaults and the writes fail.

    // The job folder + "/JOB.INI" (an existing file of that name in another
    // letter case is used as it is).
    std::string GetJobIniPath() const;

    // The leading decimal digits with an optional sign; `def` when the key or
    // the file is missing.
    int GetJobIniInt(std::string_view section, std::string_view key, int def) const;
    bool WriteJobIniInt(std::string_view section, std::string_view key, int value);
    // An empty or missing value gives `def`; otherwise the leading number of
    // the first 99 characters (0.0 when the text starts with none).
    double GetJobIniDouble(std::string_view section, std::string_view key, double def) const;
    // Written with 15 significant digits ("2.5", "0.333333333333333").
    bool WriteJobIniDouble(std::string_view section, std::string_view key, double value);
    // The value cut to 99 characters; `def` when the key is missing (an empty
    // value stays empty).
    std::string GetJobIniString(std::string_view section, std::string_view key, std::string_view def = {}) const;
    bool WriteJobIniString(std::string_view section, std::string_view key, std::string_view value);

    // --- Key selection ([SelectedKeys]) ---------------------------------------
    // Character k-1 of a selection string belongs to ink key k; "o" selects the
    // key ("X" marks a key switched off for the press, "_" one switched off
    // for an ink because the press has it off). A key beyond the string's end,
    // an empty or missing string and key number 0 count as selected.

    // Is ink key `key` (from 1) selected for ink `ink` (an index from 0, read
    // from [SelectedKeys] Ink<ink+1>), or for the press when `ink` is -1?
    bool IsKeySelected(int key, int ink) const;
    bool IsPressKeySelected(int key) const { return IsKeySelected(key, -1); }

    // On opening a job: when [SelectedKeys] Press is empty, builds the nine
    // selection strings from the older [Key] section (80 keys, each selected
    // unless [Key] "k" is 0) and writes them. False when a write failed.
    bool MigrateKeySelection();

private:
    std::string m_pathName; // the job folder

    CJobTargets* m_pJobTargets = nullptr;
    CJobInfoRecord* m_pJobInfoRecord = nullptr;
    CCbrContextList* m_pCbrContextList = nullptr;
    CSheetRecord* m_pSheetRecord = nullptr;
    CSheetListRecord* m_pSheetListRecord = nullptr;
};

// The job document of the active window, or null when no job is open. The
// shell sets it when the active window changes; tests set it directly. A
// document that is destroyed while active clears it.
CDoc* GetActiveDoc();
void SetActiveDoc(CDoc* doc);
