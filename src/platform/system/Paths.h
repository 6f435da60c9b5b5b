#pragma once
// Path helpers. Paths join with exactly one "/"; a file the program looks for is
// found ignoring case, since names are spelt in mixed case and files may come
// from Windows.

#include <optional>
#include <string>
#include <string_view>

namespace platform::paths {

// "a" + "b" = "a/b"; "a/" + "/b" = "a/b"; an empty side gives the other.
std::string join(std::string_view directory, std::string_view name);

// The part before the last separator ("/" or "\", whichever comes later), and
// the part after it. "dir/file.db" gives "dir" and "file.db"; "file" gives "" and "file".
std::string directoryOf(std::string_view path);
std::string fileNameOf(std::string_view path);

// The extension with its dot (".DB"), or empty.
std::string extensionOf(std::string_view path);
std::string withoutExtension(std::string_view path);

// The full path of an existing entry of `directory` whose name equals `name`
// ignoring case (an exact match wins); absent when there is none.
std::optional<std::string> findIgnoreCase(std::string_view directory, std::string_view name);

// `name` in `directory`: the existing entry found ignoring case, or the plain
// join when there is none (where a new file would go).
std::string resolveIgnoreCase(std::string_view directory, std::string_view name);

// The folder of the running executable; a test may set another.
std::string programDirectory();
void setProgramDirectory(const std::string& directory); // empty: back to the real one

std::string homeDirectory();

} // namespace platform::paths
