#pragma once
// The engine's process-wide state: whether it is started, its sessions,
// databases and cursors (every handle a caller passes is looked up here before
// it is used), and the last error.

#include "platform/dbengine/Cursor.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct DbiSessionObject {
    std::string netDir;  // kept, not used: locking happens on the table files
};

struct DbiDatabaseObject {
    DbiSessionObject* session = nullptr;
    std::string startDirectory;  // the process's current directory when it opened
    std::string directory;       // the working directory, absolute
    bool readOnly = false;       // opened for reading only: every cursor reads only
};

namespace dbengine {

struct Engine {
    Engine();
    bool started = false;
    std::vector<std::unique_ptr<DbiSessionObject>> sessions;      // in the order started
    std::vector<std::unique_ptr<DbiDatabaseObject>> databases;
    std::unordered_map<DbiCursorObject*, std::unique_ptr<DbiCursorObject>> cursors;
    DbiCursorObject* lastCursor = nullptr;  // the cursor found last, open while set
    DbiErrorInfo lastError{};
    bool hasError = false;
};

Engine& engine();

DbiSessionObject& checkSession(DbiSessionHandle session);
DbiDatabaseObject& checkDatabase(DbiDatabaseHandle database);
DbiCursorObject& checkCursor(DbiCursorHandle cursor);

// Closing: each closes what belongs to it first; the first failed commit's code.
DbiResult closeCursor(DbiCursorObject* cursor) noexcept;
DbiResult closeDatabase(DbiDatabaseObject* database) noexcept;
DbiResult closeSession(DbiSessionObject* session) noexcept;

// The full path of a table name in the database's working directory: ".DB"
// added when the name has no extension, an existing file found ignoring case.
std::string resolveTable(const DbiDatabaseObject& database, const char* name);
// Checks the driver type ("PARADOX" or none).
void checkDriverType(const char* driverType);

} // namespace dbengine
