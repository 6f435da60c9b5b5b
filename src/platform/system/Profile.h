#pragma once
// Profile files: INI files read and written with the private-profile semantics
// the program was built on.
//
//   [Section]          section names and key names compare ignoring case;
//   Key = value        blanks around names and values are trimmed;
//   ; comment          comment lines and lines without "=" are kept on rewrite.
//
// Every read sees the file as it is on disk (no cache); every write goes to disk
// at once by writing a temporary file beside it and renaming it over the old one,
// so a crash never leaves a torn file. Files are read as UTF-8, or as
// Windows-1252 when they are not valid UTF-8; they are written as UTF-8, keeping
// the line ends (CRLF or LF) the file had. A missing file reads as empty.

#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

// The integer of a value: leading decimal digits with an optional sign ("12abc"
// gives 12, "abc" gives 0); `def` when the key is missing or its value empty.
int readInt(const std::string& file, std::string_view section, std::string_view key, int def);

// The value, or `def` when the key is missing; cut to `bufferSize - 1`
// characters (counted in characters, not bytes) as a buffer of that size would.
// A bufferSize of 0 gives an empty text.
std::string readString(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view def, std::size_t bufferSize = 4096);

// True when the key is present in the section (even with an empty value).
bool hasKey(const std::string& file, std::string_view section, std::string_view key);

// Writes a value, creating the file and the section as needed. False when the
// file cannot be written; the old file is then unchanged.
bool writeString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value);

// Creates an empty section when the file has none of that name.
bool createSection(const std::string& file, std::string_view section);

bool deleteKey(const std::string& file, std::string_view section, std::string_view key);
bool deleteSection(const std::string& file, std::string_view section);

// The write with no section, key and value: nothing is cached, so there is
// nothing to flush; kept so callers can state the intent.
bool flush(const std::string& file);

// Section names in file order; key names of one section in file order.
std::vector<std::string> sections(const std::string& file);
std::vector<std::string> keys(const std::string& file, std::string_view section);

} // namespace platform::profile
