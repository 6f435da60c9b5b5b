#pragma once
// The standard colour library the program ships: resources/stdcolor.csv,
// compiled in at build time, and written to STDCOLOR.DB on first start when
// the standard colour folder has none.
//
// File format: UTF-8 text, one row a line, '#' lines are comments; a header
// line "name,400,...,700"; then "name,r400,...,r700" with the 31
// reflectances in percent. The rows are the table's rows in key (name) order,
// the two header rows the program passes over included.

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct StdReflRow {
    std::string name;                   // at most 49 characters
    std::array<double, 31> reflectances; // percent, 400-700 nm in 10 nm steps
};

// The shipped rows, parsed from the compiled-in text.
std::vector<StdReflRow> ShippedStandardColorRows();

// Parses the text; false with "At line N: ..." in `error` when a line is
// malformed (wrong number of values, a value that is not a number or outside
// 0-655.35, an empty or over-long name). Rows are left empty then.
bool ParseStdReflCsv(std::string_view text, std::vector<StdReflRow>& rows, std::string& error);

// Creates the standard-reflectance table `fileName` in `directory` (replacing
// any file of that name) and writes the rows. The table's program-wide file
// name and directory are left as they were.
bool WriteStdReflTable(const std::string& directory, const std::string& fileName, const std::vector<StdReflRow>& rows);

// First start: when the standard colour folder ([Standard Colors] Path,
// default the library folder) holds no STDCOLOR.DB, creates it from the
// shipped rows. True when the file exists afterwards.
bool InstallStandardColorLibrary();
