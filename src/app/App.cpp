/*
 * Every user-facing call goes to an app::UserInterface: reports, message boxes, progress and
 * please-wait windows, the wait cursor and the clipboard. When none is installed, a silent one
 * stands in that shows nothing and answers with defaults. m_progress, m_waitShown and
 * m_waitAborted record what has been opened, so Begin calls can nest and the matching End closes a
 * window only once. Profile values are read and written as text in the configured profile file, or
 * in a default file in the program directory, and the directory settings are derived from those
 * values. CApp adds directory settings that can ask the operator to create a folder, plus option
 * values cached until ResetCachedOptions; GetApp returns its one instance.
 */
#include "app/App.h"

#include "app/AppHelpers.h"
#include "app/StringEx.h"
#include "platform/system/Paths.h"
#include "platform/system/Profile.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <system_error>

namespace {

constexpr const char* kProfileName = "Korvex32.INI";
constexpr unsigned kIdProgressTitle = 59108;    // "Progress"
constexpr unsigned kIdPleaseWait = 59106;       // "Please wait..."
constexpr unsigned kIdNoLibraryDir = 59079;     // "Unable to create library directory!"
constexpr unsigned kIdNoLibraryDirMore = 59080; // "The default library directory could not be created. ..."

// Used while no interface is installed: nothing is shown, questions take
// their default button, windows "open" so callers run their normal course.
class SilentUserInterface final : public app::UserInterface {
public:
    void report(app::Severity, const std::string&, const std::string&) override {}
    int messageBox(const std::string&, const std::string&, unsigned type) override
    {
        // Returns the default answer for the box type, so callers continue as if the operator had
        // chosen the default button.
        return app::mb::defaultAnswer(type);
    }
    void progressOpen(const std::string&, const std::vector<std::string>&, int) override {}
    void progressSetPosition(int) override {}
    void progressSetLine(int, const std::string&) override {}
    void progressClose() override {}
    void setBusy(bool) override {}
    void pleaseWaitOpen(const std::string&, const std::string&) override {}
    void pleaseWaitSetMessage(const std::string&) override {}
    void pleaseWaitStep() override {}
    void pleaseWaitClose() override {}
    bool pleaseWaitAborted() override { return false; }
    // Returns true, so callers that pump messages in a loop keep going.
    bool pumpPendingMessages() override { return true; }
    void setWaitCursor(bool) override {}
    std::vector<std::uint8_t> clipboardData(const std::string&) override { return {}; }
    bool setClipboardData(const std::string&, const std::vector<std::uint8_t>&) override { return false; }
};

SilentUserInterface& silentUserInterface()
{
    // A function-local static that lives until the process exits.
    static SilentUserInterface ui;
    return ui;
}

// 1 maps to Warning and 2 to Information; 0, negative and any other value map to Error.
app::Severity toSeverity(int severity)
{
    switch (severity) {
    case 1: return app::Severity::Warning;
    case 2: return app::Severity::Information;
    default: return app::Severity::Error;
    }
}

std::string textOf(unsigned id)
{
    // Id 0 yields an empty string, which BeginProgress and BeginWait replace with their default
    // title and first line.
    return id != 0 ? CStringEx(id).str() : std::string();
}

// MulDiv of the platform: a * b / c rounded to the nearest integer.
int mulDiv(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    // Adding c / 2 before dividing rounds to the nearest integer, with halves rounded up for
    // positive values. For example, a = 125, b = 100, c = 200 gives (12500 + 100) / 200 = 63,
    // where exact division gives 62.5.
    return static_cast<int>((product + c / 2) / c);
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path return false instead of throwing;
    // an empty path is false without a lookup.
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

} // namespace

// --- CAppBase: the seam ---------------------------------------------------------

CAppBase::CAppBase() = default;

CAppBase::~CAppBase()
{
    // The application owns its windows: close any still shown. (The silent
    // interface has nothing to close, and at exit it may be gone already.)
    if (!m_ui) return;
    // Closes only the windows this object opened and still tracks.
    if (m_progress) m_ui->progressClose();
    if (m_waitShown) m_ui->pleaseWaitClose();
}

void CAppBase::SetUserInterface(app::UserInterface* ui)
{
    m_ui = ui;
    // The tracked windows belong to the previous interface. Forgetting them keeps later End calls
    // from closing windows on the new interface that it never opened.
    ForgetWindows();
}

app::UserInterface& CAppBase::GetUserInterface() const
{
    // A null interface means the silent one.
    return m_ui ? *m_ui : silentUserInterface();
}

void CAppBase::ForgetWindows()
{
    m_progress.reset();
    m_waitShown = false;
    m_waitAborted = false;
}

// --- Reports --------------------------------------------------------------------

int CAppBase::Report(int severity, std::string_view message, std::string_view details)
{
    GetUserInterface().report(toSeverity(severity), std::string(message), std::string(details));
    // Returns Ok whatever the interface does with the report.
    return app::id::Ok;
}

int CAppBase::ReportCombined(int severity, std::string_view combined)
{
    // Splits at the first line feed: "Title\r\nMore" gives message "Title" and details "More".
    // Text without a line feed goes entirely into details, with an empty message.
    const auto lineFeed = combined.find('\n');
    if (lineFeed == std::string_view::npos) return Report(severity, {}, combined);
    std::string_view message = combined.substr(0, lineFeed);
    // Drops the carriage return of a CRLF pair, so it does not end up in the message.
    if (!message.empty() && message.back() == '\r') message.remove_suffix(1);
    return Report(severity, message, combined.substr(lineFeed + 1));
}

int CAppBase::MessageBoxId(unsigned combinedId, app::Window, int severity)
{
    return ReportCombined(severity, textOf(combinedId));
}

int CAppBase::MessageBoxIds(unsigned messageId, unsigned detailsId, app::Window, int severity)
{
    return Report(severity, textOf(messageId), textOf(detailsId));
}

int CAppBase::MessageBoxText(std::string_view combined, app::Window, int severity)
{
    return ReportCombined(severity, combined);
}

int CAppBase::MessageBoxTexts(std::string_view message, std::string_view details, app::Window, int severity)
{
    return Report(severity, message, details);
}

// The Error, Warning and Info families differ only by name. Each passes severity through
// unchanged, and the MessageBox* methods ignore the window argument.
int CAppBase::ReportErrorId(unsigned id, app::Window parent, int severity)
{
    return MessageBoxId(id, parent, severity);
}
int CAppBase::ReportErrorIds(unsigned messageId, unsigned detailsId, app::Window parent, int severity)
{
    return MessageBoxIds(messageId, detailsId, parent, severity);
}
int CAppBase::ReportErrorText(std::string_view combined, app::Window parent, int severity)
{
    return MessageBoxText(combined, parent, severity);
}
int CAppBase::ReportErrorTexts(std::string_view message, std::string_view details, app::Window parent, int severity)
{
    return MessageBoxTexts(message, details, parent, severity);
}

int CAppBase::ReportWarningId(unsigned id, app::Window parent, int severity)
{
    return MessageBoxId(id, parent, severity);
}
int CAppBase::ReportWarningIds(unsigned messageId, unsigned detailsId, app::Window parent, int severity)
{
    return MessageBoxIds(messageId, detailsId, parent, severity);
}
int CAppBase::ReportWarningText(std::string_view combined, app::Window parent, int severity)
{
    return MessageBoxText(combined, parent, severity);
}
int CAppBase::ReportWarningTexts(std::string_view message, std::string_view details, app::Window parent,
                                 int severity)
{
    return MessageBoxTexts(message, details, parent, severity);
}

int CAppBase::ReportInfoId(unsigned id, app::Window parent, int severity)
{
    return MessageBoxId(id, parent, severity);
}
int CAppBase::ReportInfoIds(unsigned messageId, unsigned detailsId, app::Window parent, int severity)
{
    return MessageBoxIds(messageId, detailsId, parent, severity);
}
int CAppBase::ReportInfoText(std::string_view combined, app::Window parent, int severity)
{
    return MessageBoxText(combined, parent, severity);
}
int CAppBase::ReportInfoTexts(std::string_view message, std::string_view details, app::Window parent, int severity)
{
    return MessageBoxTexts(message, details, parent, severity);
}

int CAppBase::MessageBox(std::string_view text, std::string_view caption, unsigned type)
{
    // The interface's answer is returned as it stands; the silent interface answers with the
    // type's default.
    return GetUserInterface().messageBox(std::string(text), std::string(caption), type);
}

// --- Progress -------------------------------------------------------------------

int CAppBase::BeginProgress(app::Window, std::string_view title, std::string_view message1,
                            std::string_view message2, int stageCount)
{
    app::UserInterface& ui = GetUserInterface();
    // Only the outermost Begin opens the window, with a range of 100. It creates one percent slot
    // per stage; with stageCount of 0 or less there are none, and SetProgressPercent does nothing.
    if (!m_progress) {
        Progress progress;
        if (stageCount > 0) progress.percents.assign(static_cast<std::size_t>(stageCount), 0);
        m_progress = std::move(progress);
        const std::string shownTitle = title.empty() ? textOf(kIdProgressTitle) : std::string(title);
        const std::string line1 = message1.empty() ? textOf(kIdPleaseWait) : std::string(message1);
        ui.progressOpen(shownTitle, {line1, std::string(message2)}, 100);
        return 1;
    }
    // A nested Begin changes only the lines it is given text for; its title and stage count are
    // ignored.
    if (!message1.empty()) ui.progressSetLine(1, std::string(message1));
    if (!message2.empty()) ui.progressSetLine(2, std::string(message2));
    // A nested operation takes the next stage while one is left; past the last
    // it shares the stage it was started from.
    Progress& p = *m_progress;
    // The current stage is pushed, so the matching EndProgress restores it.
    p.returnTo.push_back(p.current);
    if (p.next < static_cast<int>(p.percents.size())) p.current = p.next++;
    return 1;
}

int CAppBase::BeginProgressId(app::Window parent, unsigned titleId, unsigned message1Id, unsigned message2Id,
                              int stageCount)
{
    return BeginProgress(parent, textOf(titleId), textOf(message1Id), textOf(message2Id), stageCount);
}

int CAppBase::EndProgress()
{
    if (!m_progress) return 1;
    // A nested End only pops back to the stage it started from; the last End resets the state and
    // then closes the window.
    if (!m_progress->returnTo.empty()) {
        m_progress->current = m_progress->returnTo.back();
        m_progress->returnTo.pop_back();
        return 1;
    }
    m_progress.reset();
    GetUserInterface().progressClose();
    return 1;
}

int CAppBase::SetProgressPercent(int percent)
{
    if (!m_progress || m_progress->percents.empty()) return 1;
    Progress& p = *m_progress;
    // The percent is clamped to 0–100 and stored in the current stage. The position is then the
    // sum over all stages out of stages × 100; for example, three stages at 100, 50 and 0 give
    // mulDiv(150, 100, 300) = 50.
    percent = std::clamp(percent, 0, 100);
    p.percents[static_cast<std::size_t>(p.current)] = percent;
    const int total = static_cast<int>(p.percents.size()) * 100;
    const int sum = std::accumulate(p.percents.begin(), p.percents.end(), 0);
    GetUserInterface().progressSetPosition(mulDiv(sum, 100, total));
    return 1;
}

int CAppBase::SetProgressTitle(std::string_view title)
{
    if (m_progress) GetUserInterface().progressSetTitle(std::string(title));
    return 1;
}

int CAppBase::SetProgressTitleId(unsigned id)
{
    // With no progress window the Id variants return 0, while SetProgressTitle and the message
    // setters return 1 either way.
    if (!m_progress) return 0;
    return SetProgressTitle(textOf(id));
}

int CAppBase::SetProgressMessage1(std::string_view text)
{
    if (m_progress) GetUserInterface().progressSetLine(1, std::string(text));
    return 1;
}

int CAppBase::SetProgressMessage1Id(unsigned id)
{
    if (!m_progress) return 0;
    return SetProgressMessage1(textOf(id));
}

int CAppBase::SetProgressMessage2(std::string_view text)
{
    if (m_progress) GetUserInterface().progressSetLine(2, std::string(text));
    return 1;
}

int CAppBase::SetProgressMessage2Id(unsigned id)
{
    if (!m_progress) return 0;
    return SetProgressMessage2(textOf(id));
}

int CAppBase::SetBusy(int on)
{
    GetUserInterface().setBusy(on != 0);
    return 1;
}

// --- Please wait ----------------------------------------------------------------

int CAppBase::BeginWait(app::Window, std::string_view title, std::string_view message1, std::string_view message2,
                        bool allowAbort)
{
    app::UserInterface& ui = GetUserInterface();
    if (!m_waitShown) {
        const std::string shownTitle = title.empty() ? textOf(kIdProgressTitle) : std::string(title);
        const std::string line1 = message1.empty() ? textOf(kIdPleaseWait) : std::string(message1);
        m_waitAborted = false;
        // m_waitShown follows what the interface reports, so if the window cannot be shown the
        // state stays closed and the call returns 0. A new window also clears any earlier abort.
        m_waitShown = ui.pleaseWaitShow(shownTitle, line1, std::string(message2), allowAbort);
        return m_waitShown ? 1 : 0;
    }
    // A nested BeginWait only updates the non-empty lines; its title and allowAbort are ignored.
    if (!message1.empty()) ui.pleaseWaitSetLine(1, std::string(message1));
    if (!message2.empty()) ui.pleaseWaitSetLine(2, std::string(message2));
    return 1;
}

int CAppBase::BeginWaitId(app::Window parent, unsigned titleId, unsigned message1Id, unsigned message2Id,
                          bool allowAbort)
{
    return BeginWait(parent, textOf(titleId), textOf(message1Id), textOf(message2Id), allowAbort);
}

int CAppBase::EndWait()
{
    if (m_waitShown) {
        m_waitShown = false;
        m_waitAborted = false;
        GetUserInterface().pleaseWaitClose();
    }
    return 1;
}

int CAppBase::AnimateWait(std::string_view message1, std::string_view message2)
{
    // Returns 0 if no wait window is shown; otherwise it updates any non-empty lines and advances
    // the animation by one step.
    if (!m_waitShown) return 0;
    app::UserInterface& ui = GetUserInterface();
    if (!message1.empty()) ui.pleaseWaitSetLine(1, std::string(message1));
    if (!message2.empty()) ui.pleaseWaitSetLine(2, std::string(message2));
    ui.pleaseWaitStep();
    return 1;
}

int CAppBase::SetWaitTitle(std::string_view title)
{
    if (!m_waitShown) return 0;
    GetUserInterface().pleaseWaitSetTitle(std::string(title));
    return 1;
}

int CAppBase::SetWaitTitleId(unsigned id)
{
    if (!m_waitShown) return 0;
    return SetWaitTitle(textOf(id));
}

int CAppBase::SetWaitMessage1(std::string_view text)
{
    if (m_waitShown) GetUserInterface().pleaseWaitSetLine(1, std::string(text));
    return 1;
}

int CAppBase::SetWaitMessage1Id(unsigned id)
{
    if (!m_waitShown) return 0;
    return SetWaitMessage1(textOf(id));
}

int CAppBase::SetWaitMessage2(std::string_view text)
{
    if (m_waitShown) GetUserInterface().pleaseWaitSetLine(2, std::string(text));
    return 1;
}

int CAppBase::SetWaitMessage2Id(unsigned id)
{
    if (!m_waitShown) return 0;
    return SetWaitMessage2(textOf(id));
}

int CAppBase::IsWaitAborted()
{
    if (!m_waitShown) return 0;
    // Latches the abort: once the interface reports it, the call keeps returning 1 until EndWait,
    // a new BeginWait or SetUserInterface clears it.
    if (!m_waitAborted && GetUserInterface().pleaseWaitAborted()) m_waitAborted = true;
    return m_waitAborted ? 1 : 0;
}

// --- Messages, cursor, clipboard -----------------------------------------------

int CAppBase::PumpPendingMessages(app::Window)
{
    return GetUserInterface().pumpPendingMessages() ? 1 : 0;
}

void CAppBase::BeginWaitCursor()
{
    GetUserInterface().setWaitCursor(true);
}

void CAppBase::EndWaitCursor()
{
    GetUserInterface().setWaitCursor(false);
}

std::vector<std::uint8_t> CAppBase::GetClipboardData(std::string_view format)
{
    return GetUserInterface().clipboardData(std::string(format));
}

bool CAppBase::SetClipboardData(std::string_view format, const std::vector<std::uint8_t>& bytes)
{
    return GetUserInterface().setClipboardData(std::string(format), bytes);
}

// --- Profile --------------------------------------------------------------------

void CAppBase::SetProfileFile(std::string path)
{
    m_profileFile = std::move(path);
}

std::string CAppBase::GetProfileFile() const
{
    // An explicitly set path wins; otherwise the profile file name is looked up in the program
    // directory, ignoring case.
    if (!m_profileFile.empty()) return m_profileFile;
    return platform::paths::resolveIgnoreCase(platform::paths::programDirectory(), kProfileName);
}

int CAppBase::GetProfileInt(std::string_view section, std::string_view key, int def) const
{
    return platform::profile::readInt(GetProfileFile(), section, key, def);
}

std::string CAppBase::GetProfileString(std::string_view section, std::string_view key, std::string_view def) const
{
    return platform::profile::readString(GetProfileFile(), section, key, def);
}

bool CAppBase::WriteProfileInt(std::string_view section, std::string_view key, int value)
{
    // Integers are written as decimal text through the same string writer.
    return platform::profile::writeString(GetProfileFile(), section, key, std::to_string(value));
}

bool CAppBase::WriteProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    return platform::profile::writeString(GetProfileFile(), section, key, value);
}

double CAppBase::GetProfileDouble(std::string_view section, std::string_view key, double def) const
{
    const std::string text = GetProfileString(section, key, {});
    // A missing or empty value gives def; any other text is parsed by profileTextToDouble.
    return text.empty() ? def : app::profileTextToDouble(text);
}

bool CAppBase::WriteProfileDouble(std::string_view section, std::string_view key, double value)
{
    return WriteProfileString(section, key, app::doubleToProfileText(value));
}

// --- Directories ----------------------------------------------------------------

std::string CAppBase::GetDatabaseDirectory() const
{
    const std::string directory = GetProfileString("Options", "DatabaseDirectory", {});
    // An empty or missing setting falls back to a Database folder in the program directory.
    return directory.empty() ? platform::paths::join(platform::paths::programDirectory(), "Database") : directory;
}

bool CAppBase::SetDatabaseDirectory(std::string_view directory)
{
    return WriteProfileString("Options", "DatabaseDirectory", directory);
}

std::string CAppBase::GetJobTemplateDirectory() const
{
    const std::string directory = GetProfileString("Options", "BasedJobDirectory", {});
    return directory.empty() ? platform::paths::join(platform::paths::programDirectory(), "Templates") : directory;
}

bool CAppBase::SetJobTemplateDirectory(std::string_view directory)
{
    return WriteProfileString("Options", "BasedJobDirectory", directory);
}

std::string CAppBase::GetDataRootDirectory() const
{
    // With the restriction set the data root is the database directory; otherwise it is the job
    // template directory.
    return IsFeatureRestricted(kRestrictDataRoot) ? GetDatabaseDirectory() : GetJobTemplateDirectory();
}

// --- CApp -----------------------------------------------------------------------

bool CApp::GetDirectorySetting(const char* key, const char* defaultFolder, std::string& path)
{
    std::string configured = GetProfileString("Options", key, {});
    // Drops one trailing slash, but leaves a lone "/" as it is.
    if (configured.size() > 1 && configured.back() == '/') configured.pop_back();
    if (isDirectory(configured)) {
        path = configured;
        return true;
    }

    if (!configured.empty()) {
        // Configured but missing: the operator creates it, looks again or gives up.
        for (;;) {
            // Loops until the folder exists or the operator answers something other than Ok or
            // Retry. Ok tries to create the folder and Retry just looks again; creation errors are
            // ignored because the isDirectory check decides.
            const int answer = GetUserInterface().askCreateDirectory(configured);
            if (answer == app::id::Ok) {
                std::error_code ec;
                std::filesystem::create_directories(configured, ec);
            } else if (answer != app::id::Retry) {
                return false;
            }
            if (isDirectory(configured)) {
                path = configured;
                return true;
            }
        }
    }

    // Not configured: the folder of that name in the program directory. Paths
    // stay absolute; the current directory is left alone.
    const std::string fallback = platform::paths::join(platform::paths::programDirectory(), defaultFolder);
    // create_directory makes only the last level, so the program directory itself must already
    // exist. Any failure is reported once and the call returns false.
    if (!isDirectory(fallback)) {
        std::error_code ec;
        std::filesystem::create_directory(fallback, ec);
        if (!isDirectory(fallback)) {
            ReportErrorIds(kIdNoLibraryDir, kIdNoLibraryDirMore);
            return false;
        }
    }
    // The fallback is written back, so the next call finds it configured.
    WriteProfileString("Options", key, fallback);
    path = fallback;
    return true;
}

bool CApp::GetLibraryPath(std::string& path)
{
    return GetDirectorySetting("LibraryPath", "LIBRARY", path);
}

bool CApp::GetReportPath(std::string& path)
{
    return GetDirectorySetting("ReportPath", "REPORT", path);
}

int CApp::GetIllumObs()
{
    // Read from the profile once (default 4) and cached until ResetCachedOptions.
    if (!m_illumObs) m_illumObs = GetProfileInt("Options", "IllumObs", 4);
    return *m_illumObs;
}

int CApp::GetStatus()
{
    if (!m_status) m_status = GetProfileInt("Options", "Status", 3);
    return *m_status;
}

void CApp::ReadNetworkSettings(int)
{
    // Both values are read together, so if either cache is empty both are refreshed.
    m_networkMachine = GetProfileInt("Network", "NetworkMachine", 0);
    m_typeNetworkMachine = GetProfileInt("Network", "TypeNetworkMachine", 0);
}

int CApp::NetworkMachine()
{
    if (!m_networkMachine) ReadNetworkSettings();
    return *m_networkMachine;
}

int CApp::TypeNetworkMachine()
{
    if (!m_typeNetworkMachine) ReadNetworkSettings();
    return *m_typeNetworkMachine;
}

bool CApp::IsNetworkSatellite()
{
    // A satellite needs both values non-zero.
    return NetworkMachine() != 0 && TypeNetworkMachine() != 0;
}

void CApp::ResetCachedOptions()
{
    m_illumObs.reset();
    m_status.reset();
    m_networkMachine.reset();
    m_typeNetworkMachine.reset();
}

CApp* GetApp()
{
    // One instance per process, constructed on the first call.
    static CApp app;
    return &app;
}
