// Colour-bar definitions: patch list editing with and without shifting, the
// patch cap, defaults, ink swaps and the COLORBAR / PATCH exchange.

#include "StandardColorEnvironment.h"

#include "colour/ColorBarDef.h"
#include "colour/PatchTypes.h"
#include "data/ColorBarTable.h"
#include "data/InkRecord.h"
#include "data/PatchTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Returns the solid through a base pointer because InsertPatch takes a std::unique_ptr<CPatchDef>
// by reference. The ink defaults to 0.
std::unique_ptr<CPatchDef> solid(double start, double width, int ink = 0)
{
    std::unique_ptr<CPatchDef> patch = std::make_unique<CPatchSolid>();
    patch->SetStart(start);
    patch->SetWidth(width);
    patch->SetInk(ink);
    return patch;
}

void add(CColorBarDef& bar, std::unique_ptr<CPatchDef> patch)
{
    // Index -1 appends without shifting. On success InsertPatch takes ownership and nulls the
    // caller's pointer, so the patch must not be touched after this call.
    ASSERT_TRUE(bar.InsertPatch(patch, -1, false));
}

std::vector<double> starts(const CColorBarDef& bar)
{
    // Gathers the starts in array order so that a whole layout can be compared in one expectation.
    std::vector<double> result;
    for (const auto& patch : bar.GetPatchArray())
        result.push_back(patch->GetStart());
    return result;
}

class ColorBarDefTest : public ::testing::Test {
protected:
    // The shipped standard colours are loaded first because patches take their default colours
    // from the standard colour entries, which the FillWithSolids test checks.
    void SetUp() override { ASSERT_TRUE(env.LoadShipped()); }
    StandardColorEnvironment env;
};

TEST_F(ColorBarDefTest, Defaults)
{
    CColorBarDef bar;
    // A new bar has location 1, is enabled and not recognized, has spare codes of -1 and has no
    // patches. GetPatchAt(0) on an empty bar gives nullptr rather than clamping.
    EXPECT_EQ(bar.GetName(), "Default Color Bar");
    EXPECT_EQ(bar.GetComments(), "");
    EXPECT_EQ(bar.GetPatchCount(), 0);
    EXPECT_EQ(bar.GetNominalWidth(), 0.0);
    EXPECT_EQ(bar.GetLocation(), 1);
    EXPECT_FALSE(bar.IsRecognized());
    EXPECT_TRUE(bar.IsEnabled());
    EXPECT_FALSE(bar.IsFlopped());
    EXPECT_FALSE(bar.IsOffDuringMakeready());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.GetSpareCode(i), -1);
    EXPECT_EQ(bar.GetLength(), 0.0);
    EXPECT_EQ(bar.GetPatchAt(0), nullptr);
}

TEST_F(ColorBarDefTest, FirstPatchStartsAtZeroWhateverTheIndex)
{
    CColorBarDef bar;
    auto patch = solid(7.0, 5.0);
    // Index 5 on an empty bar is past the end, so the patch is appended. The first patch's start
    // is forced to 0 whatever start it carried (7.0 here).
    ASSERT_TRUE(bar.InsertPatch(patch, 5, false));
    EXPECT_EQ(patch, nullptr);
    EXPECT_EQ(bar.GetPatchCount(), 1);
    EXPECT_EQ(bar.GetPatchAt(0)->GetStart(), 0.0);
}

TEST_F(ColorBarDefTest, InsertWithShiftMakesRoom)
{
    CColorBarDef bar;
    add(bar, solid(0, 5));
    add(bar, solid(5, 5));
    add(bar, solid(10, 5));
    auto first = solid(99, 5, 3);
    // A shifted insert at index 0 gives the new patch start 0 and moves every later patch by its
    // width: 0, 5, 10 become 5, 10, 15.
    ASSERT_TRUE(bar.InsertPatch(first, 0, true));
    EXPECT_EQ(starts(bar), (std::vector<double>{0, 5, 10, 15}));
    EXPECT_EQ(bar.GetPatchAt(0)->GetInk(), 3);

    // In the middle: starts where the one before ends.
    auto middle = solid(99, 2, 4);
    // At index 2 the new patch starts where patch 1 ends (5 + 5 = 10). Later patches move by its
    // width of 2, so 10 becomes 12 and 15 becomes 17.
    ASSERT_TRUE(bar.InsertPatch(middle, 2, true));
    EXPECT_EQ(starts(bar), (std::vector<double>{0, 5, 10, 12, 17}));
    EXPECT_EQ(bar.GetPatchAt(2)->GetInk(), 4);

    // Out of range means append; without shift nothing moves.
    auto last = solid(40, 5, 5);
    // Index 99 is past the end, so the patch is appended. Without shift it keeps its own start of
    // 40, leaving a gap after 17 + 5 = 22. The length is the end of the last patch: 40 + 5 = 45.
    ASSERT_TRUE(bar.InsertPatch(last, 99, false));
    EXPECT_EQ(starts(bar), (std::vector<double>{0, 5, 10, 12, 17, 40}));
    EXPECT_EQ(bar.GetLength(), 45.0);
    EXPECT_EQ(bar.GetPatchCount(), 6);
}

TEST_F(ColorBarDefTest, RemoveWithShiftNeverGoesBelowZero)
{
    CColorBarDef bar;
    add(bar, solid(0, 6));
    add(bar, solid(4, 5));
    add(bar, solid(9, 5));
    // Removing the 6-wide first patch with shift moves the rest left by 6. The start 4 would
    // become -2 and is held at 0, and 9 becomes 3.
    bar.RemovePatchAt(0, true);
    EXPECT_EQ(starts(bar), (std::vector<double>{0, 3}));
    EXPECT_EQ(bar.GetPatchCount(), 2);

    // Without shift the remaining patch keeps its start of 3, even though it is now first.
    bar.RemovePatchAt(0, false);
    EXPECT_EQ(starts(bar), (std::vector<double>{3}));
    bar.RemoveAllPatches();
    EXPECT_EQ(bar.GetPatchCount(), 0);
}

TEST_F(ColorBarDefTest, PatchAtClampsHighAndRefusesNegative)
{
    CColorBarDef bar;
    bar.FillWithSolids(3, 5.0);
    // An index past the end gives the last patch, while a negative index gives nullptr.
    EXPECT_EQ(bar.GetPatchAt(3 + 3), bar.GetPatchAt(2));
    EXPECT_EQ(bar.GetPatchAt(-1), nullptr);
    EXPECT_EQ(bar.GetPatchAt(1)->GetInk(), 1);
}

TEST_F(ColorBarDefTest, CapsAt1024Patches)
{
    CColorBarDef bar;
    // kMaxPatches is 1024, as the assertion below confirms.
    bar.FillWithSolids(CColorBarDef::kMaxPatches, 1.0);
    ASSERT_EQ(bar.GetPatchCount(), 1024);
    auto extra = solid(0, 1);
    // A full bar refuses even a shifted insert. It returns false, leaves ownership with the caller
    // and moves no patch.
    EXPECT_FALSE(bar.InsertPatch(extra, 0, true));
    ASSERT_NE(extra, nullptr) << "a refused patch stays the caller's";
    EXPECT_EQ(bar.GetPatchCount(), 1024);
    EXPECT_EQ(bar.GetPatchAt(0)->GetStart(), 0.0) << "nothing moved";
    // FillWithSolids stops silently at the cap instead of failing or going past it.
    bar.FillWithSolids(5, 1.0);
    EXPECT_EQ(bar.GetPatchCount(), 1024);
}

TEST_F(ColorBarDefTest, FillWithSolidsCyclesInksAndDefaultColours)
{
    CColorBarDef bar;
    // Ten solids of width 5 start at 0, 5, ..., 45, and the nominal width is set to the solid
    // width.
    bar.FillWithSolids(10, 5.0);
    EXPECT_EQ(bar.GetNominalWidth(), 5.0);
    // Inks cycle through 0 to 7. Inks 0 to 3 take standard entries 3, 0, 1 and 2, and inks 4 to 7
    // all take entry 4.
    const int inks[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
    const int entries[] = {3, 0, 1, 2, 4, 4, 4, 4, 3, 0};
    ASSERT_EQ(bar.GetPatchCount(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const CPatchDef* patch = bar.GetPatchAt(i);
        EXPECT_EQ(patch->GetPatchType(), kPatchSolid);
        EXPECT_EQ(patch->GetInk(), inks[i]);
        EXPECT_EQ(patch->GetStart(), 5.0 * i);
        EXPECT_EQ(patch->GetWidth(), 5.0);
        EXPECT_EQ(patch->GetColor()->GetColorName(), GetStandardColorEntry(entries[i])->name);
    }
    // Further solids follow the existing patches.
    bar.FillWithSolids(2, 3.0);
    // Appended solids begin at the end of the last patch, 45 + 5 = 50, then 53. Index 11 gets ink
    // 1, not 11 % 8 = 3, so ink numbering restarts with each call.
    EXPECT_EQ(bar.GetPatchAt(10)->GetStart(), 50.0);
    EXPECT_EQ(bar.GetPatchAt(11)->GetStart(), 53.0);
    EXPECT_EQ(bar.GetPatchAt(11)->GetInk(), 1);
}

TEST_F(ColorBarDefTest, MinPatchWidthLooksAtMeasurableTypesOnly)
{
    CColorBarDef bar;
    // With no measurable patch on the bar, the minimum stays at the sentinel 999.
    EXPECT_EQ(bar.GetMinPatchWidth(), 999.0);
    std::unique_ptr<CPatchDef> paper = std::make_unique<CPatchPaper>();
    paper->SetWidth(2.0);
    bar.InsertPatch(paper, -1, true);
    // The 2-wide paper patch is ignored. The spot (4) and the solid (6) count, so the minimum
    // becomes 4.
    EXPECT_EQ(bar.GetMinPatchWidth(), 999.0);
    std::unique_ptr<CPatchDef> spot = std::make_unique<CPatchSpot>();
    spot->SetWidth(4.0);
    bar.InsertPatch(spot, -1, true);
    add(bar, solid(0, 6));
    EXPECT_EQ(bar.GetMinPatchWidth(), 4.0);
}

struct SwapCase {
    const char* name;
    int code;
    // Each SetInk call fills the next ink slot, as the overprint and gray cases rely on.
    std::vector<int> before; // inks written with SetInk in order
    int a, b;
    // The inks expected after the swap, where -1 marks a slot that is not used.
    int ink1, ink2, ink3;
};

TEST_F(ColorBarDefTest, SwapInksReordersAsThePressExpects)
{
    // After a swap, gray and overprint inks are sorted back into ascending order. For gray, 0 1 2
    // swapped 1↔2 gives 0 2 1 and then 0 1 2. For overprint, 1 2 with 1→3 gives 3 2 and then 2 3.
    // An overprint holding neither swapped ink keeps its order 2 0. Solid and tint single inks are
    // swapped both ways, while not-used and spot patches are left alone.
    const std::vector<SwapCase> cases = {
        {"gray 0 1 2, swap 1 2: 0 2 1 ordered back", kPatchGrayBalance, {0, 1, 2}, 1, 2, 0, 1, 2},
        {"gray tint 0 1 2, swap 0 3", kPatchGrayBalanceTint, {0, 1, 2}, 0, 3, 1, 2, 3},
        {"overprint 2 0 untouched", kPatchOverprint, {2, 0}, 4, 5, 2, 0, -1},
        {"overprint 1 2, swap 1 3: 3 2 ordered", kPatchOverprint, {1, 2}, 1, 3, 2, 3, -1},
        {"solid 1, swap 1 6", kPatchSolid, {1}, 1, 6, 6, -1, -1},
        {"tint 6, swap 1 6", kPatchTint, {6}, 1, 6, 1, -1, -1},
        {"not used keeps -1", kPatchNotUsed, {-1}, 1, 2, -1, -1, -1},
        {"spot untouched", kPatchSpot, {1}, 1, 2, 1, -1, -1},
    };
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        CColorBarDef bar;
        // CreatePatch builds the patch class for a type code.
        auto patch = CreatePatch(c.code, 0);
        for (int ink : c.before)
            patch->SetInk(ink);
        ASSERT_TRUE(bar.InsertPatch(patch, -1, false));
        bar.SwapInks(c.a, c.b);
        const CPatchDef* p = bar.GetPatchAt(0);
        EXPECT_EQ(p->GetInk(), c.ink1);
        EXPECT_EQ(p->GetInk2(), c.ink2);
        EXPECT_EQ(p->GetInk3(), c.ink3);
    }
}

TEST_F(ColorBarDefTest, UsesInkLooksAtInkCarryingTypes)
{
    CColorBarDef bar;
    std::unique_ptr<CPatchDef> over = std::make_unique<CPatchOverprint>();
    over->SetInk(2);
    over->SetInk(5);
    bar.InsertPatch(over, -1, true);
    std::unique_ptr<CPatchDef> spot = std::make_unique<CPatchSpot>();
    spot->SetInk(6);
    bar.InsertPatch(spot, -1, true);
    EXPECT_TRUE(bar.UsesInk(2));
    EXPECT_TRUE(bar.UsesInk(5));
    // Overprint inks count as inks. A spot patch's ink number indexes the spot list instead, so 6
    // is not reported.
    EXPECT_FALSE(bar.UsesInk(6)) << "spot colours are not inks";
    EXPECT_FALSE(bar.UsesInk(0));
}

TEST_F(ColorBarDefTest, PatchColoursFromInksAndSpots)
{
    // Eight inks with standard colours 0 to 3 repeated, and eight spots with colours 9 to 12
    // repeated.
    CInkList inks, spots;
    for (int i = 0; i < 8; ++i) {
        inks.push_back(std::make_unique<CInkRecord>());
        inks.back()->SetStandardColor(i % 4);
        spots.push_back(std::make_unique<CInkRecord>());
        spots.back()->SetStandardColor(9 + i % 4);
    }
    CColorBarDef bar;
    bar.FillWithSolids(2, 5.0);
    std::unique_ptr<CPatchDef> spot = std::make_unique<CPatchSpot>();
    spot->SetInk(1);
    bar.InsertPatch(spot, -1, true);

    // The solids take the colours of inks 0 and 1, which are standard entries 0 and 1. The spot
    // patch has ink 1, so it takes spots[1], which is entry 9 + 1 = 10.
    bar.SetPatchColors(inks, &spots);
    EXPECT_EQ(bar.GetPatchAt(0)->GetColor()->GetColorName(), GetStandardColorEntry(0)->name);
    EXPECT_EQ(bar.GetPatchAt(1)->GetColor()->GetColorName(), GetStandardColorEntry(1)->name);
    EXPECT_EQ(bar.GetPatchAt(2)->GetColor()->GetColorName(), GetStandardColorEntry(10)->name);

    // Without a spot list the spot patch keeps its colour.
    bar.GetPatchAt(2)->GetColor()->SetColorName("Kept");
    // A null spot list recolours only ink-based patches and leaves the spot patch as it was.
    bar.SetPatchColors(inks, nullptr);
    EXPECT_EQ(bar.GetPatchAt(2)->GetColor()->GetColorName(), "Kept");

    // Solids hand their colours back to their inks.
    bar.GetPatchAt(1)->GetColor()->SetColorName("Edited");
    // Colours are copied back by ink index. Ink 1 receives "Edited", while ink 2 has no solid on
    // this bar and keeps standard entry 2.
    bar.CopySolidColorsToInks(inks);
    EXPECT_EQ(inks[1]->GetColor()->GetColorName(), "Edited");
    EXPECT_EQ(inks[2]->GetColor()->GetColorName(), GetStandardColorEntry(2)->name);
}

TEST_F(ColorBarDefTest, AssignmentIsADeepCopy)
{
    CColorBarDef source;
    source.SetName("Bar A");
    source.SetComments("for press 4");
    source.SetFlopped(true);
    source.SetOffDuringMakeready(true);
    source.SetRecognized(true);
    source.SetEnabled(false);
    source.SetLocation(3);
    source.SetUniqueId(17);
    source.FillWithSolids(3, 4.0);
    std::unique_ptr<CPatchDef> tint = CreatePatch(kPatchTint, 40);
    source.InsertPatch(tint, -1, true);

    CColorBarDef copy;
    // The target's nine patches must be replaced rather than appended to, so the count after
    // assignment is 4.
    copy.FillWithSolids(9, 1.0);
    copy = source;
    EXPECT_EQ(copy.GetName(), "Bar A");
    EXPECT_EQ(copy.GetComments(), "for press 4");
    EXPECT_TRUE(copy.IsFlopped());
    EXPECT_TRUE(copy.IsOffDuringMakeready());
    EXPECT_TRUE(copy.IsRecognized());
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_EQ(copy.GetLocation(), 3);
    EXPECT_EQ(copy.GetUniqueId(), 17);
    EXPECT_EQ(copy.GetNominalWidth(), 4.0);
    ASSERT_EQ(copy.GetPatchCount(), 4);
    // Distinct patch pointers show that the patches are cloned, not shared.
    EXPECT_NE(copy.GetPatchAt(0), source.GetPatchAt(0));
    EXPECT_EQ(copy.GetPatchAt(3)->GetPatchType(), kPatchTint);
    EXPECT_EQ(copy.GetPatchAt(3)->GetTintType(), 40);
    // The tint was appended with shift after three 4-wide solids, so it starts at 3 × 4 = 12.
    EXPECT_EQ(copy.GetPatchAt(3)->GetStart(), 12.0);

    // Reset restores the default name and flags and drops the patches, but keeps the comments and
    // the unique id. The source bar is unaffected.
    copy.Reset();
    EXPECT_EQ(copy.GetName(), "Default Color Bar");
    EXPECT_EQ(copy.GetComments(), "for press 4") << "Reset keeps the comments";
    EXPECT_EQ(copy.GetUniqueId(), 17);
    EXPECT_EQ(copy.GetPatchCount(), 0);
    EXPECT_FALSE(copy.IsFlopped());
    EXPECT_TRUE(copy.IsEnabled());
    EXPECT_EQ(source.GetPatchCount(), 4);
}

// --- the COLORBAR / PATCH exchange ------------------------------------------------

class ColorBarStoreTest : public ColorBarDefTest {
protected:
    void SetUp() override
    {
        // Creates empty colour-bar and patch tables in the environment directory before each test
        // so that Open can store and read. The table objects themselves are discarded.
        ColorBarDefTest::SetUp();
        CColorBarTable bars;
        bars.SetDirectory(env.path());
        ASSERT_TRUE(bars.Create());
        CPatchTable patches;
        patches.SetDirectory(env.path());
        ASSERT_TRUE(patches.Create());
    }
};

TEST_F(ColorBarStoreTest, RoundTripKeepsTypedPatches)
{
    CColorBarDef bar;
    bar.SetName("Job Bar");
    bar.SetComments("two of each");
    bar.SetFlopped(true);
    bar.SetLocation(2);
    // Covers every patch type code, each with its own width and key. The two tint types get values
    // 50 and 25.
    for (int code = 0; code < kPatchTypeCount; ++code) {
        auto patch = CreatePatch(code, code == kPatchTint ? 50 : code == kPatchGrayBalanceTint ? 25 : 0);
        patch->SetWidth(4.0 + code);
        patch->SetKey(code + 1);
        if (code == kPatchOverprint) {
            patch->SetInk(3);
            patch->SetInk(1);
        }
        if (code == kPatchGrayBalance) {
            patch->SetInk(2);
            patch->SetInk(3);
            patch->SetInk(0);
        }
        if (code == kPatchSpot)
            patch->SetInk(5);
        patch->GetColor()->SetColorName("colour " + std::to_string(code));
        ASSERT_TRUE(bar.InsertPatch(patch, -1, true));
    }
    // Write mode stores the bar and one row per patch, and sets the bar's unique id to the new
    // row's number.
    ASSERT_TRUE(bar.Open(DbMode::Write, 0, env.path()));
    ASSERT_NE(bar.GetUniqueId(), 0) << "the new row's number is read back";

    CColorBarDef loaded;
    // The prefill shows that a read replaces the patch list rather than adding to it.
    loaded.FillWithSolids(12, 1.0); // replaced by the stored patches
    // The identifying fields are copied so that the read finds the row just written.
    loaded.SetUniqueId(bar.GetUniqueId());
    loaded.SetLinkId(bar.GetLinkId());
    loaded.SetNumber(bar.GetNumber());
    ASSERT_TRUE(loaded.Open(DbMode::Read, 0, env.path()));

    EXPECT_EQ(loaded.GetName(), "Job Bar");
    EXPECT_EQ(loaded.GetComments(), "two of each");
    EXPECT_TRUE(loaded.IsFlopped());
    EXPECT_EQ(loaded.GetLocation(), 2);
    ASSERT_EQ(loaded.GetPatchCount(), kPatchTypeCount);
    for (int code = 0; code < kPatchTypeCount; ++code) {
        SCOPED_TRACE(code);
        // Fields that insertion or the patch class set, such as a start produced by shifting, are
        // compared against the inserted patch rather than against literals.
        const CPatchDef* stored = bar.GetPatchAt(code);
        const CPatchDef* patch = loaded.GetPatchAt(code);
        EXPECT_EQ(patch->GetPatchType(), code);
        EXPECT_EQ(patch->GetPatchName(), stored->GetPatchName());
        EXPECT_EQ(patch->GetStart(), stored->GetStart());
        EXPECT_EQ(patch->GetWidth(), 4.0 + code);
        EXPECT_EQ(patch->IsActive(), stored->IsActive());
        EXPECT_EQ(patch->GetKey(), code + 1);
        EXPECT_EQ(patch->GetInk(), stored->GetInk());
        EXPECT_EQ(patch->GetInk2(), stored->GetInk2());
        EXPECT_EQ(patch->GetInk3(), stored->GetInk3());
        EXPECT_EQ(patch->GetScreenPercentage(), stored->GetScreenPercentage());
        EXPECT_EQ(patch->GetTintType(), stored->GetTintType());
        EXPECT_EQ(patch->GetColor()->GetColorName(), "colour " + std::to_string(code));
        EXPECT_EQ(patch->GetColor()->GetL(), stored->GetColor()->GetL());
    }
    EXPECT_EQ(loaded.GetPatchAt(kPatchGrayBalanceTint)->GetTintType(), 25);
    // The value 50 given to CreatePatch for a tint reads back as its screen percentage, and the
    // gray tint keeps tint type 25.
    EXPECT_EQ(loaded.GetPatchAt(kPatchTint)->GetScreenPercentage(), 50);
}

// A stored patch whose type code no patch class has cannot be made: the bar
// does not load, rather than holding a patch of the wrong kind.
TEST_F(ColorBarStoreTest, UnknownStoredPatchTypeFailsTheLoad)
{
    CColorBarDef bar;
    bar.FillWithSolids(3, 5.0);
    // Stores three patch rows, the second of which is then given a bad type code.
    ASSERT_TRUE(bar.Open(DbMode::Write, 0, env.path()));
    {
        CPatchTable rows;
        rows.SetDirectory(env.path());
        ASSERT_TRUE(rows.Open());
        ASSERT_TRUE(rows.SetToBegin());
        // These calls step to the second stored row.
        ASSERT_TRUE(rows.GetNextRecord());
        ASSERT_TRUE(rows.GetNextRecord());
        const std::int32_t badType = 12;
        ASSERT_TRUE(rows.PutLongField(CPatchTable::kPatchTypeField, &badType));
        ASSERT_TRUE(rows.ModifyRecord());
    }
    CColorBarDef loaded;
    loaded.SetUniqueId(bar.GetUniqueId());
    // The load reports failure rather than returning a bar holding a patch of the wrong kind.
    EXPECT_FALSE(loaded.Open(DbMode::Read, 0, env.path()));
}

TEST_F(ColorBarStoreTest, ValidateNameAgainstTheLibrary)
{
    CColorBarDef stored;
    stored.SetName("Taken");
    stored.FillWithSolids(2, 5.0);
    // Stores a bar named "Taken" so that the library holds that name.
    ASSERT_TRUE(stored.Open(DbMode::Write, 0, env.path()));

    CColorBarDef other;
    other.SetName("Free");
    // A name not yet in the library passes, and a stored name fails.
    EXPECT_TRUE(other.ValidateName(true));
    other.SetName("Taken");
    EXPECT_FALSE(other.ValidateName(true));
}

TEST_F(ColorBarDefTest, ValidateNameWithoutTheTableFails)
{
    CColorBarDef bar;
    // The base fixture creates no tables, and validation then fails rather than passing.
    EXPECT_FALSE(bar.ValidateName(true));
}

} // namespace
