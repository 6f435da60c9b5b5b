#pragma once
// Directory and file-list operations used for job folders, in Linux terms: there
// are no drive letters, so "the current drive" is the root of the current
// directory's path, and paths join with "/".
//
// Attributes follow the classic file attribute bits. An entry is hidden when its
// name starts with "."; regular files carry kArchive (and kReadOnly when the
// owner may not write them), and so do symbolic links, which are never
// followed; directories kDirectory; devices, pipes and sockets
// kDevice.

#include <optional>
#include <string>
#include <vector>

class CTkFileSystem {
public:
    static constexpr unsigned kReadOnly = 0x01;
    static constexpr unsigned kHidden = 0x02;
    static constexpr unsigned kSystem = 0x04;
    static constexpr unsigned kVolume = 0x08;
    static constexpr unsigned kDirectory = 0x10;
    static constexpr unsigned kArchive = 0x20;
    static constexpr unsigned kDevice = 0x40;
    static constexpr unsigned kNormal = 0x80;

    // Buffer length of directory queries, in characters.
    static constexpr std::size_t kBufferLength = 1024;

    CTkFileSystem() = default;
    virtual ~CTkFileSystem() = default;

    std::string GetCurrentDrive() const;
    // The directory reached by changing to `path` (the current one when empty);
    // the process's current directory is unchanged afterwards. Empty on failure.
    std::string GetCurrentDir(const std::string& path) const;
    bool ChangeDir(const std::string& path) const;

    // A non-empty pattern ("dir/*.DB") starts an enumeration, an empty one goes on
    // with it. `name` is empty when the entry does not pass the filter; false at the end.
    bool GetNextFileName(const std::string& pattern, std::string& name, unsigned attributes);
    std::optional<std::string> GetFirstFileName(const std::string& pattern, unsigned attributes);

    // Accepted entries of the pattern ("." and ".." never), with those of every
    // sub-directory when recursive; full paths or bare names.
    std::vector<std::string> GetFileList(const std::string& pattern, unsigned attributes, bool recursive,
                                         bool fullPaths = true) const;
    std::vector<std::string> GetSubdirList(const std::string& path, bool fullPaths) const;

    std::string GetPath(const std::string& path, bool withDrive) const;
    std::string GetFileName(const std::string& path) const;
    std::string AppendPaths(const std::string& directory, const std::string& name) const;

    bool FileExists(const std::string& path) const;
    bool IsDirectory(const std::string& path) const;

    // Deletes every file the pattern lists; true when every deletion succeeds.
    // A read-only file is not deleted.
    bool DeleteFiles(const std::string& pattern, unsigned attributes) const;
    // Removes the directory; when recursive, first every sub-directory the same
    // way, then its files. Refuses the file-system root, the user's home folder
    // and any folder above it, and a path that is itself a symbolic link.
    bool DeleteDir(const std::string& path, bool recursive) const;

    // True when `name` matches a pattern of "*" and "?" wildcards, ignoring case.
    static bool MatchesPattern(const std::string& name, const std::string& pattern);
    // The file-system root, the user's home folder and the folders that hold
    // it, which no recursive delete touches.
    static bool IsProtectedPath(const std::string& path);
    // The attribute bits of an entry (0 when it cannot be read).
    static unsigned AttributesOf(const std::string& path);

private:
    static bool Accepts(unsigned entryAttributes, unsigned filter);

    std::vector<std::string> m_findEntries; // names of the enumeration in progress
    std::string m_findDirectory;
    std::string m_findPattern;
    std::size_t m_findNext = 0;
};
