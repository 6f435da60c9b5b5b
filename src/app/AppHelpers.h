#pragma once
// Small helpers of the application object shared by every subsystem.

#include <vector>

namespace app {

// Rounds a tint percentage to the nearest multiple of 5 (a remainder of 3 or 4
// rounds up); 0 becomes 5 and 100 becomes 95, so a tint is never a solid or paper.
void RoundTintPercent(int& percent);

// Keeps an ascending integer array free of duplicates and at most 19 entries long.
void InsertSortedUnique(std::vector<int>& values, int value);

} // namespace app
