/*
 * Helpers shared by the application object: tint rounding, a capped sorted set of integers, table
 * file names from the string table, and the double-to-text pair used for profile files, which
 * always uses a decimal point.
 */
#include "app/AppHelpers.h"

#include "app/StringEx.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace app {

void RoundTintPercent(int& percent)
{
    // For example, 43 has remainder 3 and rounds up to 45, while 42 rounds down to 40; a negative
    // remainder such as -7 % 5 = -2 moves the value toward zero and the clamp below lifts it to 5.
    const int remainder = percent % 5;
    if (remainder != 0) percent += remainder >= 3 ? 5 - remainder : -remainder;
    if (percent <= 0) percent = 5;
    if (percent >= 100) percent = 95;
}

void InsertSortedUnique(std::vector<int>& values, int value)
{
    constexpr std::size_t kMaxEntries = 19;
    // A full array drops every further value, new or not.
    if (values.size() >= kMaxEntries) return;
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at != values.end() && *at == value) return;
    values.insert(at, value);
}

namespace {
constexpr unsigned kIdColorBarTable = 59011; // "COLORBAR.DB"
constexpr unsigned kIdPressTable = 60000;    // "PRESS.DB"
} // namespace

void GetColorBarTableName(std::string& name)
{
    name = CStringEx(kIdColorBarTable).str();
}

void GetPressTableName(std::string& name)
{
    name = CStringEx(kIdPressTable).str();
    if (name.empty()) name = "PRESS.DB";
}

void GetDefaultPressTableName(std::string& name)
{
    GetPressTableName(name);
}

std::string doubleToProfileText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

double profileTextToDouble(std::string_view text)
{
    // The C locale is made once and kept for the process.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string terminated(text);
    return ::strtod_l(terminated.c_str(), nullptr, cLocale);
}

} // namespace app
