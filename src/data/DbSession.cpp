/*
 * Provides the program's single link to the database engine. Construction loads the engine library
 * and initializes it. Open picks the database folder (from the profile, or a DATABASE folder
 * beside the program), starts a session there and opens the standard database. Exit closes both
 * and ends the engine. Every engine result passes through CheckDbiResult, which reduces it to true
 * or false. The two handles m_hSession and m_hDatabase are the shared state: IsOpen looks only at
 * the database handle, and the table-making helpers open the session on demand through OpenFirst.
 */
#include "data/DbSession.h"

#include "app/App.h"
#include "data/DbEngine.h"
#include "platform/system/Paths.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// EmptyTable names this driver type for every table it empties.
constexpr const char* kDriverType = "PARADOX";

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool CheckDbiResult(DbiResult result)
{
    if (result == dbi::ok) return true;
    // Sized for the longest engine message plus its terminating zero; nothing from the text
    // reaches the caller, only the boolean.
    char text[dbi::maxMessageLength + 1] = {};
    DbiGetErrorString(result, text);
    return false;
}

CDbSession::CDbSession()
{
    // A failed library load skips initialization entirely; the result of DbiInitFn is tested but
    // changes nothing here.
    if (LoadDatabaseEngine()) CheckDbiResult(DbiInitFn(dbi::interfaceVersion, nullptr));
}

CDbSession::~CDbSession()
{
    Exit();
}

void CDbSession::Exit()
{
    // The exit routine and the destructor both call Exit, and m_ended lets only the first call do
    // any work.
    if (m_ended) return;
    m_ended = true;
    if (IsOpen()) {
        DbiCloseDatabase(&m_hDatabase);
        m_hDatabase = nullptr;
        DbiCloseSession(m_hSession);
        m_hSession = nullptr;
    }
    // A failed end keeps the library: something of it may still be in use.
    if (CheckDbiResult(DbiExit())) UnloadDatabaseEngine();
}

bool CDbSession::Open()
{
    // An empty value means no folder has been chosen yet. Once chosen, the folder is written back,
    // so later runs take it straight from the profile and skip the folder search.
    std::string directory = GetApp()->GetProfileString("Options", "DatabaseDirectory", {});
    if (directory.empty()) {
        const std::string program = platform::paths::programDirectory();
        ::chdir(program.c_str());  // stays for the rest of the run
        const std::string candidate = platform::paths::join(program, "DATABASE");
        // Made where the candidate is, whatever the current directory turned out to be.
        if (isDirectory(candidate) || (::mkdir(candidate.c_str(), 0777) == 0 && isDirectory(candidate)))
            directory = candidate;
        else
            directory = program;
        GetApp()->WriteProfileString("Options", "DatabaseDirectory", directory);
    }
    // A session left by an earlier Open (one whose database failed to open) goes first.
    if (m_hSession) Close();
    // On failure the handle is cleared, so a later Open or Close does not act on a session that
    // never started.
    if (!CheckDbiResult(DbiStartSession(nullptr, &m_hSession, directory.c_str()))) {
        m_hSession = nullptr;
        return false;
    }
    if (!CheckDbiResult(DbiOpenDatabase(nullptr, nullptr, dbi::openReadWrite, dbi::shareShared, nullptr, 0, nullptr,
                                        nullptr, &m_hDatabase))) {
        m_hDatabase = nullptr;
        return false;
    }
    return true;
}

bool CDbSession::SetDirectory(const std::string& directory)
{
    return CheckDbiResult(DbiSetDirectory(m_hDatabase, directory.c_str()));
}

bool CDbSession::Close()
{
    if (m_hDatabase) DbiCloseDatabase(&m_hDatabase);
    m_hDatabase = nullptr;
    // Only the session's close result is reported; the database close above is not checked.
    const bool closed = CheckDbiResult(DbiCloseSession(m_hSession));
    m_hSession = nullptr;
    return closed;
}

bool CDbSession::IsOpen()
{
    return m_hDatabase != nullptr;
}

bool CDbSession::EmptyTable(const std::string& tableName)
{
    return CheckDbiResult(DbiEmptyTable(m_hDatabase, nullptr, tableName.c_str(), kDriverType));
}

bool CDbSession::RestartSession(const std::string& netDir)
{
    // The old session's close result is tested but does not stop the restart.
    CheckDbiResult(DbiCloseSession(m_hSession));
    m_hSession = nullptr;
    // Closing the session closed its database; the database is opened again in
    // the new session so that the handle the tables use stays valid.
    const bool hadDatabase = m_hDatabase != nullptr;
    m_hDatabase = nullptr;
    if (!CheckDbiResult(DbiStartSession(nullptr, &m_hSession, netDir.c_str()))) {
        m_hSession = nullptr;
        return false;
    }
    // Only a database that was open before is opened again. A restart without one leaves IsOpen
    // false, as it was.
    if (hadDatabase && !CheckDbiResult(DbiOpenDatabase(nullptr, nullptr, dbi::openReadWrite, dbi::shareShared,
                                                       nullptr, 0, nullptr, nullptr, &m_hDatabase))) {
        m_hDatabase = nullptr;
        return false;
    }
    return true;
}

std::string CDbSession::GetErrorInfoText()
{
    DbiErrorInfo info{};
    // Answers empty when the engine cannot report, or when its last error code is ok.
    if (DbiGetErrorInfo(false, &info) != dbi::ok || info.code == dbi::ok) return {};
    constexpr const char* kEnd = " \n\r";
    std::string text = std::string(info.message) + kEnd;
    // For message M and contexts A, B, C the text is "M \n\rA \n\rB \n\rC \n\r".
    for (int i = 0; i < 3; ++i) text += std::string(info.context[i]) + kEnd;
    return text;
}

bool CDbSession::OpenFirst()
{
    // Open runs only when no database is open yet.
    return IsOpen() || Open();
}

bool CDbSession::CreateTable(DbiTableDesc* desc, bool overwrite)
{
    if (!OpenFirst()) return false;
    return CheckDbiResult(DbiCreateTable(m_hDatabase, overwrite, desc));
}

bool CDbSession::AddIndex(const std::string& tableName, const std::string& driverType, const DbiIndexDesc* index)
{
    if (!OpenFirst()) return false;
    return CheckDbiResult(DbiAddIndex(m_hDatabase, nullptr, tableName.c_str(), driverType.c_str(), index, nullptr));
}

bool CDbSession::Restructure(DbiTableDesc* desc)
{
    if (!OpenFirst()) return false;
    return CheckDbiResult(DbiDoRestructure(m_hDatabase, 1, desc, nullptr, nullptr, nullptr, false));
}

DbiDatabaseHandle CDbSession::GetDatabaseHandle()
{
    return m_hDatabase;
}

CDbSession* GetDbSession()
{
    // A function-local static is initialized once, so the instance is built and the exit routine
    // registered a single time, however many callers reach here first.
    static CDbSession* const session = [] {
        static CDbSession instance;
        // The exit routine runs before the instance's destructor, which then finds it ended.
        std::atexit([] { GetDbSession()->Exit(); });
        return &instance;
    }();
    return session;
}
