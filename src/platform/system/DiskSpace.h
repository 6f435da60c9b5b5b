#pragma once
// Free space on the file system that holds a path, through one injectable
// seam so a test can make a destination run out of room (as a full diskette
// would) without filling a disk.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::disk {

struct Space {
    std::uint64_t freeBytes = 0; // bytes this user may still write
    bool removable = false;      // the file system lies on a removable medium
};

class DiskSpace {
public:
    virtual ~DiskSpace() = default;
    // The space of the file system holding `path`; a path that does not exist
    // yet is asked about through the nearest folder above it that does.
    // Absent when the query fails.
    virtual std::optional<Space> query(const std::string& path) = 0;
};

// The query every caller uses.
DiskSpace& diskSpace();
// Replaces it (null puts the real one back). The caller keeps ownership.
void setDiskSpace(DiskSpace* space);

inline std::optional<Space> querySpace(const std::string& path) { return diskSpace().query(path); }

// Installs a query for the life of a scope.
class ScopedDiskSpace {
public:
    explicit ScopedDiskSpace(DiskSpace& space) { setDiskSpace(&space); }
    ~ScopedDiskSpace() { setDiskSpace(nullptr); }
    ScopedDiskSpace(const ScopedDiskSpace&) = delete;
    ScopedDiskSpace& operator=(const ScopedDiskSpace&) = delete;
};

} // namespace platform::disk
