#include "DiskSpace.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace platform::disk {
namespace {

// The path itself when it exists, else the nearest existing folder above it.
std::string existingAncestor(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = path.empty() ? std::filesystem::path(".") : std::filesystem::path(path);
    while (!std::filesystem::exists(p, ec)) {
        std::filesystem::path parent = p.parent_path();
        if (parent.empty() || parent == p) return "."; // a relative name: the current folder
        p = std::move(parent);
    }
    return p.string();
}

bool readFlag(const std::string& file)
{
    std::ifstream in(file);
    int value = 0;
    return (in >> value) && value != 0;
}

// A block device reports "removable" in its sysfs folder; a partition's
// folder sits inside its disk's folder, which carries the flag.
bool isRemovable(dev_t device)
{
    if (::major(device) == 0) return false; // no block device: tmpfs, network and the like
    const std::string link = "/sys/dev/block/" + std::to_string(::major(device)) + ":" + std::to_string(::minor(device));
    char resolved[PATH_MAX];
    if (!::realpath(link.c_str(), resolved)) return false;
    const std::string folder = resolved;
    struct stat st {};
    if (::stat((folder + "/partition").c_str(), &st) == 0) return readFlag(folder + "/../removable");
    return readFlag(folder + "/removable");
}

class SystemDiskSpace : public DiskSpace {
public:
    std::optional<Space> query(const std::string& path) override
    {
        const std::string existing = existingAncestor(path);
        struct statvfs vfs {};
        struct stat st {};
        if (::statvfs(existing.c_str(), &vfs) != 0 || ::stat(existing.c_str(), &st) != 0) return std::nullopt;
        Space space;
        space.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
        space.removable = isRemovable(st.st_dev);
        return space;
    }
};

SystemDiskSpace& systemDiskSpace()
{
    static SystemDiskSpace space;
    return space;
}

std::atomic<DiskSpace*> installed{nullptr};

} // namespace

DiskSpace& diskSpace()
{
    DiskSpace* d = installed.load(std::memory_order_acquire);
    return d ? *d : systemDiskSpace();
}

void setDiskSpace(DiskSpace* space)
{
    installed.store(space, std::memory_order_release);
}

} // namespace platform::disk
