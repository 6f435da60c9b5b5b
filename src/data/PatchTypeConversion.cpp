#include "data/PatchTypeConversion.h"

#include <array>

bool ConvertOldPatchType(int oldCode, ConvertedPatchType& converted)
{
    static constexpr std::array<ConvertedPatchType, 11> kTable = {{
        {0, 0},  // Solid
        {1, 75}, // Tint 75 %
        {1, 50}, // Tint 50 %
        {1, 25}, // Tint 25 %
        {2, 0},  // Overprint
        {3, 0},  // Gray Balance
        {5, 0},  // Spot
        {6, 0},  // Paper
        {7, 0},  // Not Used
        {8, 0},  // Unknown
        {8, 0},  // the old code 10 has no current type
    }};
    if (oldCode < 0 || oldCode >= static_cast<int>(kTable.size()))
        return false;
    converted = kTable[static_cast<std::size_t>(oldCode)];
    return true;
}
