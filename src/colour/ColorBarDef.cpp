/*
 * Keeps one colour bar as a database record that owns an ordered list of patch definitions, and
 * edits that list. BindFields ties the bar's fields to a COLORBAR table and attaches the patches
 * as detail rows of a PATCH table in the same folder, linked by the unique id. Every method that
 * changes the list also sets m_patchCount to the list size. The shifting insert and remove keep
 * the START values laid end to end.
 */
#include "colour/ColorBarDef.h"

#include "app/App.h"
#include "app/StringEx.h"
#include "colour/PatchTypes.h"
#include "data/ColorBarTable.h"
#include "data/DbTable.h"
#include "data/InkRecord.h"
#include "data/PatchTable.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// String table ids, turned into text through CStringEx: the default bar name, the table name for
// the name check, and two pairs of error messages.
constexpr unsigned kIdsDefaultColorBar = 59035;
constexpr unsigned kIdsColorBarTable = 59011;
constexpr unsigned kIdsNameNotUnique = 59156;
constexpr unsigned kIdsNameNotUniqueDetails = 59157;
constexpr unsigned kIdsFilesMissing = 59133;
constexpr unsigned kIdsColorBarFilesMissingDetails = 59158;

// Standard colour entry of the default colour of inks 0-7 in a new bar:
// black, cyan, magenta, yellow, then the paper for the four spare units.
constexpr int kDefaultInkEntry[8] = {3, 0, 1, 2, 4, 4, 4, 4};

// Overprint patches carry a second ink and the two gray-balance types a third; SwapInks uses these
// to know how many inks to write back.
bool isMultiInk(int type)
{
    return type == kPatchOverprint || type == kPatchGrayBalance || type == kPatchGrayBalanceTint;
}

bool isThreeInk(int type)
{
    return type == kPatchGrayBalance || type == kPatchGrayBalanceTint;
}

// Exchanges the pair when the earlier is greater and the later names an ink
// beyond the first: a later ink 0 (or none) is never moved forward.
void orderPair(int& earlier, int& later)
{
    if (earlier > later && later >= 1)
        std::swap(earlier, later);
}

} // namespace

CColorBarDef::CColorBarDef()
    : m_name(CStringEx(kIdsDefaultColorBar).str())
{
}

CColorBarDef::~CColorBarDef() = default;

std::unique_ptr<CDbTable> CColorBarDef::NewTable()
{
    return std::make_unique<CColorBarTable>();
}

bool CColorBarDef::BindFields(CDbTable& table)
{
    table.BindLinkKey(0, &m_linkId);
    table.BindIntKey(1, &m_number);
    table.BindAutoIncKey(2, &m_uniqueId);
    table.BindString(3, &m_name);
    table.BindString(4, &m_comments);
    table.BindInt(5, &m_patchCount);
    table.BindDouble(6, &m_nominalWidth);
    table.BindInt(7, &m_location);
    table.BindInt(8, &m_recognized);
    table.BindInt(9, &m_enabled);
    table.BindInt(10, &m_flopped);
    table.BindInt(11, &m_offDuringMakeready);
    // The count is refreshed from the list before the detail array is attached, because the detail
    // array is handed the address of this count together with the unique id that links its rows.
    m_patchCount = static_cast<std::int32_t>(m_patches.size());
    // The patches lie beside the bars, in PATCH.DB of the same folder.
    auto patches = std::make_unique<CPatchTable>();
    patches->OpenIn(table.GetDirectory(), {}, m_flags);
    table.AddDetailArray(std::move(patches), &m_uniqueId, &m_patchCount, m_patches);
    return CDbRecord::BindFields(table);
}

CColorBarDef& CColorBarDef::operator=(const CColorBarDef& other)
{
    if (this == &other)
        return *this;
    // Patches are dropped first, so the list ends up holding only clones of the other bar's
    // patches; a patch whose Clone returns null is skipped.
    RemoveAllPatches();
    CopyKeys(other);
    m_name = other.m_name;
    m_comments = other.m_comments;
    m_nominalWidth = other.m_nominalWidth;
    m_location = other.m_location;
    m_enabled = other.m_enabled;
    m_recognized = other.m_recognized;
    for (const auto& patch : other.m_patches) {
        if (auto copy = patch->Clone())
            m_patches.push_back(std::move(copy));
    }
    // The count follows the list, also when a clone failed for want of memory.
    m_patchCount = static_cast<std::int32_t>(m_patches.size());
    m_flopped = other.m_flopped;
    m_offDuringMakeready = other.m_offDuringMakeready;
    return *this;
}

std::string CColorBarDef::SetName(const std::string& name)
{
    m_name = name;
    return m_name;
}

CPatchDef* CColorBarDef::GetPatchAt(int index) const
{
    if (index < 0 || m_patches.empty())
        return nullptr;
    // The index is clamped to the last patch: with 3 patches, index 7 returns patch 2.
    return m_patches[std::min(static_cast<std::size_t>(index), m_patches.size() - 1)].get();
}

bool CColorBarDef::InsertPatch(std::unique_ptr<CPatchDef>& patch, int index, bool shift)
{
    if (patch == nullptr || GetPatchCount() >= kMaxPatches)
        return false;
    if (m_patches.empty()) {
        patch->SetStart(0.0);
        m_patches.push_back(std::move(patch));
        m_patchCount = 1;
        return true;
    }
    if (index < 0 || index >= GetPatchCount())
        index = GetPatchCount();
    // Example: patches start at 0 and 5, each 5 wide, and a 3-wide patch is inserted at 1. It
    // starts at 0 + 5 = 5, the old patch 1 moves to 8, and the starts then read 0, 5, 8. Without
    // shift, the caller's START is kept and no other patch moves.
    if (shift) {
        if (index == 0) {
            patch->SetStart(0.0);
        } else {
            const CPatchDef* before = m_patches[index - 1].get();
            patch->SetStart(before->GetStart() + before->GetWidth());
        }
        // Shifting happens before the insert, so the indices from `index` on are exactly the
        // patches that will follow the new one.
        for (std::size_t i = index; i < m_patches.size(); ++i)
            m_patches[i]->SetStart(m_patches[i]->GetStart() + patch->GetWidth());
    }
    m_patches.insert(m_patches.begin() + index, std::move(patch));
    m_patchCount = GetPatchCount();
    return true;
}

void CColorBarDef::RemovePatchAt(int index, bool shift)
{
    if (index < 0 || index >= GetPatchCount())
        return; // the caller names an existing patch
    const double width = m_patches[index]->GetWidth();
    if (shift) {
        // Example: starts 0, 5, 8 with widths 5, 3, 4; removing index 1 moves the last patch from
        // 8 to 5. The width is read before the erase, because the erase destroys the patch.
        for (std::size_t i = index + 1; i < m_patches.size(); ++i)
            m_patches[i]->SetStart(std::max(0.0, m_patches[i]->GetStart() - width));
    }
    m_patches.erase(m_patches.begin() + index);
    m_patchCount = GetPatchCount();
}

void CColorBarDef::RemoveAllPatches()
{
    m_patches.clear();
    m_patchCount = 0;
}

int CColorBarDef::Reset()
{
    // Returns 1 in every case. The spare codes, which operator= does not copy, are set back to -1
    // here.
    RemoveAllPatches();
    m_name = CStringEx(kIdsDefaultColorBar).str();
    m_nominalWidth = 0.0;
    std::fill(std::begin(m_spareCodes), std::end(m_spareCodes), -1);
    m_location = 1;
    m_enabled = 1;
    m_recognized = 0;
    m_flopped = 0;
    m_offDuringMakeready = 0;
    return 1;
}

double CColorBarDef::GetLength() const
{
    if (m_patches.empty())
        return 0.0;
    return m_patches.back()->GetStart() + m_patches.back()->GetWidth();
}

double CColorBarDef::GetMinPatchWidth() const
{
    double minimum = kNoMinPatchWidth;
    for (const auto& patch : m_patches) {
        // Only types numbered up to kPatchSpot count. If none of them is narrower than 999 mm,
        // kNoMinPatchWidth comes back.
        if (patch->GetPatchType() <= kPatchSpot)
            minimum = std::min(minimum, patch->GetWidth());
    }
    return minimum;
}

void CColorBarDef::FillWithSolids(int count, double width)
{
    // The nominal width is set even when count is 0. Example: count 10 gives inks 0-7 and then 0,
    // 1; the first patch gets standard entry 3 and the fifth to eighth get entry 4. Each patch is
    // appended where the current last one ends.
    m_nominalWidth = width;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CPatchDef> patch = std::make_unique<CPatchSolid>();
        const int ink = i % 8;
        patch->SetInk(ink);
        patch->SetWidth(width);
        patch->SetStandardColor(kDefaultInkEntry[ink]);
        // A refused insert (a full bar) ends the fill; `patch` still owns the refused patch and
        // frees it when the loop body ends.
        if (!InsertPatch(patch, -1, true))
            return;
    }
}

void CColorBarDef::SetPatchColors(const CInkList& inks, const CInkList* spotColors)
{
    for (const auto& patch : m_patches) {
        if (patch->GetPatchType() == kPatchSpot) {
            if (spotColors != nullptr)
                patch->SetColorFromInks(*spotColors);
        } else {
            patch->SetColorFromInks(inks);
        }
    }
}

void CColorBarDef::CopySolidColorsToInks(const CInkList& inks) const
{
    for (const auto& patch : m_patches) {
        // Although the method is const, it writes into the ink list's colours through its
        // pointers. Each Solid patch whose ink is 0-7 and present in the list overwrites that
        // ink's colour, so when two Solids share an ink the later one in the bar wins.
        if (patch->GetPatchType() != kPatchSolid)
            continue;
        const int ink = patch->GetInk();
        if (ink >= 0 && ink <= 7 && static_cast<std::size_t>(ink) < inks.size() && inks[ink])
            *inks[ink]->GetColor() = *patch->GetColor();
    }
}

void CColorBarDef::SwapInks(int a, int b)
{
    for (const auto& patch : m_patches) {
        const int type = patch->GetPatchType();
        if (type == kPatchSpot)
            continue;
        int inks[3] = {patch->GetInk(), patch->GetInk2(), patch->GetInk3()};
        for (int& ink : inks) {
            if (ink == a)
                ink = b;
            else if (ink == b)
                ink = a;
        }
        // The three compares sort the inks ascending but never move an ink below 1 forward: {3, 1,
        // 2} becomes {1, 2, 3}, while {2, 1, 0} becomes {1, 2, 0} with ink 0 staying last.
        orderPair(inks[0], inks[1]);
        orderPair(inks[0], inks[2]);
        orderPair(inks[1], inks[2]);
        // Multi-ink SetInk shifts along, so writing first, second, third in
        // turn leaves them in that order.
        patch->SetInk(inks[0]);
        if (isMultiInk(type))
            patch->SetInk(inks[1]);
        if (isThreeInk(type))
            patch->SetInk(inks[2]);
    }
}

bool CColorBarDef::UsesInk(int ink) const
{
    for (const auto& patch : m_patches) {
        switch (patch->GetPatchType()) {
        case kPatchSolid:
        case kPatchTint:
            if (patch->GetInk() == ink)
                return true;
            break;
        case kPatchOverprint:
            if (patch->GetInk() == ink || patch->GetInk2() == ink)
                return true;
            break;
        case kPatchGrayBalance:
        case kPatchGrayBalanceTint:
            if (patch->GetInk() == ink || patch->GetInk2() == ink || patch->GetInk3() == ink)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool CColorBarDef::ValidateName(bool quiet)
{
    std::string libraryPath;
    GetApp()->GetLibraryPath(libraryPath);
    // IsNameUnique is given the NAME field position 3 and the library's colour bar table. A result
    // of 1 means unique and 0 means taken; any other result is reported as missing files, even
    // when quiet is set.
    const int unique = IsNameUnique(3, m_name, libraryPath, CStringEx(kIdsColorBarTable).str());
    if (unique == 1)
        return true;
    if (unique == 0) {
        if (!quiet)
            GetApp()->ReportErrorIds(kIdsNameNotUnique, kIdsNameNotUniqueDetails);
        return false;
    }
    GetApp()->ReportErrorIds(kIdsFilesMissing, kIdsColorBarFilesMissingDetails);
    return false;
}
