#include "TkFileSystem.h"

#include "Paths.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The directory and the name pattern of "dir/*.DB"; a bare pattern lists the current directory.
void splitPattern(const std::string& pattern, std::string& directory, std::string& namePattern)
{
    // A name part left empty by the split becomes "*", so the whole directory is listed.
    directory = platform::paths::directoryOf(pattern);
    namePattern = platform::paths::fileNameOf(pattern);
    if (namePattern.empty()) namePattern.assign(1, '*');
}

// Names come back in readdir order, unsorted. An unreadable or missing directory gives an empty
// list rather than an error.
std::vector<std::string> listDirectory(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!d) return names;
    while (const dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return names;
}

// Resolves links and "." or ".." against the real file system, so the path must exist. Any failure
// gives an empty string.
std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// '?' matches any one character, and other characters compare after tolower. On a mismatch after a
// '*', the star absorbs one more name character and matching resumes. For "a*c" against "abxc",
// the star first takes "b", fails at 'x', then takes "bx" and matches 'c'.
bool globMatch(const char* name, const char* pattern)
{
    // Iterative match with one backtrack point: linear in practice, no recursion.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' ||
            std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name))) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // The name is used up, so the match holds only if the pattern has nothing left but trailing
    // stars.
    return *pattern == '\0';
}

} // namespace

// Linux has no drive letters, so the root stands for the drive.
std::string CTkFileSystem::GetCurrentDrive() const
{
    return "/";
}

std::string CTkFileSystem::GetCurrentDir(const std::string& path) const
{
    // The process's working directory really changes while this runs and is changed back
    // afterwards. A failure on the way back gives an empty result even when the target was read.
    char buffer[kBufferLength];
    if (!::getcwd(buffer, sizeof buffer)) return {};
    const std::string previous = buffer;
    if (!path.empty() && ::chdir(path.c_str()) != 0) return {};
    std::string result = ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
    if (!path.empty() && ::chdir(previous.c_str()) != 0) return {};
    return result;
}

bool CTkFileSystem::ChangeDir(const std::string& path) const
{
    return !path.empty() && ::chdir(path.c_str()) == 0;
}

bool CTkFileSystem::MatchesPattern(const std::string& name, const std::string& pattern)
{
    // "*.*" means every name, with or without a dot.
    if (pattern == "*.*") return true;
    // The pattern "*.*" was handled above, so "README" still matches it even without a dot.
    return globMatch(name.c_str(), pattern.c_str());
}

unsigned CTkFileSystem::AttributesOf(const std::string& path)
{
    struct stat st {};
    // lstat, not stat, so a symbolic link is described as itself. An unreadable entry gets no bits
    // at all.
    if (::lstat(path.c_str(), &st) != 0) return 0;
    unsigned attributes = 0;
    // A link lists as a file of its own, never as what it points to, so that
    // deleting a tree removes the link and leaves its target alone.
    if (S_ISLNK(st.st_mode) || S_ISREG(st.st_mode)) attributes |= kArchive;
    else if (S_ISDIR(st.st_mode)) attributes |= kDirectory;
    else attributes |= kDevice;
    // Only regular files can be read-only. A link stays writable here, so DeleteFiles may unlink
    // it.
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) attributes |= kReadOnly;
    if (platform::paths::fileNameOf(path).starts_with('.')) attributes |= kHidden;
    return attributes;
}

bool CTkFileSystem::Accepts(unsigned entryAttributes, unsigned filter)
{
    // With filter 0 or kNormal, only plain entries pass: regular files and links that are not
    // dot-named, read-only or not. Any other filter passes an entry sharing at least one bit with
    // it. For example, kArchive alone accepts ".profile", because its kArchive bit matches even
    // though it is also hidden.
    constexpr unsigned special = kHidden | kSystem | kVolume | kDirectory | kDevice;
    if (filter == 0 || filter == kNormal) return (entryAttributes & special) == 0;
    return (entryAttributes & filter) != 0;
}

bool CTkFileSystem::GetNextFileName(const std::string& pattern, std::string& name, unsigned attributes)
{
    name.clear();
    // A new pattern discards any enumeration in progress and snapshots the directory's names now.
    // Entries created later are not seen.
    if (!pattern.empty()) {
        splitPattern(pattern, m_findDirectory, m_findPattern);
        m_findEntries = listDirectory(m_findDirectory);
        m_findNext = 0;
    }
    while (m_findNext < m_findEntries.size()) {
        const std::string& entry = m_findEntries[m_findNext++];
        if (!MatchesPattern(entry, m_findPattern)) continue;
        // An entry that matches the pattern but fails the filter still consumes a step and returns
        // true with an empty name. Callers must loop past such entries.
        if (Accepts(AttributesOf(AppendPaths(m_findDirectory, entry)), attributes)) name = entry;
        return true;
    }
    // Clearing the snapshot at the end makes further empty-pattern calls return false until a new
    // pattern is given.
    m_findEntries.clear();
    return false;
}

std::optional<std::string> CTkFileSystem::GetFirstFileName(const std::string& pattern, unsigned attributes)
{
    std::string name;
    // Skips the entries that GetNextFileName reports with an empty name. The enumeration is left
    // part-way, so an empty-pattern call afterwards continues after the returned entry.
    for (bool more = GetNextFileName(pattern, name, attributes); more; more = GetNextFileName("", name, attributes))
        if (!name.empty()) return name;
    return std::nullopt;
}

std::vector<std::string> CTkFileSystem::GetFileList(const std::string& pattern, unsigned attributes, bool recursive,
                                                    bool fullPaths) const
{
    std::string directory, namePattern;
    splitPattern(pattern, directory, namePattern);
    std::vector<std::string> result;
    for (const std::string& entry : listDirectory(directory)) {
        const std::string path = AppendPaths(directory, entry);
        if (MatchesPattern(entry, namePattern) && Accepts(AttributesOf(path), attributes))
            result.push_back(fullPaths ? path : entry);
    }
    if (recursive) {
        for (const std::string& sub : GetSubdirList(directory.empty() ? "." : directory, false)) {
            for (const std::string& found :
                 GetFileList(AppendPaths(AppendPaths(directory, sub), namePattern), attributes, true, fullPaths))
                result.push_back(fullPaths ? found : AppendPaths(sub, found));
        }
    }
    return result;
}

std::vector<std::string> CTkFileSystem::GetSubdirList(const std::string& path, bool fullPaths) const
{
    std::vector<std::string> result;
    for (const std::string& entry : listDirectory(path)) {
        const std::string full = AppendPaths(path, entry);
        struct stat st {};
        // Only real directories: a link to a directory is not walked into.
        if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) result.push_back(fullPaths ? full : entry);
    }
    return result;
}

std::string CTkFileSystem::GetPath(const std::string& path, bool withDrive) const
{
    std::string directory = platform::paths::directoryOf(path);
    // A leading "/" counts as the drive, so without it "/data/jobs" becomes "data/jobs".
    if (!withDrive && directory.starts_with('/')) directory.erase(0, 1);
    return directory;
}

std::string CTkFileSystem::GetFileName(const std::string& path) const
{
    return platform::paths::fileNameOf(path);
}

std::string CTkFileSystem::AppendPaths(const std::string& directory, const std::string& name) const
{
    return platform::paths::join(directory, name);
}

bool CTkFileSystem::FileExists(const std::string& path) const
{
    struct stat st {};
    // stat follows links, so a link whose target is missing counts as absent.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool CTkFileSystem::IsDirectory(const std::string& path) const
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CTkFileSystem::DeleteFiles(const std::string& pattern, unsigned attributes) const
{
    bool ok = true;
    for (const std::string& file : GetFileList(pattern, attributes, false)) {
        struct stat st {};
        // Directories and entries that vanished since listing count as failures but do not stop
        // the loop.
        if (::lstat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
            ok = false;
            continue;
        }
        // A read-only file stays, whatever rights the process has.
        if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) {
            ok = false;
            continue;
        }
        if (::unlink(file.c_str()) != 0) ok = false;
    }
    return ok;
}

bool CTkFileSystem::IsProtectedPath(const std::string& path)
{
    const std::string real = realPath(path);
    const std::string home = realPath(platform::paths::homeDirectory());
    // A path that cannot be resolved counts as protected, so DeleteDir refuses it.
    if (real.empty() || real == "/") return true;
    // The home folder, and every folder that holds it: deleting one of those
    // would take the user's files around the home folder with it.
    return !home.empty() && (real == home || (home.size() > real.size() && home.starts_with(real) &&
                                              home[real.size()] == '/'));
}

// Sub-directories go first, depth first. An entry that stays, such as a read-only file, leaves the
// directory non-empty, so the final rmdir fails and false is returned. The results of the nested
// deletions are not checked.
bool CTkFileSystem::DeleteDir(const std::string& path, bool recursive) const
{
    if (path.empty()) return false;
    struct stat st {};
    // lstat makes a link to a directory fail the S_ISDIR test, so the link's target tree is never
    // entered from here.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false; // a link is not a tree to delete
    // Checked before anything is removed, so a protected folder loses none of its contents either.
    // With home "/home/u", "/home" is protected because the next character of home after "/home"
    // is '/'. "/ho" is not, because that character is 'm'.
    if (IsProtectedPath(path)) return false;

    if (recursive) {
        for (const std::string& sub : GetSubdirList(path, true)) DeleteDir(sub, true);
        // Every entry that is not a directory: files, links, hidden files and devices alike.
        DeleteFiles(AppendPaths(path, "*.*"), kReadOnly | kHidden | kSystem | kArchive | kDevice);
    }
    return ::rmdir(path.c_str()) == 0;
}
