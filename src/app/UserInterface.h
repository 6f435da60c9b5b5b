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

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // The modal error dialog: message, expandable details, severity.
    virtual void report(Severity severity, const std::string& message, const std::string& details) = 0;

    // A message box; returns one of the id:: answers.
    virtual int messageBox(const std::string& text, const std::string& caption, unsigned type) = 0;

    // Progress window: open (or update) with a title, up to three lines and a range.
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
};

} // namespace app
