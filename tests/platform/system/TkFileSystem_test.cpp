/*
 * Exercises CTkFileSystem against a scratch tree the fixture builds anew for each test: three
 * plain files, one dot-prefixed hidden file and a two-level subfolder with one file per level. The
 * tests check listing by pattern and attribute, step-by-step enumeration, path string helpers,
 * working-directory queries, recursive deletion through read-only entries and symbolic links,
 * refusal of the root and of the home folder or any folder holding it, and wildcard matching that
 * ignores case. All paths come from the fixture's TempDir, so each is absolute under one fresh
 * folder.
 */
#include "platform/system/TkFileSystem.h"

#include "TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Takes its argument by value and sorts the copy, so listings whose order the file system chooses
// can be compared with a fixed expected vector.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

class TkFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Upper- and lower-case names let the *.DB and *.db patterns below show that matching
        // ignores case, and the leading dot makes .hidden.db the entry the hidden-attribute checks
        // rely on.
        writeFile(dir.file("SHEET.DB"), "s");
        writeFile(dir.file("patch.db"), "p");
        writeFile(dir.file("JOB.INI"), "j");
        writeFile(dir.file(".hidden.db"), "h");
        fs::create_directories(dir.file("sub/deeper"));
        writeFile(dir.file("sub/REFL.DB"), "r");
        writeFile(dir.file("sub/deeper/KEY.DB"), "k");
    }
    TempDir dir;
    CTkFileSystem tk;
};

TEST_F(TkFileSystemTest, ListsFilterByPatternAndAttributes)
{
    // Mask 0 gives plain files only: .hidden.db also matches *.DB but is left out.
    EXPECT_EQ(sorted(tk.GetFileList(dir.file("*.DB"), 0, false, false)), (std::vector<std::string>{"SHEET.DB", "patch.db"}));
    // *.* also matches names with no dot, yet sub is absent because directories need kDirectory.
    EXPECT_EQ(sorted(tk.GetFileList(dir.file("*.*"), CTkFileSystem::kNormal, false, false)),
              (std::vector<std::string>{"JOB.INI", "SHEET.DB", "patch.db"}));
    EXPECT_EQ(tk.GetFileList(dir.file("*.*"), CTkFileSystem::kHidden, false, false),
              std::vector<std::string>{".hidden.db"});
    // kDirectory yields the folder alone, none of the files beside it.
    EXPECT_EQ(tk.GetFileList(dir.file("*"), CTkFileSystem::kDirectory, false, false), std::vector<std::string>{"sub"});
    // The third argument turns on recursion; names found below come back relative to the listed
    // folder, e.g. sub/deeper/KEY.DB, and the hidden file is still left out.
    EXPECT_EQ(sorted(tk.GetFileList(dir.file("*.db"), 0, true, false)),
              (std::vector<std::string>{"SHEET.DB", "patch.db", "sub/REFL.DB", "sub/deeper/KEY.DB"}));
    // The fourth argument asks for full paths; ? stands for exactly one character, here the D.
    EXPECT_EQ(tk.GetFileList(dir.file("SHEET.?B"), 0, false, true), std::vector<std::string>{dir.file("SHEET.DB")});
    EXPECT_EQ(tk.GetSubdirList(dir.path(), true), std::vector<std::string>{dir.file("sub")});
}

TEST_F(TkFileSystemTest, EnumerationReportsFilteredEntriesAsEmptyNames)
{
    std::vector<std::string> seen;
    std::string name;
    int entries = 0;
    // Only the first call names the pattern; later calls pass an empty pattern to continue the
    // same enumeration until one returns false.
    for (bool more = tk.GetNextFileName(dir.file("*.*"), name, 0); more; more = tk.GetNextFileName("", name, 0)) {
        ++entries;
        // Entries the attribute filter rejects still make the call return true but leave name
        // empty, so entries counts five while seen keeps three.
        if (!name.empty()) seen.push_back(name);
    }
    EXPECT_EQ(entries, 5) << "three plain files, one hidden file and one directory";
    EXPECT_EQ(sorted(seen), (std::vector<std::string>{"JOB.INI", "SHEET.DB", "patch.db"}));
    EXPECT_TRUE(tk.GetFirstFileName(dir.file("*.ini"), 0).has_value());
    EXPECT_FALSE(tk.GetFirstFileName(dir.file("*.xyz"), 0).has_value());
}

TEST_F(TkFileSystemTest, PathQueries)
{
    EXPECT_TRUE(tk.FileExists(dir.file("JOB.INI")));
    EXPECT_TRUE(tk.FileExists(dir.file("sub")));
    EXPECT_FALSE(tk.FileExists(dir.file("nothing")));
    EXPECT_TRUE(tk.IsDirectory(dir.file("sub")));
    EXPECT_FALSE(tk.IsDirectory(dir.file("JOB.INI")));
    EXPECT_EQ(tk.GetFileName("/jobs/A\\SHEET.DB"), "SHEET.DB");
    EXPECT_EQ(tk.GetPath("/jobs/A/SHEET.DB", true), "/jobs/A");
    // With false the leading separator is dropped: /jobs/A/SHEET.DB gives jobs/A instead of
    // /jobs/A.
    EXPECT_EQ(tk.GetPath("/jobs/A/SHEET.DB", false), "jobs/A");
    EXPECT_EQ(tk.AppendPaths("/jobs/", "A"), "/jobs/A");
    EXPECT_EQ(tk.GetCurrentDrive(), "/");
}

TEST_F(TkFileSystemTest, CurrentDirectoryOfAPathLeavesTheProcessWhereItWas)
{
    const std::string before = fs::current_path().string();
    // Compared with the canonical form, so the result is a resolved absolute path; the next check
    // expects the process working directory to be unchanged afterwards.
    EXPECT_EQ(tk.GetCurrentDir(dir.file("sub")), fs::canonical(dir.file("sub")).string());
    EXPECT_EQ(fs::current_path().string(), before);
    // A missing folder gives an empty string, while an empty argument gives the process's own
    // directory.
    EXPECT_EQ(tk.GetCurrentDir(dir.file("no-such-dir")), "");
    EXPECT_EQ(tk.GetCurrentDir(""), before);
    EXPECT_FALSE(tk.ChangeDir(dir.file("no-such-dir")));
}

TEST_F(TkFileSystemTest, RecursiveDeleteRemovesATreeThreeLevelsDeep)
{
    fs::create_directories(dir.file("job/a/b/c"));
    writeFile(dir.file("job/a/b/c/SHEET.DB"), "x");
    writeFile(dir.file("job/a/.hidden"), "x");
    writeFile(dir.file("job/JOB.INI"), "x");
    EXPECT_TRUE(tk.DeleteDir(dir.file("job"), true));
    EXPECT_FALSE(fs::exists(dir.file("job")));
    EXPECT_FALSE(tk.DeleteDir(dir.file("sub"), false)) << "a directory with files needs recursion";
}

TEST_F(TkFileSystemTest, ReadOnlyFileMakesTheFinalRemovalFailAfterTheRestIsGone)
{
    fs::create_directories(dir.file("job/a"));
    writeFile(dir.file("job/a/other.db"), "x");
    writeFile(dir.file("job/locked.db"), "x");
    writeFile(dir.file("job/free.db"), "x");
    ::chmod(dir.file("job/locked.db").c_str(), 0444);
    // locked.db is made read-only; the call reports failure, yet the checks below expect free.db
    // and the subfolder a to be gone, so deletion carries on past the entry it cannot remove.
    EXPECT_FALSE(tk.DeleteDir(dir.file("job"), true));
    EXPECT_TRUE(fs::exists(dir.file("job/locked.db")));
    EXPECT_FALSE(fs::exists(dir.file("job/free.db")));
    EXPECT_FALSE(fs::exists(dir.file("job/a")));
}

TEST_F(TkFileSystemTest, RecursiveDeleteNeverFollowsALinkOutOfTheTree)
{
    fs::create_directories(dir.file("outside"));
    writeFile(dir.file("outside/precious.db"), "keep");
    fs::create_directories(dir.file("job"));
    fs::create_directory_symlink(dir.file("outside"), dir.file("job/link-to-outside"));
    fs::create_symlink(dir.file("outside/precious.db"), dir.file("job/file-link"));
    fs::create_directory_symlink(dir.file("outside"), dir.file("job-link"));

    EXPECT_FALSE(tk.DeleteDir(dir.file("job-link"), true)) << "a link is not a tree to delete";
    // Deleting job must remove the two links inside it, and the last check expects the file they
    // point to to keep its contents.
    EXPECT_TRUE(tk.DeleteDir(dir.file("job"), true));
    EXPECT_FALSE(fs::exists(dir.file("job")));
    EXPECT_EQ(testsupport::readFile(dir.file("outside/precious.db")), "keep");
}

TEST_F(TkFileSystemTest, TheRootAndTheHomeFolderAreRefused)
{
    EXPECT_TRUE(CTkFileSystem::IsProtectedPath("/"));
    // /tmp/.. names the root only once resolved, so the check is expected to work on the resolved
    // path, not the text.
    EXPECT_TRUE(CTkFileSystem::IsProtectedPath("/tmp/.."));
    EXPECT_FALSE(CTkFileSystem::IsProtectedPath(dir.file("sub")));

    // A stand-in home folder, so a failure can never reach the real one.
    const char* realHome = std::getenv("HOME");
    const std::string savedHome = realHome ? realHome : "";
    ::setenv("HOME", dir.file("sub").c_str(), 1);
    EXPECT_TRUE(CTkFileSystem::IsProtectedPath(dir.file("sub")));
    EXPECT_FALSE(tk.DeleteDir(dir.file("sub"), true));
    // A folder that holds the home folder is refused whole, so nothing around
    // the home folder goes either; a sibling whose name merely starts alike is not.
    fs::create_directories(dir.file("sub-other"));
    ::setenv("HOME", dir.file("sub/deeper").c_str(), 1);
    EXPECT_TRUE(CTkFileSystem::IsProtectedPath(dir.file("sub")));
    // sub-other starts with the same characters as sub but does not hold HOME, so a plain string
    // prefix must not count as containing the home folder.
    EXPECT_FALSE(CTkFileSystem::IsProtectedPath(dir.file("sub-other")));
    EXPECT_FALSE(tk.DeleteDir(dir.file("sub"), true));
    EXPECT_TRUE(fs::exists(dir.file("sub/REFL.DB")));
    ::setenv("HOME", savedHome.c_str(), 1);
    EXPECT_TRUE(fs::exists(dir.file("sub/deeper/KEY.DB")));
}

TEST_F(TkFileSystemTest, DeleteFilesDeletesWhatThePatternLists)
{
    // Mask 0 removes only the plain files the pattern lists: .hidden.db survives although it ends
    // in .db, and JOB.INI does not match.
    EXPECT_TRUE(tk.DeleteFiles(dir.file("*.DB"), 0));
    EXPECT_FALSE(fs::exists(dir.file("SHEET.DB")));
    EXPECT_FALSE(fs::exists(dir.file("patch.db")));
    EXPECT_TRUE(fs::exists(dir.file(".hidden.db")));
    EXPECT_TRUE(fs::exists(dir.file("JOB.INI")));
}

TEST(TkFileSystemPattern, WildcardsIgnoreCase)
{
    // A.DB.BAK fails because the pattern must reach the end of the name; abcabd matches *abd only
    // if the star keeps retrying after the partial match at abc; an empty name matches *, while an
    // empty pattern does not match x.
    struct Row { const char* name; const char* pattern; bool match; } rows[] = {
        {"SHEET.DB", "*.db", true}, {"SHEET", "*.*", true},    {"SHEET.DB", "s?eet.*", true},
        {"SHEET.PX", "*.DB", false}, {"A.DB.BAK", "*.DB", false}, {"abcabd", "*abd", true},
        {"", "*", true},              {"x", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " ~ " + row.pattern);
        EXPECT_EQ(CTkFileSystem::MatchesPattern(row.name, row.pattern), row.match);
    }
}

} // namespace
