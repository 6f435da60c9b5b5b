/*
 * Maps registry keys and values onto two profile files, one per root, with nothing held in memory
 * between calls. Each public call normalises its key path, finds the root's file through
 * storeDirectory, and reads or writes sections and entries through the profile functions. Values
 * are stored as tagged texts ("s:" quoted and escaped, "d:" decimal) so a read can tell the two
 * types apart. Writes create the key and its parents first. The store directory is the only shared
 * state and is guarded by a mutex.
 */
#include "Registry.h"

#include "Paths.h"
#include "Profile.h"
#include "TextEncoding.h"

#include <charconv>
#include <mutex>

namespace platform::registry {
namespace {

// Function-local statics give the mutex and the override a single instance that every thread
// shares.
std::mutex& storeMutex()
{
    static std::mutex m;
    return m;
}

std::string& storeOverride()
{
    static std::string dir;
    return dir;
}

std::string storeFile(Root root)
{
    return paths::join(storeDirectory(), root == Root::LocalMachine ? "HKLM.reg.ini" : "HKCU.reg.ini");
}

// "\Software\\Borland\" -> "Software\Borland": no empty parts, no blanks around them.
std::string normalise(std::string_view keyPath)
{
    std::string out;
    std::size_t start = 0;
    while (start <= keyPath.size()) {
        std::size_t end = keyPath.find('\\', start);
        if (end == std::string_view::npos) end = keyPath.size();
        const std::string_view part = text::trim(keyPath.substr(start, end - start));
        if (!part.empty()) {
            if (!out.empty()) out += '\\';
            out += part;
        }
        start = end + 1;
    }
    return out;
}

// A key path or value name must survive being a section or key of a profile file.
bool storable(std::string_view name)
{
    for (char c : name)
        if (c == '\r' || c == '\n' || c == '[' || c == ']' || c == '=') return false;
    return true;
}

// A value name must also come back as itself: a line that starts with ";" is a
// comment, and "@" is how the key's default value is stored.
bool storableValueName(std::string_view name)
{
    const std::string_view t = text::trim(name);
    // The trimmed name is tested because the profile file trims blanks around key names, so " ;x"
    // would be written back as the comment ";x". The empty name passes and is stored as "@".
    return storable(name) && !t.starts_with(';') && t != "@";
}

std::string valueKey(std::string_view name)
{
    // An empty value name is the key's default value, kept under the entry "@".
    return name.empty() ? std::string("@") : std::string(name);
}

std::string encodeString(std::string_view value)
{
    // The quotes keep leading and trailing blanks from being trimmed by the profile file. Escaping
    // CR, LF, quote and backslash keeps the value on one line, so the text a"b is stored as
    // s:"a\"b".
    std::string out = "s:\"";
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

std::optional<std::string> decodeString(std::string_view stored)
{
    // Needs the three-character prefix and a closing quote. A "d:" value or any other text gives
    // nullopt, which is how readString reports a value of the other type.
    if (stored.size() < 4 || stored.substr(0, 3) != "s:\"" || stored.back() != '"') return std::nullopt;
    stored = stored.substr(3, stored.size() - 4);
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        char c = stored[i];
        // A backslash takes the next character: r and n become CR and LF, and any other character
        // stands for itself. A lone backslash at the very end is kept as is.
        if (c == '\\' && i + 1 < stored.size()) {
            c = stored[++i];
            if (c == 'r') c = '\r';
            else if (c == 'n') c = '\n';
        }
        out += c;
    }
    return out;
}

bool createKeyLocked(Root root, const std::string& key)
{
    // For "A\B\C" the loop creates "A", then "A\B", and the last call creates "A\B\C". An empty
    // path or one with header-breaking characters is refused before anything is written.
    if (key.empty() || !storable(key)) return false;
    const std::string file = storeFile(root);
    // Parents first, so that every key's parent exists as in the real registry.
    for (std::size_t at = key.find('\\'); at != std::string::npos; at = key.find('\\', at + 1))
        if (!profile::createSection(file, key.substr(0, at))) return false;
    return profile::createSection(file, key);
}

bool hasSection(const std::string& file, const std::string& key)
{
    for (const std::string& s : profile::sections(file))
        if (text::equalsIgnoreCase(s, key)) return true;
    return false;
}

bool isBelow(std::string_view candidate, std::string_view key)
{
    // True only for a strict descendant, compared ignoring case: the character after the prefix
    // must be a backslash and at least one more must follow. So "AB" is not below "A".
    return candidate.size() > key.size() + 1 && candidate[key.size()] == '\\' &&
           text::equalsIgnoreCase(candidate.substr(0, key.size()), key);
}

} // namespace

void setStoreDirectory(const std::string& directory)
{
    std::lock_guard lock(storeMutex());
    storeOverride() = directory;
}

std::string storeDirectory()
{
    {
        // The override is copied while the lock is held, and the lock is released before the
        // program's folder is looked up.
        std::lock_guard lock(storeMutex());
        if (!storeOverride().empty()) return storeOverride();
    }
    return paths::programDirectory();
}

bool keyExists(Root root, std::string_view keyPath)
{
    const std::string key = normalise(keyPath);
    // A path that normalises to empty names no key, so it never exists.
    return !key.empty() && hasSection(storeFile(root), key);
}

bool createKey(Root root, std::string_view keyPath)
{
    return createKeyLocked(root, normalise(keyPath));
}

bool deleteKey(Root root, std::string_view keyPath)
{
    const std::string key = normalise(keyPath);
    if (key.empty()) return false;
    const std::string file = storeFile(root);
    // The section list is read once. Every deletion runs even after an earlier one failed, and ok
    // records whether all of them succeeded. Deleting "A" removes "A", "A\B" and "A\B\C" but not
    // "AB".
    bool ok = true;
    for (const std::string& s : profile::sections(file))
        if (text::equalsIgnoreCase(s, key) || isBelow(s, key)) ok = profile::deleteSection(file, s) && ok;
    return ok;
}

std::optional<std::string> readString(Root root, std::string_view keyPath, std::string_view name)
{
    const std::string file = storeFile(root);
    const std::string key = normalise(keyPath);
    // hasKey tells a missing value from a present empty one. The whole value is then read, with
    // npos lifting the length cut.
    if (!profile::hasKey(file, key, valueKey(name))) return std::nullopt;
    return decodeString(profile::readString(file, key, valueKey(name), "", std::string::npos));
}

std::optional<std::uint32_t> readDword(Root root, std::string_view keyPath, std::string_view name)
{
    const std::string file = storeFile(root);
    const std::string key = normalise(keyPath);
    // A missing value reads as the empty default and fails the length test below. Sixty-four
    // characters is well above "d:" plus the ten digits of the largest 32-bit value.
    const std::string stored = profile::readString(file, key, valueKey(name), "", 64);
    if (stored.size() < 3 || stored.compare(0, 2, "d:") != 0) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(stored.data() + 2, stored.data() + stored.size(), value);
    // The whole rest must be decimal digits within range, so "d:12x", or a value past 4294967295,
    // gives nullopt.
    if (ec != std::errc() || end != stored.data() + stored.size()) return std::nullopt;
    return value;
}

bool writeString(Root root, std::string_view keyPath, std::string_view name, std::string_view value)
{
    const std::string key = normalise(keyPath);
    // The value name is checked before the key is created, so a bad name leaves the file
    // untouched.
    if (!storableValueName(name) || !createKeyLocked(root, key)) return false;
    return profile::writeString(storeFile(root), key, valueKey(name), encodeString(value));
}

bool writeDword(Root root, std::string_view keyPath, std::string_view name, std::uint32_t value)
{
    const std::string key = normalise(keyPath);
    if (!storableValueName(name) || !createKeyLocked(root, key)) return false;
    return profile::writeString(storeFile(root), key, valueKey(name), "d:" + std::to_string(value));
}

bool deleteValue(Root root, std::string_view keyPath, std::string_view name)
{
    return profile::deleteKey(storeFile(root), normalise(keyPath), valueKey(name));
}

std::vector<std::string> valueNames(Root root, std::string_view keyPath)
{
    std::vector<std::string> names = profile::keys(storeFile(root), normalise(keyPath));
    for (std::string& n : names)
        if (n == "@") n.clear();
    return names;
}

std::vector<std::string> subKeys(Root root, std::string_view keyPath)
{
    const std::string key = normalise(keyPath);
    std::vector<std::string> names;
    for (const std::string& s : profile::sections(storeFile(root))) {
        if (!isBelow(s, key)) continue;
        // Only direct children are kept: under "A", the section "A\B" gives "B" and "A\B\C" is
        // skipped. Names keep the case they have in the file.
        const std::string rest = s.substr(key.size() + 1);
        if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
}

} // namespace platform::registry
