// The library's exported functions. Each checks its arguments and handles,
// runs under the engine's lock, and turns any failure into its result code,
// recorded as the last error; nothing is thrown past them.

#include "platform/dbengine/Engine.h"
#include "platform/dbengine/TimeValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

struct DbiLanguageDriverObject {
    const char* name;
};

using namespace dbengine;

namespace {

DbiLanguageDriverObject utf8Driver{"UTF-8"};

std::mutex& engineLock()
{
    static std::mutex lock;
    return lock;
}

// Copies text into a 128-byte field, cut at a character boundary.
void copyText(char (&target)[128], const std::string& text)
{
    // The cut starts at 127 bytes, one byte short of the field, leaving room for the terminator.
    // It then backs up while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so a
    // multi-byte character is never split. Example: with 126 ASCII bytes followed by a two-byte
    // character at 126..127, text[127] is a continuation byte, so size drops to 126 and the whole
    // character is left out. Text that already fits is never shortened, because the loop only runs
    // while size < text.size().
    std::size_t size = std::min(text.size(), sizeof target - 1);
    while (size > 0 && size < text.size() && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    std::memcpy(target, text.data(), size);
    // The terminator always lands at index size, which is at most 127, so the field ends in a NUL
    // even when the text was cut.
    target[size] = '\0';
}

// Fills lastError from a Failure: the message comes from errorText, or a fixed fallback for a code
// it does not know, and the three context slots take the table, item and detail. Building the
// std::string argument for copyText can throw bad_alloc, hence the try block. If a copy fails, the
// later slots stay empty but the error is still marked as present.
void record(const Failure& failure) noexcept
{
    Engine& state = engine();
    // Resetting first keeps the context of an earlier error from showing through the slots this
    // failure leaves empty.
    state.lastError = DbiErrorInfo{};
    state.lastError.code = failure.code;
    const char* text = errorText(failure.code);
    try {
        copyText(state.lastError.message, text ? text : "Unknown error.");
        copyText(state.lastError.context[0], failure.table);
        copyText(state.lastError.context[1], failure.item);
        copyText(state.lastError.context[2], failure.detail);
    } catch (...) {
    }
    // This is set after the copies, so even a partly filled record counts as the last error.
    state.hasError = true;
}

// Every exported call that records errors runs its body here. The lock is held for the whole body
// and for record, so lastError is written under the same lock. A Failure raised through fail or
// failOn returns its own code. bad_alloc becomes errOutOfMemory, and any other std::exception
// becomes errInternal with what() as the detail. The bad_alloc handler must come before the
// std::exception one, because bad_alloc derives from std::exception.
template <typename Body>
DbiResult guarded(Body&& body) noexcept
{
    // std::mutex is not recursive. A body run here must never call another exported function that
    // takes this lock, or the thread would wait on itself.
    std::lock_guard<std::mutex> hold(engineLock());
    try {
        body();
        return dbi::ok;
    } catch (const Failure& failure) {
        record(failure);
        return failure.code;
    } catch (const std::bad_alloc&) {
        record(Failure{dbi::errOutOfMemory, {}, {}, {}});
        return dbi::errOutOfMemory;
    } catch (const std::exception& e) {
        record(Failure{dbi::errInternal, {}, {}, e.what()});
        return dbi::errInternal;
    } catch (...) {
        record(Failure{dbi::errInternal, {}, {}, {}});
        return dbi::errInternal;
    }
}

// Used at the start of nearly every call, so a call before DbiInitFn, or after DbiExit, fails with
// errNotInitialized before any handle is looked at.
void requireStarted()
{
    if (!engine().started) fail(dbi::errNotInitialized);
}

// The name goes into the error's item slot, so the caller's error info says which argument was
// null.
template <typename T>
void requireArgument(const T* pointer, const char* name)
{
    if (!pointer) fail(dbi::errInvalidParameter, name, "null found");
}

// A null pointer and an empty string both count as "not given". This is what makes optional names,
// driver types and index tags accept either form.
bool hasText(const char* text)
{
    return text && *text;
}

void requireNoLock(std::uint16_t lock)
{
    if (lock != dbi::lockNone) fail(dbi::errNotSupported, "lock", "the engine takes no record locks");
}

// Keys must come as record buffers, with the direct flag false and the length 0. Any other
// combination is reported as unsupported rather than as a bad parameter.
void requireIndirectKey(bool direct, std::uint16_t length)
{
    if (direct) fail(dbi::errNotSupported, "key", "keys are taken from record buffers");
    if (length != 0) fail(dbi::errNotSupported, "key length", "0 expected");
}

// The error_code overload of current_path does not throw filesystem_error. Its failure is turned
// into errNoSuchDirectory with the system's message as the detail.
std::string currentDirectory()
{
    std::error_code ec;
    std::string directory = std::filesystem::current_path(ec).string();
    if (ec) fail(dbi::errNoSuchDirectory, "current directory", ec.message());
    return directory;
}

} // namespace

namespace dbengine {

Engine::Engine()
{
    // The register of open files must outlive the engine: cursors still open
    // when the library goes are closed (and committed) by the engine's end.
    TableFile::keepRegisterAlive();
}

// A function-local static, so it is built on the first call, and C++ makes that first build
// thread-safe. Its fields are then read and changed by the exported functions while they hold
// engineLock.
Engine& engine()
{
    static Engine state;
    return state;
}

// Handles are compared by address against the owned objects, so a stale or foreign pointer is
// rejected without ever being dereferenced. fail throws, so control never falls off the end of the
// function.
DbiSessionObject& checkSession(DbiSessionHandle session)
{
    for (const auto& s : engine().sessions)
        if (s.get() == session) return *s;
    fail(dbi::errInvalidHandle, "session");
}

DbiDatabaseObject& checkDatabase(DbiDatabaseHandle database)
{
    for (const auto& d : engine().databases)
        if (d.get() == database) return *d;
    fail(dbi::errInvalidHandle, "database");
}

DbiCursorObject& checkCursor(DbiCursorHandle cursor)
{
    // Field access calls come in long runs on one cursor: the last handle found
    // is known to be open until a cursor closes.
    Engine& state = engine();
    // This fast path skips the map lookup. It depends on closeCursor clearing lastCursor on every
    // close, not only when the cached cursor itself closes. A null handle never matches here and
    // goes on to the lookup, where it fails.
    if (cursor && cursor == state.lastCursor) return *cursor;
    auto it = state.cursors.find(cursor);
    if (it == state.cursors.end()) fail(dbi::errInvalidHandle, "cursor");
    // The cache is updated only after a successful lookup, so a rejected handle never becomes the
    // cached one.
    state.lastCursor = cursor;
    return *it->second;
}

// Closes one cursor and returns the close's result code. An unknown handle gives errInvalidHandle
// instead of throwing, because this function is noexcept and is also used in loops that must go
// on.
DbiResult closeCursor(DbiCursorObject* cursor) noexcept
{
    engine().lastCursor = nullptr;
    auto it = engine().cursors.find(cursor);
    if (it == engine().cursors.end()) return dbi::errInvalidHandle;
    // The entry is erased before close runs, so the handle is invalid afterwards even if saving
    // fails. The object itself is destroyed only when owned goes out of scope, after close has
    // returned.
    std::unique_ptr<DbiCursorObject> owned = std::move(it->second);
    engine().cursors.erase(it);
    return owned->close();
}

DbiResult closeDatabase(DbiDatabaseObject* database) noexcept
{
    DbiResult result = dbi::ok;
    // The handles are collected first because closeCursor erases entries from the map, which would
    // break a loop running over that map directly.
    std::vector<DbiCursorObject*> cursors;
    for (const auto& [handle, cursor] : engine().cursors)
        if (cursor->database() == database) cursors.push_back(handle);
    // Details first, so no master is closed under a linked detail's feet (both unlink anyway).
    for (DbiCursorObject* cursor : cursors) {
        DbiResult closed = closeCursor(cursor);
        // Only the first failure is kept. For example, if the second cursor fails with one code
        // and the third with another, the second cursor's code is returned, yet every cursor is
        // still closed.
        if (result == dbi::ok) result = closed;
    }
    auto& databases = engine().databases;
    // Erasing the owning unique_ptr destroys the database object. A pointer not in the list leaves
    // the list unchanged.
    databases.erase(std::remove_if(databases.begin(), databases.end(),
                                   [&](const auto& d) { return d.get() == database; }),
                    databases.end());
    return result;
}

// Works like closeDatabase one level up: first every database started under this session is
// closed, keeping the first failure code, and then the session object is destroyed.
DbiResult closeSession(DbiSessionObject* session) noexcept
{
    DbiResult result = dbi::ok;
    std::vector<DbiDatabaseObject*> databases;
    for (const auto& database : engine().databases)
        if (database->session == session) databases.push_back(database.get());
    for (DbiDatabaseObject* database : databases) {
        DbiResult closed = closeDatabase(database);
        if (result == dbi::ok) result = closed;
    }
    auto& sessions = engine().sessions;
    sessions.erase(std::remove_if(sessions.begin(), sessions.end(), [&](const auto& s) { return s.get() == session; }),
                   sessions.end());
    return result;
}

// Example: with the working directory "/data" and the name "orders", the path is "/data/orders",
// the directory is "/data" and the file is "orders.DB". If "/data/orders.DB" does not exist, the
// directory is scanned and a match found ignoring case, such as "ORDERS.db", is returned instead.
// If there is no match, the exact path is still returned, so a table being created gets that name.
std::string resolveTable(const DbiDatabaseObject& database, const char* name)
{
    if (!hasText(name)) fail(dbi::errInvalidTableName, "table name", "a name expected");
    // The read is bounded at one byte past the limit, so an unterminated name is never read
    // further than that. Any name that long is then rejected.
    std::string text(name, strnlen(name, dbi::maxPathLength + 1));
    if (text.size() > dbi::maxPathLength) fail(dbi::errInvalidTableName, "table name", "longer than 259 bytes");
    // Backslash separators are accepted: "sub\\orders" becomes "sub/orders".
    std::replace(text.begin(), text.end(), '\\', '/');
    // A name starting with '/' is used as it stands. Any other name is taken relative to the
    // database's working directory, not the process's current one. Either way the path contains a
    // '/', so find_last_of below always finds one.
    std::string path = text.front() == '/' ? text : database.directory + "/" + text;
    std::size_t slash = path.find_last_of('/');
    // When the only slash is the leading one, as in "/orders", the directory is kept as "/" rather
    // than becoming empty.
    std::string directory = path.substr(0, slash == 0 ? 1 : slash);
    std::string file = path.substr(slash + 1);
    // Names ending in a slash, or naming "." or "..", have no file part and are rejected with the
    // name as given.
    if (file.empty() || file == "." || file == "..") fail(dbi::errInvalidTableName, text);
    // Any dot counts as an extension, so "orders.old" is kept unchanged and gets no ".DB".
    if (file.find('.') == std::string::npos) file += ".DB";
    // At the root this avoids a doubled slash, giving "/orders.DB" rather than "//orders.DB".
    std::string exact = (directory == "/" ? "" : directory) + "/" + file;
    struct stat st {};
    // stat succeeding is enough for the exact name to be used; the kind of entry is not checked
    // here.
    if (::stat(exact.c_str(), &st) == 0) return exact;
    // If the directory cannot be opened, the exact path is returned. If several entries match, the
    // first one readdir yields wins.
    if (DIR* dir = ::opendir(directory.c_str())) {
        std::string found;
        while (dirent* entry = ::readdir(dir)) {
            if (sameName(entry->d_name, file)) {
                found = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
        if (!found.empty()) return (directory == "/" ? "" : directory) + "/" + found;
    }
    return exact;
}

void checkDriverType(const char* driverType)
{
    // An absent or empty driver type is accepted, as is any spelling that sameName matches with
    // "PARADOX". Anything else fails with the given type as the table slot.
    if (hasText(driverType) && !sameName(driverType, "PARADOX"))
        fail(dbi::errUnknownDriver, driverType, "\"PARADOX\" or none expected");
}

// The checks every record read and append begins with: a started engine, an
// open cursor, and no record lock asked for (the engine has none).
template <typename Step>
DbiResult onUnlockedCursor(DbiCursorHandle cursor, std::uint16_t lock, Step&& step) noexcept
{
    // The checks run in this order: engine started, handle valid, lock mode. A bad handle is
    // therefore reported as an invalid handle even when the lock mode is unsupported too.
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireNoLock(lock);
        step(c);
    });
}

} // namespace dbengine

// --- engine and sessions ---------------------------------------------------

DbiResult DbiInitFn(std::uint16_t version, const DbiEnv* env)
{
    return guarded([&] {
        // A second start is an error. The engine has to be stopped with DbiExit before it can be
        // started again.
        if (engine().started) fail(dbi::errAlreadyInitialized);
        if (version != dbi::interfaceVersion)
            fail(dbi::errInterfaceVersion, "version", "300 expected, " + std::to_string(version) + " found");
        // Settings keeps its defaults unless an environment is passed.
        Settings chosen;
        if (env) {
            // The size field lets a caller pass a larger structure. Only one shorter than this
            // library's DbiEnv is rejected.
            if (env->size < sizeof(DbiEnv)) fail(dbi::errInvalidParameter, "environment", "size too small");
            chosen.busyTimeoutMs = env->busyTimeoutMs;
            chosen.maxTablePages = env->maxTablePages;
        }
        if (sqlite3_initialize() != SQLITE_OK) fail(dbi::errInternal, {}, "the storage layer cannot start");
        // Settings and the started flag change only after every check and the storage layer's
        // start have succeeded. A failed start leaves the earlier settings in place and the engine
        // stopped.
        settings() = chosen;
        engine().started = true;
    });
}

DbiResult DbiExit()
{
    return guarded([&] {
        requireStarted();
        DbiResult result = dbi::ok;
        while (!engine().sessions.empty()) {
            // closeSession removes the session it closes, so taking the last one each time ends
            // the loop and closes sessions newest first.
            DbiResult closed = closeSession(engine().sessions.back().get());
            if (result == dbi::ok) result = closed;
        }
        // Databases and cursors outlive no session; anything left goes too.
        while (!engine().databases.empty()) closeDatabase(engine().databases.back().get());
        while (!engine().cursors.empty()) closeCursor(engine().cursors.begin()->first);
        // The flag is cleared before any failure is reported, so an exit whose saves failed still
        // leaves the engine stopped and able to start again.
        engine().started = false;
        if (result != dbi::ok) fail(result, {}, "changes of an open table could not be saved");
    });
}

// The first argument is ignored. A null netDir leaves the string empty.
DbiResult DbiStartSession(const char*, DbiSessionHandle* session, const char* netDir)
{
    return guarded([&] {
        requireStarted();
        requireArgument(session, "session");
        auto created = std::make_unique<DbiSessionObject>();
        if (netDir) created->netDir = netDir;
        *session = created.get();
        engine().sessions.push_back(std::move(created));
    });
}

DbiResult DbiCloseSession(DbiSessionHandle session)
{
    return guarded([&] {
        requireStarted();
        // checkSession throws for an unknown handle before anything is closed.
        DbiResult result = closeSession(&checkSession(session));
        if (result != dbi::ok) fail(result, {}, "changes of an open table could not be saved");
    });
}

DbiResult DbiOpenDatabase(const char* name, const char* type, std::uint16_t openMode, std::uint16_t shareMode,
                          const char*, std::uint16_t optCount, const DbiFieldDesc*, const void*,
                          DbiDatabaseHandle* database)
{
    return guarded([&] {
        requireStarted();
        requireArgument(database, "database");
        // Only the default database is offered: a name or a type given as non-empty text is
        // refused.
        if (hasText(name) || hasText(type)) fail(dbi::errNotSupported, "database", "only the standard database");
        if (openMode != dbi::openReadWrite && openMode != dbi::openReadOnly) fail(dbi::errInvalidParameter, "open mode");
        if (shareMode != dbi::shareShared) fail(dbi::errNotSupported, "share mode", "only shared use");
        if (optCount != 0) fail(dbi::errNotSupported, "optional parameters");
        if (engine().sessions.empty()) fail(dbi::errInvalidHandle, "session", "no session is started");
        auto created = std::make_unique<DbiDatabaseObject>();
        // A new database always belongs to the most recently started session, so closing that
        // session closes it too.
        created->session = engine().sessions.back().get();
        // The start directory is taken once, here. DbiSetDirectory with no text returns the
        // database to it, even after the process has changed its own directory.
        created->startDirectory = currentDirectory();
        created->directory = created->startDirectory;
        // This flag makes every cursor opened on the database read-only, whatever mode
        // DbiOpenTable asks for.
        created->readOnly = openMode == dbi::openReadOnly;
        *database = created.get();
        engine().databases.push_back(std::move(created));
    });
}

DbiResult DbiCloseDatabase(DbiDatabaseHandle* database)
{
    return guarded([&] {
        requireStarted();
        requireArgument(database, "database");
        // Once closeDatabase returns, the object is gone, so the caller's handle is cleared even
        // when saving failed.
        DbiResult result = closeDatabase(&checkDatabase(*database));
        *database = nullptr;
        if (result != dbi::ok) fail(result, {}, "changes of an open table could not be saved");
    });
}

DbiResult DbiSetDirectory(DbiDatabaseHandle database, const char* directory)
{
    return guarded([&] {
        requireStarted();
        DbiDatabaseObject& db = checkDatabase(database);
        // A null or empty directory resets the database to the directory it was opened in.
        if (!hasText(directory)) {
            db.directory = db.startDirectory;
            return;
        }
        std::filesystem::path path(directory);
        // A relative path is resolved against the process's current directory at the time of the
        // call, not against the database's present working directory.
        if (path.is_relative()) path = std::filesystem::path(currentDirectory()) / path;
        // Example: "/a/./b/../c/" normalizes to "/a/c/", and the loop below strips the trailing
        // slash to give "/a/c". A lone "/" is kept.
        path = path.lexically_normal();
        std::string text = path.string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        struct stat st {};
        // The path must exist and be a directory. On failure, the directory text as the caller
        // gave it is reported.
        if (::stat(text.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) fail(dbi::errNoSuchDirectory, directory);
        db.directory = text;
    });
}

// This works without a started engine. An unknown code is formatted in hex, so 0x1234 gives
// "Unknown error code 0x1234.". At most maxMessageLength bytes are copied, plus a terminator, so
// the buffer needs room for one byte more than that.
DbiResult DbiGetErrorString(DbiResult code, char* message)
{
    return guarded([&] {
        requireArgument(message, "message");
        const char* text = errorText(code);
        char unknown[64];
        if (!text) {
            std::snprintf(unknown, sizeof unknown, "Unknown error code 0x%04X.", static_cast<unsigned>(code));
            text = unknown;
        }
        std::size_t size = std::min<std::size_t>(std::strlen(text), dbi::maxMessageLength);
        std::memcpy(message, text, size);
        message[size] = '\0';
    });
}

// This does not go through guarded, so its own failures, such as a null info, never replace the
// last error being asked about. The lock is taken directly for the same reason.
DbiResult DbiGetErrorInfo(bool clear, DbiErrorInfo* info)
{
    std::lock_guard<std::mutex> hold(engineLock());
    if (!info) return dbi::errInvalidParameter;
    // Asking is not an error of its own: the last error stays as it was.
    if (!engine().hasError) {
        *info = DbiErrorInfo{};
        // With no recorded error, the caller gets a zeroed structure and errNoErrorInfo.
        return dbi::errNoErrorInfo;
    }
    *info = engine().lastError;
    // Clearing only drops the flag. A later call with clear set then reports errNoErrorInfo until
    // a new failure is recorded.
    if (clear) engine().hasError = false;
    return dbi::ok;
}

DbiResult DbiUseIdleTime()
{
    // There is no background work to do, so this only checks that the engine is started.
    return guarded([&] { requireStarted(); });
}

// --- tables ----------------------------------------------------------------

DbiResult DbiCreateTable(DbiDatabaseHandle database, bool overwrite, DbiTableDesc* desc)
{
    return guarded([&] {
        requireStarted();
        DbiDatabaseObject& db = checkDatabase(database);
        requireArgument(desc, "table description");
        // The read-only check comes before the description is examined, so a read-only database
        // refuses creation whatever the description holds.
        if (db.readOnly) fail(dbi::errReadOnly, {}, "the database was opened for reading only");
        checkDriverType(desc->driverType);
        // strnlen reaching the array's full size means tableName holds no terminator. That is
        // refused here, before resolveTable reads the name as a C string.
        if (strnlen(desc->tableName, sizeof desc->tableName) == sizeof desc->tableName)
            fail(dbi::errInvalidTableName, "table name", "not terminated");
        std::string path = resolveTable(db, desc->tableName);
        // The field count must be from 1 to maxFields, and a null field array is refused even when
        // the count is in range.
        if (desc->fieldCount < 1 || desc->fieldCount > dbi::maxFields || !desc->fields)
            failOn(path, dbi::errInvalidFieldDesc, "field count", "1..255 fields expected");
        Schema schema;
        for (std::uint16_t i = 0; i < desc->fieldCount; ++i) schema.fields.push_back(fieldFromDesc(desc->fields[i]));
        // The fields are checked as a whole set before their layout is computed.
        checkFields(schema.fields);
        schema.layOut();
        if (desc->indexCount > 0 && !desc->indexes) failOn(path, dbi::errInvalidParameter, "indexes");
        // Indexes are built only once the field list is complete and laid out, because
        // indexFromDesc resolves them against schema.fields. addIndex applies its own rules as
        // each one is added.
        for (std::uint16_t i = 0; i < desc->indexCount; ++i)
            addIndex(schema.indexes, indexFromDesc(desc->indexes[i], schema.fields));
        // overwrite is passed through, so whether an existing table is replaced is decided by
        // TableFile::create.
        TableFile::create(path, std::move(schema), overwrite);
    });
}

DbiResult DbiDoRestructure(DbiDatabaseHandle database, std::uint16_t descCount, DbiTableDesc* desc,
                           const char* saveAs, const char* keyViolName, const char* problemsName, bool analyzeOnly)
{
    return guarded([&] {
        requireStarted();
        DbiDatabaseObject& db = checkDatabase(database);
        // Exactly one description is accepted, and it is applied to the table in place.
        if (descCount != 1) fail(dbi::errInvalidParameter, "description count", "1 expected");
        requireArgument(desc, "table description");
        if (hasText(saveAs) || hasText(keyViolName) || hasText(problemsName) || analyzeOnly)
            fail(dbi::errNotSupported, "restructure", "only in place, without side tables");
        if (db.readOnly) fail(dbi::errReadOnly, {}, "the database was opened for reading only");
        checkDriverType(desc->driverType);
        if (strnlen(desc->tableName, sizeof desc->tableName) == sizeof desc->tableName)
            fail(dbi::errInvalidTableName, "table name", "not terminated");
        TableFile::restructure(resolveTable(db, desc->tableName), *desc);
    });
}

// When a cursor is given, its open table file is changed and tableName and driverType are not
// used, although the database handle is still checked. Without a cursor, the table is opened just
// for this call.
DbiResult DbiAddIndex(DbiDatabaseHandle database, DbiCursorHandle cursor, const char* tableName,
                      const char* driverType, const DbiIndexDesc* index, const char* keyViolName)
{
    return guarded([&] {
        requireStarted();
        DbiDatabaseObject& db = checkDatabase(database);
        requireArgument(index, "index description");
        if (hasText(keyViolName)) fail(dbi::errNotSupported, "key-violation table");
        if (cursor) {
            DbiCursorObject& c = checkCursor(cursor);
            c.file().addIndex(indexFromDesc(*index, c.schema().fields));
            return;
        }
        checkDriverType(driverType);
        TableUse use(resolveTable(db, tableName));
        use->addIndex(indexFromDesc(*index, use->schema().fields));
        // finish is reached only when addIndex succeeded.
        use.finish();
    });
}

DbiResult DbiEmptyTable(DbiDatabaseHandle database, DbiCursorHandle cursor, const char* tableName,
                        const char* driverType)
{
    return guarded([&] {
        requireStarted();
        DbiDatabaseObject& db = checkDatabase(database);
        if (cursor) {
            // With a cursor, the table file that cursor holds open is emptied.
            checkCursor(cursor).file().empty();
            return;
        }
        checkDriverType(driverType);
        TableUse use(resolveTable(db, tableName));
        use->empty();
        use.finish();
    });
}

// The bool argument is ignored. The index is chosen in this order: an explicit name or id (which
// must exist), else the primary index, else the table's first index, else id 0 for no index.
DbiResult DbiOpenTable(DbiDatabaseHandle database, const char* tableName, const char* driverType,
                       const char* indexName, const char* indexTag, std::uint16_t indexId, std::uint16_t openMode,
                       std::uint16_t shareMode, std::uint16_t xltMode, bool, const void* optParams,
                       DbiCursorHandle* cursor)
{
    return guarded([&] {
        requireStarted();
        DbiDatabaseObject& db = checkDatabase(database);
        requireArgument(cursor, "cursor");
        checkDriverType(driverType);
        if (openMode != dbi::openReadWrite && openMode != dbi::openReadOnly) fail(dbi::errInvalidParameter, "open mode");
        if (shareMode != dbi::shareShared) fail(dbi::errNotSupported, "share mode", "only shared use");
        // Both accepted translation modes are treated the same here. Any other value is a bad
        // parameter, not an unsupported one.
        if (xltMode != dbi::xltNone && xltMode != dbi::xltField) fail(dbi::errInvalidParameter, "translation mode");
        if (hasText(indexTag)) fail(dbi::errNotSupported, "index tag");
        if (optParams) fail(dbi::errNotSupported, "optional parameters");
        std::string path = resolveTable(db, tableName);
        TableUse use(path);
        std::uint16_t id = 0;
        if (hasText(indexName) || indexId != 0) {
            const IndexInfo* index = use->schema().findIndex(indexName, indexId);
            // The error names the index as given, or as "index N" when only an id was passed.
            if (!index) failOn(path, dbi::errNoSuchIndex, hasText(indexName) ? indexName : "index " + std::to_string(indexId));
            id = index->id;
        } else if (const IndexInfo* primary = use->schema().primaryIndex()) {
            id = primary->id;
        } else if (!use->schema().indexes.empty()) {
            id = use->schema().indexes.front().id;
        }
        auto created = std::make_unique<DbiCursorObject>(&db, &*use, std::string(tableName),
                                                         openMode == dbi::openReadOnly || db.readOnly, id);
        use.keep();  // the cursor holds the file from now on
        DbiCursorObject* handle = created.get();
        // The map key is the object's own address, so the handle given to the caller is both the
        // lookup key and the pointer to the cursor.
        engine().cursors.emplace(handle, std::move(created));
        *cursor = handle;
    });
}

DbiResult DbiCloseCursor(DbiCursorHandle* cursor)
{
    return guarded([&] {
        requireStarted();
        requireArgument(cursor, "cursor");
        checkCursor(*cursor);
        // The path is read before the close, because closeCursor destroys the cursor and the path
        // is still needed for the error's table slot.
        std::string table = (*cursor)->file().path();
        DbiResult result = closeCursor(*cursor);
        *cursor = nullptr;
        if (result != dbi::ok) failOn(table, result, {}, "the changes could not be saved");
    });
}

DbiResult DbiGetCursorProps(DbiCursorHandle cursor, DbiCursorProps* props)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireArgument(props, "properties");
        c.properties(*props);
    });
}

DbiResult DbiGetFieldDescs(DbiCursorHandle cursor, DbiFieldDesc* descs)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireArgument(descs, "field descriptions");
        // The caller's array must have room for one entry per field of the table; the count is not
        // checked here.
        for (std::size_t i = 0; i < c.schema().fields.size(); ++i) descs[i] = descOf(c.schema().fields[i]);
    });
}

// --- positions and reads ---------------------------------------------------

DbiResult DbiSetToBegin(DbiCursorHandle cursor)
{
    return guarded([&] {
        requireStarted();
        // Only positions the cursor; no record is read, so no buffer is needed.
        checkCursor(cursor).setToBegin();
    });
}

DbiResult DbiSetToEnd(DbiCursorHandle cursor)
{
    return guarded([&] {
        requireStarted();
        checkCursor(cursor).setToEnd();
    });
}

DbiResult DbiGetNextRecord(DbiCursorHandle cursor, std::uint16_t lock, std::uint8_t* record, DbiRecordProps* props)
{
    // next fills record and props; null handling of these buffers is left to the cursor.
    return onUnlockedCursor(cursor, lock, [&](DbiCursorObject& c) { c.next(record, props); });
}

DbiResult DbiGetPriorRecord(DbiCursorHandle cursor, std::uint16_t lock, std::uint8_t* record, DbiRecordProps* props)
{
    return onUnlockedCursor(cursor, lock, [&](DbiCursorObject& c) { c.prior(record, props); });
}

DbiResult DbiGetRecord(DbiCursorHandle cursor, std::uint16_t lock, std::uint8_t* record, DbiRecordProps* props)
{
    return onUnlockedCursor(cursor, lock, [&](DbiCursorObject& c) { c.current(record, props); });
}

DbiResult DbiGetRelativeRecord(DbiCursorHandle cursor, std::int32_t offset, std::uint16_t lock, std::uint8_t* record,
                               DbiRecordProps* props)
{
    // offset is signed, so a negative value moves toward the start.
    return onUnlockedCursor(cursor, lock, [&](DbiCursorObject& c) { c.relative(offset, record, props); });
}

DbiResult DbiGetRecordForKey(DbiCursorHandle cursor, bool direct, std::uint16_t fields, std::uint16_t length,
                             const std::uint8_t* key, std::uint8_t* record)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        // The key is a record buffer holding the key field values, and fields tells how many
        // leading key fields to match.
        requireIndirectKey(direct, length);
        requireArgument(key, "key");
        requireArgument(record, "record");
        c.recordForKey(fields, key, record);
    });
}

DbiResult DbiSetToKey(DbiCursorHandle cursor, std::uint16_t condition, bool direct, std::uint16_t fields,
                      std::uint16_t length, const std::uint8_t* key)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireIndirectKey(direct, length);
        // condition and fields are passed to the cursor unchecked; only the key form is checked
        // here.
        c.setToKey(condition, fields, key);
    });
}

DbiResult DbiReadBlock(DbiCursorHandle cursor, std::uint32_t* count, std::uint8_t* records)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireArgument(count, "count");
        // records may be null only when no records are asked for.
        if (*count > 0) requireArgument(records, "records");
        std::uint32_t wanted = *count;
        *count = c.readBlock(wanted, records);
        // A short read is still reported as errEOF, with *count already set. Example: asking for
        // 10 when 4 remain gives *count = 4, errEOF, and the detail "4 of 10 records read".
        if (*count < wanted) failOn(c.file().path(), dbi::errEOF, {}, std::to_string(*count) + " of " + std::to_string(wanted) + " records read");
    });
}

DbiResult DbiGetBookMark(DbiCursorHandle cursor, std::uint8_t* bookmark)
{
    return guarded([&] {
        requireStarted();
        // The bookmark buffer is passed to the cursor as it is.
        checkCursor(cursor).getBookmark(bookmark);
    });
}

DbiResult DbiSetToBookMark(DbiCursorHandle cursor, const std::uint8_t* bookmark)
{
    return guarded([&] {
        requireStarted();
        checkCursor(cursor).setToBookmark(bookmark);
    });
}

// --- writes ----------------------------------------------------------------

DbiResult DbiAppendRecord(DbiCursorHandle cursor, const std::uint8_t* record)
{
    return guarded([&] {
        requireStarted();
        // Append takes no lock argument, so the lock check of onUnlockedCursor is not used here.
        checkCursor(cursor).append(record);
    });
}

DbiResult DbiInsertRecord(DbiCursorHandle cursor, std::uint16_t lock, const std::uint8_t* record)
{
    // Rows take their place by key.
    return onUnlockedCursor(cursor, lock, [&](DbiCursorObject& c) { c.append(record); });
}

// The bool argument is ignored.
DbiResult DbiModifyRecord(DbiCursorHandle cursor, const std::uint8_t* record, bool)
{
    return guarded([&] {
        requireStarted();
        checkCursor(cursor).modify(record);
    });
}

DbiResult DbiDeleteRecord(DbiCursorHandle cursor, std::uint8_t* record)
{
    return guarded([&] {
        requireStarted();
        checkCursor(cursor).remove(record);
    });
}

DbiResult DbiSaveChanges(DbiCursorHandle cursor)
{
    return guarded([&] {
        requireStarted();
        // Commits the whole table file behind the cursor, not just this cursor's changes.
        checkCursor(cursor).file().commit();
    });
}

// --- indexes ---------------------------------------------------------------

DbiResult DbiSwitchToIndex(DbiCursorHandle* cursor, const char* indexName, const char* indexTag,
                           std::uint16_t indexId, bool keepCurrent)
{
    return guarded([&] {
        requireStarted();
        requireArgument(cursor, "cursor");
        DbiCursorObject& c = checkCursor(*cursor);
        if (hasText(indexTag)) fail(dbi::errNotSupported, "index tag");
        // The handle is passed by pointer but never replaced; the same cursor switches in place.
        c.switchToIndex(indexName, indexId, keepCurrent);
    });
}

DbiResult DbiDeleteIndex(DbiDatabaseHandle database, DbiCursorHandle cursor, const char* tableName,
                         const char* driverType, const char* indexName, const char* indexTag, std::uint16_t indexId)
{
    return guarded([&] {
        requireStarted();
        DbiDatabaseObject& db = checkDatabase(database);
        if (hasText(indexTag)) fail(dbi::errNotSupported, "index tag");
        // The checks run in this order: the index must exist, must not be primary, and must not be
        // in use by any open cursor on the same table file object, including the cursor passed in.
        // The first failing check decides the error code.
        auto remove = [&](TableFile& file) {
            const IndexInfo* index = file.schema().findIndex(indexName, indexId);
            if (!index) failOn(file.path(), dbi::errNoSuchIndex, hasText(indexName) ? indexName : "index " + std::to_string(indexId));
            if (index->primary) failOn(file.path(), dbi::errPrimaryIndex, index->name);
            for (const auto& [handle, other] : engine().cursors)
                if (&other->file() == &file && other->usesIndex(index->id))
                    failOn(file.path(), dbi::errIndexInUse, index->name);
            file.deleteIndex(index->id);
        };
        if (cursor) {
            remove(checkCursor(cursor).file());
            return;
        }
        checkDriverType(driverType);
        TableUse use(resolveTable(db, tableName));
        remove(*use);
        use.finish();
    });
}

// --- filters and ranges ----------------------------------------------------

DbiResult DbiAddFilter(DbiCursorHandle cursor, std::uint32_t, std::uint16_t, bool, const char* expression,
                       DbiFilterCallback callback, DbiFilterHandle* filter)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireArgument(filter, "filter");
        if (callback) fail(dbi::errNotSupported, "filter callback", "filters are expressions");
        *filter = c.addFilter(expression);
    });
}

namespace {

// Ownership is checked before the handle is dereferenced. A filter handle from a different cursor
// is reported as errNoSuchFilter on this cursor's table.
DbiFilterObject& checkFilter(DbiCursorObject& cursor, DbiFilterHandle filter)
{
    if (!filter || !cursor.ownsFilter(filter)) failOn(cursor.file().path(), dbi::errNoSuchFilter);
    return *filter;
}

} // namespace

DbiResult DbiActivateFilter(DbiCursorHandle cursor, DbiFilterHandle filter)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        c.setFilterActive(&checkFilter(c, filter), true);
    });
}

DbiResult DbiDeactivateFilter(DbiCursorHandle cursor, DbiFilterHandle filter)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        c.setFilterActive(&checkFilter(c, filter), false);
    });
}

DbiResult DbiDropFilter(DbiCursorHandle cursor, DbiFilterHandle filter)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        c.dropFilter(&checkFilter(c, filter));
    });
}

DbiResult DbiSetRange(DbiCursorHandle cursor, bool keyItself, std::uint16_t fields1, std::uint16_t length1,
                      const std::uint8_t* key1, bool includeLow, std::uint16_t fields2, std::uint16_t length2,
                      const std::uint8_t* key2, bool includeHigh)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        // keyItself applies to both ends of the range, so both keys must be record buffers with a
        // length of 0.
        requireIndirectKey(keyItself, length1);
        requireIndirectKey(keyItself, length2);
        c.setRange(fields1, key1, includeLow, fields2, key2, includeHigh);
    });
}

DbiResult DbiResetRange(DbiCursorHandle cursor)
{
    return guarded([&] {
        requireStarted();
        checkCursor(cursor).resetRange();
    });
}

// --- links -----------------------------------------------------------------

DbiResult DbiBeginLinkMode(DbiCursorHandle* cursor)
{
    return guarded([&] {
        requireStarted();
        requireArgument(cursor, "cursor");
        // Begin sets the flag directly, while ending goes through endLinkMode on the cursor.
        checkCursor(*cursor).linkMode = true;
    });
}

DbiResult DbiEndLinkMode(DbiCursorHandle* cursor)
{
    return guarded([&] {
        requireStarted();
        requireArgument(cursor, "cursor");
        checkCursor(*cursor).endLinkMode();
    });
}

DbiResult DbiLinkDetail(DbiCursorHandle master, DbiCursorHandle detail, std::uint16_t fieldCount,
                        const std::uint16_t* masterFields, const std::uint16_t* detailFields)
{
    return guarded([&] {
        requireStarted();
        // The master is looked up first, so when both handles are bad, the error comes from the
        // master.
        DbiCursorObject& m = checkCursor(master);
        checkCursor(detail).linkTo(&m, fieldCount, masterFields, detailFields);
    });
}

DbiResult DbiUnlinkDetail(DbiCursorHandle detail)
{
    return guarded([&] {
        requireStarted();
        checkCursor(detail).unlink();
    });
}

// --- fields ----------------------------------------------------------------

DbiResult DbiGetField(DbiCursorHandle cursor, std::uint16_t field, const std::uint8_t* record, void* value, bool* blank)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        // The field is looked up before the buffers are checked, and memo fields must be read with
        // DbiGetBlob.
        const FieldInfo& info = c.schema().field(field);
        requireArgument(record, "record");
        requireArgument(value, "value");
        if (info.isMemo()) fail(dbi::errFieldType, "field \"" + info.name + "\"", "a memo is read with DbiGetBlob");
        const std::uint8_t* p = record + info.offset;
        auto* target = static_cast<std::uint8_t*>(value);
        if (info.isString()) {
            // A string field's stored length includes a terminator slot, so at most length-1 bytes
            // are copied, then a NUL. Example: for length 21, up to 20 bytes are copied, and value
            // needs room for 21.
            std::size_t size = strnlen(reinterpret_cast<const char*>(p), info.length - 1);
            std::memcpy(target, p, size);
            target[size] = 0;
        } else {
            std::memcpy(target, p, info.length);
        }
        // A field counts as blank when every byte of it in the record is zero. This works for any
        // type because DbiPutField zero-fills string fields.
        if (blank) *blank = std::all_of(p, p + info.length, [](std::uint8_t b) { return b == 0; });
    });
}

DbiResult DbiPutField(DbiCursorHandle cursor, std::uint16_t field, std::uint8_t* record, const void* value)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        const FieldInfo& info = c.schema().field(field);
        requireArgument(record, "record");
        requireArgument(value, "value");
        if (info.isMemo()) fail(dbi::errFieldType, "field \"" + info.name + "\"", "a memo is written with DbiPutBlob");
        std::uint8_t* p = record + info.offset;
        const auto* source = static_cast<const std::uint8_t*>(value);
        if (info.isString()) {
            // The text is measured up to the field's full length. If no terminator is found within
            // it, the value is too long.
            std::size_t size = strnlen(static_cast<const char*>(value), info.length);
            std::string_view text(static_cast<const char*>(value), size);
            // Two limits apply: the bytes must fit below length, and the character count must not
            // exceed size. Example: ten three-byte characters are 30 bytes, so they pass only if
            // 30 < length and 10 <= size.
            if (size == info.length || characterCount(text) > info.size)
                fail(dbi::errFieldTooLong, "field \"" + info.name + "\"",
                     "at most " + std::to_string(info.size) + " characters expected");
            // The field is zero-filled first, so bytes left over from a longer earlier value
            // cannot follow the new terminator.
            std::memset(p, 0, info.length);
            std::memcpy(p, text.data(), size);
        } else if (info.type == dbi::fldLogical) {
            std::int16_t flag;
            std::memcpy(&flag, source, sizeof flag);
            // Any nonzero 16-bit value is stored as 1, so 5 is stored as 1 and 0 stays 0.
            flag = flag != 0;
            std::memcpy(p, &flag, sizeof flag);
        } else {
            // memmove allows the value to overlap the record buffer.
            std::memmove(p, source, info.length);
        }
    });
}

// --- text ------------------------------------------------------------------

DbiResult DbiGetLdObj(DbiCursorHandle cursor, DbiLanguageDriver* driver)
{
    return guarded([&] {
        requireStarted();
        // Only checks that the cursor is valid. Every cursor gets the same UTF-8 driver.
        checkCursor(cursor);
        requireArgument(driver, "language driver");
        *driver = &utf8Driver;
    });
}

namespace {

// Both directions are a plain copy. A length of 0 means the source is NUL-terminated; otherwise at
// most length bytes are taken. memmove allows target and source to overlap, and target needs room
// for one byte more than the copied size. This does not require a started engine.
DbiResult copyConverted(DbiLanguageDriver driver, char* target, const char* source, std::uint32_t length, bool* dataLoss)
{
    return guarded([&] {
        if (driver != &utf8Driver) fail(dbi::errInvalidHandle, "language driver");
        requireArgument(target, "target");
        requireArgument(source, "source");
        std::size_t size = length ? strnlen(source, length) : std::strlen(source);
        std::memmove(target, source, size);
        target[size] = '\0';
        // No conversion happens, so nothing is ever reported lost.
        if (dataLoss) *dataLoss = false;
    });
}

} // namespace

DbiResult DbiNativeToAnsi(DbiLanguageDriver driver, char* target, const char* source, std::uint32_t length,
                          bool* dataLoss)
{
    return copyConverted(driver, target, source, length, dataLoss);
}

DbiResult DbiAnsiToNative(DbiLanguageDriver driver, char* target, const char* source, std::uint32_t length,
                          bool* dataLoss)
{
    return copyConverted(driver, target, source, length, dataLoss);
}

// --- time values -----------------------------------------------------------

DbiResult DbiDateEncode(std::uint16_t month, std::uint16_t day, std::int16_t year, DbiDate* date)
{
    return guarded([&] {
        requireArgument(date, "date");
        // Short-circuit order matters: the month is checked before daysInMonth is called, so it
        // never sees month 0 or 13.
        if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
            fail(dbi::errInvalidDate, std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day));
        *date = dayNumber({year, month, day});
    });
}

DbiResult DbiDateDecode(DbiDate date, std::uint16_t* month, std::uint16_t* day, std::int16_t* year)
{
    return guarded([&] {
        requireArgument(month, "month");
        requireArgument(day, "day");
        requireArgument(year, "year");
        if (date < 0 || date > kMaxDayNumber) fail(dbi::errInvalidDate, "day " + std::to_string(date));
        // Day number 0 decodes to 0/0/0, the blank date, rather than going through civilDate.
        CivilDate civil = date == 0 ? CivilDate{0, 0, 0} : civilDate(date);
        *month = static_cast<std::uint16_t>(civil.month);
        *day = static_cast<std::uint16_t>(civil.day);
        *year = static_cast<std::int16_t>(civil.year);
    });
}

DbiResult DbiTimeEncode(std::uint16_t hour, std::uint16_t minute, std::uint16_t milliseconds, DbiTime* time)
{
    return guarded([&] {
        requireArgument(time, "time");
        // milliseconds counts within the minute (0..59999), with the seconds folded in.
        if (hour > 23 || minute > 59 || milliseconds > 59999)
            fail(dbi::errInvalidTime, std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(milliseconds));
        *time = (hour * 60u + minute) * 60000u + milliseconds;
    });
}

DbiResult DbiTimeDecode(DbiTime time, std::uint16_t* hour, std::uint16_t* minute, std::uint16_t* milliseconds)
{
    return guarded([&] {
        requireArgument(hour, "hour");
        requireArgument(minute, "minute");
        requireArgument(milliseconds, "milliseconds");
        // Example: 49,530,250 decodes to hour 49,530,250/3,600,000 = 13, minute 825 % 60 = 45, and
        // milliseconds 30250.
        if (time >= 86400000u) fail(dbi::errInvalidTime, std::to_string(time) + " ms");
        *hour = static_cast<std::uint16_t>(time / 3600000u);
        *minute = static_cast<std::uint16_t>(time / 60000u % 60u);
        *milliseconds = static_cast<std::uint16_t>(time % 60000u);
    });
}

DbiResult DbiTimeStampEncode(DbiDate date, DbiTime time, DbiTimeStamp* stamp)
{
    return guarded([&] {
        requireArgument(stamp, "time stamp");
        // Day 0 is allowed only with time 0, so the only stamp on day 0 is the blank value 0.
        if (date < 0 || date > kMaxDayNumber || (date == 0 && time != 0)) fail(dbi::errInvalidDate, "day " + std::to_string(date));
        if (time >= 86400000u) fail(dbi::errInvalidTime, std::to_string(time) + " ms");
        *stamp = date * kMillisecondsPerDay + time;
    });
}

DbiResult DbiTimeStampDecode(DbiTimeStamp stamp, DbiDate* date, DbiTime* time)
{
    return guarded([&] {
        requireArgument(date, "date");
        requireArgument(time, "time");
        // Refused: stamps that are not finite or are negative, stamps past the last day, and any
        // positive stamp within day 0. The last rule is the same one the encoder applies.
        if (!std::isfinite(stamp) || stamp < 0 || stamp >= (kMaxDayNumber + 1.0) * kMillisecondsPerDay ||
            (stamp > 0 && stamp < kMillisecondsPerDay))
            fail(dbi::errInvalidTimeStamp);
        // Fractions of a millisecond are dropped. Example: 2*86,400,000 + 5.7 gives total
        // 172,800,005, which is date 2 and time 5.
        const auto total = static_cast<std::int64_t>(std::floor(stamp));
        *date = static_cast<DbiDate>(total / 86400000);
        *time = static_cast<DbiTime>(total % 86400000);
    });
}

// --- memos -----------------------------------------------------------------

DbiResult DbiOpenBlob(DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field, std::uint16_t openMode)
{
    return guarded([&] {
        requireStarted();
        // record, field and openMode go to the cursor unchecked here.
        checkCursor(cursor).openBlob(record, field, openMode);
    });
}

DbiResult DbiGetBlobSize(DbiCursorHandle cursor, const std::uint8_t* record, std::uint16_t field, std::uint32_t* size)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireArgument(record, "record");
        // The record must be non-null, but the size comes from the cursor by field alone.
        requireArgument(size, "size");
        *size = c.blobSize(field);
    });
}

DbiResult DbiGetBlob(DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field, std::uint32_t offset,
                     std::uint32_t length, std::uint8_t* target, std::uint32_t* read)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireArgument(record, "record");
        std::uint32_t count = c.getBlob(field, offset, length, target);
        // read is optional; the count is dropped when it is null.
        if (read) *read = count;
    });
}

DbiResult DbiPutBlob(DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field, std::uint32_t offset,
                     std::uint32_t length, const std::uint8_t* source)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireArgument(record, "record");
        // target and source buffers are passed through; their null handling belongs to the cursor.
        c.putBlob(field, offset, length, source);
    });
}

DbiResult DbiFreeBlob(DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field)
{
    return guarded([&] {
        requireStarted();
        DbiCursorObject& c = checkCursor(cursor);
        requireArgument(record, "record");
        // Releases the cursor's memo buffer for the field; the record pointer is only checked for
        // null.
        c.freeBlob(field);
    });
}
