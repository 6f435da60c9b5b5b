#pragma once
// Small helpers of the application object shared by every subsystem.

#include <string>
#include <string_view>
#include <vector>

namespace app {

// Rounds a tint percentage to the nearest multiple of 5 (a remainder of 3 or 4
// rounds up); 0 becomes 5 and 100 becomes 95, so a tint is never a solid or paper.
void RoundTintPercent(int& percent);

// Keeps an ascending integer array free of duplicates and at most 19 entries long.
void InsertSortedUnique(std::vector<int>& values, int value);

// File names of the shared library tables, from the string table: the colour-bar
// table (string 59011), and the press table (string 60000, "PRESS.DB" when the
// string table has no such text).
void GetColorBarTableName(std::string& name);
void GetPressTableName(std::string& name);
void GetDefaultPressTableName(std::string& name);

// Doubles in profile files ("Korvex32.INI", "JOB.INI"): written in the general
// format with 15 significant digits (2.5 -> "2.5", 1e20 -> "1e+20"), read with
// the C library's text-to-double rules (a leading number; none gives 0.0).
// Both always use the decimal point, whatever the process's numeric locale.
std::string doubleToProfileText(double value);
double profileTextToDouble(std::string_view text);

} // namespace app
