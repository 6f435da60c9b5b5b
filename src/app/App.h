#pragma once
// The application object: the one CApp of the process (GetApp), through which
// every subsystem reaches the program's shared services.
//
//   CAppBase  reports, message boxes, the progress and please-wait windows,
//             message pumping, the wait cursor, the clipboard, profile access
//             and the data directories;
//   CApp      the option and directory accessors that need the program's own
//             settings (status, illuminant/observer, library and report paths,
//             network state).
//
// Windows are not built here: every request that shows something goes to the
// installed app::UserInterface (the Qt shell at start-up, a recording fake in
// tests); without one a silent interface drops reports and answers questions
// with their default button.
//
// Texts given as empty keep what the window already shows (for a new window:
// the title "Progress" and the line "Please wait..."). Window arguments are
// passed by shell code and left to the shell: the core never reads them.

#include "app/UserInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CAppBase {
public:
    CAppBase();
    virtual ~CAppBase();
    CAppBase(const CAppBase&) = delete;
    CAppBase& operator=(const CAppBase&) = delete;

    // --- The user-interface seam --------------------------------------------

    // Installs the interface (null: the silent one). The caller keeps
    // ownership and removes it before destroying it. Progress and please-wait
    // windows of the previous interface are forgotten.
    void SetUserInterface(app::UserInterface* ui);
    // The installed interface, or the silent one.
    app::UserInterface& GetUserInterface() const;

    // --- Reports --------------------------------------------------------------
    // The error dialog with a message, details and a severity (0 error, 1
    // warning, 2 information; anything else counts as an error). A "combined"
    // text holds the message up to its first line feed and the details after
    // it; without a line feed the whole text is the details. The three groups
    // pass their severity on unchanged; it only defaults to the group's own.
    // Each returns the dialog's result (app::id::Ok).

    int MessageBoxId(unsigned combinedId, app::Window parent = nullptr, int severity = 0);
    int MessageBoxIds(unsigned messageId, unsigned detailsId, app::Window parent = nullptr, int severity = 0);
    int MessageBoxText(std::string_view combined, app::Window parent = nullptr, int severity = 0);
    int MessageBoxTexts(std::string_view message, std::string_view details, app::Window parent = nullptr,
                        int severity = 0);

    int ReportErrorId(unsigned combinedId, app::Window parent = nullptr, int severity = 0);
    int ReportErrorIds(unsigned messageId, unsigned detailsId, app::Window parent = nullptr, int severity = 0);
    int ReportErrorText(std::string_view combined, app::Window parent = nullptr, int severity = 0);
    int ReportErrorTexts(std::string_view message, std::string_view details, app::Window parent = nullptr,
                         int severity = 0);

    int ReportWarningId(unsigned combinedId, app::Window parent = nullptr, int severity = 1);
    int ReportWarningIds(unsigned messageId, unsigned detailsId, app::Window parent = nullptr, int severity = 1);
    int ReportWarningText(std::string_view combined, app::Window parent = nullptr, int severity = 1);
    int ReportWarningTexts(std::string_view message, std::string_view details, app::Window parent = nullptr,
                           int severity = 1);

    int ReportInfoId(unsigned combinedId, app::Window parent = nullptr, int severity = 2);
    int ReportInfoIds(unsigned messageId, unsigned detailsId, app::Window parent = nullptr, int severity = 2);
    int ReportInfoText(std::string_view combined, app::Window parent = nullptr, int severity = 2);
    int ReportInfoTexts(std::string_view message, std::string_view details, app::Window parent = nullptr,
                        int severity = 2);

    // A plain message box (app::mb:: type bits); returns the app::id:: answer.
    int MessageBox(std::string_view text, std::string_view caption = {}, unsigned type = app::mb::Ok);

    // --- Progress window --------------------------------------------------------
    // One window with a bar 0..100 split into stages. The first BeginProgress
    // opens it with its stage count; a BeginProgress while it is open is a
    // nested operation: it replaces the non-empty lines and moves on to the
    // next stage, and its EndProgress steps back to the stage it came from;
    // the EndProgress of the outermost closes the window. The bar shows the
    // mean of all stages' percentages, so nested operations continue one bar.

    int BeginProgress(app::Window parent, std::string_view title, std::string_view message1,
                      std::string_view message2, int stageCount);
    // Ids of 0 give empty texts.
    int BeginProgressId(app::Window parent, unsigned titleId, unsigned message1Id, unsigned message2Id,
                        int stageCount);
    int EndProgress();
    bool IsProgressShown() const { return m_progress.has_value(); }
    // The current stage's percentage (clamped to 0..100); 1 also without a window.
    int SetProgressPercent(int percent);
    // Text setters: 1, and nothing without a window. Id setters: 0 without a window.
    int SetProgressTitle(std::string_view title);
    int SetProgressTitleId(unsigned id);
    int SetProgressMessage1(std::string_view text);
    int SetProgressMessage1Id(unsigned id);
    int SetProgressMessage2(std::string_view text);
    int SetProgressMessage2Id(unsigned id);
    // The busy switch long conversions turn on and off around their work. It
    // always reaches the interface: switching it off must work after the
    // progress window has closed.
    int SetBusy(int on);

    // --- Please-wait dialog -----------------------------------------------------

    // Opens the dialog (with an Abort button when allowAbort) and returns
    // whether it could be opened; when it is open already, replaces the
    // non-empty lines and returns 1.
    int BeginWait(app::Window parent, std::string_view title, std::string_view message1, std::string_view message2,
                  bool allowAbort);
    int BeginWaitId(app::Window parent, unsigned titleId, unsigned message1Id, unsigned message2Id, bool allowAbort);
    // Closes the dialog (nothing when none is shown); 1.
    int EndWait();
    bool IsWaitShown() const { return m_waitShown; }
    // Replaces the non-empty lines, advances the animation and lets waiting
    // messages through; 0 without a dialog.
    int AnimateWait(std::string_view message1 = {}, std::string_view message2 = {});
    // 0 without a dialog, except the text forms of the two lines (1).
    int SetWaitTitle(std::string_view title);
    int SetWaitTitleId(unsigned id);
    int SetWaitMessage1(std::string_view text);
    int SetWaitMessage1Id(unsigned id);
    int SetWaitMessage2(std::string_view text);
    int SetWaitMessage2Id(unsigned id);
    // Non-zero once the operator pressed Abort; stays so until the dialog closes.
    int IsWaitAborted();

    // --- Messages, cursor, clipboard -------------------------------------------

    // Processes waiting window messages and idle work (the window argument is
    // left to the shell). 1 when no message is left, 0 when the program is
    // quitting. Long loops call it before each abort test.
    int PumpPendingMessages(app::Window window = nullptr);
    void BeginWaitCursor();
    void EndWaitCursor();
    // The clipboard's bytes in a registered format (empty when it holds none).
    std::vector<std::uint8_t> GetClipboardData(std::string_view format);
    bool SetClipboardData(std::string_view format, const std::vector<std::uint8_t>& bytes);

    // --- Profile ----------------------------------------------------------------
    // The application profile "Korvex32.INI" in the program directory (found
    // ignoring case). Missing keys give the default; every read sees the file
    // as it is and every write goes to disk at once.

    // Points the profile at another file (tests); empty: back to the default.
    void SetProfileFile(std::string path);
    std::string GetProfileFile() const;

    int GetProfileInt(std::string_view section, std::string_view key, int def) const;
    std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def = {}) const;
    bool WriteProfileInt(std::string_view section, std::string_view key, int value);
    bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
    // A missing or empty value gives the default; otherwise the leading number
    // of the text (0.0 when it starts with none).
    double GetProfileDouble(std::string_view section, std::string_view key, double def) const;
    // Written with 15 significant digits in the shortest form ("2.5", "0.1").
    bool WriteProfileDouble(std::string_view section, std::string_view key, double value);

    // --- Directories ------------------------------------------------------------

    // [Options] DatabaseDirectory; missing or empty: the program directory + "/Database".
    std::string GetDatabaseDirectory() const;
    bool SetDatabaseDirectory(std::string_view directory);
    // [Options] BasedJobDirectory; missing or empty: the program directory + "/Templates".
    std::string GetJobTemplateDirectory() const;
    bool SetJobTemplateDirectory(std::string_view directory);
    // Where job and project folders live: the database directory when the
    // data-root restriction is in force, otherwise the job template directory.
    // Never fails; the folder may not exist.
    std::string GetDataRootDirectory() const;

    // Feature restrictions in force (the restriction mask when restrictions are
    // active, 0 otherwise). The restriction store sets it; nothing is restricted
    // until then.
    static constexpr unsigned kRestrictDataRoot = 0x100;
    void SetRestrictedFeatures(unsigned mask) { m_restrictedFeatures = mask; }
    bool IsFeatureRestricted(unsigned mask) const { return (m_restrictedFeatures & mask) != 0; }

    // --- Supplied by CApp -------------------------------------------------------
    virtual bool GetLibraryPath(std::string& path) = 0;
    virtual bool GetReportPath(std::string& path) = 0;
    virtual int GetIllumObs() = 0;
    virtual int GetStatus() = 0;

private:
    // Stages of the progress bar. Each nested BeginProgress remembers the stage
    // it left, so any depth of nesting unwinds to the outermost operation.
    struct Progress {
        std::vector<int> percents; // one per stage; empty when opened with 0 stages
        int current = 0;           // stage the bar is on
        int next = 1;              // stage the next nested operation takes
        std::vector<int> returnTo; // stages to step back to, innermost last
    };

    int Report(int severity, std::string_view message, std::string_view details);
    int ReportCombined(int severity, std::string_view combined);
    void ForgetWindows();

    app::UserInterface* m_ui = nullptr;
    std::optional<Progress> m_progress;
    bool m_waitShown = false;
    bool m_waitAborted = false;
    std::string m_profileFile; // empty: "Korvex32.INI" in the program directory
    unsigned m_restrictedFeatures = 0;
};

class CApp : public CAppBase {
public:
    // The library directory, the folder of the shared library tables:
    // [Options] LibraryPath, one trailing "/" dropped. A configured folder
    // that is missing is offered to the operator to create (or look again);
    // Cancel gives false. Without a setting the folder "LIBRARY" in the program
    // directory is used (created when missing) and written to the setting; when
    // it cannot be created, error 59079/59080 is reported and false returned.
    bool GetLibraryPath(std::string& path) override;
    // The report directory, where the report tables are made: the same with
    // [Options] ReportPath and the folder "REPORT" in the program directory.
    bool GetReportPath(std::string& path) override;

    // [Options] IllumObs (default 4) and [Options] Status (default 3), read on
    // first use and kept for the run.
    int GetIllumObs() override;
    int GetStatus() override;

    // [Network] NetworkMachine and TypeNetworkMachine (default 0 each), read on
    // first use or by ReadNetworkSettings; a satellite has both non-zero.
    void ReadNetworkSettings(int ignored = 0);
    int NetworkMachine();
    int TypeNetworkMachine();
    bool IsNetworkSatellite();

    // Tests only: forget the options read so far, so the next use reads again.
    void ResetCachedOptions();

private:
    bool GetDirectorySetting(const char* key, const char* defaultFolder, std::string& path);

    std::optional<int> m_illumObs;
    std::optional<int> m_status;
    std::optional<int> m_networkMachine;
    std::optional<int> m_typeNetworkMachine;
};

// The application object of the process; never null.
CApp* GetApp();
