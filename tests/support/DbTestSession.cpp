#include "DbTestSession.h"

#include "TempDir.h"

#include "app/App.h"
#include "data/DbEngine.h"
#include "data/DbSession.h"

#include <cstdlib>

namespace testsupport {

bool OpenDbSession()
{
    static TempDir folder;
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

} // namespace testsupport
