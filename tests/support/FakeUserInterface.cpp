/*
 * Records every app::UserInterface call as a typed entry plus one line in log, tracks what the
 * progress and please-wait dialogs currently show, and answers questions from a script. Questions
 * go through nextAnswer, which uses the answers queue first, then defaultAnswer, then a default
 * for each call. ScopedUserInterface installs the fake on an application object when constructed
 * and clears it on destruction, so the fake must outlive that scope.
 */
#include "FakeUserInterface.h"

#include "app/App.h"

namespace testsupport {

// A value outside the three named severities leaves the switch and gives ?.
const char* severityName(app::Severity severity)
{
    switch (severity) {
    case app::Severity::Error: return "Error";
    case app::Severity::Warning: return "Warning";
    case app::Severity::Information: return "Information";
    }
    return "?";
}

// With answers {Yes, No}, the first question gets Yes and the second No; after that defaultAnswer
// wins if set, and only otherwise the caller's fallback.
int FakeUserInterface::nextAnswer(int fallback)
{
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return defaultAnswer.value_or(fallback);
}

void FakeUserInterface::report(app::Severity severity, const std::string& message, const std::string& details)
{
    reports.push_back({severity, message, details});
    log.push_back(std::string("report ") + severityName(severity) + ": " + message + " | " + details);
}

int FakeUserInterface::messageBox(const std::string& text, const std::string& caption, unsigned type)
{
    messageBoxes.push_back({text, caption, type});
    const int answer = nextAnswer(app::mb::defaultAnswer(type));
    log.push_back("messageBox " + text + " -> " + std::to_string(answer));
    return answer;
}

void FakeUserInterface::progressOpen(const std::string& title, const std::vector<std::string>& lines, int range)
{
    progressShown = true;
    ++progressOpens;
    progressTitle = title;
    for (std::size_t i = 0; i < 3; ++i) progressLines[i].clear();
    // Only the first two lines are stored, in slots 1 and 2; a third still reaches the log entry
    // below but not progressLines.
    for (std::size_t i = 0; i < lines.size() && i < 2; ++i) progressLines[i + 1] = lines[i];
    std::string entry = "progressOpen " + title;
    for (const std::string& line : lines) entry += " | " + line;
    log.push_back(entry + " /" + std::to_string(range));
}

void FakeUserInterface::progressSetPosition(int percent)
{
    progressPositions.push_back(percent);
    log.push_back("progressPosition " + std::to_string(percent));
}

void FakeUserInterface::progressSetLine(int line, const std::string& text)
{
    if (line >= 1 && line <= 2) progressLines[line] = text;
    log.push_back("progressLine " + std::to_string(line) + " " + text);
}

void FakeUserInterface::progressClose()
{
    progressShown = false;
    ++progressCloses;
    log.push_back("progressClose");
}

void FakeUserInterface::progressSetTitle(const std::string& title)
{
    progressTitle = title;
    log.push_back("progressTitle " + title);
}

void FakeUserInterface::setBusy(bool on)
{
    busy.push_back(on);
    log.push_back(on ? "busy on" : "busy off");
}

void FakeUserInterface::pleaseWaitOpen(const std::string& title, const std::string& message)
{
    // Passes an empty second message and allows abort, so the open is recorded exactly like a
    // pleaseWaitShow call.
    pleaseWaitShow(title, message, {}, true);
}

bool FakeUserInterface::pleaseWaitShow(const std::string& title, const std::string& message1,
                                       const std::string& message2, bool allowAbort)
{
    // Recorded and logged before failWaitShow is checked, so a failed show still appears in
    // waitOpens and log while the shown state, title, lines and step count stay untouched.
    waitOpens.push_back({title, message1, message2, allowAbort});
    log.push_back("waitOpen " + title + " | " + message1 + " | " + message2 + (allowAbort ? " (abort)" : ""));
    if (failWaitShow) return false;
    waitShown = true;
    waitSteps = 0;
    waitTitle = title;
    waitLines[1] = message1;
    waitLines[2] = message2;
    return true;
}

void FakeUserInterface::pleaseWaitSetMessage(const std::string& message)
{
    pleaseWaitSetLine(1, message);
}

void FakeUserInterface::pleaseWaitSetTitle(const std::string& title)
{
    waitTitle = title;
    log.push_back("waitTitle " + title);
}

void FakeUserInterface::pleaseWaitSetLine(int line, const std::string& text)
{
    if (line >= 1 && line <= 2) waitLines[line] = text;
    log.push_back("waitLine " + std::to_string(line) + " " + text);
}

void FakeUserInterface::pleaseWaitStep()
{
    ++waitSteps;
    log.push_back("waitStep");
}

void FakeUserInterface::pleaseWaitClose()
{
    waitShown = false;
    ++waitCloses;
    log.push_back("waitClose");
}

bool FakeUserInterface::pleaseWaitAborted()
{
    // With abortWaitAfterSteps set to 2, the second pleaseWaitStep after a show makes this true; 0
    // makes it true straight after the show; a closed dialog never aborts.
    return waitShown && abortWaitAfterSteps && waitSteps >= *abortWaitAfterSteps;
}

bool FakeUserInterface::pumpPendingMessages()
{
    ++pumps;
    return !quitting;
}

void FakeUserInterface::setWaitCursor(bool on)
{
    waitCursor.push_back(on);
    log.push_back(on ? "waitCursor on" : "waitCursor off");
}

std::vector<std::uint8_t> FakeUserInterface::clipboardData(const std::string& format)
{
    const auto it = clipboard.find(format);
    return it != clipboard.end() ? it->second : std::vector<std::uint8_t>();
}

bool FakeUserInterface::setClipboardData(const std::string& format, const std::vector<std::uint8_t>& bytes)
{
    log.push_back("clipboard " + format + " (" + std::to_string(bytes.size()) + " bytes)");
    // The attempt is logged even when it is rejected, and the stored clipboard then keeps its
    // earlier bytes for that format.
    if (failClipboardWrite) return false;
    clipboard[format] = bytes;
    return true;
}

int FakeUserInterface::askCreateDirectory(const std::string& path)
{
    directoryQuestions.push_back(path);
    const int answer = nextAnswer(app::id::Cancel);
    log.push_back("askCreateDirectory " + path + " -> " + std::to_string(answer));
    return answer;
}

void FakeUserInterface::clearRecords()
{
    log.clear();
    reports.clear();
    messageBoxes.clear();
    directoryQuestions.clear();
    progressPositions.clear();
    busy.clear();
    waitOpens.clear();
    waitCursor.clear();
    // Only records are reset: the scripted fields, clipboard contents, shown flags, titles and
    // dialog lines keep their values.
    progressOpens = progressCloses = waitCloses = waitSteps = pumps = 0;
}

ScopedUserInterface::ScopedUserInterface(app::UserInterface& ui) : ScopedUserInterface(*GetApp(), ui) {}

ScopedUserInterface::ScopedUserInterface(CAppBase& app, app::UserInterface& ui) : app_(app)
{
    app_.SetUserInterface(&ui);
}

ScopedUserInterface::~ScopedUserInterface()
{
    // Sets null rather than any interface installed before, so ending an inner scope also drops an
    // outer scope's fake.
    app_.SetUserInterface(nullptr);
}

} // namespace testsupport
