/*
 * Works on path strings that may use either separator, while joins always write "/".
 * findIgnoreCase scans one folder for a name, and resolveIgnoreCase falls back to a plain join for
 * files not there yet. programDirectory prefers a test's override, held under a mutex, to the
 * executable's own folder.
 */
#include "Paths.h"

#include "TextEncoding.h"

#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace platform::paths {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The later of the two separators wins: "a\b/c" gives 3.
std::size_t lastSeparator(std::string_view path)
{
    const auto slash = path.rfind('/');
    const auto back = path.rfind('\\');
    if (slash == std::string_view::npos) return back;
    if (back == std::string_view::npos) return slash;
    return slash > back ? slash : back;
}

std::mutex& programDirMutex()
{
    static std::mutex m;
    return m;
}

std::string& programDirOverride()
{
    static std::string dir;
    return dir;
}

} // namespace

// Trailing separators leave the directory, except a lone "/", so join("/", "b") is "/b". Leading
// ones leave the name, so join("a/", "/b") is "a/b".
std::string join(std::string_view directory, std::string_view name)
{
    while (directory.size() > 1 && isSeparator(directory.back())) directory.remove_suffix(1);
    while (!name.empty() && isSeparator(name.front())) name.remove_prefix(1);
    if (directory.empty()) return std::string(name);
    if (name.empty()) return std::string(directory);
    std::string out(directory);
    if (!isSeparator(out.back())) out += '/';
    out += name;
    return out;
}

std::string directoryOf(std::string_view path)
{
    const auto at = lastSeparator(path);
    if (at == std::string_view::npos) return {};
    if (at == 0) return std::string(path.substr(0, 1)); // the root keeps its separator
    return std::string(path.substr(0, at));
}

std::string fileNameOf(std::string_view path)
{
    const auto at = lastSeparator(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string extensionOf(std::string_view path)
{
    // The dot is looked for in the file name only, so "dir.d/file" has no extension.
    const std::string name = fileNameOf(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string withoutExtension(std::string_view path)
{
    const std::string extension = extensionOf(path);
    // "a/b.tar.gz" keeps "a/b.tar".
    return std::string(path.substr(0, path.size() - extension.size()));
}

std::optional<std::string> findIgnoreCase(std::string_view directory, std::string_view name)
{
    if (name.empty()) return std::nullopt;
    // An empty directory is read as the current folder but still joins as empty, giving the bare
    // entry name.
    const std::string dir = directory.empty() ? std::string(".") : std::string(directory);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view entryName(entry->d_name);
        if (entryName == name) {
            found = join(directory, entryName);
            break; // an exact match wins
        }
        // Without an exact match, the first case-insensitive match in the folder's read order is
        // kept.
        if (!found && text::equalsIgnoreCase(entryName, name)) found = join(directory, entryName);
    }
    ::closedir(d);
    return found;
}

std::string resolveIgnoreCase(std::string_view directory, std::string_view name)
{
    if (auto found = findIgnoreCase(directory, name)) return *found;
    return join(directory, name);
}

std::string programDirectory()
{
    {
        std::lock_guard lock(programDirMutex());
        if (!programDirOverride().empty()) return programDirOverride();
    }
    std::string buffer(4096, '\0');
    // readlink does not terminate its result; n is the length, and a failure gives ".".
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return ".";
    buffer.resize(static_cast<std::size_t>(n));
    return directoryOf(buffer);
}

void setProgramDirectory(const std::string& directory)
{
    std::lock_guard lock(programDirMutex());
    programDirOverride() = directory;
}

std::string homeDirectory()
{
    // A non-empty HOME wins, then the user's password entry; with neither, the result is empty.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

} // namespace platform::paths
