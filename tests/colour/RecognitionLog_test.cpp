/*
 * Tests of the recognition log. Nothing is written until the profile's [CBR] Log key names a file.
 * The first write of a run replaces any old file with an "opened" line, a null format deletes the
 * file, and a CRecognitionLogScope keeps the file open with every line flushed. Each test gets the
 * fixture's own temporary profile and manual clock.
 */
#include "RecognitionFixture.h"
#include "colour/RecognitionLog.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using cbr::OpenRecognitionLog;
using recognition_test::RecognitionTest;

class RecognitionLogTest : public RecognitionTest {
protected:
    std::string logFile() const { return dir.file("cbr.log"); }
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed write still lets the
    // calling test run on.
    void nameLog() { ASSERT_TRUE(GetApp()->WriteProfileString("CBR", "Log", logFile())); }
    bool exists() const { return std::filesystem::exists(logFile()); }
};

TEST_F(RecognitionLogTest, WithoutANameNothingIsWritten)
{
    OpenRecognitionLog("something %d\n", 1);
    OpenRecognitionLog(nullptr);
    cbr::LogTimestamp();
    EXPECT_FALSE(cbr::RecognitionLogEnabled());
    // Passes if the temporary directory is empty or the log file is absent.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()) ||
                !std::filesystem::exists(logFile()));
}

TEST_F(RecognitionLogTest, FirstWriteOfARunReplacesTheOldFileWithTheOpenedLine)
{
    nameLog();
    testsupport::writeFile(logFile(), "last run's log\n");
    OpenRecognitionLog("line %d\n", 1);
    OpenRecognitionLog("line %d\n", 2);
    const std::string text = testsupport::readFile(logFile());
    EXPECT_EQ(text.rfind("Colorbar Recognition Log opened ", 0), 0u) << text;
    EXPECT_EQ(text.find("last run"), std::string::npos);
    EXPECT_NE(text.find("\nline 1\nline 2\n"), std::string::npos) << text;
}

TEST_F(RecognitionLogTest, ANullFormatDeletesTheFileAndLaterLinesStartAgain)
{
    nameLog();
    OpenRecognitionLog("before\n");
    OpenRecognitionLog(nullptr);
    EXPECT_FALSE(exists());
    OpenRecognitionLog("after\n");
    EXPECT_EQ(testsupport::readFile(logFile()), "after\n") << "no second opened line within a run";
}

TEST_F(RecognitionLogTest, AScopeKeepsTheFileOpenAndEveryLineOnDisk)
{
    nameLog();
    {
        cbr::CRecognitionLogScope scope;
        OpenRecognitionLog(nullptr);
        OpenRecognitionLog("one\n");
        // Flushed line by line: readable while the recognition still runs.
        EXPECT_EQ(testsupport::readFile(logFile()), "one\n");
        {
            cbr::CRecognitionLogScope nested;
            OpenRecognitionLog("two\n");
        }
        OpenRecognitionLog(nullptr); // deleting inside a scope closes and removes the file
        EXPECT_FALSE(exists());
        OpenRecognitionLog("three\n");
    }
    // Only "three" is left, because the delete inside the scope removed "one" and "two". Leaving
    // the scope keeps the file on disk.
    EXPECT_EQ(testsupport::readFile(logFile()), "three\n");
}

TEST_F(RecognitionLogTest, TimestampShowsLocalTimeAndTicks)
{
    nameLog();
    OpenRecognitionLog(nullptr);
    // 0x1234 ticks, 4660 in decimal, is printed as eight hex digits.
    clock.advance(0x1234);
    cbr::LogTimestamp();
    const std::string text = testsupport::readFile(logFile());
    ASSERT_EQ(text.size(), std::string("00:00:04 (0x00001234 ticks)\n").size()) << text;
    // The first eight characters are the clock time. Only its two colons are checked, never its
    // digits.
    EXPECT_EQ(text.substr(8), " (0x00001234 ticks)\n");
    EXPECT_EQ(text[2], ':');
    EXPECT_EQ(text[5], ':');
}

} // namespace
