#pragma once
// The binding of the database engine. The program is not linked against the
// engine library (libidapi32.so, where the original installation had
// "IDAPI32.DLL"): LoadDatabaseEngine finds it through the registry store value
// HKEY_LOCAL_MACHINE "Software\Borland\Database Engine" "DLLPath" and loads it,
// and every engine function is reached through a stub of the same name and
// arguments, declared in platform/dbengine/Dbi.h. The stubs have C++ linkage,
// so they never meet the library's C exports in symbol resolution.
//
// A stub binds its function by name on first use and keeps the address. While
// the library is not loaded, or lacks the function, the stub calls nothing and
// returns dbi::errEntryNotAvailable (0x210A); the next call tries again.
// Unloading forgets every address, so a stub called afterwards never jumps
// into a library that is gone.
//
// The build places the engine library beside the program and writes the
// registry value that points to it (see platform/dbengine/RegisterEngine.cpp),
// so a build tree works as an installation.

#include "platform/dbengine/Dbi.h"

#include <string>

// The library's file name, after the directory from "DLLPath".
inline constexpr const char* kDatabaseEngineFileName = "libidapi32.so";
inline constexpr const char* kDatabaseEngineKey = "Software\\Borland\\Database Engine";
inline constexpr const char* kDatabaseEnginePathValue = "DLLPath";

// Loads the engine library. A missing registry key shows message 59154, a
// library that cannot be loaded 59155 (plain message boxes); both give false.
// Without a "DLLPath" value (or with an empty one) the plain file name is loaded
// through the system's search path. A library loaded before is let go first.
bool LoadDatabaseEngine();

// Frees the library when it is loaded; always true.
bool UnloadDatabaseEngine();

bool IsDatabaseEngineLoaded();

// The path LoadDatabaseEngine loads for a "DLLPath" value (none: the file name
// alone): exactly one "/" between the directory and the file name.
std::string DatabaseEnginePath(const std::string* directory);
