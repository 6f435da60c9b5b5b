#pragma once
// A table's layout as the engine keeps it: its fields with their place in the
// record buffer and their column in the file, its indexes, and the conversions
// between record buffers and stored values.
//
// In the file, field n is the column "fn" of the table "data" (names of fields
// may hold any character, columns never need quoting); index i is the SQLite
// index "dbi_idx_i". The descriptions themselves are rows of "dbi_field" and
// "dbi_index" (see TableFile.h).

#include "platform/dbengine/Dbi.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dbengine {

// A value of a record buffer (host byte order, fields unaligned: see Dbi.h).
template <typename T>
T load(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
void save(std::uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

using Bytes = std::vector<std::uint8_t>;
// A value as stored: integer, double, text or bytes.
using Value = std::variant<std::int64_t, double, std::string, Bytes>;

struct FieldInfo {
    std::uint16_t number = 0;   // 1-based
    std::string name;
    std::uint16_t type = 0;     // dbi::fld*
    std::uint16_t subType = 0;  // dbi::sub*
    std::uint16_t size = 0;     // characters of a string, bytes of BYTES or kept in the row of a memo
    std::uint32_t offset = 0;   // in the record buffer
    std::uint32_t length = 0;   // bytes in the record buffer
    std::string column;         // "f<number>"

    bool isMemo() const { return type == dbi::fldBlob; }
    bool isAutoInc() const { return type == dbi::fldInt32 && subType == dbi::subAutoInc; }
    bool isString() const { return type == dbi::fldString; }
};

struct IndexInfo {
    std::uint16_t id = 0;                // 0 primary
    std::string name;
    std::vector<std::uint16_t> fields;   // 1-based field numbers
    bool primary = false;
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
};

struct Schema {
    std::vector<FieldInfo> fields;
    std::vector<IndexInfo> indexes;
    std::uint32_t recordSize = 0;
    std::string rowColumns;   // "rowid, f1, ..., length(fn)": a row as read (memos by their size)
    std::string insertSql;    // the insert of a whole row
    std::string selectRowSql; // one row by its row id

    // Numbers, offsets, lengths and columns of the fields, the record size and
    // the statements that depend on the fields only.
    void layOut();
    // Field by 1-based number; errFieldNumber when out of range.
    const FieldInfo& field(std::uint16_t number) const;
    // By name when one is given (ignoring case), else by number; null when absent.
    const IndexInfo* findIndex(const char* name, std::uint16_t id) const;
    const IndexInfo* primaryIndex() const;
    bool hasAutoInc() const;
};

// A caller's field description checked and taken over (errInvalidFieldDesc).
FieldInfo fieldFromDesc(const DbiFieldDesc& desc);
DbiFieldDesc descOf(const FieldInfo& field);
// Checks the whole field list: count, names unique ignoring case.
void checkFields(const std::vector<FieldInfo>& fields);

// A caller's index description checked against the fields (errInvalidIndexDesc).
IndexInfo indexFromDesc(const DbiIndexDesc& desc, const std::vector<FieldInfo>& fields);
// Adds an index to a list, giving it a free number when it has none; checks
// that names and numbers are unique and that there is one primary index at most.
void addIndex(std::vector<IndexInfo>& indexes, IndexInfo index);

// Names compare ignoring ASCII case.
bool sameName(std::string_view a, std::string_view b);
// Characters of UTF-8 text (bytes that do not continue a character).
std::size_t characterCount(std::string_view text);

// The value of a field in a record buffer (strings checked against the size:
// errFieldTooLong). Not for memo fields.
Value valueOf(const FieldInfo& field, const std::uint8_t* record);
// The empty value of a field.
Value emptyValue(const FieldInfo& field);
// Writes a stored value into the field's place in a record buffer, cutting text
// and bytes that would not fit.
void storeValue(const FieldInfo& field, const Value& value, std::uint8_t* record);
// -1, 0, 1 in index order for one field's values (text ignoring ASCII case when asked).
int compareValues(const Value& a, const Value& b, bool caseInsensitive);

// Column declaration and the SQL literal of the empty value.
std::string columnDeclaration(const FieldInfo& field);
std::string emptyLiteral(const FieldInfo& field);
// "f1 COLLATE NOCASE" where the index needs it.
std::string indexColumn(const Schema& schema, const IndexInfo& index, std::size_t position);

} // namespace dbengine
