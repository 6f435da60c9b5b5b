#pragma once
// The string table: every user-visible text of the program by id. The texts
// live in resources/strings.txt and are compiled into the program at build
// time (cmake/EmbedStrings.cmake); nothing is looked up on disk at run time.

#include <cstddef>
#include <string_view>

namespace app {

// The text of a string id; empty when the table has no such id.
std::string_view stringTableText(unsigned id);

namespace detail {
struct StringTableEntry {
    unsigned id;
    std::string_view text;
};
// Ascending by id, without repeats (checked when the table is generated).
extern const StringTableEntry kStringTable[];
extern const std::size_t kStringTableSize;
} // namespace detail

} // namespace app
