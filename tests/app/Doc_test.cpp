/*
 * Tests how CDoc reads and writes the job settings file, JOB.INI, in its folder. When a path name
 * is set, the file is found in that folder, even under another case, and missing files or keys
 * give the caller's defaults. A write creates the file if it is missing. The JobIniTest fixture
 * gives each test a fresh temporary folder and a fresh document pointed at it, so no file exists
 * unless givenJobIni writes one. Further tests cover the [SelectedKeys] strings and their
 * migration from the older [Key] section, plus the data object slots. They also cover the
 * process-wide active document, which is cleared when that document is destroyed.
 */
#include "app/Doc.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

class JobIniTest : public ::testing::Test {
protected:
    // SetUp runs after both members are built, so the temporary folder already exists when the
    // document takes it as its path name. The JOB.INI accessors resolve the file from this path.
    void SetUp() override { doc.SetPathName(job.path()); }

    // The file as a job folder would hold it.
    void givenJobIni(const std::string& content) { writeFile(job.file("JOB.INI"), content); }

    // Declared before doc, so members are destroyed in reverse order and the folder goes away only
    // after the document is gone.
    TempDir job;
    CDoc doc;
};

TEST_F(JobIniTest, PathIsTheJobFolderPlusJobIni)
{
    // When no file exists yet, the name is appended after a forward slash, in upper case.
    EXPECT_EQ(doc.GetJobIniPath(), job.path() + "/JOB.INI");
}

TEST_F(JobIniTest, AnExistingFileInAnotherCaseIsUsed)
{
    // Only Job.ini exists, so the path resolves to that file and reads see its content.
    writeFile(job.file("Job.ini"), "[Identification]\nVersion=2.10\n");
    EXPECT_EQ(doc.GetJobIniPath(), job.path() + "/Job.ini");
    EXPECT_EQ(doc.GetJobIniString("Identification", "Version", "1.00"), "2.10");
}

TEST_F(JobIniTest, MissingFileGivesDefaultsAndAWriteCreatesIt)
{
    // No file exists yet, so each typed getter hands back its default unchanged.
    EXPECT_EQ(doc.GetJobIniInt("Database", "Master", 7), 7);
    EXPECT_EQ(doc.GetJobIniString("Identification", "Version", "1.00"), "1.00");
    EXPECT_EQ(doc.GetJobIniDouble("Ribbons", "Thickness", 5.0), 5.0);

    EXPECT_TRUE(doc.WriteJobIniInt("Database", "Master", 1));
    // The write creates the file under the upper-case name. It holds the section header and key in
    // the case given, each on its own newline-terminated line.
    EXPECT_EQ(readFile(job.file("JOB.INI")), "[Database]\nMaster=1\n");
    // Section and key names match regardless of case when reading.
    EXPECT_EQ(doc.GetJobIniInt("database", "MASTER", 0), 1);
}

TEST_F(JobIniTest, IntegersReadTheLeadingDigits)
{
    // Values are read by their leading digits. Trailing text is ignored and a sign is honoured,
    // but an empty value falls back to the default. Text with no digits gives 0 rather than the
    // default.
    givenJobIni("[Ribbons]\nNumber=12abc\nNegative=-3\nEmpty=\nWord=none\n");
    struct Row { const char* key; int expected; } rows[] = {
        {"Number", 12}, {"Negative", -3}, {"Empty", 99}, {"Word", 0}, {"Missing", 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(doc.GetJobIniInt("Ribbons", row.key, 99), row.expected);
    }
    // A negative number is written back as plain decimal text, readable through the string getter.
    EXPECT_TRUE(doc.WriteJobIniInt("Ribbons", "Number", -5));
    EXPECT_EQ(doc.GetJobIniString("Ribbons", "Number"), "-5");
}

TEST_F(JobIniTest, DoublesKeepFifteenSignificantDigits)
{
    // Short values are stored without trailing zeros: 2.5 becomes the text 2.5.
    EXPECT_TRUE(doc.WriteJobIniDouble("Ribbons", "Length1", 2.5));
    EXPECT_EQ(doc.GetJobIniString("Ribbons", "Length1"), "2.5");
    EXPECT_EQ(doc.GetJobIniDouble("Ribbons", "Length1", 0.0), 2.5);

    // This literal has 18 significant digits. Written with 15, it rounds to 1234.56789012346, and
    // reading that text back gives exactly the double written on the expectation below.
    EXPECT_TRUE(doc.WriteJobIniDouble("Ribbons", "Length2", 1234.56789012345678));
    EXPECT_EQ(doc.GetJobIniString("Ribbons", "Length2"), "1234.56789012346");
    EXPECT_EQ(doc.GetJobIniDouble("Ribbons", "Length2", 0.0), 1234.56789012346);
}

TEST_F(JobIniTest, EmptyDoubleGivesTheDefaultAndTextGivesZero)
{
    // An empty value gives the default and text without a leading number gives 0.0. A number
    // followed by units reads as its leading part, 12.5.
    givenJobIni("[RecognitionWizard]\nMaxYSweep=\nLeftEdgeXOffset1=abc\nRightEdgeXOffset1=12.5mm\n");
    EXPECT_EQ(doc.GetJobIniDouble("RecognitionWizard", "MaxYSweep", 38.1), 38.1);
    EXPECT_EQ(doc.GetJobIniDouble("RecognitionWizard", "Missing", 10.0), 10.0);
    EXPECT_EQ(doc.GetJobIniDouble("RecognitionWizard", "LeftEdgeXOffset1", 10.0), 0.0);
    EXPECT_EQ(doc.GetJobIniDouble("RecognitionWizard", "RightEdgeXOffset1", 10.0), 12.5);
}

TEST_F(JobIniTest, TextsAreCutToNinetyNineCharacters)
{
    // A 150-character value comes back as its first 99 characters. A value of exactly 99 survives
    // whole, which pins the limit at 99.
    const std::string longName(150, 'n');
    EXPECT_TRUE(doc.WriteJobIniString("Identification", "JobName", longName));
    EXPECT_EQ(doc.GetJobIniString("Identification", "JobName"), std::string(99, 'n'));

    const std::string exact(99, 'e');
    EXPECT_TRUE(doc.WriteJobIniString("Identification", "Project", exact));
    EXPECT_EQ(doc.GetJobIniString("Identification", "Project"), exact);
}

TEST_F(JobIniTest, EmptyTextIsNotAMissingKey)
{
    // A key present with an empty value returns the empty string; only an absent key gives the
    // default.
    givenJobIni("[Target Group]\nName=\n");
    EXPECT_EQ(doc.GetJobIniString("Target Group", "Name", "default"), "");
    EXPECT_EQ(doc.GetJobIniString("Target Group", "Other", "default"), "default");
}

// A document with no path name has an empty JOB.INI path. Reads fall back to defaults, writes
// report failure, and press key 3 counts as selected.
TEST(JobIniWithoutFolder, ReadsDefaultsAndRefusesWrites)
{
    CDoc doc;
    EXPECT_EQ(doc.GetJobIniPath(), "");
    EXPECT_EQ(doc.GetJobIniInt("Database", "Master", 3), 3);
    EXPECT_EQ(doc.GetJobIniString("Identification", "Version", "1.00"), "1.00");
    EXPECT_FALSE(doc.WriteJobIniInt("Database", "Master", 1));
    EXPECT_FALSE(doc.WriteJobIniDouble("Ribbons", "Length1", 2.0));
    EXPECT_TRUE(doc.IsKeySelected(3, -1));
}

TEST_F(JobIniTest, KeySelectionOfOneInk)
{
    // Selection strings hold one character per key, key 1 first, and X marks a key as not
    // selected. Ink -1 reads Press and ink n reads Ink(n+1). Key 0, keys beyond the string, an
    // empty string and a missing entry all count as selected. For example, key 2 of ink 2 is the X
    // in Ink3.
    givenJobIni("[SelectedKeys]\nPress=ooXo\nInk3=oXo\nInk1=\n");
    struct Row { int key; int ink; bool selected; } rows[] = {
        {1, 2, true},  {2, 2, false}, {3, 2, true},  {4, 2, true},  {80, 2, true}, // Ink3
        {0, 2, true},                                                             // key 0
        {2, 0, true},                                                             // Ink1 empty
        {2, 1, true},                                                             // Ink2 missing
        {3, -1, false}, {2, -1, true}, {5, -1, true},                             // Press
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << row.key << " ink " << row.ink);
        EXPECT_EQ(doc.IsKeySelected(row.key, row.ink), row.selected);
    }
    // IsPressKeySelected(3) agrees with IsKeySelected(3, -1), which reads the X at index 2 of
    // Press.
    EXPECT_FALSE(doc.IsPressKeySelected(3));
}

TEST_F(JobIniTest, KeySelectionIsBuiltFromTheOlderKeySection)
{
    // In [Key], a value of 0 marks a key unselected and 1 selected. Keys 5 and 80 become marks at
    // indexes 4 and 79, key 6 stays o, and key 81 is dropped because only 80 keys are built.
    givenJobIni("[Key]\n5=0\n6=1\n80=0\n81=0\n");
    EXPECT_TRUE(doc.MigrateKeySelection());

    std::string press(80, 'o'), ink(80, 'o');
    press[4] = press[79] = 'X';
    // Ink strings get an underscore rather than X at the same keys, and it still reads as not
    // selected: key 5 of ink 7, read from Ink8, is false.
    ink[4] = ink[79] = '_';
    EXPECT_EQ(doc.GetJobIniString("SelectedKeys", "Press"), press);
    // All eight strings, Ink1 to Ink8, receive the same marks.
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(doc.GetJobIniString("SelectedKeys", "Ink" + std::to_string(n)), ink);
    }
    EXPECT_FALSE(doc.IsKeySelected(5, -1));
    EXPECT_FALSE(doc.IsKeySelected(5, 7));
    EXPECT_TRUE(doc.IsKeySelected(6, 0));
    EXPECT_TRUE(doc.IsKeySelected(81, -1)); // beyond the 80 keys built
}

TEST_F(JobIniTest, KeySelectionIsLeftAloneWhenPressIsSet)
{
    // With Press already set, migration succeeds but leaves the file byte for byte as written,
    // even though a [Key] section is present.
    const std::string content = "[SelectedKeys]\nPress=oX\n[Key]\n1=0\n";
    givenJobIni(content);
    EXPECT_TRUE(doc.MigrateKeySelection());
    EXPECT_EQ(readFile(job.file("JOB.INI")), content);
}

TEST_F(JobIniTest, KeySelectionWithoutKeySectionSelectsEverything)
{
    // Without any file, migration writes 80 o characters to Press and to each ink string, so every
    // key reads as selected.
    EXPECT_TRUE(doc.MigrateKeySelection());
    EXPECT_EQ(doc.GetJobIniString("SelectedKeys", "Press"), std::string(80, 'o'));
    EXPECT_EQ(doc.GetJobIniString("SelectedKeys", "Ink8"), std::string(80, 'o'));
}

TEST(Doc, DataObjectSlotsStartEmptyAndSettersOnlyStore)
{
    CDoc doc;
    // All five slots are null in a new document.
    EXPECT_EQ(doc.GetJobInfoRecord(), nullptr);
    EXPECT_EQ(doc.GetCbrContextList(), nullptr);
    EXPECT_EQ(doc.GetSheetRecord(), nullptr);
    EXPECT_EQ(doc.GetSheetListRecord(), nullptr);
    EXPECT_EQ(doc.GetJobTargets(), nullptr);

    // Stand-in addresses: the slots are only stored and handed back.
    int a, b, c, d, e;
    doc.SetJobInfoRecord(reinterpret_cast<CJobInfoRecord*>(&a));
    doc.SetCbrContextList(reinterpret_cast<CCbrContextList*>(&b));
    doc.SetSheetRecord(reinterpret_cast<CSheetRecord*>(&c));
    doc.SetSheetListRecord(reinterpret_cast<CSheetListRecord*>(&d));
    auto* targets = reinterpret_cast<CJobTargets*>(&e);
    // SetJobTargets returns the pointer it now holds.
    EXPECT_EQ(doc.SetJobTargets(targets), targets);
    EXPECT_EQ(static_cast<void*>(doc.GetJobInfoRecord()), &a);
    EXPECT_EQ(static_cast<void*>(doc.GetCbrContextList()), &b);
    EXPECT_EQ(static_cast<void*>(doc.GetSheetRecord()), &c);
    EXPECT_EQ(static_cast<void*>(doc.GetSheetListRecord()), &d);
    EXPECT_EQ(static_cast<void*>(doc.GetJobTargets()), &e);

    // Give the slots back empty: the document deletes what it holds.
    doc.SetJobInfoRecord(nullptr);
    doc.SetCbrContextList(nullptr);
    doc.SetSheetRecord(nullptr);
    doc.SetSheetListRecord(nullptr);
    doc.SetJobTargets(nullptr);
}

TEST(Doc, ActiveDocumentIsClearedWhenItGoes)
{
    // The active document is process-wide state, so it is reset first to keep earlier tests from
    // leaking into this one.
    SetActiveDoc(nullptr);
    EXPECT_EQ(GetActiveDoc(), nullptr);
    {
        CDoc doc;
        doc.SetPathName("/jobs/Spring");
        SetActiveDoc(&doc);
        ASSERT_EQ(GetActiveDoc(), &doc);
        EXPECT_EQ(GetActiveDoc()->GetPathName(), "/jobs/Spring");
        {
            // This document is destroyed while doc is active; only the active document's own
            // destruction clears the pointer.
            CDoc other;
        }
        EXPECT_EQ(GetActiveDoc(), &doc); // another document going leaves it alone
    }
    // Leaving the scope destroyed doc, and the active pointer went back to null rather than
    // dangling.
    EXPECT_EQ(GetActiveDoc(), nullptr);
}

} // namespace
