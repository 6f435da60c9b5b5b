#include "data/PatchTypeConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row {
    int oldCode;
    int patchType;
    int tintType;
};

// Old codes and their current (type, tint), from the layout history: three tint
// codes for 75, 50 and 25 %, the later types shifted down by one, and the old
// code 10 kept as Unknown.
const Row kRows[] = {
    {0, 0, 0}, {1, 1, 75}, {2, 1, 50}, {3, 1, 25}, {4, 2, 0},  {5, 3, 0},
    {6, 5, 0}, {7, 6, 0},  {8, 7, 0},  {9, 8, 0},  {10, 8, 0},
};

TEST(PatchTypeConversion, EveryOldCodeHasItsTypeAndTint)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE("old code " + std::to_string(row.oldCode));
        ConvertedPatchType converted{-5, -5};
        ASSERT_TRUE(ConvertOldPatchType(row.oldCode, converted));
        EXPECT_EQ(row.patchType, converted.patchType);
        EXPECT_EQ(row.tintType, converted.tintType);
    }
}

// The old code 10 once mapped to 9, a type the patch factory refuses, so the
// patch was lost on the next read; it is Unknown now.
TEST(PatchTypeConversion, OldCodeTenBecomesUnknown)
{
    ConvertedPatchType converted{};
    ASSERT_TRUE(ConvertOldPatchType(10, converted));
    EXPECT_EQ(8, converted.patchType);
}

TEST(PatchTypeConversion, CodesNoLayoutWroteAreRefusedAndLeaveTheOutput)
{
    for (int code : {-1, 11, 255, -2147483647 - 1}) {
        SCOPED_TRACE(code);
        ConvertedPatchType converted{42, 43};
        EXPECT_FALSE(ConvertOldPatchType(code, converted));
        EXPECT_EQ(42, converted.patchType);
        EXPECT_EQ(43, converted.tintType);
    }
}

} // namespace
