#include "app/AppHelpers.h"

#include <algorithm>

namespace app {

void RoundTintPercent(int& percent)
{
    const int remainder = percent % 5;
    if (remainder != 0) percent += remainder >= 3 ? 5 - remainder : -remainder;
    if (percent <= 0) percent = 5;
    if (percent >= 100) percent = 95;
}

void InsertSortedUnique(std::vector<int>& values, int value)
{
    constexpr std::size_t kMaxEntries = 19;
    if (values.size() >= kMaxEntries) return;
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at != values.end() && *at == value) return;
    values.insert(at, value);
}

} // namespace app
