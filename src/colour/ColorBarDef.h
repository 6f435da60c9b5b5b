#pragma once
// CColorBarDef: one colour bar printed across the sheet: its name, comments,
// nominal patch width, flags and the ordered patches from one end of the bar to
// the other. Stored as one COLORBAR.DB row with its patches as PATCH.DB detail
// rows (linked by the bar's UNIQUE ID, NUMBER PATCHES of them, in bar order).
//
// Invariants: the patch count equals the number of patches in the list; the
// bar owns its patches. START and WIDTH are millimetres along the bar; the
// first patch normally starts at 0 and each next one where the previous ends.
//
// COLORBAR.DB fields: LINK ID (0), NUMBER (1), UNIQUE ID (2), NAME (3, 21),
// COMMENTS (4, 255), NUMBER PATCHES (5), NOMINAL WIDTH (6), LOCATION (7),
// RECOGNIZED (8), ENABLED (9), FLOPPED (10), OFFDURINGMAKEREADY (11).

#include "colour/PatchDef.h"
#include "data/DbRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CColorBarDef : public CDbRecord {
public:
    // A bar holds at most this many patches; further insertions are refused.
    static constexpr int kMaxPatches = 1024;
    // GetMinPatchWidth when the bar has no measurable patch.
    static constexpr double kNoMinPatchWidth = 999.0;

    CColorBarDef();
    ~CColorBarDef() override;
    CColorBarDef(const CColorBarDef&) = delete;

    bool BindFields(CDbTable& table) override;
    std::unique_ptr<CDbTable> NewTable() override;
    std::string GetName() override { return m_name; }

    // Deep copy: record keys, texts, values and a clone of every patch. The
    // spare codes are not copied.
    CColorBarDef& operator=(const CColorBarDef& other);

    std::string SetName(const std::string& name);
    std::string GetComments() const { return m_comments; }
    void SetComments(const std::string& comments) { m_comments = comments; }
    double GetNominalWidth() const { return m_nominalWidth; }
    void SetNominalWidth(double width) { m_nominalWidth = width; }
    int GetLocation() const { return m_location; }
    void SetLocation(int location) { m_location = location; }
    bool IsRecognized() const { return m_recognized != 0; }
    void SetRecognized(bool recognized) { m_recognized = recognized ? 1 : 0; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    bool IsFlopped() const { return m_flopped != 0; }
    void SetFlopped(bool flopped) { m_flopped = flopped ? 1 : 0; }
    bool IsOffDuringMakeready() const { return m_offDuringMakeready != 0; }
    void SetOffDuringMakeready(bool off) { m_offDuringMakeready = off ? 1 : 0; }
    int GetSpareCode(int i) const { return m_spareCodes[i]; }

    int GetPatchCount() const { return static_cast<int>(m_patches.size()); }
    // An index at or beyond the count gives the last patch; a negative index or
    // an empty bar gives null.
    CPatchDef* GetPatchAt(int index) const;
    std::vector<std::unique_ptr<CPatchDef>>& GetPatchArray() { return m_patches; }
    const std::vector<std::unique_ptr<CPatchDef>>& GetPatchArray() const { return m_patches; }

    // Takes the patch at `index` (append when out of range). With `shift` the
    // patch starts where the one before ends and the following ones move right
    // by its width. A bar of kMaxPatches refuses: the patch stays the caller's
    // (`patch` keeps it) and false is returned.
    bool InsertPatch(std::unique_ptr<CPatchDef>& patch, int index, bool shift);
    // Deletes the patch at `index` (which must name one); with `shift` the
    // following patches move left by its width, never below 0.
    void RemovePatchAt(int index, bool shift);
    void RemoveAllPatches();
    // Back to the defaults; COMMENTS and the record keys stay.
    int Reset();

    double GetLength() const;
    double GetMinPatchWidth() const;
    // Appends `count` Solid patches of `width`, inks cycling 0-7, in the
    // default ink colours; the nominal width becomes `width`.
    void FillWithSolids(int count, double width);
    // Spot patches from the spot-colour list (left as they are when there is
    // none), all others from the ink list.
    void SetPatchColors(const CInkList& inks, const CInkList* spotColors);
    void CopySolidColorsToInks(const CInkList& inks) const;
    void SwapInks(int a, int b);
    bool UsesInk(int ink) const;
    // True when no other bar of the library's COLORBAR.DB has this name. Tells
    // the user (unless quiet) about a taken name or a missing table.
    bool ValidateName(bool quiet);

private:
    std::string m_name;
    std::string m_comments;
    std::int32_t m_patchCount = 0; // stored NUMBER PATCHES; kept equal to the list size
    double m_nominalWidth = 0.0;   // millimetres
    std::int32_t m_location = 1;
    std::int32_t m_recognized = 0;
    std::int32_t m_enabled = 1;
    std::int32_t m_spareCodes[4] = {-1, -1, -1, -1};
    std::int32_t m_flopped = 0;
    std::int32_t m_offDuringMakeready = 0;
    std::vector<std::unique_ptr<CPatchDef>> m_patches;
};
