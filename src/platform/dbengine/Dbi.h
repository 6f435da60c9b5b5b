#pragma once
// The database engine's API: the Dbi* functions, their types, the record-buffer
// layout and every result code with its text.
//
// The engine is a shared library (libidapi32.so). The program never links it:
// the binding (data/DbEngine.h) loads it at run time and provides one stub per
// function under the same name, with C++ linkage, so nothing but dlsym ever
// reaches the library's exports. The engine itself (and code linked directly to
// it, such as its conformance tests) defines KORVEX_DBI_DIRECT and sees the
// library's C-linkage exports instead.
//
// Storage
// -------
// Each table file ("SHEET.DB") is one SQLite database holding the table's rows,
// its field descriptions and its indexes. A name is resolved in the database's
// working directory (DbiSetDirectory), ignoring case when no exact match exists;
// a name without an extension gets ".DB". The file is written with a rollback
// journal and full sync, so no side file remains once it is closed.
//
// All cursors of one process on one file share one connection. The first write
// through any of them starts a transaction that commits when the last of them
// closes or at DbiSaveChanges: a crash before that leaves the file as it was.
// A write that fails for any reason other than a refused value or key (an I/O
// error, a full disk) rolls the whole transaction back at once; every further
// write through cursors of that file then fails with errWriteAborted until they
// are all closed. Other processes read and write the same files; a file locked
// by one of them is waited for up to the busy timeout (DbiEnv), then the call
// fails with errTableBusy.
//
// Cursors navigate by key: each step looks up the row after (or before) the key
// of the current one in the active index, so a cursor stays correct while rows
// of its table are written through another cursor of the same process. Rows are
// in ascending order of the active index (strings compared byte by byte, so
// case-sensitively in code-point order); a table without an index is in the
// order the rows were added. Equal keys of a non-unique index follow the same
// insertion order.
//
// Record buffer
// -------------
// DbiCursorProps::recordSize bytes, laid out as follows (values in host byte
// order; use DbiGetField / DbiPutField or memcpy, fields are not aligned):
//
//   offset  size  contents
//   0       8     row identity (int64): the stored row the buffer was read from,
//                 0 for a row that is not stored yet; used by the memo functions
//   8       ...   the fields in field order, each at DbiFieldDesc::offset with
//                 DbiFieldDesc::length bytes:
//
//   type           length   value in the buffer and in DbiGetField/DbiPutField
//   fldString n    4n + 1   UTF-8 text, zero-terminated, at most n characters
//   fldDate        4        DbiDate
//   fldBlob        4        uint32: the memo's size in bytes when the row was read
//                           (read only; the memo itself goes through DbiOpenBlob)
//   fldLogical     2        int16, 0 or 1
//   fldInt16       2        int16
//   fldInt32       4        int32 (also with subAutoInc)
//   fldFloat       8        double
//   fldBytes n     n        n raw bytes
//   fldTime        4        DbiTime
//   fldTimeStamp   8        DbiTimeStamp
//
// A zeroed buffer holds the empty value of every field (0, "", zero bytes).
// A field is blank when all its bytes are zero (DbiGetField's blank flag).
// Stored rows never hold absent values: a blank field is stored as its empty
// value, and a field added by a restructure starts empty in every row. Doubles
// are kept bit for bit, infinities included; any NaN comes back as the quiet NaN.
//
// Auto-increment: a fldInt32 field with subAutoInc receives the next number of
// the table when a row is appended or inserted with 0 in it; a non-zero value is
// stored as given and the counter moves past it. Numbers are never reused, not
// even after DbiEmptyTable. The number is visible at once (DbiGetRecord).
//
// Keys (DbiSetToKey, DbiGetRecordForKey, DbiSetRange) are taken from a record
// buffer (key not direct): the values of the active index's leading fields.
// "fields" is how many leading fields count, 0 meaning all; "length" must be 0.
//
// Filter expressions
// ------------------
// DbiAddFilter takes a text:
//
//   expression := term { OR term }
//   term       := factor { AND factor }
//   factor     := NOT factor | "(" expression ")" | field operator literal
//   operator   := "=" | "<>" | "!=" | "<" | "<=" | ">" | ">="
//   field      := a name of letters, digits and "_", or any name in double
//                 quotes ("LINK ID"; "" inside stands for one quote),
//                 compared ignoring case; or "#" and the field number (#3)
//   literal    := an integer, a decimal number (1.5, -2e3), or a text in single
//                 quotes ('it''s'), for string fields only
//
// Keywords ignore case. Text compares byte by byte; numbers compare as numbers
// (a time stamp, date or time as its DbiTimeStamp, DbiDate or DbiTime value).
// Memo and BYTES fields cannot be filtered. Example: "NUMBER >= 5 AND NOT
// (\"LINK ID\" = 0 OR NAME = 'Paper')". At most 4000 characters and 50 levels of
// nesting. All active filters of a cursor apply together; a filter keeps the
// cursor's position.
//
// Link mode
// ---------
// DbiLinkDetail limits the detail cursor to rows whose detail fields equal the
// master's fields in the master's current row; nothing is visible while the
// master is not on a row. Whenever the master moves, the detail goes back before
// its first row. Ending link mode on either cursor, or closing it, unlinks.
//
// Time values
// -----------
// DbiDate is the day number counted from 1 on 0001-01-01 (proleptic Gregorian
// calendar), 0 meaning no date; DbiTime is milliseconds since midnight;
// DbiTimeStamp is milliseconds since 0001-01-01 00:00 counted as date * 86400000
// + time, 0 meaning none. Encoding checks every part (month 1-12, day within the
// month, year 1-9999, hour 0-23, minute 0-59, milliseconds 0-59999); decoding 0
// gives all parts 0.
//
// Text
// ----
// The engine's native character set is UTF-8, the program's too: DbiNativeToAnsi
// and DbiAnsiToNative copy the text. String sizes count characters, not bytes.

#include <cstdint>

using DbiResult = std::uint16_t;

struct DbiSessionObject;
struct DbiDatabaseObject;
struct DbiCursorObject;
struct DbiFilterObject;
struct DbiLanguageDriverObject;
using DbiSessionHandle = DbiSessionObject*;
using DbiDatabaseHandle = DbiDatabaseObject*;
using DbiCursorHandle = DbiCursorObject*;
using DbiFilterHandle = DbiFilterObject*;
using DbiLanguageDriver = DbiLanguageDriverObject*;

using DbiDate = std::int32_t;   // day number, 1 = 0001-01-01, 0 = none
using DbiTime = std::uint32_t;  // milliseconds since midnight
using DbiTimeStamp = double;    // date * 86400000 + time, 0 = none

// A filter callback; the engine filters by expression only (see DbiAddFilter).
using DbiFilterCallback = int (*)(std::uint32_t clientData, const std::uint8_t* record, std::int32_t recordNumber);

namespace dbi {

// Interface version of DbiInitFn.
constexpr std::uint16_t interfaceVersion = 300;

// Field types (DbiFieldDesc::type).
constexpr std::uint16_t fldString = 1;    // size = characters, 1..255
constexpr std::uint16_t fldDate = 2;
constexpr std::uint16_t fldBlob = 3;      // with subMemo; size = bytes kept in the row (informative, 0..240)
constexpr std::uint16_t fldLogical = 4;
constexpr std::uint16_t fldInt16 = 5;
constexpr std::uint16_t fldInt32 = 6;     // with subAutoInc: numbered by the engine
constexpr std::uint16_t fldFloat = 7;     // a double
constexpr std::uint16_t fldBytes = 9;     // size = bytes, 1..255
constexpr std::uint16_t fldTime = 10;
constexpr std::uint16_t fldTimeStamp = 11;

// Field subtypes (DbiFieldDesc::subType).
constexpr std::uint16_t subNone = 0;
constexpr std::uint16_t subMemo = 1;     // fldBlob holding text
constexpr std::uint16_t subAutoInc = 2;  // fldInt32 numbered by the engine

// Restructure operations, one per field of the new layout (DbiTableDesc::fieldOps).
constexpr std::uint16_t opKeep = 0;    // an old field (fieldNumber) as it is; its name may change
constexpr std::uint16_t opAdd = 1;     // a new field (fieldNumber 0), empty in every row
constexpr std::uint16_t opModify = 3;  // an old field (fieldNumber) with a new size or type; refused if data would be lost

// Open and share modes; exclusive use is not offered (errNotSupported).
constexpr std::uint16_t openReadWrite = 0;
constexpr std::uint16_t openReadOnly = 1;
constexpr std::uint16_t shareShared = 0;
constexpr std::uint16_t shareExclusive = 1;

// Field translation of DbiOpenTable: physical and logical types are the same here.
constexpr std::uint16_t xltNone = 0;
constexpr std::uint16_t xltField = 1;

// Record locks: the engine takes none; only lockNone is accepted.
constexpr std::uint16_t lockNone = 0;

// Search conditions of DbiSetToKey: the cursor goes before the first row whose
// key is equal to / greater than / greater than or equal to the given one.
// searchEq fails with errRecordNotFound when no row has the key (the cursor is
// placed as for searchGeq all the same).
constexpr std::uint16_t searchEq = 0;
constexpr std::uint16_t searchGt = 1;
constexpr std::uint16_t searchGeq = 2;

// Limits.
constexpr std::uint16_t maxFields = 255;        // fields of a table
constexpr std::uint16_t maxNameLength = 31;     // field and index names, characters
constexpr std::uint16_t maxStringSize = 255;    // characters of a string field
constexpr std::uint16_t maxBytesSize = 255;     // bytes of a BYTES field
constexpr std::uint16_t maxIndexFields = 16;    // fields of one index
constexpr std::uint16_t maxIndexes = 32;        // indexes of one table
constexpr std::uint16_t maxPathLength = 259;    // table names and directories, bytes
constexpr std::uint16_t maxMessageLength = 127; // error texts, bytes (buffers of 128)
constexpr std::uint16_t bookmarkSize = 16;      // bytes of a bookmark
constexpr std::uint32_t recordHeaderSize = 8;   // the row identity before the fields

// The length in the record buffer of a field of this type and size; 0 for an
// unknown type.
constexpr std::uint32_t fieldLength(std::uint16_t type, std::uint16_t size)
{
    switch (type) {
    case fldString: return 4u * size + 1u;
    case fldBytes: return size;
    case fldDate: case fldBlob: case fldInt32: case fldTime: return 4;
    case fldLogical: case fldInt16: return 2;
    case fldFloat: case fldTimeStamp: return 8;
    default: return 0;
    }
}

// Result codes. 0 is success; every other code has a text (DbiGetErrorString).
constexpr DbiResult ok = 0;
// Arguments, handles and the engine's own state.
constexpr DbiResult errInvalidParameter = 0x2101;  // "A required argument is missing or invalid."
constexpr DbiResult errInvalidHandle = 0x2102;     // "The handle is not open."
constexpr DbiResult errNotInitialized = 0x2103;    // "The database engine is not started."
constexpr DbiResult errAlreadyInitialized = 0x2104; // "The database engine is already started."
constexpr DbiResult errNotSupported = 0x2105;      // "The database engine does not offer this operation or option."
constexpr DbiResult errOutOfMemory = 0x2106;       // "Not enough memory."
constexpr DbiResult errInternal = 0x2107;          // "Internal error of the database engine."
constexpr DbiResult errNoErrorInfo = 0x2108;       // "No error information is available."
constexpr DbiResult errInterfaceVersion = 0x2109;  // "The database engine does not offer this interface version."
constexpr DbiResult errEntryNotAvailable = 0x210A; // "The database engine or this function of it is not available."
// Positions.
constexpr DbiResult errBOF = 0x2201;               // "At the beginning of the table."
constexpr DbiResult errEOF = 0x2202;               // "At the end of the table."
constexpr DbiResult errNoCurrentRecord = 0x2203;   // "There is no current record."
constexpr DbiResult errRecordNotFound = 0x2204;    // "No record with this key."
constexpr DbiResult errInvalidBookmark = 0x2205;   // "The bookmark does not belong to this table."
// Table files.
constexpr DbiResult errNoSuchTable = 0x2301;       // "The table file does not exist."
constexpr DbiResult errNotATable = 0x2302;         // "The file is not a table of this database engine."
constexpr DbiResult errCorruptTable = 0x2303;      // "The table file is damaged."
constexpr DbiResult errTableExists = 0x2304;       // "The table already exists."
constexpr DbiResult errTableInUse = 0x2305;        // "The table is open; close it first."
constexpr DbiResult errTableBusy = 0x2306;         // "The table is locked by another user; try again later."
constexpr DbiResult errReadOnly = 0x2307;          // "The table cannot be written."
constexpr DbiResult errIO = 0x2308;                // "The table file cannot be read or written."
constexpr DbiResult errDiskFull = 0x2309;          // "The disk is full."
constexpr DbiResult errNoSuchDirectory = 0x230A;   // "The directory does not exist."
constexpr DbiResult errUnknownDriver = 0x230B;     // "Unknown table type."
constexpr DbiResult errWriteAborted = 0x230C;      // "An earlier write to this table failed and was undone; close the table and open it again."
constexpr DbiResult errInvalidTableName = 0x230D;  // "Invalid table name."
// Fields and values.
constexpr DbiResult errFieldNumber = 0x2401;       // "The field number is out of range."
constexpr DbiResult errFieldType = 0x2402;         // "The operation does not suit the field's type."
constexpr DbiResult errFieldTooLong = 0x2403;      // "The value does not fit into the field."
constexpr DbiResult errInvalidFieldDesc = 0x2404;  // "Invalid field description."
constexpr DbiResult errInvalidDate = 0x2405;       // "Invalid date."
constexpr DbiResult errInvalidTime = 0x2406;       // "Invalid time."
constexpr DbiResult errInvalidTimeStamp = 0x2407;  // "Invalid time stamp."
constexpr DbiResult errBlobNotOpen = 0x2408;       // "The memo is not open."
constexpr DbiResult errBlobAlreadyOpen = 0x2409;   // "The memo is already open."
constexpr DbiResult errBlobReadOnly = 0x240A;      // "The memo is open for reading only."
constexpr DbiResult errInvalidBlobOffset = 0x240B; // "The offset lies beyond the end of the memo."
// Indexes.
constexpr DbiResult errNoSuchIndex = 0x2501;       // "The index does not exist."
constexpr DbiResult errIndexExists = 0x2502;       // "An index of this name or number already exists."
constexpr DbiResult errInvalidIndexDesc = 0x2503;  // "Invalid index description."
constexpr DbiResult errIndexInUse = 0x2504;        // "The index is in use by a cursor."
constexpr DbiResult errPrimaryIndex = 0x2505;      // "The primary index cannot be deleted."
// Integrity.
constexpr DbiResult errKeyViolation = 0x2601;      // "Key violation: a record with this key already exists."
constexpr DbiResult errDataLoss = 0x2602;          // "The restructure would lose data of a kept field."
// Filters and links.
constexpr DbiResult errInvalidFilter = 0x2701;     // "Invalid filter expression."
constexpr DbiResult errNoSuchFilter = 0x2702;      // "The filter does not belong to this cursor."
constexpr DbiResult errInvalidLink = 0x2703;       // "Invalid master-detail link."
constexpr DbiResult errNotInLinkMode = 0x2704;     // "The cursor is not in link mode."

} // namespace dbi

// Optional settings of DbiInitFn (a null pointer takes every default).
struct DbiEnv {
    std::uint32_t size;           // sizeof(DbiEnv)
    std::uint32_t busyTimeoutMs;  // how long a table locked by another process is waited for; 0 = not at all (default 10000)
    std::uint32_t maxTablePages;  // largest size of a table file in pages of 4096 bytes; 0 = no limit (default)
};

// One field of a table, as DbiGetFieldDescs reports it and as DbiCreateTable and
// DbiDoRestructure take it (offset and length are filled by the engine).
struct DbiFieldDesc {
    std::uint16_t fieldNumber;  // 1-based; for DbiDoRestructure with opKeep/opModify the old number, with opAdd 0
    char name[32];              // 1..31 characters, unique ignoring case
    std::uint16_t type;         // dbi::fld*
    std::uint16_t subType;      // dbi::sub*
    std::uint16_t size;         // characters (string), bytes (BYTES, memo kept in the row); 0 for the others
    std::uint16_t decimals;     // 0
    std::uint32_t offset;       // where the field starts in the record buffer
    std::uint32_t length;       // its bytes in the record buffer (dbi::fieldLength)
};

// One index. The primary index is unique and has the number 0; the numbers of
// the others are 1..maxIndexes (0 in DbiAddIndex: the engine chooses).
struct DbiIndexDesc {
    char name[32];               // 1..31 characters, unique in the table ignoring case
    std::uint16_t id;            // the index number
    std::uint16_t fieldCount;    // 1..maxIndexFields
    std::uint16_t fields[16];    // 1-based field numbers; no memo field
    bool primary;                // at most one per table
    bool unique;                 // no two rows with the same key (implied by primary)
    bool descending;             // the whole index in descending order
    bool caseInsensitive;        // string fields compared ignoring ASCII case
    bool maintained;             // accepted; every index is maintained
};

// A table layout for DbiCreateTable and DbiDoRestructure.
struct DbiTableDesc {
    char tableName[260];               // file name ("SHEET.DB"), resolved in the working directory
    char driverType[32];               // "PARADOX" or empty
    std::uint16_t fieldCount;          // 1..maxFields
    const DbiFieldDesc* fields;        // fieldCount descriptions in file order
    const std::uint16_t* fieldOps;     // DbiDoRestructure: fieldCount dbi::op* (null: all opKeep); ignored by DbiCreateTable
    std::uint16_t indexCount;          // DbiDoRestructure: 0 keeps the table's indexes
    const DbiIndexDesc* indexes;
};

struct DbiCursorProps {
    char tableName[260];          // the name the table was opened with
    std::uint16_t fieldCount;
    std::uint32_t recordSize;     // bytes of a record buffer
    std::uint16_t bookmarkSize;   // bytes of a bookmark
    std::uint16_t indexCount;
    std::uint16_t activeIndexId;  // 0 primary (or no index at all)
    std::uint16_t keyFieldCount;  // fields of the active index; 0 without an index
    bool readOnly;
};

// Extra properties of the row read (optional argument of the record reads).
struct DbiRecordProps {
    std::int64_t rowId;  // the row identity, as in the record buffer's header
};

// The last error of the process: its code, its text and up to four context texts
// (the table file, the field or index concerned, the storage layer's message).
struct DbiErrorInfo {
    DbiResult code;
    char message[128];
    char context[4][128];
};

#ifdef KORVEX_DBI_DIRECT
#define KORVEX_DBI_LINKAGE extern "C" __attribute__((visibility("default")))
#else
#define KORVEX_DBI_LINKAGE
#endif

// Engine and sessions. DbiInitFn must come first (version dbi::interfaceVersion,
// env optional); DbiExit closes whatever is still open.
KORVEX_DBI_LINKAGE DbiResult DbiInitFn(std::uint16_t version, const DbiEnv* env);
KORVEX_DBI_LINKAGE DbiResult DbiExit();
// The network control directory is accepted and not used: the engine coordinates
// through the table files' own locks.
KORVEX_DBI_LINKAGE DbiResult DbiStartSession(const char* sessionName, DbiSessionHandle* session, const char* netDir);
KORVEX_DBI_LINKAGE DbiResult DbiCloseSession(DbiSessionHandle session);
// Opens a standard (directory) database of the most recently started session;
// name and type must be null or empty; its working directory is the process's
// current directory. Optional parameters are not taken (optCount 0).
KORVEX_DBI_LINKAGE DbiResult DbiOpenDatabase(const char* name, const char* type, std::uint16_t openMode,
                                             std::uint16_t shareMode, const char* password, std::uint16_t optCount,
                                             const DbiFieldDesc* optDescs, const void* optValues,
                                             DbiDatabaseHandle* database);
// Closes the database's cursors too; the handle is cleared.
KORVEX_DBI_LINKAGE DbiResult DbiCloseDatabase(DbiDatabaseHandle* database);
// An existing directory, relative ones taken from the process's current
// directory now; null or empty goes back to the directory the database opened in.
KORVEX_DBI_LINKAGE DbiResult DbiSetDirectory(DbiDatabaseHandle database, const char* directory);
KORVEX_DBI_LINKAGE DbiResult DbiGetErrorString(DbiResult code, char* message);  // message: 128 bytes
// errNoErrorInfo when no error happened since the start or the last clearing.
KORVEX_DBI_LINKAGE DbiResult DbiGetErrorInfo(bool clear, DbiErrorInfo* info);
KORVEX_DBI_LINKAGE DbiResult DbiUseIdleTime();

// Tables. driverType: "PARADOX" or null/empty. Key-violation and problem tables
// are not made (their names must be null or empty).
KORVEX_DBI_LINKAGE DbiResult DbiCreateTable(DbiDatabaseHandle database, bool overwrite, DbiTableDesc* desc);
// Converts the table in one transaction (a failure leaves the old table); the
// table must not be open in this process. descCount must be 1.
KORVEX_DBI_LINKAGE DbiResult DbiDoRestructure(DbiDatabaseHandle database, std::uint16_t descCount, DbiTableDesc* desc,
                                              const char* saveAs, const char* keyViolName, const char* problemsName,
                                              bool analyzeOnly);
// On the cursor's table, or (cursor null) the named table.
KORVEX_DBI_LINKAGE DbiResult DbiAddIndex(DbiDatabaseHandle database, DbiCursorHandle cursor, const char* tableName,
                                         const char* driverType, const DbiIndexDesc* index, const char* keyViolName);
KORVEX_DBI_LINKAGE DbiResult DbiEmptyTable(DbiDatabaseHandle database, DbiCursorHandle cursor, const char* tableName,
                                           const char* driverType);
// The cursor starts before the first row of the named index (indexName, else
// indexId; no name and id 0: the primary index, else the first index, else the
// order in which rows were added).
KORVEX_DBI_LINKAGE DbiResult DbiOpenTable(DbiDatabaseHandle database, const char* tableName, const char* driverType,
                                          const char* indexName, const char* indexTag, std::uint16_t indexId,
                                          std::uint16_t openMode, std::uint16_t shareMode, std::uint16_t xltMode,
                                          bool unidirectional, const void* optParams, DbiCursorHandle* cursor);
// Closing the last cursor of a file commits its writes; the handle is cleared.
KORVEX_DBI_LINKAGE DbiResult DbiCloseCursor(DbiCursorHandle* cursor);
KORVEX_DBI_LINKAGE DbiResult DbiGetCursorProps(DbiCursorHandle cursor, DbiCursorProps* props);
// descs: fieldCount entries.
KORVEX_DBI_LINKAGE DbiResult DbiGetFieldDescs(DbiCursorHandle cursor, DbiFieldDesc* descs);

// Positions and reads. record and props may be null (move only).
KORVEX_DBI_LINKAGE DbiResult DbiSetToBegin(DbiCursorHandle cursor);
KORVEX_DBI_LINKAGE DbiResult DbiSetToEnd(DbiCursorHandle cursor);
KORVEX_DBI_LINKAGE DbiResult DbiGetNextRecord(DbiCursorHandle cursor, std::uint16_t lock, std::uint8_t* record,
                                              DbiRecordProps* props);
KORVEX_DBI_LINKAGE DbiResult DbiGetPriorRecord(DbiCursorHandle cursor, std::uint16_t lock, std::uint8_t* record,
                                               DbiRecordProps* props);
// The current row as it is in the file now (changes through other cursors and
// other processes included).
KORVEX_DBI_LINKAGE DbiResult DbiGetRecord(DbiCursorHandle cursor, std::uint16_t lock, std::uint8_t* record,
                                          DbiRecordProps* props);
// The row offset rows after (negative: before) the current position; 0 is DbiGetRecord.
// Past either end the cursor stays where it was.
KORVEX_DBI_LINKAGE DbiResult DbiGetRelativeRecord(DbiCursorHandle cursor, std::int32_t offset, std::uint16_t lock,
                                                  std::uint8_t* record, DbiRecordProps* props);
// The first row whose key equals the key held in `key` becomes current and is
// read into `record` (which may be the same buffer). Not found: errRecordNotFound,
// position unchanged.
KORVEX_DBI_LINKAGE DbiResult DbiGetRecordForKey(DbiCursorHandle cursor, bool direct, std::uint16_t fields,
                                                std::uint16_t length, const std::uint8_t* key, std::uint8_t* record);
KORVEX_DBI_LINKAGE DbiResult DbiSetToKey(DbiCursorHandle cursor, std::uint16_t condition, bool direct,
                                         std::uint16_t fields, std::uint16_t length, const std::uint8_t* key);
// Reads up to *count following rows into consecutive record buffers and sets
// *count to the number read; errEOF when the end came first.
KORVEX_DBI_LINKAGE DbiResult DbiReadBlock(DbiCursorHandle cursor, std::uint32_t* count, std::uint8_t* records);
KORVEX_DBI_LINKAGE DbiResult DbiGetBookMark(DbiCursorHandle cursor, std::uint8_t* bookmark);
KORVEX_DBI_LINKAGE DbiResult DbiSetToBookMark(DbiCursorHandle cursor, const std::uint8_t* bookmark);

// Writes. Append and insert place the cursor on the new row; a key that exists
// gives errKeyViolation and changes nothing. Modify replaces the current row
// (freeLock accepted: there are no locks); delete leaves the cursor between the
// neighbours of the deleted row.
KORVEX_DBI_LINKAGE DbiResult DbiAppendRecord(DbiCursorHandle cursor, const std::uint8_t* record);
KORVEX_DBI_LINKAGE DbiResult DbiInsertRecord(DbiCursorHandle cursor, std::uint16_t lock, const std::uint8_t* record);
KORVEX_DBI_LINKAGE DbiResult DbiModifyRecord(DbiCursorHandle cursor, const std::uint8_t* record, bool freeLock);
KORVEX_DBI_LINKAGE DbiResult DbiDeleteRecord(DbiCursorHandle cursor, std::uint8_t* record);
// Commits the writes of every cursor on the cursor's file.
KORVEX_DBI_LINKAGE DbiResult DbiSaveChanges(DbiCursorHandle cursor);

// Indexes (by name, else by number).
KORVEX_DBI_LINKAGE DbiResult DbiSwitchToIndex(DbiCursorHandle* cursor, const char* indexName, const char* indexTag,
                                              std::uint16_t indexId, bool keepCurrent);
KORVEX_DBI_LINKAGE DbiResult DbiDeleteIndex(DbiDatabaseHandle database, DbiCursorHandle cursor, const char* tableName,
                                            const char* driverType, const char* indexName, const char* indexTag,
                                            std::uint16_t indexId);

// Filters: expression as above; callback must be null.
KORVEX_DBI_LINKAGE DbiResult DbiAddFilter(DbiCursorHandle cursor, std::uint32_t clientData, std::uint16_t priority,
                                          bool canAbort, const char* expression, DbiFilterCallback callback,
                                          DbiFilterHandle* filter);
KORVEX_DBI_LINKAGE DbiResult DbiActivateFilter(DbiCursorHandle cursor, DbiFilterHandle filter);
KORVEX_DBI_LINKAGE DbiResult DbiDeactivateFilter(DbiCursorHandle cursor, DbiFilterHandle filter);
KORVEX_DBI_LINKAGE DbiResult DbiDropFilter(DbiCursorHandle cursor, DbiFilterHandle filter);

// Ranges: keys between the low and the high key (each the leading `fields1` /
// `fields2` fields of a record buffer, null for no limit), each end included or
// not. The cursor goes before the first row of the range.
KORVEX_DBI_LINKAGE DbiResult DbiSetRange(DbiCursorHandle cursor, bool keyItself, std::uint16_t fields1,
                                         std::uint16_t length1, const std::uint8_t* key1, bool includeLow,
                                         std::uint16_t fields2, std::uint16_t length2, const std::uint8_t* key2,
                                         bool includeHigh);
KORVEX_DBI_LINKAGE DbiResult DbiResetRange(DbiCursorHandle cursor);

// Master-detail links (see Link mode). The handles stay the same.
KORVEX_DBI_LINKAGE DbiResult DbiBeginLinkMode(DbiCursorHandle* cursor);
KORVEX_DBI_LINKAGE DbiResult DbiEndLinkMode(DbiCursorHandle* cursor);
KORVEX_DBI_LINKAGE DbiResult DbiLinkDetail(DbiCursorHandle master, DbiCursorHandle detail, std::uint16_t fieldCount,
                                           const std::uint16_t* masterFields, const std::uint16_t* detailFields);
KORVEX_DBI_LINKAGE DbiResult DbiUnlinkDetail(DbiCursorHandle detail);

// Typed field access on a record buffer; field numbers from 1. value: at least
// the field's length (DbiFieldDesc::length); blank may be null.
KORVEX_DBI_LINKAGE DbiResult DbiGetField(DbiCursorHandle cursor, std::uint16_t field, const std::uint8_t* record,
                                         void* value, bool* blank);
KORVEX_DBI_LINKAGE DbiResult DbiPutField(DbiCursorHandle cursor, std::uint16_t field, std::uint8_t* record,
                                         const void* value);

// Character sets: the cursor's language driver, and conversion between the
// table's text (native) and the program's. length 0: up to the terminator.
// The target needs length + 1 bytes (or the source's length + 1).
KORVEX_DBI_LINKAGE DbiResult DbiGetLdObj(DbiCursorHandle cursor, DbiLanguageDriver* driver);
KORVEX_DBI_LINKAGE DbiResult DbiNativeToAnsi(DbiLanguageDriver driver, char* target, const char* source,
                                             std::uint32_t length, bool* dataLoss);
KORVEX_DBI_LINKAGE DbiResult DbiAnsiToNative(DbiLanguageDriver driver, char* target, const char* source,
                                             std::uint32_t length, bool* dataLoss);

// Time values (see Time values).
KORVEX_DBI_LINKAGE DbiResult DbiDateEncode(std::uint16_t month, std::uint16_t day, std::int16_t year, DbiDate* date);
KORVEX_DBI_LINKAGE DbiResult DbiDateDecode(DbiDate date, std::uint16_t* month, std::uint16_t* day, std::int16_t* year);
KORVEX_DBI_LINKAGE DbiResult DbiTimeEncode(std::uint16_t hour, std::uint16_t minute, std::uint16_t milliseconds,
                                           DbiTime* time);
KORVEX_DBI_LINKAGE DbiResult DbiTimeDecode(DbiTime time, std::uint16_t* hour, std::uint16_t* minute,
                                           std::uint16_t* milliseconds);
KORVEX_DBI_LINKAGE DbiResult DbiTimeStampEncode(DbiDate date, DbiTime time, DbiTimeStamp* stamp);
KORVEX_DBI_LINKAGE DbiResult DbiTimeStampDecode(DbiTimeStamp stamp, DbiDate* date, DbiTime* time);

// Memos. A memo is opened on one field of the row a record buffer was read from
// (or of a new row); DbiPutBlob changes the open copy, which the next append,
// insert or modify of that row through this cursor stores; DbiFreeBlob closes it
// (unstored changes are dropped).
KORVEX_DBI_LINKAGE DbiResult DbiOpenBlob(DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field,
                                         std::uint16_t openMode);
KORVEX_DBI_LINKAGE DbiResult DbiGetBlobSize(DbiCursorHandle cursor, const std::uint8_t* record, std::uint16_t field,
                                            std::uint32_t* size);
// Reads up to length bytes from offset; *read gets the number read (may be null).
KORVEX_DBI_LINKAGE DbiResult DbiGetBlob(DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field,
                                        std::uint32_t offset, std::uint32_t length, std::uint8_t* target,
                                        std::uint32_t* read);
// Writes length bytes at offset (at most the current size); the memo ends after them.
KORVEX_DBI_LINKAGE DbiResult DbiPutBlob(DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field,
                                        std::uint32_t offset, std::uint32_t length, const std::uint8_t* source);
KORVEX_DBI_LINKAGE DbiResult DbiFreeBlob(DbiCursorHandle cursor, std::uint8_t* record, std::uint16_t field);
