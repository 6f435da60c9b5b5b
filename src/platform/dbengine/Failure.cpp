/*
 * Turns a failure into a thrown Failure and maps result codes to fixed English texts. fail and
 * failOn differ only in the table member: fail leaves it empty and failOn copies the given table
 * name. Both are declared noreturn and leave only by throwing, so callers can use them in place of
 * a return on an error path. errorText is a stateless lookup over the dbi result codes, and its
 * strings are literals with static storage, so the returned pointer stays valid for the whole run.
 */
#include "platform/dbengine/Failure.h"

#include <utility>

namespace dbengine {

// Builds the Failure with an empty table, for errors not tied to one table file; item and detail
// are taken by value and moved into it.
void fail(DbiResult code, std::string item, std::string detail)
{
    throw Failure{code, {}, std::move(item), std::move(detail)};
}

// Same as fail but records the table file concerned; the name is taken by const reference and
// copied into the Failure.
void failOn(const std::string& table, DbiResult code, std::string item, std::string detail)
{
    throw Failure{code, table, std::move(item), std::move(detail)};
}

// Each case returns a string literal, so the caller must neither free nor modify the result.
const char* errorText(DbiResult code)
{
    switch (code) {
    case dbi::ok: return "Operation succeeded.";
    case dbi::errInvalidParameter: return "A required argument is missing or invalid.";
    case dbi::errInvalidHandle: return "The handle is not open.";
    case dbi::errNotInitialized: return "The database engine is not started.";
    case dbi::errAlreadyInitialized: return "The database engine is already started.";
    case dbi::errNotSupported: return "The database engine does not offer this operation or option.";
    case dbi::errOutOfMemory: return "Not enough memory.";
    case dbi::errInternal: return "Internal error of the database engine.";
    case dbi::errNoErrorInfo: return "No error information is available.";
    case dbi::errInterfaceVersion: return "The database engine does not offer this interface version.";
    case dbi::errEntryNotAvailable: return "The database engine or this function of it is not available.";
    case dbi::errBOF: return "At the beginning of the table.";
    case dbi::errEOF: return "At the end of the table.";
    case dbi::errNoCurrentRecord: return "There is no current record.";
    case dbi::errRecordNotFound: return "No record with this key.";
    case dbi::errInvalidBookmark: return "The bookmark does not belong to this table.";
    case dbi::errNoSuchTable: return "The table file does not exist.";
    case dbi::errNotATable: return "The file is not a table of this database engine.";
    case dbi::errCorruptTable: return "The table file is damaged.";
    case dbi::errTableExists: return "The table already exists.";
    case dbi::errTableInUse: return "The table is open; close it first.";
    case dbi::errTableBusy: return "The table is locked by another user; try again later.";
    case dbi::errReadOnly: return "The table cannot be written.";
    case dbi::errIO: return "The table file cannot be read or written.";
    case dbi::errDiskFull: return "The disk is full.";
    case dbi::errNoSuchDirectory: return "The directory does not exist.";
    case dbi::errUnknownDriver: return "Unknown table type.";
    // This text tells the caller to close and reopen the table before writing to it again.
    case dbi::errWriteAborted:
        return "An earlier write to this table failed and was undone; close the table and open it again.";
    case dbi::errInvalidTableName: return "Invalid table name.";
    case dbi::errFieldNumber: return "The field number is out of range.";
    case dbi::errFieldType: return "The operation does not suit the field's type.";
    case dbi::errFieldTooLong: return "The value does not fit into the field.";
    case dbi::errInvalidFieldDesc: return "Invalid field description.";
    case dbi::errInvalidDate: return "Invalid date.";
    case dbi::errInvalidTime: return "Invalid time.";
    case dbi::errInvalidTimeStamp: return "Invalid time stamp.";
    case dbi::errBlobNotOpen: return "The memo is not open.";
    case dbi::errBlobAlreadyOpen: return "The memo is already open.";
    case dbi::errBlobReadOnly: return "The memo is open for reading only.";
    case dbi::errInvalidBlobOffset: return "The offset lies beyond the end of the memo.";
    case dbi::errNoSuchIndex: return "The index does not exist.";
    case dbi::errIndexExists: return "An index of this name or number already exists.";
    case dbi::errInvalidIndexDesc: return "Invalid index description.";
    case dbi::errIndexInUse: return "The index is in use by a cursor.";
    case dbi::errPrimaryIndex: return "The primary index cannot be deleted.";
    case dbi::errKeyViolation: return "Key violation: a record with this key already exists.";
    case dbi::errDataLoss: return "The restructure would lose data of a kept field.";
    case dbi::errInvalidFilter: return "Invalid filter expression.";
    case dbi::errNoSuchFilter: return "The filter does not belong to this cursor.";
    case dbi::errInvalidLink: return "Invalid master-detail link.";
    case dbi::errNotInLinkMode: return "The cursor is not in link mode.";
    // Any code not listed above yields null, so a caller must check the result before printing it.
    default: return nullptr;
    }
}

} // namespace dbengine
