/*
 * Drives CApp through a FakeUserInterface that records every report, message box, progress and
 * wait call, and replays scripted answers. Fixture tests put the profile in a temporary folder
 * that also serves as the program directory. Some tests instead build a CApp with no interface, or
 * remove one, to exercise the silent fallback. The groups cover reports, message boxes, staged
 * progress, the please-wait dialog, message pumping and the clipboard, cached profile options,
 * directories, and the library path.
 */
#include "app/App.h"

#include "FakeUserInterface.h"
#include "TempDir.h"
#include "platform/system/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using testsupport::FakeUserInterface;
using testsupport::readFile;
using testsupport::ScopedUserInterface;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// A fresh application object with its profile in a temporary folder, which
// also stands in for the program directory, and a recording interface.
class AppTest : public ::testing::Test {
protected:
    // The program directory is set before the profile is chosen, and the destructor empties it
    // again, so later tests do not see the deleted temporary folder.
    AppTest()
    {
        platform::paths::setProgramDirectory(dir.path());
        app.SetProfileFile(dir.file("Korvex32.INI"));
    }
    ~AppTest() override { platform::paths::setProgramDirectory({}); }

    // Member order matters: `use` is built last and destroyed first, so the fake interface is
    // detached from the app before either of them goes away.
    TempDir dir;
    CApp app;
    FakeUserInterface ui;
    ScopedUserInterface use{app, ui};
};

TEST(GetApp, IsOneObjectForTheProcess)
{
    ASSERT_NE(GetApp(), nullptr);
    // GetApp returns the same non-null pointer on every call.
    EXPECT_EQ(GetApp(), GetApp());
}

// --- Reports ---------------------------------------------------------------------

TEST_F(AppTest, EachReportGroupDefaultsToItsSeverity)
{
    struct Row {
        const char* name;
        // Each row wraps one report method, so one loop can check the severity that method uses by
        // default.
        std::function<int(CApp&)> call;
        app::Severity severity;
    } rows[] = {
        {"ReportErrorIds", [](CApp& a) { return a.ReportErrorIds(59079, 59080); }, app::Severity::Error},
        {"ReportErrorTexts", [](CApp& a) { return a.ReportErrorTexts("m", "d"); }, app::Severity::Error},
        {"ReportWarningIds", [](CApp& a) { return a.ReportWarningIds(59079, 59080); }, app::Severity::Warning},
        {"ReportWarningTexts", [](CApp& a) { return a.ReportWarningTexts("m", "d"); }, app::Severity::Warning},
        {"ReportInfoIds", [](CApp& a) { return a.ReportInfoIds(59079, 59080); }, app::Severity::Information},
        {"ReportInfoTexts", [](CApp& a) { return a.ReportInfoTexts("m", "d"); }, app::Severity::Information},
        {"MessageBoxTexts", [](CApp& a) { return a.MessageBoxTexts("m", "d"); }, app::Severity::Error},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.clearRecords();
        // Every report method returns Ok and produces exactly one report.
        EXPECT_EQ(row.call(app), app::id::Ok);
        ASSERT_EQ(ui.reports.size(), 1u);
        EXPECT_EQ(ui.reports[0].severity, row.severity);
    }
}

TEST_F(AppTest, SeverityIsPassedOnUnchanged)
{
    // An explicit severity overrides the method's own group: 0 is Error, 1 Warning, 2 Information.
    // Any other value, such as 5 or -1, shows as Error.
    struct Row { int severity; app::Severity shown; } rows[] = {
        {0, app::Severity::Error},   {1, app::Severity::Warning}, {2, app::Severity::Information},
        {5, app::Severity::Error},   {-1, app::Severity::Error},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.severity);
        ui.clearRecords();
        app.ReportErrorIds(59079, 59080, nullptr, row.severity);
        app.ReportInfoText("a\nb", nullptr, row.severity);
        ASSERT_EQ(ui.reports.size(), 2u);
        EXPECT_EQ(ui.reports[0].severity, row.shown);
        EXPECT_EQ(ui.reports[1].severity, row.shown);
    }
}

TEST_F(AppTest, ReportTextsComeFromTheStringTable)
{
    app.ReportErrorIds(59079, 59080);
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].message, "Unable to create library directory!");
    // Only the start of the details is compared, using rfind at position 0 as a prefix test.
    EXPECT_EQ(ui.reports[0].details.rfind("The default library directory could not be created.", 0), 0u);
}

TEST_F(AppTest, CombinedTextSplitsAtTheFirstLineFeed)
{
    // The text splits at the first line feed, and a carriage return before it is dropped. Text
    // without a line feed becomes the details with an empty message, and a trailing line feed
    // leaves the details empty.
    struct Row { const char* combined; const char* message; const char* details; } rows[] = {
        {"Could not open.\nThe file is locked.", "Could not open.", "The file is locked."},
        {"One\nTwo\nThree", "One", "Two\nThree"},
        {"Windows\r\nline end", "Windows", "line end"},
        {"A single line", "", "A single line"},
        {"Message only\n", "Message only", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.combined);
        ui.clearRecords();
        app.ReportWarningText(row.combined);
        ASSERT_EQ(ui.reports.size(), 1u);
        EXPECT_EQ(ui.reports[0].message, row.message);
        EXPECT_EQ(ui.reports[0].details, row.details);
    }

    ui.clearRecords();
    // A string-table text splits the same way, and its "%s" is passed on without formatting.
    app.ReportInfoId(59040); // "Found the following Duplicate Jobs:\n%sIgnoring one of the copies."
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].message, "Found the following Duplicate Jobs:");
    EXPECT_EQ(ui.reports[0].details, "%sIgnoring one of the copies.");
}

TEST_F(AppTest, MessageBoxAnswersFromTheScriptThenTheDefaultButton)
{
    // Scripted answers are used in order. Once they run out, the box's default button answers, so
    // YesNo with DefButton2 gives No.
    ui.answers = {app::id::No, app::id::Yes};
    EXPECT_EQ(app.MessageBox("Overwrite?", "Korvex32", app::mb::YesNo), app::id::No);
    EXPECT_EQ(app.MessageBox("Overwrite?", "Korvex32", app::mb::YesNo), app::id::Yes);
    EXPECT_EQ(app.MessageBox("Overwrite?", "Korvex32", app::mb::YesNo | app::mb::DefButton2), app::id::No);
    EXPECT_EQ(app.MessageBox("Gone.", "Korvex32", app::mb::Ok | app::mb::IconWarning), app::id::Ok);
    // Setting the fake's default answer replaces the box's own default: RetryCancel would
    // otherwise answer Retry.
    ui.defaultAnswer = app::id::Cancel;
    EXPECT_EQ(app.MessageBox("Retry?", "", app::mb::RetryCancel), app::id::Cancel);

    // All five boxes are recorded, including those answered by default, with caption and type as
    // passed.
    ASSERT_EQ(ui.messageBoxes.size(), 5u);
    EXPECT_EQ(ui.messageBoxes[0].caption, "Korvex32");
    EXPECT_EQ(ui.messageBoxes[3].type, app::mb::Ok | app::mb::IconWarning);
}

TEST(DefaultAnswer, IsTheBoxsDefaultButton)
{
    using namespace app;
    // The default is the button selected by the DefButton flag. A flag naming a button the box
    // lacks falls back to the first one.
    struct Row { unsigned type; int answer; } rows[] = {
        {mb::Ok, id::Ok},
        {mb::OkCancel, id::Ok},
        {mb::OkCancel | mb::DefButton2, id::Cancel},
        {mb::YesNo | mb::IconQuestion, id::Yes},
        {mb::YesNo | mb::DefButton2, id::No},
        {mb::YesNoCancel | mb::DefButton3, id::Cancel},
        {mb::AbortRetryIgnore | mb::DefButton2, id::Retry},
        {mb::RetryCancel, id::Retry},
        {mb::YesNo | mb::DefButton3, id::Yes}, // no third button: the first
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(mb::defaultAnswer(row.type), row.answer);
    }
}

// --- Progress --------------------------------------------------------------------

TEST_F(AppTest, ProgressOpensWithItsTextsAndDefaults)
{
    // Text ids load from the string table. Id 0 leaves the second line empty, and a successful
    // begin returns 1.
    EXPECT_EQ(app.BeginProgressId(nullptr, 59159, 59160, 0, 1), 1);
    EXPECT_TRUE(ui.progressShown);
    EXPECT_EQ(ui.progressTitle, "Revise Job Database");
    EXPECT_EQ(ui.progressLines[1], "Restructure Tables To New Format.");
    EXPECT_EQ(ui.progressLines[2], "");
    app.EndProgress();

    // Empty title and first line fall back to "Progress" and "Please wait...".
    app.BeginProgress(nullptr, "", "", "", 1);
    EXPECT_EQ(ui.progressTitle, "Progress");
    EXPECT_EQ(ui.progressLines[1], "Please wait...");
    app.EndProgress();
    EXPECT_FALSE(ui.progressShown);
}

TEST_F(AppTest, NestedProgressContinuesTheOuterBar)
{
    // The bar is the sum of each stage's percent divided by the stage count. With two stages, 100
    // % of stage 0 shows 50.
    app.BeginProgress(nullptr, "Outer", "first", "", 2);
    app.SetProgressPercent(100);
    EXPECT_EQ(ui.progressPositions.back(), 50);

    // A nested begin opens no second window. It takes the next stage, keeps the title, and
    // replaces only the lines that are not empty. At 50 % it adds 25, giving 75.
    app.BeginProgress(nullptr, "Inner", "", "second", 2); // nested: next stage
    EXPECT_EQ(ui.progressOpens, 1);
    EXPECT_EQ(ui.progressTitle, "Outer");
    EXPECT_EQ(ui.progressLines[1], "first"); // an empty line keeps what is shown
    EXPECT_EQ(ui.progressLines[2], "second");
    app.SetProgressPercent(50);
    EXPECT_EQ(ui.progressPositions.back(), 75);

    app.EndProgress(); // back to the outer stage
    EXPECT_TRUE(ui.progressShown);
    app.SetProgressPercent(100);
    // Back on stage 0, 100 % still shows 75, because stage 1 keeps its 50 % share.
    EXPECT_EQ(ui.progressPositions.back(), 75); // stage 0 at 100 %, stage 1 at 50 %

    app.EndProgress();
    EXPECT_FALSE(ui.progressShown);
    EXPECT_FALSE(app.IsProgressShown());
    // Only the outermost end closes the window, exactly once.
    EXPECT_EQ(ui.progressCloses, 1);
}

TEST_F(AppTest, SequentialNestedOperationsTakeTheFollowingStages)
{
    // With three stages, each full stage adds a third, rounded to 33, 67 and 100. Each nested
    // begin with zero stages moves on to the next stage.
    app.BeginProgress(nullptr, "Convert", "", "", 3);
    app.SetProgressPercent(100);
    EXPECT_EQ(ui.progressPositions.back(), 33);
    app.BeginProgress(nullptr, "", "", "", 0);
    app.SetProgressPercent(100);
    EXPECT_EQ(ui.progressPositions.back(), 67);
    app.EndProgress();
    app.BeginProgress(nullptr, "", "", "", 0);
    app.SetProgressPercent(100);
    EXPECT_EQ(ui.progressPositions.back(), 100);
    app.EndProgress();
    EXPECT_TRUE(ui.progressShown);
    app.EndProgress();
    EXPECT_FALSE(ui.progressShown);
}

// Nesting deeper than the stages neither runs past them nor leaves the window up.
TEST_F(AppTest, ProgressNestedBeyondItsStagesUnwinds)
{
    app.BeginProgress(nullptr, "Outer", "", "", 2);
    app.BeginProgress(nullptr, "", "", "", 0);
    // Stage 0 was never advanced, so 40 % of the shared stage 1 gives only 20. After the unwind,
    // 100 % on stage 0 adds 50, giving 70.
    app.BeginProgress(nullptr, "", "", "", 0); // no stage left: shares stage 1
    app.SetProgressPercent(40);
    EXPECT_EQ(ui.progressPositions.back(), 20);
    app.EndProgress();
    app.EndProgress();
    EXPECT_TRUE(ui.progressShown);
    app.SetProgressPercent(100);
    EXPECT_EQ(ui.progressPositions.back(), 70);
    app.EndProgress();
    EXPECT_FALSE(ui.progressShown);
    EXPECT_EQ(ui.progressCloses, 1);
}

TEST_F(AppTest, ProgressPercentIsClampedAndNeedsStages)
{
    app.BeginProgress(nullptr, "T", "", "", 1);
    // Percentages outside the range are clamped to 100 and 0 before reaching the window.
    app.SetProgressPercent(150);
    app.SetProgressPercent(-5);
    EXPECT_EQ(ui.progressPositions, (std::vector<int>{100, 0}));
    app.EndProgress();

    ui.clearRecords();
    app.BeginProgress(nullptr, "T", "", "", 0);
    // Without stages there is nothing to scale, so the call returns 1 but sends no position.
    EXPECT_EQ(app.SetProgressPercent(50), 1);
    EXPECT_TRUE(ui.progressPositions.empty());
    app.EndProgress();
}

TEST_F(AppTest, ProgressOperationsWithoutAWindow)
{
    // With no progress window, the text setters and EndProgress still return 1, the id setters
    // return 0, and nothing reaches the interface.
    struct Row { const char* name; std::function<int(CApp&)> call; int result; } rows[] = {
        {"EndProgress", [](CApp& a) { return a.EndProgress(); }, 1},
        {"SetProgressPercent", [](CApp& a) { return a.SetProgressPercent(10); }, 1},
        {"SetProgressTitle", [](CApp& a) { return a.SetProgressTitle("t"); }, 1},
        {"SetProgressMessage1", [](CApp& a) { return a.SetProgressMessage1("m"); }, 1},
        {"SetProgressMessage2", [](CApp& a) { return a.SetProgressMessage2("m"); }, 1},
        {"SetProgressTitleId", [](CApp& a) { return a.SetProgressTitleId(59159); }, 0},
        {"SetProgressMessage1Id", [](CApp& a) { return a.SetProgressMessage1Id(59160); }, 0},
        {"SetProgressMessage2Id", [](CApp& a) { return a.SetProgressMessage2Id(59161); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(app), row.result);
    }
    EXPECT_TRUE(ui.log.empty());
}

TEST_F(AppTest, ProgressSettersReachTheWindow)
{
    app.BeginProgress(nullptr, "T", "", "", 1);
    EXPECT_EQ(app.SetProgressMessage2Id(59187), 1);
    // The loaded text is shown raw, with "%i" left unformatted.
    EXPECT_EQ(ui.progressLines[2], "Reading in sheet %i.");
    EXPECT_EQ(app.SetProgressMessage1("Updating"), 1);
    EXPECT_EQ(ui.progressLines[1], "Updating");
    EXPECT_EQ(app.SetProgressTitleId(59159), 1);
    EXPECT_EQ(ui.progressTitle, "Revise Job Database");
    app.EndProgress();
}

TEST_F(AppTest, BusySwitchReachesTheInterfaceAfterTheWindowClosed)
{
    app.BeginProgress(nullptr, "T", "", "", 1);
    app.SetBusy(1);
    app.EndProgress();
    app.SetBusy(0);
    // Busy switches go to the interface whether or not the progress window is open.
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
}

// --- Please wait -----------------------------------------------------------------

TEST_F(AppTest, WaitOpensOnceAndLaterRequestsReplaceTheLines)
{
    EXPECT_FALSE(app.IsWaitShown());
    EXPECT_EQ(app.BeginWait(nullptr, "Reports", "Building tables", "", true), 1);
    EXPECT_TRUE(app.IsWaitShown());
    ASSERT_EQ(ui.waitOpens.size(), 1u);
    EXPECT_EQ(ui.waitOpens[0].title, "Reports");
    EXPECT_EQ(ui.waitOpens[0].message1, "Building tables");
    EXPECT_TRUE(ui.waitOpens[0].allowAbort);

    // While shown, a second BeginWait opens nothing new. Its title is ignored, its empty first
    // line keeps the old one, and its second line replaces the old one.
    EXPECT_EQ(app.BeginWait(nullptr, "Ignored", "", "Sheet 3", false), 1);
    EXPECT_EQ(ui.waitOpens.size(), 1u);
    EXPECT_EQ(ui.waitTitle, "Reports");
    EXPECT_EQ(ui.waitLines[1], "Building tables");
    EXPECT_EQ(ui.waitLines[2], "Sheet 3");

    EXPECT_EQ(app.AnimateWait("Sheet 4"), 1);
    EXPECT_EQ(ui.waitLines[1], "Sheet 4");
    EXPECT_EQ(ui.waitSteps, 1);

    EXPECT_EQ(app.EndWait(), 1);
    EXPECT_FALSE(app.IsWaitShown());
    EXPECT_EQ(ui.waitCloses, 1);
    EXPECT_EQ(app.EndWait(), 1); // nothing shown: nothing closed
    EXPECT_EQ(ui.waitCloses, 1);
}

TEST_F(AppTest, WaitIdsLoadTheirTexts)
{
    EXPECT_EQ(app.BeginWaitId(nullptr, 59159, 59161, 0, false), 1);
    ASSERT_EQ(ui.waitOpens.size(), 1u);
    EXPECT_EQ(ui.waitOpens[0].title, "Revise Job Database");
    EXPECT_EQ(ui.waitOpens[0].message1, "Creating New Tables");
    EXPECT_FALSE(ui.waitOpens[0].allowAbort);
    EXPECT_EQ(app.SetWaitMessage2Id(59162), 1);
    EXPECT_EQ(ui.waitLines[2], "Updating Job Information");
    EXPECT_EQ(app.SetWaitTitleId(59108), 1);
    EXPECT_EQ(ui.waitTitle, "Progress");
    app.EndWait();
}

TEST_F(AppTest, AbortIsKeptUntilTheWaitCloses)
{
    // The fake reports an abort on the second animation step. The app then keeps answering aborted
    // after the dialog stops saying so, until EndWait clears it. A new wait starts un-aborted.
    ui.abortWaitAfterSteps = 2;
    app.BeginWait(nullptr, "T", "M", "", true);
    EXPECT_EQ(app.IsWaitAborted(), 0);
    app.AnimateWait();
    EXPECT_EQ(app.IsWaitAborted(), 0);
    app.AnimateWait();
    EXPECT_NE(app.IsWaitAborted(), 0);

    ui.abortWaitAfterSteps.reset(); // the dialog would not say so again
    EXPECT_NE(app.IsWaitAborted(), 0);

    app.EndWait();
    EXPECT_EQ(app.IsWaitAborted(), 0);
    app.BeginWait(nullptr, "T", "M", "", true);
    EXPECT_EQ(app.IsWaitAborted(), 0);
    app.EndWait();
}

TEST_F(AppTest, WaitThatCannotOpenReportsFailure)
{
    // When the dialog cannot open, BeginWait returns 0 and later calls act as if nothing were
    // shown. EndWait still returns 1, without closing anything.
    ui.failWaitShow = true;
    EXPECT_EQ(app.BeginWait(nullptr, "T", "M", "", true), 0);
    EXPECT_FALSE(app.IsWaitShown());
    EXPECT_EQ(app.AnimateWait("x"), 0);
    EXPECT_EQ(app.IsWaitAborted(), 0);
    EXPECT_EQ(app.EndWait(), 1);
    EXPECT_EQ(ui.waitCloses, 0);
}

TEST_F(AppTest, WaitOperationsWithoutADialog)
{
    // With no dialog, the two message-text setters return 1. AnimateWait, the title setters and
    // the id setters return 0, and nothing is logged.
    struct Row { const char* name; std::function<int(CApp&)> call; int result; } rows[] = {
        {"AnimateWait", [](CApp& a) { return a.AnimateWait("m"); }, 0},
        {"SetWaitTitle", [](CApp& a) { return a.SetWaitTitle("t"); }, 0},
        {"SetWaitTitleId", [](CApp& a) { return a.SetWaitTitleId(59108); }, 0},
        {"SetWaitMessage1", [](CApp& a) { return a.SetWaitMessage1("m"); }, 1},
        {"SetWaitMessage1Id", [](CApp& a) { return a.SetWaitMessage1Id(59106); }, 0},
        {"SetWaitMessage2", [](CApp& a) { return a.SetWaitMessage2("m"); }, 1},
        {"SetWaitMessage2Id", [](CApp& a) { return a.SetWaitMessage2Id(59106); }, 0},
        {"IsWaitAborted", [](CApp& a) { return a.IsWaitAborted(); }, 0},
        {"EndWait", [](CApp& a) { return a.EndWait(); }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(app), row.result);
    }
    EXPECT_TRUE(ui.log.empty());
}

// --- Messages, cursor, clipboard ------------------------------------------------

TEST_F(AppTest, PumpCursorAndClipboardGoToTheInterface)
{
    // Each pump returns 1 until the interface reports quitting, then 0. Both calls reach the
    // interface.
    EXPECT_EQ(app.PumpPendingMessages(), 1);
    ui.quitting = true;
    EXPECT_EQ(app.PumpPendingMessages(), 0);
    EXPECT_EQ(ui.pumps, 2);

    app.BeginWaitCursor();
    app.EndWaitCursor();
    EXPECT_EQ(ui.waitCursor, (std::vector<bool>{true, false}));

    // Clipboard data is keyed by format name, and an unknown format yields an empty vector.
    EXPECT_TRUE(app.GetClipboardData("CF_QCB100").empty());
    ui.clipboard["CF_INKWND"] = {1, 2, 3};
    EXPECT_EQ(app.GetClipboardData("CF_INKWND"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(app.SetClipboardData("CF_QCB100", {9}));
    EXPECT_EQ(ui.clipboard["CF_QCB100"], (std::vector<std::uint8_t>{9}));
}

TEST(SilentInterface, RunsEverythingWithoutShowingAnything)
{
    // Without an installed interface, a silent one answers. Reports return Ok, boxes give their
    // default button, and progress and wait calls succeed with the wait counted as shown. Setting
    // clipboard data fails.
    CApp app; // no interface installed
    EXPECT_EQ(app.ReportErrorIds(59079, 59080), app::id::Ok);
    EXPECT_EQ(app.MessageBox("Overwrite?", "", app::mb::YesNo | app::mb::DefButton2), app::id::No);
    EXPECT_EQ(app.MessageBox("Overwrite?", "", app::mb::YesNo), app::id::Yes);

    EXPECT_EQ(app.BeginProgress(nullptr, "T", "", "", 2), 1);
    EXPECT_EQ(app.SetProgressPercent(50), 1);
    EXPECT_EQ(app.SetProgressTitleId(59159), 1);
    EXPECT_EQ(app.EndProgress(), 1);
    EXPECT_FALSE(app.IsProgressShown());

    EXPECT_EQ(app.BeginWait(nullptr, "T", "M", "", true), 1);
    EXPECT_TRUE(app.IsWaitShown());
    EXPECT_EQ(app.AnimateWait(), 1);
    EXPECT_EQ(app.IsWaitAborted(), 0);
    EXPECT_EQ(app.EndWait(), 1);

    EXPECT_EQ(app.PumpPendingMessages(), 1);
    EXPECT_TRUE(app.GetClipboardData("CF_QCB100").empty());
    EXPECT_FALSE(app.SetClipboardData("CF_QCB100", {1}));
}

TEST(SilentInterface, ReplacesAnInterfaceThatIsRemoved)
{
    CApp app;
    FakeUserInterface ui;
    {
        ScopedUserInterface use(app, ui);
        app.BeginProgress(nullptr, "T", "", "", 1);
        EXPECT_EQ(&app.GetUserInterface(), &ui);
    }
    // Once the scoped interface is removed, the app switches to another interface. The open
    // progress window is forgotten, and later reports no longer reach the old fake.
    EXPECT_NE(&app.GetUserInterface(), &ui);
    EXPECT_FALSE(app.IsProgressShown()); // the window went with its interface
    app.ReportErrorTexts("m", "d");
    EXPECT_TRUE(ui.reports.empty());
}

TEST(AppLifetime, WindowsStillShownCloseWithTheApplication)
{
    FakeUserInterface ui;
    {
        CApp app;
        app.SetUserInterface(&ui);
        app.BeginProgress(nullptr, "T", "", "", 1);
        app.BeginWait(nullptr, "T", "M", "", false);
    }
    // Destroying the app closes a progress window and a wait dialog that are still shown, once
    // each.
    EXPECT_EQ(ui.progressCloses, 1);
    EXPECT_EQ(ui.waitCloses, 1);
}

// --- Profile ---------------------------------------------------------------------

TEST_F(AppTest, ProfileDefaultsToKorvex32IniInTheProgramDirectory)
{
    // Without SetProfileFile, the profile is Korvex32.INI in the program directory. A file on disk
    // whose name differs only in case is found and used under its own spelling.
    CApp fresh;
    EXPECT_EQ(fresh.GetProfileFile(), dir.path() + "/Korvex32.INI");
    writeFile(dir.file("korvex32.ini"), "[Options]\nStatus=5\n");
    EXPECT_EQ(fresh.GetProfileFile(), dir.path() + "/korvex32.ini");
    EXPECT_EQ(fresh.GetProfileInt("Options", "Status", 3), 5);
}

TEST_F(AppTest, ProfileIntegersAndTexts)
{
    // Missing entries give the default. Sections and keys match regardless of case, and the file
    // keeps the spelling and order of the first writes.
    EXPECT_EQ(app.GetProfileInt("Options", "Metric", 2), 2);
    EXPECT_EQ(app.GetProfileString("Standard Colors", "Path", "none"), "none");
    EXPECT_TRUE(app.WriteProfileInt("Options", "Metric", -1));
    EXPECT_TRUE(app.WriteProfileString("Standard Colors", "Path", "/data/std"));
    EXPECT_EQ(app.GetProfileInt("OPTIONS", "metric", 2), -1);
    EXPECT_EQ(app.GetProfileString("standard colors", "PATH"), "/data/std");
    EXPECT_EQ(readFile(dir.file("Korvex32.INI")), "[Options]\nMetric=-1\n[Standard Colors]\nPath=/data/std\n");
}

TEST_F(AppTest, ProfileDoubles)
{
    // Doubles are stored with the profile text format, so 2/3 is written with fifteen significant
    // digits.
    EXPECT_TRUE(app.WriteProfileDouble("Ribbons", "MaxYSweep", 2.5));
    EXPECT_EQ(app.GetProfileString("Ribbons", "MaxYSweep"), "2.5");
    EXPECT_EQ(app.GetProfileDouble("Ribbons", "MaxYSweep", 38.1), 2.5);

    EXPECT_TRUE(app.WriteProfileDouble("Ribbons", "DefaultXSweepL", 2.0 / 3.0));
    EXPECT_EQ(app.GetProfileString("Ribbons", "DefaultXSweepL"), "0.666666666666667");

    // An empty or missing value gives the default. A value with no leading number reads as 0, not
    // the default.
    EXPECT_TRUE(app.WriteProfileString("Ribbons", "DefaultXSweepR", ""));
    EXPECT_EQ(app.GetProfileDouble("Ribbons", "DefaultXSweepR", 10.0), 10.0);
    EXPECT_EQ(app.GetProfileDouble("Ribbons", "Missing", 10.0), 10.0);
    EXPECT_TRUE(app.WriteProfileString("Ribbons", "Word", "wide"));
    EXPECT_EQ(app.GetProfileDouble("Ribbons", "Word", 10.0), 0.0);
}

TEST_F(AppTest, StatusAndIllumObsAreReadOnce)
{
    // Status and IllumObs are read once, with defaults 3 and 4, and later profile writes do not
    // change them. ResetCachedOptions makes the next read go to the profile, after which the
    // values stay cached again.
    EXPECT_EQ(app.GetStatus(), 3);
    EXPECT_EQ(app.GetIllumObs(), 4);
    app.WriteProfileInt("Options", "Status", 1);
    app.WriteProfileInt("Options", "IllumObs", 7);
    EXPECT_EQ(app.GetStatus(), 3);
    EXPECT_EQ(app.GetIllumObs(), 4);

    app.ResetCachedOptions();
    EXPECT_EQ(app.GetStatus(), 1);
    EXPECT_EQ(app.GetIllumObs(), 7);
    app.WriteProfileInt("Options", "Status", 2);
    EXPECT_EQ(app.GetStatus(), 1);
}

TEST_F(AppTest, NetworkSatelliteNeedsBothSettings)
{
    struct Row { const char* profile; int machine; int type; bool satellite; } rows[] = {
        {"", 0, 0, false},
        {"[Network]\nNetworkMachine=1\n", 1, 0, false},
        {"[Network]\nTypeNetworkMachine=1\n", 0, 1, false},
        {"[Network]\nNetworkMachine=1\nTypeNetworkMachine=2\n", 1, 2, true},
    };
    // ReadNetworkSettings rereads the rewritten file each time. The satellite flag needs both
    // values non-zero.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.profile);
        writeFile(dir.file("Korvex32.INI"), row.profile);
        app.ReadNetworkSettings();
        EXPECT_EQ(app.NetworkMachine(), row.machine);
        EXPECT_EQ(app.TypeNetworkMachine(), row.type);
        EXPECT_EQ(app.IsNetworkSatellite(), row.satellite);
    }
}

// --- Directories -----------------------------------------------------------------

TEST_F(AppTest, DataRootIsTheTemplateFolderUnlessRestricted)
{
    // The defaults are Templates and Database under the program directory. The data root follows
    // the template folder unless kRestrictDataRoot is among the restricted features; 0x0CF alone
    // leaves it unchanged.
    EXPECT_EQ(app.GetJobTemplateDirectory(), dir.path() + "/Templates");
    EXPECT_EQ(app.GetDatabaseDirectory(), dir.path() + "/Database");
    EXPECT_EQ(app.GetDataRootDirectory(), dir.path() + "/Templates");

    app.SetRestrictedFeatures(0x0CF); // other features only
    EXPECT_EQ(app.GetDataRootDirectory(), dir.path() + "/Templates");
    app.SetRestrictedFeatures(0x0CF | CAppBase::kRestrictDataRoot);
    EXPECT_EQ(app.GetDataRootDirectory(), dir.path() + "/Database");

    EXPECT_TRUE(app.SetDatabaseDirectory("/srv/jobs"));
    EXPECT_EQ(app.GetDataRootDirectory(), "/srv/jobs");
    app.SetRestrictedFeatures(0);
    EXPECT_TRUE(app.SetJobTemplateDirectory("/srv/templates"));
    EXPECT_EQ(app.GetDataRootDirectory(), "/srv/templates");

    // An empty configured database directory falls back to the default folder.
    app.WriteProfileString("Options", "DatabaseDirectory", "");
    EXPECT_EQ(app.GetDatabaseDirectory(), dir.path() + "/Database");
}

TEST_F(AppTest, LibraryPathDefaultsToLibraryInTheProgramDirectory)
{
    // With no configured path, LIBRARY is created in the program directory and its path written to
    // the profile. The report path does the same with REPORT, and nothing is reported.
    std::string path;
    ASSERT_TRUE(app.GetLibraryPath(path));
    EXPECT_EQ(path, dir.path() + "/LIBRARY");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(app.GetProfileString("Options", "LibraryPath"), path);

    ASSERT_TRUE(app.GetReportPath(path));
    EXPECT_EQ(path, dir.path() + "/REPORT");
    EXPECT_EQ(app.GetProfileString("Options", "ReportPath"), path);
    EXPECT_TRUE(ui.reports.empty());
}

TEST_F(AppTest, ConfiguredLibraryPathLosesItsTrailingSlash)
{
    // The folder already exists, so no question is asked and only the trailing slash is removed.
    std::filesystem::create_directory(dir.file("lib"));
    app.WriteProfileString("Options", "LibraryPath", dir.file("lib") + "/");
    std::string path;
    ASSERT_TRUE(app.GetLibraryPath(path));
    EXPECT_EQ(path, dir.file("lib"));
    EXPECT_TRUE(ui.directoryQuestions.empty());
}

TEST_F(AppTest, MissingConfiguredLibraryPathIsOfferedForCreation)
{
    const std::string wanted = dir.file("shared/library");
    app.WriteProfileString("Options", "LibraryPath", wanted);
    std::string path = "unchanged";

    // Each answer settles one directory question. Cancel gives false and leaves both the output
    // and the disk untouched. Retry asks again, and Ok then creates the folder, for three
    // questions in all.
    ui.answers = {app::id::Cancel};
    EXPECT_FALSE(app.GetLibraryPath(path));
    EXPECT_EQ(path, "unchanged");
    EXPECT_FALSE(std::filesystem::exists(wanted));

    ui.answers = {app::id::Retry, app::id::Ok};
    ASSERT_TRUE(app.GetLibraryPath(path));
    EXPECT_EQ(path, wanted);
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
    EXPECT_EQ(ui.directoryQuestions, (std::vector<std::string>{wanted, wanted, wanted}));
}

TEST_F(AppTest, DefaultLibraryFolderThatCannotBeMadeIsReported)
{
    // The parent of the default folder does not exist, so LIBRARY cannot be made. An error is
    // reported and the profile is not written. The report path then fails the same way with a
    // second report.
    platform::paths::setProgramDirectory(dir.file("no/such/program/folder"));
    std::string path;
    EXPECT_FALSE(app.GetLibraryPath(path));
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].severity, app::Severity::Error);
    EXPECT_EQ(ui.reports[0].message, "Unable to create library directory!");
    EXPECT_EQ(app.GetProfileString("Options", "LibraryPath", "unset"), "unset");

    EXPECT_FALSE(app.GetReportPath(path));
    EXPECT_EQ(ui.reports.size(), 2u);
}

} // namespace
