/*
 * Tests free-space queries made through querySpace, which asks whichever DiskSpace is installed.
 * The real one is compared with statvfs on a temporary folder. A path that does not exist yet is
 * answered for its nearest existing folder. ScopedDiskSpace installs a test double for its
 * lifetime and then restores the previous one.
 */
#include "platform/system/DiskSpace.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

using platform::disk::DiskSpace;
using platform::disk::Space;

TEST(DiskSpace, RealQueryMatchesTheFileSystem)
{
    testsupport::TempDir dir;
    const auto space = platform::disk::querySpace(dir.path());
    ASSERT_TRUE(space.has_value());
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(dir.path().c_str(), &vfs), 0);
    // Blocks available to unprivileged users times the fragment size.
    const std::uint64_t expected = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    // Other processes write meanwhile: equal within a few megabytes.
    const std::uint64_t slack = 16u << 20;
    EXPECT_LE(space->freeBytes, expected + slack);
    // The slack is added to the smaller side instead of subtracted from the other, so neither
    // unsigned comparison can wrap below zero.
    EXPECT_GE(space->freeBytes + slack, expected);
}

TEST(DiskSpace, MissingPathIsAskedThroughItsNearestFolder)
{
    testsupport::TempDir dir;
    const auto direct = platform::disk::querySpace(dir.path());
    // None of these folders exist, yet the query still answers and agrees with the direct one on
    // removability.
    const auto nested = platform::disk::querySpace(dir.file("not/yet/there/ARCHIVE.001"));
    ASSERT_TRUE(direct && nested);
    EXPECT_EQ(direct->removable, nested->removable);
    EXPECT_TRUE(platform::disk::querySpace("relative-name-that-does-not-exist").has_value());
}

TEST(DiskSpace, OverrideIsUsedWhileInstalled)
{
    struct Fixed : DiskSpace {
        std::optional<Space> query(const std::string& path) override
        {
            asked = path;
            return Space{1234, true};
        }
        std::string asked;
    } fixed;
    {
        platform::disk::ScopedDiskSpace use(fixed);
        const auto space = platform::disk::querySpace("/media/stick/JOB");
        ASSERT_TRUE(space.has_value());
        EXPECT_EQ(space->freeBytes, 1234u);
        EXPECT_TRUE(space->removable);
        EXPECT_EQ(fixed.asked, "/media/stick/JOB");
    }
    EXPECT_NE(&platform::disk::diskSpace(), static_cast<DiskSpace*>(&fixed));
}
