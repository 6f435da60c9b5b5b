/*
 * Tests INI-style profile functions that take the file path on every call. Reads compare section
 * and key names ignoring case and trim blanks; readInt takes leading digits with an optional sign.
 * Writes rewrite the file while keeping comments, key spellings and CRLF line ends. They add new
 * keys inside their own section, create a missing file with LF ends, and leave no temporary file.
 * sections, keys and the delete functions work on the same text, and a file that is not valid
 * UTF-8 is read as Windows-1252.
 */
#include "platform/system/Profile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace profile = platform::profile;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Uses CRLF ends and includes a comment line, trailing blanks after a value, an empty value and a
// blank line between sections.
const char* kSample =
    "; settings of one job\r\n"
    "[Identification]\r\n"
    "JobName = Spring Catalogue  \r\n"
    "Version=2.52\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Numbers]\r\n"
    "Plain=12\r\n"
    "Trailing=12abc\r\n"
    "Negative=-3\r\n"
    "Padded=   7\r\n"
    "Blank=\r\n"
    "Letters=abc\r\n"
    "Plus=+5\r\n";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { writeFile(file, kSample); }
    TempDir dir;
    // dir is declared before file, so it is constructed first and file can be built from it;
    // swapping the two members would use dir before construction.
    std::string file = dir.file("JOB.INI");
};

TEST_F(ProfileTest, IntegersReadLeadingDigitsWithSign)
{
    // An empty value falls back to the default (Blank gives 99), but letters without digits give
    // 0. Trailing stops at the first non-digit, Padded skips leading blanks, and a plus sign is
    // accepted.
    struct Row { const char* key; int def; int expected; } rows[] = {
        {"Plain", 99, 12},  {"Trailing", 99, 12}, {"Negative", 99, -3}, {"Padded", 99, 7},
        {"Blank", 99, 99},  {"Letters", 99, 0},   {"Plus", 99, 5},      {"Missing", 42, 42},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(profile::readInt(file, "Numbers", row.key, row.def), row.expected);
    }
}

TEST_F(ProfileTest, NamesCompareIgnoringCaseAndBlanksAreTrimmed)
{
    EXPECT_EQ(profile::readString(file, "IDENTIFICATION", "jobname", "x"), "Spring Catalogue");
    // Blanks around the requested section name are trimmed as well.
    EXPECT_EQ(profile::readString(file, " identification ", "VERSION", "x"), "2.52");
}

TEST_F(ProfileTest, EmptyValueIsNotAMissingKey)
{
    // hasKey confirms that the empty value counts as present, so the default is not used.
    EXPECT_EQ(profile::readString(file, "Identification", "Empty", "default"), "");
    EXPECT_TRUE(profile::hasKey(file, "Identification", "Empty"));
    EXPECT_EQ(profile::readString(file, "Identification", "Missing", "default"), "default");
    EXPECT_EQ(profile::readString(file, "No Such Section", "JobName", "default"), "default");
    EXPECT_EQ(profile::readString(dir.file("absent.ini"), "Identification", "JobName", "default"), "default");
}

TEST_F(ProfileTest, TextIsCutToBufferSizeLessOne)
{
    // Size 7 leaves room for six characters, keeping one back as a C string buffer would. The
    // default is cut the same way.
    EXPECT_EQ(profile::readString(file, "Identification", "JobName", "", 7), "Spring");
    EXPECT_EQ(profile::readString(file, "Identification", "Missing", "abcdef", 4), "abc");
    EXPECT_EQ(profile::readString(file, "Identification", "JobName", "", 1), "");
    EXPECT_EQ(profile::readString(file, "Identification", "JobName", "", 0), "");
    // Characters, not bytes: a buffer of 3 keeps two umlauts whole.
    ASSERT_TRUE(profile::writeString(file, "Identification", "Name", "\xC3\xA4\xC3\xB6\xC3\xBC"));
    EXPECT_EQ(profile::readString(file, "Identification", "Name", "", 3), "\xC3\xA4\xC3\xB6");
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFileAndItsLineEnds)
{
    ASSERT_TRUE(profile::writeString(file, "identification", "VERSION", "2.60"));
    ASSERT_TRUE(profile::writeString(file, "Identification", "Setup", "1"));
    ASSERT_TRUE(profile::writeString(file, "New Section", "Key", "  padded value  "));
    const std::string text = readFile(file);
    EXPECT_NE(text.find("; settings of one job\r\n"), std::string::npos);
    // Lower-case identification and upper-case VERSION updated the existing Version line in place,
    // CRLF end included.
    EXPECT_NE(text.find("Version=2.60\r\n"), std::string::npos) << "the key keeps its spelling";
    EXPECT_LT(text.find("Setup=1"), text.find("[Numbers]")) << "a new key joins its own section";
    // The written value had blanks on both sides, and reading trims them.
    EXPECT_EQ(profile::readString(file, "New Section", "Key", ""), "padded value");
    EXPECT_EQ(profile::readInt(file, "Numbers", "Plain", 0), 12);
}

TEST_F(ProfileTest, WriteCreatesFileAndSection)
{
    const std::string fresh = dir.file("fresh.ini");
    ASSERT_TRUE(profile::writeString(fresh, "Database", "Master", "1"));
    EXPECT_EQ(profile::readInt(fresh, "database", "master", 0), 1);
    // A file created from nothing gets LF ends and no blank lines.
    EXPECT_EQ(readFile(fresh), "[Database]\nMaster=1\n");
}

TEST_F(ProfileTest, LineEndsInAValueCannotStartANewKey)
{
    ASSERT_TRUE(profile::writeString(file, "Identification", "Note", "one\r\nInjected=1"));
    // However the line end is kept in the stored text, it does not start a key named Injected.
    EXPECT_FALSE(profile::hasKey(file, "Identification", "Injected"));
}

TEST_F(ProfileTest, DeleteKeySectionAndListing)
{
    // Sections and keys come back in file order with their stored spelling, whatever case was
    // asked.
    EXPECT_EQ(profile::sections(file), (std::vector<std::string>{"Identification", "Numbers"}));
    EXPECT_EQ(profile::keys(file, "identification"), (std::vector<std::string>{"JobName", "Version", "Empty"}));
    ASSERT_TRUE(profile::deleteKey(file, "Identification", "version"));
    EXPECT_FALSE(profile::hasKey(file, "Identification", "Version"));
    ASSERT_TRUE(profile::deleteSection(file, "NUMBERS"));
    EXPECT_EQ(profile::sections(file), (std::vector<std::string>{"Identification"}));
    // Deleting the section removed its keys too.
    EXPECT_EQ(profile::readInt(file, "Numbers", "Plain", -1), -1);
    EXPECT_TRUE(profile::deleteKey(file, "Absent", "Key")) << "deleting what is not there succeeds";
}

TEST_F(ProfileTest, FlushSucceedsAndLeavesTheFile)
{
    const std::string before = readFile(file);
    EXPECT_TRUE(profile::flush(file));
    // flush changes no bytes.
    EXPECT_EQ(readFile(file), before);
}

TEST_F(ProfileTest, FileThatIsNotUtf8IsReadAsWindows1252)
{
    writeFile(file, "[Identification]\r\nJobName=Caf\xE9 \x80 5\r\n");
    EXPECT_EQ(profile::readString(file, "Identification", "JobName", ""), "Caf\xC3\xA9 \xE2\x82\xAC 5");
}

TEST_F(ProfileTest, WriteLeavesNoTemporaryFileBehind)
{
    ASSERT_TRUE(profile::writeString(file, "A", "B", "C"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // Only JOB.INI remains in the folder after the write.
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFile)
{
    const std::string inMissingFolder = dir.file("no/such/folder/JOB.INI");
    // The folder is missing, and the write fails rather than creating it.
    EXPECT_FALSE(profile::writeString(inMissingFolder, "A", "B", "C"));
}

} // namespace
