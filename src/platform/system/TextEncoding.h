#pragma once
// Text from files written on other systems: UTF-8 inside the program, with
// Windows-1252 accepted on input.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

bool isValidUtf8(std::string_view bytes);

// Each byte read as Windows-1252 and written as UTF-8. Bytes that code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls.
std::string windows1252ToUtf8(std::string_view bytes);

// The bytes as UTF-8: unchanged when valid UTF-8, otherwise read as Windows-1252.
std::string toUtf8(std::string_view bytes);

// Number of characters (code points) of valid UTF-8 text.
std::size_t utf8Length(std::string_view text);

// The first `count` characters of UTF-8 text, never splitting a character.
std::string_view utf8Prefix(std::string_view text, std::size_t count);

// ASCII case-insensitive comparison, enough for section, key and file names.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

std::string_view trim(std::string_view text);

} // namespace platform::text
