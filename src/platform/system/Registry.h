#pragma once
// The registry store, in place of the system registry: keys under two roots,
// key paths with backslashes compared ignoring case, string and 32-bit values.
//
// Each root is one profile file in the store's directory ("HKLM.reg.ini",
// "HKCU.reg.ini"): a section per key path, one entry per value, "s:" before a
// string and "d:" before a 32-bit value. The default value of a key has the name
// "@". The directory is the program's folder unless a test sets another.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

enum class Root { LocalMachine, CurrentUser };

// Where the store lives; an empty text goes back to the program's folder.
void setStoreDirectory(const std::string& directory);
std::string storeDirectory();

bool keyExists(Root root, std::string_view keyPath);
// Creates the key (and its parents); true when it exists afterwards.
bool createKey(Root root, std::string_view keyPath);
// Deletes the key with its values and every key below it.
bool deleteKey(Root root, std::string_view keyPath);

// Absent when the key or the value is missing or holds the other type.
std::optional<std::string> readString(Root root, std::string_view keyPath, std::string_view name);
std::optional<std::uint32_t> readDword(Root root, std::string_view keyPath, std::string_view name);

// Writing a value creates its key.
bool writeString(Root root, std::string_view keyPath, std::string_view name, std::string_view value);
bool writeDword(Root root, std::string_view keyPath, std::string_view name, std::uint32_t value);
bool deleteValue(Root root, std::string_view keyPath, std::string_view name);

// Value names of a key, and the names of its direct sub-keys.
std::vector<std::string> valueNames(Root root, std::string_view keyPath);
std::vector<std::string> subKeys(Root root, std::string_view keyPath);

} // namespace platform::registry
