#pragma once
// CDbSession: the program's one connection to the database engine. Built
// before the application object (GetDbSession), it loads the engine library
// and starts the engine; the application's start-up opens
// one engine session with one standard (directory) database; at exit the
// session closes both and ends the engine, and the library is let go only when
// the engine ended cleanly.
//
// Every table sets the database's working directory to its own folder and
// opens itself there (CDbTable). The session shows no message of its own: each
// operation returns false on failure and the caller reports.
//
// Lifecycle:  constructed (library loaded, engine started)
//             -- Open --> open (session + database) -- Close --> closed -- Open ...
//             -- exit routine or destructor --> ended (runs once)

#include "platform/dbengine/Dbi.h"

#include <string>

class CDbSession {
public:
    // The static construction: LoadDatabaseEngine, then DbiInitFn (version 300,
    // no environment); a failed start is otherwise ignored.
    CDbSession();
    // The exit routine (Exit).
    virtual ~CDbSession();
    CDbSession(const CDbSession&) = delete;
    CDbSession& operator=(const CDbSession&) = delete;

    // Reads [Options] "DatabaseDirectory"; when it is empty, the folder
    // "DATABASE" beside the program (made when missing; the program directory
    // itself when it cannot be made) is taken and written back, and the current
    // directory becomes the program directory for the rest of the run. Starts a
    // session with that directory as the network control directory and opens
    // the standard database; true when the database opened. A session left over
    // from an earlier Open is closed first.
    virtual bool Open();
    virtual bool SetDirectory(const std::string& directory);
    // Closes the database and the session; true when the session closed.
    virtual bool Close();
    virtual bool IsOpen();
    // Empties the table of that name in the working directory.
    virtual bool EmptyTable(const std::string& tableName);
    // Closes the session and starts a new one with that network control
    // directory; the open database is opened again in the new session.
    virtual bool RestartSession(const std::string& netDir);
    // The last engine error: its text and three context texts, each followed by
    // " \n\r"; empty when the engine has none.
    virtual std::string GetErrorInfoText();
    // These three open the session first when it is closed, and fail without
    // calling the engine when that fails.
    virtual bool CreateTable(DbiTableDesc* desc, bool overwrite);
    virtual bool AddIndex(const std::string& tableName, const std::string& driverType, const DbiIndexDesc* index);
    virtual bool Restructure(DbiTableDesc* desc);
    virtual DbiDatabaseHandle GetDatabaseHandle();

    // The exit routine: closes the database and the session when open, ends the
    // engine and unloads the library when that succeeded. Runs once.
    void Exit();

private:
    bool OpenFirst();

    DbiDatabaseHandle m_hDatabase = nullptr;
    DbiSessionHandle m_hSession = nullptr;
    bool m_ended = false;
};

// The program's single test of an engine result: true when it is 0; otherwise
// the engine's text for the code is fetched (and dropped) and the result is false.
bool CheckDbiResult(DbiResult result);

// The global session, built on first use; never null. The program builds it
// before its application object, by static construction in the executable's
// own main source:
//     [[maybe_unused]] static CDbSession* const gDbSession = GetDbSession();
// (not from a library object: a static library's member is linked into any
// program that happens to need one of its symbols, and its static
// construction would start the engine there too). The exit routine is
// registered with the C library's exit list when the session is built.
CDbSession* GetDbSession();
