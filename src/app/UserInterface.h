#pragma once
// The seam between the core and the windows: every report, question, progress
// window and clipboard access of core code goes through the application object
// to this interface. The Qt shell implements it at start-up; tests install a
// recording fake. Without an installed interface the application uses a silent
// one (reports dropped, questions answered with their default button).

#include <cstdint>
#include <string>
#include <vector>

namespace app {

enum class Severity { Error, Warning, Information };

// A shell window passed through the core unread (the shell's widget pointer);
// null means the main window.
using Window = void*;

// Buttons and answers of message boxes, with the platform's values so that
// codes kept from the original program compare as they did.
namespace mb {
constexpr unsigned Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
                   RetryCancel = 0x5;
constexpr unsigned IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInformation = 0x40;
constexpr unsigned DefButton2 = 0x100, DefButton3 = 0x200;
} // namespace mb
namespace id {
constexpr int Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
} // namespace id

namespace mb {
// The answer of a box whose operator just presses Enter: its default button
// (DefButton2/3 pick the second or third; a button the box lacks means the first).
constexpr int defaultAnswer(unsigned type)
{
    constexpr int buttons[][3] = {
        {id::Ok, 0, 0},         {id::Ok, id::Cancel, 0},  {id::Abort, id::Retry, id::Ignore},
        {id::Yes, id::No, id::Cancel}, {id::Yes, id::No, 0}, {id::Retry, id::Cancel, 0},
    };
    const unsigned set = type & 0xF;
    if (set >= 6) return id::Ok;
    const unsigned which = (type & 0xF00) >> 8;
    const int answer = which < 3 ? buttons[set][which] : 0;
    return answer != 0 ? answer : buttons[set][0];
}
} // namespace mb

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // The modal error dialog: message, expandable details, severity.
    virtual void report(Severity severity, const std::string& message, const std::string& details) = 0;

    // A message box; returns one of the id:: answers.
    virtual int messageBox(const std::string& text, const std::string& caption, unsigned type) = 0;

    // Progress window: open (or update) with a title, up to three lines and a range.
    // The application object opens it with its two message lines (lines 1 and 2
    // of progressSetLine) and the range 100, and keeps the stage arithmetic
    // itself: progressSetPosition gets the bar's overall position.
    virtual void progressOpen(const std::string& title, const std::vector<std::string>& lines, int range) = 0;
    virtual void progressSetPosition(int percent) = 0; // 0..100
    virtual void progressSetLine(int line, const std::string& text) = 0;
    virtual void progressClose() = 0;
    virtual void setBusy(bool busy) = 0;

    // The modeless "please wait" dialog with its Abort button.
    virtual void pleaseWaitOpen(const std::string& title, const std::string& message) = 0;
    virtual void pleaseWaitSetMessage(const std::string& message) = 0;
    virtual void pleaseWaitStep() = 0;
    virtual void pleaseWaitClose() = 0;
    virtual bool pleaseWaitAborted() = 0;

    // Processes waiting window messages and idle work; true when none is left.
    virtual bool pumpPendingMessages() = 0;

    virtual void setWaitCursor(bool on) = 0;

    // The clipboard's bytes in a registered format; empty when it holds none.
    virtual std::vector<std::uint8_t> clipboardData(const std::string& format) = 0;
    virtual bool setClipboardData(const std::string& format, const std::vector<std::uint8_t>& bytes) = 0;

    // Finer requests the application object makes. Each has a body built on the
    // operations above, so an interface written against those keeps working.

    // The progress window's caption.
    virtual void progressSetTitle(const std::string& /*title*/) {}

    // The please-wait dialog with its title, two lines and, when allowAbort,
    // an Abort button; false when the dialog cannot be created.
    virtual bool pleaseWaitShow(const std::string& title, const std::string& message1, const std::string& message2,
                                bool /*allowAbort*/)
    {
        pleaseWaitOpen(title, message1);
        if (!message2.empty()) pleaseWaitSetLine(2, message2);
        return true;
    }
    virtual void pleaseWaitSetTitle(const std::string& /*title*/) {}
    // Line 1 or 2 of the please-wait dialog.
    virtual void pleaseWaitSetLine(int line, const std::string& text)
    {
        if (line == 1) pleaseWaitSetMessage(text);
    }

    // A configured directory is missing: asks whether to create it. Answers
    // id::Ok (create it), id::Retry (look again) or id::Cancel.
    virtual int askCreateDirectory(const std::string& /*path*/) { return id::Cancel; }

    // A question with the buttons "&Continue" and "&Abort" (the job archive's
    // prompts about its volumes): caption and up to two lines. Answers id::Ok
    // for Continue, id::Abort otherwise. The body asks a message box whose
    // default button is Cancel, so a question nobody can see never keeps an
    // operation waiting for room that will not come.
    virtual int askContinueAbort(const std::string& caption, const std::string& line1, const std::string& line2)
    {
        const std::string text = line2.empty() ? line1 : line1 + "\n" + line2;
        return messageBox(text, caption, mb::OkCancel | mb::IconWarning | mb::DefButton2) == id::Ok ? id::Ok
                                                                                                     : id::Abort;
    }
};

} // namespace app
