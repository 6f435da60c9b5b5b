#pragma once
// The engine's global session for the row tests, opened once per test program
// on a database folder of its own (loading and starting the engine first when
// an earlier test let it go).

#include "app/App.h"
#include "data/DbEngine.h"
#include "data/DbSession.h"

#include "TempDir.h"

#include <cstdlib>

inline bool OpenRowTablesSession()
{
    static testsupport::TempDir folder;
    CDbSession* session = GetDbSession();
    if (!IsDatabaseEngineLoaded()) {
        session->Close();
        if (!LoadDatabaseEngine())
            return false;
        DbiInitFn(dbi::interfaceVersion, nullptr);
        // The session's exit routine was registered before this load, so it
        // would run after the library's own teardown: end the session first.
        static const bool endFirst = std::atexit([] { GetDbSession()->Exit(); }) == 0;
        (void)endFirst;
    }
    if (session->IsOpen())
        return true;
    GetApp()->SetProfileFile(folder.file("Korvex32.INI"));
    GetApp()->WriteProfileString("Options", "DatabaseDirectory", folder.path());
    return session->Open();
}
