/*
 * Loads the database engine library at run time and defines, for each engine function the program
 * calls, a stub of the same name that forwards the call to the library. A single function list
 * drives three expansions: the Entry enumeration, the table of names with cached addresses, and
 * the stub definitions, so the three cannot drift apart. Each stub looks up its address on its
 * first call and caches it. LoadDatabaseEngine and UnloadDatabaseEngine clear that cache, so after
 * a reload every stub looks its symbol up again. A stub whose address cannot be bound returns
 * dbi::errEntryNotAvailable instead of calling.
 */
#include "data/DbEngine.h"

#include "app/App.h"
#include "app/StringEx.h"
#include "platform/system/DynamicLibrary.h"
#include "platform/system/Registry.h"

#include <iterator>
#include <optional>
#include <type_traits>

namespace {

// Every engine function the program calls: name, parameters, arguments.
#define KORVEX_DBI_FUNCTIONS(X) \
    X(DbiInitFn, (std::uint16_t version, const DbiEnv* env), (version, env)) \
    X(DbiExit, (), ()) \
    X(DbiStartSession, (const char* sessionName, DbiSessionHandle* session, const char* netDir), \
      (sessionName, session, netDir)) \
    X(DbiCloseSession, (DbiSessionHandle session), (session)) \
    X(DbiOpenDatabase, (const char* name, const char* type, std::uint16_t openMode, std::uint16_t shareMode, \
                        const char* password, std::uint16_t optCount, const DbiFieldDesc* optDescs, \
                        const void* optValues, DbiDatabaseHandle* database), \
      (name, type, openMode, shareMode, password, optCount, optDescs, optValues, database)) \
    X(DbiCloseDatabase, (DbiDatabaseHandle* database), (database)) \
    X(DbiSetDirectory, (DbiDatabaseHandle database, const char* directory), (database, directory)) \
    X(DbiGetErrorString, (DbiResult code, char* message), (code, message)) \
    X(DbiGetErrorInfo, (bool clear, DbiErrorInfo* info), (clear, info)) \
    X(DbiUseIdleTime, (), ()) \
    X(DbiCreateTable, (DbiDatabaseHandle database, bool overwrite, DbiTableDesc* desc), (database, overwrite, desc)) \
    X(DbiDoRestructure, (DbiDatabaseHandle database, std::uint16_t descCount, DbiTableDesc* desc, \
                         const char* saveAs, const char* keyViolName, const char* problemsName, bool analyzeOnly), \
      (database, descCount, desc, saveAs, keyViolName, problemsName, analyzeOnly)) \
    X(DbiAddIndex, (DbiDatabaseHandle database, DbiCursorHandle cursor, const char* tableName, \
                    const char* driverType, const DbiIndexDesc* index, const char* keyViolName), \
      (database, cursor, tableName, driverType, index, keyViolName)) \
    X(DbiEmptyTable, (DbiDatabaseHandle database, DbiCursorHandle cursor, const char* tableName, \
                      const char* driverType), \
      (database, cursor, tableName, driverType)) \
    X(DbiOpenTable, (DbiDatabaseHandle database, const char* tableName, const char* driverType, \
                     const char* indexName, const char* indexTag, std::uint16_t indexId, std::uint16_t openMode, \
                     std::uint16_t shareMode, std::uint16_t xltMode, bool unidirectional, const void* optParams, \
                     DbiCursorHandle* cursor), \
      (database, tableName, driverType, indexName, indexTag, indexId, openMode, shareMode, xltMode, unidirectional, \
       optParams, cursor)) \
    X(DbiCloseCursor, (DbiCursorHandle* cursor), (cursor)) \
    X(DbiGetCursorProps, (DbiCursorHandle cursor, DbiCursorProps* props), (cursor, props)) \
    X(DbiGetFieldDescs, (DbiCursorHandle cursor, DbiFieldDesc* descs), (cursor, descs)) \
    X(DbiSetToBegin, (DbiCursorHandle cursor), (cursor)) \
    X(DbiSetToEnd, (DbiCursorHandle cursor), (cursor)) \
    X(DbiGetNextRecord, (DbiCursorHandle cursor, std::uint16_t lock, std::uint8_t* record, DbiRecordProps* props), \
      (cursor, lock, record, props)) \
    X(DbiGetPriorRecord, (DbiCursorHandle cursor, std::uint16_t lock, std::uint8_t* record, DbiRecordProps* props), \
      (cursor, lock, record, props)) \
    X(DbiGetRecord, (DbiCursorHandle cursor, std::uint16_t lock, std::uint8_t* record, DbiRecordProps* props), \
      (cursor, lock, record, props)) \
    X(DbiGetRelativeRecord, (DbiCursorHandle cursor, std::int32_t offset, std::uint16_t lock, std::uint8_t* record, \
                             DbiRecordProps* props), \
      (cursor, offset, lock, record, props)) \
    X(DbiGetRecordForKey, (DbiCursorHandle cursor, bool direct, std::uint16_t fields, std::uint16_t length, \
                           const std::uint8_t* key, std::uint8_t* record), \
      (cursor, direct, fields, length, key, record)) \
    X(DbiSetToKey, (DbiCursorHandle cursor, std::uint16_t condition, bool direct, std::uint16_t fields, \
                    std::uint16_t length, const std::uint8_t* key), \
      (cursor, condition, direct, fields, length, key)) \
    X(DbiReadBlock, (DbiCursorHandle cursor, std::uint32_t* count, std::uint8_t* records), (cursor, count, records)) \
    X(DbiGetBookMark, (DbiCursorHandle cursor, std::uint8_t* bookmark), (cursor, bookmark)) \
    X(DbiSetToBookMark, (DbiCursorHandle cursor, const std::uint8_t* bookmark), (cursor, bookmark)) \
    X(DbiAppendRecord, (DbiCursorHandle cursor, const std::uint8_t* record), (cursor, record)) \
    X(DbiInsertRecord, (DbiCursorHandle cursor, std::uint16_t lock, const std::uint8_t* record), \
      (cursor, lock, record)) \
    X(DbiModifyRecord, (DbiCursorHandle cursor, const std::uint8_t* record, bool freeLock), \
      (cursor, record, freeLock)) \
    X(DbiDeleteRecord, (DbiCursorHandle cursor, std::uint8_t* record), (cursor, record)) \
    X(DbiSaveChanges, (DbiCursorHandle cursor), (cursor)) \
    X(DbiSwitchToIndex, (DbiCursorHandle* cursor, const char* indexName, const char* indexTag, \
                         std::uint16_t indexId, bool keepCurrent), \
      (cursor, indexName, indexTag, indexId, keepCurrent)) \
    X(DbiDeleteIndex, (DbiDatabaseHandle database, DbiCursorHandle cursor, const char* tableName, \
                       const char* driverType, const char* indexName, const char* indexTag, std::uint16_t indexId), \
      (database, cursor, tableName, driverType, indexName, indexTag, indexId)) \
    X(DbiAddFilter, (DbiCursorHandle cursor, std::uint32_t clientData, std::uint16_t priority, bool canAbort, \
                     const char* expression, DbiFilterCallback callback, DbiFilterHandle* filter), \
      (cursor, clientData, priority, canAbort, expression, callback, filter)) \
    X(DbiActivateFilter, (DbiCursorHandle cursor, DbiFilterHandle filter), (cursor, filter)) \
    X(DbiDeactivateFilter, (DbiCursorHandle cursor, DbiFilterHandle filter), (cursor, filter)) \
    X(DbiDropFilter, (DbiCursorHandle cursor, DbiFilterHandle filter), (cursor, filter)) \
    X(DbiSetRange, (DbiCursorHandle cursor, bool keyItself, std::uint16_t fields1, std::uint16_t length1, \
                    const std::uint8_t* key1, bool includeLow, std::uint16_t fields2, std::uint16_t length2, \
                    const std::uint8_t* key2, bool includeHigh), \
      (cursor, keyItself, fields1, length1, key1, includeLow, fields2, length2, key2, includeHigh)) \
    X(DbiResetRange, (DbiCursorHandle cursor), (cursor)) \
    X(DbiBeginLinkMode, (DbiCursorHandle* cursor), (cursor)) \
    X(DbiEndLinkMode, (DbiCursorHandle* cursor), (cursor)) \
    X(DbiLinkDetail, (DbiCursorHandle master, DbiCursorHandle detail, std::uint16_t fieldCount, \
                      const std::uint16_t* masterFields, const std::uint16_t* detailFields), \
      (master, detail, fieldCount, masterFields, detailFields)) \
    X(DbiUnlinkDetail, (DbiCursorHandle detail), (detail)) \
    X(DbiGetField, (DbiCursorHandle cursor, std::uint16_t field, const std::uint8_t* record, void* value, \
                    bool* blank), \
      (cursor, field, record, value, blank)) \
    X(DbiPutField, (DbiCursorHandle cursor, std::uint16_t field, std::uint8_t* record, const void* value), \
      (cursor, field, record, value)) \
    X(DbiGetLdObj, (DbiCursorHandle cursor, DbiLanguageDriver* driver), (cursor, driver)) \
    X(DbiNativeToAnsi, (DbiLanguageDriver driver, char* target, const char* source, std::uint32_t length, \
                        bool* dataLoss), \
      (driver, target, source, length, dataLoss)) \
    X(DbiAnsiToNative, (DbiLanguageDriver driver, char* target, const char* source, std::uint32_t length, \
                        bool* dataLoss), \
      (driver, target, source, length, dataLoss)) \
    X(DbiDateEncode, (std::uint16_t month, std::uint16_t day, std::int16_t year, DbiDate* date), \
      (month, day, year, date)) \
    X(DbiDateDecode, (DbiDate date, std::uint16_t* month, std::uint16_t* day, std::int16_t* year), \
      (date, month, day, year)) \
    X(DbiTimeEncode, (std::uint16_t hour, std::uint16_t minute, std::uint16_t milliseconds, DbiTime* time), \
      (hour, minute, milliseconds, time)) \
    X(DbiTimeDecode, (DbiTime time, std::uint16_t* hour, std::uint16_t* minute, std::uint16_t* milliseconds), \
      (time, hour, minute, milliseconds)) \
    X(DbiTimeStampEncode, (DbiDate date, DbiTime time, DbiTimeStamp* stamp), (date, time, stamp)) \
    X(DbiTimeStampDecode, (DbiTimeStamp stamp, DbiDate* date, DbiTime* time), (stamp, date, time)) \
    X(DbiOpenBlob, (DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field, std::uint16_t openMode), \
      (cursor, record, field, openMode)) \
    X(DbiGetBlobSize, (DbiCursorHandle cursor, const std::uint8_t* record, std::uint16_t field, \
                       std::uint32_t* size), \
      (cursor, record, field, size)) \
    X(DbiGetBlob, (DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field, std::uint32_t offset, \
                   std::uint32_t length, std::uint8_t* target, std::uint32_t* read), \
      (cursor, record, field, offset, length, target, read)) \
    X(DbiPutBlob, (DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field, std::uint32_t offset, \
                   std::uint32_t length, const std::uint8_t* source), \
      (cursor, record, field, offset, length, source)) \
    X(DbiFreeBlob, (DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field), (cursor, record, field))

// There is one enumerator per listed function, in list order, and each one is also the index of
// that function's entry in gEntries. Count is the number of functions.
enum class Entry {
#define KORVEX_DBI_ENTRY(name, params, args) name,
    KORVEX_DBI_FUNCTIONS(KORVEX_DBI_ENTRY)
#undef KORVEX_DBI_ENTRY
    Count
};

// One cached address per function, null until bound.
struct EntryPoint {
    // The symbol searched for in the library: the function's name, stringized by the macro.
    const char* name;
    // Null until bind finds the symbol, and null again after forgetEntries.
    void* address;
};

// Built from the same list in the same order, so gEntries[Entry::X] is the entry of function X.
EntryPoint gEntries[] = {
#define KORVEX_DBI_NAME(name, params, args) {#name, nullptr},
    KORVEX_DBI_FUNCTIONS(KORVEX_DBI_NAME)
#undef KORVEX_DBI_NAME
};
// Stops the build if the enumeration and the table ever differ in length.
static_assert(std::size(gEntries) == static_cast<std::size_t>(Entry::Count));

// The loaded library. Never destroyed: stubs may be called from other objects'
// destructors at exit, and only UnloadDatabaseEngine lets the library go.
platform::DynamicLibrary& engineLibrary()
{
    // A function-local static is initialized once, on the first call, and that initialization is
    // thread-safe by the language's rules.
    static auto* library = new platform::DynamicLibrary;
    return *library;
}

void forgetEntries()
{
    // Clears every cached address. The next call of each stub binds again, against whatever
    // library is open at that time.
    for (EntryPoint& entry : gEntries) entry.address = nullptr;
}

void* bind(Entry id)
{
    EntryPoint& entry = gEntries[static_cast<std::size_t>(id)];
    // Only the first call of a function pays for the symbol search. A failed lookup stores null,
    // so it is tried again on every later call.
    if (!entry.address) entry.address = engineLibrary().symbol(entry.name);
    return entry.address;
}

} // namespace

// Joins the directory and the engine file name with exactly one separator. For example,
// "C:\Engine\" loses its trailing backslash and gets "/" added before the name.
std::string DatabaseEnginePath(const std::string* directory)
{
    std::string path = directory ? *directory : std::string();
    // A null pointer or an empty directory gives the bare file name.
    if (path.empty()) return kDatabaseEngineFileName;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // A lone "/" (or "//", which the loop reduces to it) already ends in a separator, so the
    // result is "/" followed by the name.
    if (path != "/") path += '/';
    return path + kDatabaseEngineFileName;
}

bool LoadDatabaseEngine()
{
    using platform::registry::Root;
    // Without the engine's registry key the load is refused with a message, before any library is
    // touched.
    if (!platform::registry::keyExists(Root::LocalMachine, kDatabaseEngineKey)) {
        // The message for a missing key; the message for a library that cannot be opened comes
        // from a different string id.
        GetApp()->MessageBox(CStringEx(59154).str());
        return false;
    }
    // A missing path value is not an error; DatabaseEnginePath then gives the bare file name.
    std::optional<std::string> directory =
        platform::registry::readString(Root::LocalMachine, kDatabaseEngineKey, kDatabaseEnginePathValue);
    // Addresses of a library loaded before are stale from here on.
    forgetEntries();
    // The cached addresses were cleared just before, so even when this open fails, no address is
    // left from a library loaded earlier.
    if (!engineLibrary().open(DatabaseEnginePath(directory ? &*directory : nullptr))) {
        GetApp()->MessageBox(CStringEx(59155).str());
        return false;
    }
    return true;
}

// Always returns true. The cache is cleared before the library is closed, so no later stub call
// uses an address from the closed library.
bool UnloadDatabaseEngine()
{
    forgetEntries();
    engineLibrary().close();
    return true;
}

// Tells only whether the library is open, not whether any particular function can be bound.
bool IsDatabaseEngineLoaded()
{
    return engineLibrary().isOpen();
}

// The stubs. Each has the exact type of its declaration in Dbi.h (a different
// parameter list would make &::name ambiguous and stop the build).
#define KORVEX_DBI_STUB(name, params, args)                                                         \
    DbiResult name params                                                                           \
    {                                                                                               \
        using Function = DbiResult(*) params;                                                       \
        static_assert(std::is_same_v<decltype(&::name), Function>);                                 \
        void* address = bind(Entry::name);                                                          \
        if (!address) return dbi::errEntryNotAvailable;                                             \
        return reinterpret_cast<Function>(address) args;                                            \
    }
// Expands to one global definition per listed function. Each one checks its type against the
// declaration, binds on demand and forwards its arguments unchanged. When binding fails, callers
// get the engine error code dbi::errEntryNotAvailable rather than a call through a null address.
KORVEX_DBI_FUNCTIONS(KORVEX_DBI_STUB)
#undef KORVEX_DBI_STUB
