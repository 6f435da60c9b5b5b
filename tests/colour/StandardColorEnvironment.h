#pragma once
// A library folder of its own for one test: the application profile points
// [Options] LibraryPath and [Standard Colors] Path at a temporary folder, and
// the program-wide standard colour table starts absent and unsettled.

#include "DbTestSession.h"
#include "TempDir.h"

#include "app/App.h"
#include "colour/ColorValue.h"
#include "colour/StdReflData.h"
#include "data/DbEngine.h"
#include "data/DbSession.h"
#include "data/StdReflTable.h"

#include <string>
#include <vector>

class StandardColorEnvironment {
public:
    StandardColorEnvironment()
    {
        m_sessionOpen = testsupport::OpenDbSession();
        testsupport::writeFile(m_dir.file("Korvex32.INI"), "[Options]\nLibraryPath=" + m_dir.path() +
                                                               "\n[Standard Colors]\nPath=" + m_dir.path() + "\n");
        GetApp()->SetProfileFile(m_dir.file("Korvex32.INI"));
        GetApp()->ResetCachedOptions();
        Forget();
    }
    ~StandardColorEnvironment()
    {
        Forget();
        CStdReflTable::SetStdReflTableName("TAVREFLS.DB");
        CStdReflTable::SetStdReflTableDirectory(".");
        GetApp()->SetProfileFile({});
        GetApp()->ResetCachedOptions();
    }

    // STDCOLOR.DB with the shipped rows, or with the given ones.
    bool WriteShipped() { return m_sessionOpen && WriteRows(ShippedStandardColorRows()); }
    bool WriteRows(const std::vector<StdReflRow>& rows) { return WriteStdReflTable(m_dir.path(), "STDCOLOR.DB", rows); }

    // The standard colour table absent and its file's existence not yet looked up.
    static void Forget()
    {
        FreeStandardColorTable();
        ForgetStandardColorFileState();
    }

    // The shipped library loaded, as after the first colour value of a run.
    bool LoadShipped()
    {
        if (!WriteShipped())
            return false;
        Forget();
        LoadStandardColorTable();
        return IsStandardColorTableLoaded();
    }

    const std::string& path() const { return m_dir.path(); }
    bool sessionOpen() const { return m_sessionOpen; }

private:
    testsupport::TempDir m_dir;
    bool m_sessionOpen = false;
};
