#pragma once
// A recording app::UserInterface for tests: every report, message box,
// progress and please-wait request is kept for inspection; questions are
// answered from a script.
//
//   testsupport::FakeUserInterface ui;
//   testsupport::ScopedUserInterface use(ui);   // GetApp() talks to `ui`
//   ui.answers.push_back(app::id::No);          // the next question says No
//   ... run the code ...
//   ASSERT_EQ(ui.reports.size(), 1u);
//   EXPECT_EQ(ui.reports[0].severity, app::Severity::Error);
//
// `log` holds every call in order as one short line ("report Error: msg | details",
// "progressPosition 75", "waitStep", ...) for tests that check a sequence.

#include "app/UserInterface.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CAppBase;

namespace testsupport {

class FakeUserInterface : public app::UserInterface {
public:
    struct Report {
        app::Severity severity;
        std::string message;
        std::string details;
    };
    struct MessageBox {
        std::string text;
        std::string caption;
        unsigned type;
    };
    struct WaitOpen {
        std::string title, message1, message2;
        bool allowAbort;
    };

    // --- Recorded ---------------------------------------------------------------
    std::vector<std::string> log;
    std::vector<Report> reports;
    std::vector<MessageBox> messageBoxes;
    std::vector<std::string> directoryQuestions; // paths asked about by askCreateDirectory

    bool progressShown = false;
    int progressOpens = 0;
    int progressCloses = 0;
    std::string progressTitle;
    std::string progressLines[3]; // [1] and [2] are the two message lines
    std::vector<int> progressPositions;
    std::vector<bool> busy; // every setBusy call

    bool waitShown = false;
    std::vector<WaitOpen> waitOpens;
    int waitCloses = 0;
    int waitSteps = 0;
    std::string waitTitle;
    std::string waitLines[3]; // [1] and [2]

    int pumps = 0;
    std::vector<bool> waitCursor; // every setWaitCursor call
    std::map<std::string, std::vector<std::uint8_t>> clipboard;

    // --- Scripted -----------------------------------------------------------------
    // Answers to questions (message boxes and askCreateDirectory), first first.
    std::deque<int> answers;
    // The answer once the queue is empty; unset: a message box's default
    // button, and Cancel for askCreateDirectory.
    std::optional<int> defaultAnswer;
    // The please-wait dialog reports Abort after this many steps (0: at once);
    // unset: never.
    std::optional<int> abortWaitAfterSteps;
    // pleaseWaitShow fails (the dialog cannot be created).
    bool failWaitShow = false;
    // pumpPendingMessages reports that the program is quitting.
    bool quitting = false;
    // setClipboardData fails.
    bool failClipboardWrite = false;

    // --- app::UserInterface -------------------------------------------------------
    void report(app::Severity severity, const std::string& message, const std::string& details) override;
    int messageBox(const std::string& text, const std::string& caption, unsigned type) override;

    void progressOpen(const std::string& title, const std::vector<std::string>& lines, int range) override;
    void progressSetPosition(int percent) override;
    void progressSetLine(int line, const std::string& text) override;
    void progressClose() override;
    void progressSetTitle(const std::string& title) override;
    void setBusy(bool on) override;

    void pleaseWaitOpen(const std::string& title, const std::string& message) override;
    bool pleaseWaitShow(const std::string& title, const std::string& message1, const std::string& message2,
                        bool allowAbort) override;
    void pleaseWaitSetMessage(const std::string& message) override;
    void pleaseWaitSetTitle(const std::string& title) override;
    void pleaseWaitSetLine(int line, const std::string& text) override;
    void pleaseWaitStep() override;
    void pleaseWaitClose() override;
    bool pleaseWaitAborted() override;

    bool pumpPendingMessages() override;
    void setWaitCursor(bool on) override;
    std::vector<std::uint8_t> clipboardData(const std::string& format) override;
    bool setClipboardData(const std::string& format, const std::vector<std::uint8_t>& bytes) override;
    int askCreateDirectory(const std::string& path) override;

    // Forgets everything recorded (the script stays).
    void clearRecords();

private:
    int nextAnswer(int fallback);
};

// Installs an interface on the application object (GetApp() unless another is
// given) for the life of a scope, then puts the silent default back.
class ScopedUserInterface {
public:
    explicit ScopedUserInterface(app::UserInterface& ui);
    ScopedUserInterface(CAppBase& app, app::UserInterface& ui);
    ~ScopedUserInterface();
    ScopedUserInterface(const ScopedUserInterface&) = delete;
    ScopedUserInterface& operator=(const ScopedUserInterface&) = delete;

private:
    CAppBase& app_;
};

const char* severityName(app::Severity severity);

} // namespace testsupport
