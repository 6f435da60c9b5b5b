/*
 * Tests path helpers and text encoding helpers. join, directoryOf, fileNameOf and extensionOf
 * treat both slash and backslash as separators. findIgnoreCase returns the spelling found on disk
 * and prefers an exact match; resolveIgnoreCase falls back to joining the requested name. The
 * program directory can be overridden and reset with an empty string. The encoding checks cover
 * UTF-8 validation, Windows-1252 conversion, and counting or cutting by character.
 */
#include "platform/system/Paths.h"
#include "platform/system/TextEncoding.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace paths = platform::paths;

namespace {

TEST(Paths, JoinUsesExactlyOneSeparator)
{
    // Separators are trimmed on both sides of the joint, a backslash counts as one, and the joint
    // becomes a single "/". An empty side yields the other side unchanged, and a lone root "/"
    // survives.
    struct Row { const char* dir; const char* name; const char* expected; } rows[] = {
        {"a", "b", "a/b"},       {"a/", "b", "a/b"},   {"a//", "//b", "a/b"}, {"", "b", "b"},
        {"a", "", "a"},          {"/", "b", "/b"},     {"a\\", "b", "a/b"},  {"/job", "JOB.INI", "/job/JOB.INI"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.dir) + " + " + row.name);
        EXPECT_EQ(paths::join(row.dir, row.name), row.expected);
    }
}

TEST(Paths, SplitAtTheLastSeparatorOfEitherKind)
{
    // The directory part keeps its inner separators as written. The extension comes only from the
    // last dot of the file name, so "dir.v2/file" has none. A file at the root keeps "/" as its
    // directory.
    struct Row { const char* path; const char* dir; const char* file; const char* ext; } rows[] = {
        {"dir/file.db", "dir", "file.db", ".db"},
        {"C:\\Jobs\\A/B\\SHEET.DB", "C:\\Jobs\\A/B", "SHEET.DB", ".DB"},
        {"a\\b/c.tar.gz", "a\\b", "c.tar.gz", ".gz"},
        {"file", "", "file", ""},
        {"/top", "/", "top", ""},
        {"dir.v2/file", "dir.v2", "file", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(paths::directoryOf(row.path), row.dir);
        EXPECT_EQ(paths::fileNameOf(row.path), row.file);
        EXPECT_EQ(paths::extensionOf(row.path), row.ext);
    }
    EXPECT_EQ(paths::withoutExtension("Export.001"), "Export");
}

TEST(Paths, FindIgnoreCasePrefersTheExactName)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("Job.ini"), "");
    EXPECT_EQ(paths::findIgnoreCase(dir.path(), "JOB.INI"), dir.file("Job.ini"));
    EXPECT_EQ(paths::resolveIgnoreCase(dir.path(), "job.INI"), dir.file("Job.ini"));
    EXPECT_FALSE(paths::findIgnoreCase(dir.path(), "SHEET.DB"));
    // Without a match, resolveIgnoreCase still returns a usable path by joining the name as asked,
    // while findIgnoreCase returns nothing.
    EXPECT_EQ(paths::resolveIgnoreCase(dir.path(), "SHEET.DB"), dir.file("SHEET.DB"));
    EXPECT_FALSE(paths::findIgnoreCase(dir.file("missing"), "x"));

    testsupport::writeFile(dir.file("JOB.INI"), "");
    // Job.ini and JOB.INI both exist now, and the exact spelling wins.
    EXPECT_EQ(paths::findIgnoreCase(dir.path(), "JOB.INI"), dir.file("JOB.INI"));
}

TEST(Paths, ProgramDirectoryIsTheExecutablesFolderUnlessOverridden)
{
    const std::string real = paths::programDirectory();
    EXPECT_FALSE(real.empty());
    // The test executable, tests_system, must be found in that folder.
    EXPECT_TRUE(paths::findIgnoreCase(real, "tests_system").has_value());
    paths::setProgramDirectory("/somewhere/else");
    EXPECT_EQ(paths::programDirectory(), "/somewhere/else");
    paths::setProgramDirectory("");
    EXPECT_EQ(paths::programDirectory(), real);
}

TEST(TextEncoding, Utf8ValidationAndWindows1252Fallback)
{
    namespace text = platform::text;
    struct Row { const char* name; std::string bytes; bool valid; } rows[] = {
        {"ascii", "JOB.INI", true},
        {"two-byte", "Caf\xC3\xA9", true},
        {"euro sign", "\xE2\x82\xAC", true},
        {"latin-1 byte", "Caf\xE9", false},
        {"truncated sequence", "\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text::isValidUtf8(row.bytes), row.valid);
    }
    EXPECT_EQ(text::toUtf8("\x80\x9F\xFF"), "\xE2\x82\xAC\xC5\xB8\xC3\xBF");
    // Six bytes in one-, two- and three-byte sequences count as three characters.
    EXPECT_EQ(text::utf8Length("a\xC3\xA9\xE2\x82\xAC"), 3u);
    // A prefix of two characters keeps the two-byte sequence whole.
    EXPECT_EQ(text::utf8Prefix("a\xC3\xA9\xE2\x82\xAC", 2), "a\xC3\xA9");
}

} // namespace
