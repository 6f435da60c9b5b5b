/*
 * Reads standard colours from CSV text and writes them into the standard-colour table file.
 * ParseStdReflCsv turns the text into rows of a name and 31 reflectances. WriteStdReflTable points
 * the table's shared directory and file name at the target, creates the table, writes one record
 * per row and then puts the old location back. InstallStandardColorLibrary does this with the
 * shipped CSV only when no file of that name is present yet.
 */
#include "colour/StdReflData.h"

#include "colour/ColorValue.h"
#include "colour/StdReflRecord.h"
#include "data/StdReflTable.h"
#include "platform/system/Paths.h"

#include <charconv>
#include <cmath>

extern const std::string_view kShippedStdColorCsv;

namespace {

constexpr const char* kStandardColorFile = "STDCOLOR.DB";
constexpr std::size_t kMaxNameLength = 49;
// The 16-bit hundredths a colour value stores its spectrum in reach 655.35.
constexpr double kMaxReflectance = 655.35;

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The back also loses a carriage return, so lines ending in CR LF parse like lines ending in
    // LF.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> splitCells(std::string_view line)
{
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        // Every comma starts a new cell, so "a,,b" gives three cells with an empty middle one, and
        // a trailing comma gives an empty last cell.
        cells.push_back(trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                   : comma - start)));
        if (comma == std::string_view::npos)
            return cells;
        start = comma + 1;
    }
}

} // namespace

std::vector<StdReflRow> ShippedStandardColorRows()
{
    std::vector<StdReflRow> rows;
    std::string error;
    // A parse error is dropped here, and the caller gets an empty vector.
    ParseStdReflCsv(kShippedStdColorCsv, rows, error);
    return rows;
}

bool ParseStdReflCsv(std::string_view text, std::vector<StdReflRow>& rows, std::string& error)
{
    rows.clear();
    bool headerSeen = false;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        error = "At line " + std::to_string(lineNumber) + ": " + message;
        rows.clear();
        return false;
    };
    while (!text.empty()) {
        // Blank and comment lines are counted too, so the number in an error message is the line
        // of the text.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string_view> cells = splitCells(line);
        if (cells.size() != 32)
            return fail("32 cells expected (a name and 31 reflectances), " + std::to_string(cells.size()) +
                        " found");
        if (!headerSeen) {
            // The header's cells are counted, but their contents are not checked.
            headerSeen = true; // "name,400,...,700"
            continue;
        }
        StdReflRow row;
        row.name = std::string(cells[0]);
        if (row.name.empty() || row.name.size() > kMaxNameLength)
            return fail("a name of 1 to 49 characters expected, " + std::to_string(row.name.size()) + " found");
        for (int i = 0; i < 31; ++i) {
            const std::string_view cell = cells[i + 1];
            double value = 0.0;
            const auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
            // The whole cell must be consumed, so "12.5x" or an empty cell fails; infinity and NaN
            // parse but are refused by isfinite.
            if (ec != std::errc() || ptr != cell.data() + cell.size() || !std::isfinite(value))
                return fail("reflectance at " + std::to_string(400 + 10 * i) + " nm is not a number: \"" +
                            std::string(cell) + "\"");
            if (value < 0.0 || value > kMaxReflectance)
                return fail("reflectance at " + std::to_string(400 + 10 * i) + " nm outside 0-655.35: \"" +
                            std::string(cell) + "\"");
            row.reflectances[i] = value;
        }
        rows.push_back(std::move(row));
    }
    if (!headerSeen)
        return fail("no header line");
    return true;
}

bool WriteStdReflTable(const std::string& directory, const std::string& fileName, const std::vector<StdReflRow>& rows)
{
    const std::string oldDirectory = CStdReflTable::GetStdReflTableDirectory();
    const std::string oldFileName = CStdReflTable::GetStdReflTableName();
    CStdReflTable::SetStdReflTableDirectory(directory);
    CStdReflTable::SetStdReflTableName(fileName);

    bool ok = false;
    {
        CStdReflTable table;
        // The table object is destroyed at this brace, before any record is written.
        ok = table.Create();
    }
    // Writing stops at the first failed record, and records written before it stay in the file;
    // after a failed Create nothing is written.
    for (const StdReflRow& row : rows) {
        if (!ok)
            break;
        CStdReflRecord record;
        record.SetName(row.name);
        record.SetReflectances(row.reflectances.data());
        ok = record.Write();
    }

    // There is no early return above, so the old directory and name are restored on every path.
    CStdReflTable::SetStdReflTableDirectory(oldDirectory);
    CStdReflTable::SetStdReflTableName(oldFileName);
    return ok;
}

bool InstallStandardColorLibrary()
{
    const std::string directory = StandardColorDirectory();
    // An existing file, matched without regard to case, is kept as it is and counts as success.
    if (platform::paths::findIgnoreCase(directory, kStandardColorFile))
        return true;
    const bool ok = WriteStdReflTable(directory, kStandardColorFile, ShippedStandardColorRows());
    ForgetStandardColorFileState();
    return ok;
}
